// The bar's settings: defaults, and the "Startup" section of ZORUVU.INI.
#include "model/settings/settings.h"
#include "pure/settingvalues.h"
#include <stdio.h>
#include <string.h>
#include <string>

SETTINGS Settings;

namespace {

enum SettingKind { KIND_BOOL, KIND_WORD, KIND_SECTION, KIND_INT, KIND_POS, KIND_TEXT, KIND_HOTKEY };

struct SettingKey {
    LPCSTR      lpKey;
    SettingKind kind;
    void*       pValue;
    int         nMin;       // a number key's range: a value outside it, or a text that is no
    int         nMax;       // number, keeps the default
};

// Read and written in this order; the file keeps the keys in it.
const SettingKey aKeys[] = {
    { "DxpSpace",         KIND_INT,  &Settings.nDxpSpace, 1, ZV_DXPSPACE_MOST },
    { "DxpIcon",          KIND_INT,  &Settings.nDxpIcon, 0, 32 },
    { "CurrentSection",   KIND_SECTION, &Settings.wCurrentSection, 0, ZV_SECTION_COUNT - 1 },
    { "AlwaysOnTop",      KIND_BOOL, &Settings.fAlwaysOnTop, 0, 0 },
    { "AdjustMinMax",     KIND_BOOL, &Settings.fAdjustMinMax, 0, 0 },
    { "WindowPos_X",      KIND_POS,  &Settings.nWindowPosX, -32768, 65535 },
    { "WindowPos_Y",      KIND_POS,  &Settings.nWindowPosY, -32768, 65535 },
    { "DxpBlank",         KIND_WORD, &Settings.wDxpBlank, 0, ZV_DXPBLANK_MOST },
    { "DoubleClickStart", KIND_BOOL, &Settings.fDoubleClickStart, 0, 0 },
    { "ButtonDesign",     KIND_WORD, &Settings.wButtonDesign, 0, 3 },
    { "SpacerDesign",     KIND_WORD, &Settings.wSpacerDesign, 0, 5 },
    { "KeepIMELine",      KIND_BOOL, &Settings.fKeepIMELine, 0, 0 },
    { "Use3DControl",     KIND_BOOL, &Settings.fUse3DControl, 0, 0 },
    { "FloatStatus",      KIND_BOOL, &Settings.fFloatStatus, 0, 0 },
    { "DisplayAUTOSTART", KIND_BOOL, &Settings.fDisplayAutoStart, 0, 0 },
    { "MaxHistory",       KIND_INT,  &Settings.nMaxHistory, 0, ZV_MAXHISTORY_MOST },
    { "IconAlign",        KIND_WORD, &Settings.wIconAlign, 0, 2 },
    { "AlwaysShowTab",    KIND_BOOL, &Settings.fAlwaysShowTab, 0, 0 },
    { "PlaceLeftSide",    KIND_BOOL, &Settings.fPlaceLeftSide, 0, 0 },
    { "Monitor",          KIND_TEXT, Settings.szMonitor, 0, 0 },
    { "HotKey",           KIND_HOTKEY, &Settings.wHotKey, 0, 0 },
};

// The monitor is written only once the bar has left the primary one (or the file named
// another): most files never get the key.
BOOL fMonitorKeyInFile;

std::string ReadText(LPCSTR lpKey, LPCSTR lpDefault)
{
    std::string value;
    return IniReadValue(ZV_SETTINGS_SECT, lpKey, &value) ? value : std::string(lpDefault);
}

} // namespace

void ResetSettings(void)
{
    ZeroMemory(&Settings, sizeof(Settings));
    fMonitorKeyInFile = FALSE;
    SetDefaultSettings();
}

void SetDefaultSettings(void)
{
    // CurrentSection and PlaceLeftSide have no defaults of their own: they keep what they
    // hold (0 at process start).
    Settings.nDxpSpace = 16;
    Settings.nDxpIcon = 32;
    Settings.fAlwaysOnTop = TRUE;
    Settings.fAdjustMinMax = TRUE;
    Settings.nWindowPosX = -1;
    Settings.nWindowPosY = -1;
    Settings.wDxpBlank = 0;
    Settings.fDoubleClickStart = FALSE;
    Settings.wButtonDesign = 0;
    Settings.wSpacerDesign = 0;
    Settings.fKeepIMELine = TRUE;
    Settings.fUse3DControl = (LOBYTE(LOWORD(GetVersion())) <= 4);
    Settings.fFloatStatus = TRUE;
    Settings.fDisplayAutoStart = TRUE;
    Settings.nMaxHistory = 10;
    Settings.wIconAlign = 1;
    Settings.fAlwaysShowTab = TRUE;
    Settings.wHotKey = ZV_HOTKEY_DEFAULT;
}

void ReadSettings(void)
{
    for (const SettingKey& k : aKeys) {
        switch (k.kind) {
        case KIND_BOOL:
            ApplyBoolSettingText(ReadText(k.lpKey, "ERROR").c_str(), (BOOL*)k.pValue);
            break;
        case KIND_TEXT: {
            // A name longer than any device name is no monitor's: the primary one is used.
            std::string value = ReadText(k.lpKey, "");
            char* lpText = (char*)k.pValue;
            ZeroMemory(lpText, ZV_MONITOR_NAME);
            if (value.size() < ZV_MONITOR_NAME)
                memcpy(lpText, value.data(), value.size());
            fMonitorKeyInFile = fMonitorKeyInFile || !value.empty();
            break;
        }
        case KIND_HOTKEY:
            // A text that is no hotkey leaves the default.
            ParseHotKeyText(ReadText(k.lpKey, "").c_str(), (WORD*)k.pValue);
            break;
        case KIND_WORD: {
            int n = *(WORD*)k.pValue;
            ApplyRangedSetting(ReadText(k.lpKey, "").c_str(), k.nMin, k.nMax, &n);
            *(WORD*)k.pValue = (WORD)n;
            break;
        }
        case KIND_SECTION: {
            // No default of its own: a missing key keeps the section shown, a value that
            // names no section shows the first.
            std::string value;
            int n = 0;
            if (IniReadValue(ZV_SETTINGS_SECT, k.lpKey, &value)) {
                ApplyRangedSetting(value.c_str(), k.nMin, k.nMax, &n);
                *(WORD*)k.pValue = (WORD)n;
            }
            break;
        }
        case KIND_INT:
            ApplyRangedSetting(ReadText(k.lpKey, "").c_str(), k.nMin, k.nMax, (int*)k.pValue);
            break;
        case KIND_POS: {
            // A stored window position: missing, or no number, is "not set".
            int n = 0xFFFF;
            ApplyRangedSetting(ReadText(k.lpKey, "").c_str(), k.nMin, k.nMax, &n);
            *(int*)k.pValue = PositionFromSetting((WORD)n);
            break;
        }
        }
    }
}

void WriteSettings(void)
{
    for (const SettingKey& k : aKeys) {
        char szValue[ZV_MONITOR_NAME + ZV_HOTKEY_TEXT];
        switch (k.kind) {
        case KIND_BOOL:
            lstrcpynA(szValue, *(BOOL*)k.pValue ? "TRUE" : "FALSE", sizeof(szValue));
            break;
        case KIND_WORD:
        case KIND_SECTION:
            snprintf(szValue, sizeof(szValue), "%d", (int)(short)*(WORD*)k.pValue);
            break;
        case KIND_INT:
        case KIND_POS:
            snprintf(szValue, sizeof(szValue), "%d", (int)(short)LOWORD(*(int*)k.pValue));
            break;
        case KIND_TEXT:
            lstrcpynA(szValue, (LPCSTR)k.pValue, ZV_MONITOR_NAME);
            if (szValue[0] != '\0')
                fMonitorKeyInFile = TRUE;
            if (!fMonitorKeyInFile) {
                IniSetValue(ZV_SETTINGS_SECT, k.lpKey, NULL);
                continue;
            }
            break;
        case KIND_HOTKEY:
            FormatHotKeyText(*(WORD*)k.pValue, szValue, sizeof(szValue));
            break;
        }
        IniSetValue(ZV_SETTINGS_SECT, k.lpKey, szValue);
    }
    IniSetValue(ZV_SETTINGS_SECT, "CurrentVersion", ZV_SETTINGS_VERSION);
}

BOOL IsOldSettingsVersion(void)
{
    return IsOldSettingsVersionText(ReadText("CurrentVersion", "").c_str());
}
