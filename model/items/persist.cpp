// The four user sections' items and the history in ZORUVU.INI: loading them at start-up, and
// giving the store's item lines to the file's document after every change (the document is
// saved within two seconds, off the bar's thread: model/persist/persist.h).
//
// Section s is stored as "Section<s+1>", the history as "History": ITEM0, ITEM1, ... one item
// line each in list order, then a key whose value is "!". Keys after that may hold lines of a
// longer list saved earlier; they are never read.
#include "model/items/items.h"
#include "pure/itemdef.h"
#include "pure/itemline.h"
#include "model/persist/persist.h"
#include "model/settings/settings.h"

namespace {

std::string SectionName(WORD s)
{
    char szSection[16];
    GetItemSectionName(s, szSection, sizeof(szSection));
    return szSection;
}

} // namespace

void FormatSectionLines(WORD wSection, std::vector<std::string>* pLines)
{
    pLines->clear();
    int n = 0;
    for (const ITEM* p = GetFirstItem(wSection); p != NULL && n < ZV_SECTION_ITEMS; p = p->lpNext, n++) {
        ITEMDEF def;
        GetItemDef(p, &def);
        // A history entry whose texts no item line can hold (a comma in a program's path) is
        // not kept across a restart; a line of it would read back as another.
        if (wSection == ZV_HISTORY_SECTION && CheckStorableTexts(&def.texts) != ZV_OK)
            continue;
        pLines->push_back(FormatItemLineText(&def));
    }
}

ZVSTATUS AddSectionLines(WORD wSection, const std::vector<std::string>& lines, BOOL fFaceNow,
                         LOADLINEPROC lpfnLine, void* lpContext)
{
    ZVSTATUS worst = ZV_OK;
    for (const std::string& text : lines) {
        std::string value(text);
        LOADEDLINE line;
        line.wSection = wSection;
        // A line that cannot be held whole is refused rather than loaded cut.
        BOOL fWhole = ParseItemLine(&value[0], Settings.nDxpIcon, &line.def);
        // The history records starts; it starts nothing by itself.
        if (wSection == ZV_HISTORY_SECTION)
            line.def.fAutoStart = FALSE;
        line.status = fWhole ? AddLoadedItem(wSection, &line.def, fFaceNow) : ZV_LINE_TOO_LONG;
        if (line.status != ZV_OK)
            worst = line.status;
        if (lpfnLine != NULL)
            lpfnLine(&line, lpContext);
    }
    return worst;
}

void LoadItems(WORD wShown, LOADLINEPROC lpfnLine, void* lpContext)
{
    for (WORD s = 0; s < ZV_STORED_SECTIONS; s++) {
        std::vector<std::string> lines;
        IniReadList(SectionName(s).c_str(), ZV_SECTION_ITEMS, &lines);
        AddSectionLines(s, lines, s == wShown, lpfnLine, lpContext);
    }
    // A history kept longer than MaxHistory allows now keeps its newest entries.
    TrimHistory();
    // Settings of versions 1.0 and 1.1: every item takes the DxpIcon size.
    if (IsOldSettingsVersion())
        SetIconSize((WORD)Settings.nDxpIcon, TRUE);
    // The store as loaded is the bar's version of the lists, and what a first undo returns to.
    std::vector<std::string> lines[ZV_USER_SECTIONS];
    SaveItems(lines);
    StartUndo(lines);
}

namespace {

// The section's lines formatted and given to the file's document.
void GiveSection(WORD wSection, std::vector<std::string>* pLines)
{
    FormatSectionLines(wSection, pLines);
    IniSetList(SectionName(wSection).c_str(), *pLines);
}

} // namespace

ZVSTATUS SaveItems(std::vector<std::string>* pUserLines)
{
    for (WORD s = 0; s < ZV_STORED_SECTIONS; s++) {
        std::vector<std::string> lines;
        GiveSection(s, &lines);
        if (pUserLines != NULL && s < ZV_USER_SECTIONS)
            pUserLines[s].swap(lines);
    }
    return ZV_OK;
}

ZVSTATUS SaveHistory(void)
{
    std::vector<std::string> lines;
    GiveSection(ZV_HISTORY_SECTION, &lines);
    return ZV_OK;
}

ZVSTATUS NoteItemsChanged(ITEMCHANGE change)
{
    std::vector<std::string> lines[ZV_USER_SECTIONS];
    ZVSTATUS status = SaveItems(lines);
    RecordChange(change, lines);
    return status;
}
