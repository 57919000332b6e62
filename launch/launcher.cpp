// The program launcher: items, typed commands and dropped files become running processes; the
// last launch is kept for the shell properties DDE server.
#include "launch/launch.h"
#include "host/host.h"
#include "host/lazydll.h"
#include "pure/cmdsplit.h"
#include "pure/itemdef.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include <dde.h>
#include <shlobj.h>

#define ZV_IDLE_WAIT_MS    10000
#define ZV_IDLE_POLL_MS    10     // how soon a posted DDE request is answered
#define ZV_CAPTION_STRING  255    // characters of string 2289 read

LASTLAUNCH LastLaunch;
LAUNCHCREATEPROC g_lpfnLaunchCreateProcess = CreateProcessA;

void ResetLastLaunch(void)
{
    ZeroMemory(&LastLaunch, sizeof(LastLaunch));
}

namespace {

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

