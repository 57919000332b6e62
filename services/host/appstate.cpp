// The process-wide state every part shares, and the small services used everywhere: the
// warning sound, the module's message boxes, one dialog of the bar at a time, and the logo
// window's status line.
#include "services/host/host.h"
#include "pure/layout.h"
#include "resource.h"
#include <string>

APPSTATE App;
GLOBALALLOCPROC g_lpfnBufferAlloc = GlobalAlloc;
MESSAGEBEEPPROC g_lpfnMessageBeep = MessageBeep;

void WarningBeep(void)
{
    g_lpfnMessageBeep(0);
}

void ResetAppState(void)
{
    ZeroMemory(&App, sizeof(App));
}

typedef UINT (WINAPI *GETDPIFORWINDOWPROC)(HWND);
typedef HANDLE (WINAPI *GETTHREADDPIAWARENESSCONTEXTPROC)(void);
typedef int (WINAPI *GETAWARENESSFROMDPIAWARENESSCONTEXTPROC)(HANDLE);

#define ZV_PER_MONITOR_AWARE 2     // DPI_AWARENESS_PER_MONITOR_AWARE

// Whether this thread draws for each monitor's own DPI (Windows 10 1607 on, when declared).
static BOOL IsPerMonitorAware(void)
{
    HMODULE hUser = GetModuleHandleA("user32.dll");
    GETTHREADDPIAWARENESSCONTEXTPROC lpfnContext = (GETTHREADDPIAWARENESSCONTEXTPROC)(void*)
        GetProcAddress(hUser, "GetThreadDpiAwarenessContext");
    GETAWARENESSFROMDPIAWARENESSCONTEXTPROC lpfnAwareness = (GETAWARENESSFROMDPIAWARENESSCONTEXTPROC)(void*)
        GetProcAddress(hUser, "GetAwarenessFromDpiAwarenessContext");
    return lpfnContext != NULL && lpfnAwareness != NULL &&
           lpfnAwareness(lpfnContext()) == ZV_PER_MONITOR_AWARE;
}

int BarDpi(void)
{
    if (App.nDpi > 0)
        return App.nDpi;
    UINT uDpi = 0;
    GETDPIFORWINDOWPROC lpfnForWindow = (GETDPIFORWINDOWPROC)(void*)GetProcAddress(
        GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    if (App.hwndBar != NULL && lpfnForWindow != NULL && IsPerMonitorAware())
        uDpi = lpfnForWindow(App.hwndBar);
    if (uDpi == 0) {
        HDC hdc = GetDC(NULL);
        uDpi = (UINT)GetDeviceCaps(hdc, LOGPIXELSY);
        ReleaseDC(NULL, hdc);
    }
    App.nDpi = uDpi > 0 ? (int)uDpi : ZV_BASE_DPI;
    return App.nDpi;
}

void SetBarDpi(int nDpi)
{
    App.nDpi = nDpi;
}

int Dpx(int n96)
{
    return ScaleToDpi(n96, BarDpi());
}

static int nNotices;
static int nBarDialogs;

BOOL IsNoticeUp(void)
{
    return nNotices > 0;
}

void CountNotice(int nDelta)
{
    nNotices += nDelta;
}

BOOL IsBarDialogOpen(void)
{
    return nBarDialogs > 0;
}

// Any program can post the bar the commands that open its dialogs, and the modal loop of an
// open dialog (or message box) dispatches them: without this each would open inside the one
// before until the stack ran out. The dialog already open comes to the front instead.
BOOL MayOpenBarDialog(void)
{
    if (nBarDialogs == 0 && !IsNoticeUp())
        return TRUE;
    WarningBeep();
    HWND hwndOpen = App.hwndBar != NULL ? GetLastActivePopup(App.hwndBar) : NULL;
    if (hwndOpen != NULL && hwndOpen != App.hwndBar)
        SetForegroundWindow(hwndOpen);
    return FALSE;
}

BOOL IsBarBusy(void)
{
    GUITHREADINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    BOOL fInMenu = GetGUIThreadInfo(GetCurrentThreadId(), &info) &&
                   (info.flags & GUI_INMENUMODE) != 0;
    return nBarDialogs > 0 || IsNoticeUp() || fInMenu;
}

INT_PTR BarDialogBox(LPCSTR lpTemplate, DLGPROC lpfnProc, LPARAM lParam)
{
    if (!MayOpenBarDialog())
        return -1;
    nBarDialogs++;
    INT_PTR nResult = DialogBoxParamA(App.hModule, lpTemplate, App.hwndBar, lpfnProc, lParam);
    nBarDialogs--;
    return nResult;
}

std::wstring ModuleText(UINT uStringId)
{
    WCHAR szText[ZV_MESSAGE_TEXT];
    int cch = LoadStringW(App.hModule, uStringId, szText, ARRAYSIZE(szText));
    return std::wstring(szText, cch > 0 ? (size_t)cch : 0);
}

std::wstring NamedText(UINT uStringId, LPCWSTR lpName)
{
    // Wide from end to end: the name may hold characters the ANSI code page cannot.
    std::wstring text = ModuleText(uStringId);
    size_t iMark = text.find(L"%s");
    if (iMark != std::wstring::npos)
        text.replace(iMark, 2, lpName);
    return text;
}

// A line that follows the last one shown within this time waits here: painting every line
// the loader names would cost a repaint per item, and even storing each in the control costs
// round trips to the window system, while the person still sees the line change several
// times a second. FlushLogoStatus shows the line that waits.
#define ZV_LOGO_STATUS_MS 100

static char szLogoPending[512];
static BOOL fLogoPending;

static void ShowLogoStatus(LPCSTR lpText)
{
    HWND hwndStatus = GetDlgItem(App.hwndLogo, IDC_LOGO_STATUS);
    SetWindowTextA(hwndStatus, lpText);
    InvalidateRect(hwndStatus, NULL, FALSE);
    UpdateWindow(hwndStatus);
}

void SetLogoStatus(LPCSTR lpText)
{
    static DWORD dwShown;
    if (App.hwndLogo == NULL)
        return;
    DWORD dwNow = GetTickCount();
    if (dwShown != 0 && dwNow - dwShown < ZV_LOGO_STATUS_MS) {
        CopyTextCut(szLogoPending, lpText, sizeof(szLogoPending));
        fLogoPending = TRUE;
        return;
    }
    if (!IsWindow(App.hwndLogo))
        return;
    dwShown = dwNow != 0 ? dwNow : 1;
    fLogoPending = FALSE;
    ShowLogoStatus(lpText);
}

void FlushLogoStatus(void)
{
    if (fLogoPending && App.hwndLogo != NULL && IsWindow(App.hwndLogo))
        ShowLogoStatus(szLogoPending);
    fLogoPending = FALSE;
}
