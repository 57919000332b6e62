// Closes a running program as another program would: finds a top-level window of its class
// (the bar's, "ZORUvulikClass", unless another class is given) and posts WM_CLOSE to it.
// Waits (up to the given seconds, default 10) until that window's process has ended. Usage:
//   zvclose [SECONDS [CLASS]]
// Exit code 0 when a program was closed, 1 when none was running, 2 when it did not end.
#include <windows.h>
#include <stdlib.h>

#define ZV_BAR_CLASS "ZORUvulikClass"

int main(int argc, char** argv)
{
    DWORD dwSeconds = argc > 1 ? (DWORD)atoi(argv[1]) : 10;
    LPCSTR lpClass = argc > 2 ? argv[2] : ZV_BAR_CLASS;
    HWND hwnd = FindWindowA(lpClass, NULL);
    if (hwnd == NULL)
        return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE hProcess = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    if (hProcess == NULL)
        return 0;
    DWORD r = WaitForSingleObject(hProcess, dwSeconds * 1000);
    CloseHandle(hProcess);
    return r == WAIT_OBJECT_0 ? 0 : 2;
}
