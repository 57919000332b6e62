// What the user is told: the module's messages in boxes, one at a time, and the store's
// refusals as the user hears or sees them.
#include "views/ui/ui.h"
#include "model/items/items.h"
#include "resource.h"
#include <string>

namespace {

// A message raised while one of the bar's dialogs is open belongs to that dialog: the box
// disables it while it is up and hands the activation back to it when it closes. An unowned
// box gave it to whatever program was active before, and the dialog stayed behind that
// program with the bar disabled.
HWND MessageOwner(void)
{
    if (!IsBarDialogOpen() || App.hwndBar == NULL)
        return NULL;
    HWND hwnd = GetActiveWindow();
    if (hwnd == NULL || hwnd == App.hwndBar)
        hwnd = GetLastActivePopup(App.hwndBar);
    return hwnd != NULL && hwnd != App.hwndBar && IsWindowVisible(hwnd) ? hwnd : NULL;
}

// A message box's loop dispatches what else arrives; a message that would open on top of
// another (commands posted by some program, many at once) is only a beep.
int ShowMessageBox(LPCWSTR lpText, LPCSTR lpCaption, UINT uStyle)
{
    if (IsNoticeUp()) {
        WarningBeep();
        return 0;
    }
    if (lpCaption == NULL || lpCaption[0] == '\0')
        lpCaption = ZV_DEFAULT_CAPTION;
    int cch = MultiByteToWideChar(CP_ACP, 0, lpCaption, -1, NULL, 0);
    std::wstring caption(cch > 0 ? (size_t)cch : 1, L'\0');
    if (cch > 0)
        MultiByteToWideChar(CP_ACP, 0, lpCaption, -1, &caption[0], cch);
    CountNotice(+1);
    int nAnswer = MessageBoxW(MessageOwner(), lpText, caption.c_str(), uStyle);
    CountNotice(-1);
    return nAnswer;
}

} // namespace

int StringMessageBox(LPCSTR lpCaption, UINT uStyle, UINT uStringId)
{
    // Read wide: no ANSI buffer to outgrow (a Japanese text takes half as much again in
    // UTF-8 as in code page 932).
    return ShowMessageBox(ModuleText(uStringId).c_str(), lpCaption, uStyle);
}

int NameMessageBox(UINT uStyle, UINT uStringId, LPCWSTR lpName)
{
    return ShowMessageBox(NamedText(uStringId, lpName).c_str(), NULL, uStyle);
}

void ReportItemRefusal(ZVSTATUS status)
{
    switch (status) {
    case ZV_SECTION_FULL:
    case ZV_NO_ICON:
    case ZV_LINE_TOO_LONG:
    case ZV_NO_MEMORY:
        WarningBeep();
        break;
    case ZV_ADDIN_CLASH:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ADDIN_DUPLICATE);
        break;
    case ZV_TEXT_COMMA:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ITEM_COMMA);
        break;
    case ZV_TEXT_TOO_LONG:
        StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_ITEM_TOO_LONG);
        break;
    default:    // done, or refused without a word (not a ".kpx", the newest history entry)
        break;
    }
}
