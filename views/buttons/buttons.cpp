// The button windows of the section shown: made, placed, and released around section
// switches; loading the items at start-up and releasing them at the end. The windows, their
// standard procedures and their places are kept here by the item's array position; the
// store's records know nothing of them.
#include "views/buttons/buttons.h"
#include "services/addins/addins.h"
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "pure/itemdef.h"
#include "pure/layout.h"
#include "model/settings/settings.h"
#include "services/tasks/tasks.h"
#include "views/ui/ui.h"
#include <stdio.h>

AUTOSTARTPROC g_lpfnAutoStart = StartFileAndTell;


namespace {

BUTTONVIEW aButtons[ZV_SECTION_ITEMS];
RECT arcButtons[ZV_SECTION_ITEMS];    // where the layout put each button, in bar coordinates
RECT arcWindows[ZV_SECTION_ITEMS];    // and its window

// The standard procedure back in place, then the window goes.
void DestroyButton(WORD wIndex)
{
    BUTTONVIEW& view = aButtons[wIndex];
    if (view.hwnd != NULL && IsWindow(view.hwnd)) {
        if (view.lpfnOldProc != NULL)
            SetWindowLongPtrW(view.hwnd, GWLP_WNDPROC, (LONG_PTR)view.lpfnOldProc);
        DestroyWindow(view.hwnd);
    }
    ZeroMemory(&view, sizeof(view));
}

// A window is kept across a section switch where both sections have an item at its position
// and neither is an add-in (an add-in is started with a window of its own and may have
// changed it): the switch then only repaints it. Every other window goes.
void KeepButtonsFor(WORD wFrom, WORD wTo)
{
    for (WORD w = 0; w < ZV_SECTION_ITEMS; w++) {
        if (aButtons[w].hwnd == NULL)
            continue;
        const ITEM* lpOld = GetUsedItem(wFrom, w);
        const ITEM* lpNew = GetUsedItem(wTo, w);
        if (lpOld == NULL || lpNew == NULL || IsAddInItem(lpOld) || IsAddInItem(lpNew))
            DestroyButton(w);
    }
}

// The column laid out (pure/layout.cpp) for the items of the section shown in list order, the
// places kept by array position: where each window goes and where drops read each item's place.
void ComputeLayout(void)
{
    LAYOUTITEM aItems[ZV_SECTION_ITEMS];
    WORD awIndex[ZV_SECTION_ITEMS];
    int nItems = 0;
    WORD wSection = ShownSection();
    WORD wCount = CountItems(wSection);
    ITEM* p = GetFirstItem(wSection);
    for (; p != NULL && nItems < wCount && nItems < ZV_SECTION_ITEMS; p = p->lpNext, nItems++) {
        aItems[nItems].fSpacer = IsSpacerItem(p);
        aItems[nItems].nIconSize = p->nIconSize;
        awIndex[nItems] = GetItemIndex(p);
    }
    LAYOUTPARAMS params = { GetButtonOffset(), Settings.nDxpSpace, Settings.wDxpBlank,
                            Settings.wIconAlign, BarDpi() };
    RECT arcW[ZV_SECTION_ITEMS], arcB[ZV_SECTION_ITEMS];
    LayOutColumn(aItems, nItems, &params, arcW, arcB);
    for (int n = 0; n < nItems; n++) {
        arcWindows[awIndex[n]] = arcW[n];
        arcButtons[awIndex[n]] = arcB[n];
    }
}

// Moves a window only when it is not already there: most switches keep every place.
void PlaceButton(WORD wIndex, const RECT& rc)
{
    HWND hwnd = aButtons[wIndex].hwnd;
    if (hwnd == NULL)
        return;
    RECT rcNow;
    if (GetWindowRect(hwnd, &rcNow)) {
        MapWindowPoints(NULL, App.hwndBar, (POINT*)&rcNow, 2);
        if (EqualRect(&rcNow, &rc))
            return;
    }
    MoveWindow(hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
}

// A record of the section shown is released: its window goes with it, so a record made
// later at the same position gets a window (and an add-in its start) of its own; then its
// add-in module is unloaded.
void OnItemReleased(ITEM* lpItem)
{
    if (GetItemSection(lpItem) == ShownSection())
        DestroyButton(GetItemIndex(lpItem));
    if (IsAddInItem(lpItem)) {
        UnloadAddIn(lpItem);
        ForgetAddIn(lpItem);
    }
}

void ShowLoading(LPCSTR lpFile)
{
    char szStatus[ZV_FIELD_MAX + 16];
    snprintf(szStatus, sizeof(szStatus), "Loading:%s", lpFile);
    SetLogoStatus(szStatus);
}

} // namespace

const BUTTONVIEW* GetButtonView(WORD wIndex)
{
    return wIndex < ZV_SECTION_ITEMS ? &aButtons[wIndex] : NULL;
}

const RECT* GetButtonRects(void)
{
    return arcButtons;
}

ITEM* GetButtonItem(HWND hwndButton)
{
    if (hwndButton == NULL)
        return NULL;
    LONG_PTR nId = GetWindowLongPtrA(hwndButton, GWLP_ID);
    if (nId < 0 || nId >= ZV_SECTION_ITEMS || aButtons[nId].hwnd != hwndButton)
        return NULL;
    return GetUsedItem(ShownSection(), (WORD)nId);
}

void ResetButtonViews(void)
{
    ZeroMemory(aButtons, sizeof(aButtons));
    ZeroMemory(arcButtons, sizeof(arcButtons));
    ZeroMemory(arcWindows, sizeof(arcWindows));
}

// Holding Shift while the bar starts keeps the automatic-start items from starting. Items
// start at once, before the next line is read, so programs start in list order.
void OnItemLineLoaded(const LOADEDLINE* lpLine, void*)
{
    ReportItemRefusal(lpLine->status);
    const ITEMDEF& def = lpLine->def;
    if (ItemText(def.texts.szFile)[0] != '\0')
        ShowLoading(def.texts.szFile);
    if (def.fAutoStart && lpLine->status == ZV_OK && !IsKeyHeld(VK_SHIFT))
        g_lpfnAutoStart(def.texts.szCom, def.texts.szFile, def.texts.szParam, def.texts.szDir,
                        def.wShow, def.fSeparate);
}

void InitItems(void)
{
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    SetItemFaceProc(MakeItemFace);
    ResetItemStore();
    LoadItems(ShownSection(), OnItemLineLoaded, NULL);
    FlushLogoStatus();
    LoadTaskMasks();
    if (ShownSection() != ZV_TASK_SECTION)
        RebuildButtons();
    else
        BuildTaskList();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
}

// The item's description is its button's window text: the owner-drawn button does not draw
// it, but screen readers and other programs read a button's name there. It is set through
// the default procedure, as the standard button's would draw the button at once.
static void NameButton(HWND hwnd, const ITEM* p)
{
    LPCSTR lpName = IsSpacerItem(p) ? "" : ItemText(p->texts.szCom);
    char szNow[ZV_PATH_BYTES];
    if (GetWindowTextA(hwnd, szNow, sizeof(szNow)) >= 0 && lstrcmpA(szNow, lpName) == 0)
        return;
    DefWindowProcA(hwnd, WM_SETTEXT, 0, (LPARAM)lpName);
}

void NameButtonWindows(void)
{
    if (App.hwndBar != NULL)
        KillTimer(App.hwndBar, ZV_NAME_TIMER);
    WORD wSection = ShownSection();
    WORD wCount = CountItems(wSection);
    ITEM* p = GetFirstItem(wSection);
    for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext) {
        HWND hwnd = aButtons[GetItemIndex(p)].hwnd;
        if (hwnd != NULL)
            NameButton(hwnd, p);
    }
}

void MakeButtonWindows(void)
{
    // From the first window on, the store tells this code of every record it releases, and
    // the tab area has the buttons laid out again when it moves the column.
    SetItemReleaseProc(OnItemReleased);
    SetAddInSizableProc(IsAddInSizable);
    SetTabLayoutProc(LayoutItems);
    ComputeLayout();    // new windows are made where the layout will want them
    WORD wSection = ShownSection();
    WORD wCount = CountItems(wSection);
    ITEM* p = GetFirstItem(wSection);
    for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext) {
        if (p->dwFlags & IF_FACESTALE) {
            p->dwFlags &= ~IF_FACESTALE;
            if (p->nIconIndex != -1 &&
                LoadItemFace(p->texts.szIconFile, p->texts.szFile, p->texts.szDir, p->nIconIndex,
                             &p->face, p->hwndTarget) != ZV_OK)
                p->dwFlags |= IF_FACESTALE;    // the old face stays until a capture works
        }
        WORD wIndex = GetItemIndex(p);
        BUTTONVIEW& view = aButtons[wIndex];
        if (view.hwnd != NULL)
            continue;
        const RECT& rc = arcWindows[wIndex];
        view.hwnd = CreateWindowExA(0, "Button", NULL, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                    rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                                    App.hwndBar, (HMENU)(UINT_PTR)wIndex, App.hInstance, NULL);
        if (view.hwnd == NULL)
            continue;
        // Subclassed wide: typed characters reach ButtonSubProc as UTF-16, whatever code page
        // they came through (keys.cpp).
        view.lpfnOldProc = (WNDPROC)SetWindowLongPtrW(view.hwnd, GWLP_WNDPROC,
                                                      (LONG_PTR)ButtonSubProc);
        if (IsAddInItem(p) && !IsAddInLoaded(p))
            LoadAddIn(p, view.hwnd);
    }
    // Under the keyboard the names follow at once (the focus is about to move); otherwise
    // once the bar is painted: each name costs a round trip to the window system.
    if (IsKeyboardOn())
        NameButtonWindows();
    else if (App.hwndBar != NULL)
        SetTimer(App.hwndBar, ZV_NAME_TIMER, ZV_NAME_TIMER_MS, NULL);
}

void BuildTaskList(void)
{
    if (ShownSection() != ZV_TASK_SECTION)
        return;
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    for (ZVSTATUS status : FillTaskSection())
        ReportItemRefusal(status);
    RebuildButtons();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
    SetTimer(App.hwndBar, ZV_TASK_TIMER, ZV_TASK_TIMER_MS, NULL);
}

void FollowTaskList(void)
{
    if (ShownSection() != ZV_TASK_SECTION) {
        KillTimer(App.hwndBar, ZV_TASK_TIMER);
        return;
    }
    // A button being dragged or with its menu open stays what it is until that ends.
    if (IsButtonDragging() || IsBarBusy())
        return;
    if (FollowTaskWindows())
        RebuildButtons();
}

void DeleteItemHandles(void)
{
    for (WORD w = 0; w < ZV_SECTION_ITEMS; w++)
        DestroyButton(w);
    UnloadSectionAddIns(ShownSection());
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
    WORD wFrom = ShownSection();
    if (wSection == wFrom)
        return;
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    if (wFrom == ZV_TASK_SECTION) {
        DeleteItemHandles();
    } else {
        KeepButtonsFor(wFrom, wSection);
        UnloadSectionAddIns(wFrom);
    }
    Settings.wCurrentSection = wSection;
    RebuildButtons();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
    WriteSettings();
}

void LayoutItems(void)
{
    ComputeLayout();
    WORD wSection = ShownSection();
    WORD wCount = CountItems(wSection);
    ITEM* p = GetFirstItem(wSection);
    for (WORD n = 0; p != NULL && n < wCount; n++, p = p->lpNext) {
        WORD wIndex = GetItemIndex(p);
        PlaceButton(wIndex, arcWindows[wIndex]);
    }
}


void RebuildButtons(void)
{
    MakeButtonWindows();
    LayoutItems();
    RepaintBar();
}

// The dialogs change the store; the buttons are made again here.
void OpenItemProperties(WORD wIndex, BOOL fNewItem)
{
    ITEM* p = fNewItem ? NULL : GetUsedItem(ShownSection(), wIndex);
    if ((!fNewItem && (p == NULL || IsSpacerItem(p))) || !MayOpenBarDialog())
        return;
    PROPCONTEXT context = { wIndex, fNewItem, FALSE };
    if (fNewItem) {
        // A new item is kept at once, as every other change of a section.
        if (BarDialogBox(ZV_PROP_TEMPLATE, PropDlgProc, (LPARAM)&context) == PROPDLG_CHANGED) {
            RebuildButtons();
            NoteItemsChanged(CHANGE_NEWITEM);
        }
        return;
    }
    if (IsAddInItem(p)) {
        context.fAddIn = TRUE;
        BarDialogBox(ZV_ADDINABOUT_TEMPLATE, AddInAboutDlgProc, (LPARAM)&context);
        RebuildButtons();
    } else if (BarDialogBox(ZV_PROP_TEMPLATE, PropDlgProc, (LPARAM)&context) == PROPDLG_CHANGED) {
        RebuildButtons();
    }
    NoteItemsChanged(CHANGE_PROPERTIES);
}

void OpenNewAddIn(void)
{
    if (!MayOpenBarDialog())
        return;
    PROPCONTEXT context = { 0, TRUE, TRUE };
    if (BarDialogBox(ZV_PROPADDIN_TEMPLATE, PropDlgProc, (LPARAM)&context) == PROPDLG_CHANGED) {
        RebuildButtons();
        NoteItemsChanged(CHANGE_NEWADDIN);
    }
}
