// The parameter dialog: asks for the parameters of one start of an item.
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "resource.h"

// The face in the dialog's top left corner, in pixels at 96 DPI.
#define ZV_PARAM_FACE_X    3
#define ZV_PARAM_FACE_Y    3
#define ZV_PARAM_FACE_SIZE 32
#define ZV_PARAM_PROP      "ZvParamContext"   // the dialog's PARAMCONTEXT, on its window

ZV_EXPORT INT_PTR CALLBACK ParamDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PARAMCONTEXT* lpContext = (PARAMCONTEXT*)GetPropA(hDlg, ZV_PARAM_PROP);
    switch (msg) {
    case WM_INITDIALOG:
        lpContext = (PARAMCONTEXT*)lParam;
        if (lpContext == NULL) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        SetPropA(hDlg, ZV_PARAM_PROP, (HANDLE)lpContext);
        lpContext->szParam[0] = '\0';
        SetDlgItemTextA(hDlg, IDC_PARAM_COMMAND, lpContext->lpFile);
        // Typing stops where the context's buffer ends, so OK reads all that was typed.
        SendDlgItemMessageA(hDlg, IDC_PARAM_TEXT, EM_LIMITTEXT, sizeof(lpContext->szParam) - 1, 0);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hDlg, &ps);
        if (hdc != NULL) {
            if (lpContext != NULL && lpContext->lpFace != NULL)
                DrawFace(hdc, (WORD)Dpx(ZV_PARAM_FACE_X), (WORD)Dpx(ZV_PARAM_FACE_Y),
                         (WORD)Dpx(ZV_PARAM_FACE_SIZE), lpContext->lpFace);
            EndPaint(hDlg, &ps);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (lpContext != NULL)
                GetDlgItemTextA(hDlg, IDC_PARAM_TEXT, lpContext->szParam,
                                sizeof(lpContext->szParam));
            EndDialog(hDlg, 0);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 1);
            return TRUE;
        default:
            break;
        }
        break;
    case WM_NCDESTROY:
        RemovePropA(hDlg, ZV_PARAM_PROP);
        break;
    }
    return FALSE;
}
