// Taking changes back: "Undo <what>" and "Redo <what>" at the top of the bar's menus (and
// Ctrl+Z, Ctrl+Y on the bar), and "Restore layout" with the dated copies of ZORUVU.INI. What
// is taken back or restored is saved at once, and can itself be taken back.
#include "views/buttons/buttons.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include "model/settings/settings.h"
#include "resource.h"
#include <stdio.h>
#include <string>
#include <vector>

static_assert(IDS_CHANGE_BASE + CHANGE_RESTORE == IDS_CHANGE_RESTORE,
              "a change's name is IDS_CHANGE_BASE + its ITEMCHANGE");

namespace {

// The dated copies as the menu last showed them, newest first.
std::vector<DATEDCOPY> shownCopies;

void SetEntry(HMENU hMenu, UINT uId, const std::wstring& text, BOOL fEnabled)
{
    ModifyMenuW(hMenu, uId, MF_BYCOMMAND | MF_STRING | (fEnabled ? MF_ENABLED : MF_GRAYED), uId,
                text.c_str());
}

std::wstring CopyName(const DATEDCOPY& c)
{
    WCHAR szDate[64] = L"", szTime[64] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &c.st, NULL, szDate, ARRAYSIZE(szDate));
    if (!c.fTimed)
        return szDate;
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &c.st, NULL, szTime, ARRAYSIZE(szTime));
    std::wstring format = ModuleText(IDS_RESTORE_TIMED);
    size_t a = format.find(L"%s");
    size_t b = a == std::wstring::npos ? a : format.find(L"%s", a + 2);
    if (b == std::wstring::npos)
        return std::wstring(szDate) + L" " + szTime;
    return format.substr(0, a) + szDate + format.substr(a + 2, b - a - 2) + szTime + format.substr(b + 2);
}

// The submenu that holds the entry, or NULL.
HMENU FindSubMenuWith(HMENU hMenu, UINT uId)
{
    for (int i = 0, n = GetMenuItemCount(hMenu); i < n; i++) {
        HMENU hSub = GetSubMenu(hMenu, i);
        if (hSub != NULL && GetMenuState(hSub, uId, MF_BYCOMMAND) != (UINT)-1)
            return hSub;
    }
    return NULL;
}

void FillRestoreMenu(HMENU hMenu)
{
    HMENU hSub = FindSubMenuWith(hMenu, IDM_RESTORE_NONE);
    if (hSub == NULL)
        return;
    shownCopies = ListDatedCopies();
    size_t nMost = IDM_RESTORE_LAST - IDM_RESTORE_FIRST + 1;
    if (shownCopies.size() > nMost)
        shownCopies.resize(nMost);
    if (shownCopies.empty()) {
        SetEntry(hSub, IDM_RESTORE_NONE, ModuleText(IDS_RESTORE_NONE), FALSE);
        return;
    }
    DeleteMenu(hSub, IDM_RESTORE_NONE, MF_BYCOMMAND);
    for (size_t i = 0; i < shownCopies.size(); i++)
        AppendMenuW(hSub, MF_STRING, IDM_RESTORE_FIRST + i, CopyName(shownCopies[i]).c_str());
}

// After the sections changed under the buttons: the shown one is made again, the change saved.
void AfterChange(WORD wSections)
{
    if (IsUserSection(ShownSection()) && (wSections & (1u << ShownSection())))
        RebuildButtons();
    StartIniSave();
    if (IsKeyboardOn())
        FocusFirstButton();
}

} // namespace

namespace {

// "Undo <what>" / "Redo <what>", or the entry alone and greyed when there is nothing.
void SetChangeEntry(HMENU hMenu, UINT uId, ITEMCHANGE change, UINT uFormat, UINT uNone)
{
    if (change == CHANGE_NONE)
        SetEntry(hMenu, uId, ModuleText(uNone), FALSE);
    else
        SetEntry(hMenu, uId, NamedText(uFormat, ModuleText(IDS_CHANGE_BASE + change).c_str()), TRUE);
}

} // namespace

void PrepareChangeEntries(HMENU hMenu)
{
    SetChangeEntry(hMenu, IDM_UNDO, NextUndo(), IDS_UNDO_FORMAT, IDS_UNDO_NONE);
    SetChangeEntry(hMenu, IDM_REDO, NextRedo(), IDS_REDO_FORMAT, IDS_REDO_NONE);
    FillRestoreMenu(hMenu);
}

void TakeBackChange(BOOL fRedo)
{
    // A drag or a menu of a button works on the records an undo would make anew.
    if (IsButtonDragging() || IsBarBusy()) {
        WarningBeep();
        return;
    }
    WORD wSections = 0;
    if ((fRedo ? RedoChange(&wSections) : UndoChange(&wSections)) == ZV_NO_ITEM) {
        WarningBeep();
        return;
    }
    AfterChange(wSections);
}

void RestoreLayout(WORD wCopy)
{
    if (wCopy >= shownCopies.size() || IsButtonDragging())
        return;
    const DATEDCOPY& copy = shownCopies[wCopy];
    std::vector<std::string> names;
    for (int s = 0; s < ZV_USER_SECTIONS; s++) {
        char sz[16];
        GetItemSectionName(s, sz, sizeof(sz));
        names.push_back(sz);
    }
    std::vector<std::vector<std::string>> lists;
    std::vector<BOOL> has;
    if (ReadIniFileLists(copy.strPath.c_str(), names, ZV_SECTION_ITEMS, &lists, &has) != ZV_OK) {
        ZvTrace("restore: %s could not be read", copy.strPath.c_str());
        NameMessageBox(MB_OK | MB_ICONEXCLAMATION, IDS_RESTORE_FAILED, WideText(copy.strPath.c_str()).c_str());
        return;
    }
    WORD wSections = 0;
    for (int s = 0; s < ZV_USER_SECTIONS; s++)
        if (has[s])
            wSections |= (WORD)(1u << s);
    ReplaceUserSections(lists, wSections);
    AfterChange(wSections);
}
