// Launching: turning an item or a typed command into a running process.
#ifndef ZORUVU_LAUNCH_H
#define ZORUVU_LAUNCH_H

#include <windows.h>
#include <shellapi.h>
#include "services/host/host.h"
#include "model/items/items.h"
#include <string>

#define ZV_LAUNCH_TEXT    80     // the last-launch record's texts: 79 characters and the end
#define ZV_CMDLINE_MAX    5119   // longest command line started; a longer one is refused

// starts.cpp: the bar's recent starts, what the shell properties DDE server answers from.
// A start is kept (initiates are acknowledged for it) until its program is idle, has ended,
// or ZV_START_KEEP_MS have passed, all checked without waiting; its record stays after that
// for requests of a conversation already open. The newest ZV_STARTS records are kept.
#define ZV_STARTS         8
#define ZV_START_KEEP_MS  10000
struct STARTRECORD {
    char   szDescription[ZV_LAUNCH_TEXT];
    char   szDir[ZV_LAUNCH_TEXT];
    DWORD  dwNumber;        // 1 for the run's first start, and on; 0: an empty place
    DWORD  dwStarted;       // tick count
    DWORD  dwProcessId;     // 0 while not known, or when the shell gave no process
    HANDLE hProcess;        // the record's own; closed when the start is let go
    BOOL   fKept;
};
STARTRECORD* NoteStart(LPCSTR lpDescription, LPCSTR lpDir);
// The process created for the start; the record owns the handle from here.
void SetStartProcess(STARTRECORD* lpStart, HANDLE hProcess);
// A start that created nothing.
void ForgetStart(STARTRECORD* lpStart);
// Lets go of the starts whose programs are idle or ended, or whose time is up.
void CheckStarts(void);
BOOL IsStartKept(void);
// Lets go of the starts of one process (0: of every one).
void LetGoOfStarts(DWORD dwProcessId);
// The record a window of this process is answered from, or NULL when the bar started nothing.
const STARTRECORD* FindStartFor(DWORD dwProcessId);
// The table itself (ZV_STARTS records), for tests.
const STARTRECORD* GetStartRecords(void);
void ResetStarts(void);

// ddeserver.cpp: the bar window's WM_DDE_INITIATE, WM_DDE_TERMINATE, WM_DDE_DATA and
// WM_DDE_REQUEST (wParam: the partner window); always 0.
LRESULT ShellPropertiesServer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Forgets every conversation.
void ResetShellPropertiesServer(void);
// What a file is to the launcher, decided the same way for a start, a drop and the item
// properties dialog.
enum FILEKIND {
    ZV_FILE_MISSING,       // not found (or its program is not)
    ZV_FILE_PROGRAM,       // a program: started with its command line
    ZV_FILE_DOCUMENT,      // opened by the program registered for its type
    ZV_FILE_FOLDER,        // opened in the file manager
    ZV_FILE_NO_PROGRAM,    // a file no program is registered for
    ZV_FILE_SHORTCUT,      // a shortcut: the shell starts its target (its type has no command)
    ZV_FILE_BATCH          // a batch file (.bat, .cmd): run by the command interpreter
};
// lpPath (ZV_PATH_BYTES) gets the program's path for a program, the full path of a document,
// folder, shortcut or batch file (and of a file no program is registered for), and is emptied
// otherwise. lpDir may be empty.
FILEKIND ClassifyFile(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpPath);

// What became of a start, and what the user is to be told of it: the launcher shows nothing,
// the views turn this into a message.
struct LAUNCHSTATUS {
    ZVSTATUS    status;     // ZV_OK, or ZV_LAUNCH_FAILED
    UINT        uText;      // the message's string (IDS_LAUNCH_FAILED, IDS_RUN_LAUNCH_FAILED,
                            // IDS_NO_PROGRAM, IDS_NO_FILE_NAMED); 0: nothing to tell
    BOOL        fBeep;      // a start was tried and failed: the warning sound first
    std::string name;       // the file as the caller gave it, which the message names
};
// Hands a failed start's status to whoever tells the user: at once for a start refused on
// the caller's thread, later (on the same thread, from its message loop) for one the shell
// was asked to open off that thread. NULL: nobody is told.
typedef void (*LAUNCHREPORTPROC)(const LAUNCHSTATUS* lpStatus);

// Starts a program, opens a document, a folder or a shortcut, runs a batch file. ZV_OK once
// the process is created or the shell was asked (a failure of the shell comes later, through
// lpfnReport); ZV_LAUNCH_FAILED when nothing was started (lpfnReport has had the reason).
// What the shell opens is opened on a thread of its own: an association that answers late
// (a DDE program that does not answer) holds that thread only, never the caller's.
ZVSTATUS LaunchProgram(LPCSTR lpDescription, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                       BOOL fSeparate, LAUNCHREPORTPROC lpfnReport = NULL);
// The same for a command typed into the run dialog: no description, shown normally, and a
// failure told in terms of what was typed (a file that is not there by its name).
ZVSTATUS LaunchTypedCommand(LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, BOOL fSeparate,
                            LAUNCHREPORTPROC lpfnReport = NULL);
// Shell opens handed to their threads and not yet answered (tests wait for them).
LONG CountPendingShellOpens(void);
// True for a 16-bit Windows program, and when the binary type cannot be told.
BOOL IsWin16Program(LPCSTR lpFile, LPCSTR lpDir);

// Pure parts of a launch.
// The command interpreter's line for a batch file: /c and the file in quotes and its
// parameters, the whole in one more pair of quotes (the interpreter takes off the outer pair,
// keeping the quotes of a path with blanks); FALSE (buffer emptied) when it does not fit.
BOOL  BuildBatchCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpInterpreter, LPCSTR lpBatch,
                            LPCSTR lpParam);
// Creation flags for a GetBinaryTypeA type.
DWORD CreationFlagsFor(DWORD dwBinaryType, BOOL fSeparate);
// The wShowWindow passed for an item show state.
WORD  ShowWindowFor(WORD wShow);
// The program's path in quotes and, when there are any, a blank and the parameters, into
// lpBuffer; FALSE (buffer emptied) when it would be longer than cchBuffer - 1 characters.
BOOL  BuildCommandLine(LPSTR lpBuffer, int cchBuffer, LPCSTR lpProgram, LPCSTR lpParam);

// The shell's open call; ShellExecuteExA unless a test puts a recorder here. Called on the
// open's own thread.
typedef BOOL (*LAUNCHSHELLPROC)(SHELLEXECUTEINFOA* lpInfo);
extern LAUNCHSHELLPROC g_lpfnLaunchShellExecute;
// The process-creation call; CreateProcessA unless a test puts a recorder here.
typedef BOOL (WINAPI *LAUNCHCREATEPROC)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                        LPSTARTUPINFOA, LPPROCESS_INFORMATION);
extern LAUNCHCREATEPROC g_lpfnLaunchCreateProcess;

#endif
