// The item store: six sections of 64 records, each with its button order threaded through
// it as a list. Every operation names the section it works on and answers why it refused;
// telling the user is the caller's. What the store cannot make itself comes through the
// procedures others hand it: a new item's face (the face service), and the release of a
// record (the button windows and the add-in host take theirs away first).
#include "model/items/items.h"
#include "pure/utf8.h"
#include "pure/itemdef.h"
#include "model/settings/settings.h"
#include <stdio.h>
#include <string.h>

namespace {

SECTION Sections[ZV_SECTIONS];
ITEMRELEASEPROC g_lpfnOnRelease;
ADDINSIZABLEPROC g_lpfnAddInSizable;
ITEMFACEPROC g_lpfnMakeFace;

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

// Counted in characters: a long Japanese path is as long as it looks, not three times that.
BOOL TooLong(LPCSTR lpText)
{
    LPCSTR lp = ItemText(lpText);
    return TextChars(lp, strlen(lp)) > ZV_FIELD_MAX;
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

void FreeTexts(ITEMTEXTS* lpTexts)
{
    FreeString(&lpTexts->szFile);
    FreeString(&lpTexts->szIconFile);
    FreeString(&lpTexts->szParam);
    FreeString(&lpTexts->szDir);
    FreeString(&lpTexts->szCom);
}

// Blocks of the record's own for all five texts, or none of them (ZV_NO_MEMORY).
ZVSTATUS AllocTexts(const ITEMTEXTS* lpTexts, ITEMTEXTS* lpOwned)
{
    ZeroMemory(lpOwned, sizeof(*lpOwned));
    if (AllocString(&lpOwned->szFile, lpTexts->szFile) != ZV_OK ||
        AllocString(&lpOwned->szIconFile, lpTexts->szIconFile) != ZV_OK ||
        AllocString(&lpOwned->szParam, lpTexts->szParam) != ZV_OK ||
        AllocString(&lpOwned->szDir, lpTexts->szDir) != ZV_OK ||
        AllocString(&lpOwned->szCom, lpTexts->szCom) != ZV_OK) {
        FreeTexts(lpOwned);
        return ZV_NO_MEMORY;
    }
    return ZV_OK;
}

// The fields every item takes from its description the same way, made or changed. A spacer
// is one with an empty file: its icon index and size are -1. An add-in keeps the size it is
// given; another item out of 0..32 takes the DxpIcon setting.
void SetItemFields(ITEM* lpItem, const ITEMDEF* lpDef)
{
    lpItem->nIconIndex = lpDef->nIconIndex;
    if (lpDef->fAutoStart & 1)
        lpItem->dwFlags |= IF_AUTOSTART;
    else
        lpItem->dwFlags &= ~IF_AUTOSTART;
    lpItem->wShow = lpDef->wShow;
    lpItem->fSeparate = lpDef->fSeparate;
    if (lpItem->dwFlags & IF_ADDIN)
        lpItem->nIconSize = lpDef->nIconSize;
    else if (lpItem->nIconIndex == -1)
        lpItem->nIconSize = -1;
    else if (lpDef->nIconSize >= 0 && lpDef->nIconSize <= 32)
        lpItem->nIconSize = lpDef->nIconSize;
    else
        lpItem->nIconSize = Settings.nDxpIcon;
}

// The file name part of a path: after the last backslash, slash or drive colon.
LPCSTR NamePart(LPCSTR lpPath)
{
    LPCSTR lpName = lpPath;
    for (LPCSTR p = lpPath; *p; p = CharNextA(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            lpName = p + 1;
    return lpName;
}

// Length of the base name: the file name without its extension.
int BaseNameLength(LPCSTR lpName)
{
    LPCSTR lpDot = NULL;
    for (LPCSTR p = lpName; *p; p = CharNextA(p))
        if (*p == '.')
            lpDot = p;
    return lpDot ? (int)(lpDot - lpName) : lstrlenA(lpName);
}

// An item read back from the file stays even when its icon cannot be had now (a program on
// a drive that is away, say); its face stays stale and is captured again when its button is
// made. Otherwise the next save would drop an item the user arranged.
ZVSTATUS AddItemEx(WORD wSection, const ITEMDEF* lpDef, FACEMODE mode)
{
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

    // A spacer is an item with an empty file and icon index -1; an empty file with an icon
    // index has no icon to show.
    if (ItemText(texts.szFile)[0] == '\0' && lpDef->nIconIndex != -1 && !fAddIn)
        return ZV_NO_ICON;
    ITEMDEF def = *lpDef;
    def.fAddIn = fAddIn;
    ITEMTEXTS owned;
    ZVSTATUS status = AllocTexts(&texts, &owned);
    if (status != ZV_OK)
        return status;

    // Without a face service every face is left for the view to capture when it shows it.
    BOOL fFaceless = FALSE;
    FACE face;
    ZeroMemory(&face, sizeof(face));
    if (def.nIconIndex != -1 && !fAddIn) {
        if (mode == FACE_WHEN_SHOWN || g_lpfnMakeFace == NULL)
            fFaceless = TRUE;
        else if (g_lpfnMakeFace(&def, &face) != ZV_OK) {
            if (mode == FACE_NOW) {
                FreeTexts(&owned);
                return ZV_NO_ICON;
            }
            fFaceless = TRUE;
        }
    }

    lpFree->face = face;
    lpFree->texts = owned;
    lpFree->dwFlags = IF_INUSE;
    if (fFaceless)
        lpFree->dwFlags |= IF_FACESTALE;
    if (fAddIn)
        lpFree->dwFlags |= IF_ADDIN;
    lpFree->hwndTarget = lpDef->hwndTarget;
    SetItemFields(lpFree, &def);

    LinkAfter(lpLast, lpFree);
    return ZV_OK;
}

} // namespace

LPCSTR FileNamePart(LPCSTR lpPath)
{
    return NamePart(ItemText(lpPath));
}

BOOL IsAddInFile(LPCSTR lpPath)
{
    LPCSTR lpName = FileNamePart(lpPath);
    int n = BaseNameLength(lpName);
    return lpName[n] == '.' && lstrcmpiA(lpName + n, ".kpx") == 0;
}

BOOL FindAddInInSection(WORD wSection, LPCSTR lpPath)
{
    LPCSTR lpName = FileNamePart(lpPath);
    int n = BaseNameLength(lpName);
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS;
         p = p->lpNext, nSeen++) {
        if (!IsAddInItem(p))
            continue;
        LPCSTR lpOther = FileNamePart(p->texts.szFile);
        int m = BaseNameLength(lpOther);
        if (m == n && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, lpName, n,
                                     lpOther, m) == CSTR_EQUAL)
            return TRUE;
    }
    return FALSE;
}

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

ZVSTATUS AddLoadedItem(WORD wSection, const ITEMDEF* lpDef, BOOL fFaceNow)
{
    ITEMDEF def = *lpDef;
    def.hwndTarget = NULL;
    return AddItemEx(wSection, &def, fFaceNow ? FACE_OR_STALE : FACE_WHEN_SHOWN);
}

ZVSTATUS UpdateItem(WORD wSection, WORD wIndex, const ITEMDEF* lpDef)
{
    ITEM* lpItem = GetUsedItem(wSection, wIndex);
    if (lpItem == NULL)
        return ZV_NO_ITEM;
    if (IsUserSection(wSection)) {
        ZVSTATUS why = CheckStorableTexts(&lpDef->texts);
        if (why != ZV_OK)
            return why;
    }
    if (ItemText(lpDef->texts.szFile)[0] == '\0' && lpDef->nIconIndex != -1 && !IsAddInItem(lpItem))
        return ZV_NO_ICON;
    ITEMTEXTS owned;
    ZVSTATUS status = AllocTexts(&lpDef->texts, &owned);
    if (status != ZV_OK)
        return status;    // the record is as it was
    FreeTexts(&lpItem->texts);
    lpItem->texts = owned;
    SetItemFields(lpItem, lpDef);
    // The face follows the icon chosen: the view captures it when it shows the item.
    if (lpItem->nIconIndex != -1 && !IsAddInItem(lpItem))
        lpItem->dwFlags |= IF_FACESTALE;
    else
        lpItem->dwFlags &= ~IF_FACESTALE;
    return ZV_OK;
}

void SetItemReleaseProc(ITEMRELEASEPROC lpfn)
{
    g_lpfnOnRelease = lpfn;
}

void SetItemFaceProc(ITEMFACEPROC lpfn)
{
    g_lpfnMakeFace = lpfn;
}

void ReleaseItem(ITEM* lpItem)
{
    if (g_lpfnOnRelease != NULL)
        g_lpfnOnRelease(lpItem);
    FreeFace(&lpItem->face);

    lpItem->hwndTarget = NULL;
    lpItem->nIconIndex = 0;
    FreeTexts(&lpItem->texts);
    SECTION* lpSection = GetSection(GetItemSection(lpItem));
    if (lpSection->lpHead == lpItem)
        lpSection->lpHead = NULL;
    lpItem->lpPrev = lpItem->lpNext = NULL;
    lpItem->dwFlags = 0;
    lpItem->wShow = 0;
    lpItem->fSeparate = 0;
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

ZVSTATUS CopyItem(WORD wFrom, WORD wIndex, WORD wTo)
{
    ITEM* p = GetUsedItem(wFrom, wIndex);
    if (p == NULL)
        return ZV_NO_ITEM;
    ITEMDEF def;
    GetItemDef(p, &def);
    return AddItem(wTo, &def);
}

void SetAddInSizableProc(ADDINSIZABLEPROC lpfn)
{
    g_lpfnAddInSizable = lpfn;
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
                p->nIconSize = g_lpfnAddInSizable != NULL && g_lpfnAddInSizable(p) ? wSize : 32;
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
