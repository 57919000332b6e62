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
 *   overrun=WHERE:N   writes N bytes into the buffer of WHERE, whatever its size: menu, title,
 *                     explain (the texts), init (the init block), param (the parameter text),
 *                     paint (the icon rectangle), drop (from the end of the dropped names on)
 *   box=1         a click or a timer tick shows a message box "Recorder box" and waits for it
 *   sleep=MS      a click or a timer tick sleeps MS milliseconds
 *   leak=N        a timer tick makes N pens and never deletes them
 *   churn=N       a timer tick makes N pens and deletes them again
 *   unload=1      a click unloads the add-in's own module and returns into it
 *   unload=2      a click jumps into FreeLibrary with the add-in's own module, which then
 *                 returns straight to the bar: the call ends cleanly, in a module now gone
 * Built in variants: REC_PARTIAL exports only KPXInit, KPXCommand and KPXGetMenuCount;
 * REC_NOINIT exports everything but KPXInit; REC_EXPLAIN_FAULT faults in KPXGetExplainMsg;
 * REC_EXPLAIN_OVERRUN writes past the end of KPXGetExplainMsg's buffer (no parameter text
 * reaches a module asked for its description before it is loaded for an item); REC_NEEDS_DEP
 * imports from zvdep.dll, so it loads only where the loader finds that library. */
#define KPX_ADDIN
#include "kit/kpx.h"
#include <stdio.h>
#include <stdlib.h>
#ifdef REC_NEEDS_DEP
__declspec(dllimport) int ZvDepAnswer(void);
#endif
#include <string.h>

HINSTANCE hRecInstance;         /* the stub below reads it */
LONG lRecTailUnload;            /* unload=2 */
static char szParam[512];
static char szFault[32];
static char szOverrun[32];

BOOL WINAPI DllMain(HINSTANCE hinst, DWORD dwReason, LPVOID lpReserved)
{
    (void)lpReserved;
    if (dwReason == DLL_PROCESS_ATTACH)
        hRecInstance = hinst;
    return TRUE;
}

static void Log(const char* lpFormat, ...)
{
    char szFile[MAX_PATH], szName[MAX_PATH], szLine[1024];
    if (GetEnvironmentVariableA("ZV_ADDIN_LOG", szFile, sizeof(szFile)) == 0)
        return;
    GetModuleFileNameA(hRecInstance, szName, sizeof(szName));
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

#ifndef REC_NOINIT
/* The word after "key=" up to the next blank, into lpValue (cb bytes); empty when none. */
static void Word(const char* lpKey, char* lpValue, size_t cb)
{
    lpValue[0] = '\0';
    const char* p = strstr(szParam, lpKey);
    if (p == NULL)
        return;
    lstrcpynA(lpValue, p + strlen(lpKey), (int)cb);
    char* lpEnd = strchr(lpValue, ' ');
    if (lpEnd)
        *lpEnd = '\0';
}
#endif

/* overrun=WHERE:N: N bytes written from lp on, whatever the buffer's size. */
static int OverrunIf(const char* lpWhere, void* lp)
{
    size_t cch = strlen(lpWhere);
    if (strncmp(szOverrun, lpWhere, cch) != 0 || szOverrun[cch] != ':')
        return 0;
    long n = strtol(szOverrun + cch + 1, NULL, 0);
    Log("overrun %s %ld", lpWhere, n);
    memset(lp, 'o', (size_t)n);
    return 1;
}

/* What a click or a tick does besides being logged: sleep=, box=. */
static void Dawdle(void)
{
    long lMs = Value("sleep", 0);
    if (lMs > 0)
        Sleep((DWORD)lMs);
    if (Value("box", 0)) {
        Log("box");
        MessageBoxA(NULL, "The recorder add-in waits for this box.", "Recorder box", MB_OK);
        Log("box closed");
    }
}

static void MakePens(long n, int fKeep)
{
    for (long i = 0; i < n; i++) {
        HPEN hpen = CreatePen(PS_SOLID, 1, RGB(i & 0xFF, 1, 2));
        if (!fKeep && hpen != NULL)
            DeleteObject(hpen);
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
    Word("fault=", szFault, sizeof(szFault));
    Word("overrun=", szOverrun, sizeof(szOverrun));
    lRecTailUnload = Value("unload", 0) == 2;
    Log("KPXInit block=%d,%d,%d,%d param=%s bar=%d button=%d country=%lu",
        (int)lpInit->lWantTimer, (int)lpInit->lTimerTicks, (int)lpInit->lMenuFlags,
        (int)lpInit->lSizeFlags, szParam, hwndBar != NULL && IsWindow(hwndBar),
        hwndButton != NULL && IsWindow(hwndButton), (unsigned long)dwCountry);
    FaultIf("init");
#ifdef REC_NEEDS_DEP
    if (ZvDepAnswer() != 42)
        return 1;
#endif
    if (OverrunIf("init", lpInit) || OverrunIf("param", (void*)lpParam))
        return 0;
    if (Value("timer", 0) != 0) {
        lpInit->lWantTimer = 1;
        lpInit->lTimerTicks = Value("timer", 0);
    }
    lpInit->lMenuFlags = Value("props", 0);
    lpInit->lSizeFlags = Value("size", 0);
    return Value("init", 0);
}
#endif

/* KPXCommand is the stub below; this is what it goes on to. */
LONG KPX_CALL RecCommand(UINT uCommand, LPARAM lParam)
{
    if (uCommand == KPX_CMD_DROP)
        Log("KPXCommand 1 %s", lParam ? (const char*)lParam : "(null)");
    else
        Log("KPXCommand %u %ld", uCommand, (long)lParam);
    FaultIf(uCommand == KPX_CMD_TIMER ? "timer" : "command");
    if (uCommand == KPX_CMD_DROP && lParam != 0)
        OverrunIf("drop", (char*)lParam + strlen((const char*)lParam));
    if (uCommand == KPX_CMD_CLICK && Value("unload", 0) == 1) {
        Log("unload");
        FreeLibrary(hRecInstance);
        return 0;   /* never reached: this code went with the module */
    }
    if (uCommand == KPX_CMD_CLICK || uCommand == KPX_CMD_TIMER)
        Dawdle();
    if (uCommand == KPX_CMD_TIMER) {
        MakePens(Value("leak", 0), 1);
        MakePens(Value("churn", 0), 0);
    }
    if (uCommand == KPX_CMD_CLICK)
        return Value("click", 0);
    if (uCommand == KPX_CMD_TIMER)
        return Value("tick", 0);
    return 0;
}

void RecLogTailUnload(void)
{
    Log("unload tail");
}

/* The exported KPXCommand. With unload=2 a click puts the module's handle where the first
   argument was and jumps to FreeLibrary, which removes one argument and returns to the bar
   (whose call boundary puts its stack pointer back); anything else goes to RecCommand. */
__asm__(".text\n"
        ".globl _KPXCommand@8\n"
        "_KPXCommand@8:\n"
        "    cmpl    $0, _lRecTailUnload\n"
        "    je      _RecCommand@8\n"
        "    cmpl    $0, 4(%esp)\n"
        "    jne     _RecCommand@8\n"
        "    call    _RecLogTailUnload\n"
        "    movl    _hRecInstance, %eax\n"
        "    movl    %eax, 4(%esp)\n"
        "    jmp     *__imp__FreeLibrary@4\n"
        ".section .drectve\n"
        "    .ascii \" -export:\\\"KPXCommand@8\\\"\"\n"
        ".text\n");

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
    if (OverrunIf("menu", lpBuffer))
        return;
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
    OverrunIf("paint", (void*)lprc);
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
    if (OverrunIf("title", lpBuffer))
        return;
    FillText(lpBuffer, KPX_TEXT_BUFFER, "Recorder title");
}

void KPX_CALL KPXGetExplainMsg(LPSTR lpBuffer)
{
    Log("KPXGetExplainMsg");
#ifdef REC_EXPLAIN_FAULT
    volatile int* volatile lp = (int*)16;
    *lp = 1;
#endif
#ifdef REC_EXPLAIN_OVERRUN
    lstrcpynA(szOverrun, "explain:5200", sizeof(szOverrun));
#endif
    if (OverrunIf("explain", lpBuffer))
        return;
    FillText(lpBuffer, KPX_TEXT_BUFFER, "Records every call it gets.");
}
#endif
