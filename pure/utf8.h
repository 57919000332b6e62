// UTF-8 text as bytes: whether bytes are UTF-8 at all (a settings file written in a legacy
// code page is not), and where a text may be cut without splitting a character. Pure: no
// Win32 calls (pure/puretypes.h), so it builds on the host as well.
#ifndef ZORUVU_UTF8_H
#define ZORUVU_UTF8_H

#include <stddef.h>
#include "pure/puretypes.h"

// TRUE when the cb bytes are well-formed UTF-8 as the standard defines it: no overlong form,
// no surrogate, nothing beyond U+10FFFF, no sequence cut short at the end. NUL bytes count
// as characters; no bytes at all is UTF-8.
BOOL IsUtf8(LPCSTR lp, size_t cb);

// The most bytes of the text (cb bytes) that can be kept within cbMost without keeping part
// of a character: cbMost backed up to the start of the sequence it falls in. A sequence the
// end of the bytes cuts short counts whole (the bytes may be the start of a longer text);
// bytes that are no UTF-8 sequence count one by one, so a text in another code page is cut
// as bytes.
size_t Utf8CutLength(LPCSTR lp, size_t cb, size_t cbMost);

// The length of a text as a person counts it: its characters where the bytes are UTF-8, its
// bytes otherwise (a text of another code page).
size_t TextChars(LPCSTR lp, size_t cb);

// The first character of the cb bytes: its bytes, with its code point in *pulChar; 0 (and
// *pulChar unchanged) when the bytes start with no well-formed sequence, or are none.
size_t Utf8FirstChar(LPCSTR lp, size_t cb, unsigned long* pulChar);

#endif
