// zvping.exe: whether the running bar answers, as another program would find out: a
// WM_NULL sent to its window must come back within the time given. Usage:
//   zvping [MILLISECONDS]                  (default 1000)
//   zvping -capture on|off [MILLISECONDS]  (default 5000)
// Prints how many milliseconds the answer took. Exit code 0 when it answered in time, 1 when
// no bar runs, 2 when it did not answer in time.
// With -capture it waits instead until the bar's window holds the mouse capture (on: a
// press has begun a drag of the bar) or does not (off: the drag has ended), as the bar's
// thread reports it; it prints the milliseconds waited, exit code 2 when that did not come.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ZV_BAR_CLASS "ZORUvulikClass"
#define ZV_POLL_MS   10

static HWND FindBar(void)
{
    HWND hwnd = FindWindowA(ZV_BAR_CLASS, NULL);
    if (hwnd == NULL)
        fprintf(stderr, "zvping: no bar runs\n");
    return hwnd;
}

static BOOL HoldsCapture(HWND hwnd)
{
    GUITHREADINFO gti;
    ZeroMemory(&gti, sizeof(gti));
    gti.cbSize = sizeof(gti);
    return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, NULL), &gti) && gti.hwndCapture == hwnd;
}

static int WaitForCapture(BOOL fOn, UINT uMs)
{
    HWND hwnd = FindBar();
    if (hwnd == NULL)
        return 1;
    DWORD dwStart = GetTickCount();
    while (HoldsCapture(hwnd) != fOn) {
        if (GetTickCount() - dwStart >= uMs) {
            fprintf(stderr, "zvping: the bar's window %s the capture after %u ms\n",
                    fOn ? "does not hold" : "still holds", uMs);
            return 2;
        }
        Sleep(ZV_POLL_MS);
    }
    printf("%lu\n", (unsigned long)(GetTickCount() - dwStart));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 2 && strcmp(argv[1], "-capture") == 0)
        return WaitForCapture(strcmp(argv[2], "on") == 0, argc > 3 ? (UINT)atoi(argv[3]) : 5000);
    UINT uMs = argc > 1 ? (UINT)atoi(argv[1]) : 1000;
    HWND hwnd = FindBar();
    if (hwnd == NULL)
        return 1;
    DWORD dwStart = GetTickCount();
    DWORD_PTR dwResult = 0;
    LRESULT lr = SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, uMs, &dwResult);
    DWORD dwTaken = GetTickCount() - dwStart;
    if (lr == 0) {
        fprintf(stderr, "zvping: no answer within %u ms\n", uMs);
        return 2;
    }
    printf("%lu\n", (unsigned long)dwTaken);
    return 0;
}
