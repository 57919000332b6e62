// The parameter dialog: asks for the parameters of one start of an item.
// FIXME: the dialog is not built yet; without its template DialogBoxParamA fails and the
// start counts as cancelled.
#include "dialogs/dialogs.h"

FACE g_ParamFace;

ZV_EXPORT INT_PTR CALLBACK ParamDlgProc(HWND hDlg, UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
