// The bar's settings: defaults, and the "Startup" section of ZORUVU.INI.
#include "model/settings/settings.h"
#include "pure/itemline.h"
#include "pure/settingvalues.h"
#include <stdio.h>
#include <string.h>
#include <string>

SETTINGS Settings;

namespace {

enum SettingKind { KIND_BOOL, KIND_WORD, KIND_INT, KIND_POS, KIND_TEXT, KIND_HOTKEY };

struct SettingKey {
    LPCSTR      lpKey;
    SettingKind kind;
    void*       pValue;
};

// Read and written in this order; the file keeps the keys in it.
const SettingKey aKeys[] = {
    { "DxpSpace",         KIND_INT,  &Settings.nDxpSpace },
    { "DxpIcon",          KIND_INT,  &Settings.nDxpIcon },
    { "CurrentSection",   KIND_WORD, &Settings.wCurrentSection },
    { "AlwaysOnTop",      KIND_BOOL, &Settings.fAlwaysOnTop },
    { "AdjustMinMax",     KIND_BOOL, &Settings.fAdjustMinMax },
    { "WindowPos_X",      KIND_POS,  &Settings.nWindowPosX },
    { "WindowPos_Y",      KIND_POS,  &Settings.nWindowPosY },
    { "DxpBlank",         KIND_WORD, &Settings.wDxpBlank },
    { "DoubleClickStart", KIND_BOOL, &Settings.fDoubleClickStart },
    { "ButtonDesign",     KIND_WORD, &Settings.wButtonDesign },
    { "SpacerDesign",     KIND_WORD, &Settings.wSpacerDesign },
    { "KeepIMELine",      KIND_BOOL, &Settings.fKeepIMELine },
    { "Use3DControl",     KIND_BOOL, &Settings.fUse3DControl },
    { "FloatStatus",      KIND_BOOL, &Settings.fFloatStatus },
    { "DisplayAUTOSTART", KIND_BOOL, &Settings.fDisplayAutoStart },
    { "MaxHistory",       KIND_INT,  &Settings.nMaxHistory },
    { "IconAlign",        KIND_WORD, &Settings.wIconAlign },
    { "AlwaysShowTab",    KIND_BOOL, &Settings.fAlwaysShowTab },
    { "PlaceLeftSide",    KIND_BOOL, &Settings.fPlaceLeftSide },
    { "Monitor",          KIND_TEXT, Settings.szMonitor },
    { "HotKey",           KIND_HOTKEY, &Settings.wHotKey },
};

// The monitor is written only once the bar has left the primary one (or the file named
// another): most files never get the key.
BOOL fMonitorKeyInFile;

// A stored number: blanks, a sign, decimal digits up to the first other character, kept in 16
// bits; a missing key reads as 65535 ("keep the value").
WORD ReadNumber(LPCSTR lpKey)
{
    std::string value;
    if (!IniReadValue(ZV_SETTINGS_SECT, lpKey, &value))
        return 0xFFFF;
    return ParseItemNumber(value.c_str(), (int)value.size());
}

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
        case KIND_WORD:
            ApplyWordSetting(ReadNumber(k.lpKey), (WORD*)k.pValue);
            break;
        case KIND_INT:
            ApplyIntSetting(ReadNumber(k.lpKey), (int*)k.pValue);
            break;
        case KIND_POS: {
            // A stored window position: missing is "not set".
            WORD wPos = 0xFFFF;
            ApplyWordSetting(ReadNumber(k.lpKey), &wPos);
            *(int*)k.pValue = PositionFromSetting(wPos);
            break;
        }
        }
    }
    Settings.wCurrentSection = CheckedCurrentSection(Settings.wCurrentSection);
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
