// Picker lists: owner-drawn list boxes sized to show exactly one entry, so that the user
// picks a value by scrolling it into view. The value is the list's top index.
#include "dialogs/dialogs.h"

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
    int cx = GetSystemMetrics(SM_CXVSCROLL) + 2 * nFrame + 32;
    int cy = cyEntry + 2 * nFrame;
    SetWindowPos(hList, NULL, rc.left, rc.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FillPickerList(HWND hList, int nEntries, int nValue)
{
    SendMessageA(hList, LB_RESETCONTENT, 0, 0);
    for (int n = 0; n < nEntries; n++)
        SendMessageA(hList, LB_ADDSTRING, 0, (LPARAM)n);
    if (nValue < 0 || nValue >= nEntries)
        nValue = 0;
    SendMessageA(hList, LB_SETCURSEL, (WPARAM)nValue, 0);
    SendMessageA(hList, LB_SETTOPINDEX, (WPARAM)nValue, 0);
}

int GetPickerValue(HWND hList)
{
    LRESULT lTop = SendMessageA(hList, LB_GETTOPINDEX, 0, 0);
    return lTop == LB_ERR ? 0 : (int)lTop;
}

void ShowSizeLabel(HWND hDlg, int nSize)
{
    char szUnit[64] = "";
    LoadStringA(App.hModule, IDS_SIZE_UNIT, szUnit, sizeof(szUnit));
    char szText[96];
    snprintf(szText, sizeof(szText), "%d%s", nSize, szUnit);
    SetDlgItemTextA(hDlg, IDC_SIZE_LABEL, szText);
}

void DrawSizeEntry(HWND hDlg, const DRAWITEMSTRUCT* lpdis, HICON hIcon)
{
    if ((lpdis->itemAction & ODA_DRAWENTIRE) == 0 || lpdis->itemID == (UINT)-1)
        return;
    int nSize = (int)lpdis->itemID;
    FillRect(lpdis->hDC, &lpdis->rcItem, GetSysColorBrush(COLOR_WINDOW));
    if (hIcon != NULL && nSize > 0)
        DrawIconSized(lpdis->hDC, lpdis->rcItem.left, lpdis->rcItem.top, nSize, hIcon);
    ShowSizeLabel(hDlg, nSize);
}

void MeasurePickerEntry(LPARAM lParam, UINT cx, UINT cy)
{
    MEASUREITEMSTRUCT* lpmis = (MEASUREITEMSTRUCT*)lParam;
    lpmis->itemWidth = cx;
    lpmis->itemHeight = cy;
}
