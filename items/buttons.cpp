// The button windows of the current section, and loading and releasing the items around them.
#include "items/items.h"

// FIXME: button windows are not built yet; only the items are loaded.
void InitItems(void)
{
    ResetItemStore();
    LoadItems();
}

void SaveAndClearSection(void)
{
    SaveItems();
    ClearSection();
}
