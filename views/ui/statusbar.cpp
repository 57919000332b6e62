// The floating status bar: a small caption-coloured window beside the cursor that names the
// button under it. A request arms it; it shows once its own timer has ticked, follows the
// cursor over the buttons and goes when the cursor leaves them.
#include "views/ui/ui.h"
#include "services/host/host.h"
#include "model/settings/settings.h"
#include <string.h>

#define ZV_STATUS_EXTRA 32    // extra class and window bytes; nothing is kept in them

STATUSBARSTATE StatusBar = { NULL, NULL, NULL, TRUE, 0, 0, 0, 0, 0 };

void ResetStatusBar(void)
{
    ZeroMemory(&StatusBar, sizeof(StatusBar));
    StatusBar.fHidden = TRUE;
}

BOOL RegisterStatusBarClass(void)
{
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StatusBarWndProc;
    wc.cbClsExtra = ZV_STATUS_EXTRA;
    wc.cbWndExtra = ZV_STATUS_EXTRA;
    wc.hInstance = App.hInstance;
    wc.hIcon = NULL;
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_ACTIVECAPTION + 1);
    wc.lpszClassName = ZV_STATUS_CLASS;
    return RegisterClassA(&wc) != 0;
}

void UnregisterStatusBarClass(void)
{
    UnregisterClassA(ZV_STATUS_CLASS, App.hInstance);
}

// The window starts hidden and empty; the first request places it.
BOOL CreateStatusBar(void)
{
    if (StatusBar.hwnd != NULL)
        return TRUE;    // there is only ever one
    HWND hwnd = CreateWindowExA(0, ZV_STATUS_CLASS, "", WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS,
                                0, 0, 0, 0, App.hwndBar, NULL, App.hInstance, NULL);
    if (hwnd == NULL)
        return FALSE;
    HGLOBAL hText = g_lpfnBufferAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ZV_STATUS_TEXT_SIZE);
    LPSTR lpText = hText != NULL ? (LPSTR)GlobalLock(hText) : NULL;
    if (lpText == NULL) {
        if (hText != NULL)
            GlobalFree(hText);
        DestroyWindow(hwnd);
        return FALSE;
    }
    ResetStatusBar();
    StatusBar.hwnd = hwnd;
    StatusBar.hText = hText;
    StatusBar.lpText = lpText;
    SetTimer(hwnd, ZV_STATUS_TIMER, ZV_STATUS_TIMER_MS, NULL);
    return TRUE;
}

// The window is owned by the bar, so destroying the bar has already taken it (and its timer)
// at the end of a run: the calls on the old handle then fail harmlessly, and the buffer is
// given back all the same.
void DestroyStatusBar(void)
{
    if (StatusBar.hwnd == NULL)
        return;
    KillTimer(StatusBar.hwnd, ZV_STATUS_TIMER);
    DestroyWindow(StatusBar.hwnd);
    if (StatusBar.hText != NULL) {
        GlobalUnlock(StatusBar.hText);
        GlobalFree(StatusBar.hText);
    }
    ResetStatusBar();
}

static void MoveToPlace(void)
{
    SetWindowPos(StatusBar.hwnd, HWND_TOP, StatusBar.x, StatusBar.y, StatusBar.cx, StatusBar.cy,
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void ShowStatusText(int x, int y, LPCSTR lpText)
{
    if (StatusBar.hwnd == NULL || StatusBar.lpText == NULL)
        return;
    if (lpText == NULL || lpText[0] == '\0') {
        HideStatusBar();
        return;
    }
    // Only what the buffer can hold is measured, compared and shown, in whole characters.
    int nLength = TextCutLength(lpText, lstrlenA(lpText), ZV_STATUS_TEXT_SIZE - 1);

    // Measured in the window's own DC: its default font is the one WM_PAINT draws with.
    SIZE size = { 0, 0 };
    HDC hdc = GetDC(StatusBar.hwnd);
    if (hdc != NULL) {
        MeasureAnsiText(hdc, lpText, nLength, &size);
        ReleaseDC(StatusBar.hwnd, hdc);
    }
    // Its margins and its place beside the button at the bar's DPI.
    StatusBar.cx = size.cx + Dpx(20);
    StatusBar.cy = size.cy + Dpx(2);
    StatusBar.x = Settings.fPlaceLeftSide ? x - Dpx(2) : x + Dpx(8) - StatusBar.cx;
    StatusBar.y = y + Dpx(12);

    // A new text of another length resizes the window, which repaints it (CS_HREDRAW); one of
    // the same length may leave the size as it is, so it is painted here.
    BOOL fRepaint = nLength == lstrlenA(StatusBar.lpText) &&
                    memcmp(lpText, StatusBar.lpText, (size_t)nLength) != 0;
    // The window's own hit test passes the buffer itself.
    if (lpText != StatusBar.lpText) {
        memmove(StatusBar.lpText, lpText, (size_t)nLength);
        StatusBar.lpText[nLength] = '\0';
    }

    if (!StatusBar.fHidden && StatusBar.wShowStep != 0) {
        MoveToPlace();
        if (fRepaint) {
            InvalidateRect(StatusBar.hwnd, NULL, TRUE);
            UpdateWindow(StatusBar.hwnd);
        }
    }
    StatusBar.fHidden = FALSE;
}

void HideStatusBar(void)
{
    if (StatusBar.hwnd == NULL || StatusBar.fHidden)
        return;
    ShowWindow(StatusBar.hwnd, SW_HIDE);
    StatusBar.wShowStep = 0;
    StatusBar.fHidden = TRUE;
}

BOOL IsStatusBarHidden(void)
{
    return StatusBar.fHidden;
}

// The bar's window rectangle. Its stored place and size (WindowPos_X/Y, Geometry's width and
// height) are kept equal to it by the position filter and the drag.
static BOOL IsOnBar(POINT pt)
{
    RECT rc;
    SetRectEmpty(&rc);
    if (App.hwndBar != NULL)
        GetWindowRect(App.hwndBar, &rc);
    return PtInRect(&rc, pt);
}

// One tick while armed. The first only counts: a cursor that keeps moving sends requests
// before the window shows. At the second the window shows where the last request put it,
// if the cursor is still on the bar; from then on it goes once the cursor is off the bar or
// on anything but a button (a child of the bar).
static void StepStatusBar(void)
{
    POINT pt;
    GetCursorPos(&pt);
    if (StatusBar.wShowStep == 0) {
        StatusBar.wShowStep = 1;
        return;
    }
    if (StatusBar.wShowStep == 1) {
        if (IsOnBar(pt)) {
            MoveToPlace();
            StatusBar.wShowStep = 2;
        } else {
            HideStatusBar();
        }
        return;
    }
    if (!IsOnBar(pt))
        HideStatusBar();
    if (GetParent(WindowFromPoint(pt)) != App.hwndBar)
        HideStatusBar();
}

void DrawStatusText(HDC hdc)
{
    if (StatusBar.lpText == NULL)
        return;
    int nOldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF crOld = SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    DrawAnsiText(hdc, 10, 0, 0, NULL, StatusBar.lpText, lstrlenA(StatusBar.lpText));
    SetTextColor(hdc, crOld);
    SetBkMode(hdc, nOldMode);
}

static void OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc != NULL)
        DrawStatusText(hdc);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK StatusBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_NCHITTEST: {
        // The cursor has come onto the window: it moves away from under the cursor.
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        POINT pt;
        GetCursorPos(&pt);
        ShowStatusText(pt.x, pt.y, StatusBar.lpText);
        return r;
    }
    case WM_TIMER:
        if (wParam == ZV_STATUS_TIMER && !StatusBar.fHidden)
            StepStatusBar();
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
