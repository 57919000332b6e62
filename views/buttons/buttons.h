// The button windows of the section shown: made, laid out and released around section
// switches (buttons.cpp); what a press, a drag, a drop and a button's menu do (buttonproc.cpp);
// starting an item and the files dropped on the bar (itemstart.cpp).
#ifndef ZORUVU_BUTTONS_H
#define ZORUVU_BUTTONS_H

#include <windows.h>
#include "services/host/host.h"
#include "model/items/items.h"
#include "model/settings/settings.h"
#include "views/ui/ui.h"

// The section whose buttons are shown.
inline WORD ShownSection(void) { return Settings.wCurrentSection; }
// Whether the key is down as this thread's messages see it.
inline BOOL IsKeyHeld(int nKey) { return (GetKeyState(nKey) & 0x8000) != 0; }

// ---- buttons.cpp: the button windows of the section shown ---------------------------
// The window side of one button of the section shown, by the item's array position.
struct BUTTONVIEW {
    HWND    hwnd;           // NULL: no window
    WNDPROC lpfnOldProc;    // the standard button procedure under ButtonSubProc
};


// LaunchItem modes.
#define LAUNCH_ITEM       0      // the item's own parameters
#define LAUNCH_ASK        1      // ask for parameters first

// Start-up: every section emptied, the user sections loaded (only the shown one's faces
// captured now), the task masks read, the buttons of the section shown made.
void  InitItems(void);
// Makes the button windows the section shown lacks, where the layout will put them: a face
// left stale is captured again, an add-in whose window is new is loaded for it.
void  MakeButtonWindows(void);
// Every button window goes and the section's add-ins are unloaded.
void  DeleteItemHandles(void);
void  SwitchSection(WORD wSection);
void  SaveAndClearSection(void);
// Moves each button window to where the layout puts it now.
void  LayoutItems(void);
// MakeButtonWindows, LayoutItems, RepaintBar: after the shown section's items changed.
void  RebuildButtons(void);
// Opens the properties of the shown section's item (or a new item); an existing item is
// saved once its dialog closes.
void  OpenItemProperties(WORD wIndex, BOOL fNewItem);
void  OpenNewAddIn(void);
const BUTTONVIEW* GetButtonView(WORD wIndex);
// Where the layout put each button of the section shown, in bar client coordinates, by
// array position (FindDropPlace reads them).
const RECT* GetButtonRects(void);
// The item of the section shown whose button is this window, or NULL.
ITEM* GetButtonItem(HWND hwndButton);
// Forgets every button window without destroying it (the bar went with them).
void  ResetButtonViews(void);
// The loader's answer to each item line LoadItems reads: what the user hears or sees of a
// refused line, "Loading:<file>" on the logo window, and the automatic start.
void  OnItemLineLoaded(const LOADEDLINE* lpLine, void* lpContext);

// Starts an item marked for automatic start while the items load; StartFileAndTell unless a
// test puts a recorder here.
typedef ZVSTATUS (*AUTOSTARTPROC)(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam,
                                  LPCSTR lpDir, WORD wShow, BOOL fSeparate);
extern AUTOSTARTPROC g_lpfnAutoStart;


// Each button's window text is its item's description (what screen readers read): set at
// once while the keyboard is on the bar, else on this timer once the buttons are made.
#define ZV_NAME_TIMER     3
#define ZV_NAME_TIMER_MS  50
void  NameButtonWindows(void);

// Rebuilds the task section from the top-level windows and makes its buttons; nothing unless
// it is shown.
void  BuildTaskList(void);
// While the task section is shown it follows the desktop by itself on the bar's task timer:
// Wine tells no hook of a window closing or changing its title, so the bar looks itself.
#define ZV_TASK_TIMER     2
#define ZV_TASK_TIMER_MS  500
// One look of that timer: the buttons of windows gone go, new windows get buttons. The
// timer ends once another section is shown.
void  FollowTaskList(void);

// ---- itemstart.cpp ---------------------------------------------------------------------
// Starts the item at wIndex of the section shown in one of the LAUNCH_ modes: ZV_OK for a
// spacer (nothing to start), AddInCommand's answer for an add-in, ZV_CANCELLED when asking
// was cancelled, else LaunchProgram's.
ZVSTATUS LaunchItem(WORD wIndex, WORD wMode);
// Starts the item at wIndex of the section shown with these parameters (files dropped on its
// button); ZV_OK without a start for a spacer or an add-in.
ZVSTATUS LaunchItemWith(WORD wIndex, LPCSTR lpParam);
// LaunchProgram, a failure told to the user (TellLaunchStatus).
ZVSTATUS StartFileAndTell(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir,
                          WORD wShow, BOOL fSeparate);
// One drop on the bar (hwnd), its names in a drop block of the bar's own that this frees: on
// a button starts it with the names, otherwise adds items to the section shown. A block that
// is not a whole drop block (IsDropBlock) is ignored.
void  DropFilesOnBar(HWND hwnd, HDROP hDrop, BOOL fAddOnly);

// ---- changes.cpp: taking changes back ------------------------------------------------
// The section menu's "Undo <what>", "Redo <what>" and "Restore Layout" entries as they stand
// now (the menu is the loaded one's submenu 0).
void  PrepareChangeEntries(HMENU hMenu);
// Undo (or redo) of the last change to the user sections: the buttons made again, the file
// saved at once. A beep when there is nothing to take back or a drag or menu is under way.
void  TakeBackChange(BOOL fRedo);
// The user sections from the dated copy the menu last showed at that place (an undoable
// change); the module's message when the copy cannot be read.
void  RestoreLayout(WORD wCopy);

// ---- buttonproc.cpp -----------------------------------------------------------------
// Where a button of the section let go with the pointer at height y (bar client coordinates)
// goes in the list, each button's place read from arcButtons (by array position): over the
// upper half of another button (or above it) before that button, over its lower half after
// it; below every button last. FALSE when it stays: let go over its own place or where it
// already stands, the only item, or no item there.
BOOL  FindDropPlace(WORD wSection, WORD wIndex, int y, const RECT* arcButtons, ITEM** plpAnchor);
// The button's menu at (x, y) of its client area, as a right click opens it.
void  OpenButtonMenu(HWND hwnd, WORD wIndex, ITEM* lpItem, int x, int y);
// Forgets a drag and the last menu's place.
void  ResetButtonProc(void);
BOOL  IsButtonDragging(void);
extern "C" __declspec(dllexport) LRESULT CALLBACK ButtonSubProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                               LPARAM lParam);

// ---- keys.cpp: the keyboard on the bar ----------------------------------------------
// The keyboard's place on the section shown: its first button that is no spacer, or the bar
// itself when it has none.
void  FocusFirstButton(void);
// A key that reached the bar itself (a section without buttons): TRUE when it was taken.
BOOL  OnBarKey(UINT msg, WPARAM wParam);
// A key, character or keyboard menu request that reached a button: TRUE when it was taken
// (the standard procedure is not to see it).
BOOL  OnButtonKey(HWND hwnd, WORD wIndex, ITEM* lpItem, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
