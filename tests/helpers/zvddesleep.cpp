// zvddesleep.exe: a program whose document type opens through DDE and that then does not
// answer for a while: it takes every conversation on application "ZvDdeSleep", topic
// "System", and sleeps inside each execute it is sent before acknowledging it. Usage:
//   zvddesleep RECORD MILLISECONDS
// Appends "ready=<its window>" to RECORD once it takes conversations, "execute=<the command>"
// when an execute arrives, then sleeps MILLISECONDS, acknowledges it and appends "acked=1".
#include <windows.h>
#include <dde.h>
#include <stdio.h>
#include <stdlib.h>

static const char* lpRecord;
static DWORD dwSleep;

static void Append(const char* lpKey, const char* lpValue)
{
    HANDLE h = CreateFileA(lpRecord, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    char sz[512];
    int n = snprintf(sz, sizeof(sz), "%s=%s\r\n", lpKey, lpValue);
    DWORD cb = 0;
    if (n > 0)
        WriteFile(h, sz, (DWORD)(n < (int)sizeof(sz) ? n : (int)sizeof(sz) - 1), &cb, NULL);
    CloseHandle(h);
}

static LRESULT CALLBACK SleepProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DDE_INITIATE: {
        char szApp[64] = "", szTopic[64] = "";
        GlobalGetAtomNameA(LOWORD(lParam), szApp, sizeof(szApp));
        GlobalGetAtomNameA(HIWORD(lParam), szTopic, sizeof(szTopic));
        if ((LOWORD(lParam) != 0 && lstrcmpiA(szApp, "ZvDdeSleep") != 0) ||
            (HIWORD(lParam) != 0 && lstrcmpiA(szTopic, "System") != 0))
            return 0;
        // The answer to an initiate is sent, with atoms of the server's own.
        ATOM aApp = GlobalAddAtomA("ZvDdeSleep"), aTopic = GlobalAddAtomA("System");
        SendMessageA((HWND)wParam, WM_DDE_ACK, (WPARAM)hwnd, MAKELPARAM(aApp, aTopic));
        return 0;
    }
    case WM_DDE_EXECUTE: {
        HGLOBAL hCommand = (HGLOBAL)lParam;
        const char* lp = (const char*)GlobalLock(hCommand);
        char sz[256] = "";
        if (lp != NULL) {
            lstrcpynA(sz, lp, sizeof(sz));
            GlobalUnlock(hCommand);
        }
        Append("execute", sz[0] != '\0' ? sz : "(empty)");
        Sleep(dwSleep);
        // Awake at last: the execute is acknowledged (done), with the command's block.
        PostMessageA((HWND)wParam, WM_DDE_ACK, (WPARAM)hwnd,
                     PackDDElParam(WM_DDE_ACK, 0x8000, (UINT_PTR)hCommand));
        Append("acked", "1");
        return 0;
    }
    case WM_DDE_TERMINATE:
        PostMessageA((HWND)wParam, WM_DDE_TERMINATE, (WPARAM)hwnd, 0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    if (__argc != 3)
        return 1;
    lpRecord = __argv[1];
    dwSleep = (DWORD)atol(__argv[2]);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SleepProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = "ZvDdeSleep";
    if (!RegisterClassA(&wc))
        return 1;
    // A top-level window, hidden: initiates are sent to every top-level window.
    HWND hwnd = CreateWindowA("ZvDdeSleep", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, hInstance, NULL);
    if (hwnd == NULL)
        return 1;
    char sz[32];
    snprintf(sz, sizeof(sz), "%lu", (unsigned long)(UINT_PTR)hwnd);
    Append("ready", sz);
    MSG msg;
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwSleep + 30000 && GetMessageA(&msg, NULL, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
