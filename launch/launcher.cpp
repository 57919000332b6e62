// The program launcher: items, typed commands and dropped files become running processes; the
// last launch is kept for the shell properties DDE server.
#include "launch/launch.h"
#include "core/core.h"
#include "core/lazydll.h"
#include "items/items.h"
#include "addins/addins.h"
#include "dialogs/dialogs.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include <dde.h>
#include <shlobj.h>

#define ZV_PARAM_TEMPLATE  "IDD_PARAMDLG"
#define ZV_IDLE_WAIT_MS    10000
#define ZV_IDLE_POLL_MS    10     // how soon a posted DDE request is answered
#define ZV_CAPTION_STRING  255    // characters of string 2289 read
#ifndef OF_SEARCH
#define OF_SEARCH          0x0400   // OpenFile: look along the search path (not in mingw's headers)
#endif

LASTLAUNCH LastLaunch;
LAUNCHCREATEPROC g_lpfnLaunchCreateProcess = CreateProcessA;

void ResetLastLaunch(void)
{
    ZeroMemory(&LastLaunch, sizeof(LastLaunch));
}

namespace {

// Appends the whole text or nothing; FALSE when it does not fit with the terminator.
BOOL AppendWhole(LPSTR lpBuffer, int cchBuffer, int* pnUsed, LPCSTR lpText)
{
    int n = lstrlenA(lpText);
    if (n > cchBuffer - 1 - *pnUsed)
        return FALSE;
    CopyMemory(lpBuffer + *pnUsed, lpText, n);
    *pnUsed += n;
    lpBuffer[*pnUsed] = '\0';
    return TRUE;
}

// Two paths name the same file: equal texts, or the same volume and file index (a short name
// and a long name of one file differ as texts).
BOOL IsSameFile(LPCSTR lpA, LPCSTR lpB)
{
    if (lstrcmpiA(lpA, lpB) == 0)
        return TRUE;
    const DWORD dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE hA = CreateFileA(lpA, 0, dwShare, NULL, OPEN_EXISTING, 0, NULL);
    HANDLE hB = CreateFileA(lpB, 0, dwShare, NULL, OPEN_EXISTING, 0, NULL);
    BOOL fSame = FALSE;
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    if (hA != INVALID_HANDLE_VALUE && hB != INVALID_HANDLE_VALUE &&
        GetFileInformationByHandle(hA, &infoA) && GetFileInformationByHandle(hB, &infoB))
        fSame = infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
                infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
                infoA.nFileIndexLow == infoB.nFileIndexLow;
    if (hA != INVALID_HANDLE_VALUE)
        CloseHandle(hA);
    if (hB != INVALID_HANDLE_VALUE)
        CloseHandle(hB);
    return fSame;
}

// The full path of the file when it is a document: it exists (in the working directory or
// on the search path) and the executable found for it is another file.
BOOL FindDocument(LPCSTR lpFile, LPCSTR lpDir, LPCSTR lpExe, LPSTR lpDoc)
{
    if (lpFile[0] == '\0')
        return FALSE;
    DWORD cch = 0;
    if (lpDir[0] != '\0')
        cch = SearchPathA(lpDir, lpFile, NULL, MAX_PATH, lpDoc, NULL);
    if (cch == 0 || cch >= MAX_PATH)
        cch = SearchPathA(NULL, lpFile, NULL, MAX_PATH, lpDoc, NULL);
    if (cch == 0 || cch >= MAX_PATH)
        return FALSE;
    return !IsSameFile(lpDoc, lpExe);
}

// The launcher's message: string 2266 under "<string 2289> (<file as the caller gave it>)".
// The caption is composed here first, as the file may itself lie in the scratch buffer.
// While a message is up its loop dispatches what else was posted to the bar: a failure
// then only beeps, so messages never pile up (nor does the caption in the scratch buffer
// change under the message shown).
ZVSTATUS ReportLaunchFailure(LPCSTR lpFile)
{
    if (IsMessageBoxUp()) {
        WarningBeep();
        return ZV_LAUNCH_FAILED;
    }
    char szString[ZV_CAPTION_STRING + 1] = "";
    LoadStringA(App.hModule, IDS_LAUNCH_FAILED_CAPTION, szString, sizeof(szString));
    char szCaption[ZV_BUFFER_SIZE];
    snprintf(szCaption, sizeof(szCaption), "%s (%s)", szString, lpFile);
    LPCSTR lpCaption = szCaption;
    if (App.lpScratch != NULL) {
        lstrcpynA(App.lpScratch, szCaption, ZV_BUFFER_SIZE);
        lpCaption = App.lpScratch;
    }
    StringMessageBox(lpCaption, MB_OK | MB_ICONEXCLAMATION, IDS_LAUNCH_FAILED);
    return ZV_LAUNCH_FAILED;
}

// The item of the section shown whose button is under a drop point, or NULL. The top area
// (y 35 or less: logo and tab clip) never counts; neither does a child that is not an item's
// button.
ITEM* DroppedOnButton(HWND hwnd, POINT pt)
{
    if (pt.y <= ZV_TOP_AREA)
        return NULL;
    // Hidden windows count for ChildWindowFromPoint: a hidden tab over the column would
    // take the drop from the button under it.
    HWND hwndChild = ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE);
    if (hwndChild == NULL || hwndChild == hwnd)
        return NULL;
    return GetButtonItem(hwndChild);
}

// A program asks for its properties while it starts, which is after CreateProcessA has
// returned: the server answers until the program is idle or the time is up. Meanwhile the bar
// handles messages sent to it (the initiate) and the DDE messages posted to it (requests,
// terminate), nothing else. A program without a message queue (a console program) is not
// waited for, nor one the server dropped for not taking its answer (it is not going to be
// idle soon, and the bar has other work).
void WaitForIdleAnswering(HANDLE hProcess)
{
    DWORD dwStart = GetTickCount();
    DWORD dwProcessId = GetProcessId(hProcess);
    DWORD dwDropsBefore = CountDdeDrops();
    for (;;) {
        if (WaitForInputIdle(hProcess, 0) != WAIT_TIMEOUT ||
            WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0 ||
            HasDroppedDdePartner(dwProcessId, dwDropsBefore))
            return;
        DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= ZV_IDLE_WAIT_MS)
            return;
        MSG msg;
        while (App.hwndBar != NULL &&
               PeekMessageA(&msg, App.hwndBar, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
            DispatchMessageA(&msg);
        // Sent messages are taken as they come; posted ones at the next turn.
        DWORD dwWait = ZV_IDLE_WAIT_MS - dwElapsed < ZV_IDLE_POLL_MS ? ZV_IDLE_WAIT_MS - dwElapsed
                                                                    : ZV_IDLE_POLL_MS;
        if (MsgWaitForMultipleObjects(1, &hProcess, FALSE, dwWait, QS_SENDMESSAGE) ==
            WAIT_OBJECT_0 + 1)
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// Dropped file i, whole, into a MAX_PATH buffer; FALSE for a name that would not fit (a name
// cut short would name another file).
BOOL QueryDroppedName(HDROP hDrop, UINT i, LPSTR lpName)
{
    UINT cch = ShellDragQueryFileA(hDrop, i, NULL, 0);
    if (cch == 0 || cch >= MAX_PATH)
        return FALSE;
    return ShellDragQueryFileA(hDrop, i, lpName, MAX_PATH) == cch;
}

} // namespace

DWORD CreationFlagsFor(DWORD dwBinaryType, BOOL fSeparate)
{
    DWORD dwFlags = CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS;
    switch (dwBinaryType) {
    case SCS_DOS_BINARY:
    case SCS_PIF_BINARY:
        dwFlags |= CREATE_NEW_CONSOLE;
        break;
    case SCS_WOW_BINARY:
        if (fSeparate)
            dwFlags |= CREATE_SEPARATE_WOW_VDM;
        break;
    default:    // 32-bit, POSIX, OS/2, and 64-bit (Wine reports SCS_64BIT_BINARY): nothing more
        break;
    }
    return dwFlags;
}

WORD ShowWindowFor(WORD wShow)
{
    switch (wShow) {
    case 1:  return SW_HIDE;
    case 2:  return SW_SHOWMINNOACTIVE;
    case 3:  return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
    }
}

// The program path is quoted: unquoted, "C:\Program Files\x.exe" lets CreateProcess try
// "C:\Program.exe" first. A document's own path follows, quoted too; otherwise its program
// would open without it. The parameters are added exactly as given, after one blank that is
// there even when they are empty. A line that does not fit is refused, never cut.
BOOL BuildCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpProgram, LPCSTR lpDocument,
                      LPCSTR lpParam)
{
    if (cchBuffer <= 0)
        return FALSE;
    lpBuffer[0] = '\0';
    int nUsed = 0;
    BOOL fOk = AppendWhole(lpBuffer, cchBuffer, &nUsed, "\"") &&
               AppendWhole(lpBuffer, cchBuffer, &nUsed, lpProgram) &&
               AppendWhole(lpBuffer, cchBuffer, &nUsed, "\" ");
    if (fOk && lpDocument != NULL)
        fOk = AppendWhole(lpBuffer, cchBuffer, &nUsed, "\"") &&
              AppendWhole(lpBuffer, cchBuffer, &nUsed, lpDocument) &&
              AppendWhole(lpBuffer, cchBuffer, &nUsed, "\" ");
    if (fOk)
        fOk = AppendWhole(lpBuffer, cchBuffer, &nUsed, ItemText(lpParam));
    if (!fOk)
        lpBuffer[0] = '\0';
    return fOk;
}

ZVSTATUS LaunchProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                  BOOL fSeparate)
{
    // While a started program is waited for, messages other programs send are handled; one
    // of them must not start another program over the record the first one asks for.
    if (LastLaunch.fLaunching) {
        WarningBeep();
        return ZV_LAUNCH_FAILED;
    }
    lpFile = ItemText(lpFile);
    lpDir = ItemText(lpDir);

    // The record only informs the DDE server: a longer text is kept to its first 79
    // characters there; the launch itself uses the whole text.
    lstrcpynA(LastLaunch.szDescription, ItemText(lpDescription), ZV_LAUNCH_TEXT);
    lstrcpynA(LastLaunch.szDir, lpDir, ZV_LAUNCH_TEXT);

    char szExe[MAX_PATH] = "";
    DWORD dwType = 0;
    if ((UINT_PTR)ShellFindExecutableA(lpFile, lpDir, szExe) <= 32 || !GetBinaryTypeA(szExe, &dwType))
        return ReportLaunchFailure(lpFile);

    char szDoc[MAX_PATH];
    BOOL fDocument = FindDocument(lpFile, lpDir, szExe, szDoc);
    char szCmd[ZV_CMDLINE_MAX + 1];
    // Longer than 5119 characters: refused with the launcher's message (no beep: nothing was
    // tried), never started with a cut line.
    if (!BuildCommandLine(szCmd, sizeof(szCmd), szExe, fDocument ? szDoc : NULL, lpParam))
        return ReportLaunchFailure(lpFile);

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    si.lpTitle = const_cast<LPSTR>(lpDescription);   // read only; a console shows it as title
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = ShowWindowFor(wShow);
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof(pi));

    // The DDE server answers only while this is set: a program may ask during its creation
    // and its start-up.
    LastLaunch.fLaunching = TRUE;
    BOOL fCreated = g_lpfnLaunchCreateProcess(NULL, szCmd, NULL, NULL, FALSE,
                                              CreationFlagsFor(dwType, fSeparate), NULL,
                                              lpDir[0] != '\0' ? lpDir : NULL, &si, &pi);
    if (!fCreated) {
        LastLaunch.fLaunching = FALSE;
        WarningBeep();
        return ReportLaunchFailure(lpFile);
    }
    if (pi.hProcess != NULL)
        WaitForIdleAnswering(pi.hProcess);
    LastLaunch.fLaunching = FALSE;
    if (pi.hThread != NULL)
        CloseHandle(pi.hThread);
    if (pi.hProcess != NULL)
        CloseHandle(pi.hProcess);
    return ZV_OK;
}

ZVSTATUS LaunchItem(WORD wIndex, WORD wMode)
{
    ITEM* lpItem = GetUsedItem(Settings.wCurrentSection, wIndex);
    if (lpItem == NULL)
        return ZV_NO_ITEM;
    if (IsSpacerItem(lpItem))
        return ZV_OK;    // nothing to start
    if (IsAddInItem(lpItem))
        return AddInCommand(wIndex, 0, 0);
    const ITEMTEXTS& t = lpItem->texts;
    switch (wMode) {
    case LAUNCH_ASK: {
        // The scratch buffer and the face are the open dialog's when another dialog is open.
        if (!MayOpenBarDialog())
            return ZV_CANCELLED;
        // The item may be gone when the dialog ends: a program started meanwhile can push
        // the oldest history entry out, freeing its texts. The start uses copies.
        std::string file = ItemText(t.szFile), com = ItemText(t.szCom), dir = ItemText(t.szDir);
        BOOL fHasCom = t.szCom != NULL;
        WORD wShow = lpItem->wShow;
        BOOL fSeparate = lpItem->fSeparate;
        lstrcpynA(App.lpScratch, file.c_str(), ZV_BUFFER_SIZE);
        CopyFace(&g_ParamFace, &lpItem->face);
        INT_PTR nResult = BarDialogBox(ZV_PARAM_TEMPLATE, ParamDlgProc, 0);
        if (nResult != 0)
            return ZV_CANCELLED;
        // The scratch buffer now holds the typed parameters.
        return LaunchProgram(fHasCom ? com.c_str() : NULL, file.c_str(), App.lpScratch,
                             dir.c_str(), wShow, fSeparate);
    }
    case LAUNCH_SCRATCH:
        return LaunchProgram(t.szCom, t.szFile, App.lpScratch, t.szDir, lpItem->wShow,
                             lpItem->fSeparate);
    default:
        return LaunchProgram(t.szCom, t.szFile, t.szParam, t.szDir, lpItem->wShow,
                             lpItem->fSeparate);
    }
}

// The shell's drop block: a DROPFILES header, then the names (ANSI or wide), each ended, and
// one more end, all inside the block. Any program can post WM_DROPFILES with any number; a
// number that is not such a block of this process is not read (nor freed).
BOOL IsDropBlock(HDROP hDrop)
{
    if (hDrop == NULL)
        return FALSE;
    SIZE_T cb = GlobalSize((HGLOBAL)hDrop);
    if (cb < sizeof(DROPFILES) + 2)
        return FALSE;
    const BYTE* lpBlock = (const BYTE*)GlobalLock((HGLOBAL)hDrop);
    if (lpBlock == NULL)
        return FALSE;
    const DROPFILES* lpHeader = (const DROPFILES*)lpBlock;
    BOOL fOk = FALSE;
    SIZE_T i = lpHeader->pFiles;
    if (i >= sizeof(DROPFILES) && i < cb) {
        SIZE_T cbChar = lpHeader->fWide ? sizeof(WCHAR) : 1;
        BOOL fEnd = FALSE;      // the previous character ended a name (or there was none)
        for (BOOL fFirst = TRUE; i + cbChar <= cb; i += cbChar, fFirst = FALSE) {
            BOOL fZero = cbChar == 1 ? lpBlock[i] == 0 : (lpBlock[i] == 0 && lpBlock[i + 1] == 0);
            if (fZero && (fEnd || fFirst)) {
                fOk = TRUE;
                break;
            }
            fEnd = fZero;
        }
    }
    GlobalUnlock((HGLOBAL)hDrop);
    return fOk;
}

void DropFilesOnBar(HWND hwnd, HDROP hDrop, BOOL fAddOnly)
{
    if (!IsDropBlock(hDrop))
        return;
    POINT pt;
    ShellDragQueryPoint(hDrop, &pt);
    UINT nFiles = ShellDragQueryFileA(hDrop, 0xFFFFFFFF, NULL, 0);
    ITEM* lpButton = fAddOnly ? NULL : DroppedOnButton(hwnd, pt);

    char szName[MAX_PATH];
    if (lpButton != NULL) {
        // The names, one blank between them; a name with a blank in it is quoted, or the
        // program would take it for two. Names are read whole rather than in 80
        // characters; a name that no longer fits the scratch buffer ends the list.
        WORD wIndex = GetItemIndex(lpButton);
        int nUsed = 0;
        App.lpScratch[0] = '\0';
        for (UINT i = 0; i < nFiles; i++) {
            if (!QueryDroppedName(hDrop, i, szName))
                continue;
            BOOL fQuote = strchr(szName, ' ') != NULL;
            int cch = lstrlenA(szName) + (fQuote ? 2 : 0);
            if (cch + (nUsed > 0 ? 1 : 0) > ZV_BUFFER_SIZE - 1 - nUsed)
                break;
            if (nUsed > 0)
                AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, " ");
            if (fQuote)
                AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, "\"");
            AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, szName);
            if (fQuote)
                AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, "\"");
        }
        if (IsAddInSlot(wIndex))
            AddInDropFiles(wIndex);
        else
            LaunchItem(wIndex, LAUNCH_SCRATCH);
    } else {
        for (UINT i = 0; i < nFiles; i++) {
            if (!QueryDroppedName(hDrop, i, szName))
                continue;
            ITEMDEF def;
            ZeroMemory(&def, sizeof(def));
            def.texts.szFile = szName;
            def.texts.szCom = szName;
            def.fAddIn = IsAddInFile(szName);
            def.nIconSize = Settings.nDxpIcon;
            // Stops at the first refusal, a full section for one.
            ZVSTATUS status = AddItem(Settings.wCurrentSection, &def);
            if (status != ZV_OK) {
                ReportItemRefusal(status);
                break;
            }
        }
    }
    ShellDragFinish(hDrop);
    RebuildButtons();
}

BOOL IsWin16Program(LPCSTR lpFile, LPCSTR lpDir)
{
    char szExe[MAX_PATH] = "";
    lpDir = ItemText(lpDir);
    ShellFindExecutableA(ItemText(lpFile), lpDir[0] != '\0' ? lpDir : NULL, szExe);
    DWORD dwType = 0;
    if (!GetBinaryTypeA(szExe, &dwType))
        return TRUE;
    return dwType == SCS_WOW_BINARY;
}

BOOL FileExists(LPCSTR lpPath)
{
    OFSTRUCT of;
    ZeroMemory(&of, sizeof(of));
    of.cBytes = sizeof(of);
    return OpenFile(ItemText(lpPath), &of, OF_EXIST | OF_SEARCH) != HFILE_ERROR;
}
