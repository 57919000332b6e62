// zvappbar.exe: another program's app bar, asking the shell where a strip at an edge of the
// primary screen would go, so an end-to-end test sees whether the bar holds that edge, or
// holding a strip there. Usage:
//   zvappbar left|right
//   zvappbar hold left|right WIDTH STOPFILE
// Registers a hidden window as an app bar, asks for a 30-pixel strip at the edge (the whole
// screen's height), prints what the shell gives as "LEFT TOP RIGHT BOTTOM" and removes the
// registration. With "hold" it asks for a strip WIDTH wide, sets it (ABM_SETPOS), prints what
// it got and keeps it until the file STOPFILE exists (a minute at most). Exit code 0 when
// printed; 1 for a bad command line; 2 when the shell took no app bar.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    BOOL fHold = argc == 5 && strcmp(argv[1], "hold") == 0;
    const char* lpEdge = fHold ? argv[2] : argc == 2 ? argv[1] : "";
    int nWidth = fHold ? atoi(argv[3]) : 30;
    if ((strcmp(lpEdge, "left") != 0 && strcmp(lpEdge, "right") != 0) || nWidth <= 0) {
        fprintf(stderr, "usage: zvappbar left|right, or zvappbar hold left|right WIDTH STOPFILE\n");
        return 1;
    }
    BOOL fLeft = strcmp(lpEdge, "left") == 0;
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "zvappbar", WS_POPUP, 0, 0, 10, 10,
                                NULL, NULL, GetModuleHandleA(NULL), NULL);
    APPBARDATA data;
    ZeroMemory(&data, sizeof(data));
    data.cbSize = sizeof(data);
    data.hWnd = hwnd;
    if (hwnd == NULL || !SHAppBarMessage(ABM_NEW, &data)) {
        fprintf(stderr, "zvappbar: the shell took no app bar\n");
        return 2;
    }
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    data.uEdge = fLeft ? ABE_LEFT : ABE_RIGHT;
    SetRect(&data.rc, fLeft ? 0 : cx - nWidth, 0, fLeft ? nWidth : cx, cy);
    SHAppBarMessage(ABM_QUERYPOS, &data);
    if (fHold) {
        // Only the edge's side is the shell's to move: the strip keeps its width.
        if (fLeft)
            data.rc.right = data.rc.left + nWidth;
        else
            data.rc.left = data.rc.right - nWidth;
        SHAppBarMessage(ABM_SETPOS, &data);
    }
    printf("%ld %ld %ld %ld\n", data.rc.left, data.rc.top, data.rc.right, data.rc.bottom);
    fflush(stdout);
    for (DWORD dwStart = GetTickCount(); fHold && GetTickCount() - dwStart < 60000;) {
        if (GetFileAttributesA(argv[4]) != INVALID_FILE_ATTRIBUTES)
            break;
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(50);
    }
    SHAppBarMessage(ABM_REMOVE, &data);
    DestroyWindow(hwnd);
    return 0;
}
