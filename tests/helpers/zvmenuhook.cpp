// zvmenuhook.dll: the half of zvmenu.exe that runs inside the process showing a popup menu.
// Wine keeps a menu's items in the memory of the process that made it, and the menu functions
// refuse another process's menu (GetMenuItemCount returns -1), so the menu is read here, on
// the thread that tracks it, and the answer goes back through the asker's file mapping.
#include <stdio.h>

#include "zvmenu.h"

#ifndef MN_GETHMENU
#define MN_GETHMENU 0x01E1
#endif

#define ZV_MENU_DEPTH 8    // submenus within submenus looked into, at the most

static UINT g_msgQuery;

// TRUE when hMenu or one of its submenus has an entry with command id wId.
static BOOL MenuHolds(HMENU hMenu, UINT wId, int nDepth)
{
    int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; i++) {
        HMENU hSub = GetSubMenu(hMenu, i);
        if (hSub != NULL) {
            if (nDepth > 0 && MenuHolds(hSub, wId, nDepth - 1))
                return TRUE;
        } else if (GetMenuItemID(hMenu, i) == wId) {
            return TRUE;
        }
    }
    return FALSE;
}

// The position of the entry asked for: the command itself, or the entry whose submenu holds it.
static int FindEntry(HMENU hMenu, int nCount, UINT wId, BOOL fOpener)
{
    for (int i = 0; i < nCount; i++) {
        HMENU hSub = GetSubMenu(hMenu, i);
        if (fOpener ? hSub != NULL && MenuHolds(hSub, wId, ZV_MENU_DEPTH)
                    : hSub == NULL && GetMenuItemID(hMenu, i) == wId)
            return i;
    }
    return -1;
}

static void AnswerQuery(HWND hwnd, DWORD dwAskerPid)
{
    char szName[64];
    snprintf(szName, sizeof(szName), ZVMENU_MAPPING_FMT, (unsigned long)dwAskerPid);
    HANDLE hMapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, szName);
    if (hMapping == NULL)
        return;
    ZVMENUQUERY* pq = (ZVMENUQUERY*)MapViewOfFile(hMapping, FILE_MAP_READ | FILE_MAP_WRITE,
                                                  0, 0, sizeof(ZVMENUQUERY));
    if (pq == NULL) {
        CloseHandle(hMapping);
        return;
    }
    if (pq->hwndMenu == hwnd && pq->nResult == ZVMENU_PENDING) {
        LONG nResult = ZVMENU_NO_MENU;
        HMENU hMenu = (HMENU)SendMessageA(hwnd, MN_GETHMENU, 0, 0);
        pq->nPos = -1;
        pq->nCount = 0;
        if (hMenu != NULL) {
            nResult = ZVMENU_NO_ENTRY;
            pq->nCount = GetMenuItemCount(hMenu);
            pq->nPos = FindEntry(hMenu, pq->nCount, pq->wId, pq->fOpener != 0);
        }
        // For a popup menu the window may be NULL: the menu's own window is found.
        if (pq->nPos >= 0) {
            pq->uState = GetMenuState(hMenu, (UINT)pq->nPos, MF_BYPOSITION);
            GetMenuStringA(hMenu, (UINT)pq->nPos, pq->szText, sizeof(pq->szText), MF_BYPOSITION);
            pq->szText[sizeof(pq->szText) - 1] = '\0';
            nResult = ZVMENU_NO_RECT;
            if (GetMenuItemRect(NULL, hMenu, (UINT)pq->nPos, &pq->rc) && !IsRectEmpty(&pq->rc))
                nResult = ZVMENU_FOUND;
        }
        InterlockedExchange(&pq->nResult, nResult);
    }
    UnmapViewOfFile(pq);
    CloseHandle(hMapping);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK ZvMenuCallWndProc(int nCode, WPARAM wParam,
                                                                   LPARAM lParam)
{
    if (nCode == HC_ACTION) {
        if (g_msgQuery == 0)
            g_msgQuery = RegisterWindowMessageA(ZVMENU_QUERY_MSG);
        const CWPSTRUCT* pcwp = (const CWPSTRUCT*)lParam;
        if (pcwp != NULL && pcwp->message == g_msgQuery && g_msgQuery != 0)
            AnswerQuery(pcwp->hwnd, (DWORD)pcwp->wParam);
    }
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}
