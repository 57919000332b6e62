// The item properties dialog: defines a new program item, edits a program item, defines a
// new add-in item. Its PROPCONTEXT (the dialog's lParam) tells which: the add-in flag with the
// new-item flag is the add-in use ("IDD_PREFADDINDLG"); the rest use "IDD_PREFDLG".
#include "views/dialogs/dialogs.h"
#include "services/addins/addins.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "pure/itemdef.h"
#include "model/settings/settings.h"
#include "resource.h"
#include <commdlg.h>
#include <string.h>
#include <string>

// Fields are read into buffers larger than an item line's field, so that a longer text is
// refused as a whole instead of being cut into the name of some other file.
#define ZV_PROP_TEXT        1024
#define ZV_CLASSIC_ICON     9       // the program icon of the classic icon file
#define ZV_SHELL_ICON_FILE  "SHELL32.DLL"
#define ZV_SHELL_APP_ICON   2       // the shell's generic program icon

LPCSTR g_lpClassicIconFile = "PROGMAN.EXE";

namespace {

// The show-state radio buttons by wShow (0 normal, 1 hidden, 2 minimised, 3 maximised).
const int kShowButtons[] = { IDC_PROP_SHOWNORMAL, IDC_PROP_SHOWHIDDEN, IDC_PROP_SHOWMINIMIZED,
                             IDC_PROP_SHOWMAXIMIZED };

struct PROPTEXTS {
    char szCom[ZV_PROP_TEXT];
    char szFile[ZV_PROP_TEXT];
    char szParam[ZV_PROP_TEXT];
    char szDir[ZV_PROP_TEXT];
    char szIconFile[ZV_PROP_TEXT];
};

// The dialog's context, kept on the dialog from WM_INITDIALOG on. Without one (a dialog opened
// with lParam 0) the dialog defines a new program item.
const PROPCONTEXT& Context(HWND hDlg)
{
    static const PROPCONTEXT kNewItem = { 0, TRUE, FALSE };
    const PROPCONTEXT* lpContext = (const PROPCONTEXT*)GetWindowLongPtrA(hDlg, DWLP_USER);
    return lpContext != NULL ? *lpContext : kNewItem;
}

BOOL IsAddInUse(HWND hDlg)
{
    return Context(hDlg).fAddIn && Context(hDlg).fNewItem;
}

// A control the template lacks reads as an empty text.
void ReadField(HWND hDlg, int nId, LPSTR lpBuffer, int cchBuffer)
{
    lpBuffer[0] = '\0';
    if (GetDlgItem(hDlg, nId) != NULL)
        GetDlgItemTextA(hDlg, nId, lpBuffer, cchBuffer);
}

void ReadTexts(HWND hDlg, PROPTEXTS* lpTexts)
{
    ReadField(hDlg, IDC_PROP_DESCRIPTION, lpTexts->szCom, ZV_PROP_TEXT);
    ReadField(hDlg, IDC_PROP_COMMAND, lpTexts->szFile, ZV_PROP_TEXT);
    ReadField(hDlg, IDC_PROP_PARAMS, lpTexts->szParam, ZV_PROP_TEXT);
    ReadField(hDlg, IDC_PROP_DIR, lpTexts->szDir, ZV_PROP_TEXT);
    ReadField(hDlg, IDC_PROP_ICONFILE, lpTexts->szIconFile, ZV_PROP_TEXT);
}

void SetTitle(HWND hDlg, UINT uStringId)
{
    char szTitle[128] = "";
    LoadStringA(App.hModule, uStringId, szTitle, sizeof(szTitle));
    SetWindowTextA(hDlg, szTitle);
}

void EnableSeparateBox(HWND hDlg, LPCSTR lpFile, LPCSTR lpDir)
{
    HWND hBox = GetDlgItem(hDlg, IDC_PROP_SEPARATE);
    if (hBox != NULL)
        EnableWindow(hBox, IsWin16Program(lpFile, lpDir));
}

// The icon number chosen: the selected entry's data. The add-in template has no list: 0.
int GetChosenIcon(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, IDC_PROP_ICONLIST);
    if (hList == NULL)
        return 0;
    LRESULT lSel = SendMessageA(hList, CB_GETCURSEL, 0, 0);
    if (lSel == CB_ERR)
        return 0;
    LRESULT lData = SendMessageA(hList, CB_GETITEMDATA, (WPARAM)lSel, 0);
    return lData == CB_ERR ? 0 : (int)lData;
}

int GetChosenShow(HWND hDlg, int nUnchecked)
{
    for (int n = 0; n < (int)ARRAYSIZE(kShowButtons); n++)
        if (IsDlgButtonChecked(hDlg, kShowButtons[n]) == BST_CHECKED)
            return n;
    return nUnchecked;
}

BOOL IsChecked(HWND hDlg, int nId)
{
    return IsDlgButtonChecked(hDlg, nId) == BST_CHECKED;
}

int GetChosenSize(HWND hDlg)
{
    HWND hPicker = GetDlgItem(hDlg, IDC_SIZE_PICKER);
    return hPicker != NULL ? GetPickerValue(hPicker) : Settings.nDxpIcon;
}

// One entry per icon (entry data 0, 1, 2 ...); the selection kept when it is still an entry.
void FillIconList(HWND hDlg, WORD wCount, int nSelect)
{
    HWND hList = GetDlgItem(hDlg, IDC_PROP_ICONLIST);
    if (hList == NULL)
        return;
    SendMessageA(hList, WM_SETREDRAW, FALSE, 0);
    if (SendMessageA(hList, CB_GETCOUNT, 0, 0) > 0)
        SendMessageA(hList, CB_RESETCONTENT, 0, 0);
    for (WORD w = 0; w < wCount; w++)
        SendMessageA(hList, CB_ADDSTRING, 0, (LPARAM)w);
    if (nSelect < 0 || nSelect >= (int)wCount)
        nSelect = 0;
    SendMessageA(hList, CB_SETCURSEL, (WPARAM)nSelect, 0);
    SendMessageA(hList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hList, NULL, TRUE);
    // The size sample shows the icon chosen here; setting the choice notifies nobody.
    InvalidateRect(GetDlgItem(hDlg, IDC_SIZE_PICKER), NULL, FALSE);
}

// A command without icons of its own borrows the classic program icon; where that file is
// gone (current systems have none), the shell's generic program icon.
void PutFallbackIconFile(HWND hDlg)
{
    LPCSTR lpFile = g_lpClassicIconFile;
    int nIcon = ZV_CLASSIC_ICON;
    if (!FileExists(lpFile) || CountFileIcons(lpFile, NULL) == 0) {
        lpFile = ZV_SHELL_ICON_FILE;
        nIcon = ZV_SHELL_APP_ICON;
    }
    SetDlgItemTextA(hDlg, IDC_PROP_ICONFILE, lpFile);
    RefreshIconList(hDlg);
    // An icon number the file does not have would leave no selection, which reads as -1:
    // the mark of a spacer. The list then keeps its first entry.
    HWND hList = GetDlgItem(hDlg, IDC_PROP_ICONLIST);
    if (nIcon < (int)SendMessageA(hList, CB_GETCOUNT, 0, 0))
        SendMessageA(hList, CB_SETCURSEL, (WPARAM)nIcon, 0);
}

// The add-in module's explanation into 2252 when it gives one; fFormat adds soft breaks.
void ShowAddInExplanation(HWND hDlg, BOOL fFormat)
{
    char szFile[ZV_PROP_TEXT];
    ReadField(hDlg, IDC_PROP_COMMAND, szFile, sizeof(szFile));
    if (szFile[0] == '\0')
        return;
    std::string explanation(ZV_BUFFER_SIZE, '\0');
    GetAddInExplanation(szFile, &explanation[0]);
    if (explanation[0] == '\0')
        return;
    if (fFormat)
        SendDlgItemMessageA(hDlg, IDC_PROP_EXPLANATION, EM_FMTLINES, TRUE, 0);
    SetDlgItemTextA(hDlg, IDC_PROP_EXPLANATION, explanation.c_str());
}

// The folder part of a full file name ("C:\dir\file.exe" gives "C:\dir"; "C:\file" "C:\").
void FolderOf(LPCSTR lpPath, int nFileOffset, LPSTR lpFolder, int cchFolder)
{
    int cch = nFileOffset;
    if (cch > 0 && lpPath[cch - 1] == '\\' && !(cch == 3 && lpPath[1] == ':'))
        cch--;
    if (cch >= cchFolder)
        cch = cchFolder - 1;
    if (cch < 0)
        cch = 0;
    memcpy(lpFolder, lpPath, (size_t)cch);
    lpFolder[cch] = '\0';
}

BOOL ChooseFile(HWND hDlg, LPSTR lpFile, int cchFile, LPCSTR lpDir, LPCSTR lpDefExt,
                DWORD dwFilterIndex, BOOL fAddIn, int* pnFileOffset);

void OnBrowseCommand(HWND hDlg)
{
    char szFile[ZV_FIELD_BYTES];    // what the field takes
    char szDir[ZV_PROP_TEXT];
    ReadField(hDlg, IDC_PROP_COMMAND, szFile, sizeof(szFile));
    ReadField(hDlg, IDC_PROP_DIR, szDir, sizeof(szDir));
    int nFileOffset = 0;
    if (!ChooseFile(hDlg, szFile, sizeof(szFile), szDir, "EXE", 1, IsAddInUse(hDlg), &nFileOffset))
        return;
    SetDlgItemTextA(hDlg, IDC_PROP_COMMAND, szFile);
    // The folder the file dialog leaves current is the chosen file's: taken from the name
    // itself, whole, so that it does not depend on the dialog's flags.
    if (szDir[0] == '\0' && GetDlgItem(hDlg, IDC_PROP_DIR) != NULL) {
        char szFolder[ZV_FIELD_BYTES];
        FolderOf(szFile, nFileOffset, szFolder, sizeof(szFolder));
        SetDlgItemTextA(hDlg, IDC_PROP_DIR, szFolder);
    }
    if (szFile[0] == '\0')
        return;
    if (IsAddInUse(hDlg))
        ShowAddInExplanation(hDlg, TRUE);
    else
        RefreshIconList(hDlg);
}

void OnBrowseIconFile(HWND hDlg)
{
    char szIconFile[ZV_FIELD_BYTES];
    char szDir[ZV_PROP_TEXT];
    ReadField(hDlg, IDC_PROP_ICONFILE, szIconFile, sizeof(szIconFile));
    ReadField(hDlg, IDC_PROP_DIR, szDir, sizeof(szDir));
    int nFileOffset = 0;
    // The icon filter is the list's third (2194/2195).
    if (!ChooseFile(hDlg, szIconFile, sizeof(szIconFile), szDir, "ICO", 3, FALSE, &nFileOffset))
        return;
    SetDlgItemTextA(hDlg, IDC_PROP_ICONFILE, szIconFile);
    RefreshIconList(hDlg);
}

void OnInitDialog(HWND hDlg)
{
    HWND hPicker = GetDlgItem(hDlg, IDC_SIZE_PICKER);
    ResizePickerList(hPicker, Dpx(32));
    // The selection field shows the chosen icon whole, like the entries (not every system
    // asks the owner for the field's height).
    HWND hIconList = GetDlgItem(hDlg, IDC_PROP_ICONLIST);
    if (hIconList != NULL) {
        SendMessageA(hIconList, CB_SETITEMHEIGHT, (WPARAM)-1, Dpx(32));
        SendMessageA(hIconList, CB_SETITEMHEIGHT, 0, Dpx(32));
    }
    const PROPCONTEXT& context = Context(hDlg);
    ITEM* lpItem = context.fNewItem ? NULL : GetUsedItem(Settings.wCurrentSection, context.wIndex);
    if (lpItem == NULL) {
        if (hPicker != NULL) {
            FillPickerList(hPicker, 33, Settings.nDxpIcon);
            ShowSizeLabel(hDlg, Settings.nDxpIcon);
        }
        SetTitle(hDlg, IsAddInUse(hDlg) ? IDS_PROP_TITLE_NEWADDIN : IDS_PROP_TITLE_NEW);
        CheckDlgButton(hDlg, IDC_PROP_SHOWNORMAL, BST_CHECKED);
        return;
    }

    const ITEMTEXTS& texts = lpItem->texts;
    SetTitle(hDlg, IDS_PROP_TITLE_EDIT);
    SetDlgItemTextA(hDlg, IDC_PROP_DESCRIPTION, ItemText(texts.szCom));
    SetDlgItemTextA(hDlg, IDC_PROP_COMMAND, ItemText(texts.szFile));
    SetDlgItemTextA(hDlg, IDC_PROP_ICONFILE, ItemText(texts.szIconFile));
    SetDlgItemTextA(hDlg, IDC_PROP_DIR, ItemText(texts.szDir));
    SetDlgItemTextA(hDlg, IDC_PROP_PARAMS, ItemText(texts.szParam));
    FillPickerList(hPicker, 33, lpItem->nIconSize);
    ShowSizeLabel(hDlg, GetPickerValue(hPicker));
    LPCSTR lpSource = ItemText(texts.szIconFile)[0] != '\0' ? texts.szIconFile : texts.szFile;
    FillIconList(hDlg, CountFileIcons(lpSource, texts.szDir), lpItem->nIconIndex);
    if (lpItem->wShow < ARRAYSIZE(kShowButtons))
        CheckDlgButton(hDlg, kShowButtons[lpItem->wShow], BST_CHECKED);
    CheckDlgButton(hDlg, IDC_PROP_AUTOSTART,
                   (lpItem->dwFlags & IF_AUTOSTART) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_PROP_SEPARATE, lpItem->fSeparate ? BST_CHECKED : BST_UNCHECKED);
    EnableSeparateBox(hDlg, texts.szFile, texts.szDir);
}

void OnDrawItem(HWND hDlg, const DRAWITEMSTRUCT* lpdis)
{
    PROPTEXTS texts;
    ReadTexts(hDlg, &texts);
    DrawIconPreview(hDlg, texts.szFile, texts.szDir, texts.szIconFile, lpdis,
                    lpdis->CtlID == IDC_PROP_ICONLIST ? 0 : 1);
}

// The first text field the ANSI code page cannot hold: its characters would be stored as
// '?'. Told with the text, and the field takes the focus; FALSE when there is none.
BOOL TellForeignField(HWND hDlg)
{
    static const int aFields[] = { IDC_PROP_COMMAND, IDC_PROP_PARAMS, IDC_PROP_DIR,
                                   IDC_PROP_ICONFILE, IDC_PROP_DESCRIPTION };
    for (int nId : aFields) {
        HWND hField = GetDlgItem(hDlg, nId);
        if (hField == NULL)
            continue;
        int cch = GetWindowTextLengthW(hField);
        std::wstring text((size_t)cch + 1, L'\0');
        text.resize((size_t)GetWindowTextW(hField, &text[0], cch + 1));
        if (IsAnsiText(text.c_str()))
            continue;
        NameMessageBox(MB_OK | MB_ICONEXCLAMATION, IDS_NAME_NOT_IN_CODEPAGE, text.c_str());
        SetFocus(hField);
        return TRUE;
    }
    return FALSE;
}

// The command names a file the bar can start, decided as a drop on the bar decides it: an
// empty command, one that names no file and a file no program opens are told (by name), and
// the dialog stays open to change it, its icon as it was.
BOOL CheckCommandNamesFile(HWND hDlg)
{
    PROPTEXTS texts;
    ReadTexts(hDlg, &texts);
    char szPath[ZV_PATH_BYTES];
    LAUNCHSTATUS status = { ZV_LAUNCH_FAILED, 0, FALSE, texts.szFile };
    if (texts.szFile[0] == '\0')
        status.uText = IDS_COMMAND_EMPTY;
    else
        switch (ClassifyFile(texts.szFile, texts.szDir, szPath)) {
        case ZV_FILE_MISSING:    status.uText = IDS_NO_FILE_NAMED; break;
        case ZV_FILE_NO_PROGRAM: status.uText = IDS_NO_PROGRAM; break;
        default:                 return TRUE;
        }
    TellLaunchStatus(&status);
    SetFocus(GetDlgItem(hDlg, IDC_PROP_COMMAND));
    return FALSE;
}

// Validation and storing. Every refusal leaves the dialog open and stores nothing: a beep
// for what the fields cannot stand for, the store's own message for a text the item line
// cannot hold, a message naming a text the code page cannot hold.
void OnOk(HWND hDlg)
{
    if (TellForeignField(hDlg))
        return;
    BOOL fAddIn = IsAddInUse(hDlg);
    if (!fAddIn && !CheckCommandNamesFile(hDlg))
        return;
    if (!fAddIn && RefreshIconList(hDlg)) {
        WarningBeep();
        return;
    }
    PROPTEXTS texts;
    ReadTexts(hDlg, &texts);
    if (fAddIn) {
        std::string explanation(ZV_BUFFER_SIZE, '\0');
        GetAddInExplanation(texts.szFile, &explanation[0]);
        if (explanation[0] == '\0') {
            WarningBeep();
            return;
        }
    }

    ITEMDEF def;
    ZeroMemory(&def, sizeof(def));
    def.texts.szFile = texts.szFile;
    def.texts.szParam = texts.szParam;
    def.texts.szCom = texts.szCom;
    def.nIconIndex = GetChosenIcon(hDlg);
    def.fAddIn = fAddIn;
    if (fAddIn) {
        def.nIconSize = Settings.nDxpIcon;
    } else {
        def.texts.szDir = texts.szDir;
        def.texts.szIconFile = texts.szIconFile;
        def.wShow = (WORD)GetChosenShow(hDlg, 0);
        def.fAutoStart = IsChecked(hDlg, IDC_PROP_AUTOSTART);
        def.nIconSize = GetChosenSize(hDlg);
        def.fSeparate = IsChecked(hDlg, IDC_PROP_SEPARATE);
        // A new item without a description is described by its command; an edited one
        // keeps the empty description it was given.
        if (Context(hDlg).fNewItem && texts.szCom[0] == '\0')
            def.texts.szCom = texts.szFile;
    }
    ZVSTATUS status = CheckStorableTexts(&def.texts);
    if (status != ZV_OK) {
        ReportItemRefusal(status);
        return;
    }

    if (Context(hDlg).fNewItem) {
        status = AddItem(Settings.wCurrentSection, &def);
        if (status != ZV_OK) {
            ReportItemRefusal(status);
            return;
        }
    } else {
        WORD wIndex = Context(hDlg).wIndex;
        ITEM* lpItem = GetUsedItem(Settings.wCurrentSection, wIndex);
        if (lpItem == NULL) {
            EndDialog(hDlg, 0);
            return;
        }
        def.wShow = (WORD)GetChosenShow(hDlg, lpItem->wShow);
        // The store changes the record by the rules it adds by, or leaves it as it was.
        status = UpdateItem(Settings.wCurrentSection, wIndex, &def);
        if (status != ZV_OK) {
            ReportItemRefusal(status);
            return;
        }
    }
    // The caller makes the buttons again (PROPDLG_CHANGED).
    EndDialog(hDlg, PROPDLG_CHANGED);
}

void OnCommand(HWND hDlg, int nId, int nCode)
{
    switch (nId) {
    case IDC_PROP_ICONLIST:
        InvalidateRect(GetDlgItem(hDlg, IDC_SIZE_PICKER), NULL, FALSE);
        break;
    case IDC_PROP_COMMAND:
    case IDC_PROP_DIR:
    case IDC_PROP_ICONFILE:
        if (nCode != EN_KILLFOCUS)
            break;
        if (IsAddInUse(hDlg))
            ShowAddInExplanation(hDlg, FALSE);
        else
            RefreshIconList(hDlg);
        break;
    case IDC_PROP_BROWSE:     if (nCode == BN_CLICKED) OnBrowseCommand(hDlg); break;
    case IDC_PROP_BROWSEICON: if (nCode == BN_CLICKED) OnBrowseIconFile(hDlg); break;
    case IDOK:                OnOk(hDlg); break;
    case IDCANCEL:            EndDialog(hDlg, 0); break;
    default:                  break;
    }
}

// The file-open dialog with the module's filters. The list is the strings of the chosen
// filters, each kept with its end, and one more end.
BOOL ChooseFile(HWND hDlg, LPSTR lpFile, int cchFile, LPCSTR lpDir, LPCSTR lpDefExt,
                DWORD dwFilterIndex, BOOL fAddIn, int* pnFileOffset)
{
    UINT aIds[IDS_FILTER_ADDINS_PAT - IDS_FILTER_PROGRAMS + 1];
    UINT uFirst = fAddIn ? IDS_FILTER_ADDINS : IDS_FILTER_PROGRAMS;
    UINT uLast = fAddIn ? IDS_FILTER_ADDINS_PAT : IDS_FILTER_ALL_PAT;
    int nIds = 0;
    for (UINT u = uFirst; u <= uLast; u++)
        aIds[nIds++] = u;
    char szFilter[ARRAYSIZE(aIds) * ZV_FILTER_TEXT + 1];
    BuildFileFilter(aIds, nIds, szFilter, sizeof(szFilter));

    OPENFILENAMEA ofn;
    ZeroMemory(&ofn, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hDlg;
    ofn.lpstrFilter = szFilter;
    ofn.nFilterIndex = dwFilterIndex;
    ofn.lpstrFile = lpFile;
    ofn.nMaxFile = (DWORD)cchFile;
    ofn.lpstrInitialDir = (lpDir != NULL && *lpDir) ? lpDir : NULL;
    ofn.lpstrDefExt = lpDefExt;
    // A shortcut chosen stays the shortcut, not the file it leads to.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS;
    if (!DialogGetOpenFileNameA(&ofn))
        return FALSE;
    *pnFileOffset = ofn.nFileOffset;
    return TRUE;
}

} // namespace

BOOL BrowseForItemFile(HWND hDlg, LPSTR lpFile, int cchFile, LPCSTR lpDir, LPCSTR lpDefExt,
                       DWORD dwFilterIndex, BOOL fAddIn)
{
    int nFileOffset = 0;
    return ChooseFile(hDlg, lpFile, cchFile, lpDir, lpDefExt, dwFilterIndex, fAddIn, &nFileOffset);
}

BOOL RefreshIconList(HWND hDlg)
{
    PROPTEXTS texts;
    ReadTexts(hDlg, &texts);
    WORD wCount = 0;
    if (texts.szIconFile[0] != '\0') {
        wCount = CountFileIcons(texts.szIconFile, texts.szDir);
    } else if (texts.szFile[0] != '\0') {
        wCount = CountFileIcons(texts.szFile, texts.szDir);
        if (wCount == 0) {
            // This pass still reports no icons: the user sees the borrowed icon first.
            PutFallbackIconFile(hDlg);
            return TRUE;
        }
    }
    EnableSeparateBox(hDlg, texts.szFile, texts.szDir);
    HWND hList = GetDlgItem(hDlg, IDC_PROP_ICONLIST);
    if (wCount == 0) {
        InvalidateRect(hList, NULL, TRUE);
        return TRUE;
    }
    FillIconList(hDlg, wCount, (int)SendMessageA(hList, CB_GETCURSEL, 0, 0));
    return FALSE;
}

INT_PTR CALLBACK PropDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        OnInitDialog(hDlg);
        return TRUE;
    case WM_MEASUREITEM:
        if (wParam != IDC_PROP_ICONLIST && wParam != IDC_SIZE_PICKER)
            return FALSE;
        MeasurePickerEntry(lParam, Dpx(32), Dpx(32));
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* lpdis = (const DRAWITEMSTRUCT*)lParam;
        if (lpdis->CtlID != IDC_PROP_ICONLIST && lpdis->CtlID != IDC_SIZE_PICKER)
            return FALSE;
        OnDrawItem(hDlg, lpdis);
        return TRUE;
    }
    case WM_COMMAND:
        OnCommand(hDlg, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
