// What the values of the "Startup" section read as (settingvalues.h). Pure: no Win32 calls.
#include "pure/settingvalues.h"
#include <string.h>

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

void ApplyWordSetting(WORD wRead, WORD* pwValue)
{
    if (wRead != 0xFFFF)
        *pwValue = wRead;
}

void ApplyIntSetting(WORD wRead, int* pnValue)
{
    WORD w = (WORD)*pnValue;
    ApplyWordSetting(wRead, &w);
    *pnValue = (int)(((DWORD)*pnValue & 0xFFFF0000u) | w);
}

int PositionFromSetting(WORD wRead)
{
    int n = (wRead == 0xFFFF) ? -1 : (int)(short)wRead;
    return n > ZV_POSITION_MOST ? -1 : n;
}

WORD CheckedCurrentSection(WORD wSection)
{
    return wSection >= ZV_SECTION_COUNT ? 0 : wSection;
}

BOOL IsOldSettingsVersionText(LPCSTR lpVersion)
{
    return strcmp(lpVersion, "1.0") == 0 || strcmp(lpVersion, "1.1") == 0;
}
