/* A test add-in that writes every call it gets, with its arguments, to the file named by the
 * environment variable ZV_ADDIN_LOG (one line per call: "<module> <entry point> <arguments>").
 * What it answers comes from the item's parameter text, blank-separated key=value words:
 *   init=N        KPXInit returns N                 timer=N   wants the timer every N ticks
 *   menus=N       KPXGetMenuCount returns N          blank=I   menu entry I is empty
 *   props=N       init block value 2                 size=N    init block value 3
 *   click=N       KPXCommand's result for a click    tick=N    its result for the timer
 *   paint=RRGGBB  KPXPaint fills the rectangle       long=1    texts fill the whole buffer,
 *                                                              unterminated
 *   leave=1       KPXPaint leaves a pen and a brush of its own selected in the DC
 *   fault=WHERE:KIND  faults in WHERE (init, paint, command, timer, menu, title, terminate)
 *                     with KIND (av: access violation, div: divide by zero, stack: overflow)
 * Built in variants: REC_PARTIAL exports only KPXInit, KPXCommand and KPXGetMenuCount;
 * REC_NOINIT exports everything but KPXInit; REC_EXPLAIN_FAULT faults in KPXGetExplainMsg. */
#define KPX_ADDIN
#include "kit/kpx.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static HINSTANCE hInst;
static char szParam[512];
static char szFault[32];

BOOL WINAPI DllMain(HINSTANCE hinst, DWORD dwReason, LPVOID lpReserved)
{
    (void)lpReserved;
    if (dwReason == DLL_PROCESS_ATTACH)
        hInst = hinst;
    return TRUE;
}

static void Log(const char* lpFormat, ...)
{
    char szFile[MAX_PATH], szName[MAX_PATH], szLine[1024];
    if (GetEnvironmentVariableA("ZV_ADDIN_LOG", szFile, sizeof(szFile)) == 0)
        return;
    GetModuleFileNameA(hInst, szName, sizeof(szName));
    const char* lpName = strrchr(szName, '\\') ? strrchr(szName, '\\') + 1 : szName;
    int n = snprintf(szLine, sizeof(szLine), "%s ", lpName);
    va_list args;
    va_start(args, lpFormat);
    n += vsnprintf(szLine + n, sizeof(szLine) - n, lpFormat, args);
    va_end(args);
    if (n > (int)sizeof(szLine) - 3)
        n = (int)sizeof(szLine) - 3;
    szLine[n++] = '\r';
    szLine[n++] = '\n';
    HANDLE h = CreateFileA(szFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD dw;
    WriteFile(h, szLine, (DWORD)n, &dw, NULL);
    CloseHandle(h);
}

/* The value of key=... in the parameter text, or the default. */
static long Value(const char* lpKey, long lDefault)
{
    size_t cch = strlen(lpKey);
    for (const char* p = szParam; (p = strstr(p, lpKey)) != NULL; p += cch) {
        if ((p == szParam || p[-1] == ' ') && p[cch] == '=')
            return strtol(p + cch + 1, NULL, 0);
    }
    return lDefault;
}

static volatile int nZero = 0;
static volatile int nSeven = 7;
static volatile int nStop = -1;

static int Recurse(volatile char* lpUp, int n)
{
    volatile char sz[1024];
    sz[0] = (char)n;
    sz[1] = lpUp != NULL ? lpUp[0] : 0;
    if (n == nStop)
        return sz[1];
    return Recurse(sz, n + 1) + sz[0];
}

static void FaultIf(const char* lpWhere)
{
    size_t cch = strlen(lpWhere);
    if (strncmp(szFault, lpWhere, cch) != 0 || szFault[cch] != ':')
        return;
    const char* lpKind = szFault + cch + 1;
    Log("fault %s", lpKind);
    if (strcmp(lpKind, "av") == 0) {
        volatile int* volatile lp = (int*)16;
        *lp = 1;
    } else if (strcmp(lpKind, "div") == 0) {
        volatile int n = nSeven / nZero;     /* 1 / x is compiled without a division */
        (void)n;
    } else if (strcmp(lpKind, "stack") == 0) {
        Recurse(NULL, 0);
    }
}

#ifndef REC_PARTIAL
static void FillText(LPSTR lpBuffer, int cb, const char* lpText)
{
    if (Value("long", 0)) {
        memset(lpBuffer, 'x', cb);     /* no end at all */
        return;
    }
    lstrcpynA(lpBuffer, lpText, cb);
}
#endif

#ifndef REC_NOINIT
LONG KPX_CALL KPXInit(KPXINITBLOCK* lpInit, LPCSTR lpParam, HWND hwndBar, HWND hwndButton,
                      DWORD dwCountry)
{
    lstrcpynA(szParam, lpParam ? lpParam : "", sizeof(szParam));
    const char* lpFault = strstr(szParam, "fault=");
    szFault[0] = '\0';
    if (lpFault != NULL) {
        lstrcpynA(szFault, lpFault + 6, sizeof(szFault));
        char* lpEnd = strchr(szFault, ' ');
        if (lpEnd)
            *lpEnd = '\0';
    }
    Log("KPXInit block=%d,%d,%d,%d param=%s bar=%d button=%d country=%lu",
        (int)lpInit->lWantTimer, (int)lpInit->lTimerTicks, (int)lpInit->lMenuFlags,
        (int)lpInit->lSizeFlags, szParam, hwndBar != NULL && IsWindow(hwndBar),
        hwndButton != NULL && IsWindow(hwndButton), (unsigned long)dwCountry);
    FaultIf("init");
    if (Value("timer", 0) != 0) {
        lpInit->lWantTimer = 1;
        lpInit->lTimerTicks = Value("timer", 0);
    }
    lpInit->lMenuFlags = Value("props", 0);
    lpInit->lSizeFlags = Value("size", 0);
    return Value("init", 0);
}
#endif

LONG KPX_CALL KPXCommand(UINT uCommand, LPARAM lParam)
{
    if (uCommand == KPX_CMD_DROP)
        Log("KPXCommand 1 %s", lParam ? (const char*)lParam : "(null)");
    else
        Log("KPXCommand %u %ld", uCommand, (long)lParam);
    FaultIf(uCommand == KPX_CMD_TIMER ? "timer" : "command");
    if (uCommand == KPX_CMD_CLICK)
        return Value("click", 0);
    if (uCommand == KPX_CMD_TIMER)
        return Value("tick", 0);
    return 0;
}

UINT KPX_CALL KPXGetMenuCount(void)
{
    Log("KPXGetMenuCount");
    return (UINT)Value("menus", 0);
}

#ifndef REC_PARTIAL
void KPX_CALL KPXTerminate(void)
{
    Log("KPXTerminate");
    FaultIf("terminate");
}

void KPX_CALL KPXGetMenuString(UINT uIndex, LPSTR lpBuffer)
{
    Log("KPXGetMenuString %u first=%d", uIndex, lpBuffer[0]);
    FaultIf("menu");
    if ((long)uIndex == Value("blank", -1))
        return;
    char sz[32];
    snprintf(sz, sizeof(sz), "Entry %u", uIndex);
    FillText(lpBuffer, KPX_MENU_TEXT_BUFFER, sz);
}

void KPX_CALL KPXPaint(HDC hdc, const RECT* lprc, BOOL fPressed)
{
    Log("KPXPaint %ld,%ld,%ld,%ld pressed=%d", lprc->left, lprc->top, lprc->right, lprc->bottom,
        fPressed);
    FaultIf("paint");
    if (Value("leave", 0)) {
        /* A careless add-in: objects of its own left selected in the bar's DC. */
        SelectObject(hdc, CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
        SelectObject(hdc, CreateSolidBrush(RGB(4, 5, 6)));
    }
    long lColour = Value("paint", -1);
    if (lColour >= 0) {
        HBRUSH hbr = CreateSolidBrush(RGB((lColour >> 16) & 0xFF, (lColour >> 8) & 0xFF,
                                          lColour & 0xFF));
        FillRect(hdc, lprc, hbr);
        DeleteObject(hbr);
    }
}

void KPX_CALL KPXGetTitle(LPSTR lpBuffer)
{
    Log("KPXGetTitle");
    FaultIf("title");
    FillText(lpBuffer, KPX_TEXT_BUFFER, "Recorder title");
}

void KPX_CALL KPXGetExplainMsg(LPSTR lpBuffer)
{
    Log("KPXGetExplainMsg");
#ifdef REC_EXPLAIN_FAULT
    volatile int* volatile lp = (int*)16;
    *lp = 1;
#endif
    FillText(lpBuffer, KPX_TEXT_BUFFER, "Records every call it gets.");
}
#endif
