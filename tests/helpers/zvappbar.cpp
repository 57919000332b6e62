// zvappbar.exe: another program's app bar, asking the shell where a strip at an edge of the
// primary screen would go, so an end-to-end test sees whether the bar holds that edge. Usage:
//   zvappbar left|right
// Registers a hidden window as an app bar, asks for a 30-pixel strip at the edge (the whole
// screen's height), prints what the shell gives as "LEFT TOP RIGHT BOTTOM" and removes the
// registration. Exit code 0 when printed; 1 for a bad command line; 2 when the shell took no
// app bar.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 2 || (strcmp(argv[1], "left") != 0 && strcmp(argv[1], "right") != 0)) {
        fprintf(stderr, "usage: zvappbar left|right\n");
        return 1;
    }
    BOOL fLeft = strcmp(argv[1], "left") == 0;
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
    SetRect(&data.rc, fLeft ? 0 : cx - 30, 0, fLeft ? 30 : cx, cy);
    SHAppBarMessage(ABM_QUERYPOS, &data);
    printf("%ld %ld %ld %ld\n", data.rc.left, data.rc.top, data.rc.right, data.rc.bottom);
    SHAppBarMessage(ABM_REMOVE, &data);
    DestroyWindow(hwnd);
    return 0;
}
