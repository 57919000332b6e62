// A face's bitmap bits packed for keeping: most of an icon's face is the grey it is drawn on
// and stretches of one colour, so runs of equal pixels are kept once. A face is kept in the
// item and in the face cache in this form and unpacked only to be drawn. Pure: no Win32
// calls (pure/puretypes.h), so it builds on the host as well.
//
// The form: one byte giving the pixel's size in bytes (1 to 4), with 0x08 added when the last
// byte of every pixel was zero and is left out; then stretches, each a count byte c and its
// pixels: c below 0x80 is c + 1 pixels as they are, c from 0x80 is (c - 0x80) + 2 copies of
// the one pixel that follows.
#ifndef ZORUVU_FACEPACK_H
#define ZORUVU_FACEPACK_H

#include <stddef.h>
#include <vector>
#include "pure/puretypes.h"

// The most bytes cb bytes of bits can pack into.
size_t MostPackedFaceSize(size_t cbBits);

// The cbBits bytes of bits packed into *lpOut, pixels of cbPixel bytes (1 to 4; another
// size, or bits that are not a whole number of pixels, are packed byte by byte).
void PackFaceBits(const BYTE* lpBits, size_t cbBits, unsigned cbPixel, std::vector<BYTE>* lpOut);

// Unpacks into exactly cbBits bytes at lpBits (NULL: only checks). FALSE when the packed
// bytes are not exactly a packing of cbBits bytes; lpBits may then be partly written.
BOOL UnpackFaceBits(const BYTE* lpPacked, size_t cbPacked, BYTE* lpBits, size_t cbBits);

#endif
