// The settings dialog: a hub whose buttons open the window, icons, spacers, starting and
// history pages. A page stores into the live settings on OK; the hub writes them to the INI
// file when it closes, whichever way it closes.
#include "views/dialogs/dialogs.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "model/settings/settings.h"
#include "views/ui/ui.h"
#include "pure/settingvalues.h"
#include "resource.h"
#include <commctrl.h>
#include <stdio.h>

#define ZV_TYPED_NUMBER_MAX 18     // characters of the longest text read as a typed number
#define ZV_ICON_ENTRY       32     // entries of the icon size and button design pickers
#define ZV_SPACER_ENTRY_CX  32     // entries of the spacer design picker
#define ZV_SPACER_ENTRY_CY  16
#define ZV_ICON_SIZES       33     // 0 to 32 pixels
#define ZV_BUTTON_DESIGNS   4
#define ZV_SPACER_DESIGNS   6
#define ZV_BLANK_MAX        16
#define ZV_SPACE_MIN        3
#define ZV_SPACE_MAX        32
#define ZV_HISTORY_MIN      1
#define ZV_HISTORY_MAX      64
#define ZV_SAMPLE_INSET     2      // a design sample leaves this much grey around it

static BOOL IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

BOOL TypedNumberInRange(LPCSTR lpText, int nMin, int nMax, int* pnValue)
{
    if (lpText == NULL)
        return FALSE;
    while (IsBlank(*lpText))
        lpText++;
    long long llValue = 0;
    LPCSTR lpEnd = lpText;
    if (!ParseSettingNumber(lpText, &llValue, &lpEnd))
        return FALSE;
    while (IsBlank(*lpEnd))
        lpEnd++;
    if (*lpEnd != '\0' || llValue < nMin || llValue > nMax)
        return FALSE;
    *pnValue = (int)llValue;
    return TRUE;
}

// The number typed in a field when it is one of its range. Otherwise the user is told which
// field takes which numbers (uRefusal names both), the field gets the focus with its text
// selected, and nothing is stored: the page stays open.
static BOOL ReadTypedNumber(HWND hDlg, int nId, int nMin, int nMax, UINT uRefusal, int* pnValue)
{
    char szText[ZV_TYPED_NUMBER_MAX + 1];
    szText[0] = '\0';
    HWND hField = GetDlgItem(hDlg, nId);
    // A text longer than any number of the range is none: read one more character than
    // the longest number holds, so that it cannot be cut down to one.
    if (GetWindowTextLengthA(hField) <= ZV_TYPED_NUMBER_MAX) {
        GetWindowTextA(hField, szText, sizeof(szText));
        if (TypedNumberInRange(szText, nMin, nMax, pnValue))
            return TRUE;
    }
    StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, uRefusal);
    SetFocus(hField);
    SendMessageA(hField, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return FALSE;
}

// A combo box listing nFirst to nLast; nValue is selected, or shown as text when a
// drop-down box does not list it.
static void FillNumberCombo(HWND hDlg, int nId, int nFirst, int nLast, int nValue)
{
    HWND hCombo = GetDlgItem(hDlg, nId);
    SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);
    for (int n = nFirst; n <= nLast; n++) {
        char sz[16];
        snprintf(sz, sizeof(sz), "%d", n);
        SendMessageA(hCombo, CB_ADDSTRING, 0, (LPARAM)sz);
    }
    if (SendMessageA(hCombo, CB_SETCURSEL, (WPARAM)(nValue - nFirst), 0) == CB_ERR)
        SetDlgItemInt(hDlg, nId, (UINT)nValue, TRUE);
}

static BOOL IsChecked(HWND hDlg, int nId)
{
    return IsDlgButtonChecked(hDlg, nId) == BST_CHECKED;
}

static void CheckButton(HWND hDlg, int nId, BOOL fCheck)
{
    CheckDlgButton(hDlg, nId, fCheck ? BST_CHECKED : BST_UNCHECKED);
}

static BOOL IsWholeEntryDraw(const DRAWITEMSTRUCT* lpdis)
{
    return (lpdis->itemAction & ODA_DRAWENTIRE) != 0 && lpdis->itemID != (UINT)-1;
}

// The entry filled light grey and the sample's rectangle inside it.
static RECT PrepareSample(const DRAWITEMSTRUCT* lpdis)
{
    RECT rc = lpdis->rcItem;
    FillRect(lpdis->hDC, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    InflateRect(&rc, -ZV_SAMPLE_INSET, -ZV_SAMPLE_INSET);
    return rc;
}

// ---- Window page ---------------------------------------------------------------------

// The hotkey box's value (key and HOTKEYF_ flags) and the bar's (key and ZV_HOTKEY_ flags).
// The box has no Windows key: a Windows key the file named stays while the box is unchanged.
static WORD BoxFromHotKey(WORD wHotKey)
{
    BYTE bMods = (BYTE)(wHotKey >> 8), bBox = 0;
    if (bMods & ZV_HOTKEY_SHIFT) bBox |= HOTKEYF_SHIFT;
    if (bMods & ZV_HOTKEY_CTRL)  bBox |= HOTKEYF_CONTROL;
    if (bMods & ZV_HOTKEY_ALT)   bBox |= HOTKEYF_ALT;
    return MAKEWORD(LOBYTE(wHotKey), bBox);
}

static WORD HotKeyFromBox(WORD wBox)
{
    BYTE bBox = HIBYTE(wBox), bMods = 0;
    if (LOBYTE(wBox) == 0)
        return 0;
    if (bBox & HOTKEYF_SHIFT)   bMods |= ZV_HOTKEY_SHIFT;
    if (bBox & HOTKEYF_CONTROL) bMods |= ZV_HOTKEY_CTRL;
    if (bBox & HOTKEYF_ALT)     bMods |= ZV_HOTKEY_ALT;
    return (WORD)((bMods << 8) | LOBYTE(wBox));
}

// The hotkey the page's box names now: the one kept when the box shows it unchanged.
static WORD PageHotKey(HWND hDlg)
{
    WORD wBox = (WORD)SendDlgItemMessageA(hDlg, IDC_DEF_HOTKEY, HKM_GETHOTKEY, 0, 0);
    return wBox == BoxFromHotKey(Settings.wHotKey) ? Settings.wHotKey : HotKeyFromBox(wBox);
}

static void InitWindowPage(HWND hDlg)
{
    CheckButton(hDlg, IDC_DEF_TOPMOST, Settings.fAlwaysOnTop);
    CheckButton(hDlg, IDC_DEF_LEFTSIDE, Settings.fPlaceLeftSide);
    CheckButton(hDlg, IDC_DEF_MINMAX, Settings.fAdjustMinMax);
    CheckButton(hDlg, IDC_DEF_KEEPIME, Settings.fKeepIMELine);
    // One of the input method choices always shows the setting: the line is kept free only
    // for an input method, and the box that keeps it is usable only then.
    CheckRadioButton(hDlg, IDC_DEF_IMEUSED, IDC_DEF_IMENONE,
                     Settings.fKeepIMELine ? IDC_DEF_IMEUSED : IDC_DEF_IMENONE);
    EnableWindow(GetDlgItem(hDlg, IDC_DEF_KEEPIME), Settings.fKeepIMELine);
    SendDlgItemMessageA(hDlg, IDC_DEF_HOTKEY, HKM_SETHOTKEY, BoxFromHotKey(Settings.wHotKey), 0);
}

static const SETTINGSHOOKS* HubHooks(HWND hDlg);
static void RedoBar(const SETTINGSHOOKS* lpHooks);

// The floating status bar stands beside the buttons on the bar's side: one shown for the
// old side would be left behind when the side changes.
static void StoreWindowPage(HWND hDlg)
{
    BOOL fOldLeft = Settings.fPlaceLeftSide;
    Settings.fAdjustMinMax = IsChecked(hDlg, IDC_DEF_MINMAX);
    Settings.fAlwaysOnTop = IsChecked(hDlg, IDC_DEF_TOPMOST);
    Settings.fPlaceLeftSide = IsChecked(hDlg, IDC_DEF_LEFTSIDE);
    Settings.fKeepIMELine = IsChecked(hDlg, IDC_DEF_IMEUSED) && IsChecked(hDlg, IDC_DEF_KEEPIME);
    if (!fOldLeft != !Settings.fPlaceLeftSide)
        HideStatusBar();
}

INT_PTR CALLBACK DefineWinDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        InitWindowPage(hDlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_DEF_IMEUSED:
        case IDC_DEF_IMENONE:
            if (HIWORD(wParam) == BN_CLICKED)
                EnableWindow(GetDlgItem(hDlg, IDC_DEF_KEEPIME), IsChecked(hDlg, IDC_DEF_IMEUSED));
            return TRUE;
        case IDOK: {
            // A key another program holds is refused here, with the page still open.
            WORD wHotKey = PageHotKey(hDlg);
            if (wHotKey != Settings.wHotKey && !ChangeBarHotKey(wHotKey)) {
                TellHotKeyTaken(wHotKey);
                SetFocus(GetDlgItem(hDlg, IDC_DEF_HOTKEY));
                return TRUE;
            }
            StoreWindowPage(hDlg);
            EndDialog(hDlg, 0);
            NotifyAdjustMinMax(Settings.fAdjustMinMax ? 1 : 0);
            // The hub owns the page.
            RedoBar(HubHooks(GetWindow(hDlg, GW_OWNER)));
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- Icons page ----------------------------------------------------------------------

static void InitIconPage(HWND hDlg)
{
    // The icon the size picker draws, at its full size; freed with the page.
    HICON hIcon = (HICON)LoadImageA(App.hModule, "ZORUvuIcon", IMAGE_ICON, 32, 32, 0);
    SetWindowLongPtrA(hDlg, DWLP_USER, (LONG_PTR)hIcon);

    HWND hSizes = GetDlgItem(hDlg, IDC_SIZE_PICKER);
    HWND hDesigns = GetDlgItem(hDlg, IDC_DEF_DESIGN);
    ResizePickerList(hSizes, Dpx(ZV_ICON_ENTRY));
    ResizePickerList(hDesigns, Dpx(ZV_ICON_ENTRY));
    CheckButton(hDlg, IDC_DEF_FLOATSTATUS, Settings.fFloatStatus);
    CheckButton(hDlg, IDC_DEF_AUTOSTART, Settings.fDisplayAutoStart);
    FillPickerList(hSizes, ZV_ICON_SIZES, Settings.nDxpIcon);
    FillPickerList(hDesigns, ZV_BUTTON_DESIGNS, Settings.wButtonDesign);
    if (Settings.wIconAlign <= 2)
        CheckRadioButton(hDlg, IDC_DEF_ALIGNLEFT, IDC_DEF_ALIGNRIGHT,
                         IDC_DEF_ALIGNLEFT + Settings.wIconAlign);
    FillNumberCombo(hDlg, IDC_DEF_BLANK, 0, ZV_BLANK_MAX, Settings.wDxpBlank);
}

static void DrawIconPageEntry(HWND hDlg, const DRAWITEMSTRUCT* lpdis)
{
    if (!IsWholeEntryDraw(lpdis))
        return;
    if (lpdis->CtlID == IDC_SIZE_PICKER) {
        DrawSizeEntry(hDlg, lpdis, (HICON)GetWindowLongPtrA(hDlg, DWLP_USER));
        return;
    }
    if (lpdis->CtlID != IDC_DEF_DESIGN)
        return;
    RECT rc = PrepareSample(lpdis);
    DrawButtonFrame(lpdis->hDC, &rc, FALSE, FALSE, (WORD)lpdis->itemData);
    FollowShownEntry(lpdis);
}

static BOOL StoreIconPage(HWND hDlg)
{
    Settings.fFloatStatus = IsChecked(hDlg, IDC_DEF_FLOATSTATUS);
    Settings.fDisplayAutoStart = IsChecked(hDlg, IDC_DEF_AUTOSTART);
    Settings.nDxpIcon = GetPickerValue(GetDlgItem(hDlg, IDC_SIZE_PICKER));
    Settings.wButtonDesign = (WORD)GetPickerValue(GetDlgItem(hDlg, IDC_DEF_DESIGN));
    for (WORD w = 0; w <= 2; w++)
        if (IsChecked(hDlg, IDC_DEF_ALIGNLEFT + w)) {
            Settings.wIconAlign = w;
            break;
        }
    LRESULT lBlank = SendDlgItemMessageA(hDlg, IDC_DEF_BLANK, CB_GETCURSEL, 0, 0);
    if (lBlank != CB_ERR)
        Settings.wDxpBlank = (WORD)lBlank;
    BOOL fApply = IsChecked(hDlg, IDC_DEF_APPLYSIZE);
    SetIconSize((WORD)Settings.nDxpIcon, fApply);
    if (fApply)
        NoteItemsChanged(CHANGE_NONE);
    return fApply;
}

INT_PTR CALLBACK DefineIconDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MEASUREITEM:
        MeasurePickerEntry(lParam, Dpx(ZV_ICON_ENTRY), Dpx(ZV_ICON_ENTRY));
        return TRUE;
    case WM_INITDIALOG:
        InitIconPage(hDlg);
        return TRUE;
    case WM_DRAWITEM:
        DrawIconPageEntry(hDlg, (const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_DESTROY: {
        HICON hIcon = (HICON)GetWindowLongPtrA(hDlg, DWLP_USER);
        if (hIcon != NULL)
            DestroyIcon(hIcon);
        SetWindowLongPtrA(hDlg, DWLP_USER, 0);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, StoreIconPage(hDlg));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- Spacers page --------------------------------------------------------------------

static void InitSpacerPage(HWND hDlg)
{
    FillNumberCombo(hDlg, IDC_DEF_SPACESIZE, ZV_SPACE_MIN, ZV_SPACE_MAX, Settings.nDxpSpace);
    HWND hList = GetDlgItem(hDlg, IDC_DEF_SPACERDESIGN);
    FillPickerList(hList, ZV_SPACER_DESIGNS, Settings.wSpacerDesign);
    ResizePickerList(hList, PickerEntryHeight(ZV_SPACER_ENTRY_CY));
}

// The list shows one entry: the one scrolling brings into view becomes the selection.
static void DrawSpacerEntry(const DRAWITEMSTRUCT* lpdis)
{
    if (lpdis->CtlID != IDC_DEF_SPACERDESIGN || !IsWholeEntryDraw(lpdis))
        return;
    RECT rc = PrepareSample(lpdis);
    // The entry is as high as the scroll bar's arrows; the spacer's band sits in its middle.
    int cyBand = ZV_SPACER_ENTRY_CY - 2 * ZV_SAMPLE_INSET;
    if (rc.bottom - rc.top > cyBand) {
        rc.top += (rc.bottom - rc.top - cyBand) / 2;
        rc.bottom = rc.top + cyBand;
    }
    DrawSpacerDesign(lpdis->hDC, &rc, (WORD)lpdis->itemData);
    FollowShownEntry(lpdis);
}

static BOOL StoreSpacerPage(HWND hDlg)
{
    int nSpace = 0;
    if (!ReadTypedNumber(hDlg, IDC_DEF_SPACESIZE, ZV_SPACE_MIN, ZV_SPACE_MAX,
                         IDS_TYPED_SPACER_SIZE, &nSpace))
        return FALSE;
    Settings.nDxpSpace = nSpace;
    LRESULT lEntry = SendDlgItemMessageA(hDlg, IDC_DEF_SPACERDESIGN, LB_GETCURSEL, 0, 0);
    LRESULT lDesign = lEntry == LB_ERR ? LB_ERR
                                       : SendDlgItemMessageA(hDlg, IDC_DEF_SPACERDESIGN,
                                                             LB_GETITEMDATA, (WPARAM)lEntry, 0);
    if (lDesign != LB_ERR)
        Settings.wSpacerDesign = (WORD)lDesign;
    return TRUE;
}

INT_PTR CALLBACK DefineSpacerDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MEASUREITEM:
        MeasurePickerEntry(lParam, ZV_SPACER_ENTRY_CX, PickerEntryHeight(ZV_SPACER_ENTRY_CY));
        return TRUE;
    case WM_INITDIALOG:
        InitSpacerPage(hDlg);
        return TRUE;
    case WM_DRAWITEM:
        DrawSpacerEntry((const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (!StoreSpacerPage(hDlg))
                return TRUE;
            NotifyAdjustMinMax(Settings.fAdjustMinMax ? 1 : 0);
            EndDialog(hDlg, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- Starting and history pages ------------------------------------------------------

INT_PTR CALLBACK DefineExecDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        CheckButton(hDlg, IDC_DEF_DBLCLICK, Settings.fDoubleClickStart);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            Settings.fDoubleClickStart = IsChecked(hDlg, IDC_DEF_DBLCLICK);
            EndDialog(hDlg, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK DefineHistExecDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        FillNumberCombo(hDlg, IDC_DEF_MAXHISTORY, ZV_HISTORY_MIN, ZV_HISTORY_MAX,
                        Settings.nMaxHistory);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            int nHistory = 0;
            if (ReadTypedNumber(hDlg, IDC_DEF_MAXHISTORY, ZV_HISTORY_MIN, ZV_HISTORY_MAX,
                                IDS_TYPED_HISTORY_LENGTH, &nHistory)) {
                Settings.nMaxHistory = nHistory;
                EndDialog(hDlg, 0);
            }
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- The hub -------------------------------------------------------------------------

// One page at a time: the hub's page commands can be posted to it while a page is open.
static INT_PTR OpenPage(HWND hDlg, LPCSTR lpTemplate, DLGPROC lpfnProc)
{
    static BOOL fPageOpen;
    if (fPageOpen) {
        WarningBeep();
        return -1;
    }
    fPageOpen = TRUE;
    INT_PTR nResult = DialogBoxParamA(App.hModule, lpTemplate, hDlg, lpfnProc, 0);
    fPageOpen = FALSE;
    return nResult;
}

// What the bar does for the hub (its parameter, kept on the hub's window); the buttons are
// not the dialog's. NULL: nothing.
static const SETTINGSHOOKS* HubHooks(HWND hDlg)
{
    return (const SETTINGSHOOKS*)GetWindowLongPtrA(hDlg, DWLP_USER);
}

static void RedoBar(const SETTINGSHOOKS* lpHooks)
{
    PlaceBar();
    if (lpHooks != NULL && lpHooks->lpfnLayOutButtons != NULL)
        lpHooks->lpfnLayOutButtons();
    RepaintBar();
}

// A shorter history takes effect at once: the oldest entries beyond it go.
static void ApplyHistoryLimit(const SETTINGSHOOKS* lpHooks)
{
    if (!TrimHistory())
        return;
    SaveItems();
    if (Settings.wCurrentSection == ZV_HISTORY_SECTION && lpHooks != NULL &&
        lpHooks->lpfnRebuildButtons != NULL)
        lpHooks->lpfnRebuildButtons();
}

static void OnHubCommand(HWND hDlg, WORD wId)
{
    const SETTINGSHOOKS* lpHooks = HubHooks(hDlg);
    switch (wId) {
    case IDC_DEF_WINDOW:
        // The page's hotkey box is a common control.
        LoadHotKeyControl();
        if (OpenPage(hDlg, ZV_DEFWIN_TEMPLATE, DefineWinDlgProc) == -1)
            break;    // refused, or not opened: nothing changed
        // The bar is placed anew from its docking settings, whatever the page did.
        KeepBarPlace(-1, -1);
        RedoBar(lpHooks);
        break;
    case IDC_DEF_ICONS:
        if (OpenPage(hDlg, ZV_DEFICON_TEMPLATE, DefineIconDlgProc) == -1)
            break;    // refused, or not opened: nothing changed
        RedoBar(lpHooks);
        break;
    case IDC_DEF_SPACERS:
        if (OpenPage(hDlg, ZV_DEFSPACER_TEMPLATE, DefineSpacerDlgProc) == -1)
            break;    // refused, or not opened: nothing changed
        RedoBar(lpHooks);
        break;
    case IDC_DEF_EXEC:
        if (OpenPage(hDlg, ZV_DEFEXEC_TEMPLATE, DefineExecDlgProc) == -1)
            break;    // refused, or not opened: nothing changed
        break;
    case IDC_DEF_HISTORY:
        if (OpenPage(hDlg, ZV_DEFHISTEXEC_TEMPLATE, DefineHistExecDlgProc) == -1)
            break;    // refused, or not opened: nothing changed
        ApplyHistoryLimit(lpHooks);
        break;
    case IDOK:
    case IDCANCEL:
        EndDialog(hDlg, 0);
        RedoBar(lpHooks);
        WriteSettings();
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK DefineDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            OnHubCommand(hDlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
