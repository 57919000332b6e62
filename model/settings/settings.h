// The model's settings: every key of the "Startup" section as a variable with its default,
// read from and given to ZORUVU.INI's document (model/persist/persist.h). No window, no drawing,
// no message.
#ifndef ZORUVU_SETTINGS_H
#define ZORUVU_SETTINGS_H

#include <windows.h>
#include "pure/layout.h"
#include "pure/settingvalues.h"
#include "pure/status.h"
#include "model/persist/persist.h"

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

// settings.cpp
void SetDefaultSettings(void);
// Every setting as a new process has it: defaults, section 0, the right side.
void ResetSettings(void);
// From the file start-up read (OpenIni); a missing key leaves its default.
void ReadSettings(void);
// The settings become the bar's version of the "Startup" keys (every key, and the version);
// the store saves what changed within two seconds (persist.h).
void WriteSettings(void);
BOOL IsOldSettingsVersion(void);

#endif
