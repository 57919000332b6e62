// The shell properties server: a program the bar is starting asks the bar window, over raw
// DDE messages, for its description and working directory (taken from the last launch).
#include "launch/launch.h"
#include "core/core.h"
#include <dde.h>
#include <string.h>

#define ZV_DDE_HEADER   4        // flags word, clipboard format word, then the text
#define ZV_DDE_DATAFLAGS 0x3000  // fResponse and fRelease; fAckReq clear

// Conversations the bar accepts. Only the first takes a wildcard application.
static const struct {
    LPCSTR lpApp;
    LPCSTR lpTopic;
    BOOL   fWildApp;
} NamePairs[] = {
    { "SHELL", "APPPROPERTIES", TRUE },
    { ZV_BAR_CLASS, ZV_BAR_CLASS, FALSE },
};

// Items that may be requested. A NULL text: recognised but never answered (the icon).
// cbRoom is the documented value area, terminating zero included.
static const struct {
    LPCSTR      lpItem;
    const char* lpText;
    size_t      cchMax;
    SIZE_T      cbRoom;
} PropItems[] = {
    { "GETICON", NULL, 0, 0 },
    { "GETDESCRIPTION", LastLaunch.szDescription, sizeof(LastLaunch.szDescription), 33 },
    { "GETWORKINGDIR", LastLaunch.szDir, sizeof(LastLaunch.szDir), 131 },
};

static void AnswerInitiate(HWND hwnd, HWND hwndClient, ATOM aApp, ATOM aTopic)
{
    if (!LastLaunch.fLaunching)
        return;
    for (const auto& pair : NamePairs) {
        ATOM aPairApp = GlobalAddAtomA(pair.lpApp);
        ATOM aPairTopic = GlobalAddAtomA(pair.lpTopic);
        BOOL fApp = aApp == aPairApp || (aApp == 0 && pair.fWildApp);
        BOOL fTopic = aTopic == 0 || aTopic == aPairTopic;
        if (fApp && fTopic) {
            // Sent, not posted: the partner collects acknowledgements inside its own send.
            // The atoms now belong to the partner.
            SendMessageA(hwndClient, WM_DDE_ACK, (WPARAM)hwnd, MAKELPARAM(aPairApp, aPairTopic));
        } else {
            GlobalDeleteAtom(aPairApp);
            GlobalDeleteAtom(aPairTopic);
        }
    }
}

static void PostTextData(HWND hwnd, HWND hwndClient, ATOM aItem, const char* lpText, size_t cchMax,
                         SIZE_T cbRoom)
{
    size_t cch = strnlen(lpText, cchMax - 1);
    // A text longer than the documented block gets a block made to fit it, never a cut text.
    SIZE_T cbValue = cch + 1 > cbRoom ? cch + 1 : cbRoom;
    HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, ZV_DDE_HEADER + cbValue);
    BYTE* lpData = hData != NULL ? (BYTE*)GlobalLock(hData) : NULL;
    if (lpData == NULL) {
        if (hData != NULL)
            GlobalFree(hData);
        WarningBeep();
        return;
    }
    WORD wFlags = ZV_DDE_DATAFLAGS;
    WORD wFormat = CF_TEXT;
    memcpy(lpData, &wFlags, sizeof(wFlags));
    memcpy(lpData + 2, &wFormat, sizeof(wFormat));
    memcpy(lpData + ZV_DDE_HEADER, lpText, cch);    // the zeroed block terminates it
    GlobalUnlock(hData);

    // The partner frees the block (fRelease) and the item atom once it has the data.
    LPARAM lParam = PackDDElParam(WM_DDE_DATA, (UINT_PTR)hData, aItem);
    if (!PostMessageA(hwndClient, WM_DDE_DATA, (WPARAM)hwnd, lParam)) {
        FreeDDElParam(WM_DDE_DATA, lParam);
        GlobalFree(hData);
    }
}

// Answered from the record of this moment, launch in progress or not. The requested
// format is not looked at: answers are always text.
static void AnswerRequest(HWND hwnd, HWND hwndClient, ATOM aItem)
{
    if (aItem == 0)
        return;
    for (const auto& item : PropItems) {
        if (aItem != GlobalFindAtomA(item.lpItem))
            continue;
        if (item.lpText != NULL)
            PostTextData(hwnd, hwndClient, aItem, item.lpText, item.cchMax, item.cbRoom);
        return;
    }
}

// Data is refused unread: a negative acknowledgement (status 0) naming its item.
static void RefuseData(HWND hwnd, HWND hwndClient, LPARAM lParam)
{
    UINT_PTR uiData = 0;
    UINT_PTR uiItem = 0;
    UnpackDDElParam(WM_DDE_DATA, lParam, &uiData, &uiItem);
    FreeDDElParam(WM_DDE_DATA, lParam);
    LPARAM lAck = PackDDElParam(WM_DDE_ACK, 0, uiItem);
    if (!PostMessageA(hwndClient, WM_DDE_ACK, (WPARAM)hwnd, lAck))
        FreeDDElParam(WM_DDE_ACK, lAck);
}

// The bar window's procedure passes its DDE messages here; there is no result (always 0).
LRESULT ShellPropertiesServer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwndClient = (HWND)wParam;
    switch (msg) {
    case WM_DDE_INITIATE:
        AnswerInitiate(hwnd, hwndClient, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DDE_REQUEST:
        AnswerRequest(hwnd, hwndClient, HIWORD(lParam));
        break;
    case WM_DDE_DATA:
        RefuseData(hwnd, hwndClient, lParam);
        break;
    case WM_DDE_TERMINATE:
        // Posted, as every DDE message but the initiate's answer: a client library waits for
        // a posted terminate and would hang until its time-out on a sent one.
        PostMessageA(hwndClient, WM_DDE_TERMINATE, (WPARAM)hwnd, 0);
        break;
    default:
        break;
    }
    return 0;
}
