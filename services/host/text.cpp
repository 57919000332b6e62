// Texts in the process's ANSI code page: UTF-8 where the system offers it (the program's
// manifest asks for it), otherwise the code page of the system's locale, single- or
// double-byte. Every text of the program is in it; these helpers cut such a text without
// splitting a character, draw and measure it through the wide GDI functions (the ANSI ones
// read it in the code page of the font's character set instead, whatever the process's code
// page is), and tell whether a wide text survives the trip into it.
#include "services/host/host.h"
#include "pure/utf8.h"
#include <string.h>
#include <string>

BOOL IsUtf8CodePage(void)
{
    return GetACP() == CP_UTF8;
}

int TextCutLength(LPCSTR lpText, int cbText, int cbMost)
{
    if (cbMost <= 0 || cbText <= 0)
        return 0;
    if (cbMost >= cbText)
        return cbText;
    if (IsUtf8CodePage())
        return (int)Utf8CutLength(lpText, (size_t)cbText, (size_t)cbMost);
    // A double-byte code page: lead bytes say where characters start. In a single-byte one
    // there are none and every byte is a character.
    int i = 0;
    while (i < cbMost) {
        int n = IsDBCSLeadByte((BYTE)lpText[i]) && i + 1 < cbText ? 2 : 1;
        if (i + n > cbMost)
            break;
        i += n;
    }
    return i;
}

void CopyTextCut(LPSTR lpDest, LPCSTR lpSource, int cbDest)
{
    if (cbDest <= 0)
        return;
    // No more of the source is read than the destination holds (an add-in's buffer may have
    // no end); the byte after the last one kept tells whether a character goes on.
    int cb = (int)strnlen(lpSource, (size_t)cbDest);
    cb = TextCutLength(lpSource, cb, cbDest - 1);
    memmove(lpDest, lpSource, (size_t)cb);
    lpDest[cb] = '\0';
}

static std::wstring WideOf(LPCSTR lpText, int cbText)
{
    if (cbText <= 0)
        return std::wstring();
    int cch = MultiByteToWideChar(CP_ACP, 0, lpText, cbText, NULL, 0);
    if (cch <= 0)
        return std::wstring();
    std::wstring str((size_t)cch, L'\0');
    MultiByteToWideChar(CP_ACP, 0, lpText, cbText, &str[0], cch);
    return str;
}

BOOL DrawAnsiText(HDC hdc, int x, int y, UINT uOptions, const RECT* lprc, LPCSTR lpText,
                  int cbText)
{
    std::wstring str = WideOf(lpText, cbText);
    return ExtTextOutW(hdc, x, y, uOptions, lprc, str.c_str(), (UINT)str.size(), NULL);
}

BOOL MeasureAnsiText(HDC hdc, LPCSTR lpText, int cbText, SIZE* lpSize)
{
    std::wstring str = WideOf(lpText, cbText);
    return GetTextExtentPoint32W(hdc, str.c_str(), (int)str.size(), lpSize);
}

BOOL IsAnsiText(LPCWSTR lpWide)
{
    if (lpWide[0] == L'\0')
        return TRUE;
    // UTF-8 holds every character, but not half of one: a surrogate without its pair (a
    // name the file system holds all the same) would come back as U+FFFD. Any other code
    // page tells when it put its default character, or a look-alike, in place of one.
    if (IsUtf8CodePage())
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lpWide, -1, NULL, 0, NULL,
                                   NULL) > 0;
    BOOL fDefaultUsed = FALSE;
    int cb = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, lpWide, -1, NULL, 0, NULL,
                                 &fDefaultUsed);
    return cb > 0 && !fDefaultUsed;
}
