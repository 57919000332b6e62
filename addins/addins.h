// The add-in host: add-in modules (".kpx") that paint their own button.
#ifndef ZORUVU_ADDINS_H
#define ZORUVU_ADDINS_H

#include <windows.h>
#include "items/items.h"

// True when the path's extension is ".kpx", in any letter case.
BOOL IsAddInFile(LPCSTR lpPath);
// True when an add-in of the current section has the same base file name as the path.
BOOL FindAddInInSection(LPCSTR lpPath);
// Terminates and unloads the item's add-in module when it is loaded.
void UnloadAddIn(ITEM* lpItem);

#endif
