// Launching: turning an item or a typed command into a running process.
#ifndef ZORUVU_LAUNCH_H
#define ZORUVU_LAUNCH_H

#include <windows.h>
#include <shellapi.h>
#include "host/host.h"
#include "items/items.h"

#define ZV_LAUNCH_TEXT    80     // the last-launch record's texts: 79 characters and the end
#define ZV_CMDLINE_MAX    5119   // longest command line started; a longer one is refused

// The most recent launch, as the shell properties DDE server answers it. fLaunching is set
// only while the process is being created.
struct LASTLAUNCH {
    char szDescription[ZV_LAUNCH_TEXT];
    char szDir[ZV_LAUNCH_TEXT];
    BOOL fLaunching;
};
extern LASTLAUNCH LastLaunch;
void ResetLastLaunch(void);

// ddeserver.cpp: the bar window's WM_DDE_INITIATE, WM_DDE_TERMINATE, WM_DDE_DATA and
// WM_DDE_REQUEST (wParam: the partner window); always 0.
LRESULT ShellPropertiesServer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Forgets every conversation.
void ResetShellPropertiesServer(void);
// Partners dropped for not taking the answer to their initiate in time: how many so far in
// this run, and whether a window of that process was among those after the first dwAfter.
DWORD CountDdeDrops(void);
BOOL  HasDroppedDdePartner(DWORD dwProcessId, DWORD dwAfter);

// Starts a program or document; ZV_LAUNCH_FAILED when no process was created (the user was
// told).
ZVSTATUS LaunchProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                  BOOL fSeparate);
// True for a 16-bit Windows program, and when the binary type cannot be told.
BOOL IsWin16Program(LPCSTR lpFile, LPCSTR lpDir);

// Pure parts of a launch.
// Creation flags for a GetBinaryTypeA type.
DWORD CreationFlagsFor(DWORD dwBinaryType, BOOL fSeparate);
// The wShowWindow passed for an item show state.
WORD  ShowWindowFor(WORD wShow);
// "\"program\" " [+ "\"document\" "] + parameters into lpBuffer; FALSE (buffer emptied) when
// it would be longer than cchBuffer - 1 characters. lpDocument NULL: a program.
BOOL  BuildCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpProgram, LPCSTR lpDocument,
                       LPCSTR lpParam);

// The process-creation call; CreateProcessA unless a test puts a recorder here.
typedef BOOL (WINAPI *LAUNCHCREATEPROC)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                        LPSTARTUPINFOA, LPPROCESS_INFORMATION);
extern LAUNCHCREATEPROC g_lpfnLaunchCreateProcess;

#endif
