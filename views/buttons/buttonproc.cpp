// The procedure installed on every item button: the status line while the pointer rests on
// it, rearranging by dragging (Alt+press moves, Ctrl+press copies, or the menu's move), the
// right-button menus and their commands, and the double-click mode. Pressing and clicking are
// the standard button's; its click reaches the bar as WM_COMMAND with the item's position.
#include "views/buttons/buttons.h"
#include "services/addins/addins.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "pure/itemdef.h"
#include "model/settings/settings.h"
#include "services/tasks/tasks.h"
#include "views/ui/ui.h"
#include "resource.h"
#include <string>
#include <stdlib.h>
#include <string.h>

#define ZV_MODULE_NAME_MAX  127              // characters of a task's program name
#define ZV_DOSBOX_MODULE    "WINOA386.MOD"   // a window that runs MS-DOS programs
#define ZV_DOSBOX_PROGRAM   "COMMAND.COM"
#define ZV_DRAG_MOVE_FLAGS  (SWP_NOSIZE | SWP_NOSENDCHANGING)

namespace {

// One drag at a time: only one button can hold the capture.
struct DRAGSTATE {
    BOOL  fDragging;
    WORD  wIndex;       // the dragged item's position
    int   nDragX;       // the dragged button's fixed left edge
    int   nOffset;      // the pointer's distance below the button's top
    int   nLastY;
    BOOL  fCopy;        // the dragged item is a copy made for this drag
    BOOL  fAltPress;    // started by an Alt press, which may turn out to be an Alt click
    POINT ptPress;      // where that press was, in screen coordinates
};
DRAGSTATE Drag;
POINT ptPopup;          // where the last button menu opened, in screen coordinates

int CursorY(void)
{
    POINT pt;
    GetCursorPos(&pt);
    return pt.y;
}

void BeginDrag(HWND hwnd, WORD wIndex, const RECT& rc, int nOffset, BOOL fCopy)
{
    Drag.fDragging = TRUE;
    Drag.wIndex = wIndex;
    Drag.nDragX = rc.left;
    Drag.nOffset = nOffset;
    Drag.nLastY = rc.top;
    Drag.fCopy = fCopy;
    Drag.fAltPress = FALSE;
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_SIZENS));
    SetCapture(hwnd);
    // Escape reaches the dragged button.
    SetFocus(hwnd);
}

// The capture goes back before the drag state is read by WM_CAPTURECHANGED.
void StopDragging(void)
{
    Drag.fDragging = FALSE;
    if (GetCapture() != NULL)
        ReleaseCapture();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
}

} // namespace

BOOL FindDropPlace(WORD wSection, WORD wIndex, int y, const RECT* arcButtons, ITEM** plpAnchor)
{
    ITEM* lpItem = GetUsedItem(wSection, wIndex);
    if (lpItem == NULL)
        return FALSE;
    const RECT& rcOwn = arcButtons[wIndex];
    if ((y >= rcOwn.top && y <= rcOwn.bottom) || (lpItem->lpPrev == NULL && lpItem->lpNext == NULL))
        return FALSE;
    // Before the first other button whose middle lies below the pointer (over its upper half,
    // or above it); after the last one when there is none.
    ITEM* lpAnchor = NULL;
    int nSeen = 0;
    for (ITEM* p = GetFirstItem(wSection); p != NULL && nSeen < ZV_SECTION_ITEMS; p = p->lpNext, nSeen++) {
        if (p == lpItem)
            continue;
        const RECT& rc = arcButtons[GetItemIndex(p)];
        if (y < rc.top + (rc.bottom - rc.top) / 2)
            break;
        lpAnchor = p;
    }
    if (lpAnchor == lpItem->lpPrev)
        return FALSE;     // that is where it is
    *plpAnchor = lpAnchor;
    return TRUE;
}

namespace {

// The button is dropped where it is: the list follows, the buttons are laid out again, the
// file is written.
void EndDrag(void)
{
    WORD wIndex = Drag.wIndex;
    BOOL fCopy = Drag.fCopy;
    // Where the pointer is let go, in the bar's client coordinates, as the buttons' places are.
    POINT pt = { 0, CursorY() };
    ScreenToClient(App.hwndBar, &pt);
    int y = pt.y;
    StopDragging();
    ITEM* lpAnchor = NULL;
    if (FindDropPlace(ShownSection(), wIndex, y, GetButtonRects(), &lpAnchor))
        MoveItem(lpAnchor, GetUsedItem(ShownSection(), wIndex));
    LayoutItems();
    RepaintBar();
    NoteItemsChanged(fCopy ? CHANGE_COPY : CHANGE_MOVE);
}

// Escape, or another window taking the capture: the button goes back to its place and
// nothing is written; a copy made for the drag goes again.
void CancelDrag(void)
{
    WORD wIndex = Drag.wIndex;
    BOOL fCopy = Drag.fCopy;
    StopDragging();
    if (fCopy) {
        DeleteItem(ShownSection(), wIndex);
        RebuildButtons();
    } else {
        LayoutItems();
        RepaintBar();
    }
}

// An Alt press released where it was pressed is an Alt click: the button opens its
// properties instead of being dropped where it already is.
BOOL IsAltClick(void)
{
    if (!Drag.fAltPress)
        return FALSE;
    POINT pt;
    GetCursorPos(&pt);
    return abs(pt.x - Drag.ptPress.x) <= GetSystemMetrics(SM_CXDRAG) &&
           abs(pt.y - Drag.ptPress.y) <= GetSystemMetrics(SM_CYDRAG);
}

void StepDrag(HWND hwnd)
{
    int y = CursorY() - Drag.nOffset;
    if (y == Drag.nLastY)
        return;
    Drag.nLastY = y;
    // First among its siblings, so it is drawn above the buttons it passes.
    SetWindowPos(hwnd, HWND_TOP, Drag.nDragX, y, 0, 0, ZV_DRAG_MOVE_FLAGS);
    InvalidateRect(hwnd, NULL, FALSE);
}

// The pointer over the button (hit-test code wHit, from WM_SETCURSOR): the status line shows
// the item's description (an add-in's title), the tab area comes. The hit test itself only
// answers where the pointer is.
void OnPointerOver(WORD wIndex, const ITEM* lpItem, WORD wHit)
{
    if ((wHit != HTCLIENT && wHit != HTNOWHERE) || !Settings.fFloatStatus) {
        HideStatusBar();
        return;
    }
    ShowTabArea();
    if (!IsStatusBarHidden() && IsSpacerItem(lpItem)) {
        HideStatusBar();
        return;
    }
    std::string title;
    if (IsAddInItem(lpItem)) {
        title.assign(ZV_BUFFER_SIZE, '\0');
        GetItemTitle(wIndex, &title[0]);
    }
    POINT pt;
    GetCursorPos(&pt);
    ShowStatusText(pt.x, pt.y, IsAddInItem(lpItem) ? title.c_str() : ItemText(lpItem->texts.szCom));
}

// Returns TRUE when the press was taken here (the standard procedure does not see it).
BOOL OnLeftButtonDown(HWND hwnd, WORD wIndex, const ITEM* lpItem)
{
    WORD wSection = ShownSection();
    RECT rc = GetButtonRects()[wIndex];
    if (IsKeyHeld(VK_MENU)) {
        HideStatusBar();
        if (IsUserSection(wSection)) {
            BeginDrag(hwnd, wIndex, rc, CursorY() - rc.top, FALSE);
            Drag.fAltPress = TRUE;
            GetCursorPos(&Drag.ptPress);
        }
        return TRUE;
    }
    if (IsKeyHeld(VK_CONTROL)) {
        HideStatusBar();
        // Copies are of the user sections' items; an add-in is in a section once.
        if (!IsUserSection(wSection) || IsAddInItem(lpItem))
            return TRUE;
        int nOffset = CursorY() - rc.top;
        ZVSTATUS status = CopyItem(wSection, wIndex, wSection);
        if (status != ZV_OK) {
            ReportItemRefusal(status);
            return TRUE;
        }
        RebuildButtons();
        WORD wCopy = GetItemIndex(GetLastItem(wSection));
        HWND hwndCopy = GetButtonView(wCopy)->hwnd;
        if (hwndCopy == NULL)
            return TRUE;
        // The copy follows the pointer at the x of the button that was pressed.
        BeginDrag(hwndCopy, wCopy, rc, nOffset, TRUE);
        return TRUE;
    }
    // A single press does nothing in the double-click mode: no pressed look, no click.
    return Settings.fDoubleClickStart;
}

HMENU LoadButtonMenu(WORD wIndex, ITEM* lpItem)
{
    WORD wSection = ShownSection();
    LPCSTR lpName = wSection == ZV_TASK_SECTION    ? "TaskIconPopupMNU"
                    : wSection == ZV_HISTORY_SECTION ? "HistIconPopupMNU"
                    : IsAddInItem(lpItem)             ? "AddInPopupMNU"
                                                      : "IconPopupMNU";
    HMENU hMenu = LoadMenuA(App.hModule, lpName);
    if (hMenu != NULL && IsUserSection(wSection) && IsAddInItem(lpItem))
        MergeAddInMenu(wIndex, hMenu);
    return hMenu;
}

} // namespace

void OpenButtonMenu(HWND hwnd, WORD wIndex, ITEM* lpItem, int x, int y)
{
    HMENU hMenu = LoadButtonMenu(wIndex, lpItem);
    HideStatusBar();
    if (hMenu == NULL)
        return;
    ptPopup.x = x;
    ptPopup.y = y;
    ClientToScreen(hwnd, &ptPopup);
    if (IsSpacerItem(lpItem)) {
        EnableMenuItem(hMenu, IDM_BTN_RUN, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(hMenu, IDM_BTN_PROPERTIES, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(hMenu, IDM_BTN_RUNPARAM, MF_BYCOMMAND | MF_GRAYED);
    }
    WORD wSection = ShownSection();
    if (IsUserSection(wSection)) {
        // Its own section is no place to move or copy it to.
        EnableMenuItem(hMenu, IDM_BTN_MOVETO1 + wSection, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(hMenu, IDM_BTN_COPYTO1 + wSection, MF_BYCOMMAND | MF_GRAYED);
    }
    TrackPopupMenu(GetSubMenu(hMenu, 0), 0, ptPopup.x, ptPopup.y, 0, hwnd, NULL);
    DestroyMenu(hMenu);
}

namespace {

void OnRightButtonDown(HWND hwnd, WORD wIndex, ITEM* lpItem, WPARAM wParam, LPARAM lParam)
{
    SetFocus(hwnd);
    if (!(wParam & MK_RBUTTON))
        return;
    OpenButtonMenu(hwnd, wIndex, lpItem, (short)LOWORD(lParam), (short)HIWORD(lParam));
}

// A task becomes an item of the program its window belongs to; a window running MS-DOS
// programs becomes COMMAND.COM.
ZVSTATUS CopyTask(const ITEM* lpItem, WORD wTo)
{
    char szName[ZV_MODULE_NAME_MAX + 1], szUpper[ZV_MODULE_NAME_MAX + 1];
    GetTaskProgram(lpItem->hwndTarget, szName, sizeof(szName));
    lstrcpynA(szUpper, szName, sizeof(szUpper));
    CharUpperBuffA(szUpper, lstrlenA(szUpper));
    LPCSTR lpFile = strstr(szUpper, ZV_DOSBOX_MODULE) != NULL ? ZV_DOSBOX_PROGRAM : szName;
    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.texts.szFile = lpFile;
    def.texts.szCom = lpFile;
    def.nIconSize = Settings.nDxpIcon;
    return AddItem(wTo, &def);
}

void CopyToSection(WORD wIndex, const ITEM* lpItem, WORD wTo)
{
    WORD wFrom = ShownSection();
    ZVSTATUS status = wFrom == ZV_TASK_SECTION ? CopyTask(lpItem, wTo)
                                               : CopyItem(wFrom, wIndex, wTo);
    ReportItemRefusal(status);
    // Kept at once, as every other change the user makes to a section.
    if (status == ZV_OK)
        NoteItemsChanged(CHANGE_COPYTO);
}

// Both sections as they were when the other one cannot take the item.
void MoveToSection(WORD wIndex, WORD wTo)
{
    WORD wFrom = ShownSection();
    ZVSTATUS status = CopyItem(wFrom, wIndex, wTo);
    if (status != ZV_OK) {
        ReportItemRefusal(status);
        return;
    }
    DeleteItem(wFrom, wIndex);
    RebuildButtons();
    NoteItemsChanged(CHANGE_MOVETO);
}

// The menus belong to the button. After a delete or a move the button's window is gone:
// nothing here touches it afterwards.
void OnCommand(HWND hwnd, WORD wIndex, ITEM* lpItem, WORD wCmd)
{
    WORD wSection = ShownSection();
    switch (wCmd) {
    case IDM_BTN_RUN:
        LaunchItem(wIndex, LAUNCH_ITEM);
        break;
    case IDM_BTN_MOVE: {
        RECT rc = GetButtonRects()[wIndex];
        BeginDrag(hwnd, wIndex, rc, ptPopup.y - rc.top, FALSE);
        break;
    }
    case IDM_BTN_COPY: {
        ZVSTATUS status = CopyItem(wSection, wIndex, wSection);
        ReportItemRefusal(status);
        if (status == ZV_OK) {
            RebuildButtons();
            NoteItemsChanged(CHANGE_COPY);
        }
        break;
    }
    case IDM_BTN_DELETE:
        DeleteItem(wSection, wIndex);
        RebuildButtons();
        NoteItemsChanged(CHANGE_DELETE);
        break;
    case IDM_BTN_PROPERTIES:
        if (IsUserSection(wSection))
            OpenItemProperties(wIndex, FALSE);
        break;
    case IDM_BTN_RUNPARAM:
        LaunchItem(wIndex, LAUNCH_ASK);
        break;
    case IDM_TASK_ACTIVATE:
        ActivateTask(wIndex);
        break;
    case IDM_TASK_CLOSE:
        if (lpItem->hwndTarget != NULL)
            PostMessageA(lpItem->hwndTarget, WM_CLOSE, 0, 0);
        break;
    case IDM_ADDIN_PROPERTIES:
        OpenItemProperties(wIndex, FALSE);
        break;
    default:
        if (wCmd >= IDM_BTN_MOVETO1 && wCmd <= IDM_BTN_MOVETO4)
            MoveToSection(wIndex, (WORD)(wCmd - IDM_BTN_MOVETO1));
        else if (wCmd >= IDM_BTN_COPYTO1 && wCmd <= IDM_BTN_COPYTO4)
            CopyToSection(wIndex, lpItem, (WORD)(wCmd - IDM_BTN_COPYTO1));
        else if (wCmd >= IDM_ADDIN_FIRST && wCmd <= IDM_ADDIN_LAST)
            AddInCommand(wIndex, (WORD)(wCmd - IDM_ADDIN_BASE), 0);
        break;
    }
}

} // namespace

void ResetButtonProc(void)
{
    ZeroMemory(&Drag, sizeof(Drag));
    ptPopup.x = ptPopup.y = 0;
}

BOOL IsButtonDragging(void)
{
    return Drag.fDragging;
}

LRESULT CALLBACK ButtonSubProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A button has no frame, caption or scroll bar: nothing lies outside its client area,
    // and the default painting of that nothing takes a device context of its own.
    if (msg == WM_NCPAINT)
        return 0;
    LONG_PTR nId = GetWindowLongPtrA(hwnd, GWLP_ID);
    const BUTTONVIEW* lpView = (nId >= 0 && nId < ZV_SECTION_ITEMS) ? GetButtonView((WORD)nId) : NULL;
    if (lpView == NULL || lpView->hwnd != hwnd || lpView->lpfnOldProc == NULL)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    WNDPROC lpfnOldProc = lpView->lpfnOldProc;
    WORD wIndex = (WORD)nId;
    ITEM* lpItem = GetUsedItem(ShownSection(), wIndex);
    if (lpItem == NULL)
        return CallWindowProcW(lpfnOldProc, hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_LBUTTONDOWN:
        if (Drag.fDragging) {
            EndDrag();
            return 0;
        }
        if (OnLeftButtonDown(hwnd, wIndex, lpItem))
            return 0;
        break;
    case WM_LBUTTONUP:
        if (Drag.fDragging && IsAltClick()) {
            StopDragging();
            LayoutItems();
            RepaintBar();
            OpenItemProperties(wIndex, FALSE);
            return 0;
        }
        if (Drag.fDragging) {
            EndDrag();
            return 0;
        }
        break;
    case WM_RBUTTONUP:
        if (Drag.fDragging) {
            EndDrag();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (Drag.fDragging) {
            StepDrag(hwnd);
            return 0;
        }
        break;
    case WM_RBUTTONDOWN:
        if (Drag.fDragging)
            EndDrag();
        else
            OnRightButtonDown(hwnd, wIndex, lpItem, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        if (Drag.fDragging) {
            SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_SIZENS));
            return TRUE;
        }
        if ((HWND)wParam == hwnd)
            OnPointerOver(wIndex, lpItem, LOWORD(lParam));
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // With Alt still held from an Alt drag, Escape comes as a system key.
        if (Drag.fDragging && wParam == VK_ESCAPE) {
            CancelDrag();
            return 0;
        }
        if (!Drag.fDragging && OnButtonKey(hwnd, wIndex, lpItem, msg, wParam, lParam))
            return 0;
        break;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_CONTEXTMENU:
        if (!Drag.fDragging && OnButtonKey(hwnd, wIndex, lpItem, msg, wParam, lParam))
            return 0;
        break;
    case WM_CAPTURECHANGED:
        // Another window took the capture in the middle of a drag.
        if (Drag.fDragging && (HWND)lParam != hwnd)
            CancelDrag();
        break;
    case WM_COMMAND:
        OnCommand(hwnd, wIndex, lpItem, LOWORD(wParam));
        return 0;
    default:
        break;
    }
    return CallWindowProcW(lpfnOldProc, hwnd, msg, wParam, lParam);
}
