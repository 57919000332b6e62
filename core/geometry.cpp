// Where the bar sits: docking at a screen edge, keeping others from moving it, sliding it
// along its edge with the mouse, and the redraw utility's notice.
#include "core/core.h"
#include "ui/ui.h"
#include "resource.h"

#define ZV_REDRAW_CLASS "ZimbrelApp"

BARGEOMETRY Geometry;

void ResetGeometry(void)
{
    ZeroMemory(&Geometry, sizeof(Geometry));
}

void PlaceBar(void)
{
    HDC hdc = GetDC(App.hwndBar);
    int cxScreen = GetDeviceCaps(hdc, HORZRES);
    int cyScreen = GetDeviceCaps(hdc, VERTRES);
    ReleaseDC(App.hwndBar, hdc);

    int nHeight;
    if (!Settings.fKeepIMELine)
        nHeight = cyScreen + 2;    // one pixel beyond the screen at the top and the bottom
    else if (Settings.fPlaceLeftSide)
        nHeight = cyScreen - 64;
    else
        nHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    int nWidth = IsTabAreaShown() ? (WORD)(GetTabWidth() + ZV_COLUMN_WIDTH) : ZV_COLUMN_WIDTH;

    // The bar always docks at its side's edge. A stored left edge that names the right edge
    // while the bar belongs on the left (a hand-edited or stale file) docks it at the left
    // too, where its tab area and status bar are laid out.
    Settings.nWindowPosX = Settings.fPlaceLeftSide ? 0 : cxScreen - nWidth;

    Geometry.nWidth = nWidth;
    Geometry.nHeight = nHeight;
    Geometry.nBarHeight = nHeight;

    Geometry.fPlacing = TRUE;
    SetWindowPos(App.hwndBar, Settings.fAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST,
                 Settings.nWindowPosX, Settings.nWindowPosY, nWidth, nHeight,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    Geometry.fPlacing = FALSE;
}

// Nobody else moves or sizes the bar: other programs and Windows get the bar's own place
// back. The z-order is left alone, so the bar can still be raised and lowered.
void FilterBarPosition(WINDOWPOS* lpwp)
{
    if (Geometry.fPlacing) {
        if (!(lpwp->flags & SWP_NOMOVE)) {
            Settings.nWindowPosX = lpwp->x;
            Settings.nWindowPosY = lpwp->y;
        }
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

    // t - 1 is the new top: the point grabbed stays under the cursor (without the + 1 every
    // drag would start by lifting the bar one pixel).
    int t = pt.y - Geometry.ptGrab.y + 1;
    if (t <= 0)
        t = 0;
    WORD wLimit = (WORD)(Geometry.nBarHeight - ZV_TOP_AREA);
    if ((WORD)t > wLimit)
        t = wLimit;
    // Without the changing notice the position filter leaves this move alone.
    SetWindowPos(App.hwndBar, NULL, rc.left, t - 1, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
    GetWindowRect(App.hwndBar, &rc);
    Settings.nWindowPosX = rc.left;
    Settings.nWindowPosY = rc.top;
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
