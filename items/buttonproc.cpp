// The procedure installed on every item button.
// FIXME: dragging, popup menus and the double-click mode are not built yet; everything goes
// to the standard button procedure, whose clicks reach the bar as WM_COMMAND.
#include "items/items.h"

LRESULT CALLBACK ButtonSubProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ITEM* p = GetItem((WORD)GetWindowLongPtrA(hwnd, GWLP_ID));
    if (p == NULL || p->hwndButton != hwnd || p->lpfnOldProc == NULL)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return CallWindowProcA(p->lpfnOldProc, hwnd, msg, wParam, lParam);
}
