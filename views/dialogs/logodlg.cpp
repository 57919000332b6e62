// The logo window shown while the bar starts: a picture and a line naming what loads.
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"

static void CenterLogo(HWND hDlg)
{
    RECT rc;
    GetWindowRect(hDlg, &rc);
    int cx = rc.right - rc.left;
    int cy = rc.bottom - rc.top;
    MoveWindow(hDlg, (GetSystemMetrics(SM_CXFULLSCREEN) - cx) / 2,
               (GetSystemMetrics(SM_CYFULLSCREEN) - cy) / 2, cx, cy, TRUE);
}

static void PaintLogo(HWND hDlg)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    HBITMAP hbm = LoadBitmapA(App.hModule, ZV_LOGO_BITMAP);
    if (hbm != NULL) {
        BlitBitmap(hdc, 5, 5, hbm);
        DeleteObject(hbm);
    }
    EndPaint(hDlg, &ps);
}

INT_PTR CALLBACK LogoDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterLogo(hDlg);
        return TRUE;
    case WM_PAINT:
        PaintLogo(hDlg);
        return 0;
    case WM_LBUTTONDOWN: {
        // The window has no caption: let the user move it by its body.
        POINT pt;
        GetCursorPos(&pt);
        SendMessageA(hDlg, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(pt.x, pt.y));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}
