// The tab area beside the buttons: one tab per section and the clip that pins it.
#include "views/ui/ui.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "pure/layout.h"
#include "model/settings/settings.h"
#include "resource.h"
#include <stdio.h>
#include <string.h>

#define ZV_CLIP_HEIGHT Dpx(ZV_TOP_AREA)   // the clip fills the top of the bar beside the logo
#define ZV_TAB_BACK    RGB(192, 192, 192)

TABAREA Tabs;
static TABLAYOUTPROC lpfnLayout;

// Chip colours, one row per tab: not selected, selected.
static const COLORREF kChipColours[ZV_TABS][2] = {
    { RGB(128, 0, 0),   RGB(192, 0, 0) },
    { RGB(0, 128, 0),   RGB(0, 192, 0) },
    { RGB(0, 0, 128),   RGB(0, 0, 192) },
    { RGB(128, 128, 0), RGB(192, 192, 0) },
    { RGB(0, 128, 128), RGB(0, 192, 192) },
    { RGB(128, 0, 128), RGB(192, 0, 192) },
};

void ResetTabs(void)
{
    ZeroMemory(&Tabs, sizeof(Tabs));
}

// Both label fonts take the screen font's size and character set; escapement 2700 makes the
// text run downwards.
static void CreateTabFonts(const TEXTMETRICA* lptm)
{
    char szFace[ZV_TAB_FACE_SIZE];
    szFace[0] = '\0';
    LoadStringA(App.hModule, IDS_TAB_FONT, szFace, sizeof(szFace));
    Tabs.hfontNormal = CreateFontA(lptm->tmHeight, lptm->tmAveCharWidth, 2700, 0, 0, FALSE,
                                   FALSE, FALSE, lptm->tmCharSet, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, szFace);
    Tabs.hfontBold = CreateFontA(lptm->tmHeight, lptm->tmAveCharWidth, 2700, 0, FW_BOLD, FALSE,
                                 FALSE, FALSE, lptm->tmCharSet, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, szFace);
}

static void RegisterTabClass(LPCSTR lpClass, WNDPROC lpfnProc, UINT uExtraStyle)
{
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | uExtraStyle;
    wc.lpfnWndProc = lpfnProc;
    wc.cbClsExtra = 16;
    wc.cbWndExtra = 16;
    wc.hInstance = App.hInstance;
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = lpClass;
    RegisterClassA(&wc);    // already registered (a second bar in tests) is no failure
}

// The screen font's metrics at the bar's DPI: the screen font is made for the system's DPI,
// and a monitor may have another.
static void TabFontMetrics(TEXTMETRICA* lptm)
{
    GetScreenFontMetrics(lptm);
    HDC hdc = GetDC(NULL);
    int nSystemDpi = GetDeviceCaps(hdc, LOGPIXELSY);
    ReleaseDC(NULL, hdc);
    int nDpi = BarDpi();
    if (nSystemDpi <= 0 || nDpi == nSystemDpi)
        return;
    lptm->tmHeight = MulDiv(lptm->tmHeight, nDpi, nSystemDpi);
    lptm->tmAveCharWidth = MulDiv(lptm->tmAveCharWidth, nDpi, nSystemDpi);
    lptm->tmInternalLeading = MulDiv(lptm->tmInternalLeading, nDpi, nSystemDpi);
}

static WORD TabWidthFor(const TEXTMETRICA* lptm)
{
    return (WORD)(lptm->tmHeight + 4);
}

void PrepareTabOffset(void)
{
    if (!Settings.fAlwaysShowTab || Settings.fPlaceLeftSide)
        return;
    TEXTMETRICA tm;
    TabFontMetrics(&tm);
    Tabs.wTabWidth = TabWidthFor(&tm);
    Tabs.fComing = TRUE;
}

WORD GetButtonOffset(void)
{
    return (WORD)ButtonOffset(Tabs.fShown || Tabs.fComing, Settings.fPlaceLeftSide, Tabs.wTabWidth);
}

void SetTabLayoutProc(TABLAYOUTPROC lpfn)
{
    lpfnLayout = lpfn;
}

void LoadTabObjects(void)
{
    TEXTMETRICA tm;
    TabFontMetrics(&tm);

    CreateTabFonts(&tm);
    for (WORD w = 0; w < ZV_TABS; w++) {
        Tabs.aszNames[w][0] = '\0';
        LoadStringA(App.hModule, IDS_TAB_SECTION1 + w, Tabs.aszNames[w], ZV_TAB_NAME_SIZE);
    }
    Tabs.wTabWidth = TabWidthFor(&tm);

    Tabs.hbmClip = LoadBitmapA(App.hModule, "CLIPBMP");
    Tabs.hbmClipped = LoadBitmapA(App.hModule, "CLIPPEDBMP");
    Tabs.hbmClippedLeft = LoadBitmapA(App.hModule, "CLIPPEDLBMP");
    Tabs.hbmFill = LoadBitmapA(App.hModule, "FILLBMP");
    Tabs.hbmDot = LoadBitmapA(App.hModule, "DOTBMP");
}

BOOL CreateTabs(void)
{
    LoadTabObjects();

    // The six tabs share one device context: they are painted one after the other and leave
    // it as they found it, and under Wine each window's first paint would otherwise take a
    // device context of its own.
    RegisterTabClass(ZV_TAB_CLASS, TabWndProc, CS_CLASSDC);
    RegisterTabClass(ZV_TAB_CLIP_CLASS, TabClipWndProc, 0);

    // Each tab's window text is its section's name, for screen readers.
    for (WORD w = 0; w < ZV_TABS; w++) {
        Tabs.ahwndTab[w] = CreateWindowExA(0, ZV_TAB_CLASS, Tabs.aszNames[w],
                                           WS_CHILD, 0, 0, 20, 0, App.hwndBar,
                                           (HMENU)(UINT_PTR)w, App.hInstance, NULL);
    }
    Tabs.hwndClip = CreateWindowExA(0, ZV_TAB_CLIP_CLASS, "", WS_CHILD, 0, 0,
                                    Tabs.wTabWidth, ZV_CLIP_HEIGHT, App.hwndBar,
                                    (HMENU)(UINT_PTR)ZV_TAB_CLIP_ID, App.hInstance, NULL);
    Tabs.fShown = FALSE;
    if (Settings.fAlwaysShowTab)
        ShowTabArea();
    return TRUE;
}

void DeleteTabObjects(void)
{
    HGDIOBJ ahObjects[] = { Tabs.hfontNormal, Tabs.hfontBold, Tabs.hbmClip, Tabs.hbmClipped,
                            Tabs.hbmClippedLeft, Tabs.hbmFill, Tabs.hbmDot };
    for (HGDIOBJ h : ahObjects)
        if (h != NULL)
            DeleteObject(h);
    Tabs.hfontNormal = Tabs.hfontBold = NULL;
    Tabs.hbmClip = Tabs.hbmClipped = Tabs.hbmClippedLeft = Tabs.hbmFill = Tabs.hbmDot = NULL;
}

BOOL IsTabAreaShown(void)
{
    return Tabs.fShown;
}

WORD GetTabWidth(void)
{
    return Tabs.wTabWidth;
}

static void ShowTabWindows(int nShow)
{
    for (HWND hwnd : Tabs.ahwndTab)
        if (hwnd != NULL)
            ShowWindow(hwnd, nShow);
    if (Tabs.hwndClip != NULL)
        ShowWindow(Tabs.hwndClip, nShow);
}

// Docks the bar at its edge with the width given, keeping its top and height; the buttons
// are laid out for their new column first.
static void ResizeBar(WORD wWidth, UINT uFlags)
{
    RECT rc;
    GetWindowRect(App.hwndBar, &rc);
    if (lpfnLayout != NULL)
        lpfnLayout();
    DockBar(wWidth, rc.top, rc.bottom - rc.top, NULL, uFlags);
}

void ShowTabArea(void)
{
    if (Tabs.fShown || App.hwndBar == NULL)
        return;
    Tabs.fShown = TRUE;
    Tabs.fComing = FALSE;
    ResizeBar((WORD)BarWidth(TRUE, Tabs.wTabWidth, BarDpi()), SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    ShowTabWindows(SW_SHOW);
    // The move drew nothing, and the buttons moved without drawing: the column and the logo
    // are drawn at their new places.
    InvalidateRect(App.hwndBar, NULL, TRUE);
}

void HideTabArea(void)
{
    if (!Tabs.fShown || App.hwndBar == NULL)
        return;
    Tabs.fShown = FALSE;
    ResizeBar((WORD)BarWidth(FALSE, Tabs.wTabWidth, BarDpi()),
              SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    ShowTabWindows(SW_HIDE);
}

// The tabs share what the clip leaves of the bar's height equally. The height is worked
// out in unsigned 16 bits, as the bar's other vertical limits are.
void PlaceTabs(void)
{
    if (App.hwndBar == NULL)
        return;
    RECT rc;
    GetWindowRect(App.hwndBar, &rc);
    WORD h = (WORD)((WORD)(Geometry.nBarHeight - rc.top - ZV_CLIP_HEIGHT) / ZV_TABS);
    int x = Settings.fPlaceLeftSide ? Dpx(ZV_COLUMN_WIDTH) : 0;
    const UINT uFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    for (WORD w = 0; w < ZV_TABS; w++)
        if (Tabs.ahwndTab[w] != NULL)
            SetWindowPos(Tabs.ahwndTab[w], NULL, x, ZV_CLIP_HEIGHT + w * h, Tabs.wTabWidth + 1,
                         h, uFlags);
    if (Tabs.hwndClip != NULL)
        SetWindowPos(Tabs.hwndClip, NULL, x, 0, Tabs.wTabWidth, ZV_CLIP_HEIGHT, uFlags);
}

void DrawTab(HDC hdc, WORD wTab, const RECT* lprc)
{
    if (lprc->bottom - lprc->top < ZV_TAB_PAINT_MIN || wTab >= ZV_TABS)
        return;
    BOOL fSelected = wTab == Settings.wCurrentSection;
    DrawTabOutline(hdc, lprc, fSelected, Settings.fPlaceLeftSide);

    RECT rc = { lprc->left + 2, lprc->top + 3, lprc->right - 2, lprc->bottom - 3 };
    COLORREF crOldBack = SetBkColor(hdc, ZV_TAB_BACK);
    WORD wWidth = Tabs.wTabWidth;
    DrawColorChip(hdc, (WORD)(rc.left + 1), (WORD)(rc.top + 1), (WORD)(rc.left + wWidth - 4),
                  (WORD)(rc.top + wWidth - 6), RGB(128, 128, 128), RGB(255, 255, 255),
                  kChipColours[wTab][fSelected ? 1 : 0], fSelected ? Tabs.hbmFill : Tabs.hbmDot);

    HFONT hfont = fSelected ? Tabs.hfontBold : Tabs.hfontNormal;
    if (lprc->bottom - lprc->top >= ZV_TAB_NAME_MIN && hfont != NULL) {
        // The name's cells are only 4 pixels less high than the tab is wide (TabWidthFor),
        // and Japanese glyphs fill them to the bottom: the name is centred between the
        // outline's sides (DrawTabOutline draws the far one a pixel further in when the bar
        // is on the left).
        HGDIOBJ hfontOld = SelectObject(hdc, hfont);
        TEXTMETRICA tm;
        GetTextMetricsA(hdc, &tm);
        int x = TabNameX(lprc->left + 1, lprc->right - (Settings.fPlaceLeftSide ? 2 : 1),
                         tm.tmHeight, tm.tmInternalLeading);
        // Below the colour chip (which ends 3 pixels above the tab's width), 3 pixels clear.
        int y = wWidth > 20 ? (int)wWidth : 20;
        LPCSTR lpName = Tabs.aszNames[wTab];
        DrawAnsiText(hdc, x, y, ETO_CLIPPED, &rc, lpName, (int)strlen(lpName));
        SelectObject(hdc, hfontOld);
    }
    SetBkColor(hdc, crOldBack);
}

void DrawTabClip(HDC hdc, const RECT* lprc)
{
    DrawRaisedFrame(hdc, lprc);
    HBITMAP hbm = !Settings.fAlwaysShowTab ? Tabs.hbmClip
                  : Settings.fPlaceLeftSide ? Tabs.hbmClippedLeft : Tabs.hbmClipped;
    BlitBitmapAtDpi(hdc, Settings.fPlaceLeftSide ? 0 : 1, 1, hbm, BarDpi());
}

// The bar's section menu, at the click point of one of the tab area's windows: the bar gets
// the right press, as if made on its own background.
static void ShowTabMenu(HWND hwnd, LPARAM lParam)
{
    POINT pt = { (int)LOWORD(lParam), (int)HIWORD(lParam) };
    MapWindowPoints(hwnd, App.hwndBar, &pt, 1);
    SendMessageA(App.hwndBar, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
}

static LRESULT OnTabPaint(HWND hwnd, WORD wTab)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (rc.bottom - rc.top < ZV_TAB_PAINT_MIN)
        return DefWindowProcA(hwnd, WM_PAINT, 0, 0);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    DrawTab(hdc, wTab, &rc);
    EndPaint(hwnd, &ps);
    return 0;
}

// What a tab and the clip answer alike: no frame to paint, the section menu on a right click,
// the status line of a button gone once the pointer is on the tab area.
static LRESULT TabAreaDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCPAINT:
        return 0;
    case WM_RBUTTONDOWN:
        if (!(wParam & MK_RBUTTON))
            break;
        ShowTabMenu(hwnd, lParam);
        return 0;
    case WM_SETCURSOR:
        if ((HWND)wParam == hwnd)
            HideStatusBar();
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK TabWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WORD wTab = (WORD)GetDlgCtrlID(hwnd);
    switch (msg) {
    case WM_PAINT:
        return OnTabPaint(hwnd, wTab);
    case WM_LBUTTONDOWN:
        // The section menu's command for it (the task tab's rebuilds the list every time).
        SendMessageA(App.hwndBar, WM_COMMAND, wTab < ZV_TASK_SECTION ? IDM_SECTION1 + wTab : IDM_TASKS, 0);
        return 0;
    }
    return TabAreaDefault(hwnd, msg, wParam, lParam);
}

static void OnClipPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DrawTabClip(hdc, &rc);
    EndPaint(hwnd, &ps);
}

// The pin: the timer hides an unpinned tab area once the cursor has left the bar.
static void ToggleTabPin(HWND hwnd)
{
    Settings.fAlwaysShowTab = Settings.fAlwaysShowTab ? FALSE : TRUE;
    InvalidateRect(hwnd, NULL, FALSE);
    WriteSettings();
}

LRESULT CALLBACK TabClipWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        OnClipPaint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        ToggleTabPin(hwnd);
        return 0;
    }
    return TabAreaDefault(hwnd, msg, wParam, lParam);
}
