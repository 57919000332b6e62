// Item store entry points used by start-up and the bar window.
// FIXME: the item store, its INI lines and the button windows are not built yet; these
// entry points keep the start-up and shutdown order in place and do nothing.
#include "items/items.h"
#include "core/core.h"

void InitItems(void)
{
}

void SaveItems(void)
{
}

void SaveAndClearSection(void)
{
}

int AddHistoryItem(LPCSTR, LPCSTR)
{
    return 1;
}
