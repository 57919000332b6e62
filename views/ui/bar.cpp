// Where the bar sits: docking at a screen edge, keeping others from moving it, sliding it
// along its edge with the mouse, and the redraw utility's notice.
#include "views/ui/ui.h"
#include "services/host/host.h"
#include "pure/layout.h"
#include "model/settings/settings.h"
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

namespace {

#define ZV_MONITORS_MAX 16

struct MONITORLIST {
    int         nMonitors;
    DOCKMONITOR aMonitors[ZV_MONITORS_MAX];
};

BOOL CALLBACK NoteMonitor(HMONITOR hMonitor, HDC hdc, LPRECT lprc, LPARAM lParam)
{
    (void)hdc;
    (void)lprc;
    MONITORLIST* lpList = (MONITORLIST*)lParam;
    if (lpList->nMonitors >= ZV_MONITORS_MAX)
        return FALSE;
    MONITORINFOEXA mi;
    ZeroMemory(&mi, sizeof(mi));
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoA(hMonitor, &mi))
        return TRUE;
    DOCKMONITOR& m = lpList->aMonitors[lpList->nMonitors++];
    ZeroMemory(&m, sizeof(m));
    m.rcMonitor = mi.rcMonitor;
    m.fPrimary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
    // What a full-screen window's client area gets: the work area less a caption, as the
    // platform reckons it for the primary monitor.
    m.cyFullScreen = m.fPrimary ? GetSystemMetrics(SM_CYFULLSCREEN)
                                : (int)(mi.rcWork.bottom - mi.rcWork.top) - GetSystemMetrics(SM_CYCAPTION);
    lstrcpynA(m.szName, mi.szDevice, sizeof(m.szName));
    return TRUE;
}

void ListMonitors(MONITORLIST* lpList)
{
    lpList->nMonitors = 0;
    EnumDisplayMonitors(NULL, NULL, NoteMonitor, (LPARAM)lpList);
    if (lpList->nMonitors > 0)
        return;
    // No monitor reported: the screen as a device context tells it.
    DOCKMONITOR& m = lpList->aMonitors[0];
    ZeroMemory(&m, sizeof(m));
    HDC hdc = GetDC(NULL);
    SetRect(&m.rcMonitor, 0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
    ReleaseDC(NULL, hdc);
    m.cyFullScreen = GetSystemMetrics(SM_CYFULLSCREEN);
    m.fPrimary = TRUE;
    lpList->nMonitors = 1;
}

// The monitor the bar docks on: the one the settings remember while it is there, else the
// primary one.
DOCKMONITOR BarMonitor(void)
{
    MONITORLIST list;
    ListMonitors(&list);
    return list.aMonitors[ChooseDockMonitor(list.aMonitors, list.nMonitors, Settings.szMonitor)];
}

// The monitors as a drag found them when it began: they do not change under the mouse.
MONITORLIST DragMonitors;

// The bar docks at its side's edge of its monitor, or, as the shell's app bar, in the strip
// the shell granted there. A stored left edge that names the
// right edge while the bar belongs on the left (a hand-edited or stale file) docks it at the
// left too, where its tab area and status bar are laid out.
void DockBarOn(const DOCKMONITOR& monitor, int nWidth, int nTop, int nHeight, HWND hwndAfter,
               UINT uFlags)
{
    Geometry.nWidth = nWidth;
    Geometry.nHeight = nHeight;
    Geometry.rcMonitor = monitor.rcMonitor;
    // Once registered, the shell hears of every docking first (another side, the tab area
    // pinned, the setting switched off) and grants the strip the bar then goes in.
    Geometry.fDocking = TRUE;
    if (IsAppBarRegistered())
        KeepAppBar();
    Geometry.fDocking = FALSE;
    RECT rc = DockedBarRect(&monitor, Settings.fPlaceLeftSide, Settings.fKeepIMELine, nWidth, nTop,
                            BarDpi());
    // As the shell's app bar, in the strip it granted: beside the app bars at that edge.
    RECT rcGranted;
    BOOL fGrantLeft;
    if (GetAppBarGrant(&rcGranted, &fGrantLeft))
        rc.left = GrantedBarLeft(&monitor.rcMonitor, Settings.fPlaceLeftSide, nWidth, (int)rc.left,
                                 &rcGranted, fGrantLeft);
    KeepBarPlace(rc.left, nTop);
    // Marked as the program's own move: the position filter lets it through.
    Geometry.fPlacing = TRUE;
    SetWindowPos(App.hwndBar, hwndAfter, Settings.nWindowPosX, nTop, nWidth, nHeight, uFlags);
    Geometry.fPlacing = FALSE;
}

} // namespace

void DockBar(int nWidth, int nTop, int nHeight, HWND hwndAfter, UINT uFlags)
{
    DockBarOn(BarMonitor(), nWidth, nTop, nHeight, hwndAfter, uFlags);
}

void PlaceBar(void)
{
    DOCKMONITOR monitor = BarMonitor();
    int nWidth = BarWidth(IsTabAreaShown(), GetTabWidth(), BarDpi());
    RECT rc = DockedBarRect(&monitor, Settings.fPlaceLeftSide, Settings.fKeepIMELine, nWidth,
                            Settings.nWindowPosY, BarDpi());
    int nHeight = (int)(rc.bottom - rc.top);
    Geometry.nBarHeight = nHeight;
    Geometry.nMonitorTop = (int)monitor.rcMonitor.top;
    DockBarOn(monitor, nWidth, (int)rc.top, nHeight,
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
    ListMonitors(&DragMonitors);
    SetCapture(App.hwndBar);
    Geometry.fDragging = TRUE;
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_SIZENS));
}

// The bar moves up and down its edge, its top from one row above its monitor down to where
// the logo stays on it. Past the middle of its monitor, or onto another monitor, it docks at
// the edge the cursor is nearer: TRUE then, and the caller lays the bar out anew.
BOOL StepBarDrag(void)
{
    if (!Geometry.fDragging)
        return FALSE;
    POINT pt;
    GetCursorPos(&pt);
    if (pt.x == Geometry.ptLast.x && pt.y == Geometry.ptLast.y)
        return FALSE;
    Geometry.ptLast = pt;

    const MONITORLIST& list = DragMonitors;
    int iAt = MonitorAtPoint(list.aMonitors, list.nMonitors, pt.x, pt.y);
    int iNow = ChooseDockMonitor(list.aMonitors, list.nMonitors, Settings.szMonitor);
    if (iAt >= 0 && iNow >= 0) {
        const DOCKMONITOR& at = list.aMonitors[iAt];
        BOOL fLeft = IsLeftHalf(&at.rcMonitor, pt.x);
        if (iAt != iNow || !fLeft != !Settings.fPlaceLeftSide) {
            Settings.fPlaceLeftSide = fLeft;
            // The primary monitor is remembered as none: the bar follows it.
            ZeroMemory(Settings.szMonitor, sizeof(Settings.szMonitor));
            if (!at.fPrimary)
                lstrcpynA(Settings.szMonitor, at.szName, sizeof(Settings.szMonitor));
            KeepBarPlace(Settings.nWindowPosX, pt.y - Geometry.ptGrab.y);
            return TRUE;
        }
    }

    RECT rc;
    GetWindowRect(App.hwndBar, &rc);
    int nTop = Geometry.nMonitorTop +
               DraggedTop(pt.y - Geometry.nMonitorTop, Geometry.ptGrab.y, Geometry.nBarHeight,
                          BarDpi());
    // Without the changing notice the position filter leaves this move alone.
    SetWindowPos(App.hwndBar, NULL, rc.left, nTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
    GetWindowRect(App.hwndBar, &rc);
    KeepBarPlace(rc.left, rc.top);
    Geometry.nWidth = rc.right - rc.left;
    Geometry.nHeight = rc.bottom - rc.top;
    UpdateWindow(App.hwndBar);
    return FALSE;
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
