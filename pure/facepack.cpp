// Packing and unpacking a face's bits (facepack.h).
#include "pure/facepack.h"
#include <string.h>

#define ZV_PACK_DROP_LAST 0x08u
#define ZV_PACK_RUN       0x80u
#define ZV_PACK_MOST      128u      // pixels of one stretch as they are
#define ZV_PACK_MOST_RUN  129u      // copies of one pixel in a run

size_t MostPackedFaceSize(size_t cbBits)
{
    // Every pixel as it is: the header and a count byte per 128 pixels of one byte.
    return 1 + cbBits + (cbBits + ZV_PACK_MOST - 1) / ZV_PACK_MOST;
}

void PackFaceBits(const BYTE* lpBits, size_t cbBits, unsigned cbPixel, std::vector<BYTE>* lpOut)
{
    lpOut->clear();
    if (cbPixel < 1 || cbPixel > 4 || cbBits % cbPixel != 0)
        cbPixel = 1;
    size_t cPixels = cbBits / cbPixel;
    bool fDropLast = cbPixel > 1;
    for (size_t i = 0; fDropLast && i < cPixels; i++)
        fDropLast = lpBits[i * cbPixel + cbPixel - 1] == 0;
    size_t cbKept = fDropLast ? cbPixel - 1 : cbPixel;
    lpOut->reserve(MostPackedFaceSize(cbBits));
    lpOut->push_back((BYTE)(cbPixel | (fDropLast ? ZV_PACK_DROP_LAST : 0)));

    auto Same = [&](size_t a, size_t b) {
        return memcmp(lpBits + a * cbPixel, lpBits + b * cbPixel, cbPixel) == 0;
    };
    auto Put = [&](size_t i) {
        const BYTE* p = lpBits + i * cbPixel;
        lpOut->insert(lpOut->end(), p, p + cbKept);
    };
    // A run of two one-byte pixels takes as much room as the two as they are.
    size_t cLeastRun = cbKept > 1 ? 2 : 3;
    auto RunAt = [&](size_t i) {
        size_t cRun = 1;
        while (i + cRun < cPixels && cRun < ZV_PACK_MOST_RUN && Same(i, i + cRun))
            cRun++;
        return cRun;
    };
    size_t i = 0;
    while (i < cPixels) {
        size_t cRun = RunAt(i);
        if (cRun >= cLeastRun) {
            lpOut->push_back((BYTE)(ZV_PACK_RUN + (cRun - 2)));
            Put(i);
            i += cRun;
            continue;
        }
        // As they are, up to the next run worth its count byte.
        size_t cLiteral = 1;
        while (i + cLiteral < cPixels && cLiteral < ZV_PACK_MOST && RunAt(i + cLiteral) < cLeastRun)
            cLiteral++;
        lpOut->push_back((BYTE)(cLiteral - 1));
        for (size_t n = 0; n < cLiteral; n++)
            Put(i + n);
        i += cLiteral;
    }
    // Never more than every pixel as it is (a literal's count byte for each 128 pixels).
    if (lpOut->size() > 1 + cPixels * cbKept + (cPixels + ZV_PACK_MOST - 1) / ZV_PACK_MOST) {
        lpOut->resize(1);
        for (i = 0; i < cPixels; i += ZV_PACK_MOST) {
            size_t cLiteral = cPixels - i < ZV_PACK_MOST ? cPixels - i : ZV_PACK_MOST;
            lpOut->push_back((BYTE)(cLiteral - 1));
            for (size_t n = 0; n < cLiteral; n++)
                Put(i + n);
        }
    }
}

BOOL UnpackFaceBits(const BYTE* lpPacked, size_t cbPacked, BYTE* lpBits, size_t cbBits)
{
    if (cbPacked < 1)
        return FALSE;
    unsigned cbPixel = lpPacked[0] & 0x07u;
    bool fDropLast = (lpPacked[0] & ZV_PACK_DROP_LAST) != 0;
    if (cbPixel < 1 || cbPixel > 4 || (lpPacked[0] & ~0x0Fu) != 0 || (fDropLast && cbPixel == 1) ||
        cbBits % cbPixel != 0)
        return FALSE;
    size_t cbKept = fDropLast ? cbPixel - 1 : cbPixel;
    size_t pos = 1, out = 0;
    auto Take = [&](size_t cPixels, bool fRun) -> bool {
        size_t cbIn = fRun ? cbKept : cPixels * cbKept;
        if (cbIn > cbPacked - pos || cPixels > (cbBits - out) / cbPixel)
            return false;
        for (size_t n = 0; n < cPixels; n++, out += cbPixel) {
            if (lpBits == NULL)
                continue;
            const BYTE* p = lpPacked + pos + (fRun ? 0 : n * cbKept);
            memcpy(lpBits + out, p, cbKept);
            if (fDropLast)
                lpBits[out + cbPixel - 1] = 0;
        }
        pos += cbIn;
        return true;
    };
    while (pos < cbPacked) {
        BYTE c = lpPacked[pos++];
        bool fOk = c >= ZV_PACK_RUN ? Take((size_t)(c - ZV_PACK_RUN) + 2, true)
                                    : Take((size_t)c + 1, false);
        if (!fOk)
            return FALSE;
    }
    return out == cbBits;
}
