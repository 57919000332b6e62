// The add-in about dialog ("IDD_ADDINABOUTDLG"): an add-in item's explanation and size.
// FIXME: not built yet, and its template is not in the module yet, so the dialog does not
// open.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK AddInAboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}
