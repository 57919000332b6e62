// The four user sections' items and the history in ZORUVU.INI: loading them at start-up and
// saving them after every change. What the user hears, sees or has started while the lines load is the loader's
// (the LOADLINEPROC it hands in), told of every line as it is read.
//
// Section s is stored as "Section<s+1>", the history as "History": ITEM0, ITEM1, ... one item
// line each in list order, then a key whose value is "!". Keys after that may hold lines of a longer list saved earlier;
// they are never read.
#include "items/items.h"
#include "pure/itemdef.h"
#include "pure/itemline.h"
#include "settings/profile.h"
#include "settings/settings.h"

// A bulk reader takes each section in whole before its first line is added; nothing started
// meanwhile writes to the item sections (saving waits for the end of start-up).
void LoadItemsVia(PROFILEACCESS access, WORD wShown, LOADLINEPROC lpfnLine, void* lpContext)
{
    for (WORD s = 0; s < ZV_STORED_SECTIONS; s++) {
        char szSection[16];
        GetItemSectionName(s, szSection, sizeof(szSection));
        ItemSectionReader reader(szSection, access);
        for (int n = 0; n < ZV_SECTION_ITEMS; n++) {
            char szValue[ZV_VALUE_BUFFER];
            int cchValue = reader.ReadValue(n, szValue);
            // Exactly "!" ends the section: a file name may begin with "!".
            if (IsSectionEnd(szValue))
                break;
            LOADEDLINE line;
            line.wSection = s;
            // A line that cannot be held whole is refused rather than loaded cut.
            BOOL fWhole = ParseItemLine(szValue, Settings.nDxpIcon, &line.def);
            // The history records starts; it starts nothing by itself.
            if (s == ZV_HISTORY_SECTION)
                line.def.fAutoStart = FALSE;
            if (cchValue > ZV_VALUE_MAX || !fWhole)
                line.status = ZV_LINE_TOO_LONG;
            else
                line.status = AddLoadedItem(s, &line.def, s == wShown);
            if (lpfnLine != NULL)
                lpfnLine(&line, lpContext);
        }
    }
    // A history kept longer than MaxHistory allows now keeps its newest entries.
    TrimHistory();
    // Settings of versions 1.0 and 1.1: every item takes the DxpIcon size.
    if (IsOldSettingsVersion())
        SetIconSize((WORD)Settings.nDxpIcon, TRUE);
}

ZVSTATUS SaveItemsVia(PROFILEACCESS access)
{
    if (AreSavesHeld())
        return ZV_OK;
    std::vector<ITEMSECTIONVALUES> sections(ZV_STORED_SECTIONS);
    for (WORD s = 0; s < ZV_STORED_SECTIONS; s++) {
        char szSection[16];
        GetItemSectionName(s, szSection, sizeof(szSection));
        sections[s].strSection = szSection;
        int n = 0;
        for (const ITEM* p = GetFirstItem(s); p != NULL && n < ZV_SECTION_ITEMS; p = p->lpNext, n++) {
            ITEMDEF def;
            GetItemDef(p, &def);
            // A history entry whose texts no item line can hold (a comma in a program's
            // path) is not kept across a restart; a line of it would read back as another.
            if (s == ZV_HISTORY_SECTION && CheckStorableTexts(&def.texts) != ZV_OK)
                continue;
            char szLine[ZV_LINE_BUFFER];
            FormatItemLine(&def, szLine, sizeof(szLine));
            sections[s].values.push_back(szLine);
        }
        sections[s].values.push_back(ZV_SECTION_END);
    }
    return WriteItemSections(sections, access);
}

void LoadItems(WORD wShown, LOADLINEPROC lpfnLine, void* lpContext)
{
    LoadItemsVia(PA_BULK, wShown, lpfnLine, lpContext);
}

ZVSTATUS SaveItems(void)
{
    return SaveItemsVia(PA_BULK);
}
