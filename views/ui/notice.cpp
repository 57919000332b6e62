// What the user is told of what the add-in host reported: the host keeps its notices and
// posts the bar a message; the bar's window procedure hands it here, and each notice becomes
// one message box, on its own turn of the message loop.
#include "views/ui/ui.h"
#include "services/addins/addins.h"
#include "services/host/host.h"
#include "resource.h"
#include <stdio.h>

#define ZV_NOTICE_RETRY_MS 500     // a notice waits while a message box or a menu is up

namespace {

UINT_PTR idRetryTimer;

// A menu is being tracked on this thread. Its loop dispatches messages too; a box shown from
// there would come up over the open menu, which keeps the mouse to itself.
BOOL IsMenuUp(void)
{
    GUITHREADINFO gti;
    ZeroMemory(&gti, sizeof(gti));
    gti.cbSize = sizeof(gti);
    return GetGUIThreadInfo(GetCurrentThreadId(), &gti) && (gti.flags & GUI_INMENUMODE);
}

void CALLBACK RetryNotices(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    KillTimer(NULL, idEvent);
    if (idEvent == idRetryTimer)
        idRetryTimer = 0;
    ShowAddInNotices();
}

} // namespace

void ShowAddInNotices(void)
{
    if (IsNoticeUp() || IsMenuUp()) {
        if (idRetryTimer == 0)
            idRetryTimer = SetTimer(NULL, 0, ZV_NOTICE_RETRY_MS, RetryNotices);
        return;
    }
    ADDINNOTICE notice;
    if (!TakeAddInNotice(&notice))
        return;
    if (notice.idText == 0) {
        // The parameter text the add-in chose, refused by the store.
        ReportItemRefusal(notice.status);
    } else {
        // Switched off: the caption names the add-in, the text why.
        char szStart[256] = "";
        LoadStringA(App.hModule, IDS_ADDIN_FAULTED_CAPTION, szStart, sizeof(szStart));
        char szCaption[sizeof(szStart) + MAX_PATH + 4];
        snprintf(szCaption, sizeof(szCaption), "%s (%s)", szStart, notice.szName);
        StringMessageBox(szCaption, MB_OK | MB_ICONEXCLAMATION, notice.idText);
    }
    // The next one, if any, on the next turn.
    if (App.hwndBar != NULL)
        PostMessageA(App.hwndBar, ZV_WM_ADDINNOTICE, 0, 0);
}
