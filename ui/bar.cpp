// Where the bar sits: docking at a screen edge, keeping others from moving it, sliding it
// along its edge with the mouse, and the redraw utility's notice.
#include "ui/ui.h"
#include "host/host.h"
#include "pure/layout.h"
#include "settings/settings.h"
#include "resource.h"

#define ZV_REDRAW_CLASS "ZimbrelApp"

BARGEOMETRY Geometry;

void ResetGeometry(void)
{
    ZeroMemory(&Geometry, sizeof(Geometry));
}

void KeepBarPlace(int x, int y)
{
    Settings.nWindowPosX = x;
    Settings.nWindowPosY = y;
}

void DockBar(int nWidth, int nTop, int nHeight, HWND hwndAfter, UINT uFlags)
{
    HDC hdc = GetDC(App.hwndBar);
    int cxScreen = GetDeviceCaps(hdc, HORZRES);
    ReleaseDC(App.hwndBar, hdc);
    // The bar always docks at its side's edge. A stored left edge that names the right edge
    // while the bar belongs on the left (a hand-edited or stale file) docks it at the left
    // too, where its tab area and status bar are laid out.
    KeepBarPlace(DockedLeft(cxScreen, Settings.fPlaceLeftSide, nWidth), nTop);
    Geometry.nWidth = nWidth;
    Geometry.nHeight = nHeight;
    // Marked as the program's own move: the position filter lets it through.
    Geometry.fPlacing = TRUE;
    SetWindowPos(App.hwndBar, hwndAfter, Settings.nWindowPosX, nTop, nWidth, nHeight, uFlags);
    Geometry.fPlacing = FALSE;
}

void PlaceBar(void)
{
    HDC hdc = GetDC(App.hwndBar);
    int cyScreen = GetDeviceCaps(hdc, VERTRES);
    ReleaseDC(App.hwndBar, hdc);
    int nHeight = DockedHeight(cyScreen, GetSystemMetrics(SM_CYFULLSCREEN), Settings.fPlaceLeftSide,
                               Settings.fKeepIMELine);
    Geometry.nBarHeight = nHeight;
    DockBar(BarWidth(IsTabAreaShown(), GetTabWidth()), Settings.nWindowPosY, nHeight,
            Settings.fAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void RepaintBar(void)
{
    if (App.hwndBar == NULL)
        return;
    InvalidateRect(App.hwndBar, NULL, TRUE);
    UpdateWindow(App.hwndBar);
}

// Nobody else moves or sizes the bar: other programs and Windows get the bar's own place
// back. The z-order is left alone, so the bar can still be raised and lowered.
void FilterBarPosition(WINDOWPOS* lpwp)
{
    if (Geometry.fPlacing) {
        if (!(lpwp->flags & SWP_NOMOVE))
            KeepBarPlace(lpwp->x, lpwp->y);
        return;
    }
    lpwp->x = Settings.nWindowPosX;
    lpwp->y = Settings.nWindowPosY;
    lpwp->cx = Geometry.nWidth;
    lpwp->cy = Geometry.nHeight;
}

void BeginBarDrag(void)
{
    RECT rc;
    POINT pt;
    GetWindowRect(App.hwndBar, &rc);
    GetCursorPos(&pt);
    Geometry.ptGrab.x = pt.x - rc.left;
    Geometry.ptGrab.y = pt.y - rc.top;
    SetCapture(App.hwndBar);
    Geometry.fDragging = TRUE;
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_SIZENS));
}

// The bar moves only up and down: its top between -1 and the bar height - 36.
void StepBarDrag(void)
{
    if (!Geometry.fDragging)
        return;
    POINT pt;
    GetCursorPos(&pt);
    if (pt.x == Geometry.ptLast.x && pt.y == Geometry.ptLast.y)
        return;
    RECT rc;
    GetWindowRect(App.hwndBar, &rc);
    Geometry.ptLast = pt;

    // Without the changing notice the position filter leaves this move alone.
    SetWindowPos(App.hwndBar, NULL, rc.left, DraggedTop(pt.y, Geometry.ptGrab.y, Geometry.nBarHeight),
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
    GetWindowRect(App.hwndBar, &rc);
    KeepBarPlace(rc.left, rc.top);
    Geometry.nWidth = rc.right - rc.left;
    Geometry.nHeight = rc.bottom - rc.top;
    UpdateWindow(App.hwndBar);
}

void EndBarDrag(void)
{
    if (!Geometry.fDragging)
        return;
    Geometry.fDragging = FALSE;
    ReleaseCapture();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
}

// Tells the companion redraw utility, when it runs, whether to adjust and on which side
// the bar sits.
void NotifyAdjustMinMax(WORD wFlag)
{
    HWND hwnd = FindWindowA(ZV_REDRAW_CLASS, NULL);
    if (hwnd != NULL)
        PostMessageA(hwnd, WM_COMMAND, IDM_MINMAXSTATE,
                     MAKELPARAM(wFlag, LOWORD(Settings.fPlaceLeftSide)));
}
