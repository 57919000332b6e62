// The bar's geometry as arithmetic (see layout.h).
#include "pure/layout.h"

namespace {

void SetRectTo(RECT* lprc, int left, int top, int right, int bottom)
{
    lprc->left = left;
    lprc->top = top;
    lprc->right = right;
    lprc->bottom = bottom;
}

} // namespace

int ScaleToDpi(int n96, int nDpi)
{
    if (nDpi <= 0)
        nDpi = ZV_BASE_DPI;
    long long n = (long long)n96 * nDpi;
    return (int)(n >= 0 ? (n + ZV_BASE_DPI / 2) / ZV_BASE_DPI : -((-n + ZV_BASE_DPI / 2) / ZV_BASE_DPI));
}

BOOL IsDpiInRange(int nDpi)
{
    return nDpi >= ZV_MIN_DPI && nDpi <= ZV_MAX_DPI;
}

int DockedLeft(int cxScreen, BOOL fLeftSide, int nWidth)
{
    return fLeftSide ? 0 : cxScreen - nWidth;
}

int DockedHeight(int cyScreen, int cyFullScreen, BOOL fLeftSide, BOOL fKeepIMELine)
{
    if (!fKeepIMELine)
        return cyScreen + 2;
    return fLeftSide ? cyScreen - 64 : cyFullScreen;
}

int BarWidth(BOOL fTabAreaShown, int nTabWidth, int nDpi)
{
    int nColumn = ScaleToDpi(ZV_COLUMN_WIDTH, nDpi);
    return fTabAreaShown ? (WORD)(nTabWidth + nColumn) : nColumn;
}

int ButtonOffset(BOOL fTabAreaShown, BOOL fLeftSide, int nTabWidth)
{
    return fTabAreaShown && !fLeftSide ? nTabWidth : 0;
}

int TabNameX(int xInner, int xInnerEnd, int cyCell, int cyInternalLeading)
{
    int cyEm = cyCell - cyInternalLeading;
    int xEm = xInner + (xInnerEnd - xInner - cyEm) / 2;
    return xEm + cyCell;
}

// t - 1 is the new top: the point grabbed stays under the cursor (without the + 1 every drag
// would start by lifting the bar one pixel). The limit is worked out in unsigned 16 bits, as
// the bar's other vertical limits are.
int DraggedTop(int yCursor, int yGrab, int nBarHeight, int nDpi)
{
    int t = yCursor - yGrab + 1;
    if (t <= 0)
        t = 0;
    WORD wLimit = (WORD)(nBarHeight - ScaleToDpi(ZV_TOP_AREA, nDpi));
    if ((WORD)t > wLimit)
        t = wLimit;
    return t - 1;
}

int ChooseDockMonitor(const DOCKMONITOR* aMonitors, int nMonitors, LPCSTR lpRemembered)
{
    if (nMonitors <= 0)
        return -1;
    if (lpRemembered != 0 && lpRemembered[0] != '\0') {
        for (int i = 0; i < nMonitors; i++) {
            const char* a = aMonitors[i].szName;
            const char* b = lpRemembered;
            int n = 0;
            while (n < ZV_MONITOR_NAME && a[n] != '\0' && a[n] == b[n])
                n++;
            if (n < ZV_MONITOR_NAME && a[n] == '\0' && b[n] == '\0')
                return i;
        }
    }
    for (int i = 0; i < nMonitors; i++)
        if (aMonitors[i].fPrimary)
            return i;
    return 0;
}

int MonitorAtPoint(const DOCKMONITOR* aMonitors, int nMonitors, int x, int y)
{
    int iBest = -1;
    long long nBest = 0;
    for (int i = 0; i < nMonitors; i++) {
        const RECT& rc = aMonitors[i].rcMonitor;
        // How far the point lies outside the rectangle, squared: 0 inside.
        long long dx = x < rc.left ? rc.left - x : x >= rc.right ? x - rc.right + 1 : 0;
        long long dy = y < rc.top ? rc.top - y : y >= rc.bottom ? y - rc.bottom + 1 : 0;
        long long d = dx * dx + dy * dy;
        if (iBest < 0 || d < nBest) {
            iBest = i;
            nBest = d;
        }
    }
    return iBest;
}

BOOL IsLeftHalf(const RECT* lprcMonitor, int x)
{
    return x < lprcMonitor->left + (lprcMonitor->right - lprcMonitor->left) / 2;
}

RECT DockedBarRect(const DOCKMONITOR* lpMonitor, BOOL fLeftSide, BOOL fKeepIMELine, int nWidth,
                   int nTop, int nDpi)
{
    const RECT& rcMon = lpMonitor->rcMonitor;
    int cyMonitor = (int)(rcMon.bottom - rcMon.top);
    int nHeight = DockedHeight(cyMonitor, lpMonitor->cyFullScreen, fLeftSide, fKeepIMELine);
    int nLeft = (int)rcMon.left + DockedLeft((int)(rcMon.right - rcMon.left), fLeftSide, nWidth);
    // As a drag keeps it: from one row above the monitor down to where the logo stays on it.
    int nLowest = (int)rcMon.top + nHeight - ScaleToDpi(ZV_TOP_AREA, nDpi) - 1;
    if (nTop > nLowest)
        nTop = nLowest;
    if (nTop < (int)rcMon.top - 1)
        nTop = (int)rcMon.top - 1;
    RECT rc;
    SetRectTo(&rc, nLeft, nTop, nLeft + nWidth, nTop + nHeight);
    return rc;
}

// The y runs in 16 bits, as it always has.
int LayOutColumn(const LAYOUTITEM* aItems, int nItems, const LAYOUTPARAMS* lpParams,
                 RECT* arcWindows, RECT* arcButtons)
{
    int nDpi = lpParams->nDpi;
    WORD y = (WORD)ScaleToDpi(ZV_TOP_AREA, nDpi);
    int x0 = lpParams->nColumnLeft;
    int nSpan = ScaleToDpi(ZV_BUTTON_SPAN, nDpi);
    int nSpacerWidth = ScaleToDpi(ZV_SPACER_WIDTH, nDpi);
    int nSpacerHeight = ScaleToDpi(lpParams->nSpacerHeight, nDpi);
    int nGap = ScaleToDpi(lpParams->nGap, nDpi);
    for (int n = 0; n < nItems; n++) {
        const LAYOUTITEM& item = aItems[n];
        if (item.fSpacer) {
            SetRectTo(&arcWindows[n], x0 + 1, y + 1, x0 + 1 + nSpacerWidth, y + 1 + nSpacerHeight);
            SetRectTo(&arcButtons[n], x0 + 1, y + 1, x0 + 1 + nSpacerWidth, y + nSpacerHeight);
            y = (WORD)(y + nSpacerHeight + 1);
        } else {
            int nSize = ScaleToDpi(item.nIconSize, nDpi) + ScaleToDpi(ZV_BUTTON_EDGE, nDpi);
            int x;
            switch (lpParams->nAlign) {
            case 0:  x = x0 + 1; break;
            case 2:  x = x0 + nSpan - nSize; break;
            default: x = x0 + (nSpan - nSize) / 2; break;   // centre, also for odd values
            }
            SetRectTo(&arcButtons[n], x, y, x + nSize, y + nSize);
            arcWindows[n] = arcButtons[n];
            y = (WORD)(y + nSize - 1);
        }
        y = (WORD)(y + nGap);
    }
    return y;
}

int GrantedBarLeft(const RECT* lprcMonitor, BOOL fLeftSide, int nWidth, int nDockedLeft,
                   const RECT* lprcGranted, BOOL fGrantLeft)
{
    if (!fLeftSide != !fGrantLeft)
        return nDockedLeft;
    // On the right the shell moves only the strip's right edge (its left may stay where it
    // was asked for); on the left only its left edge.
    long long xEdge = fLeftSide ? lprcGranted->left : lprcGranted->right;
    if (xEdge < lprcMonitor->left || xEdge > lprcMonitor->right)
        return nDockedLeft;
    long long x = fLeftSide ? xEdge : xEdge - nWidth;
    if (x + nWidth > lprcMonitor->right)
        x = (long long)lprcMonitor->right - nWidth;
    if (x < lprcMonitor->left)
        x = lprcMonitor->left;
    return (int)x;
}
