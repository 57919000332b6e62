// The shell properties server: a program the bar is starting asks the bar window, over raw
// DDE messages, for its description and working directory (from the record of its start).
#include "services/launch/launch.h"
#include "services/host/host.h"
#include <dde.h>
#include <string.h>

#define ZV_DDE_HEADER   4        // flags word, clipboard format word, then the text
#define ZV_DDE_DATAFLAGS 0x3000  // fResponse and fRelease; fAckReq clear
#define ZV_DDE_PARTNERS 16       // conversations open at once; the oldest goes first
#define ZV_DDE_ACK_MS   1000     // how long a partner may take over the initiate's answer
#define ZV_DDE_DROPPED  16       // partners that did not take it, remembered; the oldest goes

// The windows the bar acknowledged an initiate to: the only ones it answers. Any program on
// the desktop can post DDE messages naming any window, the bar's own included; answering the
// bar itself would loop or leak.
static HWND aPartners[ZV_DDE_PARTNERS];

static int FindPartner(HWND hwndClient)
{
    for (int i = 0; i < ZV_DDE_PARTNERS; i++)
        if (aPartners[i] != NULL && aPartners[i] == hwndClient)
            return i;
    return -1;
}

static void AddPartner(HWND hwndClient)
{
    if (FindPartner(hwndClient) >= 0)
        return;
    for (HWND& hwnd : aPartners) {
        if (hwnd == NULL || !IsWindow(hwnd)) {
            hwnd = hwndClient;
            return;
        }
    }
    memmove(&aPartners[0], &aPartners[1], sizeof(aPartners) - sizeof(aPartners[0]));
    aPartners[ZV_DDE_PARTNERS - 1] = hwndClient;
}

static BOOL IsPartner(HWND hwnd, HWND hwndClient)
{
    return hwndClient != hwnd && FindPartner(hwndClient) >= 0;
}

// Partners that did not take the initiate's answer in time: a program that sleeps inside it
// would hold the bar for as long as it liked. They get nothing more, and their process's
// start is let go.
static HWND aDropped[ZV_DDE_DROPPED];
static int iNextDropped;

static BOOL IsDropped(HWND hwndClient)
{
    for (HWND hwnd : aDropped)
        if (hwnd != NULL && hwnd == hwndClient)
            return TRUE;
    return FALSE;
}

static void DropPartner(HWND hwndClient)
{
    ZvTrace("dde: the partner window %p did not take the answer within %d ms: dropped",
            (void*)hwndClient, ZV_DDE_ACK_MS);
    int i = FindPartner(hwndClient);
    if (i >= 0)
        aPartners[i] = NULL;
    aDropped[iNextDropped] = hwndClient;
    iNextDropped = (iNextDropped + 1) % ZV_DDE_DROPPED;
    DWORD dwProcess = 0;
    if (GetWindowThreadProcessId(hwndClient, &dwProcess) && dwProcess != 0)
        LetGoOfStarts(dwProcess);
}

// Conversations the bar accepts. Only the first takes a wildcard application.
static const struct {
    LPCSTR lpApp;
    LPCSTR lpTopic;
    BOOL   fWildApp;
} NamePairs[] = {
    { "SHELL", "APPPROPERTIES", TRUE },
    { ZV_BAR_CLASS, ZV_BAR_CLASS, FALSE },
};

// Items that may be requested. No text: recognised but never answered (the icon). cbRoom is
// the documented value area, terminating zero included.
enum PROPTEXT { ZV_NO_TEXT, ZV_DESCRIPTION, ZV_WORKING_DIR };
static const struct {
    LPCSTR   lpItem;
    PROPTEXT text;
    SIZE_T   cbRoom;
} PropItems[] = {
    { "GETICON", ZV_NO_TEXT, 0 },
    { "GETDESCRIPTION", ZV_DESCRIPTION, 33 },
    { "GETWORKINGDIR", ZV_WORKING_DIR, 131 },
};

static DWORD ProcessOf(HWND hwnd)
{
    DWORD dwProcess = 0;
    GetWindowThreadProcessId(hwnd, &dwProcess);
    return dwProcess;
}

static void AnswerInitiate(HWND hwnd, HWND hwndClient, ATOM aApp, ATOM aTopic)
{
    if (hwndClient == hwnd || !IsWindow(hwndClient) || IsDropped(hwndClient) || !IsStartKept())
        return;
    for (const auto& pair : NamePairs) {
        ATOM aPairApp = GlobalAddAtomA(pair.lpApp);
        ATOM aPairTopic = GlobalAddAtomA(pair.lpTopic);
        BOOL fApp = aApp == aPairApp || (aApp == 0 && pair.fWildApp);
        BOOL fTopic = aTopic == 0 || aTopic == aPairTopic;
        if (fApp && fTopic) {
            // Sent, not posted: the partner collects acknowledgements inside its own send.
            // The atoms now belong to the partner, also when it does not take the answer in
            // time (it may yet). A partner that does not is dropped.
            AddPartner(hwndClient);
            DWORD_PTR dwResult = 0;
            if (!SendMessageTimeoutA(hwndClient, WM_DDE_ACK, (WPARAM)hwnd,
                                     MAKELPARAM(aPairApp, aPairTopic), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                     ZV_DDE_ACK_MS, &dwResult)) {
                DropPartner(hwndClient);
                return;
            }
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

// Answered from the record of the asking window's own start, else of the newest start still
// kept, else of the newest start (a conversation may go on after its start was let go). The
// requested format is not looked at: answers are always text.
static void AnswerRequest(HWND hwnd, HWND hwndClient, ATOM aItem)
{
    if (aItem == 0)
        return;
    for (const auto& item : PropItems) {
        if (aItem != GlobalFindAtomA(item.lpItem))
            continue;
        if (item.text == ZV_NO_TEXT)
            return;
        const STARTRECORD* lpStart = FindStartFor(ProcessOf(hwndClient));
        const char* lpText = "";
        size_t cchMax = 1;
        if (lpStart != NULL) {
            lpText = item.text == ZV_DESCRIPTION ? lpStart->szDescription : lpStart->szDir;
            cchMax = ZV_LAUNCH_TEXT;
        }
        PostTextData(hwnd, hwndClient, aItem, lpText, cchMax, item.cbRoom);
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

void ResetShellPropertiesServer(void)
{
    ZeroMemory(aPartners, sizeof(aPartners));
    ZeroMemory(aDropped, sizeof(aDropped));
    iNextDropped = 0;
}

// The bar window's procedure passes its DDE messages here; there is no result (always 0).
// Only the initiate may come from anyone; the rest is answered to partners only.
LRESULT ShellPropertiesServer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwndClient = (HWND)wParam;
    switch (msg) {
    case WM_DDE_INITIATE:
        AnswerInitiate(hwnd, hwndClient, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DDE_REQUEST:
        if (IsPartner(hwnd, hwndClient))
            AnswerRequest(hwnd, hwndClient, HIWORD(lParam));
        break;
    case WM_DDE_DATA:
        // From anyone else the lParam is not known to be a block at all: left untouched.
        if (IsPartner(hwnd, hwndClient))
            RefuseData(hwnd, hwndClient, lParam);
        break;
    case WM_DDE_TERMINATE:
        // Answered once, for a conversation that exists. Posted, as every DDE message but the
        // initiate's answer: a client library waits for a posted terminate and would hang
        // until its time-out on a sent one.
        if (IsPartner(hwnd, hwndClient)) {
            aPartners[FindPartner(hwndClient)] = NULL;
            PostMessageA(hwndClient, WM_DDE_TERMINATE, (WPARAM)hwnd, 0);
        }
        break;
    default:
        break;
    }
    return 0;
}
