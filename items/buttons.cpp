// The button windows of the current section: made, placed, and released around section
// switches; loading the items at start-up and releasing them at the end.
#include "items/items.h"
#include "core/core.h"
#include "addins/addins.h"
#include "dialogs/dialogs.h"
#include "tasks/tasks.h"

PROPCONTEXT PropContext;

#define ZV_BUTTON_SPAN   39    // buttons are aligned within this span of the column
#define ZV_SPACER_WIDTH  37

void InitItems(void)
{
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    ResetItemStore();
    LoadItems();
    LoadTaskMasks();
    if (Settings.wCurrentSection != ZV_TASK_SECTION) {
        ResetItems();
        LayoutItems();
        RepaintBar();
    } else {
        BuildTaskList();
    }
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
}

void ResetItems(void)
{
    WORD wCount = CountItems();
    ITEM* p = GetFirstItem();
    for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext) {
        if (p->dwFlags & IF_FACESTALE) {
            p->dwFlags &= ~IF_FACESTALE;
            if (p->nIconIndex != -1 &&
                LoadItemFace(p->szIconFile, p->szFile, p->szDir, p->nIconIndex, &p->face,
                             p->hwndTarget) != 0)
                p->dwFlags |= IF_FACESTALE;    // the old face stays until a capture works
        }
        if (p->hwndButton != NULL)
            continue;
        p->hwndButton = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                        p->rcItem.left, p->rcItem.top, p->nIconSize,
                                        p->nIconSize, App.hwndBar,
                                        (HMENU)(UINT_PTR)GetItemIndex(p), App.hInstance, NULL);
        if (p->hwndButton == NULL)
            continue;
        p->lpfnOldProc = (WNDPROC)SetWindowLongPtrA(p->hwndButton, GWLP_WNDPROC,
                                                    (LONG_PTR)ButtonSubProc);
        if (IsAddInItem(p) && p->addin.hModule == NULL)
            LoadAddIn(p);
    }
}

void DeleteItemHandles(void)
{
    WORD wCount = CountItems();
    ITEM* p = GetFirstItem();
    for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext) {
        if (p->hwndButton != NULL && IsWindow(p->hwndButton)) {
            if (p->lpfnOldProc != NULL)
                SetWindowLongPtrA(p->hwndButton, GWLP_WNDPROC, (LONG_PTR)p->lpfnOldProc);
            DestroyWindow(p->hwndButton);
        }
        p->hwndButton = NULL;
    }
    UnloadSectionAddIns();
}

void SwitchSection(WORD wSection)
{
    if (wSection >= ZV_SECTIONS)
        return;
    if (wSection == ZV_TASK_SECTION) {
        // Choosing the task section again refreshes it.
        DeleteItemHandles();
        Settings.wCurrentSection = wSection;
        BuildTaskList();
        WriteSettings();
        return;
    }
    if (wSection == Settings.wCurrentSection)
        return;
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    DeleteItemHandles();
    Settings.wCurrentSection = wSection;
    ResetItems();
    LayoutItems();
    RepaintBar();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
    WriteSettings();
}

void SaveAndClearSection(void)
{
    SaveItems();
    ClearSection();
}

// Down the column from y 35: a spacer is a 37-pixel strip, a button nIconSize + 5 square;
// neighbouring buttons share one pixel row.
void LayoutItems(void)
{
    WORD y = ZV_TOP_AREA;
    int x0 = Geometry.wButtonOffset;
    WORD wCount = CountItems();
    ITEM* p = GetFirstItem();
    for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext) {
        if (IsSpacerItem(p)) {
            SetRect(&p->rcItem, x0 + 1, y + 1, x0 + 1 + ZV_SPACER_WIDTH, y + Settings.nDxpSpace);
            if (p->hwndButton != NULL)
                MoveWindow(p->hwndButton, x0 + 1, y + 1, ZV_SPACER_WIDTH, Settings.nDxpSpace, FALSE);
            y = (WORD)(y + Settings.nDxpSpace + 1);
        } else {
            int nSize = p->nIconSize + 5;
            int x;
            switch (Settings.wIconAlign) {
            case 0:  x = x0 + 1; break;
            case 2:  x = x0 + ZV_BUTTON_SPAN - nSize; break;
            default: x = x0 + (ZV_BUTTON_SPAN - nSize) / 2; break;   // centre, also for odd values
            }
            SetRect(&p->rcItem, x, y, x + nSize, y + nSize);
            if (p->hwndButton != NULL)
                MoveWindow(p->hwndButton, x, y, nSize, nSize, FALSE);
            y = (WORD)(y + nSize - 1);
        }
        y = (WORD)(y + Settings.wDxpBlank);
    }
}

void RepaintBar(void)
{
    if (App.hwndBar == NULL)
        return;
    InvalidateRect(App.hwndBar, NULL, TRUE);
    UpdateWindow(App.hwndBar);
}

void OpenItemProperties(WORD wIndex, BOOL fNewItem)
{
    PropContext.wIndex = wIndex;
    PropContext.fNewItem = fNewItem;
    PropContext.fAddIn = FALSE;
    if (fNewItem) {
        DialogBoxParamA(App.hModule, ZV_PROP_TEMPLATE, App.hwndBar, PropDlgProc, 0);
        return;
    }
    ITEM* p = GetItem(wIndex);
    if (p == NULL || !(p->dwFlags & IF_INUSE))
        return;
    if (IsAddInItem(p)) {
        PropContext.fAddIn = TRUE;
        DialogBoxParamA(App.hModule, ZV_ADDINABOUT_TEMPLATE, App.hwndBar, AddInAboutDlgProc, 0);
        ResetItems();
        LayoutItems();
        RepaintBar();
        SaveItems();
    } else if (!IsSpacerItem(p)) {
        DialogBoxParamA(App.hModule, ZV_PROP_TEMPLATE, App.hwndBar, PropDlgProc, 0);
        SaveItems();
    }
}

void OpenNewAddIn(void)
{
    PropContext.wIndex = 0;
    PropContext.fNewItem = TRUE;
    PropContext.fAddIn = TRUE;
    DialogBoxParamA(App.hModule, ZV_PROPADDIN_TEMPLATE, App.hwndBar, PropDlgProc, 0);
}
