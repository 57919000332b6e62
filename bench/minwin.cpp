// The yardstick of the start-up benchmark: the least a Win32 program with a window does. It
// creates one popup window, shows it as it was started (a program started by a person takes
// the keyboard; the bar does so too, and under Wine that starts the input method's COM),
// paints it (a frame and a filled column, as much drawing as a bar's background), and sets
// the event named by "ZORUVU_BENCH_EVENT" the first time its queue is empty: by then the
// window is painted. WM_CLOSE ends it.
#include <windows.h>

static LRESULT CALLBACK MinWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        FrameRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow)
{
    char szName[128];
    HANDLE hEvent = NULL;
    DWORD cch = GetEnvironmentVariableA("ZORUVU_BENCH_EVENT", szName, sizeof(szName));
    if (cch > 0 && cch < sizeof(szName))
        hEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, szName);

    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = MinWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ZvBenchMinimal";
    if (!RegisterClassA(&wc))
        return 1;
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, "Minimal",
                                WS_POPUP, 983, 0, 41, 768, NULL, NULL, hInstance, NULL);
    if (hwnd == NULL)
        return 1;
    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);

    // Until the event is set, messages are taken with PeekMessage and the first time none
    // is left is the moment reported, as the bar does it.
    MSG msg;
    for (;;) {
        BOOL fTaken = FALSE;
        if (hEvent != NULL) {
            fTaken = PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE);
            if (!fTaken) {
                SetEvent(hEvent);
                CloseHandle(hEvent);
                hEvent = NULL;
            } else if (msg.message == WM_QUIT) {
                break;
            }
        }
        if (!fTaken && GetMessageA(&msg, NULL, 0, 0) <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
