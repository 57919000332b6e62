// The bar window's procedure: what each message and command leads to.
#include "core/core.h"
#include "items/items.h"
#include "ui/ui.h"
#include "tasks/tasks.h"
#include "resource.h"
#include <string.h>
#include <shellapi.h>

typedef void (WINAPI *GETHISTPROC)(LPSTR);

static void OnClose(HWND hwnd)
{
    SaveItems();
    KillTimer(hwnd, ZV_BAR_TIMER);
    NotifyAdjustMinMax(0);
    DeleteTabObjects();
    SaveAndClearSection();
}

// The module's hook saw a program start: take its name for the history.
static void OnHistoryNotify(void)
{
    GETHISTPROC lpfn = (GETHISTPROC)(void*)GetProcAddress(App.hModule, "GetHistFilename");
    if (lpfn == NULL)
        return;
    char szFile[256];
    szFile[0] = '\0';
    lpfn(szFile);
    szFile[sizeof(szFile) - 1] = '\0';
    if (strstr(szFile, ".exe") != NULL || strstr(szFile, ".EXE") != NULL)
        AddHistoryItem(szFile, "");
}

static void OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DrawRaisedFrame(hdc, &rc);
    if (App.hbmLogoSmall != NULL) {
        BITMAP bm;
        GetObjectA(App.hbmLogoSmall, sizeof(bm), &bm);
        int x = (IsTabAreaShown() && !Settings.fPlaceLeftSide) ? GetTabWidth() + 1 : 1;
        HDC hdcMem = CreateCompatibleDC(hdc);
        HGDIOBJ hbmOld = SelectObject(hdcMem, App.hbmLogoSmall);
        BitBlt(hdc, x, 1, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0, SRCCOPY);
        SelectObject(hdcMem, hbmOld);
        DeleteDC(hdcMem);
    }
    EndPaint(hwnd, &ps);
}

static void OnLeftButtonDown(HWND hwnd)
{
    if (Settings.wCurrentSection == ZV_TASK_SECTION)
        BuildTaskList();
    SetFocus(hwnd);
    // The drag begins once this press has had its default handling.
    PostMessageA(hwnd, WM_COMMAND, IDM_BEGINDRAG, 0);
}

static void OnCommand(HWND hwnd, WORD wCmd)
{
    switch (wCmd) {
    case IDM_EXIT:       PostMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case IDM_BEGINDRAG:  BeginBarDrag(); break;
    case IDM_REBUILD:    ResetItems(); LayoutItems(); RepaintBar(); break;
    case IDM_SECTION1:
    case IDM_SECTION2:
    case IDM_SECTION3:
    case IDM_SECTION4:
    case IDM_HISTORY:    SwitchSection((WORD)(wCmd - IDM_SECTION1)); break;
    case IDM_TASKS:      SwitchSection(ZV_TASK_SECTION); break;
    case IDM_HISTNOTIFY: OnHistoryNotify(); break;
    case IDM_ASKMINMAX:  NotifyAdjustMinMax(Settings.fAdjustMinMax ? 1 : 0); break;
    default:             break;
    }
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        DragAcceptFiles(hwnd, TRUE);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        PlaceTabs();
        return 0;
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_CLOSE:
        OnClose(hwnd);
        break;
    case WM_QUERYENDSESSION:
        SaveItems();
        WriteSettings();
        break;
    case WM_ENDSESSION:
        if (wParam)
            SaveAndClearSection();
        break;
    case WM_DRAWITEM:
        DrawItemButton((const DRAWITEMSTRUCT*)lParam);
        return 0;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        FilterBarPosition((WINDOWPOS*)lParam);
        break;
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam));
        break;
    case WM_TIMER:
        return 0;
    case WM_MOUSEMOVE:
        StepBarDrag();
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(hwnd);
        break;
    case WM_LBUTTONUP:
        EndBarDrag();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
