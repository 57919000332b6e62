// Dialogs the bar's menu opens: run, about and settings.
// FIXME: not built yet, and their templates are not in the module yet, so they do not open.
#include "dialogs/dialogs.h"

static INT_PTR EndOnButton(HWND hDlg, UINT msg, WPARAM wParam)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hDlg, LOWORD(wParam) == IDOK ? 0 : 1);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    return EndOnButton(hDlg, msg, wParam);
}

INT_PTR CALLBACK DefineDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    return EndOnButton(hDlg, msg, wParam);
}
