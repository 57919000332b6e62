// The item line of ZORUVU.INI: eleven comma-separated fields. Pure: no Win32 calls, and no
// Win32 headers needed, so the fuzzers in fuzz/ build it with the host compiler.
#include "pure/itemline.h"
#include "pure/itemdef.h"
#include "pure/utf8.h"
#include <stdio.h>
#include <string.h>

namespace {

enum ItemField {
    FIELD_FILE, FIELD_PARAM, FIELD_COM, FIELD_DIR, FIELD_ICONFILE, FIELD_ICONINDEX,
    FIELD_SHOW, FIELD_AUTOSTART, FIELD_ADDIN, FIELD_ICONSIZE, FIELD_SEPARATE, FIELD_COUNT
};

struct FIELDSPAN {
    LPCSTR lp;
    int    cch;
};

BOOL IsNumberBlank(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Every comma ends a field; the last field ends at a further comma too. Each comma that ends
// a field becomes the end of that field's text.
void SplitItemLine(LPSTR lpValue, FIELDSPAN* aFields)
{
    LPSTR p = lpValue;
    for (int i = 0; i < FIELD_COUNT; i++) {
        LPSTR lpEnd = strchr(p, ',');
        if (lpEnd == NULL)
            lpEnd = p + strlen(p);
        aFields[i].lp = p;
        aFields[i].cch = (int)(lpEnd - p);
        if (*lpEnd == ',') {
            *lpEnd = '\0';
            p = lpEnd + 1;
        } else {
            p = lpEnd;
        }
    }
}

} // namespace

WORD ParseItemNumber(LPCSTR lpField, int cchField)
{
    int i = 0;
    while (i < cchField && IsNumberBlank(lpField[i]))
        i++;
    BOOL fNegative = FALSE;
    if (i < cchField && (lpField[i] == '+' || lpField[i] == '-')) {
        fNegative = lpField[i] == '-';
        i++;
    }
    WORD w = 0;
    for (; i < cchField && lpField[i] >= '0' && lpField[i] <= '9'; i++)
        w = (WORD)(w * 10u + (WORD)(lpField[i] - '0'));
    return fNegative ? (WORD)(0u - w) : w;
}

BOOL ParseItemLine(LPSTR lpValue, int nDefaultIconSize, ITEMDEF* lpDef)
{
    FIELDSPAN aFields[FIELD_COUNT];
    SplitItemLine(lpValue, aFields);
    memset(lpDef, 0, sizeof(*lpDef));
    lpDef->texts.szFile = aFields[FIELD_FILE].lp;
    lpDef->texts.szParam = aFields[FIELD_PARAM].lp;
    lpDef->texts.szCom = aFields[FIELD_COM].lp;
    lpDef->texts.szDir = aFields[FIELD_DIR].lp;
    lpDef->texts.szIconFile = aFields[FIELD_ICONFILE].lp;
    for (int i = 0; i < FIELD_COUNT; i++)
        if (TextChars(aFields[i].lp, (size_t)aFields[i].cch) > ZV_FIELD_MAX)
            return FALSE;

    WORD aw[FIELD_COUNT];
    for (int i = FIELD_ICONINDEX; i < FIELD_COUNT; i++)
        aw[i] = ParseItemNumber(aFields[i].lp, aFields[i].cch);
    lpDef->nIconIndex = (short)aw[FIELD_ICONINDEX];
    lpDef->wShow = aw[FIELD_SHOW];
    lpDef->fAutoStart = aw[FIELD_AUTOSTART] != 0;
    lpDef->fAddIn = aw[FIELD_ADDIN] != 0;
    lpDef->nIconSize = aFields[FIELD_ICONSIZE].cch == 0 ? nDefaultIconSize
                                                        : (short)aw[FIELD_ICONSIZE];
    lpDef->fSeparate = aw[FIELD_SEPARATE] != 0;
    return TRUE;
}

std::string FormatItemLineText(const ITEMDEF* lpDef)
{
    const ITEMTEXTS& t = lpDef->texts;
    char szNumbers[80];
    snprintf(szNumbers, sizeof(szNumbers), ",%d,%d,%d,%d,%d,%d", lpDef->nIconIndex,
             (int)lpDef->wShow, lpDef->fAutoStart ? -1 : 0, lpDef->fAddIn ? -1 : 0,
             lpDef->nIconSize, lpDef->fSeparate ? 1 : 0);
    return std::string(ItemText(t.szFile)) + "," + ItemText(t.szParam) + "," +
           ItemText(t.szCom) + "," + ItemText(t.szDir) + "," + ItemText(t.szIconFile) + szNumbers;
}

int FormatItemLine(const ITEMDEF* lpDef, LPSTR lpBuffer, int cchBuffer)
{
    if (cchBuffer <= 0)
        return 0;
    std::string line = FormatItemLineText(lpDef);
    size_t cch = line.size() < (size_t)cchBuffer ? line.size() : (size_t)cchBuffer - 1;
    memcpy(lpBuffer, line.data(), cch);
    lpBuffer[cch] = '\0';
    return (int)cch;
}

BOOL IsSectionEnd(LPCSTR lpValue)
{
    return strcmp(lpValue, ZV_SECTION_END) == 0;
}

void GetItemSectionName(int nSection, LPSTR lpBuffer, int cchBuffer)
{
    if (nSection == ZV_USER_SECTIONS)
        snprintf(lpBuffer, (size_t)cchBuffer, "%s", ZV_HISTORY_NAME);
    else
        snprintf(lpBuffer, (size_t)cchBuffer, ZV_ITEM_SECTION, nSection + 1);
}

namespace {

std::string ItemKey(size_t n)
{
    char szKey[16];
    snprintf(szKey, sizeof(szKey), ZV_ITEM_KEY, (int)n);
    return szKey;
}

} // namespace

void ReadItemList(const IniDoc& doc, const std::string& section, int nMost,
                  std::vector<std::string>* pValues)
{
    pValues->clear();
    std::string value;
    for (int n = 0; n < nMost; n++) {
        if (!doc.Get(section, ItemKey((size_t)n), &value) || value == ZV_SECTION_END)
            break;
        pValues->push_back(value);
    }
}

bool WriteItemList(IniDoc& doc, const std::string& section, const std::vector<std::string>& values)
{
    bool fChanged = false;
    for (size_t n = 0; n < values.size(); n++)
        fChanged = doc.Set(section, ItemKey(n), values[n]) || fChanged;
    return doc.Set(section, ItemKey(values.size()), ZV_SECTION_END) || fChanged;
}
