// The arithmetic of the bar's geometry: where the bar docks at its screen edge, how high it
// is, how far a drag may move it, and where each button of a section goes down the column.
// Pure: screens, sides and sizes in, numbers and rectangles out; no Win32 calls
// (pure/puretypes.h), so it builds on the host and is tested from tables.
#ifndef ZORUVU_LAYOUT_H
#define ZORUVU_LAYOUT_H

#include "pure/puretypes.h"

// Every measure of the bar is set for 96 DPI and drawn at the DPI of the bar's monitor.
#define ZV_BASE_DPI      96
#define ZV_COLUMN_WIDTH  41    // the button column
#define ZV_TOP_AREA      35    // logo and tab clip above the first button
#define ZV_BUTTON_SPAN   39    // buttons are aligned within this span of the column
#define ZV_SPACER_WIDTH  37
#define ZV_BUTTON_EDGE   5     // a button is its icon and this much more each way

// n pixels at 96 DPI as many at nDpi, to the nearest pixel (halves away from zero); a DPI
// of 0 or less is 96.
int ScaleToDpi(int n96, int nDpi);
// The DPI a monitor can have: Windows scales a monitor from 100 to 500 per cent. A DPI in a
// message outside these (any program can post one) is no monitor's.
#define ZV_MIN_DPI       96
#define ZV_MAX_DPI       480
BOOL IsDpiInRange(int nDpi);

// The bar's left edge docked at its side of a screen cxScreen wide, nWidth wide.
int DockedLeft(int cxScreen, BOOL fLeftSide, int nWidth);
// The bar's height: one pixel beyond the screen at the top and the bottom, or, keeping the
// bottom of the screen free for the input method, the full-screen height the platform reports
// on the right side and the screen less 64 pixels on the left.
int DockedHeight(int cyScreen, int cyFullScreen, BOOL fLeftSide, BOOL fKeepIMELine);
// The bar's width at nDpi: the column, and the tab area beside it when that is shown.
int BarWidth(BOOL fTabAreaShown, int nTabWidth, int nDpi);
// The button column's left edge inside the bar: the tab area's width when the area is shown
// on the left of the column (the bar at the right edge), else 0.
int ButtonOffset(BOOL fTabAreaShown, BOOL fLeftSide, int nTabWidth);
// Across a tab, the x of its name's reference point. The name runs downwards, the tops of its
// character cells to the right, and the reference point is at those tops. The cells' em
// square (a cell less its internal leading) is centred between the tab's inner edges, xInner
// the first column inside the outline and xInnerEnd the column of the far side's line. An odd
// pixel of room goes above the square: bold Japanese glyphs fill it to its top, while below
// they keep a pixel of it clear.
int TabNameX(int xInner, int xInnerEnd, int cyCell, int cyInternalLeading);
// The top a drag gives the bar for the cursor at yCursor, grabbed yGrab below the bar's top:
// from -1 to the bar height less the top area and one (36 at 96 DPI), so the logo stays on
// the screen.
int DraggedTop(int yCursor, int yGrab, int nBarHeight, int nDpi);

// ---- Monitors -------------------------------------------------------------------------
// A monitor as docking sees it: its rectangle on the virtual screen (the primary one has its
// top left at 0, 0; others may lie at negative coordinates), the height a full-screen
// window's client area gets on it, whether it is the primary one and its device name.
#define ZV_MONITOR_NAME 32
struct DOCKMONITOR {
    RECT rcMonitor;
    int  cyFullScreen;
    BOOL fPrimary;
    char szName[ZV_MONITOR_NAME];
};

// The monitor the bar docks on: the one named lpRemembered while it is there, else the
// primary one (else the first). -1 when there is none.
int ChooseDockMonitor(const DOCKMONITOR* aMonitors, int nMonitors, LPCSTR lpRemembered);
// The monitor holding the point, else the nearest one; -1 when there is none.
int MonitorAtPoint(const DOCKMONITOR* aMonitors, int nMonitors, int x, int y);
// The side of a monitor a point belongs to: the left one left of its middle.
BOOL IsLeftHalf(const RECT* lprcMonitor, int x);
// The bar's rectangle docked at a side of a monitor: nWidth wide at the edge, as high as
// DockedHeight makes it for the monitor, its top nTop (the bar's own, on the virtual screen)
// kept from 1 above the monitor down to where the logo stays on it.
RECT DockedBarRect(const DOCKMONITOR* lpMonitor, BOOL fLeftSide, BOOL fKeepIMELine, int nWidth,
                   int nTop, int nDpi);

// The bar's left edge in the strip the shell granted it as an app bar (beside the app bars
// already at that edge): the strip's left on the left side, its right less the bar's width on
// the right, kept on the monitor. A grant whose edge is not on the monitor, or of the other
// side, leaves nDockedLeft.
int GrantedBarLeft(const RECT* lprcMonitor, BOOL fLeftSide, int nWidth, int nDockedLeft,
                   const RECT* lprcGranted, BOOL fGrantLeft);

// One item of a section in list order, as the layout sees it.
struct LAYOUTITEM {
    BOOL fSpacer;
    int  nIconSize;       // 0..32 for a button
};

// What the layout depends on besides the items.
struct LAYOUTPARAMS {
    int  nColumnLeft;     // ButtonOffset
    int  nSpacerHeight;   // DxpSpace
    int  nGap;            // DxpBlank
    int  nAlign;          // IconAlign: 0 left, 2 right, anything else centre
    int  nDpi;            // the sizes above and the items' are for 96 DPI; drawn at this
};

// Down the column from y 35: a spacer is a 37-pixel wide strip DxpSpace high, a button
// nIconSize + 5 square; neighbouring buttons share one pixel row; DxpBlank between items.
// Each measure is scaled to the DPI (the shared row and the one-pixel insets are not).
// arcWindows[i] is where item i's window goes, arcButtons[i] the place a drop reads (a
// spacer's is one row less than its window). Returns the y below the last item.
int LayOutColumn(const LAYOUTITEM* aItems, int nItems, const LAYOUTPARAMS* lpParams,
                 RECT* arcWindows, RECT* arcButtons);

#endif
