// The properties the fuzzers check (checks.h). Built with the host compiler for the fuzzers and
// with the program's compiler for the replaying test.
#include "fuzz/checks.h"
#include "pure/settingvalues.h"
#include "pure/itemline.h"
#include "pure/utf8.h"
#include "pure/facepack.h"
#include "pure/inidoc.h"
#include <string.h>
#include <vector>

namespace {

const int kDefaultIconSize = 32;

bool Inside(LPCSTR lp, const std::vector<char>& buf)
{
    return lp != NULL && lp >= buf.data() && lp < buf.data() + buf.size() &&
           memchr(lp, '\0', (size_t)(buf.data() + buf.size() - lp)) != NULL;
}

std::string Quoted(const char* lp, size_t cch)
{
    std::string s = "\"";
    for (size_t i = 0; i < cch && i < 80; i++) {
        unsigned char ch = (unsigned char)lp[i];
        if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\') {
            s += (char)ch;
        } else {
            static const char hex[] = "0123456789abcdef";
            s += "\\x";
            s += hex[ch >> 4];
            s += hex[ch & 15];
        }
    }
    return s + (cch > 80 ? "...\"" : "\"");
}

std::string Quoted(const std::string& s)
{
    return Quoted(s.data(), s.size());
}

std::string DescribeDef(const ITEMDEF& d)
{
    return Quoted(ItemText(d.texts.szFile)) + "," + Quoted(ItemText(d.texts.szParam)) + "," +
           Quoted(ItemText(d.texts.szCom)) + "," + Quoted(ItemText(d.texts.szDir)) + "," +
           Quoted(ItemText(d.texts.szIconFile)) + " " + std::to_string(d.nIconIndex) + " " +
           std::to_string(d.wShow) + " " + std::to_string(d.fAutoStart) + " " +
           std::to_string(d.fAddIn) + " " + std::to_string(d.nIconSize) + " " +
           std::to_string(d.fSeparate);
}

bool SameDef(const ITEMDEF& a, const ITEMDEF& b)
{
    return strcmp(ItemText(a.texts.szFile), ItemText(b.texts.szFile)) == 0 &&
           strcmp(ItemText(a.texts.szParam), ItemText(b.texts.szParam)) == 0 &&
           strcmp(ItemText(a.texts.szCom), ItemText(b.texts.szCom)) == 0 &&
           strcmp(ItemText(a.texts.szDir), ItemText(b.texts.szDir)) == 0 &&
           strcmp(ItemText(a.texts.szIconFile), ItemText(b.texts.szIconFile)) == 0 &&
           a.nIconIndex == b.nIconIndex && a.wShow == b.wShow &&
           (a.fAutoStart != 0) == (b.fAutoStart != 0) && (a.fAddIn != 0) == (b.fAddIn != 0) &&
           a.nIconSize == b.nIconSize && (a.fSeparate != 0) == (b.fSeparate != 0);
}

// Formats lpDef and checks the result's length; "" and the line in *pLine when fine.
std::string FormatChecked(const ITEMDEF& def, std::string* pLine)
{
    std::vector<char> out(ZV_LINE_BUFFER, '\x55');
    int cch = FormatItemLine(&def, out.data(), (int)out.size());
    if (cch < 0 || cch >= (int)out.size() || out[(size_t)cch] != '\0' ||
        strlen(out.data()) != (size_t)cch)
        return "FormatItemLine gave length " + std::to_string(cch) + " for " + DescribeDef(def);
    pLine->assign(out.data(), (size_t)cch);
    return "";
}

// Parses a copy of the line exactly as large as it is (a read past its end is seen by the
// address sanitizer).
BOOL ParseCopy(const std::string& line, std::vector<char>* pBuf, ITEMDEF* pDef)
{
    pBuf->assign(line.begin(), line.end());
    pBuf->push_back('\0');
    return ParseItemLine(pBuf->data(), kDefaultIconSize, pDef);
}

// The texts of an item made from the bytes: a length byte, then the characters, commas and
// NULs taken out, at most ZV_FIELD_MAX.
std::string TakeText(const uint8_t*& p, const uint8_t* pEnd)
{
    std::string s;
    if (p >= pEnd)
        return s;
    size_t n = *p++;
    while (n-- > 0 && p < pEnd && s.size() < ZV_FIELD_MAX) {
        char ch = (char)*p++;
        if (ch != ',' && ch != '\0')
            s += ch;
    }
    return s;
}

int TakeNumber(const uint8_t*& p, const uint8_t* pEnd)
{
    int n = 0;
    for (int i = 0; i < 2; i++)
        n = (n << 8) | (p < pEnd ? *p++ : 0);
    return n;
}

std::string CheckRawLine(const uint8_t* lpData, size_t cbData)
{
    const uint8_t* lpNul = (const uint8_t*)memchr(lpData, 0, cbData);
    size_t cch = lpNul ? (size_t)(lpNul - lpData) : cbData;
    std::string value((const char*)lpData, cch);

    std::vector<char> buf;
    ITEMDEF def;
    BOOL fWhole = ParseCopy(value, &buf, &def);
    LPCSTR aTexts[] = { def.texts.szFile, def.texts.szParam, def.texts.szCom, def.texts.szDir,
                        def.texts.szIconFile };
    for (LPCSTR lp : aTexts) {
        if (!Inside(lp, buf))
            return "a text points outside the value " + Quoted(value);
        if (strchr(lp, ',') != NULL)
            return "a text holds a comma: " + Quoted(value);
    }
    if (!fWhole)
        return "";
    for (LPCSTR lp : aTexts)
        if (strlen(lp) > ZV_FIELD_MAX)
            return "an accepted line has a text of " + std::to_string(strlen(lp)) +
                   " characters: " + Quoted(value);

    // What is kept is what the next save writes; it must read back as the same item, and
    // then stay the same line.
    std::string line;
    std::string failed = FormatChecked(def, &line);
    if (!failed.empty())
        return failed;
    std::vector<char> buf2;
    ITEMDEF again;
    if (!ParseCopy(line, &buf2, &again))
        return "the saved line " + Quoted(line) + " of " + Quoted(value) + " is refused";
    if (!SameDef(def, again))
        return "the saved line " + Quoted(line) + " reads as " + DescribeDef(again) +
               ", not " + DescribeDef(def);
    std::string line2;
    failed = FormatChecked(again, &line2);
    if (!failed.empty())
        return failed;
    if (line2 != line)
        return "saved twice " + Quoted(value) + " gives " + Quoted(line) + " then " +
               Quoted(line2);
    return "";
}

std::string CheckMadeItem(const uint8_t* lpData, size_t cbData)
{
    const uint8_t* p = lpData;
    const uint8_t* pEnd = lpData + cbData;
    std::string texts[5];
    for (std::string& s : texts)
        s = TakeText(p, pEnd);
    ITEMDEF def;
    memset(&def, 0, sizeof(def));
    def.texts.szFile = texts[0].c_str();
    def.texts.szParam = texts[1].c_str();
    def.texts.szCom = texts[2].c_str();
    def.texts.szDir = texts[3].c_str();
    def.texts.szIconFile = texts[4].c_str();
    def.nIconIndex = (short)TakeNumber(p, pEnd);
    def.wShow = (WORD)TakeNumber(p, pEnd);
    int nFlags = p < pEnd ? *p++ : 0;
    def.fAutoStart = (nFlags & 1) != 0;
    def.fAddIn = (nFlags & 2) != 0;
    def.fSeparate = (nFlags & 4) != 0;
    def.nIconSize = (short)TakeNumber(p, pEnd);

    std::string line;
    std::string failed = FormatChecked(def, &line);
    if (!failed.empty())
        return failed;
    std::vector<char> buf;
    ITEMDEF parsed;
    if (!ParseCopy(line, &buf, &parsed))
        return "the well-formed line " + Quoted(line) + " is refused";
    if (!SameDef(def, parsed))
        return "the well-formed line " + Quoted(line) + " reads as " + DescribeDef(parsed) +
               ", not " + DescribeDef(def);
    std::string again;
    failed = FormatChecked(parsed, &again);
    if (!failed.empty())
        return failed;
    if (again != line)
        return "the well-formed line " + Quoted(line) + " formats back as " + Quoted(again);
    return "";
}

} // namespace

std::string CheckItemLine(const uint8_t* lpData, size_t cbData)
{
    std::string failed = CheckRawLine(lpData, cbData);
    return failed.empty() ? CheckMadeItem(lpData, cbData) : failed;
}

std::string CheckSettingValues(const uint8_t* lpData, size_t cbData)
{
    const uint8_t* p = lpData;
    const uint8_t* pEnd = lpData + cbData;
    for (int nKey = 0; p < pEnd; nKey++) {
        int nKind = *p++ % 5;
        if (nKind == 0 || nKind == 1) {
            // A text up to the next line break (a boolean, or the version).
            const uint8_t* lpEol = (const uint8_t*)memchr(p, '\n', (size_t)(pEnd - p));
            if (lpEol == NULL)
                lpEol = pEnd;
            std::vector<char> text(p, lpEol);
            p = lpEol < pEnd ? lpEol + 1 : pEnd;
            text.push_back('\0');
            std::string s(text.data());       // the profile functions give text up to a NUL
            std::string lower;
            for (char ch : s)
                lower += (ch >= 'A' && ch <= 'Z') ? (char)(ch - 'A' + 'a') : ch;
            if (nKind == 0) {
                for (BOOL fBefore : { FALSE, TRUE, (BOOL)7 }) {
                    BOOL f = fBefore;
                    BOOL fSet = ApplyBoolSettingText(text.data(), &f);
                    BOOL fExpected = lower == "true" ? TRUE : lower == "false" ? FALSE : fBefore;
                    if (f != fExpected || (fSet != FALSE) != (lower == "true" || lower == "false"))
                        return "the boolean " + Quoted(s) + " reads as " + std::to_string(f);
                }
            } else {
                bool fOld = s == "1.0" || s == "1.1";
                if ((IsOldSettingsVersionText(text.data()) != FALSE) != fOld)
                    return "the version " + Quoted(s) + " is taken wrongly";
            }
            continue;
        }
        if (nKind == 2 || nKind == 3) {
            // A number key's text against a range: read independently here, digit by digit.
            const uint8_t* lpEol = (const uint8_t*)memchr(p, '\n', (size_t)(pEnd - p));
            if (lpEol == NULL)
                lpEol = pEnd;
            std::string s((const char*)p, (size_t)(lpEol - p));
            p = lpEol < pEnd ? lpEol + 1 : pEnd;
            s = s.substr(0, s.find('\0'));
            int nMin = (short)TakeNumber(p, pEnd), nMax = (short)TakeNumber(p, pEnd);
            int nBefore = (short)TakeNumber(p, pEnd);
            size_t i = s.find_first_not_of(" \t");
            i = i == std::string::npos ? s.size() : i;
            bool fNegative = i < s.size() && s[i] == '-';
            if (i < s.size() && (s[i] == '-' || s[i] == '+'))
                i++;
            bool fNumber = i < s.size() && s[i] >= '0' && s[i] <= '9';
            bool fInRange = false;
            long long llValue = 0;
            if (fNumber) {
                bool fHuge = false;
                for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) {
                    llValue = llValue * 10 + (s[i] - '0');
                    fHuge = fHuge || llValue > 100000;
                    if (fHuge)
                        llValue = 100001;
                }
                if (fNegative)
                    llValue = -llValue;
                fInRange = llValue >= nMin && llValue <= nMax;
            }
            int n = nBefore;
            BOOL fSet = ApplyRangedSetting(s.c_str(), nMin, nMax, &n);
            int nExpected = fInRange ? (int)llValue : nBefore;
            if (n != nExpected || (fSet != FALSE) != fInRange)
                return "the number " + Quoted(s) + " in " + std::to_string(nMin) + ".." +
                       std::to_string(nMax) + " over " + std::to_string(nBefore) +
                       " reads as " + std::to_string(n);
        } else {
            WORD wRead = (WORD)TakeNumber(p, pEnd);
            int n = PositionFromSetting(wRead);
            int nSigned = (short)wRead;
            int nExpected = (wRead == 0xFFFF || nSigned > ZV_POSITION_MOST) ? -1 : nSigned;
            if (n != nExpected || n > ZV_POSITION_MOST || n < -32768)
                return "the position " + std::to_string(wRead) + " reads as " + std::to_string(n);
        }
    }
    return "";
}

namespace {

// UTF-8 decoded from the bit patterns, independently of utf8.cpp's table of byte ranges.
bool DecodesAsUtf8(const uint8_t* p, size_t cb)
{
    for (size_t i = 0; i < cb;) {
        uint8_t b = p[i];
        size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > cb)
            return false;
        uint32_t cp = n == 1 ? b : (uint32_t)(b & (0x7F >> n));
        for (size_t k = 1; k < n; k++) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const uint32_t kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

} // namespace

std::string CheckUtf8(const uint8_t* lpData, size_t cbData)
{
    LPCSTR lp = (LPCSTR)lpData;
    bool fUtf8 = DecodesAsUtf8(lpData, cbData);
    if ((IsUtf8(lp, cbData) != FALSE) != fUtf8)
        return "IsUtf8 says " + std::to_string(!fUtf8) + " of " + Quoted(lp, cbData);
    size_t cbPrev = 0;
    for (size_t cbMost = 0; cbMost <= cbData + 1; cbMost++) {
        size_t cb = Utf8CutLength(lp, cbData, cbMost);
        if (cb > cbMost || cb > cbData || cb < cbPrev)
            return "cut to " + std::to_string(cb) + " for at most " + std::to_string(cbMost) +
                   " of " + Quoted(lp, cbData);
        if (fUtf8 && !DecodesAsUtf8(lpData, cb))
            return "cut inside a character at " + std::to_string(cb) + " of " + Quoted(lp, cbData);
        if (cbMost >= cbData && cb != cbData)
            return "cut a text that fits: " + Quoted(lp, cbData);
        cbPrev = cb;
    }
    return "";
}

std::string CheckFacePack(const uint8_t* lpData, size_t cbData)
{
    // As packed bits: the sizes the bytes could make, and a few fixed ones.
    const size_t aSizes[] = { 0, 1, 3, 4, 64, 1024, 4096, 9216, cbData, cbData * 4 };
    for (size_t cbBits : aSizes) {
        std::vector<BYTE> out(cbBits + 16, 0xEE);
        BOOL fOk = UnpackFaceBits(lpData, cbData, out.data(), cbBits);
        for (size_t i = cbBits; i < out.size(); i++)
            if (out[i] != 0xEE)
                return "written past " + std::to_string(cbBits) + " bytes of a face";
        if (fOk != UnpackFaceBits(lpData, cbData, NULL, cbBits))
            return "checking and unpacking disagree at " + std::to_string(cbBits) + " bytes";
        if (!fOk)
            continue;
        out.resize(cbBits);
        std::vector<BYTE> packed, back(cbBits);
        PackFaceBits(out.data(), out.size(), lpData[0] & 0x07u, &packed);
        if (!UnpackFaceBits(packed.data(), packed.size(), back.data(), cbBits) || back != out)
            return "unpacked bits did not pack back";
    }
    // As bits.
    if (cbData == 0)
        return "";
    unsigned cbPixel = 1 + lpData[0] % 4;
    std::vector<BYTE> packed, back(cbData - 1);
    PackFaceBits(lpData + 1, cbData - 1, cbPixel, &packed);
    if (packed.size() > MostPackedFaceSize(cbData - 1))
        return "packed larger than the most: " + std::to_string(packed.size());
    if (!UnpackFaceBits(packed.data(), packed.size(), back.data(), back.size()) ||
        (!back.empty() && memcmp(back.data(), lpData + 1, back.size()) != 0))
        return "bits did not unpack back";
    return "";
}

namespace {

// Every (section, key) that a line of the text names, in order.
std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section, name;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos)
            end = text.size();
        size_t vs, ve;
        IniLineKind kind = ClassifyIniLine(text.substr(i, end - i), &name, &vs, &ve);
        if (kind == INILINE_SECTION)
            section = name;
        else if (kind == INILINE_KEY)
            keys.emplace_back(section, name);
        i = end + 1;
    }
    return keys;
}

} // namespace

std::string CheckIniDoc(const uint8_t* lpData, size_t cbData)
{
    const std::string bytes((const char*)lpData, cbData);
    IniDoc doc;
    doc.Parse(bytes);
    if (doc.Text() != bytes)
        return "the text read and written back is not the bytes: " + Quoted(doc.Text());
    if (doc.TextSize() != bytes.size())
        return "the text's size is not the bytes'";

    // The key set: the first byte chooses a section and a key of the bar's, the rest is the value.
    static const char* const kSections[] = { "Startup", "Section1", "History", "section1" };
    static const char* const kKeys[] = { "DxpIcon", "ITEM0", "ITEM64", "Monitor" };
    unsigned char chPick = cbData > 0 ? lpData[0] : 0;
    std::string section = kSections[chPick & 3], key = kKeys[(chPick >> 2) & 3];
    std::string value = cbData > 1 ? bytes.substr(1, 200) : std::string();
    std::string expected = value;
    for (char& ch : expected)
        if (ch == '\r' || ch == '\n')
            ch = ' ';

    std::vector<std::pair<std::string, std::string>> keys = KeysOf(bytes);
    std::vector<std::pair<bool, std::string>> before;
    for (const auto& k : keys) {
        std::string v;
        bool f = doc.Get(k.first, k.second, &v);
        before.emplace_back(f, v);
    }
    doc.Set(section, key, value);
    std::string got;
    if (!doc.Get(section, key, &got) || got != expected)
        return "set " + section + "." + key + " to " + Quoted(value) + ", read " + Quoted(got);
    IniDoc again;
    again.Parse(doc.Text());
    if (!again.Get(section, key, &got) || got != expected)
        return "set " + section + "." + key + " to " + Quoted(value) + ", its text reads " + Quoted(got);
    for (size_t i = 0; i < keys.size(); i++) {
        if (IniDoc::SameName(keys[i].first, section) && IniDoc::SameName(keys[i].second, key))
            continue;
        std::string v;
        bool f = again.Get(keys[i].first, keys[i].second, &v);
        if (f != before[i].first || v != before[i].second)
            return "setting " + section + "." + key + " changed " + keys[i].first + "." +
                   keys[i].second + " from " + Quoted(before[i].second) + " to " + Quoted(v);
    }
    return "";
}
