// String blocks owned by item records, and a byte copy that allows overlap.
#include "items/items.h"
#include <string.h>

// Each string is its own zero-filled movable block of exactly length + 1 bytes, locked for as
// long as the record holds it. A failed allocation leaves the field absent (reads as empty).
int AllocString(LPCSTR* pField, LPCSTR lpText)
{
    lpText = ItemText(lpText);
    size_t cch = strlen(lpText);
    *pField = NULL;
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cch + 1);
    if (hMem == NULL)
        return 0;
    LPSTR lp = (LPSTR)GlobalLock(hMem);
    if (lp == NULL) {
        GlobalFree(hMem);
        return 0;
    }
    memcpy(lp, lpText, cch + 1);
    *pField = lp;
    return 0;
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

int ReplaceString(LPCSTR* pField, LPCSTR lpText)
{
    FreeString(pField);
    return AllocString(pField, lpText);
}

void CopyBytes(void* lpDest, const void* lpSrc, DWORD cb)
{
    memmove(lpDest, lpSrc, cb);
}
