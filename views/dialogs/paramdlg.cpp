// The parameter dialog: asks for the parameters of one start of an item.
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "resource.h"

#define ZV_PARAM_FACE_X    3
#define ZV_PARAM_FACE_Y    3
#define ZV_PARAM_FACE_SIZE 32

FACE g_ParamFace;

ZV_EXPORT INT_PTR CALLBACK ParamDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemTextA(hDlg, IDC_PARAM_COMMAND, App.lpScratch);
        // Typing stops where the scratch buffer ends, so OK reads all that was typed.
        SendDlgItemMessageA(hDlg, IDC_PARAM_TEXT, EM_LIMITTEXT, ZV_BUFFER_SIZE - 1, 0);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hDlg, &ps);
        if (hdc != NULL) {
            DrawFace(hdc, ZV_PARAM_FACE_X, ZV_PARAM_FACE_Y, (WORD)Dpx(ZV_PARAM_FACE_SIZE),
                     &g_ParamFace);
            EndPaint(hDlg, &ps);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            App.lpScratch[0] = '\0';
            GetDlgItemTextA(hDlg, IDC_PARAM_TEXT, App.lpScratch, ZV_BUFFER_SIZE);
            EndDialog(hDlg, 0);
            return TRUE;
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
