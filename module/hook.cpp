/* Hook half of the resource and hook module: tells the bar which programs get started on the
   desktop, by the bar or by anyone else, so it can keep its history.

   A win-event hook out of context sees every window created by any process, 32- or 64-bit,
   and needs no shared data section: the callbacks run on the thread that installed the hook
   (the bar's thread, while it pumps messages), so reporting is a plain SendMessage to the bar.
   Detection is keyed on the process, not on its windows: a program's first window is often a
   hidden helper window and many programs create dozens, but each program is reported once. A
   process is identified by its id and its creation time, so a new process that happens to get
   the id of an old one is still reported. */

#include <windows.h>
#include <tlhelp32.h>

#include "resource.h"

typedef BOOL (WINAPI *QUERYFULLPROCESSIMAGENAMEA)(HANDLE, DWORD, LPSTR, PDWORD);
typedef DWORD (WINAPI *GETMODULEFILENAMEEXA)(HANDLE, HMODULE, LPSTR, DWORD);

#ifndef PROCESS_QUERY_LIMITED_INFORMATION
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#endif

#define HIST_PATH_MAX      256   /* the bar's buffer for GetHistFilename, NUL included */
#define REPORTED_MAX       512   /* processes already reported, oldest forgotten first */
#define PRESENT_MAX        1024  /* processes running when the hook was installed */
#define PENDING_MAX        8     /* programs seen while the bar was still handling a report */

struct ProcKey {
    DWORD    dwPid;
    FILETIME ftCreate;
};

struct PendingReport {
    char szPath[HIST_PATH_MAX];
};

/* Hook state. Only the bar's thread touches it: out-of-context callbacks arrive there. */
static HWINEVENTHOOK g_hHook;
static HWND          g_hwndBar;
static char          g_szHist[HIST_PATH_MAX];     /* what GetHistFilename hands out */

static ProcKey       g_rgReported[REPORTED_MAX];  /* ring */
static int           g_nReported;
static int           g_iReportedNext;

/* Kept apart from the ring so a busy desktop cannot push them out and have a program that
   was already running reported when it opens a window. */
static ProcKey       g_rgPresent[PRESENT_MAX];
static int           g_nPresent;

/* SendMessage to the bar may pump (a message box, say) and bring more callbacks while the
   bar has not yet read the name: those reports wait here until the first one returns. */
static PendingReport g_rgPending[PENDING_MAX];
static int           g_nPending;
static BOOL          g_fSending;

static QUERYFULLPROCESSIMAGENAMEA g_lpfnQueryFullProcessImageName;
static GETMODULEFILENAMEEXA       g_lpfnGetModuleFileNameEx;
static HMODULE                    g_hPsapi;

static BOOL KeysEqual(const ProcKey *pa, const ProcKey *pb)
{
    return pa->dwPid == pb->dwPid &&
           pa->ftCreate.dwLowDateTime == pb->ftCreate.dwLowDateTime &&
           pa->ftCreate.dwHighDateTime == pb->ftCreate.dwHighDateTime;
}

static BOOL IsKeyIn(const ProcKey *rgKeys, int nKeys, const ProcKey *pKey)
{
    for (int i = 0; i < nKeys; i++)
        if (KeysEqual(&rgKeys[i], pKey))
            return TRUE;
    return FALSE;
}

static void RememberReported(const ProcKey *pKey)
{
    g_rgReported[g_iReportedNext] = *pKey;
    g_iReportedNext = (g_iReportedNext + 1) % REPORTED_MAX;
    if (g_nReported < REPORTED_MAX)
        g_nReported++;
}

/* Finds the entry points for the image path. The limited-information right and
   QueryFullProcessImageNameA come together (Vista on); without them the path comes from psapi,
   which needs the wider rights and cannot read 64-bit processes from a 32-bit one. */
static void LoadPathFunctions(void)
{
    HMODULE hKernel = GetModuleHandleA("kernel32.dll");
    if (hKernel) {
        g_lpfnQueryFullProcessImageName = (QUERYFULLPROCESSIMAGENAMEA)(void (*)(void))
            GetProcAddress(hKernel, "QueryFullProcessImageNameA");
        if (g_lpfnQueryFullProcessImageName)
            return;
        g_lpfnGetModuleFileNameEx = (GETMODULEFILENAMEEXA)(void (*)(void))
            GetProcAddress(hKernel, "K32GetModuleFileNameExA");
        if (g_lpfnGetModuleFileNameEx)
            return;
    }
    g_hPsapi = LoadLibraryA("psapi.dll");
    if (g_hPsapi)
        g_lpfnGetModuleFileNameEx = (GETMODULEFILENAMEEXA)(void (*)(void))
            GetProcAddress(g_hPsapi, "GetModuleFileNameExA");
}

static HANDLE OpenProcessForQuery(DWORD dwPid)
{
    DWORD dwAccess = g_lpfnQueryFullProcessImageName
        ? PROCESS_QUERY_LIMITED_INFORMATION
        : PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
    return OpenProcess(dwAccess, FALSE, dwPid);
}

static BOOL GetProcessKey(HANDLE hProcess, DWORD dwPid, ProcKey *pKey)
{
    FILETIME ftExit, ftKernel, ftUser;

    pKey->dwPid = dwPid;
    return GetProcessTimes(hProcess, &pKey->ftCreate, &ftExit, &ftKernel, &ftUser);
}

/* Fills lpszPath (HIST_PATH_MAX bytes) with the full path of the program's image. A path that
   does not fit is refused rather than cut, since a cut path names another file. */
static BOOL GetProcessPath(HANDLE hProcess, LPSTR lpszPath)
{
    char szPath[MAX_PATH * 2];

    szPath[0] = '\0';
    if (g_lpfnQueryFullProcessImageName) {
        DWORD cch = sizeof(szPath);
        if (!g_lpfnQueryFullProcessImageName(hProcess, 0, szPath, &cch))
            return FALSE;
    } else if (g_lpfnGetModuleFileNameEx) {
        DWORD cch = g_lpfnGetModuleFileNameEx(hProcess, NULL, szPath, sizeof(szPath));
        if (cch == 0 || cch >= sizeof(szPath))
            return FALSE;
    } else {
        return FALSE;
    }
    szPath[sizeof(szPath) - 1] = '\0';
    if (szPath[0] == '\0' || lstrlenA(szPath) >= HIST_PATH_MAX)
        return FALSE;
    lstrcpynA(lpszPath, szPath, HIST_PATH_MAX);
    return TRUE;
}

static void SeedPresentProcesses(void)
{
    g_nPresent = 0;
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return;

    PROCESSENTRY32 pe;
    pe.dwSize = sizeof(pe);
    for (BOOL fMore = Process32First(hSnap, &pe); fMore && g_nPresent < PRESENT_MAX;
         fMore = Process32Next(hSnap, &pe)) {
        /* A process that cannot be opened now cannot be reported later either. */
        HANDLE hProcess = OpenProcessForQuery(pe.th32ProcessID);
        if (!hProcess)
            continue;
        if (GetProcessKey(hProcess, pe.th32ProcessID, &g_rgPresent[g_nPresent]))
            g_nPresent++;
        CloseHandle(hProcess);
    }
    CloseHandle(hSnap);
}

static void SendReport(LPCSTR lpszPath)
{
    if (!g_hwndBar || !IsWindow(g_hwndBar))
        return;
    lstrcpynA(g_szHist, lpszPath, sizeof(g_szHist));
    SendMessageA(g_hwndBar, WM_COMMAND, IDM_HISTNOTIFY, 0);
}

static void ReportProgram(LPCSTR lpszPath)
{
    if (g_fSending) {
        if (g_nPending < PENDING_MAX)
            lstrcpynA(g_rgPending[g_nPending++].szPath, lpszPath, HIST_PATH_MAX);
        return;
    }

    g_fSending = TRUE;
    SendReport(lpszPath);
    for (int i = 0; i < g_nPending; i++)
        SendReport(g_rgPending[i].szPath);
    g_nPending = 0;
    g_fSending = FALSE;
}

static void CALLBACK WinEventProc(HWINEVENTHOOK hHook, DWORD dwEvent, HWND hwnd, LONG idObject,
                                  LONG idChild, DWORD dwEventThread, DWORD dwmsEventTime)
{
    (void)hHook;
    (void)dwEventThread;
    (void)dwmsEventTime;

    if (dwEvent != EVENT_OBJECT_CREATE || idObject != OBJID_WINDOW ||
        idChild != CHILDID_SELF || !hwnd)
        return;

    DWORD dwPid = 0;
    if (!GetWindowThreadProcessId(hwnd, &dwPid) || dwPid == 0)
        return;

    HANDLE hProcess = OpenProcessForQuery(dwPid);
    if (!hProcess)
        return;

    ProcKey key;
    char szPath[HIST_PATH_MAX];
    BOOL fReport = FALSE;
    if (GetProcessKey(hProcess, dwPid, &key) &&
        !IsKeyIn(g_rgPresent, g_nPresent, &key) &&
        !IsKeyIn(g_rgReported, g_nReported, &key)) {
        /* Remembered before sending: the bar may pump while it handles the report. */
        RememberReported(&key);
        fReport = GetProcessPath(hProcess, szPath);
    }
    CloseHandle(hProcess);

    if (fReport)
        ReportProgram(szPath);
}

extern "C" __declspec(dllexport) void WINAPI TaskHookInit(HWND hwndBar)
{
    /* A second call only sends later reports to the window it names. */
    g_hwndBar = hwndBar;
    if (g_hHook)
        return;

    LoadPathFunctions();
    g_nReported = 0;
    g_iReportedNext = 0;
    g_nPending = 0;
    SeedPresentProcesses();

    /* Wine sends only EVENT_OBJECT_CREATE and EVENT_OBJECT_FOCUS; creation is the one that
       means a program has started. */
    g_hHook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, NULL, WinEventProc,
                              0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

extern "C" __declspec(dllexport) void WINAPI TaskHookTerm(void)
{
    if (g_hHook) {
        UnhookWinEvent(g_hHook);
        g_hHook = NULL;
    }
    g_hwndBar = NULL;
    g_nPending = 0;
    g_lpfnQueryFullProcessImageName = NULL;
    g_lpfnGetModuleFileNameEx = NULL;
    if (g_hPsapi) {
        FreeLibrary(g_hPsapi);
        g_hPsapi = NULL;
    }
}

extern "C" __declspec(dllexport) void WINAPI GetHistFilename(LPSTR lpBuffer)
{
    if (lpBuffer)
        lstrcpynA(lpBuffer, g_szHist, HIST_PATH_MAX);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDll, DWORD dwReason, LPVOID lpReserved)
{
    (void)hinstDll;
    (void)dwReason;
    (void)lpReserved;
    return TRUE;
}
