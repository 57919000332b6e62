// The keyboard on the bar's buttons, once the hotkey gave the bar the keyboard: the focus is a
// real focus on a button window (screen readers follow it), the mark is drawn by the view.
// Up and Down move it over spacers, Home and End go to the ends, a letter goes to the next item
// whose description starts with it; Enter clicks the button, Shift+F10 and the menu key open
// its menu, Alt+Enter its properties, Delete deletes a user section's item; Ctrl+Page Up and
// Ctrl+Page Down (Ctrl+Tab, Ctrl+Shift+Tab) switch sections; Ctrl+Z and Ctrl+Y take the last
// change to the user sections back and do it again; Escape gives the keyboard back.
#include "views/buttons/buttons.h"
#include "services/addins/addins.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "model/settings/settings.h"
#include "views/ui/ui.h"
#include "resource.h"
#include <string>
#include <ctype.h>

namespace {

// The next item from lpFrom (not itself; NULL: from the end before the first), in the
// direction asked, that is no spacer and has a button window; NULL when there is none.
ITEM* NextKeyItem(ITEM* lpFrom, BOOL fDown)
{
    WORD wSection = ShownSection();
    ITEM* p = lpFrom == NULL ? (fDown ? GetFirstItem(wSection) : GetLastItem(wSection))
                             : (fDown ? lpFrom->lpNext : lpFrom->lpPrev);
    for (WORD n = 0; p != NULL && n < ZV_SECTION_ITEMS; n++, p = fDown ? p->lpNext : p->lpPrev) {
        const BUTTONVIEW* lpView = GetButtonView(GetItemIndex(p));
        if (!IsSpacerItem(p) && lpView != NULL && lpView->hwnd != NULL)
            return p;
    }
    return NULL;
}

BOOL FocusItem(const ITEM* p)
{
    const BUTTONVIEW* lpView = p != NULL ? GetButtonView(GetItemIndex(p)) : NULL;
    if (lpView == NULL || lpView->hwnd == NULL)
        return FALSE;
    SetFocus(lpView->hwnd);
    return TRUE;
}

// The description a letter is matched against: an add-in's title as its status line shows it.
char FirstLetter(WORD wIndex, const ITEM* p)
{
    LPCSTR lp = ItemText(p->texts.szCom);
    if (*lp == '\0' && IsAddInItem(p)) {
        std::string title(ZV_BUFFER_SIZE, '\0');
        GetItemTitle(wIndex, &title[0]);
        return (char)toupper((unsigned char)title[0]);
    }
    return (char)toupper((unsigned char)*lp);
}

// The next item after lpFrom (round to the first) whose description starts with the letter.
void JumpToLetter(ITEM* lpFrom, char chTyped)
{
    char ch = (char)toupper((unsigned char)chTyped);
    ITEM* p = lpFrom;
    for (WORD n = 0; n < ZV_SECTION_ITEMS; n++) {
        p = NextKeyItem(p, TRUE);
        if (p == NULL)
            p = NextKeyItem(NULL, TRUE);
        if (p == NULL)
            return;
        if (FirstLetter(GetItemIndex(p), p) == ch) {
            FocusItem(p);
            return;
        }
        if (p == lpFrom)
            break;
    }
    WarningBeep();
}

void SwitchByKey(BOOL fForward)
{
    WORD wSection = (WORD)((ShownSection() + (fForward ? 1 : ZV_SECTIONS - 1)) % ZV_SECTIONS);
    SwitchSection(wSection);
    FocusFirstButton();
}

// The keys that work on the bar with or without a button.
BOOL OnSectionKey(UINT msg, WPARAM wParam)
{
    if (msg != WM_KEYDOWN)
        return FALSE;
    BOOL fCtrl = IsKeyHeld(VK_CONTROL);
    switch (wParam) {
    case VK_NEXT:
    case VK_PRIOR:
        if (!fCtrl)
            return FALSE;
        SwitchByKey(wParam == VK_NEXT);
        return TRUE;
    case VK_TAB:
        if (!fCtrl)
            return FALSE;
        SwitchByKey(!IsKeyHeld(VK_SHIFT));
        return TRUE;
    case VK_ESCAPE:
        GiveKeyboardBack();
        return TRUE;
    case 'Z':
    case 'Y':
        // Posted: the button that has the keyboard may be made anew by it.
        if (!fCtrl)
            return FALSE;
        PostMessageA(App.hwndBar, WM_COMMAND, wParam == 'Z' ? IDM_UNDO : IDM_REDO, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void FocusFirstButton(void)
{
    if (!FocusItem(NextKeyItem(NULL, TRUE)) && App.hwndBar != NULL)
        SetFocus(App.hwndBar);
}

BOOL OnBarKey(UINT msg, WPARAM wParam)
{
    if (OnSectionKey(msg, wParam))
        return TRUE;
    if (msg == WM_KEYDOWN && (wParam == VK_DOWN || wParam == VK_UP || wParam == VK_HOME ||
                              wParam == VK_END)) {
        FocusItem(NextKeyItem(NULL, wParam == VK_DOWN || wParam == VK_HOME));
        return TRUE;
    }
    return FALSE;
}

BOOL OnButtonKey(HWND hwnd, WORD wIndex, ITEM* lpItem, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WORD wSection = ShownSection();
    if (msg == WM_CONTEXTMENU)
        return lParam == -1;    // the keys that ask for it open the menu themselves
    if (msg == WM_KEYUP)
        return wParam == VK_APPS;
    if (msg == WM_CHAR) {
        // Space is the button's own click.
        if (wParam <= ' ' || wParam == 0x7F || IsKeyHeld(VK_CONTROL))
            return wParam != ' ';
        JumpToLetter(lpItem, (char)wParam);
        return TRUE;
    }
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN)
        return FALSE;
    if (OnSectionKey(msg, wParam))
        return TRUE;
    RECT rc;
    GetClientRect(hwnd, &rc);
    if ((wParam == VK_F10 && IsKeyHeld(VK_SHIFT)) || wParam == VK_APPS) {
        OpenButtonMenu(hwnd, wIndex, lpItem, rc.right / 2, rc.bottom / 2);
        return TRUE;
    }
    if (msg == WM_SYSKEYDOWN) {
        if (wParam != VK_RETURN)
            return FALSE;
        if (IsUserSection(wSection) && !IsSpacerItem(lpItem))
            OpenItemProperties(wIndex, FALSE);
        else
            WarningBeep();
        return TRUE;
    }
    switch (wParam) {
    case VK_DOWN:
    case VK_UP:
        if (!FocusItem(NextKeyItem(lpItem, wParam == VK_DOWN)))
            WarningBeep();
        return TRUE;
    case VK_HOME:
    case VK_END:
        FocusItem(NextKeyItem(NULL, wParam == VK_HOME));
        return TRUE;
    case VK_RETURN: {
        // As a click: a program starts (and takes the front), a task comes up, an add-in
        // gets its click and the bar keeps the keyboard.
        BOOL fAddIn = IsAddInItem(lpItem);
        SendMessageA(App.hwndBar, WM_COMMAND, MAKEWPARAM(wIndex, BN_CLICKED), (LPARAM)hwnd);
        if (!fAddIn)
            LeaveKeyboard();
        return TRUE;
    }
    case VK_DELETE:
        if (!IsUserSection(wSection)) {
            WarningBeep();
            return TRUE;
        }
        {
            // The focus stays at the same place in the list.
            ITEM* lpNext = NextKeyItem(lpItem, TRUE);
            ITEM* lpPrev = NextKeyItem(lpItem, FALSE);
            WORD wNext = lpNext != NULL ? GetItemIndex(lpNext) : 0xFFFF;
            WORD wPrev = lpPrev != NULL ? GetItemIndex(lpPrev) : 0xFFFF;
            SendMessageA(hwnd, WM_COMMAND, IDM_BTN_DELETE, 0);
            ITEM* p = wNext != 0xFFFF ? GetUsedItem(wSection, wNext)
                      : wPrev != 0xFFFF ? GetUsedItem(wSection, wPrev) : NULL;
            if (p == NULL || !FocusItem(p))
                FocusFirstButton();
        }
        return TRUE;
    default:
        return FALSE;
    }
}
