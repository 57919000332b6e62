// UTF-8 text as bytes (utf8.h). Pure: no Win32 calls.
#include "pure/utf8.h"

namespace {

// The length of the well-formed sequence at lp (cb bytes left), or 0 when none starts there
// (Table 3-7 of the Unicode standard: the second byte's range depends on the first).
size_t SequenceLength(const BYTE* lp, size_t cb, BOOL fClaimed = FALSE)
{
    BYTE b = lp[0];
    if (b < 0x80)
        return 1;
    size_t n;
    BYTE bLow = 0x80, bHigh = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            bLow = 0xA0;        // below: overlong
        else if (b == 0xED)
            bHigh = 0x9F;       // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            bLow = 0x90;        // below: overlong
        else if (b == 0xF4)
            bHigh = 0x8F;       // above: beyond U+10FFFF
    } else {
        return 0;               // a continuation byte, C0, C1 or F5..FF
    }
    // With fClaimed, a sequence cut short by the end of the bytes, but right as far as it
    // goes, counts whole: the text was cut there, not the character.
    size_t cbSeen = cb < n ? cb : n;
    if (cb < n && !fClaimed)
        return 0;
    if (cbSeen > 1 && (lp[1] < bLow || lp[1] > bHigh))
        return 0;
    for (size_t i = 2; i < cbSeen; i++)
        if (lp[i] < 0x80 || lp[i] > 0xBF)
            return 0;
    return n;
}

} // namespace

BOOL IsUtf8(LPCSTR lp, size_t cb)
{
    const BYTE* p = (const BYTE*)lp;
    for (size_t i = 0; i < cb;) {
        size_t n = SequenceLength(p + i, cb - i);
        if (n == 0)
            return FALSE;
        i += n;
    }
    return TRUE;
}

size_t Utf8CutLength(LPCSTR lp, size_t cb, size_t cbMost)
{
    if (cbMost >= cb)
        return cb;
    const BYTE* p = (const BYTE*)lp;
    size_t iKept = 0;
    for (size_t i = 0; i < cb;) {
        size_t n = SequenceLength(p + i, cb - i, TRUE);
        if (n == 0)
            n = 1;
        if (i + n > cbMost)
            break;
        i += n;
        iKept = i;
    }
    return iKept;
}

size_t TextChars(LPCSTR lp, size_t cb)
{
    if (!IsUtf8(lp, cb))
        return cb;
    size_t n = 0;
    for (size_t i = 0; i < cb; i++)
        if (((unsigned char)lp[i] & 0xC0) != 0x80)
            n++;
    return n;
}

size_t Utf8FirstChar(LPCSTR lp, size_t cb, unsigned long* pulChar)
{
    if (cb == 0)
        return 0;
    const BYTE* p = (const BYTE*)lp;
    size_t n = SequenceLength(p, cb);
    if (n == 0)
        return 0;
    unsigned long ul = n == 1 ? p[0] : (unsigned long)(p[0] & (0x7F >> n));
    for (size_t i = 1; i < n; i++)
        ul = (ul << 6) | (p[i] & 0x3F);
    *pulChar = ul;
    return n;
}
