// Picker lists: owner-drawn list boxes sized to show exactly one entry, so that the user
// picks a value by scrolling it into view. The entries run from the highest value down, each
// holding its value as its entry data: the scroll bar's up arrow (and the Up key) raise the
// value, as every spinner does. The value is the entry data of the list's top entry.
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "resource.h"
#include <stdio.h>

void ResizePickerList(HWND hList, int cyEntry)
{
    if (hList == NULL)
        return;
    HWND hDlg = GetParent(hList);
    RECT rc;
    GetWindowRect(hList, &rc);
    MapWindowPoints(HWND_DESKTOP, hDlg, (POINT*)&rc, 2);
    // The list's own frame is left out of its client area: a plain border is one pixel, but
    // a dialog gives its bordered controls the sunken edge, two pixels. Keep the one entry
    // whole whichever it has.
    RECT rcClient;
    GetClientRect(hList, &rcClient);
    int nFrame = ((rc.bottom - rc.top) - (rcClient.bottom - rcClient.top)) / 2;
    if (nFrame < 0)
        nFrame = 0;
    int cx = GetSystemMetrics(SM_CXVSCROLL) + 2 * nFrame + Dpx(32);
    int cy = cyEntry + 2 * nFrame;
    SetWindowPos(hList, NULL, rc.left, rc.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

int PickerEntryHeight(int cyEntry)
{
    int cyArrows = 2 * GetSystemMetrics(SM_CYVSCROLL);
    return cyEntry > cyArrows ? cyEntry : cyArrows;
}

void FillPickerList(HWND hList, int nEntries, int nValue)
{
    SendMessageA(hList, LB_RESETCONTENT, 0, 0);
    for (int n = nEntries - 1; n >= 0; n--)
        SendMessageA(hList, LB_ADDSTRING, 0, (LPARAM)n);
    if (nValue < 0 || nValue >= nEntries)
        nValue = 0;
    SetPickerValue(hList, nValue);
}

int GetPickerValue(HWND hList)
{
    LRESULT lTop = SendMessageA(hList, LB_GETTOPINDEX, 0, 0);
    if (lTop == LB_ERR)
        return 0;
    LRESULT lValue = SendMessageA(hList, LB_GETITEMDATA, (WPARAM)lTop, 0);
    return lValue == LB_ERR ? 0 : (int)lValue;
}

void SetPickerValue(HWND hList, int nValue)
{
    LRESULT lCount = SendMessageA(hList, LB_GETCOUNT, 0, 0);
    if (lCount == LB_ERR || nValue < 0 || nValue >= (int)lCount)
        return;
    WPARAM i = (WPARAM)(lCount - 1 - nValue);
    SendMessageA(hList, LB_SETCURSEL, i, 0);
    SendMessageA(hList, LB_SETTOPINDEX, i, 0);
}

void ShowSizeLabel(HWND hDlg, int nSize)
{
    char szUnit[64] = "";
    LoadStringA(App.hModule, IDS_SIZE_UNIT, szUnit, sizeof(szUnit));
    char szText[96];
    snprintf(szText, sizeof(szText), "%d%s", nSize, szUnit);
    SetDlgItemTextA(hDlg, IDC_SIZE_LABEL, szText);
}

void FollowShownEntry(const DRAWITEMSTRUCT* lpdis)
{
    if (SendMessageA(lpdis->hwndItem, LB_GETCURSEL, 0, 0) != (LRESULT)lpdis->itemID)
        SendMessageA(lpdis->hwndItem, LB_SETCURSEL, lpdis->itemID, 0);
}

// The picker with the focus shows it: a dotted frame around its one entry (drawn, and taken
// away, by the same exclusive-or call).
void DrawSizeEntry(HWND hDlg, const DRAWITEMSTRUCT* lpdis, HICON hIcon)
{
    if (lpdis->itemID == (UINT)-1)
        return;
    if ((lpdis->itemAction & ODA_DRAWENTIRE) == 0) {
        if (lpdis->itemAction & ODA_FOCUS)
            DrawFocusRect(lpdis->hDC, &lpdis->rcItem);
        return;
    }
    FollowShownEntry(lpdis);
    int nSize = (int)lpdis->itemData;
    FillRect(lpdis->hDC, &lpdis->rcItem, GetSysColorBrush(COLOR_WINDOW));
    if (hIcon != NULL && nSize > 0)
        DrawIconSized(lpdis->hDC, lpdis->rcItem.left, lpdis->rcItem.top, Dpx(nSize), hIcon);
    if (lpdis->itemState & ODS_FOCUS)
        DrawFocusRect(lpdis->hDC, &lpdis->rcItem);
    ShowSizeLabel(hDlg, nSize);
}

void MeasurePickerEntry(LPARAM lParam, UINT cx, UINT cy)
{
    MEASUREITEMSTRUCT* lpmis = (MEASUREITEMSTRUCT*)lParam;
    lpmis->itemWidth = cx;
    lpmis->itemHeight = cy;
}

// Owner drawing for the icon choice of the item dialogs. Mode 0: one entry of the icon list,
// whose entry data is the icon number. Mode 1: the size preview follows the icon chosen in the
// combo box; it is refreshed on a full redraw, not on a mere change of selection state.
void DrawIconPreview(HWND hDlg, LPCSTR lpFile, LPCSTR lpDir, LPCSTR lpIconFile,
                     const DRAWITEMSTRUCT* lpdis, int nMode)
{
    if ((lpdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0)
        return;
    LPCSTR lpName = (lpIconFile != NULL && *lpIconFile) ? lpIconFile : lpFile;

    if (nMode == 0) {
        const RECT& rc = lpdis->rcItem;
        int nColor = (lpdis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW;
        FillRect(lpdis->hDC, &rc, GetSysColorBrush(nColor));
        // An empty list draws its focus entry with no item id.
        if (lpdis->itemID == (UINT)-1)
            return;
        HICON hIcon = LoadItemIcon(lpName, lpDir, (WORD)lpdis->itemData);
        if (hIcon != NULL) {
            int nIcon = Dpx(ZV_FACE_SIZE);
            DrawIconEx(lpdis->hDC, rc.left + (rc.right - rc.left - nIcon) / 2, rc.top, hIcon, nIcon,
                       nIcon, 0, NULL, DI_NORMAL);
            DestroyIcon(hIcon);
        }
        return;
    }

    if ((lpdis->itemAction & ODA_DRAWENTIRE) == 0)
        return;
    LRESULT lIndex = SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETCURSEL, 0, 0);
    LRESULT lIcon = lIndex != CB_ERR
                        ? SendDlgItemMessageA(hDlg, IDC_PROP_ICONLIST, CB_GETITEMDATA, (WPARAM)lIndex, 0)
                        : CB_ERR;
    HICON hIcon = lIcon != CB_ERR ? LoadItemIcon(lpName, lpDir, (WORD)lIcon) : NULL;
    DrawSizeEntry(hDlg, lpdis, hIcon);
    if (hIcon != NULL)
        DestroyIcon(hIcon);
}

BOOL BuildFileFilter(const UINT* aIds, int nIds, LPSTR lpBuffer, int cchBuffer)
{
    int nUsed = 0;
    for (int i = 0; i < nIds; i++) {
        // Room for at least one character, its end and the list's end.
        if (cchBuffer - nUsed < 3) {
            lpBuffer[0] = lpBuffer[1] = '\0';
            return FALSE;
        }
        int cch = LoadStringA(App.hModule, aIds[i], lpBuffer + nUsed, cchBuffer - nUsed - 1);
        nUsed += (cch > 0 ? cch : 0) + 1;
        lpBuffer[nUsed - 1] = '\0';
    }
    lpBuffer[nUsed] = '\0';
    return TRUE;
}
