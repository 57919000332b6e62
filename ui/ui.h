// Drawing, tabs and the floating status bar.
#ifndef ZORUVU_UI_H
#define ZORUVU_UI_H

#include <windows.h>
#include "core/core.h"

// draw.cpp: the 3-D look. Pens and brushes live for one call; every selected object is
// restored.
void DrawRaisedFrame(HDC hdc, const RECT* lprc);
void DrawColorChip(HDC hdc, WORD x1, WORD y1, WORD x2, WORD y2, COLORREF crTopLeft,
                   COLORREF crBottomRight, COLORREF crFill, HBITMAP hbmPattern);
void DrawTabOutline(HDC hdc, const RECT* lprc, BOOL fSelected, BOOL fPlaceLeftSide);
void DrawSpacerDesign(HDC hdc, const RECT* lprc);
void DrawButtonFrame(HDC hdc, const RECT* lprc, BOOL fPressed, BOOL fAutoStart);
void DrawItemButton(const DRAWITEMSTRUCT* lpdis);

// statusbar.cpp: the small caption-coloured window that names the button under the cursor
// (with FloatStatus on). One for the whole program, owned by the bar.
#define ZV_STATUS_CLASS     "DizevStatusBarClass"
#define ZV_STATUS_TIMER     1
#define ZV_STATUS_TIMER_MS  800
#define ZV_STATUS_TEXT_SIZE 1024    // bytes of the text buffer, the final NUL included

struct STATUSBARSTATE {
    HWND    hwnd;
    HGLOBAL hText;
    LPSTR   lpText;      // ZV_STATUS_TEXT_SIZE zero-filled bytes, locked while the window lives
    BOOL    fHidden;     // TRUE: hidden and disarmed; FALSE: armed, shown or about to be shown
    WORD    wShowStep;   // 0: armed, no tick since; 1: one tick seen; 2 and more: on screen
    int     x;           // the place the last request asked for
    int     y;
    int     cx;
    int     cy;
};
extern STATUSBARSTATE StatusBar;

BOOL RegisterStatusBarClass(void);
void UnregisterStatusBarClass(void);
BOOL CreateStatusBar(void);
void DestroyStatusBar(void);
// Forgets the window and the buffer without releasing them: the state of a new process.
void ResetStatusBar(void);
// x, y: the cursor in screen coordinates. An empty or missing text hides the window.
void ShowStatusText(int x, int y, LPCSTR lpText);
void HideStatusBar(void);
BOOL IsStatusBarHidden(void);
// The text as WM_PAINT draws it, into any DC; the DC's mode and colour are given back.
void DrawStatusText(HDC hdc);
ZV_EXPORT LRESULT CALLBACK StatusBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// tabs.cpp
BOOL CreateTabs(void);
void DeleteTabObjects(void);
void PlaceTabs(void);
BOOL IsTabAreaShown(void);
void ShowTabArea(void);
void HideTabArea(void);
WORD GetTabWidth(void);

#endif
