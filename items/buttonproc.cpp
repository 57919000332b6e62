// The procedure installed on every item button.
// FIXME: dragging, popup menus and the double-click mode are not built yet; everything goes
// to the standard button procedure, whose clicks reach the bar as WM_COMMAND.
#include "items/items.h"

LRESULT CALLBACK ButtonSubProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LONG_PTR nId = GetWindowLongPtrA(hwnd, GWLP_ID);
    const BUTTONVIEW* lpView = (nId >= 0 && nId < ZV_SECTION_ITEMS) ? GetButtonView((WORD)nId) : NULL;
    if (lpView == NULL || lpView->hwnd != hwnd || lpView->lpfnOldProc == NULL)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return CallWindowProcA(lpView->lpfnOldProc, hwnd, msg, wParam, lParam);
}
