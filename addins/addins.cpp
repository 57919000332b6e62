// The add-in host: recognising add-in modules and releasing loaded ones.
#include "addins/addins.h"
#include "core/core.h"
#include "resource.h"

typedef void (WINAPI *KPXTERMINATEPROC)(void);
// A 16-bit value goes to an add-in zero-extended in a 32-bit argument.
typedef WORD (WINAPI *KPXGETMENUCOUNTPROC)(void);
typedef void (WINAPI *KPXGETMENUSTRINGPROC)(DWORD dwEntry, LPSTR lpBuffer);
typedef void (WINAPI *KPXGETTITLEPROC)(LPSTR lpBuffer);

#define ZV_ADDIN_MENU_TEXT 128   // an add-in's menu entry, its end included

// Loaded, and initialised by its KPXInit.
static BOOL IsActiveAddIn(const ITEM* lpItem)
{
    return lpItem->addin.hModule != NULL && lpItem->addin.lpfnInit != NULL;
}

// The file name part of a path: after the last backslash, slash or drive colon.
static LPCSTR FileNamePart(LPCSTR lpPath)
{
    LPCSTR lpName = lpPath;
    for (LPCSTR p = lpPath; *p; p = CharNextA(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            lpName = p + 1;
    return lpName;
}

// Length of the base name: the file name without its extension.
static int BaseNameLength(LPCSTR lpName)
{
    LPCSTR lpDot = NULL;
    for (LPCSTR p = lpName; *p; p = CharNextA(p))
        if (*p == '.')
            lpDot = p;
    return lpDot ? (int)(lpDot - lpName) : lstrlenA(lpName);
}

BOOL IsAddInFile(LPCSTR lpPath)
{
    LPCSTR lpName = FileNamePart(ItemText(lpPath));
    int n = BaseNameLength(lpName);
    return lpName[n] == '.' && lstrcmpiA(lpName + n, ".kpx") == 0;
}

BOOL FindAddInInSection(WORD wSection, LPCSTR lpPath)
{
    LPCSTR lpName = FileNamePart(ItemText(lpPath));
    int n = BaseNameLength(lpName);
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS;
         p = p->lpNext, nSeen++) {
        if (!IsAddInItem(p))
            continue;
        LPCSTR lpOther = FileNamePart(ItemText(p->texts.szFile));
        int m = BaseNameLength(lpOther);
        if (m == n && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, lpName, n,
                                     lpOther, m) == CSTR_EQUAL)
            return TRUE;
    }
    return FALSE;
}

void UnloadAddIn(ITEM* lpItem)
{
    if (lpItem->addin.hModule == NULL)
        return;
    if (lpItem->addin.lpfnTerminate != NULL)
        ((KPXTERMINATEPROC)(void*)lpItem->addin.lpfnTerminate)();
    if (lpItem->wTimer != 0) {
        SECTION* lpSection = GetSection(GetItemSection(lpItem));
        if (lpSection->wTimerAddIns > 0)
            lpSection->wTimerAddIns--;
    }
    FreeLibrary(lpItem->addin.hModule);
    DWORD dwFlags = lpItem->addin.dwFlags;
    ZeroMemory(&lpItem->addin, sizeof(lpItem->addin));
    lpItem->addin.dwFlags = dwFlags;
}

// FIXME: add-in modules are not loaded yet, so there is nothing to paint.
void PaintAddIn(ITEM*, HDC, const RECT*, BOOL)
{
}

// FIXME: add-in modules are not loaded yet.
ZVSTATUS LoadAddIn(ITEM*, HWND)
{
    return ZV_NOT_LOADED;
}

// FIXME: add-in modules are not loaded yet, so no command reaches one.
ZVSTATUS AddInCommand(WORD, WORD, LPARAM)
{
    return ZV_NOT_LOADED;
}

// FIXME: add-in modules are not loaded yet.
BOOL IsAddInSlot(WORD)
{
    return FALSE;
}

// FIXME: add-in modules are not loaded yet.
void AddInDropFiles(WORD)
{
}

void UnloadSectionAddIns(WORD wSection)
{
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS; p = p->lpNext, nSeen++)
        if (IsAddInItem(p))
            UnloadAddIn(p);
}

// FIXME: no add-in is loaded yet, so none has a timer.
void AddInTimerTick(void)
{
}

void MergeAddInMenu(WORD wIndex, HMENU hMenu)
{
    ITEM* p = GetUsedItem(Settings.wCurrentSection, wIndex);
    if (p == NULL || !IsAddInItem(p))
        return;
    if (IsActiveAddIn(p) && p->addin.lpfnGetMenuCount != NULL) {
        WORD wCount = ((KPXGETMENUCOUNTPROC)(void*)p->addin.lpfnGetMenuCount)();
        for (DWORD i = 0; i < wCount; i++) {
            char szText[ZV_ADDIN_MENU_TEXT];
            ZeroMemory(szText, sizeof(szText));
            if (p->addin.lpfnGetMenuString != NULL)
                ((KPXGETMENUSTRINGPROC)(void*)p->addin.lpfnGetMenuString)(i, szText);
            szText[sizeof(szText) - 1] = '\0';
            // Before 2114, so the entries keep their order above it; an empty text is a line.
            InsertMenuA(hMenu, IDM_ADDIN_PROPERTIES,
                        MF_BYCOMMAND | (szText[0] != '\0' ? MF_STRING : MF_SEPARATOR),
                        IDM_ADDIN_FIRST + i, szText);
        }
    }
    if (!(p->addin.dwFlags & 1))
        DeleteMenu(hMenu, IDM_ADDIN_PROPERTIES, MF_BYCOMMAND);
}

void GetItemTitle(WORD wIndex, LPSTR lpBuffer)
{
    lpBuffer[0] = '\0';
    ITEM* p = GetUsedItem(Settings.wCurrentSection, wIndex);
    if (p != NULL && IsAddInItem(p) && IsActiveAddIn(p) && p->addin.lpfnGetTitle != NULL)
        ((KPXGETTITLEPROC)(void*)p->addin.lpfnGetTitle)(lpBuffer);
}

// FIXME: add-in modules are not loaded yet, so no module explains itself.
void GetAddInExplanation(LPCSTR, LPSTR lpBuffer)
{
    lpBuffer[0] = '\0';
}
