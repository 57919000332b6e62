// The parameter dialog: asks for the parameters of one start of an item.
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "resource.h"

#define ZV_PARAM_FACE_X    3
#define ZV_PARAM_FACE_Y    3
#define ZV_PARAM_FACE_SIZE 32

namespace {

// The dialog's context, kept on the dialog from WM_INITDIALOG on; NULL before.
const PARAMCONTEXT* Context(HWND hDlg)
{
    return (const PARAMCONTEXT*)GetWindowLongPtrA(hDlg, DWLP_USER);
}

void OnPaint(HWND hDlg)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    const PARAMCONTEXT* lpContext = Context(hDlg);
    if (hdc != NULL && lpContext != NULL && lpContext->lpFace != NULL)
        DrawFace(hdc, ZV_PARAM_FACE_X, ZV_PARAM_FACE_Y, (WORD)Dpx(ZV_PARAM_FACE_SIZE),
                 lpContext->lpFace);
    if (hdc != NULL)
        EndPaint(hDlg, &ps);
}

} // namespace

ZV_EXPORT INT_PTR CALLBACK ParamDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        const PARAMCONTEXT* lpContext = (const PARAMCONTEXT*)lParam;
        if (lpContext == NULL || lpContext->lpParam == NULL || lpContext->cchParam <= 0) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        SetDlgItemTextA(hDlg, IDC_PARAM_COMMAND, lpContext->lpFile != NULL ? lpContext->lpFile : "");
        // Typing stops where the caller's buffer ends, so OK reads all that was typed.
        SendDlgItemMessageA(hDlg, IDC_PARAM_TEXT, EM_LIMITTEXT, (WPARAM)(lpContext->cchParam - 1), 0);
        return TRUE;
    }
    case WM_PAINT:
        OnPaint(hDlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const PARAMCONTEXT* lpContext = Context(hDlg);
            lpContext->lpParam[0] = '\0';
            GetDlgItemTextA(hDlg, IDC_PARAM_TEXT, lpContext->lpParam, lpContext->cchParam);
            EndDialog(hDlg, 0);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(hDlg, 1);
            return TRUE;
        default:
            break;
        }
        break;
    }
    return FALSE;
}
