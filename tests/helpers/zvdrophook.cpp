// zvdrophook.dll: the half of zvdrop.exe that runs inside the bar's process. The bar takes
// drops through its OLE drop targets, which live in its process: here, on the bar's thread,
// the request in the asker's file mapping is dragged onto the bar's window under the drop
// point and let go, as the system's drag loop does.
#include "zvdrop.h"
#include "zvdropdata.h"

#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

static UINT g_msgQuery;

static void Drop(HWND hwnd, DWORD dwAskerPid)
{
    char szName[64];
    snprintf(szName, sizeof(szName), ZVDROP_MAPPING_FMT, (unsigned long)dwAskerPid);
    HANDLE hMapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, szName);
    if (hMapping == NULL)
        return;
    ZVDROPREQUEST* pr = (ZVDROPREQUEST*)MapViewOfFile(hMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                                      sizeof(ZVDROPREQUEST));
    if (pr != NULL) {
        size_t cchNames = 0;
        while (cchNames + 1 < ZVDROP_NAMES && (pr->szNames[cchNames] != L'\0' || pr->szNames[cchNames + 1] != L'\0'))
            cchNames++;
        cchNames = cchNames + 2 <= ZVDROP_NAMES ? cchNames + 2 : ZVDROP_NAMES;
        ZvDropData data(pr->szNames, cchNames * sizeof(WCHAR), TRUE);
        // The window the system's drag would find under the point (a button, or the bar).
        HWND hwndUnder = ChildWindowFromPointEx(hwnd, pr->pt, CWP_SKIPINVISIBLE);
        POINT ptScreen = pr->pt;
        ClientToScreen(hwnd, &ptScreen);
        LONG nEffect = ZvDragAndDrop(hwndUnder != NULL ? hwndUnder : hwnd, ptScreen, &data);
        if (nEffect > 0)
            InterlockedExchange(&pr->nDone, 1);
        UnmapViewOfFile(pr);
    }
    CloseHandle(hMapping);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK ZvDropCallWndProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION) {
        if (g_msgQuery == 0)
            g_msgQuery = RegisterWindowMessageA(ZVDROP_QUERY_MSG);
        const CWPSTRUCT* pcwp = (const CWPSTRUCT*)lParam;
        if (pcwp != NULL && pcwp->message == g_msgQuery && g_msgQuery != 0)
            Drop(pcwp->hwnd, (DWORD)pcwp->wParam);
    }
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}
