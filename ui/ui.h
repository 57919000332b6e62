// Drawing, tabs and the floating status bar.
#ifndef ZORUVU_UI_H
#define ZORUVU_UI_H

#include <windows.h>

// statusbar.cpp
BOOL RegisterStatusBarClass(void);
BOOL CreateStatusBar(void);
void DestroyStatusBar(void);
void HideStatusBar(void);

// tabs.cpp
BOOL CreateTabs(void);
void DeleteTabObjects(void);
void PlaceTabs(void);

#endif
