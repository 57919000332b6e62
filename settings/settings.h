// The model's settings: every key of the "Startup" section as a variable with its default,
// and ZORUVU.INI itself: how it is read at start and saved safely (inifile.cpp). No window, no
// drawing, no message: what the user is to be told comes back as a status or to a listener.
#ifndef ZORUVU_SETTINGS_H
#define ZORUVU_SETTINGS_H

#include <windows.h>
#include "pure/layout.h"
#include "pure/settingvalues.h"
#include "pure/status.h"
#include <string>
#include <vector>

#define ZV_INI_FILE         "ZORUVU.INI"
#define ZV_SETTINGS_SECT    "Startup"
#define ZV_SETTINGS_VERSION "1.7"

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
    // The device name of the monitor the bar docks on; empty: the primary one.
    char szMonitor[ZV_MONITOR_NAME];
    // The key that brings the bar up (pure/settingvalues.h); 0: none.
    WORD wHotKey;
};
extern SETTINGS Settings;

// inifile.cpp: reading and saving ZORUVU.INI (see there).
// The file the profile functions are to read: ZORUVU.INI, or ZORUVU.NEW beside it in a run
// that could not read ZORUVU.INI (UseIniBeside); a bare name, kept in the Windows folder.
LPCSTR IniFileName(void);
// Start-up holds the file open for reading (others may read it, none may write it) until its
// items are loaded. ZV_OK (held), ZV_NO_FILE (there is none: the defaults hold), or
// ZV_FILE_BUSY when it exists but could not be opened within dwWaitMs.
// Where the process's ANSI code page is UTF-8, a file written in the legacy code page is
// converted first (ConvertIniToUtf8), once.
ZVSTATUS HoldIniForReading(DWORD dwWaitMs);
void     ReleaseIniHold(void);
// The file (a full path) in UTF-8 in place of the legacy code page uCodePage, each line
// that is not UTF-8 already read in that code page; the old file first kept beside it as
// ZORUVU.BAK. ZV_OK when converted; ZV_NO_FILE when there is nothing to convert (no file,
// UTF-8 already, UTF-16); ZV_NOT_SAVED when it could not be done (the file is as it was).
#define  ZV_INI_BACKUP "ZORUVU.BAK"
ZVSTATUS ConvertIniToUtf8(LPCSTR lpPath, UINT uCodePage);
// The ANSI code page of the system's locale: what the ANSI functions used before UTF-8.
UINT     LegacyCodePage(void);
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
// While saves are held (start-up), WriteSettings and SaveItems write nothing.
void     HoldSaves(BOOL fHold);
BOOL     AreSavesHeld(void);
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

#endif
