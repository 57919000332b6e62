// What every part of the running bar shares: the process's handles (the resource and hook
// module, the bar window, the shared buffers), the warning sound and the module's message
// boxes, one dialog at a time, the logo window's status line, the country code, the optional
// 3-D controls, the shell's DLLs loaded at first use, and the client of the hook module.
#ifndef ZORUVU_HOST_H
#define ZORUVU_HOST_H

#include <windows.h>
#include <shellapi.h>
#include "pure/status.h"
#include "model/settings/settings.h"
#include <string>

#define ZV_BAR_CLASS       "ZORUvulikClass"
#define ZV_DEFAULT_CAPTION "KOV Pellik for Windows"
#define ZV_BUFFER_SIZE     5120

#define ZV_EXPORT extern "C" __declspec(dllexport)


// Process-wide state, one instance, reset by every start-up.
struct APPSTATE {
    HINSTANCE hInstance;     // the program's own instance
    HMODULE   hModule;       // resource and hook module: every template, menu, bitmap, string
    HWND      hwndBar;
    HWND      hwndLogo;      // start-up logo window, NULL once start-up is over
    HBITMAP   hbmIconFace;   // "ICONFACE": the blank face icons are drawn on
    HBITMAP   hbmLogoSmall;  // "LOGOSMLBMP": painted at the top of the bar
    int       nDpi;          // the DPI the bar is drawn at; 0 until BarDpi has asked
};
extern APPSTATE App;

// appstate.cpp
// The DPI the bar is drawn at: its monitor's where the program is aware of each monitor's
// DPI, else the system's (96 where the system scales the program as a picture). Asked once,
// then kept until SetBarDpi (the bar moved to a monitor of another scale).
int  BarDpi(void);
void SetBarDpi(int nDpi);
// n pixels at 96 DPI at the bar's DPI.
int  Dpx(int n96);
// The allocation of the locked buffers (the two shared ones, the status bar's text);
// GlobalAlloc unless a test puts a failing one here.
typedef HGLOBAL (WINAPI *GLOBALALLOCPROC)(UINT uFlags, SIZE_T cb);
extern GLOBALALLOCPROC g_lpfnBufferAlloc;
// The warning sound of every refusal; MessageBeep unless a test puts a counter here.
typedef BOOL (WINAPI *MESSAGEBEEPPROC)(UINT uType);
extern MESSAGEBEEPPROC g_lpfnMessageBeep;
void WarningBeep(void);
void ResetAppState(void);
// The texts of messages are read wide, up to ZV_MESSAGE_TEXT characters.
#define ZV_MESSAGE_TEXT 1024
// A string of the module, wide; the same with the name in place of its first "%s".
std::wstring ModuleText(UINT uStringId);
std::wstring NamedText(UINT uStringId, LPCWSTR lpName);
// TRUE while a message to the user is up (the views count theirs with CountNotice: +1
// before, -1 after): a box's loop dispatches what else arrives.
BOOL IsNoticeUp(void);
void CountNotice(int nDelta);
// TRUE while one of the bar's dialogs (BarDialogBox) is open.
BOOL IsBarDialogOpen(void);
// The bar's dialogs open one at a time: MayOpenBarDialog is FALSE (with a beep, and the open
// dialog brought to the front) while one of them or a message to the user is up. A caller that
// prepares shared state for its dialog asks first. BarDialogBox opens a template of the
// module, owned by the bar; -1 when refused.
BOOL MayOpenBarDialog(void);
// TRUE while one of the bar's dialogs, a message to the user or a menu is open: whatever the user
// is choosing from must not change under the pointer.
BOOL IsBarBusy(void);
INT_PTR BarDialogBox(LPCSTR lpTemplate, DLGPROC lpfnProc, LPARAM lParam);
// The logo window's status line while the items load; nothing once the logo is gone.
void SetLogoStatus(LPCSTR lpText);
// Shows the status line that waited for its turn (the last one the loader named).
void FlushLogoStatus(void);

// files.cpp
// A path in the ANSI code page: MAX_PATH characters, up to three bytes each in UTF-8.
#define ZV_PATH_BYTES (3 * MAX_PATH)
// True when the file is there (a folder is not a file): a name with a folder in it as it
// stands, a bare name in the current folder, the system folders or the path (SearchPathW).
BOOL FileExists(LPCSTR lpPath);
// A folder named by lpFile, or by its name under lpDir when it is relative: its full path into
// lpFolder (ZV_PATH_BYTES).
BOOL FindFolder(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpFolder);
// The program a window belongs to, full path, or an empty text.
void GetTaskProgram(HWND hwndTarget, LPSTR lpName, DWORD cchName);
// The shell's drop block: a DROPFILES header, then the names, all inside the block of this
// process. Any program can post WM_DROPFILES with any number; anything else is not read.
BOOL IsDropBlock(HDROP hDrop);

// text.cpp: texts in the process's ANSI code page (UTF-8 where the system offers it).
BOOL IsUtf8CodePage(void);
// The most of the text's cbText bytes that fit in cbMost without splitting a character.
int  TextCutLength(LPCSTR lpText, int cbText, int cbMost);
// lstrcpynA that never keeps part of a character; reads at most cbDest bytes of the source.
void CopyTextCut(LPSTR lpDest, LPCSTR lpSource, int cbDest);
// ExtTextOut and GetTextExtentPoint32 for a text of the ANSI code page, through the wide
// functions: the ANSI ones read it in the code page of the font's character set.
BOOL DrawAnsiText(HDC hdc, int x, int y, UINT uOptions, const RECT* lprc, LPCSTR lpText,
                  int cbText);
BOOL MeasureAnsiText(HDC hdc, LPCSTR lpText, int cbText, SIZE* lpSize);
// TRUE when every character of the wide text has a place in the ANSI code page: a name that
// does not would reach the program with '?' in place of those characters, naming another
// file or none.
BOOL IsAnsiText(LPCWSTR lpWide);

// hookclient.cpp: the resource and hook module's three exports (a missing one is not called).
void StartTaskHook(HWND hwndBar);
void StopTaskHook(void);
// The name of a program the hook saw starting, into lpFile (ZV_HOOK_NAME_SIZE bytes); FALSE
// when the module does not tell.
BOOL FetchStartedProgram(LPSTR lpFile);

// country.cpp
// The metrics of the screen's font: the language, the tab fonts and the tab width follow it.
void GetScreenFontMetrics(TEXTMETRICA* lptm);
WORD GetCountryCode(void);
WORD CountryFromFont(BYTE bCharSet, int nCountry);
void ResetCountryCode(void);

// libraries.cpp: libraries from known places only, never the current folder or the path.
// The process's own search: the program's folder and the system folder
// (SetDefaultDllDirectories where Windows has it, else SetDllDirectory("") takes the
// current folder out).
void RestrictLibrarySearch(void);
// The folder system libraries come from: GetSystemDirectoryW unless a test puts its own here.
typedef UINT (WINAPI *SYSTEMFOLDERPROC)(LPWSTR lpBuffer, UINT uSize);
extern SYSTEMFOLDERPROC g_lpfnSystemFolder;
// A library of the system folder, by its full path; NULL when it is not there.
HMODULE LoadSystemLibrary(LPCWSTR lpName);
// A library beside the program (the resource and hook module), by its full path.
HMODULE LoadProgramLibrary(LPCSTR lpName);
// An add-in module by its full path (a name without drive or leading backslash is beside
// the program), its own folder searched first for the libraries it needs.
std::wstring AddInLibraryPath(LPCSTR lpFile);
HMODULE LoadAddInLibrary(LPCSTR lpFile);

// ctl3d.cpp: the 3-D controls library, from the system folder only.
BOOL LoadCtl3d(HINSTANCE hInstance);
void FreeCtl3d(void);
BOOL IsCtl3dLoaded(void);

#endif
