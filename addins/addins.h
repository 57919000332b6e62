// The add-in host: add-in modules (".kpx") that paint their own button.
#ifndef ZORUVU_ADDINS_H
#define ZORUVU_ADDINS_H

#include <windows.h>
#include "items/items.h"

// True when the path's extension is ".kpx", in any letter case.
BOOL IsAddInFile(LPCSTR lpPath);
// True when an add-in of the section has the same base file name as the path.
BOOL FindAddInInSection(WORD wSection, LPCSTR lpPath);
// Lets the add-in paint its button face at the icon rectangle.
void PaintAddIn(ITEM* lpItem, HDC hdc, const RECT* lprcIcon, BOOL fPressed);
// Loads and initialises the add-in of an item of the section shown, handing it its button.
ZVSTATUS LoadAddIn(ITEM* lpItem, HWND hwndButton);
// The bar's one-second tick: timer commands to the current section's add-ins.
void AddInTimerTick(void);
// Unloads every loaded add-in of the section.
void UnloadSectionAddIns(WORD wSection);
// Terminates and unloads the item's add-in module when it is loaded.
void UnloadAddIn(ITEM* lpItem);

// Hands the command of the add-in item at wIndex of the section shown to its module
// (command 0: the button was pressed).
ZVSTATUS AddInCommand(WORD wIndex, WORD wCommand, LPARAM lParam);
// True when the slot of the section shown holds a loaded add-in that takes dropped files.
BOOL IsAddInSlot(WORD wIndex);
// Hands the dropped file names in the scratch buffer to the slot's add-in.
void AddInDropFiles(WORD wIndex);
// Completes the "AddInPopupMNU" of the add-in at wIndex of the section shown: the add-in's
// own entries (2156 and on) before entry 2114, which goes unless the add-in has properties.
void MergeAddInMenu(WORD wIndex, HMENU hMenu);
// The add-in's title for the status line into lpBuffer (the scratch buffer); empty when it
// gives none.
void GetItemTitle(WORD wIndex, LPSTR lpBuffer);
// The explanation a module that is not loaded gives of itself (KPXGetExplainMsg), into
// lpBuffer (the scratch buffer); empty when it gives none or cannot be loaded.
void GetAddInExplanation(LPCSTR lpPath, LPSTR lpBuffer);

#endif
