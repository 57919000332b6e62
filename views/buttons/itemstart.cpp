// Starting an item of the section shown (its program, or its add-in's command), asking for
// its parameters first, and what files dropped on the bar do: start a button's program with
// them, or become new items.
#include "views/buttons/buttons.h"
#include "services/addins/addins.h"
#include "views/dialogs/dialogs.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "pure/cmdsplit.h"
#include "pure/itemdef.h"
#include "pure/layout.h"
#include "model/settings/settings.h"
#include "resource.h"
#include <string.h>
#include <string>

#define ZV_PARAM_TEMPLATE  "IDD_PARAMDLG"

namespace {

// The item of the section shown whose button is under a drop point, or NULL. The top area
// (y 35 or less: logo and tab clip) never counts; neither does a child that is not an item's
// button.
ITEM* DroppedOnButton(HWND hwnd, POINT pt)
{
    if (pt.y <= Dpx(ZV_TOP_AREA))
        return NULL;
    // Hidden windows count for ChildWindowFromPoint: a hidden tab over the column would
    // take the drop from the button under it.
    HWND hwndChild = ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE);
    if (hwndChild == NULL || hwndChild == hwnd)
        return NULL;
    return GetButtonItem(hwndChild);
}

// Room for a dropped name: MAX_PATH characters take up to three bytes each in UTF-8.
#define ZV_DROP_NAME ZV_PATH_BYTES

// Dropped file i, whole, into a ZV_DROP_NAME buffer; FALSE for a name that would not fit (a
// name cut short would name another file) or that the ANSI code page cannot hold: its
// characters would come as '?', naming another file or none. The first such name of the
// drop is told (*pfTold), the rest are left out as quietly.
BOOL QueryDroppedName(HDROP hDrop, UINT i, LPSTR lpName, BOOL* pfTold)
{
    UINT cchWide = ShellDragQueryFileW(hDrop, i, NULL, 0);
    if (cchWide > 0 && cchWide < 32768) {
        std::wstring wide((size_t)cchWide + 1, L'\0');
        if (ShellDragQueryFileW(hDrop, i, &wide[0], cchWide + 1) == cchWide &&
            !IsAnsiText(wide.c_str())) {
            if (!*pfTold)
                NameMessageBox(MB_OK | MB_ICONEXCLAMATION, IDS_NAME_NOT_IN_CODEPAGE, wide.c_str());
            *pfTold = TRUE;
            return FALSE;
        }
    }
    UINT cch = ShellDragQueryFileA(hDrop, i, NULL, 0);
    if (cch == 0 || cch >= ZV_DROP_NAME)
        return FALSE;
    return ShellDragQueryFileA(hDrop, i, lpName, ZV_DROP_NAME) == cch;
}

} // namespace

ZVSTATUS LaunchItem(WORD wIndex, WORD wMode)
{
    ITEM* lpItem = GetUsedItem(Settings.wCurrentSection, wIndex);
    if (lpItem == NULL)
        return ZV_NO_ITEM;
    if (IsSpacerItem(lpItem))
        return ZV_OK;    // nothing to start
    if (IsAddInItem(lpItem))
        return AddInCommand(wIndex, 0, 0);
    const ITEMTEXTS& t = lpItem->texts;
    switch (wMode) {
    case LAUNCH_ASK: {
        // The scratch buffer and the face are the open dialog's when another dialog is open.
        if (!MayOpenBarDialog())
            return ZV_CANCELLED;
        // The item may be gone when the dialog ends: a program started meanwhile can push
        // the oldest history entry out, freeing its texts. The start uses copies.
        std::string file = ItemText(t.szFile), com = ItemText(t.szCom), dir = ItemText(t.szDir);
        BOOL fHasCom = t.szCom != NULL;
        WORD wShow = lpItem->wShow;
        BOOL fSeparate = lpItem->fSeparate;
        lstrcpynA(App.lpScratch, file.c_str(), ZV_BUFFER_SIZE);
        CopyFace(&g_ParamFace, &lpItem->face);
        INT_PTR nResult = BarDialogBox(ZV_PARAM_TEMPLATE, ParamDlgProc, 0);
        if (nResult != 0)
            return ZV_CANCELLED;
        // The scratch buffer now holds the typed parameters.
        return LaunchProgram(fHasCom ? com.c_str() : NULL, file.c_str(), App.lpScratch,
                             dir.c_str(), wShow, fSeparate);
    }
    case LAUNCH_SCRATCH:
        return LaunchProgram(t.szCom, t.szFile, App.lpScratch, t.szDir, lpItem->wShow,
                             lpItem->fSeparate);
    default:
        return LaunchProgram(t.szCom, t.szFile, t.szParam, t.szDir, lpItem->wShow,
                             lpItem->fSeparate);
    }
}

void DropFilesOnBar(HWND hwnd, HDROP hDrop, BOOL fAddOnly)
{
    if (!IsDropBlock(hDrop))
        return;
    POINT pt;
    ShellDragQueryPoint(hDrop, &pt);
    UINT nFiles = ShellDragQueryFileA(hDrop, 0xFFFFFFFF, NULL, 0);
    ITEM* lpButton = fAddOnly ? NULL : DroppedOnButton(hwnd, pt);

    char szName[ZV_DROP_NAME];
    BOOL fTold = FALSE;
    BOOL fAdded = FALSE;
    if (lpButton != NULL) {
        // The names, one blank between them; a name with a blank in it is quoted, or the
        // program would take it for two. Names are read whole rather than in 80
        // characters; a name that no longer fits the scratch buffer ends the list.
        WORD wIndex = GetItemIndex(lpButton);
        int nUsed = 0;
        App.lpScratch[0] = '\0';
        for (UINT i = 0; i < nFiles; i++) {
            if (!QueryDroppedName(hDrop, i, szName, &fTold))
                continue;
            BOOL fQuote = strchr(szName, ' ') != NULL;
            int cch = lstrlenA(szName) + (fQuote ? 2 : 0);
            if (cch + (nUsed > 0 ? 1 : 0) > ZV_BUFFER_SIZE - 1 - nUsed)
                break;
            if (nUsed > 0)
                AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, " ");
            if (fQuote)
                AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, "\"");
            AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, szName);
            if (fQuote)
                AppendWhole(App.lpScratch, ZV_BUFFER_SIZE, &nUsed, "\"");
        }
        if (IsAddInSlot(wIndex))
            AddInDropFiles(wIndex, App.lpScratch);
        else
            LaunchItem(wIndex, LAUNCH_SCRATCH);
    } else {
        for (UINT i = 0; i < nFiles; i++) {
            if (!QueryDroppedName(hDrop, i, szName, &fTold))
                continue;
            ITEMDEF def;
            ZeroMemory(&def, sizeof(def));
            def.texts.szFile = szName;
            def.texts.szCom = szName;
            def.fAddIn = IsAddInFile(szName);
            def.nIconSize = Settings.nDxpIcon;
            // A file no program opens would make a button that starts nothing: told, as the
            // properties dialog tells it. A folder becomes an item that opens it.
            char szPath[ZV_PATH_BYTES];
            if (!def.fAddIn && ClassifyFile(szName, "", szPath) == ZV_FILE_NO_PROGRAM) {
                ReportNoProgram(szName);
                break;
            }
            // Stops at the first refusal, a full section for one.
            ZVSTATUS status = AddItem(Settings.wCurrentSection, &def);
            if (status != ZV_OK) {
                ReportItemRefusal(status);
                break;
            }
            fAdded = TRUE;
        }
    }
    ShellDragFinish(hDrop);
    // New items are kept at once, as every other change of a section is.
    if (fAdded)
        NoteItemsChanged(CHANGE_DROP);
    RebuildButtons();
}
