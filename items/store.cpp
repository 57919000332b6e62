// The item store: six sections of 64 records, each with its button order threaded through
// it as a list. Every operation names the section it works on and answers why it refused;
// telling the user is the caller's.
#include "items/items.h"
#include "core/core.h"
#include "addins/addins.h"
#include <stdio.h>
#include <string.h>

namespace {

SECTION Sections[ZV_SECTIONS];
ITEMRELEASEPROC g_lpfnOnRelease;

// Takes a record out of its list and joins its neighbours.
void Unlink(ITEM* lpItem)
{
    SECTION* lpSection = GetSection(GetItemSection(lpItem));
    ITEM* lpPrev = lpItem->lpPrev;
    ITEM* lpNext = lpItem->lpNext;
    if (lpSection->lpHead == lpItem)
        lpSection->lpHead = lpNext;
    if (lpPrev != NULL)
        lpPrev->lpNext = lpNext;
    if (lpNext != NULL)
        lpNext->lpPrev = lpPrev;
    lpItem->lpPrev = lpItem->lpNext = NULL;
}

// Puts an unlinked record after the anchor, or first when there is none.
void LinkAfter(ITEM* lpAnchor, ITEM* lpItem)
{
    SECTION* lpSection = GetSection(GetItemSection(lpItem));
    if (lpAnchor == NULL) {
        lpItem->lpPrev = NULL;
        lpItem->lpNext = lpSection->lpHead;
        if (lpSection->lpHead != NULL)
            lpSection->lpHead->lpPrev = lpItem;
        lpSection->lpHead = lpItem;
    } else {
        lpItem->lpPrev = lpAnchor;
        lpItem->lpNext = lpAnchor->lpNext;
        if (lpAnchor->lpNext != NULL)
            lpAnchor->lpNext->lpPrev = lpItem;
        lpAnchor->lpNext = lpItem;
    }
}

BOOL TooLong(LPCSTR lpText)
{
    return lstrlenA(ItemText(lpText)) > ZV_FIELD_MAX;
}

BOOL HasComma(LPCSTR lpText)
{
    return strchr(ItemText(lpText), ',') != NULL;
}

// How AddItemEx gets the new item's face.
enum FACEMODE {
    FACE_NOW,           // captured now; no icon refuses the item
    FACE_OR_STALE,      // captured now; no icon keeps the item with a stale face
    FACE_WHEN_SHOWN,    // left stale: captured when the section's buttons are first made
};

// An item read back from the file stays even when its icon cannot be had now (a program on
// a drive that is away, say); its face stays stale and is captured again when its button is
// made. Otherwise the next save would drop an item the user arranged.
ZVSTATUS AddItemEx(WORD wSection, const ITEMDEF* lpDef, FACEMODE mode)
{
    BOOL fKeepWithoutFace = mode != FACE_NOW;
    if (GetSection(wSection) == NULL)
        return ZV_NO_ITEM;
    const ITEMTEXTS& texts = lpDef->texts;
    WORD wCount = CountItems(wSection);
    ITEM* lpFree = GetFreeItem(wSection);
    ITEM* lpLast = GetLastItem(wSection);
    if (wCount >= ZV_SECTION_ITEMS || lpFree == NULL)
        return ZV_SECTION_FULL;

    BOOL fAddIn = lpDef->fAddIn & 1;
    if (fAddIn) {
        if (!IsAddInFile(texts.szFile))
            return ZV_NOT_ADDIN_FILE;
        if (FindAddInInSection(wSection, texts.szFile))
            return ZV_ADDIN_CLASH;
    }

    // A user section's items go to the INI file as comma-separated lines of 255-character
    // fields: an item that would read back as something else is refused here, where it is made.
    if (IsUserSection(wSection)) {
        ZVSTATUS why = CheckStorableTexts(&texts);
        if (why != ZV_OK)
            return why;
    }

    if (wSection == ZV_HISTORY_SECTION && lpLast != NULL &&
        strcmp(ItemText(lpLast->texts.szFile), ItemText(texts.szFile)) == 0)
        return ZV_HISTORY_REPEAT;

    BOOL fSpacer = ItemText(texts.szFile)[0] == '\0';
    BOOL fFaceless = FALSE;
    if (mode == FACE_WHEN_SHOWN && !fSpacer && lpDef->nIconIndex != -1 && !fAddIn)
        fFaceless = TRUE;
    else if (lpDef->nIconIndex != -1 && !fAddIn &&
             LoadItemFace(texts.szIconFile, texts.szFile, texts.szDir, lpDef->nIconIndex,
                          &lpFree->face, lpDef->hwndTarget) != ZV_OK) {
        if (!fKeepWithoutFace || fSpacer)
            return ZV_NO_ICON;
        fFaceless = TRUE;
    }

    lpFree->dwFlags = IF_INUSE;
    if (fFaceless)
        lpFree->dwFlags |= IF_FACESTALE;
    lpFree->nIconIndex = fSpacer ? -1 : lpDef->nIconIndex;
    if (fAddIn)
        lpFree->dwFlags |= IF_ADDIN;
    if (lpDef->fAutoStart & 1)
        lpFree->dwFlags |= IF_AUTOSTART;
    lpFree->wShow = lpDef->wShow;
    lpFree->fSeparate = lpDef->fSeparate;
    lpFree->hwndTarget = lpDef->hwndTarget;
    lpFree->wTimerCount = 0;

    if (fAddIn)
        lpFree->nIconSize = lpDef->nIconSize;
    else if (lpFree->nIconIndex == -1)
        lpFree->nIconSize = -1;
    else if (lpDef->nIconSize >= 0 && lpDef->nIconSize <= 32)
        lpFree->nIconSize = lpDef->nIconSize;
    else
        lpFree->nIconSize = Settings.nDxpIcon;

    AllocString(&lpFree->texts.szFile, texts.szFile);
    AllocString(&lpFree->texts.szIconFile, texts.szIconFile);
    AllocString(&lpFree->texts.szParam, texts.szParam);
    AllocString(&lpFree->texts.szDir, texts.szDir);
    AllocString(&lpFree->texts.szCom, texts.szCom);

    LinkAfter(lpLast, lpFree);
    return ZV_OK;
}

} // namespace

SECTION* GetSection(WORD wSection)
{
    return wSection < ZV_SECTIONS ? &Sections[wSection] : NULL;
}

WORD GetItemSection(const ITEM* lpItem)
{
    for (WORD s = 0; s < ZV_SECTIONS; s++)
        if (lpItem >= &Sections[s].aItems[0] && lpItem < &Sections[s].aItems[ZV_SECTION_ITEMS])
            return s;
    return ZV_SECTIONS;
}

ITEM* GetFreeItem(WORD wSection)
{
    SECTION* lpSection = GetSection(wSection);
    if (lpSection == NULL)
        return NULL;
    for (ITEM& item : lpSection->aItems)
        if (!(item.dwFlags & IF_INUSE))
            return &item;
    return NULL;
}

ITEM* GetFirstItem(WORD wSection)
{
    SECTION* lpSection = GetSection(wSection);
    return lpSection != NULL ? lpSection->lpHead : NULL;
}

ITEM* GetLastItem(WORD wSection)
{
    ITEM* lpItem = GetFirstItem(wSection);
    for (int n = 1; lpItem != NULL && lpItem->lpNext != NULL && n < ZV_SECTION_ITEMS; n++)
        lpItem = lpItem->lpNext;
    return lpItem;
}

WORD CountItems(WORD wSection)
{
    WORD wCount = 0;
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS;
         p = p->lpNext, nSeen++)
        if (p->dwFlags & IF_INUSE)
            wCount++;
    return wCount;
}

WORD GetItemIndex(const ITEM* lpItem)
{
    return (WORD)(lpItem - &Sections[GetItemSection(lpItem)].aItems[0]);
}

ITEM* GetItem(WORD wSection, WORD wIndex)
{
    SECTION* lpSection = GetSection(wSection);
    return (lpSection != NULL && wIndex < ZV_SECTION_ITEMS) ? &lpSection->aItems[wIndex] : NULL;
}

ITEM* GetUsedItem(WORD wSection, WORD wIndex)
{
    ITEM* lpItem = GetItem(wSection, wIndex);
    return (lpItem != NULL && (lpItem->dwFlags & IF_INUSE)) ? lpItem : NULL;
}

void GetItemDef(const ITEM* lpItem, ITEMDEF* lpDef)
{
    ZeroMemory(lpDef, sizeof(*lpDef));
    lpDef->texts = lpItem->texts;
    lpDef->nIconIndex = lpItem->nIconIndex;
    lpDef->wShow = lpItem->wShow;
    lpDef->fAutoStart = (lpItem->dwFlags & IF_AUTOSTART) != 0;
    lpDef->fAddIn = IsAddInItem(lpItem);
    lpDef->nIconSize = lpItem->nIconSize;
    lpDef->fSeparate = lpItem->fSeparate;
}

ZVSTATUS CheckStorableTexts(const ITEMTEXTS* lpTexts)
{
    LPCSTR aTexts[] = { lpTexts->szFile, lpTexts->szParam, lpTexts->szCom, lpTexts->szDir,
                        lpTexts->szIconFile };
    for (LPCSTR lp : aTexts)
        if (TooLong(lp))
            return ZV_TEXT_TOO_LONG;
    for (LPCSTR lp : aTexts)
        if (HasComma(lp))
            return ZV_TEXT_COMMA;
    return ZV_OK;
}

ZVSTATUS AddItem(WORD wSection, const ITEMDEF* lpDef)
{
    return AddItemEx(wSection, lpDef, FACE_NOW);
}

ZVSTATUS AddLoadedItem(WORD wSection, const ITEMDEF* lpDef)
{
    ITEMDEF def = *lpDef;
    def.hwndTarget = NULL;
    // Only the section shown needs its faces before the bar appears: every other section's
    // are captured when it is first shown (ResetItems), so start-up extracts 64 icons at most.
    return AddItemEx(wSection, &def,
                     wSection == Settings.wCurrentSection ? FACE_OR_STALE : FACE_WHEN_SHOWN);
}

void SetItemReleaseProc(ITEMRELEASEPROC lpfn)
{
    g_lpfnOnRelease = lpfn;
}

void ReleaseItem(ITEM* lpItem)
{
    if (g_lpfnOnRelease != NULL)
        g_lpfnOnRelease(lpItem);
    if (IsAddInItem(lpItem))
        UnloadAddIn(lpItem);
    else
        FreeFace(&lpItem->face);
    // The add-in flags outlive an unload; a record made later here must not inherit them.
    ZeroMemory(&lpItem->addin, sizeof(lpItem->addin));

    lpItem->hwndTarget = NULL;
    lpItem->nIconIndex = 0;
    FreeString(&lpItem->texts.szFile);
    FreeString(&lpItem->texts.szIconFile);
    FreeString(&lpItem->texts.szParam);
    FreeString(&lpItem->texts.szDir);
    FreeString(&lpItem->texts.szCom);
    SECTION* lpSection = GetSection(GetItemSection(lpItem));
    if (lpSection->lpHead == lpItem)
        lpSection->lpHead = NULL;
    lpItem->lpPrev = lpItem->lpNext = NULL;
    lpItem->dwFlags = 0;
    lpItem->wShow = 0;
    lpItem->fSeparate = 0;
    lpItem->wTimer = 0;
    lpItem->wTimerCount = 0;
}

void DeleteItem(WORD wSection, WORD wIndex)
{
    ITEM* lpItem = GetUsedItem(wSection, wIndex);
    if (lpItem == NULL)
        return;
    // Out of the list first: releasing empties a list whose head it was.
    Unlink(lpItem);
    ReleaseItem(lpItem);
}

void ClearSection(WORD wSection)
{
    SECTION* lpSection = GetSection(wSection);
    if (lpSection == NULL)
        return;
    ITEM* lpItem = lpSection->lpHead;
    for (int n = 0; lpItem != NULL && n < ZV_SECTION_ITEMS; n++) {
        ITEM* lpNext = lpItem->lpNext;
        ReleaseItem(lpItem);
        lpItem = lpNext;
    }
    lpSection->lpHead = NULL;
}

void DeleteAllItems(WORD wSection)
{
    for (int n = 0; GetFirstItem(wSection) != NULL && n < ZV_SECTION_ITEMS; n++)
        DeleteItem(wSection, GetItemIndex(GetFirstItem(wSection)));
}

void RemoveOldestItem(WORD wSection)
{
    ITEM* lpHead = GetFirstItem(wSection);
    if (lpHead != NULL)
        DeleteItem(wSection, GetItemIndex(lpHead));
}

void MoveItem(ITEM* lpAnchor, ITEM* lpItem)
{
    if (lpItem == NULL || lpAnchor == lpItem)
        return;
    if (lpItem->lpPrev == NULL && lpItem->lpNext == NULL)
        return;    // the only record
    Unlink(lpItem);
    LinkAfter(lpAnchor, lpItem);
}

BOOL DropItem(WORD wSection, WORD wIndex, int y, const RECT* arcButtons)
{
    ITEM* lpItem = GetUsedItem(wSection, wIndex);
    if (lpItem == NULL)
        return FALSE;
    const RECT& rcOwn = arcButtons[wIndex];
    if (y >= rcOwn.top && y <= rcOwn.bottom)
        return FALSE;
    if (lpItem->lpPrev == NULL && lpItem->lpNext == NULL)
        return FALSE;

    int nSeen = 0;
    if (y > rcOwn.bottom) {
        for (ITEM* p = GetLastItem(wSection); p != NULL && p != lpItem && nSeen < ZV_SECTION_ITEMS;
             p = p->lpPrev, nSeen++) {
            if (arcButtons[GetItemIndex(p)].top < y) {
                MoveItem(p, lpItem);
                break;
            }
        }
    } else if (y <= ZV_FIRST_BUTTON_Y) {
        // At the first button's top or above it: first, even where no top lies below y.
        MoveItem(NULL, lpItem);
    } else {
        for (ITEM* p = GetFirstItem(wSection); p != NULL && p != lpItem && nSeen < ZV_SECTION_ITEMS;
             p = p->lpNext, nSeen++) {
            if (arcButtons[GetItemIndex(p)].top > y) {
                MoveItem(p->lpPrev, lpItem);
                break;
            }
        }
    }
    return TRUE;
}

ZVSTATUS CopyItem(WORD wFrom, WORD wIndex, WORD wTo)
{
    ITEM* p = GetUsedItem(wFrom, wIndex);
    if (p == NULL)
        return ZV_NO_ITEM;
    ITEMDEF def;
    GetItemDef(p, &def);
    return AddItem(wTo, &def);
}

void SetIconSize(WORD wSize, BOOL fApply)
{
    if (!fApply)
        return;
    if (wSize > 32)
        wSize = 32;
    for (WORD s = 0; s < ZV_TASK_SECTION; s++) {
        int nSeen = 0;
        for (ITEM* p = GetFirstItem(s); p != NULL && nSeen < ZV_SECTION_ITEMS; p = p->lpNext, nSeen++) {
            if (IsAddInItem(p))
                p->nIconSize = (p->addin.dwFlags & 2) ? wSize : 32;
            else if (IsSpacerItem(p))
                p->nIconSize = -1;
            else
                p->nIconSize = wSize;
        }
    }
}

ZVSTATUS AddHistoryItem(LPCSTR szFile, LPCSTR szParam)
{
    char szCom[2 * ZV_FIELD_MAX + 2];
    snprintf(szCom, sizeof(szCom), "%s %s", ItemText(szFile), ItemText(szParam));
    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.texts.szFile = szFile;
    def.texts.szCom = szCom;
    def.nIconSize = Settings.nDxpIcon;
    ZVSTATUS status = AddItem(ZV_HISTORY_SECTION, &def);
    TrimHistory();
    return status;
}

BOOL TrimHistory(void)
{
    int nMax = Settings.nMaxHistory < 0 ? 0 : Settings.nMaxHistory;
    BOOL fRemoved = FALSE;
    for (int n = 0; CountItems(ZV_HISTORY_SECTION) > nMax && n < ZV_SECTION_ITEMS; n++) {
        RemoveOldestItem(ZV_HISTORY_SECTION);
        fRemoved = TRUE;
    }
    return fRemoved;
}

WORD CountHistory(void)
{
    return CountItems(ZV_HISTORY_SECTION);
}

void GetHistoryTitle(WORD n, LPSTR lpBuffer, int cchBuffer)
{
    ITEM* p = GetFirstItem(ZV_HISTORY_SECTION);
    for (WORD i = 0; p != NULL && i < n && i < ZV_SECTION_ITEMS; i++)
        p = p->lpNext;
    if (p != NULL && ItemText(p->texts.szCom)[0] != '\0')
        lstrcpynA(lpBuffer, p->texts.szCom, cchBuffer);
}

void ResetItemStore(void)
{
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        ClearSection(s);
        ZeroMemory(&Sections[s], sizeof(SECTION));
    }
}
