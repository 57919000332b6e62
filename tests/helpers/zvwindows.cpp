// zvwindows.exe: a program with the top-level windows a test asks for, so the bar's task
// section has windows of another process to list. The program's icon (zvwindows.rc) is one
// solid colour, ZVWINDOWS_RGB; it is also every window's class icon and the dialog's own
// (WM_SETICON), so a test finds the task buttons of these windows by that colour whichever
// icon the bar takes. Usage:
//   zvwindows [-ready FILE] [-ms MS] WINDOW...
// where each WINDOW is one of
//   -w CLASS TITLE             a shown top-level window (an empty TITLE: untitled)
//   -m CLASS TITLE             the same, minimised
//   -d TITLE                   a dialog box ("#32770") without an owner
//   -n COUNT CLASS TITLE       COUNT shown windows titled "TITLE 1" ... "TITLE COUNT"
// Windows are created in that order, each later one above the earlier ones, at the screen's
// left, away from the bar at the right edge; none is activated. Once all are shown, FILE
// (given by -ready) is written through "FILE.tmp", one line per window:
// "hwnd=<decimal> class=<name>". The program ends when one of its windows gets WM_CLOSE, or
// after MS milliseconds (default 60000).
//   zvwindows -query CLASS
// prints "iconic=<0|1> visible=<0|1>" of the first top-level window of CLASS (another
// process's too); exit code 0, or 1 when there is none.
// Exit code 2 for a bad command line or a window that could not be made.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zvwindows.h"

#define ZVW_MAX_WINDOWS  128
#define ZVW_MAX_CLASSES  16
#define ZVW_DEFAULT_MS   60000
#define ZVW_X            40
#define ZVW_Y            40
#define ZVW_CX           240
#define ZVW_CY           120

static HINSTANCE g_hinst;
static HWND      g_ahwnd[ZVW_MAX_WINDOWS];
static char      g_aszClass[ZVW_MAX_WINDOWS][64];
static int       g_nWindows;

// The program's icon, shared by every window (a shared icon: never destroyed).
static HICON ProgramIcon(void)
{
    return LoadIconA(g_hinst, MAKEINTRESOURCEA(ZVWINDOWS_ICON));
}

static LRESULT CALLBACK WindowsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static INT_PTR CALLBACK WindowsDlgProc(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

static BOOL RegisterWindowClass(LPCSTR lpClass)
{
    WNDCLASSA wc;
    if (GetClassInfoA(g_hinst, lpClass, &wc))
        return TRUE;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = WindowsWndProc;
    wc.hInstance = g_hinst;
    wc.hIcon = ProgramIcon();
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = lpClass;
    return wc.hIcon != NULL && RegisterClassA(&wc) != 0;
}

static void Remember(HWND hwnd, LPCSTR lpClass)
{
    g_ahwnd[g_nWindows] = hwnd;
    lstrcpynA(g_aszClass[g_nWindows], lpClass, sizeof(g_aszClass[0]));
    g_nWindows++;
}

static void NextPlace(int* px, int* py)
{
    *px = ZVW_X + (g_nWindows % 40) * 8;
    *py = ZVW_Y + (g_nWindows % 40) * 8;
}

static BOOL MakeWindow(LPCSTR lpClass, LPCSTR lpTitle, int nShow)
{
    if (g_nWindows >= ZVW_MAX_WINDOWS || !RegisterWindowClass(lpClass))
        return FALSE;
    int x, y;
    NextPlace(&x, &y);
    HWND hwnd = CreateWindowExA(0, lpClass, lpTitle, WS_OVERLAPPEDWINDOW, x, y, ZVW_CX, ZVW_CY,
                                NULL, NULL, g_hinst, NULL);
    if (hwnd == NULL)
        return FALSE;
    ShowWindow(hwnd, nShow);
    UpdateWindow(hwnd);
    Remember(hwnd, lpClass);
    return TRUE;
}

// A dialog box from a template in memory: an empty one with a caption, no owner.
static BOOL MakeDialog(LPCSTR lpTitle)
{
    if (g_nWindows >= ZVW_MAX_WINDOWS)
        return FALSE;
    WORD awTemplate[128];
    ZeroMemory(awTemplate, sizeof(awTemplate));
    DLGTEMPLATE* lpdt = (DLGTEMPLATE*)awTemplate;
    lpdt->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    lpdt->cdit = 0;
    lpdt->x = 10;
    lpdt->y = 10;
    lpdt->cx = 120;
    lpdt->cy = 50;
    WORD* pw = (WORD*)(lpdt + 1);
    *pw++ = 0;      // no menu
    *pw++ = 0;      // the dialog class
    int cch = MultiByteToWideChar(CP_ACP, 0, lpTitle, -1, (LPWSTR)pw, 64);
    if (cch <= 0)
        return FALSE;
    HWND hwnd = CreateDialogIndirectParamA(g_hinst, lpdt, NULL, WindowsDlgProc, 0);
    if (hwnd == NULL)
        return FALSE;
    int x, y;
    NextPlace(&x, &y);
    SetWindowPos(hwnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HICON hIcon = ProgramIcon();
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, (LPARAM)hIcon);
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, (LPARAM)hIcon);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    char szClass[64];
    GetClassNameA(hwnd, szClass, sizeof(szClass));
    Remember(hwnd, szClass);
    return TRUE;
}

static void WriteReady(LPCSTR lpFile)
{
    char szTmp[MAX_PATH + 8];
    snprintf(szTmp, sizeof(szTmp), "%s.tmp", lpFile);
    FILE* pf = fopen(szTmp, "wb");
    if (pf == NULL)
        return;
    for (int i = 0; i < g_nWindows; i++)
        fprintf(pf, "hwnd=%lu class=%s\r\n", (unsigned long)(ULONG_PTR)g_ahwnd[i], g_aszClass[i]);
    BOOL fOk = fclose(pf) == 0;
    if (!fOk || !MoveFileExA(szTmp, lpFile, MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(szTmp);
}

static int Query(LPCSTR lpClass)
{
    HWND hwnd = FindWindowA(lpClass, NULL);
    if (hwnd == NULL)
        return 1;
    printf("iconic=%d visible=%d\n", IsIconic(hwnd) ? 1 : 0, IsWindowVisible(hwnd) ? 1 : 0);
    return 0;
}

static int Usage(void)
{
    fprintf(stderr, "usage: zvwindows [-ready FILE] [-ms MS] {-w|-m CLASS TITLE | -d TITLE | "
                    "-n COUNT CLASS TITLE}...\n"
                    "       zvwindows -query CLASS\n");
    return 2;
}

int main(int argc, char** argv)
{
    g_hinst = GetModuleHandleA(NULL);
    if (argc == 3 && strcmp(argv[1], "-query") == 0)
        return Query(argv[2]);

    LPCSTR lpReady = NULL;
    DWORD dwMs = ZVW_DEFAULT_MS;
    for (int i = 1; i < argc; i++) {
        LPCSTR lpOpt = argv[i];
        int nLeft = argc - i - 1;
        if (strcmp(lpOpt, "-ready") == 0 && nLeft >= 1) {
            lpReady = argv[++i];
        } else if (strcmp(lpOpt, "-ms") == 0 && nLeft >= 1) {
            dwMs = strtoul(argv[++i], NULL, 10);
        } else if ((strcmp(lpOpt, "-w") == 0 || strcmp(lpOpt, "-m") == 0) && nLeft >= 2) {
            if (!MakeWindow(argv[i + 1], argv[i + 2],
                            lpOpt[1] == 'm' ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE)) {
                fprintf(stderr, "zvwindows: cannot make window %s\n", argv[i + 1]);
                return 2;
            }
            i += 2;
        } else if (strcmp(lpOpt, "-d") == 0 && nLeft >= 1) {
            if (!MakeDialog(argv[i + 1])) {
                fprintf(stderr, "zvwindows: cannot make the dialog box\n");
                return 2;
            }
            i += 1;
        } else if (strcmp(lpOpt, "-n") == 0 && nLeft >= 3) {
            int nCount = atoi(argv[i + 1]);
            if (nCount <= 0)
                return Usage();
            for (int n = 1; n <= nCount; n++) {
                char szTitle[128];
                snprintf(szTitle, sizeof(szTitle), "%s %d", argv[i + 3], n);
                if (!MakeWindow(argv[i + 2], szTitle, SW_SHOWNOACTIVATE)) {
                    fprintf(stderr, "zvwindows: cannot make window %d of %s\n", n, argv[i + 2]);
                    return 2;
                }
            }
            i += 3;
        } else {
            return Usage();
        }
    }
    if (g_nWindows == 0)
        return Usage();

    // The messages of creating and showing are handled before the file says all is ready.
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (lpReady != NULL)
        WriteReady(lpReady);
    // A thread timer: it comes to this loop whatever kind of window came first.
    UINT_PTR idTimer = SetTimer(NULL, 0, dwMs, NULL);
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == NULL && msg.wParam == idTimer)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
