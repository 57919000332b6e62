// The bar as the shell's app bar for its edge. While "adjust maximized windows" is on, the
// shell is told the strip the bar stays in (the button column, and the tab area while it is
// pinned) and keeps maximised windows and other app bars out of it. The bar docks in the
// strip the shell grants: beside the app bars that were at that edge before it, following
// when the shell tells of a change (ABN_POSCHANGED). A full-screen program in
// front has a topmost bar step back behind it. The registration goes on every way out: the
// bar closed or destroyed, the session ended, the process crashing.
#include "views/ui/ui.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "pure/layout.h"
#include "model/settings/settings.h"

namespace {

struct APPBARSTATE {
    BOOL fRegistered;
    BOOL fBehindFullScreen;
    RECT rcReserved;      // the strip last set; empty until set
    RECT rcGranted;       // what the shell made of it
    UINT uGrantedEdge;
};

APPBARSTATE AppBar;

UINT_PTR AppBarMessage(DWORD dwMessage, APPBARDATA* lpData)
{
    return g_lpfnAppBarMessage(dwMessage, lpData);
}

void FillAppBarData(APPBARDATA* lpData)
{
    ZeroMemory(lpData, sizeof(*lpData));
    lpData->cbSize = sizeof(*lpData);
    lpData->hWnd = App.hwndBar;
    lpData->uCallbackMessage = ZV_WM_APPBAR;
}

// The strip at the bar's edge of its monitor, as wide as the bar stays.
void ReservedStrip(APPBARDATA* lpData)
{
    RECT rcBar;
    GetWindowRect(App.hwndBar, &rcBar);
    // The monitor the bar docks on (where the window is, before it was ever docked).
    MONITORINFO mi;
    ZeroMemory(&mi, sizeof(mi));
    mi.cbSize = sizeof(mi);
    GetMonitorInfoA(MonitorFromWindow(App.hwndBar, MONITOR_DEFAULTTOPRIMARY), &mi);
    if (!IsRectEmpty(&Geometry.rcMonitor))
        mi.rcMonitor = Geometry.rcMonitor;
    int nWidth = Settings.fAlwaysShowTab ? (Geometry.nWidth > 0 ? Geometry.nWidth : (int)(rcBar.right - rcBar.left))
                                         : Dpx(ZV_COLUMN_WIDTH);
    lpData->uEdge = Settings.fPlaceLeftSide ? ABE_LEFT : ABE_RIGHT;
    lpData->rc = mi.rcMonitor;
    if (Settings.fPlaceLeftSide)
        lpData->rc.right = lpData->rc.left + nWidth;
    else
        lpData->rc.left = lpData->rc.right - nWidth;
}

} // namespace

BARSHELLPROC g_lpfnAppBarMessage = ShellAppBarMessage;

BOOL IsAppBarRegistered(void)
{
    return AppBar.fRegistered;
}

void KeepAppBar(void)
{
    if (App.hwndBar == NULL || !IsWindowVisible(App.hwndBar))
        return;
    if (!Settings.fAdjustMinMax) {
        RemoveAppBar();
        return;
    }
    if (!AppBar.fRegistered) {
        APPBARDATA data;
        FillAppBarData(&data);
        if (!AppBarMessage(ABM_NEW, &data))
            return;
        AppBar.fRegistered = TRUE;
        SetRectEmpty(&AppBar.rcReserved);
    }
    PlaceAppBar();
}

void PlaceAppBar(void)
{
    if (!AppBar.fRegistered)
        return;
    APPBARDATA data;
    FillAppBarData(&data);
    ReservedStrip(&data);
    RECT rcWanted = data.rc;
    AppBarMessage(ABM_QUERYPOS, &data);
    // Beside another app bar at the edge the shell moves the strip; it keeps the bar's width.
    int nWidth = (int)(rcWanted.right - rcWanted.left);
    if (data.uEdge == ABE_LEFT)
        data.rc.right = data.rc.left + nWidth;
    else
        data.rc.left = data.rc.right - nWidth;
    if (EqualRect(&data.rc, &AppBar.rcReserved))
        return;
    AppBar.rcReserved = data.rc;
    AppBarMessage(ABM_SETPOS, &data);
    AppBar.rcGranted = data.rc;
    AppBar.uGrantedEdge = data.uEdge;
    // The bar goes where the shell put its strip (docking reads the grant), unless it is being
    // docked just now.
    if (Geometry.fDocking)
        return;
    RECT rcBar;
    GetWindowRect(App.hwndBar, &rcBar);
    BOOL fThere = data.uEdge == ABE_LEFT ? rcBar.left == data.rc.left : rcBar.right == data.rc.right;
    if (!fThere && Geometry.nWidth > 0 && Geometry.nHeight > 0)
        DockBar(Geometry.nWidth, Settings.nWindowPosY, Geometry.nHeight, NULL,
                SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetAppBarGrant(RECT* lprcGranted, BOOL* pfLeft)
{
    if (!AppBar.fRegistered || IsRectEmpty(&AppBar.rcReserved))
        return FALSE;
    *lprcGranted = AppBar.rcGranted;
    *pfLeft = AppBar.uGrantedEdge == ABE_LEFT;
    return TRUE;
}

void RemoveAppBar(void)
{
    if (!AppBar.fRegistered)
        return;
    APPBARDATA data;
    FillAppBarData(&data);
    AppBarMessage(ABM_REMOVE, &data);
    AppBar.fRegistered = FALSE;
    AppBar.fBehindFullScreen = FALSE;
    SetRectEmpty(&AppBar.rcReserved);
    SetRectEmpty(&AppBar.rcGranted);
}

void OnAppBarNotice(WPARAM wNotice, LPARAM lParam)
{
    if (!AppBar.fRegistered)
        return;
    switch (wNotice) {
    case ABN_POSCHANGED:
        // Another app bar came, went or moved: the strip is asked for again.
        SetRectEmpty(&AppBar.rcReserved);
        PlaceAppBar();
        break;
    case ABN_FULLSCREENAPP:
        if (!Settings.fAlwaysOnTop)
            break;
        if (lParam) {
            AppBar.fBehindFullScreen = TRUE;
            SetWindowPos(App.hwndBar, HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            SetWindowPos(App.hwndBar, HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else if (AppBar.fBehindFullScreen) {
            AppBar.fBehindFullScreen = FALSE;
            SetWindowPos(App.hwndBar, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        break;
    }
}

void TellAppBarShell(DWORD dwMessage)
{
    if (!AppBar.fRegistered)
        return;
    APPBARDATA data;
    FillAppBarData(&data);
    AppBarMessage(dwMessage, &data);
}

void ResetAppBar(void)
{
    ZeroMemory(&AppBar, sizeof(AppBar));
}
