// Drawing, tabs and the floating status bar.
#ifndef ZORUVU_UI_H
#define ZORUVU_UI_H

#include <windows.h>

// draw.cpp: the 3-D look. Pens and brushes live for one call; every selected object is
// restored.
void DrawRaisedFrame(HDC hdc, const RECT* lprc);
void DrawColorChip(HDC hdc, WORD x1, WORD y1, WORD x2, WORD y2, COLORREF crTopLeft,
                   COLORREF crBottomRight, COLORREF crFill, HBITMAP hbmPattern);
void DrawTabOutline(HDC hdc, const RECT* lprc, BOOL fSelected, BOOL fPlaceLeftSide);
void DrawSpacerDesign(HDC hdc, const RECT* lprc);
void DrawButtonFrame(HDC hdc, const RECT* lprc, BOOL fPressed, BOOL fAutoStart);
void DrawItemButton(const DRAWITEMSTRUCT* lpdis);

// statusbar.cpp
BOOL RegisterStatusBarClass(void);
BOOL CreateStatusBar(void);
void DestroyStatusBar(void);
void HideStatusBar(void);
void ShowStatusText(int x, int y, LPCSTR lpText);
BOOL IsStatusBarHidden(void);

// tabs.cpp
BOOL CreateTabs(void);
void DeleteTabObjects(void);
void PlaceTabs(void);
BOOL IsTabAreaShown(void);
void ShowTabArea(void);
void HideTabArea(void);
WORD GetTabWidth(void);

#endif
