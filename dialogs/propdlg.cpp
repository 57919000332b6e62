// The item properties dialogs.
// FIXME: not built yet, and their templates are not in the module yet, so the dialogs do
// not open.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK PropDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}
