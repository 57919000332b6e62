// The keyboard on the bar's buttons, once the hotkey gave the bar the keyboard: the focus is a
// real focus on a button window (screen readers follow it), the mark is drawn by the view.
// Up and Down move it over spacers, Home and End go to the ends, a character goes to the next
// item whose description starts with it (whole characters, case-blind, any script); Enter clicks the button, Shift+F10 and the menu key open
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
#include "pure/utf8.h"
#include <string>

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

// A typed character as UTF-16 (one or two units) from its code point.
int WideFromChar(unsigned long ulChar, WCHAR* lpWide)
{
    if (ulChar < 0x10000) {
        lpWide[0] = (WCHAR)ulChar;
        return 1;
    }
    ulChar -= 0x10000;
    lpWide[0] = (WCHAR)(0xD800 + (ulChar >> 10));
    lpWide[1] = (WCHAR)(0xDC00 + (ulChar & 0x3FF));
    return 2;
}

// The description a character is matched against: an add-in's title as its status line shows
// it.
std::string KeyDescription(WORD wIndex, const ITEM* p)
{
    LPCSTR lp = ItemText(p->texts.szCom);
    if (*lp != '\0' || !IsAddInItem(p))
        return lp;
    char szTitle[ZV_BUFFER_SIZE];
    szTitle[0] = '\0';
    GetItemTitle(wIndex, szTitle);
    szTitle[sizeof(szTitle) - 1] = '\0';
    return szTitle;
}

// TRUE when the description starts with the typed character, case-blind, as the user's
// language compares them: the description's first character is taken whole, with the marks
// that combine with it ("E" and a combining acute are one "É").
BOOL StartsWithChar(const std::string& description, unsigned long ulTyped)
{
    WCHAR szTyped[2];
    int cchTyped = WideFromChar(ulTyped, szTyped);
    WCHAR szFirst[16];
    int cchFirst = 0;
    size_t i = 0;
    while (i < description.size() && cchFirst + 2 <= (int)ARRAYSIZE(szFirst)) {
        unsigned long ul = 0;
        size_t cb = Utf8FirstChar(description.data() + i, description.size() - i, &ul);
        if (cb == 0)
            return FALSE;    // not UTF-8: no character to compare
        WCHAR szChar[2];
        int cch = WideFromChar(ul, szChar);
        if (cchFirst > 0) {
            WORD wType = 0;
            if (!GetStringTypeW(CT_CTYPE3, szChar, 1, &wType) || (wType & C3_NONSPACING) == 0)
                break;
        }
        for (int k = 0; k < cch; k++)
            szFirst[cchFirst++] = szChar[k];
        i += cb;
    }
    return cchFirst > 0 &&
           CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, szTyped, cchTyped, szFirst,
                          cchFirst) == CSTR_EQUAL;
}

// The next item after lpFrom (round to the first) whose description starts with the
// character.
void JumpToChar(ITEM* lpFrom, unsigned long ulTyped)
{
    ITEM* p = lpFrom;
    for (WORD n = 0; n < ZV_SECTION_ITEMS; n++) {
        p = NextKeyItem(p, TRUE);
        if (p == NULL)
            p = NextKeyItem(NULL, TRUE);
        if (p == NULL)
            return;
        if (StartsWithChar(KeyDescription(GetItemIndex(p), p), ulTyped)) {
            FocusItem(p);
            return;
        }
        if (p == lpFrom)
            break;
    }
    WarningBeep();
}

// The buttons are subclassed wide: a typed character arrives as UTF-16, one beyond the first
// plane in two units, put together here. FALSE while the character is not whole; a half pair
// is dropped.
BOOL TakeTypedUnit(WCHAR* lpwchHigh, WCHAR wch, unsigned long* pulChar)
{
    if (wch >= 0xD800 && wch <= 0xDBFF) {
        *lpwchHigh = wch;
        return FALSE;
    }
    WCHAR wchHigh = *lpwchHigh;
    *lpwchHigh = 0;
    if (wch >= 0xDC00 && wch <= 0xDFFF) {
        if (wchHigh == 0)
            return FALSE;
        *pulChar = 0x10000 + (((unsigned long)wchHigh - 0xD800) << 10) + (wch - 0xDC00);
        return TRUE;
    }
    *pulChar = wch;
    return TRUE;
}

// The first half of a pair typed (the keyboard is on one button at a time, and the bar's
// buttons live on its one thread).
WCHAR wchTypedHigh;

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
        unsigned long ulChar = 0;
        if (TakeTypedUnit(&wchTypedHigh, (WCHAR)wParam, &ulChar))
            JumpToChar(lpItem, ulChar);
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
