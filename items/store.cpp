// The item store: six sections of 64 records, each with its button order threaded through
// it as a list. Every operation works on the current section.
#include "items/items.h"
#include "core/core.h"
#include "addins/addins.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>

SECTION Sections[ZV_SECTIONS];

namespace {

// Makes another section current for the life of the object.
class SectionSwitch {
public:
    explicit SectionSwitch(WORD wSection) : wSaved(Settings.wCurrentSection)
    {
        Settings.wCurrentSection = wSection;
    }
    ~SectionSwitch() { Settings.wCurrentSection = wSaved; }
private:
    WORD wSaved;
};

// The section whose array holds the record.
SECTION* SectionOf(const ITEM* lpItem)
{
    for (SECTION& s : Sections)
        if (lpItem >= &s.aItems[0] && lpItem < &s.aItems[ZV_SECTION_ITEMS])
            return &s;
    return CurrentSectionData();
}

// Takes a record out of its list and joins its neighbours.
void Unlink(ITEM* lpItem)
{
    SECTION* lpSection = SectionOf(lpItem);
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
    SECTION* lpSection = SectionOf(lpItem);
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

} // namespace

SECTION* CurrentSectionData(void)
{
    WORD w = Settings.wCurrentSection;
    return &Sections[w < ZV_SECTIONS ? w : 0];
}

ITEM* GetFreeItem(void)
{
    for (ITEM& item : CurrentSectionData()->aItems)
        if (!(item.dwFlags & IF_INUSE))
            return &item;
    return NULL;
}

ITEM* GetFirstItem(void)
{
    return CurrentSectionData()->lpHead;
}

ITEM* GetLastItem(void)
{
    ITEM* lpItem = GetFirstItem();
    for (int n = 1; lpItem != NULL && lpItem->lpNext != NULL && n < ZV_SECTION_ITEMS; n++)
        lpItem = lpItem->lpNext;
    return lpItem;
}

WORD CountItems(void)
{
    WORD wCount = 0;
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(); p != NULL && nSeen < ZV_SECTION_ITEMS; p = p->lpNext, nSeen++)
        if (p->dwFlags & IF_INUSE)
            wCount++;
    return wCount;
}

WORD GetItemIndex(const ITEM* lpItem)
{
    return (WORD)(lpItem - &SectionOf(lpItem)->aItems[0]);
}

ITEM* GetItem(WORD wIndex)
{
    return wIndex < ZV_SECTION_ITEMS ? &CurrentSectionData()->aItems[wIndex] : NULL;
}

UINT CheckStorableTexts(LPCSTR szFile, LPCSTR szParam, LPCSTR szCom, LPCSTR szDir,
                        LPCSTR szIconFile)
{
    LPCSTR aTexts[] = { szFile, szParam, szCom, szDir, szIconFile };
    for (LPCSTR lp : aTexts)
        if (TooLong(lp))
            return IDS_ITEM_TOO_LONG;
    for (LPCSTR lp : aTexts)
        if (HasComma(lp))
            return IDS_ITEM_COMMA;
    return 0;
}

namespace {

// fKeepWithoutFace: an item read back from the file stays even when its icon cannot be had
// now (a program on a drive that is away, say); its face stays stale and is captured again
// when its button is made. Otherwise the next save would drop an item the user arranged.
int AddItemEx(LPCSTR szFile, LPCSTR szParam, LPCSTR szDir, LPCSTR szIconFile, LPCSTR szCom,
              int nIconIndex, WORD wShow, DWORD fAutoStart, HWND hwndTarget, DWORD fAddIn,
              int nIconSize, DWORD fSeparate, BOOL fKeepWithoutFace)
{
    WORD wCount = CountItems();
    ITEM* lpFree = GetFreeItem();
    ITEM* lpLast = GetLastItem();
    if (wCount >= ZV_SECTION_ITEMS || lpFree == NULL) {
        MessageBeep(0);
        return 1;
    }

    fAddIn &= 1;
    if (fAddIn) {
        if (!IsAddInFile(szFile))
            return 1;
        if (FindAddInInSection(szFile)) {
            StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ADDIN_DUPLICATE);
            return 1;
        }
    }

    // A user section's items go to the INI file as comma-separated lines of 255-character
    // fields: an item that would read back as something else is refused here, where it is made.
    if (Settings.wCurrentSection < ZV_USER_SECTIONS) {
        UINT uWhy = CheckStorableTexts(szFile, szParam, szCom, szDir, szIconFile);
        if (uWhy != 0) {
            StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, uWhy);
            return 1;
        }
    }

    if (Settings.wCurrentSection == ZV_HISTORY_SECTION && lpLast != NULL &&
        strcmp(ItemText(lpLast->szFile), ItemText(szFile)) == 0)
        return 1;

    lpFree->dwFlags |= IF_FACESTALE;
    BOOL fFaceless = FALSE;
    if (nIconIndex != -1 && !fAddIn &&
        LoadItemFace(szIconFile, szFile, szDir, nIconIndex, &lpFree->face, hwndTarget) != 0) {
        if (!fKeepWithoutFace || ItemText(szFile)[0] == '\0') {
            lpFree->dwFlags &= ~IF_FACESTALE;
            MessageBeep(0);
            return 1;
        }
        fFaceless = TRUE;
    }
    if (!fFaceless)
        lpFree->dwFlags &= ~IF_FACESTALE;

    BOOL fSpacer = ItemText(szFile)[0] == '\0';
    lpFree->nIconIndex = fSpacer ? -1 : nIconIndex;
    if (fAddIn)
        lpFree->dwFlags |= IF_ADDIN;
    if (fAutoStart & 1)
        lpFree->dwFlags |= IF_AUTOSTART;
    lpFree->wShow = wShow;
    lpFree->fSeparate = fSeparate;
    lpFree->hwndTarget = hwndTarget;
    lpFree->wTimerCount = 0;
    lpFree->hwndButton = NULL;
    lpFree->dwFlags |= IF_INUSE;

    if (fAddIn)
        lpFree->nIconSize = nIconSize;
    else if (lpFree->nIconIndex == -1)
        lpFree->nIconSize = -1;
    else
        lpFree->nIconSize = (nIconSize >= 0 && nIconSize <= 32) ? nIconSize : Settings.nDxpIcon;

    AllocString(&lpFree->szFile, szFile);
    AllocString(&lpFree->szIconFile, szIconFile);
    AllocString(&lpFree->szParam, szParam);
    AllocString(&lpFree->szDir, szDir);
    AllocString(&lpFree->szCom, szCom);

    LinkAfter(lpLast, lpFree);
    return 0;
}

} // namespace

int AddItem(LPCSTR szFile, LPCSTR szParam, LPCSTR szDir, LPCSTR szIconFile, LPCSTR szCom,
            int nIconIndex, WORD wShow, DWORD fAutoStart, HWND hwndTarget, DWORD fAddIn,
            int nIconSize, DWORD fSeparate)
{
    return AddItemEx(szFile, szParam, szDir, szIconFile, szCom, nIconIndex, wShow, fAutoStart,
                     hwndTarget, fAddIn, nIconSize, fSeparate, FALSE);
}

int AddLoadedItem(LPCSTR szFile, LPCSTR szParam, LPCSTR szDir, LPCSTR szIconFile, LPCSTR szCom,
                  int nIconIndex, WORD wShow, DWORD fAutoStart, DWORD fAddIn, int nIconSize,
                  DWORD fSeparate)
{
    return AddItemEx(szFile, szParam, szDir, szIconFile, szCom, nIconIndex, wShow, fAutoStart,
                     NULL, fAddIn, nIconSize, fSeparate, TRUE);
}

void ReleaseItem(ITEM* lpItem)
{
    if (lpItem->hwndButton != NULL && IsWindow(lpItem->hwndButton)) {
        if (lpItem->lpfnOldProc != NULL)
            SetWindowLongPtrA(lpItem->hwndButton, GWLP_WNDPROC, (LONG_PTR)lpItem->lpfnOldProc);
        DestroyWindow(lpItem->hwndButton);
    }
    if (IsAddInItem(lpItem))
        UnloadAddIn(lpItem);
    else
        FreeFace(&lpItem->face);

    lpItem->hwndButton = NULL;
    lpItem->hwndTarget = NULL;
    lpItem->lpfnOldProc = NULL;
    lpItem->nIconIndex = 0;
    FreeString(&lpItem->szFile);
    FreeString(&lpItem->szIconFile);
    FreeString(&lpItem->szParam);
    FreeString(&lpItem->szDir);
    FreeString(&lpItem->szCom);
    SECTION* lpSection = SectionOf(lpItem);
    if (lpSection->lpHead == lpItem)
        lpSection->lpHead = NULL;
    lpItem->lpPrev = lpItem->lpNext = NULL;
    lpItem->dwFlags = 0;
    lpItem->wShow = 0;
    lpItem->fSeparate = 0;
    lpItem->wTimer = 0;
    lpItem->wTimerCount = 0;
}

void DeleteItem(WORD wIndex)
{
    ITEM* lpItem = GetItem(wIndex);
    if (lpItem == NULL || !(lpItem->dwFlags & IF_INUSE))
        return;
    SECTION* lpSection = CurrentSectionData();
    ITEM* lpPrev = lpItem->lpPrev;
    ITEM* lpNext = lpItem->lpNext;
    BOOL fHead = lpSection->lpHead == lpItem;
    ReleaseItem(lpItem);
    if (fHead) {
        lpSection->lpHead = lpNext;
        if (lpNext != NULL)
            lpNext->lpPrev = NULL;
    } else {
        if (lpPrev != NULL)
            lpPrev->lpNext = lpNext;
        if (lpNext != NULL)
            lpNext->lpPrev = lpPrev;
    }
}

void ClearSection(void)
{
    ITEM* lpItem = GetFirstItem();
    for (int n = 0; lpItem != NULL && n < ZV_SECTION_ITEMS; n++) {
        ITEM* lpNext = lpItem->lpNext;
        ReleaseItem(lpItem);
        lpItem = lpNext;
    }
    CurrentSectionData()->lpHead = NULL;
}

void DeleteAllItems(void)
{
    for (int n = 0; GetFirstItem() != NULL && n < ZV_SECTION_ITEMS; n++)
        DeleteItem(GetItemIndex(GetFirstItem()));
}

void RemoveOldestItem(void)
{
    ITEM* lpHead = GetFirstItem();
    if (lpHead != NULL)
        DeleteItem(GetItemIndex(lpHead));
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

int DropItem(WORD wIndex, int y)
{
    ITEM* lpItem = GetItem(wIndex);
    if (lpItem == NULL || !(lpItem->dwFlags & IF_INUSE))
        return 0;
    if (y >= lpItem->rcItem.top && y <= lpItem->rcItem.bottom)
        return 0;
    if (lpItem->lpPrev == NULL && lpItem->lpNext == NULL)
        return 0;

    int nSeen = 0;
    if (y > lpItem->rcItem.bottom) {
        for (ITEM* p = GetLastItem(); p != NULL && p != lpItem && nSeen < ZV_SECTION_ITEMS;
             p = p->lpPrev, nSeen++) {
            if (p->rcItem.top < y) {
                MoveItem(p, lpItem);
                break;
            }
        }
    } else {
        for (ITEM* p = GetFirstItem(); p != NULL && p != lpItem && nSeen < ZV_SECTION_ITEMS;
             p = p->lpNext, nSeen++) {
            if (p->rcItem.top > y) {
                MoveItem(y <= ZV_FIRST_BUTTON_Y ? NULL : p->lpPrev, lpItem);
                break;
            }
        }
    }
    return 1;
}

int CopyItem(WORD wIndex)
{
    ITEM* p = GetItem(wIndex);
    if (p == NULL || !(p->dwFlags & IF_INUSE))
        return 1;
    return AddItem(p->szFile, p->szParam, p->szDir, p->szIconFile, p->szCom, p->nIconIndex,
                   p->wShow, (p->dwFlags & IF_AUTOSTART) ? 1 : 0, NULL,
                   IsAddInItem(p) ? 1 : 0, p->nIconSize, p->fSeparate);
}

void SetIconSize(WORD wSize, BOOL fApply)
{
    if (!fApply)
        return;
    if (wSize > 32)
        wSize = 32;
    for (WORD s = 0; s < ZV_TASK_SECTION; s++) {
        SectionSwitch sw(s);
        int nSeen = 0;
        for (ITEM* p = GetFirstItem(); p != NULL && nSeen < ZV_SECTION_ITEMS; p = p->lpNext, nSeen++) {
            if (IsAddInItem(p))
                p->nIconSize = (p->addin.dwFlags & 2) ? wSize : 32;
            else if (IsSpacerItem(p))
                p->nIconSize = -1;
            else
                p->nIconSize = wSize;
        }
    }
}

int AddHistoryItem(LPCSTR szFile, LPCSTR szParam)
{
    int nResult;
    {
        SectionSwitch sw(ZV_HISTORY_SECTION);
        char szCom[2 * ZV_FIELD_MAX + 2];
        snprintf(szCom, sizeof(szCom), "%s %s", ItemText(szFile), ItemText(szParam));
        nResult = AddItem(szFile, "", "", "", szCom, 0, 0, 0, NULL, 0, Settings.nDxpIcon, 0);
        int nMax = Settings.nMaxHistory < 0 ? 0 : Settings.nMaxHistory;
        for (int n = 0; CountItems() > nMax && n < ZV_SECTION_ITEMS; n++)
            RemoveOldestItem();
    }
    if (Settings.wCurrentSection == ZV_HISTORY_SECTION && nResult == 0 && App.hwndBar != NULL)
        PostMessageA(App.hwndBar, WM_COMMAND, IDM_REBUILD, 0);
    return nResult;
}

WORD CountHistory(void)
{
    SectionSwitch sw(ZV_HISTORY_SECTION);
    return CountItems();
}

void GetHistoryTitle(WORD n, LPSTR lpBuffer, int cchBuffer)
{
    SectionSwitch sw(ZV_HISTORY_SECTION);
    ITEM* p = GetFirstItem();
    for (WORD i = 0; p != NULL && i < n && i < ZV_SECTION_ITEMS; i++)
        p = p->lpNext;
    if (p != NULL && p->szCom != NULL && p->szCom[0] != '\0')
        lstrcpynA(lpBuffer, p->szCom, cchBuffer);
}

// Empties every section, releasing whatever a previous run left in them.
void ResetItemStore(void)
{
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        SectionSwitch sw(s);
        ClearSection();
        ZeroMemory(&Sections[s], sizeof(SECTION));
    }
}
