// A 64-bit checksum of bytes (checksum.h).
#include "pure/checksum.h"

uint64_t Checksum64(const void* lp, size_t cb)
{
    const unsigned char* p = (const unsigned char*)lp;
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < cb; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
