// The add-in host: loading add-in modules (".kpx") while their section is shown, and routing
// paint, clicks, drops, the timer, menu entries, the title and the description to them.
//
// Every call into an add-in goes through CallModule, which keeps the bar safe from what the
// add-in does wrong:
// - the call runs inside the guarded boundary (guard.cpp), and every buffer the add-in may
//   write into is one of the boundary's call buffers, which end where a write past them
//   faults inside the call; at most the documented length is taken back from them;
// - an add-in is never entered while a call into it has not returned. An add-in that shows a
//   message box in its timer command would otherwise get the bar's next tick from inside the
//   box's loop, then the next, box upon box until the stack ran out. Meanwhile its timer
//   waits (one tick comes once the call has returned, not one per second missed), paints of
//   its button wait too, clicks, menu entries and drops are refused with a beep, and its
//   title and menu are empty; the other add-ins go on;
// - after the call the entry point must still lie in the add-in's own module: an add-in that
//   unloaded itself is switched off (when its code comes back through its freed pages, the
//   boundary has caught that already);
// - a call that kept the bar from its messages for more than ZV_BUSY_LIMIT_MS, and an add-in
//   whose calls left more than ZV_GDI_GROWTH_LIMIT GDI objects behind, are switched off.
// Switched off is the state a fault leaves: never called again in this run, not even its
// KPXTerminate; its module stays loaded (windows or timers it made may still point into its
// code), its button shows the faulted face, and the user is told once, with a text naming the
// reason, from the message loop rather than from inside the paint, timer or menu code that
// noticed. The host remembers it by module and by full path: the file is not loaded again
// (another section, after it unloaded itself), nor called when the loader found it under
// another name. Nothing of the item changes, so nothing is saved because of it.
#include "services/addins/addins.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "kit/kpx.h"
#include "services/launch/launch.h"
#include "pure/itemdef.h"
#include "model/settings/settings.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>
#include <map>

#define ZV_MAX_MODULES       64      // add-in files kept track of in one run
#define ZV_DEFER_RETRY_MS    500     // work for an add-in that is inside a call again waits
// One call may keep the bar from its messages this long (the text of IDS_ADDIN_BUSY says so).
// The bar's one-second timer reaches its window procedure through any message loop the
// add-in runs, so an add-in waiting in a message box for the user never comes near it.
#define ZV_BUSY_LIMIT_MS     5000
// The GDI objects an add-in's calls may leave behind, net, in one run: far more than an
// add-in keeps for its face, while a leak of a few objects a second passes it within minutes.
// Every call is counted, before and after. Under Wine a count looks at the whole handle table
// (gdicount.cpp), about 0.2 ms, so a call costs some 0.4 ms more: little beside a paint, and
// most calls are paints and timer ticks, where a leak would be.
#define ZV_GDI_GROWTH_LIMIT  1000

namespace {

// What the host knows of one add-in file in this run. Kept when the module is unloaded: a
// switched-off add-in stays off, and the GDI objects its calls left behind go on counting.
struct ADDINMODULE {
    char      szPath[MAX_PATH];  // the module's full path as the loader gave it; "": unused
    char      szName[MAX_PATH];  // the file name the user knows it by (the notice's caption)
    HMODULE   hModule;           // while the host holds it loaded; NULL otherwise
    int       nLoads;            // the host's loads of it not yet freed
    ITEM*     lpItem;            // the item it is loaded for, if any
    HWND      hwndButton;        // that item's button, handed to KPXInit
    LONG      lGdiGrowth;        // GDI objects its calls left behind, net
    UINT      idOff;             // 0, or why it was switched off (the notice's text)
    // What waits until its call in progress has returned:
    BOOL      fRepaint;          // a paint of its button was skipped
    BOOL      fEndPending;       // its item was unloaded: lpfnEnd (KPXTerminate), the free
    ADDINPROC lpfnEnd;
    ITEM*     lpLoadItem;        // its item was shown again: loaded for this button then
    HWND      hwndLoadButton;
};

// One call into an add-in in progress. Calls nest when an add-in runs a message loop (a
// message box) that dispatches the bar's messages, and those call other add-ins.
struct CALLFRAME {
    ADDINMODULE* lpModule;
    DWORD        dwLastMessage;  // when the bar last got a message, or the call began
    DWORD        dwLongestGap;   // the longest time the bar got none
    LONG         nGdiBefore;
    LONG         nGdiNested;     // what the calls nested in this one changed
};

ADDINMODULE aModules[ZV_MAX_MODULES];
CALLFRAME aFrames[ZV_MAX_CALL_DEPTH];
int nFrames;
// Add-ins switched off that the user has not been told of yet, oldest first.
ADDINNOTICE aNotices[ZV_MAX_MODULES];
int nNotices;
UINT_PTR idDeferTimer;

// What the host keeps for an add-in item, keyed by its record: the module bound to it, its
// entry points and flags, its timer. The item itself holds what the file holds. A record's
// entry goes when the store releases the record (ForgetAddIn).
struct ADDINSTATE {
    ADDINBINDING addin;
    WORD         wTimer;        // ticks between timer commands; 0: none
    WORD         wTimerCount;
};
std::map<const ITEM*, ADDINSTATE> States;
// The add-ins with a timer in each section.
WORD awTimerAddIns[ZV_SECTIONS];

// The item's state; all zero while the host has none for it.
ADDINSTATE& State(const ITEM* lpItem)
{
    return States[lpItem];
}

ADDINBINDING& Binding(const ITEM* lpItem)
{
    return State(lpItem).addin;
}

void StopTimer(ITEM* lpItem)
{
    ADDINSTATE& state = State(lpItem);
    if (state.wTimer == 0)
        return;
    WORD wSection = GetItemSection(lpItem);
    if (wSection < ZV_SECTIONS && awTimerAddIns[wSection] > 0)
        awTimerAddIns[wSection]--;
    state.wTimer = 0;
}

BOOL IsFaulted(const ITEM* lpItem)
{
    return (Binding(lpItem).dwFlags & ADDIN_FAULTED) != 0;
}

// Loaded, initialised by its KPXInit (which did not refuse), and not faulted.
BOOL IsActiveAddIn(const ITEM* lpItem)
{
    return Binding(lpItem).hModule != NULL && Binding(lpItem).lpfnInit != NULL &&
           !(Binding(lpItem).dwFlags & (ADDIN_FAULTED | ADDIN_REFUSED));
}


// The button the item's add-in was loaded for (the button view makes it, and takes the add-in
// away before the button); NULL when it has none now.
HWND ButtonOf(const ITEM* lpItem)
{
    if (GetItemSection(lpItem) != Settings.wCurrentSection)
        return NULL;
    for (int i = 0; i < ZV_MAX_MODULES; i++) {
        const ADDINMODULE& m = aModules[i];
        if (m.lpItem == lpItem && m.hwndButton != NULL && IsWindow(m.hwndButton))
            return m.hwndButton;
    }
    return NULL;
}

// A button window of the section shown that belongs to the item: a child of the bar whose
// control id is the item's array position.
BOOL IsButtonOf(HWND hwnd, const ITEM* lpItem)
{
    return hwnd != NULL && IsWindow(hwnd) && GetParent(hwnd) == App.hwndBar &&
           GetItemSection(lpItem) == Settings.wCurrentSection &&
           GetDlgCtrlID(hwnd) == GetItemIndex(lpItem);
}

void InvalidateButton(const ITEM* lpItem)
{
    HWND hwnd = ButtonOf(lpItem);
    if (hwnd != NULL)
        InvalidateRect(hwnd, NULL, FALSE);
}

DWORD Arg(const void* lp)
{
    return (DWORD)(UINT_PTR)lp;
}

// Tells the bar a notice waits: the bar's window procedure hands it to the views, which show
// it from the message loop, not from inside the paint, timer or menu code that noticed.
void RecordNotice(LPCSTR lpName, UINT idText, ZVSTATUS status)
{
    if (nNotices < ZV_MAX_MODULES) {
        ADDINNOTICE& notice = aNotices[nNotices++];
        lstrcpynA(notice.szName, lpName, sizeof(notice.szName));
        notice.idText = idText;
        notice.status = status;
    }
    if (App.hwndBar != NULL)
        PostMessageA(App.hwndBar, ZV_WM_ADDINNOTICE, 0, 0);
}

// A call into the module has not returned yet.
BOOL IsBusy(const ADDINMODULE* m)
{
    for (int i = 0; i < nFrames; i++)
        if (aFrames[i].lpModule == m)
            return TRUE;
    return FALSE;
}

ADDINMODULE* ModuleByHandle(HMODULE hModule)
{
    if (hModule == NULL)
        return NULL;
    for (int i = 0; i < ZV_MAX_MODULES; i++)
        if (aModules[i].hModule == hModule)
            return &aModules[i];
    return NULL;
}

// The record of the item's module while it may be called: loaded and not faulted. (A module
// that unloaded itself left its handle in the item; another module may have it now.)
ADDINMODULE* CallableModule(const ITEM* lpItem)
{
    if (IsFaulted(lpItem))
        return NULL;
    return ModuleByHandle(Binding(lpItem).hModule);
}

// The record of a module the host has just loaded, one more load counted: the module's own,
// or the one of its file (found by full path, in any letter case). NULL when every record
// holds a module still loaded or switched off.
ADDINMODULE* NoteModule(HMODULE hModule, LPCSTR lpFile)
{
    char szPath[MAX_PATH];
    DWORD cch = GetModuleFileNameA(hModule, szPath, sizeof(szPath));
    if (cch == 0 || cch >= sizeof(szPath))
        lstrcpynA(szPath, lpFile, sizeof(szPath));
    ADDINMODULE* m = ModuleByHandle(hModule);
    for (int i = 0; m == NULL && i < ZV_MAX_MODULES; i++)
        if (aModules[i].szPath[0] != '\0' && lstrcmpiA(aModules[i].szPath, szPath) == 0)
            m = &aModules[i];
    for (int i = 0; m == NULL && i < ZV_MAX_MODULES; i++)
        if (aModules[i].szPath[0] == '\0')
            m = &aModules[i];
    // Else a record of a module no longer loaded that has only its growth to remember.
    for (int i = 0; m == NULL && i < ZV_MAX_MODULES; i++)
        if (aModules[i].hModule == NULL && aModules[i].idOff == 0) {
            m = &aModules[i];
            ZeroMemory(m, sizeof(*m));
        }
    if (m == NULL)
        return NULL;
    lstrcpynA(m->szPath, szPath, sizeof(m->szPath));
    lstrcpynA(m->szName, FileNamePart(lpFile), sizeof(m->szName));
    m->hModule = hModule;
    m->nLoads++;
    return m;
}

// The file of an add-in switched off in this run, by its full path in any letter case. A name
// without a folder is found here in the current folder only; the loader may find it elsewhere,
// and the module's own path is checked again once it is loaded.
BOOL IsSwitchedOffFile(LPCSTR lpFile)
{
    char szPath[MAX_PATH];
    DWORD cch = GetFullPathNameA(lpFile, sizeof(szPath), szPath, NULL);
    if (cch == 0 || cch >= sizeof(szPath))
        return FALSE;
    for (int i = 0; i < ZV_MAX_MODULES; i++)
        if (aModules[i].idOff != 0 && lstrcmpiA(aModules[i].szPath, szPath) == 0)
            return TRUE;
    return FALSE;
}

// Undoes one of the host's loads of the module.
void ReleaseModule(ADDINMODULE* m)
{
    if (m->hModule == NULL)
        return;
    FreeLibrary(m->hModule);
    if (--m->nLoads <= 0) {
        m->nLoads = 0;
        m->hModule = NULL;
        m->lpItem = NULL;
        m->hwndButton = NULL;
    }
}

void MarkFaulted(ITEM* lpItem)
{
    Binding(lpItem).dwFlags |= ADDIN_FAULTED;
    StopTimer(lpItem);
    InvalidateButton(lpItem);
}

// Never called again in this run; the user is told why (idText), once.
void SwitchOff(ADDINMODULE* m, UINT idText)
{
    if (m->idOff != 0)
        return;
    m->idOff = idText;
    ZvTrace("add-in: %s switched off (%s)", m->szName,
            idText == IDS_ADDIN_BUSY ? "a call kept the bar busy"
            : idText == IDS_ADDIN_LEAKING ? "its GDI objects kept growing" : "a fault inside it");
    if (m->lpItem != NULL)
        MarkFaulted(m->lpItem);
    RecordNotice(m->szName, idText, ZV_OK);
}

// The entry point still lies in the module it came from. Not so once the add-in has freed its
// own module, even when the call came back cleanly (it can jump into FreeLibrary, which then
// returns straight to the bar).
BOOL IsStillLoaded(ADDINPROC lpfn, HMODULE hModule)
{
    HMODULE h = NULL;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              (LPCSTR)(void*)lpfn, &h) &&
           h == hModule;
}

void CALLBACK DoDeferredWork(HWND, UINT, UINT_PTR idEvent, DWORD);

void ArmDeferTimer(UINT uDelay)
{
    if (idDeferTimer == 0)
        idDeferTimer = SetTimer(NULL, 0, uDelay, DoDeferredWork);
}

// Calls an entry point of an add-in module; FALSE when it was not called (switched off,
// still inside a call, calls nested too deep) or was switched off by this call.
BOOL CallModule(ADDINMODULE* m, ADDINPROC lpfn, const DWORD* lpArgs, DWORD nArgs, DWORD* lpResult)
{
    if (lpResult != NULL)
        *lpResult = 0;
    if (m == NULL || lpfn == NULL || m->idOff != 0 || IsBusy(m) || nFrames >= ZV_MAX_CALL_DEPTH)
        return FALSE;
    HMODULE hModule = m->hModule;
    int nFrame = nFrames++;
    CALLFRAME* lpFrame = &aFrames[nFrame];
    lpFrame->lpModule = m;
    lpFrame->dwLongestGap = 0;
    lpFrame->nGdiNested = 0;
    lpFrame->nGdiBefore = CountGdiObjects();
    lpFrame->dwLastMessage = GetTickCount();
    DWORD dwResult = 0;
    DWORD dwCode = CallAddInGuarded(lpfn, lpArgs, nArgs, &dwResult);
    DWORD dwNow = GetTickCount();
    LONG nChange = CountGdiObjects() - lpFrame->nGdiBefore;
    // Frames above this one are of calls a fault unwound through: gone with them.
    nFrames = nFrame;
    DWORD dwGap = dwNow - lpFrame->dwLastMessage;
    if (lpFrame->dwLongestGap > dwGap)
        dwGap = lpFrame->dwLongestGap;
    m->lGdiGrowth += nChange - lpFrame->nGdiNested;
    if (nFrame > 0) {
        // The outer call waited for this one: neither its time nor its objects are the outer
        // add-in's.
        aFrames[nFrame - 1].nGdiNested += nChange;
        aFrames[nFrame - 1].dwLastMessage = dwNow;
    }
    BOOL fLoaded = IsStillLoaded(lpfn, hModule);
    if (!fLoaded) {
        // Gone: its handle may come to another module.
        m->hModule = NULL;
        m->nLoads = 0;
    }
    UINT idOff = 0;
    if (dwCode != 0 || !fLoaded)
        idOff = IDS_ADDIN_FAULTED;
    else if (dwGap > ZV_BUSY_LIMIT_MS)
        idOff = IDS_ADDIN_BUSY;
    else if (m->lGdiGrowth > ZV_GDI_GROWTH_LIMIT)
        idOff = IDS_ADDIN_LEAKING;
    if (idOff != 0)
        SwitchOff(m, idOff);
    // What waited for this call: the paint now (a repaint is only asked for), the rest from
    // the message loop, once the caller has taken what the call gave back.
    if (m->fRepaint) {
        m->fRepaint = FALSE;
        if (m->lpItem != NULL)
            InvalidateButton(m->lpItem);
    }
    if (m->fEndPending || m->lpLoadItem != NULL)
        ArmDeferTimer(0);
    if (idOff != 0)
        return FALSE;
    if (lpResult != NULL)
        *lpResult = dwResult;
    return TRUE;
}

// A buffer for the next call into an add-in (see GetCallBuffer).
LPVOID NextCallBuffer(int nSlot, DWORD cb)
{
    return GetCallBuffer(nFrames, nSlot, cb);
}

// Asks an add-in for a text (its title or description) in a call buffer of KPX_TEXT_BUFFER
// bytes; at most cchBuffer - 1 characters of it come back, ended. Empty when it gives none or
// cannot be called now.
void CallForText(ADDINMODULE* m, ADDINPROC lpfn, LPSTR lpBuffer, int cchBuffer)
{
    lpBuffer[0] = '\0';
    if (m == NULL || lpfn == NULL || IsBusy(m))
        return;
    LPSTR lpText = (LPSTR)NextCallBuffer(ZV_SLOT_TEXT, KPX_TEXT_BUFFER);
    if (lpText == NULL)
        return;
    ZeroMemory(lpText, KPX_TEXT_BUFFER);
    DWORD aArgs[] = { Arg(lpText) };
    if (CallModule(m, lpfn, aArgs, 1, NULL))
        CopyTextCut(lpBuffer, lpText, cchBuffer < KPX_TEXT_BUFFER ? cchBuffer : KPX_TEXT_BUFFER);
}

// The end UnloadAddIn left while the module was inside a call: KPXTerminate, then the free.
void EndDeferred(ADDINMODULE* m)
{
    if (!m->fEndPending || IsBusy(m))
        return;
    m->fEndPending = FALSE;
    ADDINPROC lpfn = m->lpfnEnd;
    m->lpfnEnd = NULL;
    CallModule(m, lpfn, NULL, 0, NULL);
    if (m->idOff == 0)
        ReleaseModule(m);
}

// The ends and loads that waited for add-ins to return from their calls. An end comes first:
// the add-in sees KPXTerminate before the KPXInit of its next load.
void CALLBACK DoDeferredWork(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    KillTimer(NULL, idEvent);
    if (idEvent == idDeferTimer)
        idDeferTimer = 0;
    for (int i = 0; i < ZV_MAX_MODULES; i++) {
        ADDINMODULE* m = &aModules[i];
        if (!m->fEndPending && m->lpLoadItem == NULL)
            continue;
        if (IsBusy(m)) {
            ArmDeferTimer(ZV_DEFER_RETRY_MS);
            continue;
        }
        EndDeferred(m);
        ITEM* p = m->lpLoadItem;
        HWND hwnd = m->hwndLoadButton;
        m->lpLoadItem = NULL;
        // Only while it is still the add-in of that button of the section shown, not loaded.
        if (p != NULL && IsAddInItem(p) && Binding(p).hModule == NULL && IsButtonOf(hwnd, p)) {
            LoadAddIn(p, hwnd);
            InvalidateRect(hwnd, NULL, FALSE);
        }
    }
}

// The add-in's own choice kept as its item's parameter text, in the INI at once, so its next
// start (after a section switch or a restart) gets it back. A text the INI cannot hold is
// refused: the item keeps what it had, and the user is told the store's answer.
void KeepAddInParam(ITEM* lpItem)
{
    static char szParam[KPX_TEXT_BUFFER];
    CallForText(CallableModule(lpItem), Binding(lpItem).lpfnGetParam, szParam, sizeof(szParam));
    if (!IsActiveAddIn(lpItem) || strcmp(szParam, ItemText(lpItem->texts.szParam)) == 0)
        return;
    ITEMDEF def;
    GetItemDef(lpItem, &def);
    def.texts.szParam = szParam;
    ZVSTATUS status = UpdateItem(GetItemSection(lpItem), GetItemIndex(lpItem), &def);
    if (status == ZV_OK)
        SaveItems();
    else
        RecordNotice(FileNamePart(ItemText(lpItem->texts.szFile)), 0, status);
}

void ApplyResult(ITEM* lpItem, DWORD dwResult)
{
    if (dwResult & KPX_RESULT_KEEP_PARAM)
        KeepAddInParam(lpItem);
    if (dwResult & KPX_RESULT_REPAINT)
        InvalidateButton(lpItem);
    if (dwResult & KPX_RESULT_RESTART_TIMER)
        State(lpItem).wTimerCount = 0;
}

// An add-in item of the section shown, by slot.
ITEM* SlotAddIn(WORD wIndex)
{
    ITEM* p = GetUsedItem(Settings.wCurrentSection, wIndex);
    return (p != NULL && IsAddInItem(p)) ? p : NULL;
}

// The record of an active add-in item's module when a command may go to it now. Still inside
// a call, it would be entered again: the command is refused with a beep.
ADDINMODULE* CommandableModule(const ITEM* p)
{
    if (p == NULL || !IsActiveAddIn(p))
        return NULL;
    ADDINMODULE* m = CallableModule(p);
    if (m != NULL && IsBusy(m)) {
        WarningBeep();
        return NULL;
    }
    return m;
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


ZVSTATUS LoadAddIn(ITEM* lpItem, HWND hwndButton)
{
    LPCSTR lpFile = ItemText(lpItem->texts.szFile);
    if (!FileExists(lpFile))
        return ZV_NOT_LOADED;
    // Switched off earlier in this run (in another item, before its section was left, or
    // before it unloaded itself): not even loaded again, which would run its code (DllMain).
    if (IsSwitchedOffFile(lpFile)) {
        Binding(lpItem).dwFlags = (Binding(lpItem).dwFlags & ~ADDIN_REFUSED) | ADDIN_FAULTED;
        return ZV_NOT_LOADED;
    }
    HMODULE hModule = LoadAddInLibrary(lpFile);
    if (hModule == NULL)
        return ZV_NOT_LOADED;
    ADDINMODULE* m = NoteModule(hModule, lpFile);
    if (m == NULL) {
        FreeLibrary(hModule);
        return ZV_NOT_LOADED;
    }
    // An end still owed to an earlier load comes before this start.
    EndDeferred(m);
    if (m->idOff == 0 && (IsBusy(m) || nFrames >= ZV_MAX_CALL_DEPTH)) {
        // Still inside a call from before its section was left: started for this button
        // once that has returned.
        m->lpLoadItem = lpItem;
        m->hwndLoadButton = hwndButton;
        ReleaseModule(m);
        ArmDeferTimer(ZV_DEFER_RETRY_MS);
        return ZV_NOT_LOADED;
    }

    ADDINBINDING& b = Binding(lpItem);
    b.hModule = hModule;
    b.lpfnGetExplainMsg = GetProcAddress(hModule, "KPXGetExplainMsg");
    b.lpfnInit = GetProcAddress(hModule, "KPXInit");
    b.lpfnTerminate = GetProcAddress(hModule, "KPXTerminate");
    b.lpfnGetMenuCount = GetProcAddress(hModule, "KPXGetMenuCount");
    b.lpfnGetMenuString = GetProcAddress(hModule, "KPXGetMenuString");
    b.lpfnCommand = GetProcAddress(hModule, "KPXCommand");
    b.lpfnPaint = GetProcAddress(hModule, "KPXPaint");
    b.lpfnGetTitle = GetProcAddress(hModule, "KPXGetTitle");
    b.lpfnGetParam = GetProcAddress(hModule, "KPXGetParam");
    StopTimer(lpItem);
    State(lpItem).wTimerCount = 0;
    m->lpItem = lpItem;
    m->hwndButton = hwndButton;

    // A module switched off earlier in this run that the check above could not tell by its
    // name is not called again either.
    b.dwFlags &= ~(ADDIN_FAULTED | ADDIN_REFUSED);
    if (m->idOff != 0)
        b.dwFlags |= ADDIN_FAULTED;
    if (b.lpfnInit == NULL || IsFaulted(lpItem))
        return ZV_NOT_LOADED;
    // The parameter text is a copy: an add-in that cuts it up in place (strtok) must not
    // change what the settings file gets.
    LPCSTR lpParam = ItemText(lpItem->texts.szParam);
    DWORD cbParam = (DWORD)lstrlenA(lpParam) + 1;
    LPSTR lpParamCopy = (LPSTR)NextCallBuffer(ZV_SLOT_TEXT, cbParam);
    KPXINITBLOCK* lpBlock = (KPXINITBLOCK*)NextCallBuffer(ZV_SLOT_SMALL, sizeof(KPXINITBLOCK));
    if (lpParamCopy == NULL || lpBlock == NULL) {
        b.dwFlags |= ADDIN_REFUSED;     // not started, so never ended either
        b.lpfnTerminate = NULL;
        return ZV_NOT_LOADED;
    }
    CopyMemory(lpParamCopy, lpParam, cbParam);
    ZeroMemory(lpBlock, sizeof(*lpBlock));
    DWORD aArgs[] = { Arg(lpBlock), Arg(lpParamCopy), Arg(App.hwndBar), Arg(hwndButton),
                      (DWORD)GetCountryCode() };
    DWORD dwResult = 0;
    if (!CallModule(m, b.lpfnInit, aArgs, 5, &dwResult))
        return ZV_NOT_LOADED;
    KPXINITBLOCK block = *lpBlock;
    // An add-in that said it could not start is not painted or given commands: its button
    // stays empty. It still gets its KPXTerminate, to undo what it did get done.
    if (dwResult != 0) {
        b.dwFlags |= ADDIN_REFUSED;
        return ZV_NOT_LOADED;
    }

    WORD wSection = GetItemSection(lpItem);
    if (block.lWantTimer != 0 && wSection < ZV_SECTIONS) {
        awTimerAddIns[wSection]++;
        State(lpItem).wTimer = LOWORD(block.lTimerTicks);
    }
    State(lpItem).wTimerCount = 0;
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
    if (Binding(lpItem).hModule == NULL)
        return;
    DWORD dwFlags = Binding(lpItem).dwFlags;
    ADDINMODULE* m = CallableModule(lpItem);
    if (m == NULL) {
        // Switched off: stays loaded for the rest of the run.
    } else if (IsBusy(m)) {
        // Inside a call still (its message box is up while its section is left, say): its
        // KPXTerminate and the free wait until that has returned; its code is still running.
        m->fEndPending = TRUE;
        m->lpfnEnd = Binding(lpItem).lpfnTerminate;
    } else {
        CallModule(m, Binding(lpItem).lpfnTerminate, NULL, 0, NULL);
        if (!IsFaulted(lpItem))
            ReleaseModule(m);
    }
    if (m != NULL && m->lpItem == lpItem) {
        m->lpItem = NULL;
        m->hwndButton = NULL;
    }
    StopTimer(lpItem);
    dwFlags = (dwFlags & ~ADDIN_REFUSED) | (Binding(lpItem).dwFlags & ADDIN_FAULTED);
    ZeroMemory(&Binding(lpItem), sizeof(ADDINBINDING));
    Binding(lpItem).dwFlags = dwFlags;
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
    if (!IsActiveAddIn(lpItem) || Binding(lpItem).lpfnPaint == NULL)
        return;
    ADDINMODULE* m = CallableModule(lpItem);
    if (m == NULL)
        return;
    if (IsBusy(m)) {
        m->fRepaint = TRUE;     // painted once its call has returned
        return;
    }
    // The add-in gets a rectangle of its own, and the DC is given back as it was handed
    // over, whatever the add-in left selected (or whenever it stopped).
    RECT* lprc = (RECT*)NextCallBuffer(ZV_SLOT_SMALL, sizeof(RECT));
    if (lprc == NULL)
        return;
    *lprc = *lprcIcon;
    int nSaved = SaveDC(hdc);
    DWORD aArgs[] = { Arg(hdc), Arg(lprc), (DWORD)(fPressed != FALSE) };
    CallModule(m, Binding(lpItem).lpfnPaint, aArgs, 3, NULL);
    if (nSaved != 0)
        RestoreDC(hdc, nSaved);
    if (IsFaulted(lpItem))
        DrawFaultedFace(hdc, lprcIcon);
}

void AddInTimerTick(void)
{
    WORD wSection = Settings.wCurrentSection;
    if (wSection >= ZV_SECTIONS || awTimerAddIns[wSection] == 0)
        return;
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS;
         p = p->lpNext, nSeen++) {
        if (!IsAddInItem(p) || State(p).wTimer == 0)
            continue;
        ADDINSTATE& state = State(p);
        if (state.wTimerCount < state.wTimer)
            state.wTimerCount++;
        if (state.wTimerCount < state.wTimer)
            continue;
        // One still inside a call (its message box is up, say) gets this tick once it has
        // returned: one tick then, however many passed meanwhile.
        ADDINMODULE* m = CallableModule(p);
        if (m == NULL || IsBusy(m))
            continue;
        State(p).wTimerCount = 0;
        DWORD aArgs[] = { KPX_CMD_TIMER, 0 };
        DWORD dwResult;
        if (CallModule(m, Binding(p).lpfnCommand, aArgs, 2, &dwResult))
            ApplyResult(p, dwResult);
        // The call's message loop may have shown another section: its items are not ticked
        // here.
        if (Settings.wCurrentSection != wSection)
            break;
    }
}

ZVSTATUS AddInCommand(WORD wIndex, WORD wCommand, LPARAM lParam)
{
    ITEM* p = SlotAddIn(wIndex);
    ADDINMODULE* m = CommandableModule(p);
    if (m == NULL)
        return ZV_NOT_LOADED;
    DWORD aArgs[] = { wCommand, (DWORD)lParam };
    DWORD dwResult;
    if (CallModule(m, Binding(p).lpfnCommand, aArgs, 2, &dwResult))
        ApplyResult(p, dwResult);
    return ZV_OK;
}

BOOL IsAddInSlot(WORD wIndex)
{
    return SlotAddIn(wIndex) != NULL;
}

void AddInDropFiles(WORD wIndex, LPCSTR lpNames)
{
    if (lpNames == NULL)
        return;
    ITEM* p = SlotAddIn(wIndex);
    ADDINMODULE* m = CommandableModule(p);
    if (m == NULL)
        return;
    // A copy of the names that ends at its last byte.
    DWORD cch = 0;
    while (cch < ZV_BUFFER_SIZE - 1 && lpNames[cch] != '\0')
        cch++;
    LPSTR lpCopy = (LPSTR)NextCallBuffer(ZV_SLOT_TEXT, cch + 1);
    if (lpCopy == NULL)
        return;
    CopyMemory(lpCopy, lpNames, cch);
    lpCopy[cch] = '\0';
    DWORD aArgs[] = { KPX_CMD_DROP, Arg(lpCopy) };
    CallModule(m, Binding(p).lpfnCommand, aArgs, 2, NULL);
}

void MergeAddInMenu(WORD wIndex, HMENU hMenu)
{
    ITEM* p = SlotAddIn(wIndex);
    if (p == NULL)
        return;
    // Still inside a call, the add-in has no entries for that moment.
    ADDINMODULE* m = IsActiveAddIn(p) ? CallableModule(p) : NULL;
    if (m != NULL && !IsBusy(m)) {
        DWORD dwCount = 0;
        CallModule(m, Binding(p).lpfnGetMenuCount, NULL, 0, &dwCount);
        WORD wCount = LOWORD(dwCount);
        for (DWORD i = 0; i < wCount && IsActiveAddIn(p); i++) {
            LPSTR lpText = (LPSTR)NextCallBuffer(ZV_SLOT_TEXT, KPX_MENU_TEXT_BUFFER);
            if (lpText == NULL)
                break;
            ZeroMemory(lpText, KPX_MENU_TEXT_BUFFER);
            DWORD aArgs[] = { i, Arg(lpText) };
            CallModule(m, Binding(p).lpfnGetMenuString, aArgs, 2, NULL);
            if (IsFaulted(p))
                break;
            char szText[KPX_MENU_TEXT_BUFFER];
            CopyTextCut(szText, lpText, sizeof(szText));
            // Before 2114, so the entries keep their order above it; an empty text is a line.
            InsertMenuA(hMenu, IDM_ADDIN_PROPERTIES,
                        MF_BYCOMMAND | (szText[0] != '\0' ? MF_STRING : MF_SEPARATOR),
                        IDM_ADDIN_FIRST + i, szText);
        }
    }
    // An add-in that works and has no properties loses the entry; one that does not work
    // (not loaded, refused, faulted, switched off) keeps it, so its user can see what it is.
    if (IsActiveAddIn(p) && !(Binding(p).dwFlags & ADDIN_KEEP_PROPERTIES))
        DeleteMenu(hMenu, IDM_ADDIN_PROPERTIES, MF_BYCOMMAND);
}

void GetItemTitle(WORD wIndex, LPSTR lpBuffer)
{
    lpBuffer[0] = '\0';
    ITEM* p = SlotAddIn(wIndex);
    if (p != NULL)
        CallForText(CallableModule(p), Binding(p).lpfnGetTitle, lpBuffer, ZV_BUFFER_SIZE);
}

void GetItemExplanation(ITEM* lpItem, LPSTR lpBuffer)
{
    lpBuffer[0] = '\0';
    if (IsAddInItem(lpItem))
        CallForText(CallableModule(lpItem), Binding(lpItem).lpfnGetExplainMsg, lpBuffer,
                    ZV_BUFFER_SIZE);
}

void GetAddInExplanation(LPCSTR lpFile, LPSTR lpBuffer, int cchBuffer)
{
    if (cchBuffer <= 0)
        return;
    lpBuffer[0] = '\0';
    lpFile = ItemText(lpFile);
    if (!FileExists(lpFile) || IsSwitchedOffFile(lpFile))
        return;
    HMODULE hModule = LoadAddInLibrary(lpFile);
    if (hModule == NULL)
        return;
    ADDINMODULE* m = NoteModule(hModule, lpFile);
    if (m == NULL) {
        FreeLibrary(hModule);
        return;
    }
    if (m->idOff != 0)
        return;     // stays loaded, like every module switched off
    CallForText(m, GetProcAddress(hModule, "KPXGetExplainMsg"), lpBuffer, cchBuffer);
    if (m->idOff == 0)
        ReleaseModule(m);
}

BOOL IsAddInFaulted(const ITEM* lpItem)
{
    return IsFaulted(lpItem);
}

void NoteBarMessage(void)
{
    if (nFrames == 0)
        return;
    // The innermost call runs the loop that took the message; the outer ones wait for it.
    CALLFRAME& frame = aFrames[nFrames - 1];
    DWORD dwNow = GetTickCount();
    if (dwNow - frame.dwLastMessage > frame.dwLongestGap)
        frame.dwLongestGap = dwNow - frame.dwLastMessage;
    frame.dwLastMessage = dwNow;
}

BOOL TakeAddInNotice(ADDINNOTICE* lpNotice)
{
    if (nNotices == 0)
        return FALSE;
    *lpNotice = aNotices[0];
    nNotices--;
    MoveMemory(&aNotices[0], &aNotices[1], nNotices * sizeof(ADDINNOTICE));
    return TRUE;
}

void ResetAddInHost(void)
{
    if (idDeferTimer != 0)
        KillTimer(NULL, idDeferTimer);
    idDeferTimer = 0;
    nNotices = 0;
    nFrames = 0;
    States.clear();
    ZeroMemory(awTimerAddIns, sizeof(awTimerAddIns));
    // The modules themselves stay loaded: their code may still be reachable.
    ZeroMemory(aModules, sizeof(aModules));
}

void ForgetAddIn(const ITEM* lpItem)
{
    auto it = States.find(lpItem);
    if (it == States.end())
        return;
    if (it->second.wTimer != 0) {
        WORD wSection = GetItemSection(lpItem);
        if (wSection < ZV_SECTIONS && awTimerAddIns[wSection] > 0)
            awTimerAddIns[wSection]--;
    }
    States.erase(it);
}

BOOL IsAddInLoaded(const ITEM* lpItem)
{
    auto it = States.find(lpItem);
    return it != States.end() && it->second.addin.hModule != NULL;
}

BOOL IsAddInSizable(const ITEM* lpItem)
{
    auto it = States.find(lpItem);
    return it != States.end() && (it->second.addin.dwFlags & ADDIN_SIZABLE) != 0;
}

WORD CountTimerAddIns(WORD wSection)
{
    return wSection < ZV_SECTIONS ? awTimerAddIns[wSection] : 0;
}

const ADDINBINDING& AddInBinding(const ITEM* lpItem)
{
    return Binding(lpItem);
}

ADDINTIMER AddInTimer(const ITEM* lpItem)
{
    const ADDINSTATE& state = State(lpItem);
    ADDINTIMER timer = { state.wTimer, state.wTimerCount };
    return timer;
}
