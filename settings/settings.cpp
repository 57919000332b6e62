// The bar's settings: defaults, and the "Startup" section of ZORUVU.INI.
#include "settings/settings.h"
#include "settings/profile.h"
#include "pure/settingvalues.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

// The values the file was last given. The first save of a run writes every key (it also puts
// back keys a hand edit took out); later saves write only the keys whose values changed, so a
// section switch rewrites one key rather than the whole section.
SETTINGS SettingsWritten;
BOOL fWrittenKnown;
BOOL fWritePending;
// The monitor is written only once the bar has left the primary one (or the file named
// another): most files never get the key.
BOOL fMonitorKeyInFile;

size_t ValueSize(SettingKind kind)
{
    return (kind == KIND_WORD || kind == KIND_HOTKEY) ? sizeof(WORD)
           : kind == KIND_TEXT                        ? ZV_MONITOR_NAME
                                                      : sizeof(int);
}

const void* WrittenValue(const SettingKey& k)
{
    return (const char*)&SettingsWritten + ((const char*)k.pValue - (const char*)&Settings);
}

BOOL IsWrittenAlready(const SettingKey& k)
{
    return fWrittenKnown && memcmp(k.pValue, WrittenValue(k), ValueSize(k.kind)) == 0;
}

} // namespace

void ResetSettings(void)
{
    ZeroMemory(&Settings, sizeof(Settings));
    fWrittenKnown = FALSE;
    fWritePending = FALSE;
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

void ReadBoolSetting(LPCSTR lpKey, BOOL* pfValue)
{
    char szValue[256];
    GetPrivateProfileStringA(ZV_SETTINGS_SECT, lpKey, "ERROR", szValue, sizeof(szValue), IniFileName());
    ApplyBoolSettingText(szValue, pfValue);
}

void ReadIntSetting(LPCSTR lpKey, WORD* pwValue)
{
    ApplyWordSetting((WORD)GetPrivateProfileIntA(ZV_SETTINGS_SECT, lpKey, -1, IniFileName()), pwValue);
}

void ReadIntSetting(LPCSTR lpKey, int* pnValue)
{
    ApplyIntSetting((WORD)GetPrivateProfileIntA(ZV_SETTINGS_SECT, lpKey, -1, IniFileName()), pnValue);
}

namespace {

// A value written as the bar writes numbers: a sign and up to nine digits.
BOOL IsPlainNumber(LPCSTR lp)
{
    if (*lp == '-')
        lp++;
    int cDigits = 0;
    for (; *lp >= '0' && *lp <= '9'; lp++)
        cDigits++;
    return *lp == '\0' && cDigits > 0 && cDigits <= 9;
}

// The section is read in one call. A number the bar wrote is taken from it; anything else (a
// missing key, an empty or hand-made value) is read by GetPrivateProfileIntA itself, whose
// rules for those differ between platforms.
UINT ReadNumber(ItemSectionReader& reader, LPCSTR lpKey)
{
    char szValue[32];
    reader.ReadKey(lpKey, "", szValue, sizeof(szValue));
    if (IsPlainNumber(szValue))
        return (UINT)strtol(szValue, NULL, 10);
    return GetPrivateProfileIntA(ZV_SETTINGS_SECT, lpKey, -1, IniFileName());
}

} // namespace

void ReadSettings(void)
{
    ItemSectionReader reader(ZV_SETTINGS_SECT, PA_BULK);
    for (const SettingKey& k : aKeys) {
        if (k.kind == KIND_BOOL) {
            char szValue[256];
            reader.ReadKey(k.lpKey, "ERROR", szValue, sizeof(szValue));
            ApplyBoolSettingText(szValue, (BOOL*)k.pValue);
            continue;
        }
        if (k.kind == KIND_TEXT) {
            // A name longer than any device name is no monitor's: the primary one is used.
            char szValue[ZV_MONITOR_NAME + 2];
            reader.ReadKey(k.lpKey, "", szValue, sizeof(szValue));
            char* lpText = (char*)k.pValue;
            ZeroMemory(lpText, ZV_MONITOR_NAME);
            if (strlen(szValue) < ZV_MONITOR_NAME)
                memcpy(lpText, szValue, strlen(szValue));
            fMonitorKeyInFile = fMonitorKeyInFile || szValue[0] != '\0';
            continue;
        }
        if (k.kind == KIND_HOTKEY) {
            // A text that is no hotkey leaves the default.
            char szValue[ZV_HOTKEY_TEXT];
            reader.ReadKey(k.lpKey, "", szValue, sizeof(szValue));
            ParseHotKeyText(szValue, (WORD*)k.pValue);
            continue;
        }
        WORD w = (WORD)ReadNumber(reader, k.lpKey);
        switch (k.kind) {
        case KIND_WORD: ApplyWordSetting(w, (WORD*)k.pValue); break;
        case KIND_INT:  ApplyIntSetting(w, (int*)k.pValue); break;
        case KIND_POS: {
            // A stored window position: missing is "not set".
            WORD wPos = 0xFFFF;
            ApplyWordSetting(w, &wPos);
            *(int*)k.pValue = PositionFromSetting(wPos);
            break;
        }
        default:        break;
        }
    }
    Settings.wCurrentSection = CheckedCurrentSection(Settings.wCurrentSection);
}

void WriteBoolSetting(LPCSTR lpFile, LPCSTR lpKey, BOOL fValue)
{
    WriteIniString(lpFile, ZV_SETTINGS_SECT, lpKey, fValue ? "TRUE" : "FALSE");
}

void WriteIntSetting(LPCSTR lpFile, LPCSTR lpKey, int nValue)
{
    char szValue[16];
    snprintf(szValue, sizeof(szValue), "%d", (int)(short)LOWORD(nValue));
    WriteIniString(lpFile, ZV_SETTINGS_SECT, lpKey, szValue);
}

ZVSTATUS WriteSettings(void)
{
    if (AreSavesHeld())
        return ZV_OK;
    fWritePending = FALSE;
    BOOL fChanged = !fWrittenKnown;
    for (const SettingKey& k : aKeys)
        fChanged = fChanged || !IsWrittenAlready(k);
    if (!fChanged)
        return ZV_OK;
    LPCSTR lpFile = BeginIniSave();
    if (lpFile == NULL) {
        fWrittenKnown = FALSE;
        return ZV_NOT_SAVED;
    }
    for (const SettingKey& k : aKeys) {
        if (IsWrittenAlready(k))
            continue;
        switch (k.kind) {
        case KIND_BOOL: WriteBoolSetting(lpFile, k.lpKey, *(BOOL*)k.pValue); break;
        case KIND_WORD: WriteIntSetting(lpFile, k.lpKey, *(WORD*)k.pValue); break;
        case KIND_INT:
        case KIND_POS:  WriteIntSetting(lpFile, k.lpKey, *(int*)k.pValue); break;
        case KIND_TEXT:
            if (*(LPCSTR)k.pValue == '\0' && !fMonitorKeyInFile)
                break;
            WriteIniString(lpFile, ZV_SETTINGS_SECT, k.lpKey, (LPCSTR)k.pValue);
            fMonitorKeyInFile = TRUE;
            break;
        case KIND_HOTKEY: {
            char szValue[ZV_HOTKEY_TEXT];
            FormatHotKeyText(*(WORD*)k.pValue, szValue, sizeof(szValue));
            WriteIniString(lpFile, ZV_SETTINGS_SECT, k.lpKey, szValue);
            break;
        }
        }
    }
    if (!fWrittenKnown)
        WriteIniString(lpFile, ZV_SETTINGS_SECT, "CurrentVersion", ZV_SETTINGS_VERSION);
    // A save that did not reach the file leaves every key to the next one.
    ZVSTATUS status = EndIniSave();
    fWrittenKnown = status == ZV_OK;
    if (fWrittenKnown)
        SettingsWritten = Settings;
    return status;
}

void WriteSettingsSoon(void)
{
    fWritePending = TRUE;
}

void WritePendingSettings(void)
{
    if (fWritePending)
        WriteSettings();
}

ZVSTATUS RewriteSettings(void)
{
    fWrittenKnown = FALSE;
    return WriteSettings();
}

BOOL IsOldSettingsVersion(void)
{
    char szVersion[32];
    GetPrivateProfileStringA(ZV_SETTINGS_SECT, "CurrentVersion", "", szVersion, 31, IniFileName());
    return IsOldSettingsVersionText(szVersion);
}
