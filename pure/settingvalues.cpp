// What the values of the "Startup" section read as (settingvalues.h). Pure: no Win32 calls.
#include "pure/settingvalues.h"
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

char LowerAscii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? (char)(ch - 'A' + 'a') : ch;
}

BOOL SameTextNoCase(LPCSTR lpA, LPCSTR lpB)
{
    for (; *lpA != '\0' && *lpB != '\0'; lpA++, lpB++)
        if (LowerAscii(*lpA) != LowerAscii(*lpB))
            return FALSE;
    return *lpA == *lpB;
}

} // namespace

BOOL ApplyBoolSettingText(LPCSTR lpText, BOOL* pfValue)
{
    if (SameTextNoCase(lpText, "TRUE"))
        *pfValue = TRUE;
    else if (SameTextNoCase(lpText, "FALSE"))
        *pfValue = FALSE;
    else
        return FALSE;
    return TRUE;
}

BOOL ParseSettingNumber(LPCSTR lpText, long long* pllValue, LPCSTR* plpEnd)
{
    const char* p = lpText;
    while (*p == ' ' || *p == '\t')
        p++;
    BOOL fNegative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return FALSE;
    const long long llMost = 0x7FFFFFFFFFFFFFFFLL;
    long long llValue = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        llValue = llValue > (llMost - 9) / 10 ? llMost : llValue * 10 + (*p - '0');
    *pllValue = fNegative ? -llValue : llValue;
    if (plpEnd != NULL)
        *plpEnd = p;
    return TRUE;
}

BOOL ApplyRangedSetting(LPCSTR lpText, int nMin, int nMax, int* pnValue)
{
    long long llValue = 0;
    if (!ParseSettingNumber(lpText, &llValue) || llValue < nMin || llValue > nMax)
        return FALSE;
    *pnValue = (int)llValue;
    return TRUE;
}

int PositionFromSetting(WORD wRead)
{
    int n = (wRead == 0xFFFF) ? -1 : (int)(short)wRead;
    return n > ZV_POSITION_MOST ? -1 : n;
}

BOOL IsOldSettingsVersionText(LPCSTR lpVersion)
{
    return strcmp(lpVersion, "1.0") == 0 || strcmp(lpVersion, "1.1") == 0;
}

namespace {

const struct { BYTE bFlag; const char* lpName; } kModifiers[] = {
    { ZV_HOTKEY_CTRL, "Ctrl" },
    { ZV_HOTKEY_ALT, "Alt" },
    { ZV_HOTKEY_SHIFT, "Shift" },
    { ZV_HOTKEY_WIN, "Win" },
};
const BYTE kVkF1 = 0x70, kVkF24 = 0x87;

// A key's name: its code, or 0 when it is none.
BYTE KeyFromName(LPCSTR lp)
{
    size_t cch = strlen(lp);
    char ch = LowerAscii(lp[0]);
    if (cch == 1 && ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
        return (BYTE)(ch >= 'a' ? ch - 'a' + 'A' : ch);
    bool fCode = ch == '#', fFunction = ch == 'f';
    if (cch < 2 || cch > 4 || (!fCode && !fFunction))
        return 0;
    unsigned n = 0;
    for (size_t i = 1; i < cch; i++) {
        if (lp[i] < '0' || lp[i] > '9')
            return 0;
        n = n * 10 + (unsigned)(lp[i] - '0');
    }
    if (fFunction)
        return n >= 1 && n <= 24 ? (BYTE)(kVkF1 + n - 1) : 0;
    return n >= 1 && n <= 0xFE ? (BYTE)n : 0;
}

} // namespace

void FormatHotKeyText(WORD wHotKey, LPSTR lpText, size_t cbText)
{
    if (cbText == 0)
        return;
    BYTE bKey = (BYTE)(wHotKey & 0xFF), bMods = (BYTE)(wHotKey >> 8);
    std::string s;
    if (bKey == 0) {
        s = "None";
    } else {
        for (const auto& m : kModifiers)
            if (bMods & m.bFlag)
                s += std::string(m.lpName) + "+";
        char szKey[8];
        if ((bKey >= 'A' && bKey <= 'Z') || (bKey >= '0' && bKey <= '9'))
            snprintf(szKey, sizeof(szKey), "%c", bKey);
        else if (bKey >= kVkF1 && bKey <= kVkF24)
            snprintf(szKey, sizeof(szKey), "F%d", bKey - kVkF1 + 1);
        else
            snprintf(szKey, sizeof(szKey), "#%d", bKey);
        s += szKey;
    }
    snprintf(lpText, cbText, "%s", s.c_str());
}

BOOL ParseHotKeyText(LPCSTR lpText, WORD* pwHotKey)
{
    if (lpText == NULL)
        return FALSE;
    BYTE bMods = 0, bKey = 0;
    for (const char* p = lpText;;) {
        // The part up to the next '+', without the spaces around it; one too long is no name.
        const char* lpEnd = strchr(p, '+');
        size_t cch = lpEnd != NULL ? (size_t)(lpEnd - p) : strlen(p);
        while (cch > 0 && *p == ' ') {
            p++;
            cch--;
        }
        while (cch > 0 && p[cch - 1] == ' ')
            cch--;
        char szPart[ZV_HOTKEY_TEXT];
        if (cch >= sizeof(szPart))
            return FALSE;
        memcpy(szPart, p, cch);
        szPart[cch] = '\0';
        if (lpEnd == NULL && bMods == 0 && SameTextNoCase(szPart, "None")) {
            *pwHotKey = 0;
            return TRUE;
        }
        BYTE bFlag = 0;
        for (const auto& m : kModifiers)
            if (SameTextNoCase(szPart, m.lpName))
                bFlag = m.bFlag;
        BYTE b = bFlag == 0 ? KeyFromName(szPart) : 0;
        if ((bFlag != 0 && ((bMods & bFlag) || bKey != 0)) || (bFlag == 0 && (b == 0 || bKey != 0)))
            return FALSE;
        bMods |= bFlag;
        if (b != 0)
            bKey = b;
        if (lpEnd == NULL)
            break;
        p = lpEnd + 1;
    }
    if (bKey == 0)
        return FALSE;
    *pwHotKey = (WORD)((bMods << 8) | bKey);
    return TRUE;
}
