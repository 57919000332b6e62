// The add-in host: loading add-in modules (".kpx") while their section is shown, and routing
// paint, clicks, drops, the timer, menu entries, the title and the description to them.
//
// Every call into an add-in goes through CallAddIn: the guarded call boundary (guard.cpp),
// then the shared scratch buffer is ended at its last byte whatever the add-in wrote. An
// add-in that faults is marked faulted and never called again in this run, not even its
// KPXTerminate; its module stays loaded (windows or timers it made may still point into its
// code), its button shows the faulted face, and the user is told once, from the message loop
// rather than from inside the paint, timer or menu code that caught the fault. Nothing of
// the item changes, so nothing is saved because of it.
#include "addins/addins.h"
#include "core/core.h"
#include "kit/kpx.h"
#include "launch/launch.h"
#include "resource.h"
#include <stdio.h>

#define ZV_ADDIN_MENU_TEXT  KPX_MENU_TEXT_BUFFER
#define ZV_MAX_FAULTED      64      // faulted modules remembered in one run
#define ZV_NOTICE_RETRY_MS  500     // a notice waits while another message box is up

namespace {

struct FAULTNOTICE {
    char szName[MAX_PATH];
};

// Modules that faulted in this run: a later load of the same file gets the same handle
// (the module was never freed), and is then not called at all.
HMODULE aFaulted[ZV_MAX_FAULTED];
int nFaulted;
// Faults the user has not been told of yet, oldest first.
FAULTNOTICE aNotices[ZV_MAX_FAULTED];
int nNotices;
UINT_PTR idNoticeTimer;

BOOL IsFaultedModule(HMODULE hModule)
{
    for (int i = 0; i < nFaulted; i++)
        if (aFaulted[i] == hModule)
            return TRUE;
    return FALSE;
}

BOOL IsFaulted(const ITEM* lpItem)
{
    return (lpItem->addin.dwFlags & ADDIN_FAULTED) != 0;
}

// Loaded, initialised by its KPXInit (which did not refuse), and not faulted.
BOOL IsActiveAddIn(const ITEM* lpItem)
{
    return lpItem->addin.hModule != NULL && lpItem->addin.lpfnInit != NULL &&
           !(lpItem->addin.dwFlags & (ADDIN_FAULTED | ADDIN_REFUSED));
}

// The file name part of a path: after the last backslash, slash or drive colon.
LPCSTR FileNamePart(LPCSTR lpPath)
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

HWND ButtonOf(const ITEM* lpItem)
{
    if (GetItemSection(lpItem) != Settings.wCurrentSection)
        return NULL;
    const BUTTONVIEW* lpView = GetButtonView(GetItemIndex(lpItem));
    return lpView != NULL ? lpView->hwnd : NULL;
}

void CALLBACK ShowFaultNotices(HWND, UINT, UINT_PTR idEvent, DWORD);

void ArmNoticeTimer(UINT uDelay)
{
    if (idNoticeTimer == 0)
        idNoticeTimer = SetTimer(NULL, 0, uDelay, ShowFaultNotices);
}

// One message box per fault, each on its own turn of the message loop.
void CALLBACK ShowFaultNotices(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    KillTimer(NULL, idEvent);
    if (idEvent == idNoticeTimer)
        idNoticeTimer = 0;
    if (nNotices == 0)
        return;
    if (IsMessageBoxUp()) {
        ArmNoticeTimer(ZV_NOTICE_RETRY_MS);
        return;
    }
    FAULTNOTICE notice = aNotices[0];
    nNotices--;
    MoveMemory(&aNotices[0], &aNotices[1], nNotices * sizeof(FAULTNOTICE));
    char szStart[256] = "";
    LoadStringA(App.hModule, IDS_ADDIN_FAULTED_CAPTION, szStart, sizeof(szStart));
    char szCaption[sizeof(szStart) + MAX_PATH + 4];
    snprintf(szCaption, sizeof(szCaption), "%s (%s)", szStart, notice.szName);
    StringMessageBox(szCaption, MB_OK | MB_ICONEXCLAMATION, IDS_ADDIN_FAULTED);
    if (nNotices > 0)
        ArmNoticeTimer(0);
}

// Remembers the module as faulted and has the user told of it (once per module).
void RememberFault(HMODULE hModule, LPCSTR lpFile)
{
    if (hModule == NULL || IsFaultedModule(hModule) || nFaulted >= ZV_MAX_FAULTED)
        return;
    aFaulted[nFaulted++] = hModule;
    FAULTNOTICE& notice = aNotices[nNotices++];
    lstrcpynA(notice.szName, FileNamePart(ItemText(lpFile)), sizeof(notice.szName));
    ArmNoticeTimer(0);
}

void MarkFaulted(ITEM* lpItem)
{
    lpItem->addin.dwFlags |= ADDIN_FAULTED;
    RememberFault(lpItem->addin.hModule, lpItem->texts.szFile);
    if (lpItem->wTimer != 0) {
        SECTION* lpSection = GetSection(GetItemSection(lpItem));
        if (lpSection->wTimerAddIns > 0)
            lpSection->wTimerAddIns--;
        lpItem->wTimer = 0;
    }
    HWND hwnd = ButtonOf(lpItem);
    if (hwnd != NULL)
        InvalidateRect(hwnd, NULL, FALSE);
}

void EndScratch(void)
{
    if (App.lpScratch != NULL)
        App.lpScratch[ZV_BUFFER_SIZE - 1] = '\0';
}

// Calls an entry point of the item's add-in; FALSE (and the add-in faulted) when it faulted.
BOOL CallAddIn(ITEM* lpItem, ADDINPROC lpfn, const DWORD* lpArgs, DWORD nArgs, DWORD* lpResult)
{
    if (lpResult != NULL)
        *lpResult = 0;
    if (lpfn == NULL || IsFaulted(lpItem))
        return FALSE;
    DWORD dwCode = CallAddInGuarded(lpfn, lpArgs, nArgs, lpResult);
    EndScratch();
    if (dwCode != 0) {
        MarkFaulted(lpItem);
        return FALSE;
    }
    return TRUE;
}

DWORD Arg(const void* lp)
{
    return (DWORD)(UINT_PTR)lp;
}

void ApplyResult(ITEM* lpItem, DWORD dwResult)
{
    if (dwResult & KPX_RESULT_REPAINT) {
        HWND hwnd = ButtonOf(lpItem);
        if (hwnd != NULL)
            InvalidateRect(hwnd, NULL, FALSE);
    }
    if (dwResult & KPX_RESULT_RESTART_TIMER)
        lpItem->wTimerCount = 0;
}

// An add-in item of the section shown, by slot.
ITEM* SlotAddIn(WORD wIndex)
{
    ITEM* p = GetUsedItem(Settings.wCurrentSection, wIndex);
    return (p != NULL && IsAddInItem(p)) ? p : NULL;
}

// A red cross over the icon rectangle: the add-in faulted and is no longer called.
void DrawFaultedFace(HDC hdc, const RECT* lprc)
{
    int nSize = lprc->right - lprc->left;
    if (nSize <= 0)
        return;
    HPEN hpen = CreatePen(PS_SOLID, nSize >= 16 ? 3 : 1, RGB(255, 0, 0));
    if (hpen == NULL)
        return;
    HGDIOBJ hpenOld = SelectObject(hdc, hpen);
    MoveToEx(hdc, lprc->left + 2, lprc->top + 2, NULL);
    LineTo(hdc, lprc->right - 2, lprc->bottom - 2);
    MoveToEx(hdc, lprc->right - 3, lprc->top + 2, NULL);
    LineTo(hdc, lprc->left + 1, lprc->bottom - 2);
    SelectObject(hdc, hpenOld);
    DeleteObject(hpen);
}

} // namespace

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

ZVSTATUS LoadAddIn(ITEM* lpItem, HWND hwndButton)
{
    LPCSTR lpFile = ItemText(lpItem->texts.szFile);
    if (!FileExists(lpFile))
        return ZV_NOT_LOADED;
    HMODULE hModule = LoadLibraryA(lpFile);
    if (hModule == NULL)
        return ZV_NOT_LOADED;

    ADDINBINDING& b = lpItem->addin;
    b.hModule = hModule;
    b.lpfnGetExplainMsg = GetProcAddress(hModule, "KPXGetExplainMsg");
    b.lpfnInit = GetProcAddress(hModule, "KPXInit");
    b.lpfnTerminate = GetProcAddress(hModule, "KPXTerminate");
    b.lpfnGetMenuCount = GetProcAddress(hModule, "KPXGetMenuCount");
    b.lpfnGetMenuString = GetProcAddress(hModule, "KPXGetMenuString");
    b.lpfnCommand = GetProcAddress(hModule, "KPXCommand");
    b.lpfnPaint = GetProcAddress(hModule, "KPXPaint");
    b.lpfnGetTitle = GetProcAddress(hModule, "KPXGetTitle");
    lpItem->wTimer = 0;
    lpItem->wTimerCount = 0;
    KPXINITBLOCK block;
    ZeroMemory(&block, sizeof(block));

    // A module that faulted earlier in this run (in another item, or before its section
    // was left) is not called again.
    b.dwFlags &= ~(ADDIN_FAULTED | ADDIN_REFUSED);
    if (IsFaultedModule(hModule))
        b.dwFlags |= ADDIN_FAULTED;
    if (b.lpfnInit == NULL || IsFaulted(lpItem))
        return ZV_NOT_LOADED;
    DWORD aArgs[] = { Arg(&block), Arg(ItemText(lpItem->texts.szParam)), Arg(App.hwndBar),
                      Arg(hwndButton), (DWORD)GetCountryCode() };
    DWORD dwResult = 0;
    if (!CallAddIn(lpItem, b.lpfnInit, aArgs, 5, &dwResult))
        return ZV_NOT_LOADED;
    // An add-in that said it could not start is not painted or given commands: its button
    // stays empty. It still gets its KPXTerminate, to undo what it did get done.
    if (dwResult != 0) {
        b.dwFlags |= ADDIN_REFUSED;
        return ZV_NOT_LOADED;
    }

    if (block.lWantTimer != 0) {
        SECTION* lpSection = GetSection(GetItemSection(lpItem));
        lpSection->wTimerAddIns++;
        lpItem->wTimer = LOWORD(block.lTimerTicks);
    }
    lpItem->wTimerCount = 0;
    b.dwFlags &= ~(DWORD)(ADDIN_KEEP_PROPERTIES | ADDIN_SIZABLE);
    if (block.lMenuFlags & 1)
        b.dwFlags |= ADDIN_KEEP_PROPERTIES;
    if (block.lSizeFlags & 1)
        b.dwFlags |= ADDIN_SIZABLE;
    if (block.lSizeFlags == 0)
        lpItem->nIconSize = 32;
    return ZV_OK;
}

void UnloadAddIn(ITEM* lpItem)
{
    if (lpItem->addin.hModule == NULL)
        return;
    DWORD dwFlags = lpItem->addin.dwFlags;
    CallAddIn(lpItem, lpItem->addin.lpfnTerminate, NULL, 0, NULL);
    if (lpItem->wTimer != 0) {
        SECTION* lpSection = GetSection(GetItemSection(lpItem));
        if (lpSection->wTimerAddIns > 0)
            lpSection->wTimerAddIns--;
        lpItem->wTimer = 0;
    }
    // A faulted module stays loaded for the rest of the run.
    if (!IsFaulted(lpItem))
        FreeLibrary(lpItem->addin.hModule);
    dwFlags = (dwFlags & ~ADDIN_REFUSED) | (lpItem->addin.dwFlags & ADDIN_FAULTED);
    ZeroMemory(&lpItem->addin, sizeof(lpItem->addin));
    lpItem->addin.dwFlags = dwFlags;
}

void UnloadSectionAddIns(WORD wSection)
{
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS; p = p->lpNext, nSeen++)
        if (IsAddInItem(p))
            UnloadAddIn(p);
}

void PaintAddIn(ITEM* lpItem, HDC hdc, const RECT* lprcIcon, BOOL fPressed)
{
    if (IsFaulted(lpItem)) {
        DrawFaultedFace(hdc, lprcIcon);
        return;
    }
    if (!IsActiveAddIn(lpItem) || lpItem->addin.lpfnPaint == NULL)
        return;
    // The add-in gets a rectangle of its own, and the DC is given back as it was handed
    // over, whatever the add-in left selected (or whenever it stopped).
    RECT rc = *lprcIcon;
    int nSaved = SaveDC(hdc);
    DWORD aArgs[] = { Arg(hdc), Arg(&rc), (DWORD)(fPressed != FALSE) };
    BOOL fDone = CallAddIn(lpItem, lpItem->addin.lpfnPaint, aArgs, 3, NULL);
    if (nSaved != 0)
        RestoreDC(hdc, nSaved);
    if (!fDone)
        DrawFaultedFace(hdc, lprcIcon);
}

void AddInTimerTick(void)
{
    WORD wSection = Settings.wCurrentSection;
    SECTION* lpSection = GetSection(wSection);
    if (lpSection == NULL || lpSection->wTimerAddIns == 0)
        return;
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS;
         p = p->lpNext, nSeen++) {
        if (!IsAddInItem(p) || p->wTimer == 0)
            continue;
        p->wTimerCount++;
        if (p->wTimerCount < p->wTimer)
            continue;
        p->wTimerCount = 0;
        DWORD aArgs[] = { KPX_CMD_TIMER, 0 };
        DWORD dwResult;
        if (CallAddIn(p, p->addin.lpfnCommand, aArgs, 2, &dwResult))
            ApplyResult(p, dwResult);
    }
}

ZVSTATUS AddInCommand(WORD wIndex, WORD wCommand, LPARAM lParam)
{
    ITEM* p = SlotAddIn(wIndex);
    if (p == NULL || !IsActiveAddIn(p))
        return ZV_NOT_LOADED;
    DWORD aArgs[] = { wCommand, (DWORD)lParam };
    DWORD dwResult;
    if (CallAddIn(p, p->addin.lpfnCommand, aArgs, 2, &dwResult))
        ApplyResult(p, dwResult);
    return ZV_OK;
}

BOOL IsAddInSlot(WORD wIndex)
{
    return SlotAddIn(wIndex) != NULL;
}

void AddInDropFiles(WORD wIndex)
{
    ITEM* p = SlotAddIn(wIndex);
    if (p == NULL || !IsActiveAddIn(p) || App.lpScratch == NULL)
        return;
    DWORD aArgs[] = { KPX_CMD_DROP, Arg(App.lpScratch) };
    CallAddIn(p, p->addin.lpfnCommand, aArgs, 2, NULL);
}

void MergeAddInMenu(WORD wIndex, HMENU hMenu)
{
    ITEM* p = SlotAddIn(wIndex);
    if (p == NULL)
        return;
    if (IsActiveAddIn(p)) {
        DWORD dwCount = 0;
        CallAddIn(p, p->addin.lpfnGetMenuCount, NULL, 0, &dwCount);
        WORD wCount = LOWORD(dwCount);
        for (DWORD i = 0; i < wCount && !IsFaulted(p); i++) {
            char szText[ZV_ADDIN_MENU_TEXT];
            ZeroMemory(szText, sizeof(szText));
            DWORD aArgs[] = { i, Arg(szText) };
            CallAddIn(p, p->addin.lpfnGetMenuString, aArgs, 2, NULL);
            szText[sizeof(szText) - 1] = '\0';
            // Before 2114, so the entries keep their order above it; an empty text is a line.
            InsertMenuA(hMenu, IDM_ADDIN_PROPERTIES,
                        MF_BYCOMMAND | (szText[0] != '\0' ? MF_STRING : MF_SEPARATOR),
                        IDM_ADDIN_FIRST + i, szText);
        }
    }
    if (!(p->addin.dwFlags & ADDIN_KEEP_PROPERTIES))
        DeleteMenu(hMenu, IDM_ADDIN_PROPERTIES, MF_BYCOMMAND);
}

void GetItemTitle(WORD wIndex, LPSTR lpBuffer)
{
    lpBuffer[0] = '\0';
    ITEM* p = SlotAddIn(wIndex);
    if (p == NULL || p->addin.hModule == NULL)
        return;
    DWORD aArgs[] = { Arg(lpBuffer) };
    if (!CallAddIn(p, p->addin.lpfnGetTitle, aArgs, 1, NULL))
        lpBuffer[0] = '\0';
    lpBuffer[ZV_BUFFER_SIZE - 1] = '\0';
}

void GetItemExplanation(ITEM* lpItem, LPSTR lpBuffer)
{
    lpBuffer[0] = '\0';
    if (!IsAddInItem(lpItem) || lpItem->addin.hModule == NULL)
        return;
    DWORD aArgs[] = { Arg(lpBuffer) };
    if (!CallAddIn(lpItem, lpItem->addin.lpfnGetExplainMsg, aArgs, 1, NULL))
        lpBuffer[0] = '\0';
    lpBuffer[ZV_BUFFER_SIZE - 1] = '\0';
}

void GetAddInExplanation(LPCSTR lpFile, LPSTR lpBuffer, int cchBuffer)
{
    if (cchBuffer <= 0)
        return;
    lpBuffer[0] = '\0';
    lpFile = ItemText(lpFile);
    if (!FileExists(lpFile))
        return;
    HMODULE hModule = LoadLibraryA(lpFile);
    if (hModule == NULL)
        return;
    if (IsFaultedModule(hModule))
        return;     // stays loaded, like every faulted module
    ADDINPROC lpfn = GetProcAddress(hModule, "KPXGetExplainMsg");
    if (lpfn != NULL) {
        // The add-in may fill a whole scratch-sized buffer, whatever the caller's size.
        char* lpText = new char[ZV_BUFFER_SIZE]();
        DWORD aArgs[] = { Arg(lpText) };
        DWORD dwCode = CallAddInGuarded(lpfn, aArgs, 1, NULL);
        EndScratch();
        lpText[ZV_BUFFER_SIZE - 1] = '\0';
        if (dwCode != 0) {
            delete[] lpText;
            RememberFault(hModule, lpFile);
            return;
        }
        lstrcpynA(lpBuffer, lpText, cchBuffer);
        delete[] lpText;
    }
    FreeLibrary(hModule);
}

BOOL IsAddInFaulted(const ITEM* lpItem)
{
    return IsFaulted(lpItem);
}

void ResetAddInHost(void)
{
    if (idNoticeTimer != 0)
        KillTimer(NULL, idNoticeTimer);
    idNoticeTimer = 0;
    nNotices = 0;
    // The modules themselves stay loaded: their code may still be reachable.
    nFaulted = 0;
    ZeroMemory(aFaulted, sizeof(aFaulted));
}
