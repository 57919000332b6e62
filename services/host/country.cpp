// The country code that picks the module's language: 81 (Japanese) or 1 (everything else).
#include "services/host/host.h"

static WORD wCountryCode;

// A Japanese screen font decides for Japanese; Korean and Chinese fonts cannot show the
// Japanese texts, so they get English whatever the profile says.
WORD CountryFromFont(BYTE bCharSet, int nCountry)
{
    switch (bCharSet) {
    case SHIFTJIS_CHARSET:    return 81;
    case HANGEUL_CHARSET:
    case CHINESEBIG5_CHARSET: return 1;
    default:                  return nCountry == 81 ? 81 : 1;
    }
}

void GetScreenFontMetrics(TEXTMETRICA* lptm)
{
    ZeroMemory(lptm, sizeof(*lptm));
    HDC hdc = GetDC(NULL);
    GetTextMetricsA(hdc, lptm);
    ReleaseDC(NULL, hdc);
}

WORD GetCountryCode(void)
{
    if (wCountryCode != 0)
        return wCountryCode;

    TEXTMETRICA tm;
    GetScreenFontMetrics(&tm);

    // The profile is asked only when the font leaves the choice open.
    int nCountry = 81;
    if (CountryFromFont(tm.tmCharSet, 81) != CountryFromFont(tm.tmCharSet, 1))
        nCountry = (int)GetProfileIntA("intl", "iCountry", 81);
    wCountryCode = CountryFromFont(tm.tmCharSet, nCountry);
    return wCountryCode;
}

void ResetCountryCode(void)
{
    wCountryCode = 0;
}
