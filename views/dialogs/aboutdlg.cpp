// The about box: the program's name, its version and the logo from the template, and which
// ZORUVU.INI the bar uses (the Windows folder's, or the one beside the program).
#include "views/dialogs/dialogs.h"
#include "model/persist/persist.h"
#include "resource.h"
#include <string>

namespace {

void ShowSettingsFile(HWND hDlg)
{
    std::wstring text = NamedText(IDS_ABOUT_FILE, WideText(IniPathInUse().c_str()).c_str());
    if (!text.empty())
        SetDlgItemTextW(hDlg, IDC_ABOUT_FILE, text.c_str());
}

} // namespace

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        ShowSettingsFile(hDlg);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
