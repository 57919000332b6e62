// The bar from the keyboard: the system-wide hotkey that gives the bar the keyboard, and the
// keyboard mode it starts (the focus mark on a button, the tab area shown) until the keyboard
// goes back to the window that had it.
#include "views/ui/ui.h"
#include "services/host/host.h"
#include "model/settings/settings.h"
#include "resource.h"

namespace {

struct KEYBOARDSTATE {
    BOOL fOn;               // the bar has the keyboard: the focused button shows its mark
    HWND hwndBefore;        // the window that had the keyboard before the hotkey
    WORD wRegistered;       // the hotkey registered for the bar; 0: none
};
KEYBOARDSTATE Keyboard;

// The focused button's mark comes or goes with the mode.
void RedrawFocus(void)
{
    HWND hwndFocus = GetFocus();
    if (hwndFocus != NULL && GetParent(hwndFocus) == App.hwndBar)
        InvalidateRect(hwndFocus, NULL, FALSE);
}

BOOL Register(WORD wHotKey)
{
    return RegisterHotKey(App.hwndBar, ZV_HOTKEY_ID, (UINT)(wHotKey >> 8) | ZV_MOD_NOREPEAT,
                          wHotKey & 0xFF);
}

} // namespace

BOOL RegisterBarHotKey(void)
{
    UnregisterBarHotKey();
    if (Settings.wHotKey == 0 || App.hwndBar == NULL)
        return TRUE;
    if (!Register(Settings.wHotKey))
        return FALSE;
    Keyboard.wRegistered = Settings.wHotKey;
    return TRUE;
}

void UnregisterBarHotKey(void)
{
    if (Keyboard.wRegistered != 0 && App.hwndBar != NULL)
        UnregisterHotKey(App.hwndBar, ZV_HOTKEY_ID);
    Keyboard.wRegistered = 0;
}

BOOL ChangeBarHotKey(WORD wHotKey)
{
    WORD wOld = Settings.wHotKey;
    Settings.wHotKey = wHotKey;
    if (RegisterBarHotKey())
        return TRUE;
    Settings.wHotKey = wOld;
    RegisterBarHotKey();
    return FALSE;
}

void TellHotKeyTaken(WORD wHotKey)
{
    char szKey[ZV_HOTKEY_TEXT];
    WCHAR wszKey[ZV_HOTKEY_TEXT];
    FormatHotKeyText(wHotKey, szKey, sizeof(szKey));
    ZvTrace("hotkey: %s is held by another program", szKey);
    if (MultiByteToWideChar(CP_ACP, 0, szKey, -1, wszKey, ZV_HOTKEY_TEXT) == 0)
        wszKey[0] = L'\0';
    NameMessageBox(MB_OK | MB_ICONEXCLAMATION, IDS_HOTKEY_TAKEN, wszKey);
}

void TakeKeyboard(void)
{
    HWND hwndFore = GetForegroundWindow();
    // The bar's own windows (a dialog, the status line) are not where the keyboard goes back.
    if (hwndFore != NULL && hwndFore != App.hwndBar && GetWindow(hwndFore, GW_OWNER) != App.hwndBar)
        Keyboard.hwndBefore = hwndFore;
    Keyboard.fOn = TRUE;
    ShowTabArea();
    SetForegroundWindow(App.hwndBar);
    RedrawFocus();
}

BOOL IsKeyboardOn(void)
{
    return Keyboard.fOn;
}

void LeaveKeyboard(void)
{
    if (!Keyboard.fOn)
        return;
    Keyboard.fOn = FALSE;
    RedrawFocus();
    // An unpinned tab area goes at the next tick once the pointer is not on the bar.
}

void GiveKeyboardBack(void)
{
    BOOL fWasOn = Keyboard.fOn;
    HWND hwndBefore = Keyboard.hwndBefore;
    LeaveKeyboard();
    Keyboard.hwndBefore = NULL;
    if (fWasOn && hwndBefore != NULL && IsWindow(hwndBefore) && IsWindowVisible(hwndBefore))
        SetForegroundWindow(hwndBefore);
}

void ResetKeyboard(void)
{
    ZeroMemory(&Keyboard, sizeof(Keyboard));
}
