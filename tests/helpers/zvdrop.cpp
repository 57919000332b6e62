// zvdrop.exe: drops files on a button of the running bar as the shell would, so an
// end-to-end test can check what the button does with them. Usage:
//   zvdrop BUTTON_ID FILE...
// BUTTON_ID is the button's control id (the item's array position): the drop lands on the
// middle of that button; "bar" drops on the bar's empty part at its bottom (files dropped
// there become items). The names are handed over wide, as the shell hands them. Exit code 0
// when the bar's drop target took the drop; 1 for a bad command line; 2 when there is no bar
// or no such button; 3 when the bar did not take it within ten seconds (it registers its
// drop targets on its first tick).
//
// A drop target is an object of the bar's process: zvdrophook.dll, hooked into the bar's
// thread, drags the names onto it there (see zvdrop.h for what the two share).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "zvdrop.h"
#include <shellapi.h>

#define ZV_BAR_CLASS "ZORUvulikClass"

int main(void)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc < 3)
        return 1;
    BOOL fOnBar = wcscmp(argv[1], L"bar") == 0;
    HWND hwndBar = FindWindowA(ZV_BAR_CLASS, NULL);
    HWND hwndButton = hwndBar && !fOnBar ? GetDlgItem(hwndBar, _wtoi(argv[1])) : hwndBar;
    if (hwndButton == NULL) {
        fprintf(stderr, "zvdrop: no bar or no button %ls\n", argv[1]);
        return 2;
    }
    char szName[64];
    snprintf(szName, sizeof(szName), ZVDROP_MAPPING_FMT, (unsigned long)GetCurrentProcessId());
    HANDLE hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                         sizeof(ZVDROPREQUEST), szName);
    ZVDROPREQUEST* pr = hMapping ? (ZVDROPREQUEST*)MapViewOfFile(hMapping, FILE_MAP_READ | FILE_MAP_WRITE,
                                                                 0, 0, sizeof(ZVDROPREQUEST))
                                 : NULL;
    if (pr == NULL) {
        fprintf(stderr, "zvdrop: no file mapping\n");
        return 3;
    }
    ZeroMemory(pr, sizeof(*pr));
    RECT rc;
    GetWindowRect(hwndButton, &rc);
    pr->pt.x = (rc.left + rc.right) / 2;
    pr->pt.y = fOnBar ? rc.bottom - 10 : (rc.top + rc.bottom) / 2;
    ScreenToClient(hwndBar, &pr->pt);
    size_t n = 0;
    for (int i = 2; i < argc; i++) {
        size_t cch = wcslen(argv[i]);
        if (n + cch + 2 > ZVDROP_NAMES)
            return 1;
        memcpy(pr->szNames + n, argv[i], (cch + 1) * sizeof(WCHAR));
        n += cch + 1;
    }
    HMODULE hHook = LoadLibraryA(ZVDROP_HOOK_DLL);
    HOOKPROC lpfn = hHook ? (HOOKPROC)(void*)GetProcAddress(hHook, ZVDROP_HOOK_PROC) : NULL;
    DWORD dwThread = GetWindowThreadProcessId(hwndBar, NULL);
    HHOOK hhk = lpfn ? SetWindowsHookExA(WH_CALLWNDPROC, lpfn, hHook, dwThread) : NULL;
    if (hhk == NULL) {
        fprintf(stderr, "zvdrop: no hook (error %lu)\n", GetLastError());
        return 3;
    }
    // Asked again until the bar has its drop targets, for ten seconds at most.
    LONG nDone = 0;
    for (DWORD dwStart = GetTickCount(); !nDone && GetTickCount() - dwStart < 10000;) {
        DWORD_PTR dwResult;
        SendMessageTimeoutA(hwndBar, RegisterWindowMessageA(ZVDROP_QUERY_MSG), GetCurrentProcessId(),
                            0, SMTO_ABORTIFHUNG, 5000, &dwResult);
        nDone = InterlockedCompareExchange(&pr->nDone, 0, 0);
        if (!nDone)
            Sleep(100);
    }
    UnhookWindowsHookEx(hhk);
    UnmapViewOfFile(pr);
    CloseHandle(hMapping);
    return nDone ? 0 : 3;
}
