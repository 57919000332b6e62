// Where the bar sits: docking at a screen edge, and the redraw utility's notice.
#include "core/core.h"
#include "resource.h"

#define ZV_REDRAW_CLASS "ZimbrelApp"

// FIXME: docking and sizing are not built yet; the bar stays hidden at its created size.
void PlaceBar(void)
{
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
