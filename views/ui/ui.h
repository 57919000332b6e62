// The bar's own windows and drawing: where the bar sits (bar.cpp), the 3-D look and the
// buttons' faces (draw.cpp), the floating status bar and the tab area. What the user does on
// the tab area goes to the bar window as the messages its own menu and drops send.
#ifndef ZORUVU_UI_H
#define ZORUVU_UI_H

#include <windows.h>
#include "services/host/host.h"
#include "pure/layout.h"

#define ZV_WM_APPBAR   (WM_APP + 3)    // the shell's notices to its app bar

// ---- msgbox.cpp: what the user is told ------------------------------------------------
// The module's message in a box owned by the bar's open dialog (none: unowned); the box's
// answer (IDOK, IDRETRY, ...), 0 when another box was up and this one only beeped.
int  StringMessageBox(LPCSTR lpCaption, UINT uStyle, UINT uStringId);
// The same with a name in place of the "%s" of the string (the first one): the name as the
// user knows it, including characters the ANSI code page has no place for.
int  NameMessageBox(UINT uStyle, UINT uStringId, LPCWSTR lpName);
// What the user hears or sees when the store refused: the warning beep for a full section, a
// missing icon, an unreadable line or memory that could not be had; the module's message for
// an add-in clash or a text that cannot be stored; nothing for the rest (ZV_OK included).
void ReportItemRefusal(ZVSTATUS status);

// Bar geometry kept between placements. The bar's left and top are the settings
// WindowPos_X and WindowPos_Y (-1: not set).
struct BARGEOMETRY {
    int   nWidth;            // width and height as last applied
    int   nHeight;
    int   nBarHeight;        // the height PlaceBar gives the bar
    int   nMonitorTop;       // the top of the monitor PlaceBar docked it on
    BOOL  fPlacing;          // set only while PlaceBar moves the bar
    BOOL  fDragging;
    POINT ptGrab;            // cursor minus the bar's top-left when the drag began
    POINT ptLast;            // last cursor position seen during a drag
    RECT  rcMonitor;         // the monitor the bar last docked on
    BOOL  fDocking;          // set while the docking function runs
};
extern BARGEOMETRY Geometry;

// appbar.cpp: the bar as the shell's app bar for its edge while AdjustMinMax is on.
// KeepAppBar registers it (the shell's DLL is loaded then: start-up leaves it to the bar's
// first timer tick) and tells the shell its strip, or removes it when the setting is off;
// PlaceAppBar tells the strip again after the bar was docked; RemoveAppBar ends it (every
// way out). OnAppBarNotice takes ZV_WM_APPBAR; TellAppBarShell passes ABM_ACTIVATE and
// ABM_WINDOWPOSCHANGED on while registered.
BOOL IsAppBarRegistered(void);
void KeepAppBar(void);
void PlaceAppBar(void);
void RemoveAppBar(void);
void OnAppBarNotice(WPARAM wNotice, LPARAM lParam);
void TellAppBarShell(DWORD dwMessage);
void ResetAppBar(void);
// The strip the shell granted at the bar's edge, and whether it is the left one; FALSE while
// the bar is no app bar or has not been granted one. Docking puts the bar in it.
BOOL GetAppBarGrant(RECT* lprcGranted, BOOL* pfLeft);
// The way to the shell's app bar messages: SHAppBarMessage unless a test puts a stand-in
// shell here.
typedef UINT_PTR (*BARSHELLPROC)(DWORD dwMessage, APPBARDATA* lpData);
extern BARSHELLPROC g_lpfnAppBarMessage;

// notice.cpp: the add-in host's notices (ZV_WM_ADDINNOTICE) shown, one message box per turn
// of the message loop; while a message box or a menu is up they wait.
void ShowAddInNotices(void);

// bar.cpp: where the bar sits (docking, the position filter, dragging along its edge)
void ResetGeometry(void);
// Sizes, docks and shows the bar: its height from the screen and the settings, its width
// from the tab area.
void PlaceBar(void);
// The one way the bar is docked: at its side's edge, nWidth wide, its top and height as
// given, through SetWindowPos with hwndAfter and uFlags; its place kept in the settings.
void DockBar(int nWidth, int nTop, int nHeight, HWND hwndAfter, UINT uFlags);
// The bar's place as the settings keep it (WindowPos_X, WindowPos_Y): the only writer.
void KeepBarPlace(int x, int y);
// Invalidates and repaints the whole bar now.
void RepaintBar(void);
void NotifyAdjustMinMax(WORD wFlag);
void FilterBarPosition(WINDOWPOS* lpwp);
void BeginBarDrag(void);
// TRUE when the drag has taken the bar to the other side or another monitor: the settings
// say where, and the bar is to be placed and laid out anew.
BOOL StepBarDrag(void);
void EndBarDrag(void);


// draw.cpp: the 3-D look. Pens and brushes live for one call; every selected object is
// restored.
void DrawRaisedFrame(HDC hdc, const RECT* lprc);
void DrawColorChip(HDC hdc, WORD x1, WORD y1, WORD x2, WORD y2, COLORREF crTopLeft,
                   COLORREF crBottomRight, COLORREF crFill, HBITMAP hbmPattern);
void DrawTabOutline(HDC hdc, const RECT* lprc, BOOL fSelected, BOOL fPlaceLeftSide);
// wDesign: SpacerDesign 0..5 (the settings dialog draws each as a sample).
void DrawSpacerDesign(HDC hdc, const RECT* lprc, WORD wDesign);
// wDesign: ButtonDesign 0..3.
void DrawButtonFrame(HDC hdc, const RECT* lprc, BOOL fPressed, BOOL fAutoStart, WORD wDesign);
void DrawItemButton(const DRAWITEMSTRUCT* lpdis);
// The lines of lpText (split at '\n') running down the rectangle, the first at its right
// edge, each further one to the left of the one before; what does not fit is cut off.
void DrawDownwardText(HDC hdc, const RECT* lprc, LPCWSTR lpText);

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

// tabs.cpp: the tab area beside the button column, one tab per section (tab i shows
// section i, its control id is i) and the clip above them that pins the area open.
#define ZV_TAB_CLASS      "ZORUVUTabClass"
#define ZV_TAB_CLIP_CLASS "ZORUVUTabClipClass"
#define ZV_TABS           6
#define ZV_TAB_CLIP_ID    ZV_TABS   // the clip's control id, after the tabs'
#define ZV_TAB_NAME_SIZE  29        // bytes of a tab name, the final NUL included
#define ZV_TAB_FACE_SIZE  (3 * LF_FACESIZE)   // bytes of the label font's face name (UTF-8)
#define ZV_TAB_NAME_MIN   20        // a tab lower than this shows no name
#define ZV_TAB_PAINT_MIN  10        // a tab lower than this shows nothing

struct TABAREA {
    HWND    ahwndTab[ZV_TABS];
    HWND    hwndClip;
    BOOL    fShown;          // always matches the visibility of the tabs and the clip
    BOOL    fComing;         // start-up: the pinned area will be shown (PrepareTabOffset)
    WORD    wTabWidth;       // text height of the screen font + 4
    char    aszNames[ZV_TABS][ZV_TAB_NAME_SIZE];
    HFONT   hfontNormal;     // the labels, running downwards
    HFONT   hfontBold;       // the label of the selected tab
    HBITMAP hbmClip;         // "CLIPBMP": not pinned
    HBITMAP hbmClipped;      // "CLIPPEDBMP": pinned, bar at the right edge
    HBITMAP hbmClippedLeft;  // "CLIPPEDLBMP": pinned, bar at the left edge
    HBITMAP hbmFill;         // "FILLBMP": the chip of the selected tab
    HBITMAP hbmDot;          // "DOTBMP": the chip of the others
};
extern TABAREA Tabs;

BOOL CreateTabs(void);
// What the tabs are drawn with, from the module: the names, their fonts and the pictures, and
// the tab width the screen font gives. CreateTabs starts with it; DeleteTabObjects frees them.
void LoadTabObjects(void);
// Start-up makes the buttons before the tab area exists. When the pinned tab area will be
// shown beside the column (the bar at the right edge), this sets the column's offset it will
// then have, so the buttons are made where they will stand and showing the area moves none.
void PrepareTabOffset(void);
void DeleteTabObjects(void);
// Forgets windows, fonts and bitmaps without releasing them: the state of a new process.
void ResetTabs(void);
void PlaceTabs(void);
BOOL IsTabAreaShown(void);
void ShowTabArea(void);
void HideTabArea(void);
WORD GetTabWidth(void);
// Where the button column starts inside the bar: the tab area's width while it is shown on the
// left of the column (or will be, PrepareTabOffset), else 0.
WORD GetButtonOffset(void);
// The button view lays its buttons out again through this when the tab area moves the column;
// NULL: nobody.
typedef void (*TABLAYOUTPROC)(void);
void SetTabLayoutProc(TABLAYOUTPROC lpfn);
// What WM_PAINT draws, into any DC: tab wTab on the client rectangle lprc, and the clip.
void DrawTab(HDC hdc, WORD wTab, const RECT* lprc);
void DrawTabClip(HDC hdc, const RECT* lprc);
ZV_EXPORT LRESULT CALLBACK TabWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
ZV_EXPORT LRESULT CALLBACK TabClipWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- keyboard.cpp: the hotkey and the keyboard mode ---------------------------------
// The focus mark's inset from the button's edge and its width, at 96 DPI (draw.cpp).
#define ZV_FOCUS_INSET    2
#define ZV_FOCUS_WIDTH    2
void DrawFocusMark(HDC hdc, const RECT* lprc);
#define ZV_HOTKEY_ID      1
#define ZV_MOD_NOREPEAT   0x4000    // a held hotkey comes once (Windows 7 and later)
// Registers Settings.wHotKey for the bar in place of the one registered before (none when
// it is 0). FALSE when another program holds the key: the bar then has none.
BOOL RegisterBarHotKey(void);
void UnregisterBarHotKey(void);
// wHotKey in place of the hotkey registered (and in Settings); FALSE, with the old one
// registered and kept again, when another program holds it.
BOOL ChangeBarHotKey(WORD wHotKey);
// The message that another program holds the key.
void TellHotKeyTaken(WORD wHotKey);
// The hotkey came: the window that had the keyboard is remembered, the bar comes to the front
// with its tab area and the keyboard mode starts (the caller puts the focus on a button).
void TakeKeyboard(void);
// While it is on, the focused button shows the focus mark and the tab area stays.
BOOL IsKeyboardOn(void);
// The mode ends where it is (an item started: its program takes the front by itself).
void LeaveKeyboard(void);
// Escape: the mode ends and the window that had the keyboard gets it back, when it is there.
void GiveKeyboardBack(void);
void ResetKeyboard(void);

#endif
