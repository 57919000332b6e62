/* clipdrop.kpx: a drop target on the bar. Files dropped on it have their full paths put on
 * the clipboard as text, one path per line; its title says how many. English or Japanese by
 * the country code. */
#define KPX_ADDIN
#include "kit/kpx.h"
#include "samples/kpxtext.h"
#include <stdio.h>
#include <string.h>

static HWND hwndOwner;     /* the bar: the clipboard's owner while it is opened here */
static HWND hwndButton;
static BOOL fJapanese;
static UINT uCopied;       /* paths copied by the last drop; 0 before any */

static BOOL IsJapanese(void)
{
    return hwndButton != NULL ? fJapanese : PRIMARYLANGID(GetUserDefaultLangID()) == LANG_JAPANESE;
}

LONG KPX_CALL KPXInit(KPXINITBLOCK* lpInit, LPCSTR lpParam, HWND hwndBar, HWND hwndBtn,
                      DWORD dwCountry)
{
    (void)lpParam;
    hwndOwner = hwndBar;
    hwndButton = hwndBtn;
    fJapanese = dwCountry == KPX_COUNTRY_JAPAN;
    uCopied = 0;
    lpInit->lSizeFlags = KPX_SIZABLE;
    return 0;
}

void KPX_CALL KPXTerminate(void)
{
    hwndButton = NULL;
}

/* The drop's list: paths separated by blanks, a path with a blank in it in double quotes.
   Writes them one per line (CR LF between) into lpOut when it is given; returns the bytes the
   text needs with its end, and the number of paths in *puCount. */
static size_t SplitPaths(const char* lpList, char* lpOut, UINT* puCount)
{
    size_t n = 0;
    UINT uCount = 0;
    const char* p = lpList;
    for (;;) {
        while (*p == ' ')
            p++;
        if (*p == '\0')
            break;
        const char* lpStart;
        const char* lpEnd;
        if (*p == '"') {
            lpStart = ++p;
            while (*p != '\0' && *p != '"')
                p++;
            lpEnd = p;
            if (*p == '"')
                p++;
        } else {
            lpStart = p;
            while (*p != '\0' && *p != ' ')
                p++;
            lpEnd = p;
        }
        if (uCount > 0) {
            if (lpOut != NULL)
                memcpy(lpOut + n, "\r\n", 2);
            n += 2;
        }
        if (lpOut != NULL)
            memcpy(lpOut + n, lpStart, (size_t)(lpEnd - lpStart));
        n += (size_t)(lpEnd - lpStart);
        uCount++;
    }
    if (lpOut != NULL)
        lpOut[n] = '\0';
    *puCount = uCount;
    return n + 1;
}

/* The paths as Unicode text: other programs read it whatever their code page (text put as
   CF_TEXT would be read in the code page of the keyboard's locale, not in the bar's). */
static BOOL CopyToClipboard(const char* lpList)
{
    UINT uCount;
    size_t cb = SplitPaths(lpList, NULL, &uCount);
    if (uCount == 0)
        return FALSE;
    char* lpText = (char*)HeapAlloc(GetProcessHeap(), 0, cb);
    if (lpText == NULL)
        return FALSE;
    SplitPaths(lpList, lpText, &uCount);
    int cch = MultiByteToWideChar(CP_ACP, 0, lpText, -1, NULL, 0);
    HGLOBAL hText = cch > 0 ? GlobalAlloc(GMEM_MOVEABLE, (size_t)cch * sizeof(WCHAR)) : NULL;
    WCHAR* lpWide = hText != NULL ? (WCHAR*)GlobalLock(hText) : NULL;
    if (lpWide != NULL) {
        MultiByteToWideChar(CP_ACP, 0, lpText, -1, lpWide, cch);
        GlobalUnlock(hText);
    }
    HeapFree(GetProcessHeap(), 0, lpText);
    if (lpWide == NULL || !OpenClipboard(hwndOwner)) {
        if (hText != NULL)
            GlobalFree(hText);
        return FALSE;
    }
    EmptyClipboard();
    BOOL fDone = SetClipboardData(CF_UNICODETEXT, hText) != NULL;
    CloseClipboard();
    if (!fDone)
        GlobalFree(hText);
    else
        uCopied = uCount;
    return fDone;
}

LONG KPX_CALL KPXCommand(UINT uCommand, LPARAM lParam)
{
    if (uCommand == KPX_CMD_DROP && lParam != 0) {
        if (CopyToClipboard((const char*)lParam) && hwndButton != NULL)
            InvalidateRect(hwndButton, NULL, FALSE);
    }
    return 0;
}

/* A clipboard: a brown board, a white sheet with lines, the clip on top; after a drop the
   number of paths copied on the sheet. */
void KPX_CALL KPXPaint(HDC hdc, const RECT* lprc, BOOL fPressed)
{
    (void)fPressed;
    int cx = lprc->right - lprc->left, cy = lprc->bottom - lprc->top;
    if (cx < 8 || cy < 8)
        return;
    int u = cx / 8;
    RECT rcBoard = { lprc->left + u / 2, lprc->top + u / 2, lprc->right - u / 2, lprc->bottom };
    HBRUSH hbr = CreateSolidBrush(RGB(150, 100, 50));
    FillRect(hdc, &rcBoard, hbr);
    DeleteObject(hbr);
    RECT rcSheet = { rcBoard.left + u, rcBoard.top + u + u / 2, rcBoard.right - u, rcBoard.bottom - u / 2 };
    FillRect(hdc, &rcSheet, (HBRUSH)GetStockObject(WHITE_BRUSH));
    RECT rcClip = { lprc->left + cx / 2 - 2 * u, lprc->top, lprc->left + cx / 2 + 2 * u, lprc->top + 2 * u };
    hbr = CreateSolidBrush(RGB(128, 128, 140));
    FillRect(hdc, &rcClip, hbr);
    DeleteObject(hbr);
    if (uCopied == 0) {
        hbr = CreateSolidBrush(RGB(160, 170, 190));
        for (int y = rcSheet.top + u; y + 1 < rcSheet.bottom - u / 2; y += u + 1) {
            RECT rcLine = { rcSheet.left + u / 2, y, rcSheet.right - u / 2, y + 1 };
            FillRect(hdc, &rcLine, hbr);
        }
        DeleteObject(hbr);
        return;
    }
    char sz[16];
    snprintf(sz, sizeof(sz), "%u", uCopied > 99 ? 99 : uCopied);
    HFONT hfont = CreateFontA(-(rcSheet.bottom - rcSheet.top), 0, 0, 0, FW_BOLD, 0, 0, 0,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ hfontOld = SelectObject(hdc, hfont);
    int nOldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF crOld = SetTextColor(hdc, RGB(0, 64, 160));
    DrawTextA(hdc, sz, -1, &rcSheet, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(hdc, crOld);
    SetBkMode(hdc, nOldMode);
    SelectObject(hdc, hfontOld);
    DeleteObject(hfont);
}

void KPX_CALL KPXGetTitle(LPSTR lpBuffer)
{
    if (uCopied == 0)
        lstrcpynA(lpBuffer, IsJapanese() ? "ファイルをドロップすると、パスをクリップボードにコピーします"
                                         : "Drop files here to copy their full paths to the clipboard",
                  KPX_TEXT_BUFFER);
    else if (IsJapanese())
        snprintf(lpBuffer, KPX_TEXT_BUFFER, "%u 個のファイルのパスをクリップボードにコピーしました", uCopied);
    else
        snprintf(lpBuffer, KPX_TEXT_BUFFER, uCopied == 1 ? "%u file path copied to the clipboard"
                                                         : "%u file paths copied to the clipboard",
                 uCopied);
    KpxToAnsi(lpBuffer, KPX_TEXT_BUFFER);
}

void KPX_CALL KPXGetExplainMsg(LPSTR lpBuffer)
{
    lstrcpynA(lpBuffer,
              IsJapanese() ? "ここにファイルをドロップすると、そのフル パスを 1 行に 1 つずつクリップボードにコピーします。"
                           : "Drop files on this button to copy their full paths to the "
                             "clipboard, one path per line.",
              KPX_TEXT_BUFFER);
    KpxToAnsi(lpBuffer, KPX_TEXT_BUFFER);
}
