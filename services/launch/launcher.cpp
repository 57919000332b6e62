// The launcher: items, typed commands and dropped files become running programs, opened
// documents, folders and shortcuts, and batch files run; each start is noted for the shell
// properties DDE server. The bar never waits for what it started: its one message loop goes
// on at once, and what the shell opens is opened on a thread of its own, whose answer comes
// back to the starting thread as a message to the launcher's own window. Nothing here is
// shown: a failure is handed to the caller's report procedure as a LAUNCHSTATUS.
#include "services/launch/launch.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "pure/cmdsplit.h"
#include "pure/itemdef.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>
#include <new>
#include <string>
#include <shlobj.h>

LAUNCHCREATEPROC g_lpfnLaunchCreateProcess = CreateProcessA;
LAUNCHSHELLPROC g_lpfnLaunchShellExecute = ShellExecuteExAnsi;

namespace {

// How one start is told when it fails: the text for a start that failed (an item's start
// sends the user to its properties, a typed command to what was typed), and whether a file
// that is not there is told by its name (a typed command) or as a failed start (an item).
struct LAUNCHHOW {
    UINT             uFailureText;
    BOOL             fNameMissing;
    LAUNCHREPORTPROC lpfnReport;
};

// Hands a refusal to the caller's report procedure; always ZV_LAUNCH_FAILED.
ZVSTATUS Refuse(const LAUNCHHOW& how, LPCSTR lpFile, UINT uText, BOOL fBeep)
{
    if (how.lpfnReport != NULL) {
        LAUNCHSTATUS status;
        status.status = ZV_LAUNCH_FAILED;
        status.uText = uText;
        status.fBeep = fBeep;
        status.name = lpFile;
        how.lpfnReport(&status);
    }
    return ZV_LAUNCH_FAILED;
}

ZVSTATUS RefuseStart(const LAUNCHHOW& how, LPCSTR lpFile, BOOL fBeep)
{
    return Refuse(how, lpFile, how.uFailureText, fBeep);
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

// The full path of the file: in the working directory, else where SearchPathA finds it (the
// current folder, the system folders, the path).
BOOL LocateFile(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpFull)
{
    lpFull[0] = '\0';
    if (lpFile[0] == '\0')
        return FALSE;
    DWORD cch = 0;
    if (lpDir[0] != '\0')
        cch = SearchPathA(lpDir, lpFile, NULL, ZV_PATH_BYTES, lpFull, NULL);
    if (cch == 0 || cch >= ZV_PATH_BYTES)
        cch = SearchPathA(NULL, lpFile, NULL, ZV_PATH_BYTES, lpFull, NULL);
    if (cch == 0 || cch >= ZV_PATH_BYTES) {
        lpFull[0] = '\0';
        return FALSE;
    }
    DWORD dwAttributes = GetFileAttributesA(lpFull);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The extension of a path's last part (".lnk"), or an empty text.
std::string ExtensionOf(LPCSTR lpPath)
{
    LPCSTR lpDot = strrchr(lpPath, '.');
    if (lpDot == NULL || strchr(lpDot, '\\') != NULL || strchr(lpDot, '/') != NULL)
        return std::string();
    return lpDot;
}

// The type's name in the registry (HKCR\<extension>'s value: "lnkfile"), or an empty text.
std::string FileTypeOf(const std::string& ext)
{
    if (ext.empty())
        return std::string();
    char szType[256] = "";
    LONG cb = sizeof(szType);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, ext.c_str(), szType, &cb) != ERROR_SUCCESS)
        return std::string();
    szType[sizeof(szType) - 1] = '\0';
    return szType;
}

BOOL IsBatchFile(LPCSTR lpPath)
{
    std::string ext = ExtensionOf(lpPath);
    return lstrcmpiA(ext.c_str(), ".bat") == 0 || lstrcmpiA(ext.c_str(), ".cmd") == 0;
}

// A shortcut: a ".lnk" file, or a file whose type is marked IsShortcut (an MS-DOS program's
// ".pif", an Internet shortcut). Such a type has no command of its own: the shell follows
// the shortcut to its target.
BOOL IsShortcutFile(LPCSTR lpPath)
{
    std::string ext = ExtensionOf(lpPath);
    if (lstrcmpiA(ext.c_str(), ".lnk") == 0)
        return TRUE;
    std::string type = FileTypeOf(ext);
    HKEY hkey;
    if (type.empty() || RegOpenKeyExA(HKEY_CLASSES_ROOT, type.c_str(), 0, KEY_QUERY_VALUE, &hkey) !=
                            ERROR_SUCCESS)
        return FALSE;
    BOOL fShortcut = RegQueryValueExA(hkey, "IsShortcut", NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    RegCloseKey(hkey);
    return fShortcut;
}

// The file's type has a verb the shell carries out though no program is named for it (a
// handler of its own, such as a DelegateExecute verb): the shell can open it.
BOOL HasShellVerb(LPCSTR lpPath)
{
    std::string type = FileTypeOf(ExtensionOf(lpPath));
    HKEY hkey;
    if (type.empty() || RegOpenKeyExA(HKEY_CLASSES_ROOT, (type + "\\shell").c_str(), 0,
                                      KEY_ENUMERATE_SUB_KEYS, &hkey) != ERROR_SUCCESS)
        return FALSE;
    char szVerb[256];
    DWORD cch = sizeof(szVerb);
    BOOL fVerb = RegEnumKeyExA(hkey, 0, szVerb, &cch, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    RegCloseKey(hkey);
    return fVerb;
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


BOOL BuildBatchCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpInterpreter, LPCSTR lpBatch,
                           LPCSTR lpParam)
{
    // The interpreter's parameters: /c and the whole line in one more pair of quotes, which
    // it takes off before it reads the quoted batch file and its parameters.
    std::string line = std::string("/c \"\"") + lpBatch + "\"";
    if (ItemText(lpParam)[0] != '\0')
        line += std::string(" ") + lpParam;
    line += "\"";
    return BuildCommandLine(lpBuffer, cchBuffer, lpInterpreter, line.c_str());
}

namespace {

// A process created with its command line: a console shows the description as its title.
ZVSTATUS CreateStart(const LAUNCHHOW& how, LPCSTR lpDescription, LPCSTR lpFile,
                     LPCSTR lpApplication, LPSTR lpCmd, DWORD dwFlags, LPCSTR lpDir, WORD wShow)
{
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
    if (!g_lpfnLaunchCreateProcess(lpApplication, lpCmd, NULL, NULL, FALSE, dwFlags, NULL,
                                   lpDir[0] != '\0' ? lpDir : NULL, &si, &pi)) {
        ForgetStart(lpStart);
        return RefuseStart(how, lpFile, TRUE);
    }
    if (pi.hThread != NULL)
        CloseHandle(pi.hThread);
    SetStartProcess(lpStart, pi.hProcess);
    return ZV_OK;
}

// A batch file, run by the command interpreter from the system folder (as Windows documents
// it: CreateProcess runs no batch file itself) in a console of its own, with the item's
// parameters, folder and show state.
ZVSTATUS RunBatch(const LAUNCHHOW& how, LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpBatch,
                  LPCSTR lpParam, LPCSTR lpDir, WORD wShow)
{
    char szInterpreter[MAX_PATH];
    UINT cch = GetSystemDirectoryA(szInterpreter, MAX_PATH);
    if (cch == 0 || cch + sizeof("\\cmd.exe") > sizeof(szInterpreter))
        return RefuseStart(how, lpFile, TRUE);
    lstrcpynA(szInterpreter + cch, "\\cmd.exe", (int)(sizeof(szInterpreter) - cch));
    char szCmd[ZV_CMDLINE_MAX + 1];
    if (!BuildBatchCommandLine(szCmd, sizeof(szCmd), szInterpreter, lpBatch, lpParam))
        return RefuseStart(how, lpFile, FALSE);
    return CreateStart(how, lpDescription, lpFile, szInterpreter, szCmd,
                       CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE,
                       lpDir, wShow);
}

// ---- Opening through the shell, off the caller's thread --------------------------------

#define ZV_SINK_CLASS      "ZvLaunchSink"
#define ZV_WM_SHELLOPENED  (WM_APP + 1)     // lParam: the SHELLOPEN, answered

// One open handed to its thread; the thread fills in the answer and posts it back.
struct SHELLOPEN {
    std::string      path, param, dir;
    int              nShow;
    HWND             hwndSink;
    STARTRECORD*     lpStart;       // the start noted for it, while its number is still this
    DWORD            dwNumber;
    LAUNCHREPORTPROC lpfnReport;
    LAUNCHSTATUS     failure;       // what a failure of the shell is told as
    BOOL             fOk;
    UINT_PTR         uInstApp;
    DWORD            dwError;
    HANDLE           hProcess;
};

HWND hwndSink;
LONG nPending;

// The shell's answer taken on the starting thread: the process kept for the start's record,
// or the start forgotten and the failure reported.
void FinishShellOpen(SHELLOPEN* lpOpen)
{
    BOOL fSameStart = lpOpen->lpStart->dwNumber == lpOpen->dwNumber;
    if (lpOpen->fOk) {
        if (fSameStart)
            SetStartProcess(lpOpen->lpStart, lpOpen->hProcess);
        else if (lpOpen->hProcess != NULL)
            CloseHandle(lpOpen->hProcess);
    } else {
        if (fSameStart)
            ForgetStart(lpOpen->lpStart);
        LAUNCHSTATUS& status = lpOpen->failure;
        status.status = ZV_LAUNCH_FAILED;
        status.fBeep = TRUE;
        if (lpOpen->uInstApp == SE_ERR_NOASSOC || lpOpen->dwError == ERROR_NO_ASSOCIATION) {
            status.uText = IDS_NO_PROGRAM;
            status.fBeep = FALSE;
        }
        if (lpOpen->lpfnReport != NULL)
            lpOpen->lpfnReport(&status);
    }
    delete lpOpen;
}

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == ZV_WM_SHELLOPENED) {
        InterlockedDecrement(&nPending);
        FinishShellOpen((SHELLOPEN*)lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The shell's call itself, in its own COM apartment. SEE_MASK_NOASYNC: the call returns
// only once the open is done (a DDE conversation included), as a thread that ends after it
// must ask. No window of the bar owns what the shell might show: it shows nothing.
void CallShell(SHELLOPEN* lpOpen)
{
    BOOL fCom = EnsureComApartment();
    SHELLEXECUTEINFOA sei;
    ZeroMemory(&sei, sizeof(sei));
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    sei.hwnd = NULL;
    sei.lpVerb = NULL;      // the type's default verb: "open" wherever the type has one
    sei.lpFile = lpOpen->path.c_str();
    sei.lpParameters = lpOpen->param.empty() ? NULL : lpOpen->param.c_str();
    sei.lpDirectory = lpOpen->dir.empty() ? NULL : lpOpen->dir.c_str();
    sei.nShow = lpOpen->nShow;
    SetLastError(ERROR_SUCCESS);
    lpOpen->fOk = g_lpfnLaunchShellExecute(&sei);
    lpOpen->dwError = lpOpen->fOk ? ERROR_SUCCESS : GetLastError();
    lpOpen->uInstApp = (UINT_PTR)sei.hInstApp;
    lpOpen->hProcess = lpOpen->fOk ? sei.hProcess : NULL;
    if (fCom)
        LeaveComApartment();
}

DWORD WINAPI ShellOpenThread(LPVOID lpParameter)
{
    SHELLOPEN* lpOpen = (SHELLOPEN*)lpParameter;
    CallShell(lpOpen);
    // The starting thread's window is gone (the bar closed meanwhile): nobody to tell.
    if (!PostMessageA(lpOpen->hwndSink, ZV_WM_SHELLOPENED, 0, (LPARAM)lpOpen)) {
        InterlockedDecrement(&nPending);
        if (lpOpen->hProcess != NULL)
            CloseHandle(lpOpen->hProcess);
        delete lpOpen;
    }
    return 0;
}

// The launcher's message-only window on this thread, made at the first open: the shell's
// answers come back to it from any message loop of the thread, a dialog's or a message
// box's included.
HWND SinkWindow(void)
{
    if (hwndSink != NULL && IsWindow(hwndSink) &&
        GetWindowThreadProcessId(hwndSink, NULL) == GetCurrentThreadId())
        return hwndSink;
    HINSTANCE hInstance = GetModuleHandleA(NULL);
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = SinkProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = ZV_SINK_CLASS;
    RegisterClassA(&wc);    // fails harmlessly when the class is there already
    hwndSink = CreateWindowExA(0, ZV_SINK_CLASS, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                               hInstance, NULL);
    return hwndSink;
}

// A document, folder, shortcut or any other file, opened as the shell opens it: the command
// registered for its type (which may hand it to a program already running), the file
// manager, a shortcut's target. The process, when the shell gives one, is kept for the
// start's record once the answer is back.
ZVSTATUS OpenWithShell(const LAUNCHHOW& how, LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpPath,
                       LPCSTR lpParam, LPCSTR lpDir, WORD wShow)
{
    if (strlen(lpPath) + 3 + strlen(lpParam) > ZV_CMDLINE_MAX)
        return RefuseStart(how, lpFile, FALSE);
    // COM on the starting thread too, before the shell is first asked anything on it.
    EnsureComApartment();
    SHELLOPEN* lpOpen = new (std::nothrow) SHELLOPEN();
    if (lpOpen == NULL)
        return RefuseStart(how, lpFile, TRUE);
    lpOpen->path = lpPath;
    lpOpen->param = lpParam;
    lpOpen->dir = lpDir;
    lpOpen->nShow = ShowWindowFor(wShow);
    lpOpen->lpfnReport = how.lpfnReport;
    lpOpen->failure.status = ZV_LAUNCH_FAILED;
    lpOpen->failure.uText = how.uFailureText;
    lpOpen->failure.fBeep = TRUE;
    lpOpen->failure.name = lpFile;
    lpOpen->lpStart = NoteStart(ItemText(lpDescription), lpDir);
    lpOpen->dwNumber = lpOpen->lpStart->dwNumber;
    lpOpen->hwndSink = SinkWindow();
    if (lpOpen->hwndSink != NULL) {
        InterlockedIncrement(&nPending);
        HANDLE hThread = CreateThread(NULL, 0, ShellOpenThread, lpOpen, 0, NULL);
        if (hThread != NULL) {
            CloseHandle(hThread);
            return ZV_OK;
        }
        InterlockedDecrement(&nPending);
    }
    // No thread (or no window to answer to): opened here, as before.
    CallShell(lpOpen);
    BOOL fOk = lpOpen->fOk;
    FinishShellOpen(lpOpen);
    return fOk ? ZV_OK : ZV_LAUNCH_FAILED;
}

// A program: created with its own command line, with the creation flags its binary type asks
// for. A file taken for a program whose binary type the system does not know is the shell's
// to open.
ZVSTATUS StartProgram(const LAUNCHHOW& how, LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpExe,
                      LPCSTR lpParam, LPCSTR lpDir, WORD wShow, BOOL fSeparate)
{
    DWORD dwType = 0;
    if (!GetBinaryTypeA(lpExe, &dwType))
        return OpenWithShell(how, lpDescription, lpFile, lpExe, lpParam, lpDir, wShow);
    char szCmd[ZV_CMDLINE_MAX + 1];
    // Longer than 5119 characters: refused (no beep: nothing was tried), never started with
    // a cut line.
    if (!BuildCommandLine(szCmd, sizeof(szCmd), lpExe, lpParam))
        return RefuseStart(how, lpFile, FALSE);
    return CreateStart(how, lpDescription, lpFile, NULL, szCmd,
                       CreationFlagsFor(dwType, fSeparate), lpDir, wShow);
}

ZVSTATUS Launch(const LAUNCHHOW& how, LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam,
                LPCSTR lpDir, WORD wShow, BOOL fSeparate)
{
    lpFile = ItemText(lpFile);
    lpDir = ItemText(lpDir);
    lpParam = ItemText(lpParam);
    char szPath[ZV_PATH_BYTES];
    switch (ClassifyFile(lpFile, lpDir, szPath)) {
    case ZV_FILE_PROGRAM:
        return StartProgram(how, lpDescription, lpFile, szPath, lpParam, lpDir, wShow, fSeparate);
    case ZV_FILE_BATCH:
        return RunBatch(how, lpDescription, lpFile, szPath, lpParam, lpDir, wShow);
    case ZV_FILE_DOCUMENT:
    case ZV_FILE_FOLDER:
    case ZV_FILE_SHORTCUT:
        return OpenWithShell(how, lpDescription, lpFile, szPath, lpParam, lpDir, wShow);
    case ZV_FILE_NO_PROGRAM:
        return Refuse(how, lpFile, IDS_NO_PROGRAM, FALSE);
    default:
        if (how.fNameMissing)
            return Refuse(how, lpFile, lpFile[0] != '\0' ? IDS_NO_FILE_NAMED : IDS_COMMAND_EMPTY,
                          FALSE);
        return RefuseStart(how, lpFile, FALSE);
    }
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
    // Batch files and shortcuts are told by their type before the shell is asked for a
    // program: a shortcut's type has no command, and a batch file would be named as its
    // own program, which no loader runs.
    char szFull[ZV_PATH_BYTES];
    BOOL fFound = LocateFile(lpFile, lpDir, szFull);
    if (fFound && (IsBatchFile(szFull) || IsShortcutFile(szFull))) {
        lstrcpynA(lpPath, szFull, ZV_PATH_BYTES);
        return IsBatchFile(szFull) ? ZV_FILE_BATCH : ZV_FILE_SHORTCUT;
    }
    char szExe[ZV_PATH_BYTES] = "";
    UINT_PTR uResult = (UINT_PTR)ShellFindExecutableA(lpFile, lpDir[0] != '\0' ? lpDir : NULL, szExe);
    if (uResult > 32 && szExe[0] != '\0') {
        // A document: a file that is there, whose program is another file.
        if (fFound && !IsSameFile(szFull, szExe)) {
            lstrcpynA(lpPath, szFull, ZV_PATH_BYTES);
            return ZV_FILE_DOCUMENT;
        }
        lstrcpynA(lpPath, szExe, ZV_PATH_BYTES);
        return ZV_FILE_PROGRAM;
    }
    // No program for a file that is there: the shell's still when its type has a verb of
    // its own, else told as such, not as a missing file.
    if (uResult == SE_ERR_NOASSOC && fFound) {
        lstrcpynA(lpPath, szFull, ZV_PATH_BYTES);
        return HasShellVerb(szFull) ? ZV_FILE_DOCUMENT : ZV_FILE_NO_PROGRAM;
    }
    return ZV_FILE_MISSING;
}

ZVSTATUS LaunchProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                       BOOL fSeparate, LAUNCHREPORTPROC lpfnReport)
{
    LAUNCHHOW how = { IDS_LAUNCH_FAILED, FALSE, lpfnReport };
    return Launch(how, lpDescription, lpFile, lpParam, lpDir, wShow, fSeparate);
}

ZVSTATUS LaunchTypedCommand(LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, BOOL fSeparate,
                            LAUNCHREPORTPROC lpfnReport)
{
    LAUNCHHOW how = { IDS_RUN_LAUNCH_FAILED, TRUE, lpfnReport };
    return Launch(how, NULL, lpFile, lpParam, lpDir, 0, fSeparate);
}

LONG CountPendingShellOpens(void)
{
    return InterlockedCompareExchange(&nPending, 0, 0);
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
