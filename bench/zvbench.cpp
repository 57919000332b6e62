// ZVBENCH.EXE: the bar as ZORUVU.EXE runs it, with the probe that answers the benchmark's
// questions (bench_bar.cpp); only the benchmark starts it, and ZORUVU.EXE carries none of
// this. The probe works only when the benchmark asked for it through the environment
// ("ZORUVU_BENCH_EVENT" names an event): the event is set the first time the bar has nothing
// left to do after start-up (every window painted, the queue empty); the registered message
// "ZORUVU_BENCH" then finishes pending painting, repaints the buttons or the whole bar, counts
// objects, or times the history's taking of started programs. It reaches the bar through the
// two hooks of the bar's code (app/app.h).
// Without the variable the hooks stay unset and the bar runs as ZORUVU.EXE does.
#include "app/app.h"
#include "services/addins/addins.h"
#include "views/buttons/buttons.h"
#include "model/items/items.h"
#include "bench/timing.h"
#include <stdlib.h>
#include <string>
#include <vector>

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

LRESULT lHistoryMeanNs = -1;    // of the last TimedHistoryStarts

// What the hook's notice costs the bar's thread: nStarts programs seen starting, taken one
// after the other as the notice takes them (AddStartedProgram). The programs alternate, so
// that each is a new newest entry (the history refuses the newest one again). Returns the
// median nanoseconds of one (the mean kept in lHistoryMeanNs), or -1 when fewer than two of
// the programs are there or the history did not take them.
LRESULT TimedHistoryStarts(int nStarts)
{
    lHistoryMeanNs = -1;
    char szSystem[MAX_PATH], szWindows[MAX_PATH];
    UINT cchSystem = GetSystemDirectoryA(szSystem, sizeof(szSystem));
    UINT cchWindows = GetWindowsDirectoryA(szWindows, sizeof(szWindows));
    if (cchSystem == 0 || cchSystem >= sizeof(szSystem) || cchWindows == 0 ||
        cchWindows >= sizeof(szWindows))
        return -1;
    // Programs with icons that Windows and Wine both have: an entry's icon is taken as it comes.
    const std::string aCandidates[] = {
        std::string(szSystem) + "\\notepad.exe", std::string(szSystem) + "\\regedit.exe",
        std::string(szWindows) + "\\regedit.exe", std::string(szSystem) + "\\write.exe",
        std::string(szWindows) + "\\notepad.exe", std::string(szSystem) + "\\winver.exe"
    };
    std::vector<std::string> programs;
    for (const std::string& strPath : aCandidates) {
        DWORD dwAttr = GetFileAttributesA(strPath.c_str());
        if (dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
            programs.push_back(strPath);
        if (programs.size() == 3)
            break;
    }
    if (programs.size() < 2 || nStarts <= 0)
        return -1;
    std::vector<double> us;
    double dSum = 0;
    for (int i = 0; i < nStarts; i++) {
        double t0 = NowMicroseconds();
        AddStartedProgram(programs[(size_t)i % programs.size()].c_str());
        us.push_back(NowMicroseconds() - t0);
        dSum += us.back();
    }
    // A refused entry costs next to nothing: the last one must be the newest.
    const std::string& strLast = programs[(size_t)(nStarts - 1) % programs.size()];
    const ITEM* lpNewest = GetLastItem(ZV_HISTORY_SECTION);
    if (lpNewest == NULL || strLast != ItemText(lpNewest->texts.szFile))
        return -1;
    lHistoryMeanNs = (LRESULT)(dSum / nStarts * 1000.0);
    return (LRESULT)(Median(us) * 1000.0);
}

// The first empty queue after start-up: the benchmark's event is set, once.
BOOL ReportIdle(void)
{
    SetEvent(hIdleEvent);
    CloseHandle(hIdleEvent);
    hIdleEvent = NULL;
    return FALSE;
}

// 0: finish pending painting; 1: repaint every item button of the section shown now
// (microseconds taken); 2: GDI objects; 3: windows of the process's thread; 4: kernel handles;
// 5: repaint the whole bar, its tabs and every button now (microseconds taken); 6: lParam
// programs seen starting, into the history (median nanoseconds of one); 7: the mean of the
// last 6.
LRESULT AnswerProbe(HWND hwnd, WPARAM wParam, LPARAM lParam)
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
    case 6:
        return TimedHistoryStarts((int)lParam);
    case 7:
        return lHistoryMeanNs;
    }
    return 0;
}

BOOL AnswerMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    if (msg != uProbeMsg)
        return FALSE;
    *plResult = AnswerProbe(hwnd, wParam, lParam);
    return TRUE;
}

void InstallProbe(void)
{
    char szName[128];
    DWORD cch = GetEnvironmentVariableA("ZORUVU_BENCH_EVENT", szName, sizeof(szName));
    if (cch == 0 || cch >= sizeof(szName))
        return;
    hIdleEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, szName);
    uProbeMsg = RegisterWindowMessageA("ZORUVU_BENCH");
    if (hIdleEvent != NULL)
        g_lpfnBarIdle = ReportIdle;
    if (uProbeMsg != 0)
        g_lpfnBarMessage = AnswerMessage;
}

} // namespace

// ZORUVU.EXE's entry point (app/winmain.cpp) with the probe put in first.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    InstallProbe();
    return RunBar(hInstance, __argc, __argv);
}
