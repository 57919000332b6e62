// Items and buttons: the item store, the item lines of the INI file, the button windows.
#ifndef ZORUVU_ITEMS_H
#define ZORUVU_ITEMS_H

#include <windows.h>

// Empties every section, loads the user sections and creates the current section's buttons.
void InitItems(void);
// Writes the four user sections to the INI file (nothing while starting up).
void SaveItems(void);
// Saves the items and releases the current section's records and buttons.
void SaveAndClearSection(void);
// Adds a started program to the history section.
int  AddHistoryItem(LPCSTR lpFile, LPCSTR lpParam);

#endif
