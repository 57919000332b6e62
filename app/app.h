// The application: start-up and shutdown, the message loop, the bar's window procedure and
// the routing of its commands.
#ifndef ZORUVU_APP_H
#define ZORUVU_APP_H

#include <windows.h>
#include "services/host/host.h"
#include "views/ui/ui.h"

#define ZV_BAR_TITLE       "Pellik"
#define ZV_MODULE_PATTERN  "ZORUVUSB.%03d"
#define ZV_BAR_TIMER       1
#define ZV_BAR_TIMER_MS    1000
// A change to what ZORUVU.INI keeps starts a save this long after it (changes that come
// meanwhile go with it): on the disk within two seconds.
#define ZV_SAVE_TIMER      4
#define ZV_SAVE_TIMER_MS   500
// The one bar of a session holds this mutex (the session's namespace) for its whole run.
#define ZV_BAR_MUTEX       "Local\\KOVPellikBar.ZORUVU"

// Posted to the bar: a save did not reach ZORUVU.INI and the user is to be told.
#define ZV_WM_SAVENOTICE   (WM_APP + 1)
#define ZV_WM_DPICHANGED   0x02E0     // WM_DPICHANGED: not in every SDK's headers
#define ZV_WM_HOTKEYTAKEN  (WM_APP + 4)   // start-up found the hotkey held: tell the user
#define ZV_WM_INISAVED     (WM_APP + 5)   // the save thread ended a save: take its result
// Posted by the bar's drop targets: drops are waiting to be acted on. It carries nothing: the
// drops are kept by the bar.
#define ZV_WM_DROPSWAITING (WM_APP + 2)

// startup.cpp
// Hooks for a program built around the bar's code (the benchmark's ZVBENCH.EXE sets them
// before RunBar); both NULL in ZORUVU.EXE, which then works as if they did not exist.
// The message loop looks ahead with PeekMessage while g_lpfnBarIdle is set and calls it each
// time the queue is empty; once it answers FALSE it is not called again in this run.
typedef BOOL (*BARIDLEPROC)(void);
extern BARIDLEPROC g_lpfnBarIdle;
BOOL RegisterBarClass(void);
HWND CreateBarWindow(void);
int  RunBar(HINSTANCE hInstance, int argc, char** argv);
// What a crash of the bar's process does before the process goes: the edge is given back.
LONG WINAPI OnBarCrash(EXCEPTION_POINTERS* lpInfo);
BOOL ArgsDisable3D(int argc, char** argv);
// Saves of ZORUVU.INI: a save did not reach the file, another program had changed what the bar
// changed, a legacy file could not be converted: each is told once, from the message loop
// (ZV_WM_SAVENOTICE, the bar's tick). A failed save is tried again every half minute (the
// bar's tick). As the bar closes everything is saved, again while the user asks to try again,
// and nothing after that. ResetSaveNotice forgets what was told (tests).
void ShowSaveNotice(void);
void RetryFailedSave(void);
ZVSTATUS SaveBeforeExit(void);
void ResetSaveNotice(void);
// The store's listeners as the running bar sets them (tests that run the bar's window use
// them too): a change starts the save timer; the save thread's end reaches the bar as
// ZV_WM_INISAVED.
void ListenToIniSaves(void);
// The save timer went off: the save starts (on its own thread).
void OnSaveTimer(void);

// mainwnd.cpp
// A message the bar's window procedure does not know goes to this hook when it is set
// (see g_lpfnBarIdle); it answers TRUE with *plResult when it took the message.
typedef BOOL (*BARMESSAGEPROC)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                               LRESULT* plResult);
extern BARMESSAGEPROC g_lpfnBarMessage;
ZV_EXPORT LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ShowSectionMenu(HWND hwnd, int x, int y);
// The bar holds no items and shows a user section: its column says what to do.
BOOL IsFirstStartHintDue(void);
// A program seen starting: into the history, whose buttons are rebuilt when it is shown.
void AddStartedProgram(LPCSTR lpFile);

// droptarget.cpp
// The bar, its tabs and its clip take files dragged onto them as the system's drag hands
// them over (OLE drop targets; OLE is initialised at the first call). Windows already
// registered are left as they are; TakeDrops is called again once the tab area exists.
void TakeDrops(void);
// The targets revoked and the drops not yet acted on forgotten (before the windows go).
void StopTakingDrops(void);
// The drops taken since the last call act, in order (ZV_WM_DROPSWAITING).
void TakeWaitingDrops(void);

#endif
