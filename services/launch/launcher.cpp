// The launcher: items, typed commands and dropped files become running programs, opened
// documents and folders; each start is noted for the shell properties DDE server. The bar
// never waits for what it started: its one message loop goes on at once.
#include "services/launch/launch.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "pure/cmdsplit.h"
#include "pure/itemdef.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include <shlobj.h>

#define ZV_CAPTION_STRING  255    // characters of string 2289 read

// The text of the launcher's message: an item's start sends the user to its properties, a
// typed command to what was typed.
static UINT uFailureText = IDS_LAUNCH_FAILED;

LAUNCHCREATEPROC g_lpfnLaunchCreateProcess = CreateProcessA;
LAUNCHSHELLPROC g_lpfnLaunchShellExecute = ShellExecuteExAnsi;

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
        cch = SearchPathA(lpDir, lpFile, NULL, ZV_PATH_BYTES, lpDoc, NULL);
    if (cch == 0 || cch >= ZV_PATH_BYTES)
        cch = SearchPathA(NULL, lpFile, NULL, ZV_PATH_BYTES, lpDoc, NULL);
    if (cch == 0 || cch >= ZV_PATH_BYTES)
        return FALSE;
    return !IsSameFile(lpDoc, lpExe);
}

// The launcher's message: string 2266 (2317 for a typed command) under "<string 2289> (<file
// as the caller gave it>)".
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
    StringMessageBox(lpCaption, MB_OK | MB_ICONEXCLAMATION, uFailureText);
    return ZV_LAUNCH_FAILED;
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
// "C:\Program.exe" first. The parameters follow exactly as given, after one blank, and only
// when there are any: some programs read a trailing blank as part of their last argument. A
// line that does not fit is refused, never cut.
BOOL BuildCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpProgram, LPCSTR lpParam)
{
    if (cchBuffer <= 0)
        return FALSE;
    lpBuffer[0] = '\0';
    int nUsed = 0;
    lpParam = ItemText(lpParam);
    BOOL fOk = AppendWhole(lpBuffer, cchBuffer, &nUsed, "\"") &&
               AppendWhole(lpBuffer, cchBuffer, &nUsed, lpProgram) &&
               AppendWhole(lpBuffer, cchBuffer, &nUsed, "\"");
    if (fOk && lpParam[0] != '\0')
        fOk = AppendWhole(lpBuffer, cchBuffer, &nUsed, " ") &&
              AppendWhole(lpBuffer, cchBuffer, &nUsed, lpParam);
    if (!fOk)
        lpBuffer[0] = '\0';
    return fOk;
}

namespace {

// A program: created with its own command line, with the creation flags its binary type asks
// for; a console shows the description as its title.
ZVSTATUS StartProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpExe, LPCSTR lpParam,
                      LPCSTR lpDir, WORD wShow, BOOL fSeparate)
{
    DWORD dwType = 0;
    if (!GetBinaryTypeA(lpExe, &dwType))
        return ReportLaunchFailure(lpFile);
    char szCmd[ZV_CMDLINE_MAX + 1];
    // Longer than 5119 characters: refused with the launcher's message (no beep: nothing was
    // tried), never started with a cut line.
    if (!BuildCommandLine(szCmd, sizeof(szCmd), lpExe, lpParam))
        return ReportLaunchFailure(lpFile);

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    si.lpTitle = const_cast<LPSTR>(ItemText(lpDescription));   // read only
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = ShowWindowFor(wShow);
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof(pi));
    // Noted first: a program may ask for its record as soon as it runs.
    STARTRECORD* lpStart = NoteStart(ItemText(lpDescription), lpDir);
    if (!g_lpfnLaunchCreateProcess(NULL, szCmd, NULL, NULL, FALSE,
                                   CreationFlagsFor(dwType, fSeparate), NULL,
                                   lpDir[0] != '\0' ? lpDir : NULL, &si, &pi)) {
        ForgetStart(lpStart);
        WarningBeep();
        return ReportLaunchFailure(lpFile);
    }
    if (pi.hThread != NULL)
        CloseHandle(pi.hThread);
    SetStartProcess(lpStart, pi.hProcess);
    return ZV_OK;
}

// A document or a folder, opened as the shell opens it: the command registered for its type
// (which may hand it to a program already running), or the file manager. The process, when
// the shell gives one, is kept for the start's record.
ZVSTATUS OpenWithShell(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpPath, LPCSTR lpParam,
                       LPCSTR lpDir, WORD wShow)
{
    if (strlen(lpPath) + 3 + strlen(lpParam) > ZV_CMDLINE_MAX)
        return ReportLaunchFailure(lpFile);
    SHELLEXECUTEINFOA sei;
    ZeroMemory(&sei, sizeof(sei));
    sei.cbSize = sizeof(sei);
    // The bar tells the user itself, once; the process handle stays for the record.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.hwnd = App.hwndBar;
    sei.lpVerb = NULL;      // the type's default verb: "open" wherever the type has one
    sei.lpFile = lpPath;
    sei.lpParameters = lpParam[0] != '\0' ? lpParam : NULL;
    sei.lpDirectory = lpDir[0] != '\0' ? lpDir : NULL;
    sei.nShow = ShowWindowFor(wShow);
    STARTRECORD* lpStart = NoteStart(ItemText(lpDescription), lpDir);
    if (!g_lpfnLaunchShellExecute(&sei)) {
        ForgetStart(lpStart);
        if ((UINT_PTR)sei.hInstApp == SE_ERR_NOASSOC || GetLastError() == ERROR_NO_ASSOCIATION) {
            ReportNoProgram(lpFile);
            return ZV_LAUNCH_FAILED;
        }
        WarningBeep();
        return ReportLaunchFailure(lpFile);
    }
    SetStartProcess(lpStart, sei.hProcess);
    return ZV_OK;
}

} // namespace

FILEKIND ClassifyFile(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpPath)
{
    lpPath[0] = '\0';
    lpFile = ItemText(lpFile);
    lpDir = ItemText(lpDir);
    if (lpFile[0] == '\0')
        return ZV_FILE_MISSING;
    if (FindFolder(lpFile, lpDir, lpPath))
        return ZV_FILE_FOLDER;
    char szExe[ZV_PATH_BYTES] = "";
    UINT_PTR uResult = (UINT_PTR)ShellFindExecutableA(lpFile, lpDir[0] != '\0' ? lpDir : NULL, szExe);
    if (uResult > 32 && szExe[0] != '\0') {
        if (FindDocument(lpFile, lpDir, szExe, lpPath))
            return ZV_FILE_DOCUMENT;
        lstrcpynA(lpPath, szExe, ZV_PATH_BYTES);
        return ZV_FILE_PROGRAM;
    }
    // No program for a file that is there: told as such, not as a missing file.
    if (uResult == SE_ERR_NOASSOC && FindDocument(lpFile, lpDir, "", lpPath))
        return ZV_FILE_NO_PROGRAM;
    lpPath[0] = '\0';
    return ZV_FILE_MISSING;
}

void ReportNoProgram(LPCSTR lpFile)
{
    lpFile = ItemText(lpFile);
    int cch = MultiByteToWideChar(CP_ACP, 0, lpFile, -1, NULL, 0);
    std::wstring name(cch > 0 ? (size_t)cch : 1, L'\0');
    if (cch > 0)
        MultiByteToWideChar(CP_ACP, 0, lpFile, -1, &name[0], cch);
    NameMessageBox(MB_OK | MB_ICONEXCLAMATION, IDS_NO_PROGRAM, name.c_str());
}

ZVSTATUS LaunchProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                       BOOL fSeparate)
{
    lpFile = ItemText(lpFile);
    lpDir = ItemText(lpDir);
    lpParam = ItemText(lpParam);
    char szPath[ZV_PATH_BYTES];
    switch (ClassifyFile(lpFile, lpDir, szPath)) {
    case ZV_FILE_PROGRAM:
        return StartProgram(lpDescription, lpFile, szPath, lpParam, lpDir, wShow, fSeparate);
    case ZV_FILE_DOCUMENT:
    case ZV_FILE_FOLDER:
        return OpenWithShell(lpDescription, lpFile, szPath, lpParam, lpDir, wShow);
    case ZV_FILE_NO_PROGRAM:
        ReportNoProgram(lpFile);
        return ZV_LAUNCH_FAILED;
    default:
        return ReportLaunchFailure(lpFile);
    }
}

ZVSTATUS LaunchTypedCommand(LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, BOOL fSeparate)
{
    uFailureText = IDS_RUN_LAUNCH_FAILED;
    ZVSTATUS status = LaunchProgram(NULL, lpFile, lpParam, lpDir, 0, fSeparate);
    uFailureText = IDS_LAUNCH_FAILED;
    return status;
}

BOOL IsWin16Program(LPCSTR lpFile, LPCSTR lpDir)
{
    char szExe[ZV_PATH_BYTES] = "";
    lpDir = ItemText(lpDir);
    ShellFindExecutableA(ItemText(lpFile), lpDir[0] != '\0' ? lpDir : NULL, szExe);
    DWORD dwType = 0;
    if (!GetBinaryTypeA(szExe, &dwType))
        return TRUE;
    return dwType == SCS_WOW_BINARY;
}

