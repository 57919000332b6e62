// zvddehang.exe: a DDE client that means the bar no good: it asks every top-level window for
// a conversation (application "SHELL", topic "APPPROPERTIES") and then sleeps inside the
// acknowledgement it is sent, as long as it likes. Usage:
//   zvddehang RECORD MILLISECONDS
// Writes "pid=<its process id>" to RECORD at start and "ack=<the window that answered>" once
// an acknowledgement arrives, then sleeps MILLISECONDS inside it, or until the event
// ZVDDEHANG_WAKE_EVENT followed by its process id is set (zvddehang.h). Ends after the
// broadcast.
//
// However it wakes, it then frees the atoms of the acknowledgement, as a partner must, and
// its own: global atoms live as long as the session's atom table, not as long as the
// process, so a client killed in its sleep would leave "APPPROPERTIES" behind for every
// later program of the session.
#include <windows.h>
#include <dde.h>
#include <stdio.h>
#include <stdlib.h>
#include "zvddehang.h"

static const char* lpRecord;
static DWORD dwSleep;
static HANDLE hWake;

static void Append(const char* lpLine)
{
    HANDLE h = CreateFileA(lpRecord, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD cb = 0;
    WriteFile(h, lpLine, (DWORD)lstrlenA(lpLine), &cb, NULL);
    CloseHandle(h);
}

static LRESULT CALLBACK HangProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DDE_ACK) {
        char sz[64];
        snprintf(sz, sizeof(sz), "ack=%lu\r\n", (unsigned long)(UINT_PTR)wParam);
        Append(sz);
        if (hWake != NULL)
            WaitForSingleObject(hWake, dwSleep);
        else
            Sleep(dwSleep);
        // The answer to an initiate is sent, not posted: its atoms are not packed.
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    if (__argc != 3)
        return 1;
    lpRecord = __argv[1];
    dwSleep = (DWORD)atol(__argv[2]);
    char sz[64];
    snprintf(sz, sizeof(sz), ZVDDEHANG_WAKE_EVENT "%lu", (unsigned long)GetCurrentProcessId());
    hWake = CreateEventA(NULL, TRUE, FALSE, sz);
    snprintf(sz, sizeof(sz), "pid=%lu\r\n", (unsigned long)GetCurrentProcessId());
    Append(sz);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HangProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = "ZvDdeHang";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA("ZvDdeHang", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, hInstance, NULL);
    ATOM aApp = GlobalAddAtomA("SHELL"), aTopic = GlobalAddAtomA("APPPROPERTIES");
    SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)hwnd, MAKELPARAM(aApp, aTopic));
    GlobalDeleteAtom(aApp);
    GlobalDeleteAtom(aTopic);
    DestroyWindow(hwnd);
    if (hWake != NULL)
        CloseHandle(hWake);
    return 0;
}
