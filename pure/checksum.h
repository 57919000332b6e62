// A 64-bit checksum of bytes (FNV-1a): whether bytes read back are the bytes written, and
// whether a file is still the one read before. Pure: no Win32 calls.
#ifndef ZORUVU_CHECKSUM_H
#define ZORUVU_CHECKSUM_H

#include <stddef.h>
#include <stdint.h>

uint64_t Checksum64(const void* lp, size_t cb);

#endif
