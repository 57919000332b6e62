// The add-in about box ("IDD_ADDINABOUTDLG"): the properties of an add-in item. It shows the
// add-in's description and its face as the add-in paints it, and lets the user pick the
// face size when the add-in allows one.
#include "views/dialogs/dialogs.h"
#include "services/addins/addins.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "model/settings/settings.h"
#include "resource.h"
#include <string>

#define ZV_FACE_SIZE 32

namespace {

// The add-in item the dialog was opened for (its PROPCONTEXT, the dialog's lParam, kept on
// the dialog from WM_INITDIALOG on), or NULL.
ITEM* AboutItem(HWND hDlg)
{
    const PROPCONTEXT* lpContext = (const PROPCONTEXT*)GetWindowLongPtrA(hDlg, DWLP_USER);
    ITEM* p = lpContext != NULL ? GetUsedItem(Settings.wCurrentSection, lpContext->wIndex) : NULL;
    return (p != NULL && IsAddInItem(p)) ? p : NULL;
}

BOOL IsSizable(const ITEM* p)
{
    return p != NULL && IsAddInSizable(p);
}

void OnInitDialog(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, IDC_SIZE_PICKER);
    ResizePickerList(hList, Dpx(ZV_FACE_SIZE));
    ITEM* p = AboutItem(hDlg);
    if (p != NULL) {
        std::string explanation(ZV_BUFFER_SIZE, '\0');
        GetItemExplanation(p, &explanation[0]);
        SetDlgItemTextA(hDlg, IDC_ADDIN_EXPLAIN, explanation.c_str());
    }
    BOOL fSizable = IsSizable(p);
    FillPickerList(hList, fSizable ? ZV_FACE_SIZE + 1 : 1, fSizable ? p->nIconSize : 0);
}

// Entry n of the size picker: the face n pixels square (32 for an add-in of one size).
void OnDrawEntry(HWND hDlg, const DRAWITEMSTRUCT* lpdis)
{
    if ((lpdis->itemAction & ODA_DRAWENTIRE) == 0 || lpdis->itemID == (UINT)-1)
        return;
    FollowShownEntry(lpdis);
    ITEM* p = AboutItem(hDlg);
    int nSize = IsSizable(p) ? (int)lpdis->itemData : ZV_FACE_SIZE;
    FillRect(lpdis->hDC, &lpdis->rcItem, GetSysColorBrush(COLOR_WINDOW));
    if (p != NULL && nSize > 0) {
        RECT rc = { lpdis->rcItem.left, lpdis->rcItem.top, lpdis->rcItem.left + Dpx(nSize),
                    lpdis->rcItem.top + Dpx(nSize) };
        PaintAddIn(p, lpdis->hDC, &rc, FALSE);
    }
    ShowSizeLabel(hDlg, nSize);
}

// The face at 32 pixels where the (hidden) marker control lies, one pixel to its right.
void OnPaint(HWND hDlg)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    ITEM* p = AboutItem(hDlg);
    HWND hMarker = GetDlgItem(hDlg, IDC_ADDIN_FACE);
    if (p != NULL && hMarker != NULL) {
        RECT rc;
        GetWindowRect(hMarker, &rc);
        MapWindowPoints(HWND_DESKTOP, hDlg, (POINT*)&rc, 2);
        RECT rcFace = { rc.left + 1, rc.top, rc.left + 1 + Dpx(ZV_FACE_SIZE),
                        rc.top + Dpx(ZV_FACE_SIZE) };
        PaintAddIn(p, hdc, &rcFace, FALSE);
    }
    EndPaint(hDlg, &ps);
}

void OnOk(HWND hDlg)
{
    ITEM* p = AboutItem(hDlg);
    if (IsSizable(p))
        p->nIconSize = GetPickerValue(GetDlgItem(hDlg, IDC_SIZE_PICKER));
    EndDialog(hDlg, 0);
}

} // namespace

INT_PTR CALLBACK AddInAboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        OnInitDialog(hDlg);
        return TRUE;
    case WM_MEASUREITEM:
        if (wParam != IDC_SIZE_PICKER)
            return FALSE;
        MeasurePickerEntry(lParam, Dpx(ZV_FACE_SIZE), Dpx(ZV_FACE_SIZE));
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_SIZE_PICKER)
            return FALSE;
        OnDrawEntry(hDlg, (const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_PAINT:
        OnPaint(hDlg);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:     OnOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        }
        break;
    }
    return FALSE;
}
