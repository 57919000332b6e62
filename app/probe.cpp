// Answers a timing program's questions, and only when one asked for it by the environment
// ("ZORUVU_BENCH_EVENT" names an event): the event is set the first time the bar has nothing
// left to do after start-up (every window painted, the queue empty); the registered message
// "ZORUVU_BENCH" then finishes pending painting, repaints the buttons or the whole bar, or
// counts objects.
// Without the variable nothing here does any work.
#include "app/app.h"
#include "addins/addins.h"
#include "buttons/buttons.h"
#include "items/items.h"

namespace {

UINT uProbeMsg;
HANDLE hIdleEvent;

double NowMicroseconds(void)
{
    LARGE_INTEGER freq, t;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000000.0 / (double)freq.QuadPart;
}

BOOL CALLBACK CountChild(HWND, LPARAM lParam)
{
    (*(LONG*)lParam)++;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM lParam)
{
    (*(LONG*)lParam)++;
    EnumChildWindows(hwnd, CountChild, lParam);
    return TRUE;
}

// Repaints now, the item buttons alone or the whole bar; returns the microseconds taken.
LRESULT TimedRepaint(HWND hwndBar, BOOL fButtonsOnly)
{
    double t0 = NowMicroseconds();
    if (fButtonsOnly) {
        for (WORD w = 0; w < ZV_SECTION_ITEMS; w++) {
            const BUTTONVIEW* lpView = GetButtonView(w);
            if (lpView != NULL && lpView->hwnd != NULL)
                RedrawWindow(lpView->hwnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE);
        }
    } else {
        RedrawWindow(hwndBar, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    RedrawWindow(hwndBar, NULL, NULL, RDW_UPDATENOW | RDW_ERASENOW | RDW_ALLCHILDREN);
    return (LRESULT)(NowMicroseconds() - t0);
}

} // namespace

void InitProbe(void)
{
    char szName[128];
    DWORD cch = GetEnvironmentVariableA("ZORUVU_BENCH_EVENT", szName, sizeof(szName));
    if (cch == 0 || cch >= sizeof(szName))
        return;
    hIdleEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, szName);
    uProbeMsg = RegisterWindowMessageA("ZORUVU_BENCH");
}

BOOL IsProbeWaitingForIdle(void)
{
    return hIdleEvent != NULL;
}

void ReportProbeIdle(void)
{
    if (hIdleEvent == NULL)
        return;
    SetEvent(hIdleEvent);
    CloseHandle(hIdleEvent);
    hIdleEvent = NULL;
}

BOOL IsProbeMessage(UINT msg)
{
    return uProbeMsg != 0 && msg == uProbeMsg;
}

// 0: finish pending painting; 1: repaint every item button of the section shown now
// (microseconds taken); 2: GDI objects; 3: windows of the process's thread; 4: kernel handles;
// 5: repaint the whole bar, its tabs and every button now (microseconds taken).
LRESULT AnswerProbe(HWND hwnd, WPARAM wParam)
{
    switch (wParam) {
    case 0:
        RedrawWindow(hwnd, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return 1;
    case 1:
    case 5:
        return TimedRepaint(hwnd, wParam == 1);
    case 2:
        return CountGdiObjects();
    case 3: {
        LONG n = 0;
        EnumThreadWindows(GetCurrentThreadId(), CountTopLevel, (LPARAM)&n);
        return n;
    }
    case 4: {
        DWORD dw = 0;
        GetProcessHandleCount(GetCurrentProcess(), &dw);
        return (LRESULT)dw;
    }
    }
    return 0;
}
