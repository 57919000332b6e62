// Closes a running bar as another program would: finds its window class and posts
// WM_CLOSE. Waits (up to the given seconds, default 10) until the bar's process has ended.
// Exit code 0 when a bar was closed, 1 when none was running, 2 when it did not end.
#include <windows.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    DWORD dwSeconds = argc > 1 ? (DWORD)atoi(argv[1]) : 10;
    HWND hwnd = FindWindowA("ZORUvulikClass", NULL);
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
