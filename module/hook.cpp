/* Hook half of the resource and hook module: tells the bar which programs get started on the
   desktop, by the bar or by anyone else, so it can keep its history.

   A win-event hook out of context sees every window created by any process, 32- or 64-bit,
   and needs no shared data section: the callbacks run on the thread that installed the hook
   (the bar's thread, while it pumps messages), so reporting is a plain SendMessage to the bar.
   Detection is keyed on the process, not on its windows: many programs create dozens, but
   each program is reported once. A process is identified by its id and its creation time, so
   a new process that happens to get the id of an old one is still reported.

   Only programs the user can see count: a process is reported when it shows a visible
   top-level window that has no owner. Helpers and background programs that make only hidden,
   message-only, child or owned windows never reach the history. Windows sends
   EVENT_OBJECT_SHOW when a window appears, which answers at once; Wine 8 sends only
   EVENT_OBJECT_CREATE and EVENT_OBJECT_FOCUS, and a window is rarely visible yet when its
   creation is seen. So every top-level window a new process creates becomes a candidate, and
   a thread timer looks again at the candidates until each is shown, destroyed or too old. */

#include <windows.h>
#include <tlhelp32.h>

#include "resource.h"

typedef BOOL (WINAPI *QUERYFULLPROCESSIMAGENAMEA)(HANDLE, DWORD, LPSTR, PDWORD);
typedef DWORD (WINAPI *GETMODULEFILENAMEEXA)(HANDLE, HMODULE, LPSTR, DWORD);
typedef BOOL (WINAPI *ENUMPROCESSES)(DWORD*, DWORD, DWORD*);

#ifndef PROCESS_QUERY_LIMITED_INFORMATION
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#endif

#define REPORTED_MAX       512   /* processes already reported, oldest forgotten first */
#define PRESENT_MAX        1024  /* processes running when the hook was installed */
#define PENDING_MAX        8     /* programs seen while the bar was still handling a report */
#define CANDIDATE_MAX      64    /* windows watched until shown, oldest dropped first */
#define CANDIDATE_WAIT_MS  30000 /* how long a window may stay hidden and still count */
#define CANDIDATE_FIRST_MS 20    /* the first look after a new candidate */
#define CANDIDATE_CHECK_MS 100   /* how often candidates are looked at after that */

struct ProcKey {
    DWORD    dwPid;
    FILETIME ftCreate;
};

struct PendingReport {
    char szPath[ZV_HOOK_NAME_SIZE];
};

/* A top-level window of a process not yet reported, not yet seen shown. */
struct Candidate {
    HWND    hwnd;
    ProcKey key;
    DWORD   dwCreated;   /* GetTickCount when its creation was seen */
};

/* Hook state. Only the bar's thread touches it: out-of-context callbacks arrive there. */
static HWINEVENTHOOK g_hHook;
static HWND          g_hwndBar;
static char          g_szHist[ZV_HOOK_NAME_SIZE];     /* what GetHistFilename hands out */

static ProcKey       g_rgReported[REPORTED_MAX];  /* ring */
static int           g_nReported;
static int           g_iReportedNext;

/* The processes running when the hook was installed: their ids, and that moment. Kept apart
   from the ring so a busy desktop cannot push them out and have a program that was already
   running reported when it opens a window. */
static DWORD         g_rgPresent[PRESENT_MAX];
static int           g_nPresent;
static FILETIME      g_ftInstalled;

/* SendMessage to the bar may pump (a message box, say) and bring more callbacks while the
   bar has not yet read the name: those reports wait here until the first one returns. */
static PendingReport g_rgPending[PENDING_MAX];
static int           g_nPending;
static BOOL          g_fSending;

/* In the order they were created. The timer runs only while there are any. */
static Candidate     g_rgCandidates[CANDIDATE_MAX];
static int           g_nCandidates;
static UINT_PTR      g_idCheckTimer;
static UINT          g_uCheckMs;                  /* its period */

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
    /* From the system folder by its full path: the module runs inside other programs too,
       whose current folder may hold anything. */
    char szPsapi[MAX_PATH];
    UINT cch = GetSystemDirectoryA(szPsapi, MAX_PATH);
    if (cch == 0 || cch + sizeof("\\psapi.dll") > MAX_PATH)
        return;
    lstrcpynA(szPsapi + cch, "\\psapi.dll", MAX_PATH - cch);
    g_hPsapi = LoadLibraryA(szPsapi);
    if (g_hPsapi)
        g_lpfnGetModuleFileNameEx = (GETMODULEFILENAMEEXA)(void (*)(void))
            GetProcAddress(g_hPsapi, "GetModuleFileNameExA");
}

/* One of the processes running at installation: its id was listed then, and it was created
   no later (a process that got a listed id afterwards was created after it). */
static BOOL WasPresent(const ProcKey *pKey)
{
    if (CompareFileTime(&pKey->ftCreate, &g_ftInstalled) > 0)
        return FALSE;
    for (int i = 0; i < g_nPresent; i++)
        if (g_rgPresent[i] == pKey->dwPid)
            return TRUE;
    return FALSE;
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

/* Fills lpszPath (ZV_HOOK_NAME_SIZE bytes) with the full path of the program's image. A path that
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
    if (szPath[0] == '\0' || lstrlenA(szPath) >= ZV_HOOK_NAME_SIZE)
        return FALSE;
    lstrcpynA(lpszPath, szPath, ZV_HOOK_NAME_SIZE);
    return TRUE;
}

/* Notes the moment, then the ids of the processes running: one question to the system
   (K32EnumProcesses, Windows 7 on), or a walk through a process snapshot before that. Reading
   each process's creation time here instead took three questions per process. */
static void SeedPresentProcesses(void)
{
    g_nPresent = 0;
    GetSystemTimeAsFileTime(&g_ftInstalled);

    HMODULE hKernel = GetModuleHandleA("kernel32.dll");
    ENUMPROCESSES lpfnEnum = hKernel ? (ENUMPROCESSES)(void (*)(void))
                                       GetProcAddress(hKernel, "K32EnumProcesses") : NULL;
    DWORD cb = 0;
    if (lpfnEnum && lpfnEnum(g_rgPresent, sizeof(g_rgPresent), &cb)) {
        g_nPresent = (int)(cb / sizeof(DWORD));
        return;
    }

    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof(pe);
    for (BOOL fMore = Process32First(hSnap, &pe); fMore && g_nPresent < PRESENT_MAX;
         fMore = Process32Next(hSnap, &pe))
        g_rgPresent[g_nPresent++] = pe.th32ProcessID;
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
            lstrcpynA(g_rgPending[g_nPending++].szPath, lpszPath, ZV_HOOK_NAME_SIZE);
        return;
    }

    g_fSending = TRUE;
    SendReport(lpszPath);
    for (int i = 0; i < g_nPending; i++)
        SendReport(g_rgPending[i].szPath);
    g_nPending = 0;
    g_fSending = FALSE;
}

/* A window of the desktop itself: not a child, and not message-only (whose parent is the
   message window, not the desktop). */
static BOOL IsTopLevelWindow(HWND hwnd)
{
    return GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow();
}

/* The kind of window that makes its program count: one the user can see and switch to. */
static BOOL IsShownMainWindow(HWND hwnd)
{
    return IsWindowVisible(hwnd) && IsTopLevelWindow(hwnd) && GetWindow(hwnd, GW_OWNER) == NULL;
}

/* The process of a window, when it is one that may still be reported. */
static BOOL GetNewProcessKey(HWND hwnd, ProcKey *pKey)
{
    DWORD dwPid = 0;
    if (!GetWindowThreadProcessId(hwnd, &dwPid) || dwPid == 0)
        return FALSE;

    HANDLE hProcess = OpenProcessForQuery(dwPid);
    if (!hProcess)
        return FALSE;
    BOOL fNew = GetProcessKey(hProcess, dwPid, pKey) &&
                !WasPresent(pKey) &&
                !IsKeyIn(g_rgReported, g_nReported, pKey);
    CloseHandle(hProcess);
    return fNew;
}

static void DropCandidate(int i)
{
    g_nCandidates--;
    MoveMemory(&g_rgCandidates[i], &g_rgCandidates[i + 1],
               (g_nCandidates - i) * sizeof(g_rgCandidates[0]));
}

static void DropCandidatesOf(const ProcKey *pKey)
{
    for (int i = g_nCandidates - 1; i >= 0; i--)
        if (KeysEqual(&g_rgCandidates[i].key, pKey))
            DropCandidate(i);
}

static void DropCandidateWindow(HWND hwnd)
{
    for (int i = g_nCandidates - 1; i >= 0; i--)
        if (g_rgCandidates[i].hwnd == hwnd)
            DropCandidate(i);
}

static void StopCheckTimer(void)
{
    if (g_idCheckTimer) {
        KillTimer(NULL, g_idCheckTimer);
        g_idCheckTimer = 0;
    }
    g_uCheckMs = 0;
}

static void CALLBACK CheckTimerProc(HWND hwnd, UINT msg, UINT_PTR idEvent, DWORD dwTime);

/* A thread timer: it fires on this thread, the one the win-event callbacks run on. */
static void StartCheckTimer(UINT uMs)
{
    if (g_idCheckTimer && g_uCheckMs == uMs)
        return;
    StopCheckTimer();
    g_idCheckTimer = SetTimer(NULL, 0, uMs, CheckTimerProc);
    if (g_idCheckTimer)
        g_uCheckMs = uMs;
}

static void AddCandidate(HWND hwnd, const ProcKey *pKey)
{
    DropCandidateWindow(hwnd);
    if (g_nCandidates == CANDIDATE_MAX)
        DropCandidate(0);
    Candidate *pCand = &g_rgCandidates[g_nCandidates++];
    pCand->hwnd = hwnd;
    pCand->key = *pKey;
    pCand->dwCreated = GetTickCount();

    /* Most programs show their window just after creating it, a little after its creation
       is seen here: look again soon, then at the slower pace. Windows created while the
       early look is due do not put it off, so a stream of them cannot starve the checks. */
    StartCheckTimer(CANDIDATE_FIRST_MS);
}

/* Reports the process of a window that has just been seen shown. The state is brought up to
   date before sending: the bar may pump while it handles the report, and callbacks that come
   meanwhile must find the process reported and its candidates gone. */
static void ReportProcess(const ProcKey *pKey)
{
    ProcKey keyNow;
    char szPath[ZV_HOOK_NAME_SIZE];
    BOOL fReport = FALSE;

    DropCandidatesOf(pKey);
    HANDLE hProcess = OpenProcessForQuery(pKey->dwPid);
    if (!hProcess)
        return;
    /* The same id with another creation time is another process, which has its own windows. */
    if (GetProcessKey(hProcess, pKey->dwPid, &keyNow) && KeysEqual(&keyNow, pKey) &&
        !IsKeyIn(g_rgReported, g_nReported, pKey)) {
        RememberReported(pKey);
        fReport = GetProcessPath(hProcess, szPath);
    }
    CloseHandle(hProcess);

    if (fReport)
        ReportProgram(szPath);
}

/* Looks at every candidate again: a destroyed or too old one goes, a shown one reports its
   process. Wine sends no EVENT_OBJECT_SHOW, so this is how a window shown after its creation
   is noticed there. */
static void CheckCandidates(void)
{
    int i = 0;
    while (i < g_nCandidates) {
        const Candidate *pCand = &g_rgCandidates[i];
        if (!IsWindow(pCand->hwnd) || GetTickCount() - pCand->dwCreated > CANDIDATE_WAIT_MS) {
            DropCandidate(i);
            continue;
        }
        DWORD dwPid = 0;
        GetWindowThreadProcessId(pCand->hwnd, &dwPid);
        if (dwPid != pCand->key.dwPid) {
            /* The handle now names a window of another process. */
            DropCandidate(i);
            continue;
        }
        if (!IsShownMainWindow(pCand->hwnd)) {
            i++;
            continue;
        }
        ProcKey key = pCand->key;
        ReportProcess(&key);
        /* The table may have changed while the bar had the report: start again. Each pass
           through here takes at least this process's candidates away. */
        i = 0;
    }
    if (g_nCandidates == 0)
        StopCheckTimer();
}

static void CALLBACK CheckTimerProc(HWND hwnd, UINT msg, UINT_PTR idEvent, DWORD dwTime)
{
    (void)hwnd;
    (void)msg;
    (void)idEvent;
    (void)dwTime;

    if (!g_hHook)
        return;
    /* A candidate added while the bar had a report asked for an early look of its own. */
    UINT uMsBefore = g_uCheckMs;
    CheckCandidates();
    if (g_nCandidates > 0 && g_uCheckMs == uMsBefore)
        StartCheckTimer(CANDIDATE_CHECK_MS);
}

static void OnWindowCreated(HWND hwnd)
{
    ProcKey key;
    if (!IsTopLevelWindow(hwnd) || !GetNewProcessKey(hwnd, &key))
        return;
    /* Out-of-context events come late: the window may be showing already. */
    if (IsShownMainWindow(hwnd))
        ReportProcess(&key);
    else
        AddCandidate(hwnd, &key);
}

/* A window shown, or one that got the focus: its top-level window may be the first one of a
   process to show, candidate or not (a window that stayed hidden too long to be watched still
   counts when it shows later). */
static void OnWindowShown(HWND hwnd)
{
    ProcKey key;
    HWND hwndRoot = GetAncestor(hwnd, GA_ROOT);
    if (hwndRoot && IsShownMainWindow(hwndRoot) && GetNewProcessKey(hwndRoot, &key))
        ReportProcess(&key);
}

static void CALLBACK WinEventProc(HWINEVENTHOOK hHook, DWORD dwEvent, HWND hwnd, LONG idObject,
                                  LONG idChild, DWORD dwEventThread, DWORD dwmsEventTime)
{
    (void)hHook;
    (void)dwEventThread;
    (void)dwmsEventTime;

    if (!hwnd)
        return;
    switch (dwEvent) {
    case EVENT_OBJECT_CREATE:
        if (idObject == OBJID_WINDOW && idChild == CHILDID_SELF)
            OnWindowCreated(hwnd);
        break;
    case EVENT_OBJECT_DESTROY:
        if (idObject == OBJID_WINDOW && idChild == CHILDID_SELF)
            DropCandidateWindow(hwnd);
        break;
    case EVENT_OBJECT_SHOW:
        if (idObject == OBJID_WINDOW && idChild == CHILDID_SELF)
            OnWindowShown(hwnd);
        break;
    case EVENT_OBJECT_FOCUS:
        /* Windows names the focused object as the client area or an item in it. */
        OnWindowShown(hwnd);
        break;
    }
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
    g_nCandidates = 0;
    SeedPresentProcesses();

    /* From creation to focus: creation and focus are all Wine 8 sends, showing is what
       Windows sends when a window appears, destruction lets a watched window go early. */
    g_hHook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_FOCUS, NULL, WinEventProc,
                              0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

extern "C" __declspec(dllexport) void WINAPI TaskHookTerm(void)
{
    if (g_hHook) {
        UnhookWinEvent(g_hHook);
        g_hHook = NULL;
    }
    StopCheckTimer();
    g_nCandidates = 0;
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
        lstrcpynA(lpBuffer, g_szHist, ZV_HOOK_NAME_SIZE);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDll, DWORD dwReason, LPVOID lpReserved)
{
    (void)hinstDll;
    (void)dwReason;
    (void)lpReserved;
    return TRUE;
}
