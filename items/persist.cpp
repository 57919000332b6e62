// The four user sections' items in ZORUVU.INI: loading them at start-up (and starting the
// items marked for automatic start) and saving them after every change.
//
// Section s is stored as "Section<s+1>": ITEM0, ITEM1, ... one item line each in list order,
// then a key whose value is "!". Keys after that may hold lines of a longer list saved earlier;
// they are never read.
#include "items/profile.h"
#include "core/core.h"
#include "launch/launch.h"
#include <stdio.h>

AUTOSTARTPROC g_lpfnAutoStart = LaunchProgram;

namespace {

// Holding Shift while the bar starts keeps the automatic-start items from starting.
BOOL IsShiftHeld(void)
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

void ShowLoading(LPCSTR lpFile)
{
    char szStatus[ZV_FIELD_MAX + 16];
    snprintf(szStatus, sizeof(szStatus), "Loading:%s", lpFile);
    SetLogoStatus(szStatus);
}

// One line into the current section. A line that cannot be held whole is refused with a beep
// rather than loaded cut; the store beeps or tells about the lines it refuses itself.
void LoadItemLine(LPCSTR lpValue, int cchValue)
{
    ITEMLINE line;
    if (cchValue > ZV_VALUE_MAX || !ParseItemLine(lpValue, Settings.nDxpIcon, &line)) {
        MessageBeep(0);
        return;
    }
    int nResult = AddLoadedItem(line.szFile, line.szParam, line.szDir, line.szIconFile,
                                line.szCom, line.nIconIndex, line.wShow, line.fAutoStart,
                                line.fAddIn, line.nIconSize, line.fSeparate);
    if (line.szFile[0] != '\0')
        ShowLoading(line.szFile);
    // Started at once, before the next line is read, so programs start in list order.
    if (line.fAutoStart && nResult == 0 && !IsShiftHeld())
        g_lpfnAutoStart(line.szCom, line.szFile, line.szParam, line.szDir, line.wShow,
                        line.fSeparate);
}

} // namespace

// A bulk reader takes each section in whole before its first line is added; nothing started
// meanwhile writes to the item sections (saving waits for the end of start-up).
void LoadItemsVia(PROFILEACCESS access)
{
    WORD wSaved = Settings.wCurrentSection;
    for (int s = 0; s < ZV_USER_SECTIONS; s++) {
        Settings.wCurrentSection = (WORD)s;
        char szSection[16];
        GetItemSectionName(s, szSection, sizeof(szSection));
        ItemSectionReader reader(szSection, access);
        for (int n = 0; n < ZV_SECTION_ITEMS; n++) {
            char szValue[ZV_VALUE_BUFFER];
            int cchValue = reader.ReadValue(n, szValue);
            // Exactly "!" ends the section: a file name may begin with "!".
            if (IsSectionEnd(szValue))
                break;
            LoadItemLine(szValue, cchValue);
        }
    }
    Settings.wCurrentSection = wSaved;
    // Settings of versions 1.0 and 1.1: every item takes the DxpIcon size.
    if (IsOldSettingsVersion())
        SetIconSize((WORD)Settings.nDxpIcon, TRUE);
}

void SaveItemsVia(PROFILEACCESS access)
{
    if (App.fStartingUp)
        return;
    std::vector<ITEMSECTIONVALUES> sections(ZV_USER_SECTIONS);
    for (int s = 0; s < ZV_USER_SECTIONS; s++) {
        char szSection[16];
        GetItemSectionName(s, szSection, sizeof(szSection));
        sections[s].strSection = szSection;
        int n = 0;
        for (const ITEM* p = Sections[s].lpHead; p != NULL && n < ZV_SECTION_ITEMS;
             p = p->lpNext, n++) {
            char szLine[ZV_LINE_BUFFER];
            FormatItemLine(p, szLine, sizeof(szLine));
            sections[s].values.push_back(szLine);
        }
        sections[s].values.push_back(ZV_SECTION_END);
    }
    WriteItemSections(sections, access);
}

void LoadItems(void)
{
    LoadItemsVia(PA_BULK);
}

void SaveItems(void)
{
    SaveItemsVia(PA_BULK);
}
