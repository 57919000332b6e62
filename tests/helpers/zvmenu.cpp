// zvmenu.exe: finds an entry of the popup menu shown on the desktop by its command id, so an
// end-to-end test can move the real mouse there and click it as a person would. Usage:
//   zvmenu COMMAND_ID [SECONDS]
// Waits up to SECONDS (default 5) for a visible popup menu window (class "#32768") that
// shows a menu (MN_GETHMENU), finds the entry with that command id and prints the screen
// centre of that entry as "X Y". Exit code 0 when printed; 1 for a bad command line; 2 when
// no menu was shown in time; 3 when the menu has no such entry or its place is unknown;
// 4 when the menu could not be read.
//
// The menu belongs to another process, whose menu functions Wine does not serve to us: the
// entry is looked up by zvmenuhook.dll, hooked into the thread that shows the menu (see
// zvmenu.h for what the two share).
#include <stdio.h>
#include <stdlib.h>

#include "zvmenu.h"

#ifndef MN_GETHMENU
#define MN_GETHMENU 0x01E1
#endif

#define ZV_MENU_CLASS   "#32768"
#define ZV_POLL_MS      50
#define ZV_ANSWER_MS    2000    // how long the menu's thread may take to answer a message

// The first visible popup menu window on the desktop that shows a menu, or NULL.
static HWND FindShownMenu(void)
{
    for (HWND hwnd = FindWindowExA(NULL, NULL, ZV_MENU_CLASS, NULL); hwnd != NULL;
         hwnd = FindWindowExA(NULL, hwnd, ZV_MENU_CLASS, NULL)) {
        if (!IsWindowVisible(hwnd))
            continue;
        DWORD_PTR dwMenu = 0;
        if (SendMessageTimeoutA(hwnd, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, ZV_ANSWER_MS,
                                &dwMenu) && dwMenu != 0)
            return hwnd;
    }
    return NULL;
}

// Asks the menu window's own thread, through the hook, where entry wId is. FALSE (with a
// message) when the question could not be asked or was not answered.
static BOOL QueryEntry(HWND hwndMenu, UINT wId, ZVMENUQUERY* pq)
{
    char szName[64];
    snprintf(szName, sizeof(szName), ZVMENU_MAPPING_FMT, (unsigned long)GetCurrentProcessId());
    HANDLE hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                         sizeof(ZVMENUQUERY), szName);
    if (hMapping == NULL) {
        fprintf(stderr, "zvmenu: no file mapping (error %lu)\n", GetLastError());
        return FALSE;
    }
    ZVMENUQUERY* pShared = (ZVMENUQUERY*)MapViewOfFile(hMapping, FILE_MAP_READ | FILE_MAP_WRITE,
                                                       0, 0, sizeof(ZVMENUQUERY));
    HMODULE hDll = LoadLibraryA(ZVMENU_HOOK_DLL);
    HOOKPROC lpfnHook = hDll ? (HOOKPROC)(void*)GetProcAddress(hDll, ZVMENU_HOOK_PROC) : NULL;
    DWORD dwThread = GetWindowThreadProcessId(hwndMenu, NULL);
    HHOOK hHook = (pShared && lpfnHook && dwThread)
                  ? SetWindowsHookExA(WH_CALLWNDPROC, lpfnHook, hDll, dwThread) : NULL;
    BOOL fAnswered = FALSE;
    if (hHook == NULL) {
        fprintf(stderr, "zvmenu: cannot hook the menu's thread (%s, error %lu)\n",
                hDll ? "hook procedure" : ZVMENU_HOOK_DLL, GetLastError());
    } else {
        ZeroMemory(pShared, sizeof(*pShared));
        pShared->hwndMenu = hwndMenu;
        pShared->wId = wId;
        pShared->nPos = -1;
        DWORD_PTR dwIgnored = 0;
        UINT msgQuery = RegisterWindowMessageA(ZVMENU_QUERY_MSG);
        if (!SendMessageTimeoutA(hwndMenu, msgQuery, (WPARAM)GetCurrentProcessId(), 0,
                                 SMTO_ABORTIFHUNG, ZV_ANSWER_MS, &dwIgnored))
            fprintf(stderr, "zvmenu: the menu window %p did not answer\n", (void*)hwndMenu);
        else if (pShared->nResult == ZVMENU_PENDING)
            fprintf(stderr, "zvmenu: the hook did not run in the menu's thread\n");
        else
            fAnswered = TRUE;
        *pq = *pShared;
        UnhookWindowsHookEx(hHook);
    }
    if (hDll != NULL)
        FreeLibrary(hDll);
    if (pShared != NULL)
        UnmapViewOfFile(pShared);
    CloseHandle(hMapping);
    return fAnswered;
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: zvmenu COMMAND_ID [SECONDS]\n");
        return 1;
    }
    char* pEnd = NULL;
    unsigned long wId = strtoul(argv[1], &pEnd, 0);
    if (pEnd == argv[1] || *pEnd != '\0' || wId == 0 || wId > 0xFFFF) {
        fprintf(stderr, "zvmenu: \"%s\" is not a command id\n", argv[1]);
        return 1;
    }
    long nSeconds = argc > 2 ? strtol(argv[2], NULL, 10) : 5;
    if (nSeconds <= 0)
        nSeconds = 5;

    DWORD dwStart = GetTickCount();
    HWND hwndMenu;
    while ((hwndMenu = FindShownMenu()) == NULL) {
        if (GetTickCount() - dwStart >= (DWORD)nSeconds * 1000) {
            fprintf(stderr, "zvmenu: no popup menu shown within %ld s\n", nSeconds);
            return 2;
        }
        Sleep(ZV_POLL_MS);
    }

    ZVMENUQUERY q;
    ZeroMemory(&q, sizeof(q));
    if (!QueryEntry(hwndMenu, (UINT)wId, &q))
        return 4;
    switch (q.nResult) {
    case ZVMENU_FOUND:
        printf("%ld %ld\n", (q.rc.left + q.rc.right) / 2, (q.rc.top + q.rc.bottom) / 2);
        return 0;
    case ZVMENU_NO_ENTRY:
        fprintf(stderr, "zvmenu: the menu (window %p, %d entries) has no entry %lu\n",
                (void*)hwndMenu, q.nCount, wId);
        return 3;
    case ZVMENU_NO_RECT:
        fprintf(stderr, "zvmenu: entry %lu (position %d) has no place on the screen\n",
                wId, q.nPos);
        return 3;
    default:
        fprintf(stderr, "zvmenu: the window %p no longer shows a menu\n", (void*)hwndMenu);
        return 4;
    }
}
