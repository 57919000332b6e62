/* zvprobe.exe: a program the tests start. It records how it was started, opens a small window
   shown the way it was asked to be, and waits.

   Start record: written once the first window exists and has been shown, to the file named by
   ZVPROBE_OUT (nothing is written without it). It is written to "<name>.tmp" first and then
   moved over <name>, so a reader that finds the file finds it complete. One "key=value" line
   each, CRLF, in this order:
       cmdline=<GetCommandLineA, as is>
       cwd=<GetCurrentDirectoryA>
       useshowwindow=<1 if STARTUPINFO has STARTF_USESHOWWINDOW, else 0>
       showwindow=<STARTUPINFO.wShowWindow, decimal>
       module=<GetModuleFileNameW(NULL), in UTF-8>
       pid=<process id, decimal>
       hwnd=<first window, decimal; 0 if it could not be created>
       cmdshow=<the show command WinMain got, decimal>
       state=<hidden|minimized|maximized|normal: the first window once shown>
       title=<STARTUPINFO.lpTitle; empty when there is none>

   Start log: when ZVPROBE_LOG names a file, every probe appends one line to it just before it
   writes its start record (so a reader that finds the record finds this start logged):
       pid=<process id, decimal> cmdline=<GetCommandLineA, as is>
   CRLF, written with one append, so probes started together do not mix their lines. A test
   counts the lines to know how many probes were started.

   Windows: class "ZvProbeClass", title "zvprobe", at (100,100), 160 by 100, away from the right
   edge of the screen where the bar sits. WM_ZVPROBE_NEWWINDOW (WM_USER + 1) posted to any of
   them opens one more ordinary top-level window, shown without activating (for tests that
   watch window creation).

   First window: an ordinary top-level window, unless ZVPROBE_MODE asks for another kind (for
   tests of what counts as a program the user started):
       message  a message-only window (parent HWND_MESSAGE)
       owned    a top-level window owned by another probe window that is never shown
       child    a child window of the window whose handle (decimal) is in ZVPROBE_PARENT,
                usually one of the test's own, the way a helper process puts its window into
                another program's; an ordinary window when ZVPROBE_PARENT names no window
   Whatever the kind, it is the one shown with WinMain's show command and named in the record.

   Ends with exit code 0 when any of its windows gets WM_CLOSE, or after ZVPROBE_MS
   milliseconds (default 10000). zvprobe.h names all of this for the tests.

   zvplain.exe is this program built without zvprobe.rc: the same behaviour from a windows
   program that has no icon at all. */

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include "zvprobe.h"

#define IDT_PROBE_TIMEOUT  1
#define PROBE_DEFAULT_MS   10000
#define PROBE_X            100
#define PROBE_Y            100
#define PROBE_CX           160
#define PROBE_CY           100
#define PROBE_STEP         20    /* offset of each further window */

static HINSTANCE g_hinst;
static int       g_nWindows;

static HWND CreateProbeWindowIn(HWND hwndParent, DWORD dwStyle)
{
    int nOffset = (g_nWindows % 8) * PROBE_STEP;
    HWND hwnd = CreateWindowExA(0, ZVPROBE_CLASS, ZVPROBE_TITLE, dwStyle,
                                PROBE_X + nOffset, PROBE_Y + nOffset, PROBE_CX, PROBE_CY,
                                hwndParent, NULL, g_hinst, NULL);
    if (hwnd)
        g_nWindows++;
    return hwnd;
}

static HWND CreateProbeWindow(void)
{
    return CreateProbeWindowIn(NULL, WS_OVERLAPPEDWINDOW);
}

/* The first window, of the kind ZVPROBE_MODE names. */
static HWND CreateFirstWindow(void)
{
    char szMode[32];
    DWORD cch = GetEnvironmentVariableA(ZVPROBE_ENV_MODE, szMode, sizeof(szMode));
    if (cch == 0 || cch >= sizeof(szMode))
        return CreateProbeWindow();

    if (lstrcmpiA(szMode, ZVPROBE_MODE_MESSAGE) == 0)
        return CreateProbeWindowIn(HWND_MESSAGE, WS_OVERLAPPEDWINDOW);
    if (lstrcmpiA(szMode, ZVPROBE_MODE_OWNED) == 0) {
        /* The owner stays hidden for the probe's life. */
        HWND hwndOwner = CreateProbeWindow();
        return hwndOwner ? CreateProbeWindowIn(hwndOwner, WS_OVERLAPPEDWINDOW) : NULL;
    }
    if (lstrcmpiA(szMode, ZVPROBE_MODE_CHILD) == 0) {
        char szParent[32];
        cch = GetEnvironmentVariableA(ZVPROBE_ENV_PARENT, szParent, sizeof(szParent));
        HWND hwndParent = cch > 0 && cch < sizeof(szParent)
            ? (HWND)(ULONG_PTR)strtoul(szParent, NULL, 10) : NULL;
        if (hwndParent && IsWindow(hwndParent))
            return CreateProbeWindowIn(hwndParent, WS_CHILD | WS_BORDER);
    }
    return CreateProbeWindow();
}

static LRESULT CALLBACK ProbeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ZVPROBE_NEWWINDOW: {
        HWND hwndNew = CreateProbeWindow();
        if (hwndNew)
            ShowWindow(hwndNew, SW_SHOWNOACTIVATE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == IDT_PROBE_TIMEOUT) {
            PostQuitMessage(0);
            return 0;
        }
        break;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static const char *DescribeState(HWND hwnd)
{
    if (!hwnd || !IsWindowVisible(hwnd))
        return "hidden";
    if (IsIconic(hwnd))
        return "minimized";
    if (IsZoomed(hwnd))
        return "maximized";
    return "normal";
}

static void WriteStartRecord(HWND hwnd, int nCmdShow)
{
    char szOut[MAX_PATH];
    DWORD cch = GetEnvironmentVariableA(ZVPROBE_ENV_OUT, szOut, sizeof(szOut));
    if (cch == 0 || cch >= sizeof(szOut))
        return;

    char szTmp[MAX_PATH + 8];
    snprintf(szTmp, sizeof(szTmp), "%s.tmp", szOut);

    char szCwd[MAX_PATH];
    cch = GetCurrentDirectoryA(sizeof(szCwd), szCwd);
    if (cch == 0 || cch >= sizeof(szCwd))
        szCwd[0] = '\0';

    // Its own name in UTF-8, whatever this program's code page: a probe copied to a name the
    // code page cannot hold still tells it.
    WCHAR szModuleW[MAX_PATH];
    char szModule[3 * MAX_PATH];
    cch = GetModuleFileNameW(NULL, szModuleW, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH ||
        WideCharToMultiByte(CP_UTF8, 0, szModuleW, -1, szModule, sizeof(szModule), NULL, NULL) == 0)
        szModule[0] = '\0';

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    GetStartupInfoA(&si);

    FILE *pf = fopen(szTmp, "wb");
    if (!pf)
        return;
    fprintf(pf, ZVPROBE_KEY_CMDLINE "=%s\r\n", GetCommandLineA());
    fprintf(pf, ZVPROBE_KEY_CWD "=%s\r\n", szCwd);
    fprintf(pf, ZVPROBE_KEY_USESHOW "=%d\r\n", (si.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0);
    fprintf(pf, ZVPROBE_KEY_SHOW "=%u\r\n", (unsigned)si.wShowWindow);
    fprintf(pf, ZVPROBE_KEY_MODULE "=%s\r\n", szModule);
    fprintf(pf, ZVPROBE_KEY_PID "=%lu\r\n", (unsigned long)GetCurrentProcessId());
    fprintf(pf, ZVPROBE_KEY_HWND "=%lu\r\n", (unsigned long)(ULONG_PTR)hwnd);
    fprintf(pf, ZVPROBE_KEY_CMDSHOW "=%d\r\n", nCmdShow);
    fprintf(pf, ZVPROBE_KEY_STATE "=%s\r\n", DescribeState(hwnd));
    fprintf(pf, "title=%s\r\n", si.lpTitle ? si.lpTitle : "");
    BOOL fOk = fclose(pf) == 0;

    if (!fOk || !MoveFileExA(szTmp, szOut, MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(szTmp);
}

static void AppendStartLog(void)
{
    char szLog[MAX_PATH];
    DWORD cch = GetEnvironmentVariableA(ZVPROBE_ENV_LOG, szLog, sizeof(szLog));
    if (cch == 0 || cch >= sizeof(szLog))
        return;

    char szLine[MAX_PATH + 1024];
    int n = snprintf(szLine, sizeof(szLine), ZVPROBE_KEY_PID "=%lu " ZVPROBE_KEY_CMDLINE "=%s\r\n",
                     (unsigned long)GetCurrentProcessId(), GetCommandLineA());
    if (n < 0)
        return;
    if (n >= (int)sizeof(szLine)) {
        /* A command line too long for the buffer: keep its start, still one whole line. */
        n = (int)sizeof(szLine) - 1;
        szLine[n - 2] = '\r';
        szLine[n - 1] = '\n';
    }

    /* FILE_APPEND_DATA alone: every write goes to the end of the file as one piece. */
    HANDLE hFile = CreateFileA(szLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD cbWritten = 0;
    WriteFile(hFile, szLine, (DWORD)n, &cbWritten, NULL);
    CloseHandle(hFile);
}

static UINT GetLifetime(void)
{
    char szMs[32];
    DWORD cch = GetEnvironmentVariableA(ZVPROBE_ENV_MS, szMs, sizeof(szMs));
    if (cch == 0 || cch >= sizeof(szMs))
        return PROBE_DEFAULT_MS;
    long nMs = strtol(szMs, NULL, 10);
    return nMs > 0 ? (UINT)nMs : PROBE_DEFAULT_MS;
}

int WINAPI WinMain(HINSTANCE hinst, HINSTANCE hinstPrev, LPSTR lpszCmdLine, int nCmdShow)
{
    (void)hinstPrev;
    (void)lpszCmdLine;

    g_hinst = hinst;

    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = ProbeWndProc;
    wc.hInstance = hinst;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = ZVPROBE_CLASS;
    RegisterClassA(&wc);

    /* The runtime hands WinMain the starter's wShowWindow when STARTF_USESHOWWINDOW is set and
       SW_SHOWDEFAULT otherwise. Showing with that works everywhere; ShowWindow(SW_SHOWDEFAULT)
       alone would not, as Wine 8 takes it for SW_SHOWNORMAL and never looks at STARTUPINFO. */
    HWND hwnd = CreateFirstWindow();
    if (hwnd)
        ShowWindow(hwnd, nCmdShow);
    AppendStartLog();
    WriteStartRecord(hwnd, nCmdShow);

    UINT uMs = GetLifetime();
    UINT_PTR idTimer = SetTimer(hwnd, IDT_PROBE_TIMEOUT, uMs, NULL);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        /* Without a window the timer is the thread's own and comes with no window. */
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == idTimer)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
