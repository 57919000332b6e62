/* meter.kpx: memory and processor load on the bar, as two bars (memory on the left, the
 * processor on the right) measured every 2 seconds; a click measures at once. Its title gives
 * the figures. English or Japanese by the country code. */
#define KPX_ADDIN
#include "kit/kpx.h"
#include "samples/kpxtext.h"
#include <stdio.h>

static HWND hwndButton;
static BOOL fJapanese;
static MEMORYSTATUSEX msLast;
static ULONGLONG ullIdlePrev, ullTotalPrev;
static UINT uCpu;          /* percent busy since the previous measurement */

static BOOL IsJapanese(void)
{
    return hwndButton != NULL ? fJapanese : PRIMARYLANGID(GetUserDefaultLangID()) == LANG_JAPANESE;
}

static ULONGLONG Ticks(FILETIME ft)
{
    return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

static void Measure(void)
{
    msLast.dwLength = sizeof(msLast);
    if (!GlobalMemoryStatusEx(&msLast))
        ZeroMemory(&msLast, sizeof(msLast));
    FILETIME ftIdle, ftKernel, ftUser;
    if (!GetSystemTimes(&ftIdle, &ftKernel, &ftUser))
        return;
    /* The kernel time includes the idle time. */
    ULONGLONG ullIdle = Ticks(ftIdle), ullTotal = Ticks(ftKernel) + Ticks(ftUser);
    if (ullTotalPrev != 0 && ullTotal > ullTotalPrev) {
        ULONGLONG ullSpan = ullTotal - ullTotalPrev, ullIdleSpan = ullIdle - ullIdlePrev;
        if (ullIdleSpan > ullSpan)
            ullIdleSpan = ullSpan;
        uCpu = (UINT)((ullSpan - ullIdleSpan) * 100 / ullSpan);
    }
    ullIdlePrev = ullIdle;
    ullTotalPrev = ullTotal;
}

LONG KPX_CALL KPXInit(KPXINITBLOCK* lpInit, LPCSTR lpParam, HWND hwndBar, HWND hwndBtn,
                      DWORD dwCountry)
{
    (void)lpParam;
    (void)hwndBar;
    hwndButton = hwndBtn;
    fJapanese = dwCountry == KPX_COUNTRY_JAPAN;
    ullIdlePrev = ullTotalPrev = 0;
    uCpu = 0;
    Measure();
    lpInit->lWantTimer = 1;
    lpInit->lTimerTicks = 2;
    lpInit->lSizeFlags = KPX_SIZABLE;
    return 0;
}

void KPX_CALL KPXTerminate(void)
{
    hwndButton = NULL;
}

UINT KPX_CALL KPXGetMenuCount(void)
{
    return 1;
}

void KPX_CALL KPXGetMenuString(UINT uIndex, LPSTR lpBuffer)
{
    if (uIndex == 0)
        lstrcpynA(lpBuffer, IsJapanese() ? "今すぐ更新(&R)" : "&Refresh Now", KPX_MENU_TEXT_BUFFER);
    KpxToAnsi(lpBuffer, KPX_MENU_TEXT_BUFFER);
}

LONG KPX_CALL KPXCommand(UINT uCommand, LPARAM lParam)
{
    (void)lParam;
    switch (uCommand) {
    case KPX_CMD_TIMER:
        Measure();
        return KPX_RESULT_REPAINT;
    case KPX_CMD_CLICK:
    case KPX_CMD_MENU:
        Measure();
        return KPX_RESULT_REPAINT | KPX_RESULT_RESTART_TIMER;
    default:
        return 0;
    }
}

/* One bar: a dark well, filled from the bottom by nPercent. */
static void DrawBar(HDC hdc, int x0, int x1, int y0, int y1, UINT nPercent, COLORREF cr)
{
    RECT rc = { x0, y0, x1, y1 };
    HBRUSH hbrWell = CreateSolidBrush(RGB(24, 24, 32));
    FillRect(hdc, &rc, hbrWell);
    DeleteObject(hbrWell);
    if (nPercent > 100)
        nPercent = 100;
    rc.top = y1 - (int)((y1 - y0) * nPercent / 100);
    HBRUSH hbr = CreateSolidBrush(cr);
    FillRect(hdc, &rc, hbr);
    DeleteObject(hbr);
}

void KPX_CALL KPXPaint(HDC hdc, const RECT* lprc, BOOL fPressed)
{
    (void)fPressed;
    int cx = lprc->right - lprc->left;
    if (cx < 4 || lprc->bottom - lprc->top < 4)
        return;
    HBRUSH hbrBack = CreateSolidBrush(RGB(64, 64, 72));
    FillRect(hdc, lprc, hbrBack);
    DeleteObject(hbrBack);
    int nGap = cx >= 16 ? 2 : 1;
    int xMid = lprc->left + cx / 2;
    DrawBar(hdc, lprc->left + nGap, xMid - nGap / 2, lprc->top + nGap, lprc->bottom - nGap,
            msLast.dwMemoryLoad, RGB(80, 160, 255));
    DrawBar(hdc, xMid + (nGap + 1) / 2, lprc->right - nGap, lprc->top + nGap,
            lprc->bottom - nGap, uCpu, RGB(255, 150, 40));
}

static void FormatSize(ULONGLONG ullBytes, char* lpBuffer, int cb)
{
    if (ullBytes >= (1ull << 30))
        snprintf(lpBuffer, cb, "%.1f GB", (double)ullBytes / (1ull << 30));
    else
        snprintf(lpBuffer, cb, "%u MB", (unsigned)(ullBytes >> 20));
}

void KPX_CALL KPXGetTitle(LPSTR lpBuffer)
{
    char szFree[32], szTotal[32];
    FormatSize(msLast.ullAvailPhys, szFree, sizeof(szFree));
    FormatSize(msLast.ullTotalPhys, szTotal, sizeof(szTotal));
    snprintf(lpBuffer, KPX_TEXT_BUFFER,
             IsJapanese() ? "メモリ使用率 %u%% (空き %s / %s) - プロセッサ使用率 %u%%"
                          : "Memory %u%% in use (%s free of %s) - Processor %u%%",
             (unsigned)msLast.dwMemoryLoad, szFree, szTotal, uCpu);
    KpxToAnsi(lpBuffer, KPX_TEXT_BUFFER);
}

void KPX_CALL KPXGetExplainMsg(LPSTR lpBuffer)
{
    lstrcpynA(lpBuffer,
              IsJapanese() ? "メモリとプロセッサの使用率を 2 本の棒で表示します (左: メモリ、右: プロセッサ)。2 秒ごとに更新します。クリックするとすぐに更新します。"
                           : "Shows how much memory and processor time are in use as two bars "
                             "(left: memory, right: processor), measured every 2 seconds. "
                             "Click it to measure at once.",
              KPX_TEXT_BUFFER);
    KpxToAnsi(lpBuffer, KPX_TEXT_BUFFER);
}
