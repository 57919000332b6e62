// The last changes to the user sections, each kept as the item lines of the sections it
// touched before and after it: an undo makes those sections again from the lines before, a
// redo from the lines after. Lines, not records: a record's face and window belong to its
// section's moment, the lines are what the file keeps.
#include "model/items/items.h"
#include <deque>

namespace {

struct UNDOENTRY {
    ITEMCHANGE change;
    WORD       wSections;      // a bit for each user section touched
    std::vector<std::string> before[ZV_USER_SECTIONS];
    std::vector<std::string> after[ZV_USER_SECTIONS];
};

std::vector<std::string> known[ZV_USER_SECTIONS];   // the sections after the last change
std::deque<UNDOENTRY> undoList, redoList;

void PutLines(WORD wSection, const std::vector<std::string>& lines)
{
    ClearSection(wSection);
    AddSectionLines(wSection, lines, FALSE, NULL, NULL);
}

// The entry's sections as its lines before (fBack) or after have them.
ZVSTATUS Apply(const UNDOENTRY& e, BOOL fBack, WORD* pwSections)
{
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++)
        if (e.wSections & (1u << s))
            PutLines(s, fBack ? e.before[s] : e.after[s]);
    if (pwSections != NULL)
        *pwSections = e.wSections;
    return SaveItems(known);
}

} // namespace

void StartUndo(const std::vector<std::string>* pUserLines)
{
    undoList.clear();
    redoList.clear();
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++) {
        if (pUserLines != NULL)
            known[s] = pUserLines[s];
        else
            FormatSectionLines(s, &known[s]);
    }
}

void RecordChange(ITEMCHANGE change, const std::vector<std::string>* pUserLines)
{
    UNDOENTRY e;
    e.change = change;
    e.wSections = 0;
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++) {
        if (pUserLines[s] != known[s]) {
            e.after[s] = pUserLines[s];
            e.wSections |= (WORD)(1u << s);
            e.before[s] = known[s];
            known[s] = e.after[s];
        }
    }
    if (change == CHANGE_NONE || e.wSections == 0)
        return;
    undoList.push_back(std::move(e));
    while (undoList.size() > ZV_UNDO_MOST)
        undoList.pop_front();
    redoList.clear();
}

ITEMCHANGE NextUndo(void)
{
    return undoList.empty() ? CHANGE_NONE : undoList.back().change;
}

ITEMCHANGE NextRedo(void)
{
    return redoList.empty() ? CHANGE_NONE : redoList.back().change;
}

namespace {

// The last entry of one list applied (undone or done again) and put on the other.
ZVSTATUS TakeLast(std::deque<UNDOENTRY>& from, std::deque<UNDOENTRY>& to, BOOL fUndo, WORD* pwSections)
{
    if (from.empty())
        return ZV_NO_ITEM;
    UNDOENTRY e = std::move(from.back());
    from.pop_back();
    ZVSTATUS status = Apply(e, fUndo, pwSections);
    to.push_back(std::move(e));
    return status;
}

} // namespace

ZVSTATUS UndoChange(WORD* pwSections)
{
    return TakeLast(undoList, redoList, TRUE, pwSections);
}

ZVSTATUS RedoChange(WORD* pwSections)
{
    return TakeLast(redoList, undoList, FALSE, pwSections);
}

ZVSTATUS ReplaceUserSections(const std::vector<std::vector<std::string>>& lists, WORD wSections)
{
    for (WORD s = 0; s < ZV_USER_SECTIONS && s < lists.size(); s++)
        if (wSections & (1u << s))
            PutLines(s, lists[s]);
    return NoteItemsChanged(CHANGE_RESTORE);
}

void ResetUndo(void)
{
    undoList.clear();
    redoList.clear();
    for (std::vector<std::string>& lines : known)
        lines.clear();
}
