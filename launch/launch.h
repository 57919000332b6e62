// Launching: turning an item or a typed command into a running process.
#ifndef ZORUVU_LAUNCH_H
#define ZORUVU_LAUNCH_H

#include <windows.h>
#include <shellapi.h>
#include "core/status.h"

#define ZV_LAUNCH_TEXT    80     // the last-launch record's texts: 79 characters and the end
#define ZV_CMDLINE_MAX    5119   // longest command line started; a longer one is refused

// LaunchItem modes.
#define LAUNCH_ITEM       0      // the item's own parameters
#define LAUNCH_ASK        1      // ask for parameters first
#define LAUNCH_SCRATCH    2      // the parameters already in the shared scratch buffer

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
// Starts the item at wIndex of the section shown in one of the LAUNCH_ modes: ZV_OK for a
// spacer (nothing to start), AddInCommand's answer for an add-in, ZV_CANCELLED when asking
// was cancelled, else LaunchProgram's.
ZVSTATUS LaunchItem(WORD wIndex, WORD wMode);
// One WM_DROPFILES on the bar: on a button starts it with the names, otherwise adds items.
// A handle that is not a drop block (IsDropBlock) is ignored.
void DropFilesOnBar(HWND hwnd, HDROP hDrop, BOOL fAddOnly);
BOOL IsDropBlock(HDROP hDrop);
// True for a 16-bit Windows program, and when the binary type cannot be told.
BOOL IsWin16Program(LPCSTR lpFile, LPCSTR lpDir);
// True when OpenFile's existence test with path search finds the file.
BOOL FileExists(LPCSTR lpPath);

// Pure parts of a launch.
// Creation flags for a GetBinaryTypeA type.
DWORD CreationFlagsFor(DWORD dwBinaryType, BOOL fSeparate);
// The wShowWindow passed for an item show state.
WORD  ShowWindowFor(WORD wShow);
// "\"program\" " [+ "\"document\" "] + parameters into lpBuffer; FALSE (buffer emptied) when
// it would be longer than cchBuffer - 1 characters. lpDocument NULL: a program.
BOOL  BuildCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpProgram, LPCSTR lpDocument,
                       LPCSTR lpParam);

// ---- cmdsplit.cpp: typed command lines (pure, no Win32 calls) ------------------------
#define ZV_COMMAND_PART 256     // the program or the parameters of a typed command: 255 and the end
enum SPLITRESULT { SPLIT_OK, SPLIT_PROGRAM_TOO_LONG, SPLIT_PARAM_TOO_LONG };
// The program and the parameters of a typed command line. Unquoted, the program is the text
// before the first blank (all of it without one); a line that starts with a quote has the
// text up to the next quote (or to the end) as its program. The parameters are what follows
// the blanks after the program. A part that does not fit its buffer is refused, never cut
// (both buffers are then empty).
SPLITRESULT SplitCommandText(LPCSTR lpText, LPSTR lpProgram, int cchProgram, LPSTR lpParam,
                             int cchParam);
// A chosen program as a command line takes it: in quotes when it holds a blank. FALSE (buffer
// emptied) when that does not fit.
BOOL QuoteCommandProgram(LPCSTR lpPath, LPSTR lpBuffer, int cchBuffer);
// A history entry's title (its program, a blank, its parameters) as a command line takes it:
// when the title starts with the entry's program and that holds a blank, the program goes in
// quotes; otherwise the title as it is. FALSE (buffer emptied) when that does not fit.
BOOL QuoteHistoryTitle(LPCSTR lpTitle, LPCSTR lpFile, LPSTR lpBuffer, int cchBuffer);

// The process-creation call; CreateProcessA unless a test puts a recorder here.
typedef BOOL (WINAPI *LAUNCHCREATEPROC)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                        LPSTARTUPINFOA, LPPROCESS_INFORMATION);
extern LAUNCHCREATEPROC g_lpfnLaunchCreateProcess;

#endif
