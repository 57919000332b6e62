// The bar window's procedure: what each message and command leads to.
#include "app/app.h"
#include "services/addins/addins.h"
#include "views/buttons/buttons.h"
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "pure/itemdef.h"
#include "pure/itemline.h"
#include "pure/layout.h"
#include "model/settings/settings.h"
#include "services/tasks/tasks.h"
#include "views/ui/ui.h"
#include "resource.h"
#include <string.h>
#include <shellapi.h>
#include <dde.h>

// What the settings dialog has the bar do with its buttons as each page closes.
static const SETTINGSHOOKS kSettingsHooks = { LayoutItems, RebuildButtons };

BARMESSAGEPROC g_lpfnBarMessage;

static void OnClose(HWND hwnd)
{
    RemoveAppBar();
    // Everything is saved, and nothing after: the section released below is not the layout.
    SaveBeforeExit();
    KillTimer(hwnd, ZV_BAR_TIMER);
    KillTimer(hwnd, ZV_TASK_TIMER);
    KillTimer(hwnd, ZV_NAME_TIMER);
    KillTimer(hwnd, ZV_SAVE_TIMER);
    NotifyAdjustMinMax(0);
    DeleteTabObjects();
    ClearSection(Settings.wCurrentSection);
}

// The module's hook saw a program start: take its name for the history.
static void OnHistoryNotify(void)
{
    char szFile[ZV_HOOK_NAME_SIZE];
    if (!FetchStartedProgram(szFile))
        return;
    if (strstr(szFile, ".exe") != NULL || strstr(szFile, ".EXE") != NULL)
        AddStartedProgram(szFile);
}

// The history shown gets its new button from the queue, after the module's hook returns. The
// history is kept in ZORUVU.INI with the items, so a restart finds it.
void AddStartedProgram(LPCSTR lpFile)
{
    ZVSTATUS status = AddHistoryItem(lpFile, "");
    ReportItemRefusal(status);
    // Saved with the next save, off this thread (within two seconds).
    if (status == ZV_OK)
        SaveHistory();
    if (status == ZV_OK && Settings.wCurrentSection == ZV_HISTORY_SECTION && App.hwndBar != NULL)
        PostMessageA(App.hwndBar, WM_COMMAND, IDM_REBUILD, 0);
}

BOOL IsFirstStartHintDue(void)
{
    if (!IsUserSection(Settings.wCurrentSection))
        return FALSE;
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++)
        if (CountItems(s) != 0)
            return FALSE;
    return TRUE;
}

// A bar without a single item says down its empty column what to do with it.
static void DrawFirstStartHint(HDC hdc, int xColumn, const RECT* lprcClient)
{
    WCHAR szHint[512];
    if (LoadStringW(App.hModule, IDS_FIRST_HINT, szHint, ARRAYSIZE(szHint)) <= 0)
        return;
    RECT rc = { xColumn + 2, Dpx(ZV_TOP_AREA) + 6, xColumn + Dpx(ZV_COLUMN_WIDTH) - 4,
                lprcClient->bottom - 6 };
    DrawDownwardText(hdc, &rc, szHint);
}

static void OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DrawRaisedFrame(hdc, &rc);
    int x = (IsTabAreaShown() && !Settings.fPlaceLeftSide) ? GetTabWidth() + 1 : 1;
    BlitBitmapAtDpi(hdc, x, 1, App.hbmLogoSmall, BarDpi());
    if (IsFirstStartHintDue())
        DrawFirstStartHint(hdc, x, &rc);
    EndPaint(hwnd, &ps);
}

static void OnLeftButtonDown(HWND hwnd)
{
    if (Settings.wCurrentSection == ZV_TASK_SECTION)
        BuildTaskList();
    SetFocus(hwnd);
    // The drag begins once this press has had its default handling.
    PostMessageA(hwnd, WM_COMMAND, IDM_BEGINDRAG, 0);
}

static BOOL IsAltHeld(void)
{
    return (GetKeyState(VK_MENU) & 0x8000) != 0;
}

static BOOL IsUserSectionShown(void)
{
    return IsUserSection(Settings.wCurrentSection);
}

// A click on an item button: start it (activate a task), or with Alt open its properties.
static void OnItemCommand(WORD wIndex)
{
    if (IsAltHeld()) {
        if (IsUserSectionShown())
            OpenItemProperties(wIndex, FALSE);
        return;
    }
    if (Settings.wCurrentSection == ZV_TASK_SECTION)
        ActivateTask(wIndex);
    else
        LaunchItem(wIndex, 0);
}

// The section menu: the entry of the section already shown is greyed, the task section's
// (2533) too; the task section's own menu refreshes it.
void ShowSectionMenu(HWND hwnd, int x, int y)
{
    HMENU hMenu = LoadMenuA(App.hModule, IsUserSectionShown() ? "ParentPopupMNU" : "OtherParentPopupMNU");
    HideStatusBar();
    POINT pt = { x, y };
    ClientToScreen(hwnd, &pt);
    UINT uShown = Settings.wCurrentSection == ZV_TASK_SECTION ? IDM_TASKS
                                                              : IDM_SECTION1 + Settings.wCurrentSection;
    EnableMenuItem(hMenu, uShown, MF_BYCOMMAND | MF_GRAYED);
    PrepareChangeEntries(GetSubMenu(hMenu, 0));
    TrackPopupMenu(GetSubMenu(hMenu, 0), 0, pt.x, pt.y, 0, hwnd, NULL);
    DestroyMenu(hMenu);
}

static void AddSpacerItem(void)
{
    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.nIconIndex = -1;
    def.nIconSize = Settings.nDxpIcon;
    ZVSTATUS status = AddItem(Settings.wCurrentSection, &def);
    ReportItemRefusal(status);
    if (status == ZV_OK) {
        RebuildButtons();
        NoteItemsChanged(CHANGE_NEWSPACER);
    }
}

// Alt with a double click on the background defines a new item.
static void OnDoubleClick(void)
{
    if (IsAltHeld() && IsUserSectionShown())
        OpenItemProperties(0, TRUE);
}

// Once a second: an unpinned tab area goes when the cursor has left the bar.
static void OnTimerTick(HWND hwnd)
{
    if (IsTabAreaShown()) {
        RECT rc;
        POINT pt;
        GetWindowRect(hwnd, &rc);
        GetCursorPos(&pt);
        if (!Settings.fAlwaysShowTab && !PtInRect(&rc, pt) && !IsKeyboardOn())
            HideTabArea();
    }
    AddInTimerTick();
    // Drops are taken from the first tick on: OLE's DLLs are not loaded at start.
    TakeDrops();
    // The edge is reserved from the first tick on (not at start: the shell's DLL is big),
    // and no longer once the setting is off.
    if (!Settings.fAdjustMinMax != !IsAppBarRegistered())
        KeepAppBar();
    // Starts whose programs are idle or ended give back their process handles.
    CheckStarts();
    RetryFailedSave();
    ShowSaveNotice();
}

// A drag took the bar to the other side of its monitor or onto another one, or the monitors
// changed: it is docked as the window settings would dock it, and the place is kept.
static void RedockBar(void)
{
    HideStatusBar();
    PlaceBar();
    PlaceTabs();
    LayoutItems();
    RepaintBar();
    NotifyAdjustMinMax(Settings.fAdjustMinMax ? 1 : 0);
    WriteSettings();
}

// The hotkey: the bar takes the keyboard, with the focus on its first button; pressed again
// while the bar has it, the keyboard goes back.
static void OnHotKey(HWND hwnd)
{
    if (IsKeyboardOn() && GetForegroundWindow() == hwnd) {
        GiveKeyboardBack();
        return;
    }
    if (IsBarBusy())
        return;
    TakeKeyboard();
    FocusFirstButton();
}

// The keyboard mode lasts while the bar or a window it owns (a dialog, a menu's message box)
// is active; back from one of those, the focus is where it was.
static void OnActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    static HWND hwndFocusKept;
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND hwndNext = (HWND)lParam;
        HWND hwndFocus = GetFocus();
        hwndFocusKept = (hwndFocus != NULL && GetParent(hwndFocus) == hwnd) ? hwndFocus : NULL;
        if (hwndNext == NULL || GetWindow(hwndNext, GW_OWNER) != hwnd)
            LeaveKeyboard();
        return;
    }
    if (IsKeyboardOn() && hwndFocusKept != NULL && IsWindow(hwndFocusKept) &&
        GetParent(hwndFocusKept) == hwnd)
        SetFocus(hwndFocusKept);
    else if (IsKeyboardOn())
        FocusFirstButton();
    else if (!IsIconic(hwnd))
        SetFocus(hwnd);
}

// The pointer over the bar's own background: the tab area comes, the status line goes. (The
// hit test only answers where the pointer is.)
static void OnSetCursor(HWND hwnd, HWND hwndUnder, WORD wHitTest)
{
    if (hwndUnder != hwnd || (wHitTest != HTCLIENT && wHitTest != HTNOWHERE))
        return;
    ShowTabArea();
    if (Settings.fFloatStatus)
        HideStatusBar();
}

static void OnCommand(HWND hwnd, WORD wCmd)
{
    if (wCmd < ZV_SECTION_ITEMS) {
        OnItemCommand(wCmd);
        return;
    }
    switch (wCmd) {
    case IDM_NEWITEM:    OpenItemProperties(0, TRUE); break;
    case IDM_RUN:        BarDialogBox(ZV_RUN_TEMPLATE, RunNewDlgProc, 0); break;
    case IDM_ABOUT:      BarDialogBox(ZV_ABOUT_TEMPLATE, AboutDlgProc, 0); break;
    case IDM_NEWSPACER:  AddSpacerItem(); break;
    case IDM_NEWADDIN:   OpenNewAddIn(); break;
    case IDM_SETTINGS:   BarDialogBox(ZV_SETTINGS_TEMPLATE, DefineDlgProc, (LPARAM)&kSettingsHooks); break;
    case IDM_RELOADMASKS:
        LoadTaskMasks();
        if (Settings.wCurrentSection == ZV_TASK_SECTION)
            BuildTaskList();
        break;
    case IDM_REFRESHTASKS:
        if (Settings.wCurrentSection == ZV_TASK_SECTION)
            BuildTaskList();
        break;
    case IDM_EXIT:       PostMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case IDM_BEGINDRAG:  BeginBarDrag(); break;
    case IDM_REBUILD:    RebuildButtons(); break;
    case IDM_SECTION1:
    case IDM_SECTION2:
    case IDM_SECTION3:
    case IDM_SECTION4:
    case IDM_HISTORY:    SwitchSection((WORD)(wCmd - IDM_SECTION1)); break;
    case IDM_TASKS:      SwitchSection(ZV_TASK_SECTION); break;
    case IDM_HISTNOTIFY: OnHistoryNotify(); break;
    case IDM_ASKMINMAX:  NotifyAdjustMinMax(Settings.fAdjustMinMax ? 1 : 0); break;
    case IDM_UNDO:       TakeBackChange(FALSE); break;
    case IDM_REDO:       TakeBackChange(TRUE); break;
    default:
        if (wCmd >= IDM_RESTORE_FIRST && wCmd <= IDM_RESTORE_LAST)
            RestoreLayout((WORD)(wCmd - IDM_RESTORE_FIRST));
        break;
    }
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // An add-in whose call lets the bar have its messages (a message box's loop hands it the
    // timer every second) is not keeping the bar busy, however long the call takes.
    NoteBarMessage();
    switch (msg) {
    case WM_DESTROY:
        StopTakingDrops();
        RemoveAppBar();
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        TellAppBarShell(ABM_ACTIVATE);
        OnActivate(hwnd, wParam, lParam);
        return 0;
    case WM_HOTKEY:
        if (wParam == ZV_HOTKEY_ID)
            OnHotKey(hwnd);
        return 0;
    case ZV_WM_HOTKEYTAKEN:
        TellHotKeyTaken(Settings.wHotKey);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (IsKeyboardOn() && OnBarKey(msg, wParam))
            return 0;
        break;
    case ZV_WM_APPBAR:
        OnAppBarNotice(wParam, lParam);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        PlaceTabs();
        return 0;
    case WM_NCPAINT:
        return 0;    // a bare popup: nothing to paint outside the client area
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_CLOSE:
        OnClose(hwnd);
        break;
    case WM_QUERYENDSESSION:
        WriteSettings();
        SaveIniNow();
        break;
    case WM_ENDSESSION:
        // The session may end without another message: everything is saved now. Nothing is
        // released: a notice posted by any program, or an end that does not come, leaves the
        // bar running as it was.
        if (wParam) {
            RemoveAppBar();
            WriteSettings();
            SaveIniNow();
        }
        break;
    case WM_DRAWITEM:
        DrawItemButton((const DRAWITEMSTRUCT*)lParam);
        return 0;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        FilterBarPosition((WINDOWPOS*)lParam);
        if (msg == WM_WINDOWPOSCHANGED)
            TellAppBarShell(ABM_WINDOWPOSCHANGED);
        break;
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam));
        break;
    case WM_TIMER:
        if (wParam == ZV_SAVE_TIMER)
            OnSaveTimer();
        else if (wParam == ZV_TASK_TIMER)
            FollowTaskList();
        else if (wParam == ZV_NAME_TIMER)
            NameButtonWindows();
        else
            OnTimerTick(hwnd);
        return 0;
    case WM_SETCURSOR:
        OnSetCursor(hwnd, (HWND)wParam, LOWORD(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick();
        break;
    case WM_RBUTTONDOWN:
        if (!(wParam & MK_RBUTTON))
            break;
        ShowSectionMenu(hwnd, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case ZV_WM_SAVENOTICE:
        ShowSaveNotice();
        return 0;
    case ZV_WM_ADDINNOTICE:
        ShowAddInNotices();
        return 0;
    case ZV_WM_INISAVED:
        FinishIniSave();
        return 0;
    case ZV_WM_DROPSWAITING:
        TakeWaitingDrops();
        return 0;
    case WM_DDE_INITIATE:
    case WM_DDE_TERMINATE:
    case WM_DDE_DATA:
    case WM_DDE_REQUEST:
        ShellPropertiesServer(hwnd, msg, wParam, lParam);
        return 0;
    case ZV_WM_DPICHANGED:
        // Moved to a monitor of another scale (or the scale changed): every measure follows.
        // The faces are captured again at the new size before the bar is laid out and painted.
        // A DPI no monitor has (another program may post anything) changes nothing.
        if (!IsDpiInRange(LOWORD(wParam)) || !IsDpiInRange(HIWORD(wParam)))
            return 0;
        SetBarDpi(HIWORD(wParam));
        RenewFacesForDpi();
        DeleteTabObjects();
        LoadTabObjects();
        MakeButtonWindows();
        RedockBar();
        return 0;
    case WM_DISPLAYCHANGE:
        // A monitor added, gone or of another size: the bar docks again on its own (or, that
        // gone, on the primary one).
        RedockBar();
        break;
    case WM_MOUSEMOVE:
        if (StepBarDrag())
            RedockBar();
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(hwnd);
        break;
    case WM_LBUTTONUP:
        if (Geometry.fDragging)
            WriteSettings();
        EndBarDrag();
        return 0;
    default: {
        LRESULT lResult = 0;
        if (g_lpfnBarMessage != NULL && g_lpfnBarMessage(hwnd, msg, wParam, lParam, &lResult))
            return lResult;
        break;
    }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
