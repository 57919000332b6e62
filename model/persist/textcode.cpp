// A file's bytes as the document's UTF-8 text and back, in the file's own encoding.
//
// Where the process's ANSI code page is UTF-8 (the program's manifest asks for it), a file
// that is not UTF-8 was written before, by the profile functions in the legacy code page of
// the system's locale: read as UTF-8 every character beyond ASCII would be lost. Its lines
// that are not UTF-8 are read in that code page (a line that is UTF-8 already was written
// since and stays as it is); the file is written back as UTF-8. Where the code page is not
// UTF-8 (older systems), the file is of that code page, as the profile functions read it.
#include "model/persist/persist.h"
#include "pure/utf8.h"
#include <stdlib.h>

UINT g_uTextCodePage;
UINT g_uLegacyCodePage;

UINT ProgramCodePage(void)
{
    return g_uTextCodePage != 0 ? g_uTextCodePage : GetACP();
}

namespace {

std::string WideToMulti(UINT uCodePage, const WCHAR* lp, size_t cch)
{
    if (cch == 0)
        return std::string();
    int cb = WideCharToMultiByte(uCodePage, 0, lp, (int)cch, NULL, 0, NULL, NULL);
    std::string out(cb > 0 ? (size_t)cb : 0, '\0');
    if (cb > 0)
        WideCharToMultiByte(uCodePage, 0, lp, (int)cch, &out[0], cb, NULL, NULL);
    return out;
}

std::wstring MultiToWide(UINT uCodePage, const char* lp, size_t cb)
{
    if (cb == 0)
        return std::wstring();
    int cch = MultiByteToWideChar(uCodePage, 0, lp, (int)cb, NULL, 0);
    std::wstring out(cch > 0 ? (size_t)cch : 0, L'\0');
    if (cch > 0)
        MultiByteToWideChar(uCodePage, 0, lp, (int)cb, &out[0], cch);
    return out;
}

std::string Recode(UINT uFrom, UINT uTo, const char* lp, size_t cb)
{
    std::wstring wide = MultiToWide(uFrom, lp, cb);
    return WideToMulti(uTo, wide.data(), wide.size());
}

// Each line that is not UTF-8 read in the code page, the others and every line end kept
// byte for byte. (No double-byte code page has CR or LF as the second byte of a character.)
std::string LegacyLinesToUtf8(const char* lp, size_t cb, UINT uCodePage)
{
    std::string out;
    out.reserve(cb + cb / 2);
    size_t i = 0;
    while (i < cb) {
        size_t end = i;
        while (end < cb && lp[end] != '\r' && lp[end] != '\n')
            end++;
        if (IsUtf8(lp + i, end - i))
            out.append(lp + i, end - i);
        else
            out += Recode(uCodePage, CP_UTF8, lp + i, end - i);
        size_t next = end;
        while (next < cb && (lp[next] == '\r' || lp[next] == '\n'))
            next++;
        out.append(lp + end, next - end);
        i = next;
    }
    return out;
}

std::string Utf16ToUtf8(const std::string& bytes, BOOL fBigEndian)
{
    std::wstring wide((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < wide.size(); i++) {
        BYTE b0 = (BYTE)bytes[2 + 2 * i], b1 = (BYTE)bytes[3 + 2 * i];
        wide[i] = fBigEndian ? (WCHAR)((b0 << 8) | b1) : (WCHAR)((b1 << 8) | b0);
    }
    return WideToMulti(CP_UTF8, wide.data(), wide.size());
}

} // namespace

UINT LegacyCodePage(void)
{
    if (g_uLegacyCodePage != 0)
        return g_uLegacyCodePage;
    // The ANSI code page of the system's locale, which GetACP names only without UTF-8.
    for (LCID lcid : { LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT }) {
        char sz[8] = "";
        UINT uCodePage = GetLocaleInfoA(lcid, LOCALE_IDEFAULTANSICODEPAGE, sz, sizeof(sz))
                             ? (UINT)strtoul(sz, NULL, 10) : 0;
        if (uCodePage != 0 && uCodePage != CP_UTF8 && IsValidCodePage(uCodePage))
            return uCodePage;
    }
    return 1252;
}

void DecodeFileText(const std::string& bytes, DECODEDTEXT* lpOut)
{
    lpOut->fLegacy = FALSE;
    const BYTE* pb = (const BYTE*)bytes.data();
    size_t cb = bytes.size();
    if (cb >= 2 && ((pb[0] == 0xFF && pb[1] == 0xFE) || (pb[0] == 0xFE && pb[1] == 0xFF))) {
        BOOL fBigEndian = pb[0] == 0xFE;
        lpOut->code = fBigEndian ? TC_UTF16BE : TC_UTF16LE;
        lpOut->text = Utf16ToUtf8(bytes, fBigEndian);
        return;
    }
    size_t skip = 0;
    lpOut->code = TC_UTF8;
    if (cb >= 3 && pb[0] == 0xEF && pb[1] == 0xBB && pb[2] == 0xBF) {
        skip = 3;
        lpOut->code = TC_UTF8_MARK;
    }
    if (ProgramCodePage() != CP_UTF8 && lpOut->code == TC_UTF8) {
        lpOut->code = TC_ANSI;
        lpOut->text = Recode(ProgramCodePage(), CP_UTF8, bytes.data(), cb);
        return;
    }
    if (IsUtf8(bytes.data() + skip, cb - skip)) {
        lpOut->text.assign(bytes, skip, std::string::npos);
        return;
    }
    lpOut->fLegacy = TRUE;
    lpOut->text = LegacyLinesToUtf8(bytes.data() + skip, cb - skip, LegacyCodePage());
}

std::string EncodeFileText(const std::string& text, TEXTCODE code)
{
    switch (code) {
    case TC_UTF8_MARK:
        return "\xEF\xBB\xBF" + text;
    case TC_UTF16LE:
    case TC_UTF16BE: {
        std::wstring wide = MultiToWide(CP_UTF8, text.data(), text.size());
        std::string out(code == TC_UTF16LE ? "\xFF\xFE" : "\xFE\xFF");
        for (WCHAR ch : wide) {
            char lo = (char)(ch & 0xFF), hi = (char)(ch >> 8);
            out += code == TC_UTF16LE ? lo : hi;
            out += code == TC_UTF16LE ? hi : lo;
        }
        return out;
    }
    case TC_ANSI:
        return Recode(CP_UTF8, ProgramCodePage(), text.data(), text.size());
    case TC_UTF8:
    default:
        return text;
    }
}

std::string AnsiToUtf8(const std::string& text)
{
    UINT uCodePage = ProgramCodePage();
    return uCodePage == CP_UTF8 ? text : Recode(uCodePage, CP_UTF8, text.data(), text.size());
}

std::string Utf8ToAnsi(const std::string& text)
{
    UINT uCodePage = ProgramCodePage();
    return uCodePage == CP_UTF8 ? text : Recode(CP_UTF8, uCodePage, text.data(), text.size());
}

std::wstring WideText(LPCSTR lpText)
{
    int cch = MultiByteToWideChar(CP_ACP, 0, lpText, -1, NULL, 0);
    if (cch <= 1)
        return std::wstring();
    std::wstring wide((size_t)cch, L'\0');
    MultiByteToWideChar(CP_ACP, 0, lpText, -1, &wide[0], cch);
    wide.resize((size_t)cch - 1);
    return wide;
}
