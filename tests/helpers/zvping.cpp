// zvping.exe: whether the running bar answers, as another program would find out: a
// WM_NULL sent to its window must come back within the time given. Usage:
//   zvping [MILLISECONDS]      (default 1000)
// Prints how many milliseconds the answer took. Exit code 0 when it answered in time, 1 when
// no bar runs, 2 when it did not answer in time.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#define ZV_BAR_CLASS "ZORUvulikClass"

int main(int argc, char** argv)
{
    UINT uMs = argc > 1 ? (UINT)atoi(argv[1]) : 1000;
    HWND hwnd = FindWindowA(ZV_BAR_CLASS, NULL);
    if (hwnd == NULL) {
        fprintf(stderr, "zvping: no bar runs\n");
        return 1;
    }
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
