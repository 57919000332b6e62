// The run dialog: starts a typed command line, offering the run history and a file-open box.
#include "views/dialogs/dialogs.h"
#include "services/host/host.h"
#include "services/host/lazydll.h"
#include "model/items/items.h"
#include "services/launch/launch.h"
#include "pure/cmdsplit.h"
#include "pure/itemdef.h"
#include "resource.h"
#include <string.h>
#include <commdlg.h>
#include <string>


// The history, oldest first: the list must keep that order (the template's list is unsorted).
// An entry whose program path holds a blank is listed with that path in quotes, or choosing it
// would start whatever the path's first word names.
static void FillHistoryList(HWND hCombo)
{
    char szTitle[ZV_BUFFER_SIZE], szEntry[ZV_BUFFER_SIZE];
    WORD wCount = CountHistory();
    const ITEM* lpItem = GetFirstItem(ZV_HISTORY_SECTION);
    for (WORD n = 0; n < wCount; n++) {
        szTitle[0] = '\0';
        GetHistoryTitle(n, szTitle, sizeof(szTitle));
        LPCSTR lpFile = lpItem != NULL ? ItemText(lpItem->texts.szFile) : "";
        if (!QuoteHistoryTitle(szTitle, lpFile, szEntry, sizeof(szEntry)))
            lstrcpynA(szEntry, szTitle, sizeof(szEntry));
        SendMessageA(hCombo, CB_ADDSTRING, 0, (LPARAM)szEntry);
        if (lpItem != NULL)
            lpItem = lpItem->lpNext;
    }
}

BOOL BrowseForProgram(HWND hwndOwner, LPSTR lpResult, int cchResult, LPCSTR lpInitialDir)
{
    // Two filters, programs and all files: "description\0pattern\0" each, then one more end.
    static const UINT aFilterIds[] = {IDS_FILTER_PROGRAMS, IDS_FILTER_PROGRAMS_PAT,
                                      IDS_FILTER_ALL, IDS_FILTER_ALL_PAT};
    char szFilter[ARRAYSIZE(aFilterIds) * ZV_FILTER_TEXT + 1];
    BuildFileFilter(aFilterIds, ARRAYSIZE(aFilterIds), szFilter, sizeof(szFilter));

    // A full path: one cut short would name another file.
    char szFile[ZV_FIELD_BYTES] = "";     // what an item's field takes
    OPENFILENAMEA ofn;
    ZeroMemory(&ofn, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hwndOwner;
    ofn.lpstrFilter = szFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    ofn.lpstrInitialDir = lpInitialDir;
    ofn.lpstrDefExt = "EXE";
    // A shortcut chosen is kept as the shortcut (its arguments and folder are its own), not
    // as the file it leads to.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS;
    if (!DialogGetOpenFileNameA(&ofn) || lstrlenA(szFile) >= cchResult)
        return FALSE;
    lstrcpynA(lpResult, szFile, cchResult);
    return TRUE;
}

// A typed command is read into a buffer of this size; typing stops at its end, so the text
// read back is all there is.
#define ZV_RUN_TEXT ZV_BUFFER_SIZE

// Typed commands start in the bar's own current folder, and the file-open box opens there.
static void OnRunInit(HWND hDlg)
{
    HWND hCombo = GetDlgItem(hDlg, IDC_RUN_COMMAND);
    SendMessageA(hCombo, CB_LIMITTEXT, ZV_RUN_TEXT - 1, 0);
    FillHistoryList(hCombo);
}

// The box is owned by the run dialog, which it disables while it is up: owned by the bar
// (disabled already), it would leave OK and Browse usable underneath.
static void OnRunBrowse(HWND hDlg)
{
    char szPath[ZV_FIELD_BYTES];
    if (!BrowseForProgram(hDlg, szPath, sizeof(szPath), NULL))
        return;
    // A path with a blank goes in quotes, or the line would name the program before it.
    char szCommand[ZV_RUN_TEXT];
    if (QuoteCommandProgram(szPath, szCommand, sizeof(szCommand)))
        SetDlgItemTextA(hDlg, IDC_RUN_COMMAND, szCommand);
}

// The program or the parameters of a typed command (the program as SplitCommandText finds
// it) when the ANSI code page cannot hold them; empty when it can hold both.
static std::wstring ForeignPart(const std::wstring& typed)
{
    size_t iEnd = typed[0] == L'"' ? typed.find(L'"', 1) : typed.find(L' ');
    if (iEnd != std::wstring::npos && typed[0] == L'"')
        iEnd++;
    std::wstring program = typed.substr(0, iEnd);
    std::wstring rest = iEnd == std::wstring::npos ? std::wstring() : typed.substr(iEnd);
    size_t iParam = rest.find_first_not_of(L' ');
    rest = iParam == std::wstring::npos ? std::wstring() : rest.substr(iParam);
    if (!IsAnsiText(program.c_str()))
        return program;
    return IsAnsiText(rest.c_str()) ? std::wstring() : rest;
}

static void OnRunOk(HWND hDlg)
{
    HWND hCombo = GetDlgItem(hDlg, IDC_RUN_COMMAND);
    // Read wide first: characters the code page has no place for would come as '?' and
    // start another file or none.
    int cchWide = GetWindowTextLengthW(hCombo);
    std::wstring typed((size_t)cchWide + 1, L'\0');
    typed.resize((size_t)GetWindowTextW(hCombo, &typed[0], cchWide + 1));
    std::wstring foreign = typed.empty() ? std::wstring() : ForeignPart(typed);
    if (!foreign.empty()) {
        NameMessageBox(MB_OK | MB_ICONEXCLAMATION, IDS_NAME_NOT_IN_CODEPAGE, foreign.c_str());
        SetFocus(hCombo);
        return;
    }
    std::string text((size_t)ZV_RUN_TEXT, '\0');
    text.resize((size_t)GetWindowTextA(hCombo, &text[0], ZV_RUN_TEXT));
    BOOL fSeparate = IsDlgButtonChecked(hDlg, IDC_RUN_SEPARATE) == BST_CHECKED;

    char szProgram[ZV_COMMAND_PART], szParam[ZV_COMMAND_PART];
    SPLITRESULT result = SplitCommandText(text.c_str(), szProgram, sizeof(szProgram), szParam,
                                          sizeof(szParam));
    // A text longer than the buffer (set from outside the keyboard) was read cut: whatever
    // its program part, its parameters are too long.
    if (result == SPLIT_OK && GetWindowTextLengthA(hCombo) >= ZV_RUN_TEXT)
        result = SPLIT_PARAM_TOO_LONG;
    if (result != SPLIT_OK) {
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION,
                         result == SPLIT_PROGRAM_TOO_LONG ? IDS_RUN_PROGRAM_TOO_LONG
                                                          : IDS_RUN_PARAM_TOO_LONG);
        SetFocus(hCombo);
        return;
    }
    // A whole line that names a folder or file is that folder or file, blanks and all
    // ("C:\Program Files" opens the folder rather than looking for "C:\Program").
    char szWhole[ZV_PATH_BYTES];
    if (text[0] != '"' && text.find(' ') != std::string::npos && text.size() < ZV_COMMAND_PART &&
        (FindFolder(text.c_str(), "", szWhole) || FileExists(text.c_str()))) {
        lstrcpynA(szProgram, text.c_str(), sizeof(szProgram));
        szParam[0] = '\0';
    }
    // A refusal is told (an empty command and one that names no file by what was typed);
    // the command stays for mending.
    if (LaunchTypedCommand(szProgram, szParam, "", fSeparate, TellLaunchStatus) != ZV_OK) {
        SetFocus(hCombo);
        return;
    }
    EndDialog(hDlg, 0);
}

INT_PTR CALLBACK RunNewDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        OnRunInit(hDlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RUN_BROWSE: OnRunBrowse(hDlg); return TRUE;
        case IDOK:           OnRunOk(hDlg); return TRUE;
        case IDCANCEL:       EndDialog(hDlg, 1); return TRUE;
        default:             break;
        }
        break;
    }
    return FALSE;
}
