// Application core: process state, start-up and shutdown, settings, the bar window.
#ifndef ZORUVU_CORE_H
#define ZORUVU_CORE_H

#include <windows.h>
#include "core/status.h"
#include <string>
#include <vector>

#define ZV_INI_FILE        "ZORUVU.INI"
#define ZV_SETTINGS_SECT   "Startup"
#define ZV_BAR_CLASS       "ZORUvulikClass"
#define ZV_BAR_TITLE       "Pellik"
#define ZV_DEFAULT_CAPTION "KOV Pellik for Windows"
#define ZV_MODULE_PATTERN  "ZORUVUSB.%03d"
#define ZV_SETTINGS_VERSION "1.7"
#define ZV_BUFFER_SIZE     5120
#define ZV_BAR_TIMER       1
#define ZV_BAR_TIMER_MS    1000

#define ZV_EXPORT extern "C" __declspec(dllexport)

// Posted to the bar: a save did not reach ZORUVU.INI and the user is to be told.
#define ZV_WM_SAVENOTICE   (WM_APP + 1)

// Process-wide state, one instance, reset by every start-up.
struct APPSTATE {
    HINSTANCE hInstance;     // the program's own instance
    HMODULE   hModule;       // resource and hook module: every template, menu, bitmap, string
    HWND      hwndBar;
    HWND      hwndLogo;      // start-up logo window, NULL once start-up is over
    BOOL      fStartingUp;   // while set, nothing is written to the INI file
    HGLOBAL   hScratch;      // shared scratch buffer (command lines, captions, texts)
    LPSTR     lpScratch;
    HGLOBAL   hRunDir;       // the run dialog's directory buffer
    LPSTR     lpRunDir;
    HBITMAP   hbmIconFace;   // "ICONFACE": the blank face icons are drawn on
    HBITMAP   hbmLogoSmall;  // "LOGOSMLBMP": painted at the top of the bar
};
extern APPSTATE App;

// Every setting of the "Startup" section. Booleans are 32-bit; w* are 16-bit unsigned.
struct SETTINGS {
    int  nDxpSpace;
    int  nDxpIcon;
    WORD wCurrentSection;
    BOOL fAlwaysOnTop;
    BOOL fAdjustMinMax;
    int  nWindowPosX;
    int  nWindowPosY;
    WORD wDxpBlank;
    BOOL fDoubleClickStart;
    WORD wButtonDesign;
    WORD wSpacerDesign;
    BOOL fKeepIMELine;
    BOOL fUse3DControl;
    BOOL fFloatStatus;
    BOOL fDisplayAutoStart;
    int  nMaxHistory;
    WORD wIconAlign;
    BOOL fAlwaysShowTab;
    BOOL fPlaceLeftSide;
};
extern SETTINGS Settings;

// Bar geometry kept between placements. The bar's left and top are the settings
// WindowPos_X and WindowPos_Y (-1: not set).
struct BARGEOMETRY {
    WORD  wButtonOffset;     // x at which the button column starts inside the bar
    int   nWidth;            // width and height as last applied
    int   nHeight;
    int   nBarHeight;        // the height PlaceBar gives the bar
    BOOL  fPlacing;          // set only while PlaceBar moves the bar
    BOOL  fDragging;
    POINT ptGrab;            // cursor minus the bar's top-left when the drag began
    POINT ptLast;            // last cursor position seen during a drag
};
extern BARGEOMETRY Geometry;

// startup.cpp
// The allocation of the locked buffers (the two shared ones, the status bar's text);
// GlobalAlloc unless a test puts a failing one here.
typedef HGLOBAL (WINAPI *GLOBALALLOCPROC)(UINT uFlags, SIZE_T cb);
extern GLOBALALLOCPROC g_lpfnBufferAlloc;
// The warning sound of every refusal; MessageBeep unless a test puts a counter here.
typedef BOOL (WINAPI *MESSAGEBEEPPROC)(UINT uType);
extern MESSAGEBEEPPROC g_lpfnMessageBeep;
// Hooks for a program built around the bar's code (the benchmark's ZVBENCH.EXE sets them
// before RunBar); both NULL in ZORUVU.EXE, which then works as if they did not exist.
// The message loop looks ahead with PeekMessage while g_lpfnBarIdle is set and calls it each
// time the queue is empty; once it answers FALSE it is not called again in this run.
typedef BOOL (*BARIDLEPROC)(void);
extern BARIDLEPROC g_lpfnBarIdle;
void WarningBeep(void);
void ResetAppState(void);
BOOL RegisterBarClass(void);
HWND CreateBarWindow(void);
int  RunBar(HINSTANCE hInstance, int argc, char** argv);
BOOL ArgsDisable3D(int argc, char** argv);
// The box's answer (IDOK, IDRETRY, ...); 0 when another box was up and this one only beeped.
int  StringMessageBox(LPCSTR lpCaption, UINT uStyle, UINT uStringId);
// TRUE while a StringMessageBox is shown.
BOOL IsMessageBoxUp(void);
// The bar's dialogs open one at a time: MayOpenBarDialog is FALSE (with a beep, and the open
// dialog brought to the front) while one of them or a message box is open. A caller that
// prepares shared state for its dialog asks first. BarDialogBox opens a template of the
// module, owned by the bar; -1 when refused.
BOOL MayOpenBarDialog(void);
INT_PTR BarDialogBox(LPCSTR lpTemplate, DLGPROC lpfnProc, LPARAM lParam);
void SetLogoStatus(LPCSTR lpText);
// Saves that did not reach ZORUVU.INI: the notice waiting to be shown (ZV_WM_SAVENOTICE, the
// bar's tick); the periodic retry (the bar's tick); a save as the bar closes, repeated while
// the user asks to try again. ResetSaveNotice forgets what was told (tests).
void ShowSaveNotice(void);
void RetryFailedSave(void);
ZVSTATUS SaveBeforeExit(ZVSTATUS (*lpfnSave)(void));
void ResetSaveNotice(void);
// Shows the status line that waited for its turn (the last one the loader named).
void FlushLogoStatus(void);

// country.cpp
// The metrics of the screen's font: the language, the tab fonts and the tab width follow it.
void GetScreenFontMetrics(TEXTMETRICA* lptm);
WORD GetCountryCode(void);
WORD CountryFromFont(BYTE bCharSet, int nCountry);
void ResetCountryCode(void);

// ctl3d.cpp
BOOL LoadCtl3d(HINSTANCE hInstance);
void FreeCtl3d(void);
BOOL IsCtl3dLoaded(void);

// inifile.cpp: reading and saving ZORUVU.INI (see there).
// The file the profile functions are to read: ZORUVU.INI, or ZORUVU.NEW beside it in a run
// that could not read ZORUVU.INI (UseIniBeside); a bare name, kept in the Windows folder.
LPCSTR IniFileName(void);
// Start-up holds the file open for reading (others may read it, none may write it) until its
// items are loaded. ZV_OK (held), ZV_NO_FILE (there is none: the defaults hold), or
// ZV_FILE_BUSY when it exists but could not be opened within dwWaitMs.
ZVSTATUS HoldIniForReading(DWORD dwWaitMs);
void     ReleaseIniHold(void);
// For the rest of the run ZORUVU.INI is neither read nor written: ZORUVU.NEW takes its place.
void     UseIniBeside(void);
BOOL     IsIniBeside(void);
// A save: BeginIniSave gives the path the profile functions are to write (a working copy
// beside the file, or the file itself when the folder takes no new file); NULL when nothing
// can be saved now (the file is held, the disk is full). Every value goes through
// WriteIniString (or is noted with NoteIniWrite when written otherwise); EndIniSave checks
// the written file holds it all and puts it in the file's place. ZV_OK, or ZV_NOT_SAVED with
// the file as it was: the caller keeps its changes for the next save.
LPCSTR   BeginIniSave(void);
BOOL     WriteIniString(LPCSTR lpFile, LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpValue);
void     NoteIniWrite(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpValue);
ZVSTATUS EndIniSave(void);
// Told of the end of every save (ZV_OK or ZV_NOT_SAVED), a failed begin included.
typedef void (*INISAVEPROC)(ZVSTATUS status);
void     SetIniSaveListener(INISAVEPROC lpfn);
// The last save did not reach the file.
BOOL     IsIniSaveFailing(void);
void     ResetIniFile(void);
// The strings of a section of a profile file (GetPrivateProfileSectionW: "name=value", a line
// without '=' as it stands), or its section names when lpSection is NULL, read into a buffer
// grown until they fit; FALSE when they do not fit 16 M characters.
BOOL ReadProfileStrings(LPCWSTR lpFile, LPCWSTR lpSection, std::vector<std::wstring>* pStrings);
// The full path of a bare file name in the Windows folder, where the profile functions keep
// ZORUVU.INI (and the bar keeps its other files beside it); FALSE when it does not fit.
BOOL WindowsFolderPath(LPCSTR lpName, LPSTR lpPath);

// settings.cpp
void SetDefaultSettings(void);
// Every setting as a new process has it: defaults, section 0, the right side.
void ResetSettings(void);
void ReadSettings(void);
// Writes the keys whose values changed since the last save (every key at the first save);
// a save that did not reach the file leaves every key to the next one.
ZVSTATUS WriteSettings(void);
// Writes every key, whatever the file holds.
ZVSTATUS RewriteSettings(void);
// For a change the person does not wait on (a section switch): the bar's next timer tick, at
// most a second later, or its end writes it. The safe save flushes the file to the disk,
// which can take longer than the switch itself.
void WriteSettingsSoon(void);
void WritePendingSettings(void);
void ReadBoolSetting(LPCSTR lpKey, BOOL* pfValue);
void ReadIntSetting(LPCSTR lpKey, WORD* pwValue);
void ReadIntSetting(LPCSTR lpKey, int* pnValue);
void WriteBoolSetting(LPCSTR lpFile, LPCSTR lpKey, BOOL fValue);
void WriteIntSetting(LPCSTR lpFile, LPCSTR lpKey, int nValue);
BOOL IsOldSettingsVersion(void);

// mainwnd.cpp
// A message the bar's window procedure does not know goes to this hook when it is set
// (see g_lpfnBarIdle); it answers TRUE with *plResult when it took the message.
typedef BOOL (*BARMESSAGEPROC)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                               LRESULT* plResult);
extern BARMESSAGEPROC g_lpfnBarMessage;
ZV_EXPORT LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ShowSectionMenu(HWND hwnd, int x, int y);
// A program seen starting: into the history, whose buttons are rebuilt when it is shown.
void AddStartedProgram(LPCSTR lpFile);

// geometry.cpp
#define ZV_COLUMN_WIDTH 41   // the button column
#define ZV_TOP_AREA     35   // logo and tab clip above the first button
void ResetGeometry(void);
void PlaceBar(void);
void NotifyAdjustMinMax(WORD wFlag);
void FilterBarPosition(WINDOWPOS* lpwp);
void BeginBarDrag(void);
void StepBarDrag(void);
void EndBarDrag(void);

#endif
