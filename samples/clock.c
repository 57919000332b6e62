/* clock.kpx: a clock on the bar. It paints the time with the seconds running along the
 * bottom, ticks every second, switches between the 12-hour and 24-hour clock from its menu
 * and gives the long date as its title. English or Japanese by the country code.
 * The choice is kept as the item's parameter text, "12" or "24", so the clock starts again
 * the way it was left after a section switch or a restart. */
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
        return KPX_RESULT_REPAINT | KPX_RESULT_KEEP_PARAM;
    case KPX_CMD_TIMER:
    case KPX_CMD_CLICK:
        return KPX_RESULT_REPAINT;
    default:
        return 0;
    }
}

void KPX_CALL KPXGetParam(LPSTR lpBuffer)
{
    lstrcpynA(lpBuffer, f12Hour ? "12" : "24", KPX_TEXT_BUFFER);
}

/* The lines are drawn wide from their UTF-8, whatever the code page. */
#define LINE_MAX 16

static int Widen(const char* lpText, WCHAR* lpWide)
{
    int cch = MultiByteToWideChar(CP_UTF8, 0, lpText, -1, lpWide, LINE_MAX);
    if (cch <= 0) {
        lpWide[0] = 0;
        return 0;
    }
    return cch - 1;
}

static HFONT MakeFont(int nHeight, BOOL fJapaneseFace)
{
    return CreateFontA(-(nHeight > 1 ? nHeight : 1), 0, 0, 0, FW_BOLD, 0, 0, 0,
                       fJapaneseFace ? SHIFTJIS_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       fJapaneseFace ? "MS UI Gothic" : "Arial");
}

/* One line centred in its rectangle, in a font nHeight pixels high or smaller where the line
   would not fit with two pixels to spare on each side (a bold glyph's ink may reach a pixel
   past its advance, and the face's edge must stay clear). Only a line with Japanese
   characters needs a face that has them; digits look best in Arial. */
static void DrawLine(HDC hdc, const WCHAR* lpText, int cch, int nHeight, const RECT* lprc)
{
    BOOL fJapaneseFace = FALSE;
    for (int i = 0; i < cch; i++)
        if (lpText[i] >= 0x3000)
            fJapaneseFace = TRUE;
    int cxRoom = lprc->right - lprc->left > 4 ? lprc->right - lprc->left - 4 : 1;
    HFONT hfont = MakeFont(nHeight, fJapaneseFace);
    HGDIOBJ hfontOld = SelectObject(hdc, hfont);
    for (int nTries = 0; nTries < 8 && nHeight > 1; nTries++) {
        SIZE size = { 0, 0 };
        GetTextExtentPoint32W(hdc, lpText, cch, &size);
        if (size.cx <= cxRoom)
            break;
        int nSmaller = nHeight * cxRoom / size.cx;
        nHeight = nSmaller < nHeight ? nSmaller : nHeight - 1;
        SelectObject(hdc, hfontOld);
        DeleteObject(hfont);
        hfont = MakeFont(nHeight, fJapaneseFace);
        SelectObject(hdc, hfont);
    }
    RECT rc = *lprc;
    DrawTextW(hdc, lpText, cch, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, hfontOld);
    DeleteObject(hfont);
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

    char szTop[LINE_MAX], szBottom[LINE_MAX * 3];
    if (f12Hour) {
        int nHour = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        snprintf(szTop, sizeof(szTop), "%d:%02d", nHour, st.wMinute);
        if (IsJapanese())
            snprintf(szBottom, sizeof(szBottom), "%s %02d", st.wHour < 12 ? "午前" : "午後", st.wSecond);
        else
            snprintf(szBottom, sizeof(szBottom), "%02d %s", st.wSecond, st.wHour < 12 ? "am" : "pm");
    } else {
        snprintf(szTop, sizeof(szTop), "%02d:%02d", st.wHour, st.wMinute);
        snprintf(szBottom, sizeof(szBottom), ":%02d", st.wSecond);
    }
    WCHAR szTopW[LINE_MAX], szBottomW[LINE_MAX];
    int cchTop = Widen(szTop, szTopW), cchBottom = Widen(szBottom, szBottomW);
    int nBar = cy >= 16 ? 2 : 1;
    int yMid = lprc->top + (cy - nBar) / 2;
    /* Each line takes nearly half the height. */
    int nHeight = (cy - nBar) * 7 / 16;
    RECT rcTop = { lprc->left, lprc->top, lprc->right, yMid };
    RECT rcBottom = { lprc->left, yMid, lprc->right, lprc->bottom - nBar };
    int nOldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF crOld = SetTextColor(hdc, RGB(120, 255, 160));
    DrawLine(hdc, szTopW, cchTop, nHeight, &rcTop);
    SetTextColor(hdc, RGB(80, 200, 255));
    DrawLine(hdc, szBottomW, cchBottom, nHeight, &rcBottom);
    SetTextColor(hdc, crOld);
    SetBkMode(hdc, nOldMode);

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
