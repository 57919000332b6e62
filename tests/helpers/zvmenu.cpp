// zvmenu.exe: finds an entry of a popup menu shown on the desktop by its command id, so an
// end-to-end test can move the real mouse there and click it as a person would. Usage:
//   zvmenu [-opener | -state | -text] COMMAND_ID [SECONDS]
// Waits up to SECONDS (default 5) until one of the visible popup menu windows (class
// "#32768": the menu and any submenu it has opened) shows the entry with that command id, and
// prints the screen centre of that entry as "X Y". With -opener it looks instead for the entry
// that opens the submenu holding the command (at any depth): a test points there to open the
// submenu, then asks again for the command itself. With -state it prints
// "X Y grayed|enabled LEFT TOP RIGHT BOTTOM": also whether the entry is greyed (or disabled)
// and its rectangle on the screen. With -text it prints "X Y TEXT": the entry's text as shown,
// '&' marks included.
// Exit code 0 when printed; 1 for a bad command line; 2 when no menu was shown in time; 3 when
// menus were shown but none had such an entry in time, or its place is unknown; 4 when a menu
// could not be read.
//
// The menu belongs to another process, whose menu functions Wine does not serve to us: the
// entry is looked up by zvmenuhook.dll, hooked into the thread that shows the menu (see
// zvmenu.h for what the two share).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zvmenu.h"

#ifndef MN_GETHMENU
#define MN_GETHMENU 0x01E1
#endif

#define ZV_MENU_CLASS   "#32768"
#define ZV_POLL_MS      50
#define ZV_ANSWER_MS    2000    // how long the menu's thread may take to answer a message

#define ZV_MAX_MENUS    16      // shown popup menu windows looked at, at the most

// The visible popup menu windows on the desktop that show a menu: how many were put in ahwnd.
static int FindShownMenus(HWND* ahwnd, int nMax)
{
    int n = 0;
    for (HWND hwnd = FindWindowExA(NULL, NULL, ZV_MENU_CLASS, NULL); hwnd != NULL && n < nMax;
         hwnd = FindWindowExA(NULL, hwnd, ZV_MENU_CLASS, NULL)) {
        if (!IsWindowVisible(hwnd))
            continue;
        DWORD_PTR dwMenu = 0;
        if (SendMessageTimeoutA(hwnd, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, ZV_ANSWER_MS,
                                &dwMenu) && dwMenu != 0)
            ahwnd[n++] = hwnd;
    }
    return n;
}

// Asks the menu window's own thread, through the hook, where entry wId is. FALSE (with a
// message) when the question could not be asked or was not answered.
static BOOL QueryEntry(HWND hwndMenu, UINT wId, BOOL fOpener, ZVMENUQUERY* pq)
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
        pShared->fOpener = fOpener;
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
    int nArg = 1;
    BOOL fOpener = FALSE, fState = FALSE, fText = FALSE;
    if (nArg < argc && strcmp(argv[nArg], "-opener") == 0) {
        fOpener = TRUE;
        nArg++;
    } else if (nArg < argc && strcmp(argv[nArg], "-state") == 0) {
        fState = TRUE;
        nArg++;
    } else if (nArg < argc && strcmp(argv[nArg], "-text") == 0) {
        fText = TRUE;
        nArg++;
    }
    if (argc - nArg < 1 || argc - nArg > 2) {
        fprintf(stderr, "usage: zvmenu [-opener | -state | -text] COMMAND_ID [SECONDS]\n");
        return 1;
    }
    char* pEnd = NULL;
    unsigned long wId = strtoul(argv[nArg], &pEnd, 0);
    if (pEnd == argv[nArg] || *pEnd != '\0' || wId == 0 || wId > 0xFFFF) {
        fprintf(stderr, "zvmenu: \"%s\" is not a command id\n", argv[nArg]);
        return 1;
    }
    long nSeconds = argc - nArg > 1 ? strtol(argv[nArg + 1], NULL, 10) : 5;
    if (nSeconds <= 0)
        nSeconds = 5;
    const char* lpWhat = fOpener ? "the submenu holding entry" : "entry";

    // A submenu opens a moment after its entry was chosen: every shown menu is asked again
    // until one has the entry or the time is up. What the last round found is reported.
    DWORD dwStart = GetTickCount();
    int nShown = 0;
    ZVMENUQUERY q;
    ZeroMemory(&q, sizeof(q));
    for (;;) {
        HWND ahwnd[ZV_MAX_MENUS];
        nShown = FindShownMenus(ahwnd, ZV_MAX_MENUS);
        for (int i = 0; i < nShown; i++) {
            ZeroMemory(&q, sizeof(q));
            if (!QueryEntry(ahwnd[i], (UINT)wId, fOpener, &q))
                return 4;
            if (q.nResult == ZVMENU_FOUND) {
                printf("%ld %ld", (q.rc.left + q.rc.right) / 2, (q.rc.top + q.rc.bottom) / 2);
                if (fState)
                    printf(" %s %ld %ld %ld %ld",
                           (q.uState & (MF_GRAYED | MF_DISABLED)) ? "grayed" : "enabled",
                           q.rc.left, q.rc.top, q.rc.right, q.rc.bottom);
                if (fText)
                    printf(" %s", q.szText);
                printf("\n");
                return 0;
            }
        }
        if (GetTickCount() - dwStart >= (DWORD)nSeconds * 1000)
            break;
        Sleep(ZV_POLL_MS);
    }

    if (nShown == 0) {
        fprintf(stderr, "zvmenu: no popup menu shown within %ld s\n", nSeconds);
        return 2;
    }
    switch (q.nResult) {
    case ZVMENU_NO_ENTRY:
        fprintf(stderr, "zvmenu: none of the %d shown menus has %s %lu within %ld s "
                "(the last one, window %p, has %d entries)\n",
                nShown, lpWhat, wId, nSeconds, (void*)q.hwndMenu, q.nCount);
        return 3;
    case ZVMENU_NO_RECT:
        fprintf(stderr, "zvmenu: %s %lu (position %d) has no place on the screen\n",
                lpWhat, wId, q.nPos);
        return 3;
    default:
        fprintf(stderr, "zvmenu: the window %p no longer shows a menu\n", (void*)q.hwndMenu);
        return 4;
    }
}
