/* clock.kpx: a clock on the bar. It paints the time with the seconds running along the
 * bottom, ticks every second, switches between the 12-hour and 24-hour clock from its menu
 * and gives the long date as its title. English or Japanese by the country code.
 * The item's parameter text "12" starts it with the 12-hour clock. */
#define KPX_ADDIN
#include "kit/kpx.h"
#include "samples/kpxtext.h"
#include <stdio.h>
#include <string.h>

static HWND hwndButton;
static BOOL fJapanese;
static BOOL f12Hour;

/* Before KPXInit (the bar asks for the description of a module it has only loaded) the
   language follows the user's. */
static BOOL IsJapanese(void)
{
    return hwndButton != NULL ? fJapanese : PRIMARYLANGID(GetUserDefaultLangID()) == LANG_JAPANESE;
}

LONG KPX_CALL KPXInit(KPXINITBLOCK* lpInit, LPCSTR lpParam, HWND hwndBar, HWND hwndBtn,
                      DWORD dwCountry)
{
    (void)hwndBar;
    hwndButton = hwndBtn;
    fJapanese = dwCountry == KPX_COUNTRY_JAPAN;
    f12Hour = lpParam != NULL && strncmp(lpParam, "12", 2) == 0;
    lpInit->lWantTimer = 1;
    lpInit->lTimerTicks = 1;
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

/* The entry names the clock it switches to. */
void KPX_CALL KPXGetMenuString(UINT uIndex, LPSTR lpBuffer)
{
    if (uIndex != 0)
        return;
    if (IsJapanese())
        lstrcpynA(lpBuffer, f12Hour ? "24 時間表示(&H)" : "12 時間表示(&H)", KPX_MENU_TEXT_BUFFER);
    else
        lstrcpynA(lpBuffer, f12Hour ? "24-&Hour Clock" : "12-&Hour Clock", KPX_MENU_TEXT_BUFFER);
    KpxToAnsi(lpBuffer, KPX_MENU_TEXT_BUFFER);
}

LONG KPX_CALL KPXCommand(UINT uCommand, LPARAM lParam)
{
    (void)lParam;
    switch (uCommand) {
    case KPX_CMD_MENU:
        f12Hour = !f12Hour;
        return KPX_RESULT_REPAINT;
    case KPX_CMD_TIMER:
    case KPX_CMD_CLICK:
        return KPX_RESULT_REPAINT;
    default:
        return 0;
    }
}

static void DrawLine(HDC hdc, const char* lpText, int x0, int x1, int y0, int y1)
{
    RECT rc = { x0, y0, x1, y1 };
    DrawTextA(hdc, lpText, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

/* Hours and minutes above, the seconds (and the half of the day) below, and a bar along the
   bottom that grows with the seconds. */
void KPX_CALL KPXPaint(HDC hdc, const RECT* lprc, BOOL fPressed)
{
    (void)fPressed;
    int cx = lprc->right - lprc->left, cy = lprc->bottom - lprc->top;
    if (cx <= 0 || cy <= 0)
        return;
    SYSTEMTIME st;
    GetLocalTime(&st);
    HBRUSH hbrBack = CreateSolidBrush(RGB(16, 32, 48));
    FillRect(hdc, lprc, hbrBack);
    DeleteObject(hbrBack);

    char szTop[16], szBottom[32];
    if (f12Hour) {
        int nHour = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        snprintf(szTop, sizeof(szTop), "%d:%02d", nHour, st.wMinute);
        if (IsJapanese())
            snprintf(szBottom, sizeof(szBottom), "%s %02d", st.wHour < 12 ? "午前" : "午後", st.wSecond);
        else
            snprintf(szBottom, sizeof(szBottom), "%02d %s", st.wSecond, st.wHour < 12 ? "am" : "pm");
        KpxToAnsi(szBottom, sizeof(szBottom));
    } else {
        snprintf(szTop, sizeof(szTop), "%02d:%02d", st.wHour, st.wMinute);
        snprintf(szBottom, sizeof(szBottom), ":%02d", st.wSecond);
    }
    int nBar = cy >= 16 ? 2 : 1;
    int yMid = lprc->top + (cy - nBar) / 2;
    HFONT hfont = CreateFontA(-((cy - nBar) * 7 / 16 > 1 ? (cy - nBar) * 7 / 16 : 1), 0, 0, 0,
                              FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ hfontOld = SelectObject(hdc, hfont);
    int nOldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF crOld = SetTextColor(hdc, RGB(120, 255, 160));
    DrawLine(hdc, szTop, lprc->left, lprc->right, lprc->top, yMid);
    SetTextColor(hdc, RGB(80, 200, 255));
    DrawLine(hdc, szBottom, lprc->left, lprc->right, yMid, lprc->bottom - nBar);
    SetTextColor(hdc, crOld);
    SetBkMode(hdc, nOldMode);
    SelectObject(hdc, hfontOld);
    DeleteObject(hfont);

    RECT rcBar = { lprc->left, lprc->bottom - nBar, lprc->left + cx * (st.wSecond + 1) / 60,
                   lprc->bottom };
    HBRUSH hbrBar = CreateSolidBrush(RGB(255, 200, 40));
    FillRect(hdc, &rcBar, hbrBar);
    DeleteObject(hbrBar);
}

static const char* const aDays[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                     "Friday", "Saturday" };
static const char* const aMonths[] = { "January", "February", "March", "April", "May", "June",
                                       "July", "August", "September", "October", "November",
                                       "December" };
static const char* const aDaysJ[] = { "日", "月", "火", "水", "木", "金", "土" };

void KPX_CALL KPXGetTitle(LPSTR lpBuffer)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    if (IsJapanese())
        snprintf(lpBuffer, KPX_TEXT_BUFFER, "%u" "年" "%u" "月" "%u" "日" " (%s)",
                 st.wYear, st.wMonth, st.wDay, aDaysJ[st.wDayOfWeek % 7]);
    else
        snprintf(lpBuffer, KPX_TEXT_BUFFER, "%s, %s %u, %u", aDays[st.wDayOfWeek % 7],
                 aMonths[(st.wMonth + 11) % 12], st.wDay, st.wYear);
    KpxToAnsi(lpBuffer, KPX_TEXT_BUFFER);
}

void KPX_CALL KPXGetExplainMsg(LPSTR lpBuffer)
{
    lstrcpynA(lpBuffer,
              IsJapanese() ? "時刻を表示します。下の線が秒を刻みます。メニューで 12 時間表示と 24 時間表示を切り替えます。ステータス バーに日付を表示します。"
                           : "Shows the time; the line along the bottom counts the seconds. Its "
                             "menu switches between the 12-hour and the 24-hour clock; the "
                             "status bar shows the date.",
              KPX_TEXT_BUFFER);
    KpxToAnsi(lpBuffer, KPX_TEXT_BUFFER);
}
