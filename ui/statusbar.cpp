// The floating status bar that names the button under the cursor.
// FIXME: not built yet; start-up and shutdown call these entry points in their places.
#include "ui/ui.h"

BOOL RegisterStatusBarClass(void)
{
    return TRUE;
}

BOOL CreateStatusBar(void)
{
    return TRUE;
}

void DestroyStatusBar(void)
{
}

void HideStatusBar(void)
{
}

void ShowStatusText(int, int, LPCSTR)
{
}

BOOL IsStatusBarHidden(void)
{
    return TRUE;
}
