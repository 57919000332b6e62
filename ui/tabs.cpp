// The tab area beside the buttons: one tab per section and the clip that pins it.
// FIXME: not built yet; start-up and shutdown call these entry points in their places.
#include "ui/ui.h"

BOOL CreateTabs(void)
{
    return TRUE;
}

void DeleteTabObjects(void)
{
}

void PlaceTabs(void)
{
}

BOOL IsTabAreaShown(void)
{
    return FALSE;
}

void ShowTabArea(void)
{
}

void HideTabArea(void)
{
}

WORD GetTabWidth(void)
{
    return 0;
}
