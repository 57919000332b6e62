// zvdrophook.dll: the half of zvdrop.exe that runs inside the bar's process. A drop block is
// global memory of the process that gets WM_DROPFILES, so it is made here, on the bar's
// thread, from the request in the asker's file mapping, and posted to the bar.
#include "zvdrop.h"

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
        size_t cbNames = cchNames * sizeof(WCHAR);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + cbNames);
        DROPFILES* pdf = h ? (DROPFILES*)GlobalLock(h) : NULL;
        if (pdf != NULL) {
            pdf->pFiles = sizeof(DROPFILES);
            pdf->pt = pr->pt;
            pdf->fNC = FALSE;
            pdf->fWide = TRUE;
            memcpy((char*)pdf + sizeof(DROPFILES), pr->szNames, cbNames);
            GlobalUnlock(h);
            if (PostMessageA(hwnd, WM_DROPFILES, (WPARAM)h, 0))
                InterlockedExchange(&pr->nDone, 1);
        }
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
