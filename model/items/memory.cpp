// String blocks and face bits owned by item records, and a byte copy that allows overlap.
#include "model/items/items.h"
#include "pure/itemdef.h"
#include <string.h>

ITEMALLOCPROC g_lpfnItemAlloc = GlobalAlloc;

// Each string is its own zero-filled movable block of exactly length + 1 bytes, locked for as
// long as the record holds it. When the block cannot be had the field is left as it was.
ZVSTATUS AllocString(LPCSTR* pField, LPCSTR lpText)
{
    lpText = ItemText(lpText);
    size_t cch = strlen(lpText);
    HGLOBAL hMem = g_lpfnItemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cch + 1);
    if (hMem == NULL)
        return ZV_NO_MEMORY;
    LPSTR lp = (LPSTR)GlobalLock(hMem);
    if (lp == NULL) {
        GlobalFree(hMem);
        return ZV_NO_MEMORY;
    }
    memcpy(lp, lpText, cch + 1);
    *pField = lp;
    return ZV_OK;
}

void FreeString(LPCSTR* pField)
{
    if (*pField == NULL)
        return;
    HGLOBAL hMem = GlobalHandle(*pField);
    if (hMem != NULL) {
        GlobalUnlock(hMem);
        GlobalFree(hMem);
    }
    *pField = NULL;
}

ZVSTATUS ReplaceString(LPCSTR* pField, LPCSTR lpText)
{
    LPCSTR lpNew = NULL;
    ZVSTATUS status = AllocString(&lpNew, lpText);
    if (status != ZV_OK)
        return status;    // the old text stays
    FreeString(pField);
    *pField = lpNew;
    return ZV_OK;
}

// ---- faces: the bits of an icon captured (faces.cpp captures and draws them) ----------------

// The size of a face's bits: scan lines padded to 16 bits, as GetBitmapBits delivers them.
DWORD FaceBitsSize(int nWidth, int nHeight, int nPlanes, int nBitsPixel)
{
    if (nWidth <= 0 || nHeight <= 0 || nPlanes <= 0 || nBitsPixel <= 0)
        return 0;
    DWORD cbLine = ((DWORD)nBitsPixel * (DWORD)nWidth + 15) / 16 * 2;
    return cbLine * (DWORD)nPlanes * (DWORD)nHeight;
}

// A locked, zero-filled block one byte larger than the bits; FALSE leaves the face empty.
BOOL AllocFaceBits(FACE* lpFace, DWORD cbBits)
{
    ZeroMemory(lpFace, sizeof(*lpFace));
    HGLOBAL hBits = g_lpfnItemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cbBits + 1);
    if (hBits == NULL)
        return FALSE;
    LPBYTE lpBits = (LPBYTE)GlobalLock(hBits);
    if (lpBits == NULL) {
        GlobalFree(hBits);
        return FALSE;
    }
    lpFace->hBits = hBits;
    lpFace->lpBits = lpBits;
    lpFace->cbBits = cbBits;
    return TRUE;
}

// An independent copy in place of the destination's bits; an empty source empties it.
// ZV_NO_MEMORY when the block could not be had (the destination is then empty).
ZVSTATUS CopyFace(FACE* lpDest, const FACE* lpSrc)
{
    if (lpDest == lpSrc)
        return ZV_OK;
    FreeFace(lpDest);
    if (lpSrc->hBits == NULL || lpSrc->lpBits == NULL)
        return ZV_OK;
    DWORD cbBits = lpSrc->cbBits;
    if (cbBits == 0 || !AllocFaceBits(lpDest, cbBits))
        return ZV_NO_MEMORY;
    CopyBytes(lpDest->lpBits, lpSrc->lpBits, cbBits);
    lpDest->nWidth = lpSrc->nWidth;
    lpDest->nHeight = lpSrc->nHeight;
    lpDest->nPlanes = lpSrc->nPlanes;
    lpDest->nBitsPixel = lpSrc->nBitsPixel;
    return ZV_OK;
}

void FreeFace(FACE* lpFace)
{
    if (lpFace->hBits != NULL) {
        GlobalUnlock(lpFace->hBits);
        GlobalFree(lpFace->hBits);
    }
    ZeroMemory(lpFace, sizeof(*lpFace));
}

void CopyBytes(void* lpDest, const void* lpSrc, DWORD cb)
{
    memmove(lpDest, lpSrc, cb);
}
