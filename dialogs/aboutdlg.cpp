// The about box: the program's name, its version and the logo from the template, and which
// ZORUVU.INI the bar uses (the Windows folder's, or the one beside the program).
#include "dialogs/dialogs.h"
#include "persist/persist.h"
#include "resource.h"
#include <string>

namespace {

void ShowSettingsFile(HWND hDlg)
{
    WCHAR szFormat[128];
    if (LoadStringW(App.hModule, IDS_ABOUT_FILE, szFormat, ARRAYSIZE(szFormat)) <= 0)
        return;
    std::wstring wide = WideText(IniPathInUse().c_str());
    std::wstring text(szFormat);
    size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text = text.substr(0, at) + wide + text.substr(at + 2);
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
