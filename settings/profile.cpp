// The item lines of ZORUVU.INI below the store: the line format, and reading and writing the
// item sections key by key or a whole section per call.
//
// Why two ways: under Wine every profile call opens the file, and every write that changes
// something writes the whole file again (about 0.9 ms); the four full sections are some 260
// keys. The whole-section calls do the same work once per section. They must still give what
// the key-by-key calls give, read for read and byte for byte in the file, because other
// versions of the program read and write the same file key by key. Wine's profile functions
// (measured under Wine 8):
//  - parse the file into sections of keys; blank lines are dropped; each line is trimmed; a key
//    name ends before the first '='; a value has its leading blanks dropped; a line without
//    '=' is a key without a value; a key whose name begins with ';' is a comment.
//  - write the whole file again from that tree after any change, CRLF, no blank lines; a write
//    that changes nothing leaves the file alone.
//  - GetPrivateProfileStringA finds the first section and in it the first key of the name,
//    without case; it drops one pair of matching quotes around the value and cuts it to the
//    buffer; a key without a value gives the default.
//  - GetPrivateProfileSectionW gives the raw keys and values of the first section of the name,
//    without comments; a key without a value comes as its bare name.
//  - WritePrivateProfileSectionW empties EVERY section of the name, then adds each "name=value"
//    string as a key of the first one (created at the end of the file when missing); strings
//    without '=' are dropped.
// So a bulk write rebuilds the section's key list as the key-by-key writes would leave it and
// writes it back whole. Where that cannot give the same bytes it writes that section key by
// key instead: comment lines in the section (not shown by the section read, lost by the section
// write), keys without '=' (cannot be written back), the section name more than once (all of
// them would be emptied), section or key names beyond ASCII (compared here by ASCII rules
// only; Wine 8 was seen to match "ITEM0" to no such name, another platform may fold one), a
// byte-order mark (the raw scan reads ANSI only), item values with line breaks or with bytes
// that do not survive the ANSI code page. Reads go key by key only for a section with keys
// without '=' or names beyond ASCII; a comment cannot match an item key.
#include "settings/profile.h"
#include "settings/settings.h"
#include "pure/itemline.h"
#include <stdio.h>
#include <string.h>

namespace {

const WCHAR chComment = L';';

// ---- the profile functions' rules -------------------------------------------------------------

BOOL IsProfileSpace(WCHAR ch)
{
    return (ch >= 0x09 && ch <= 0x0d) || ch == 0x1a || ch == 0x20;
}

void TrimProfileSpaces(LPCWSTR* plpStart, LPCWSTR* plpEnd)
{
    LPCWSTR s = *plpStart;
    LPCWSTR e = *plpEnd;
    while (s < e && IsProfileSpace(*s))
        s++;
    while (e > s && IsProfileSpace(e[-1]))
        e--;
    *plpStart = s;
    *plpEnd = e;
}

BOOL IsAsciiText(LPCWSTR lp, size_t cch)
{
    for (size_t i = 0; i < cch; i++)
        if (lp[i] > 0x7f)
            return FALSE;
    return TRUE;
}

WCHAR LowerAscii(WCHAR ch)
{
    return (ch >= L'A' && ch <= L'Z') ? (WCHAR)(ch - L'A' + L'a') : ch;
}

// Names are compared without case; only ASCII names come here (see the file's head).
BOOL SameName(LPCWSTR lpA, size_t cchA, LPCSTR lpB)
{
    size_t cchB = strlen(lpB);
    if (cchA != cchB)
        return FALSE;
    for (size_t i = 0; i < cchA; i++)
        if (LowerAscii(lpA[i]) != LowerAscii((WCHAR)(BYTE)lpB[i]))
            return FALSE;
    return TRUE;
}

int ItemSectionIndex(LPCWSTR lpName, size_t cchName)
{
    for (int s = 0; s < ZV_STORED_SECTIONS; s++) {
        char szSection[16];
        GetItemSectionName(s, szSection, sizeof(szSection));
        if (SameName(lpName, cchName, szSection))
            return s;
    }
    return -1;
}

// What GetPrivateProfileStringA hands back for a stored value (Wine's rules): one pair of
// matching quotes dropped, cut to the buffer, then converted to the ANSI code page. A quoted
// value of exactly the buffer's size loses its last character, not the quote, and a
// conversion that does not fit reads as a full buffer; both as Wine does.
int CopyValueAsRead(const std::wstring& strValue, LPSTR lpBuffer, int cchBuffer)
{
    LPCWSTR p = strValue.c_str();
    size_t cch = strValue.size();
    BOOL fQuoted = FALSE;
    if ((p[0] == L'\'' || p[0] == L'"') && cch > 1 && p[cch - 1] == p[0]) {
        fQuoted = TRUE;
        p++;
        cch--;
    }
    size_t cchCopy = cch < (size_t)(cchBuffer - 1) ? cch : (size_t)(cchBuffer - 1);
    if (fQuoted && (size_t)cchBuffer >= cch && cchCopy > 0)
        cchCopy--;
    int cchResult = 0;
    if (cchCopy > 0) {
        cchResult = WideCharToMultiByte(CP_ACP, 0, p, (int)cchCopy, lpBuffer, cchBuffer - 1,
                                        NULL, NULL);
        if (cchResult == 0)
            cchResult = cchBuffer - 1;
    }
    lpBuffer[cchResult] = '\0';
    return cchResult;
}

// The value as WritePrivateProfileStringA would hand it on. FALSE when its bytes do not come
// back the same from the ANSI code page: the two ways might then convert it differently.
BOOL AnsiToWide(const std::string& str, std::wstring* pstrWide)
{
    pstrWide->clear();
    if (str.empty())
        return TRUE;
    int cchWide = MultiByteToWideChar(CP_ACP, 0, str.data(), (int)str.size(), NULL, 0);
    if (cchWide <= 0)
        return FALSE;
    pstrWide->resize((size_t)cchWide);
    MultiByteToWideChar(CP_ACP, 0, str.data(), (int)str.size(), &(*pstrWide)[0], cchWide);
    int cchBack = WideCharToMultiByte(CP_ACP, 0, pstrWide->data(), cchWide, NULL, 0, NULL, NULL);
    if (cchBack != (int)str.size())
        return FALSE;
    std::string strBack((size_t)cchBack, '\0');
    WideCharToMultiByte(CP_ACP, 0, pstrWide->data(), cchWide, &strBack[0], cchBack, NULL, NULL);
    return strBack == str;
}

std::wstring AsciiToWide(LPCSTR lp)
{
    std::wstring str;
    for (; *lp; lp++)
        str += (WCHAR)(BYTE)*lp;
    return str;
}

std::string KeyName(int n)
{
    char szKey[16];
    snprintf(szKey, sizeof(szKey), ZV_ITEM_KEY, n);
    return szKey;
}

typedef ItemSectionReader::ENTRY ENTRY;

// The first key of the name, as the profile functions find it; -1 when there is none.
int FindEntry(const std::vector<ENTRY>& entries, LPCSTR lpKey)
{
    for (size_t i = 0; i < entries.size(); i++)
        if (SameName(entries[i].strName.data(), entries[i].strName.size(), lpKey))
            return (int)i;
    return -1;
}

// The keys of the first section of the name, as the profile tree holds them. FALSE (nothing
// taken) when a whole-section path cannot stand in for the keys: a key without '=', a name
// beyond ASCII, a section larger than any buffer offered.
BOOL ReadSectionEntries(LPCSTR lpFile, LPCSTR lpSection, std::vector<ENTRY>* pEntries)
{
    pEntries->clear();
    std::wstring strFile;
    if (!AnsiToWide(lpFile, &strFile))
        return FALSE;
    std::vector<std::wstring> lines;
    if (!ReadProfileStrings(strFile.c_str(), AsciiToWide(lpSection).c_str(), &lines))
        return FALSE;
    for (const std::wstring& strLine : lines) {
        LPCWSTR p = strLine.c_str();
        size_t cch = strLine.size();
        LPCWSTR lpEq = wmemchr(p, L'=', cch);
        if (lpEq == NULL)
            return FALSE;
        LPCWSTR lpName = p, lpNameEnd = lpEq;
        LPCWSTR lpValue = lpEq + 1, lpValueEnd = p + cch;
        // No-ops under Wine (its tree holds trimmed lines); a platform handing out the raw
        // lines is read with the trimming its key-by-key reads apply.
        TrimProfileSpaces(&lpName, &lpNameEnd);
        TrimProfileSpaces(&lpValue, &lpValueEnd);
        if (!IsAsciiText(lpName, (size_t)(lpNameEnd - lpName)))
            return FALSE;
        ENTRY e;
        e.strName.assign(lpName, lpNameEnd);
        e.strValue.assign(lpValue, lpValueEnd);
        pEntries->push_back(e);
    }
    return TRUE;
}

// ---- the raw file ----------------------------------------------------------------------------

// The profile functions may hold the file: flush them first, then read it as they would.
void ScanProfileFile(LPCSTR lpPath, PROFILESCAN* lpScan)
{
    ZeroMemory(lpScan, sizeof(*lpScan));
    WritePrivateProfileStringA(NULL, NULL, NULL, lpPath);
    HANDLE hFile = CreateFileA(lpPath, GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) {
        // No file: nothing to keep. Any other failure: let the key-by-key path deal with it.
        lpScan->fUnusual = GetLastError() != ERROR_FILE_NOT_FOUND;
        return;
    }
    std::string strBytes;
    char buf[16384];
    DWORD cbRead = 0;
    while (ReadFile(hFile, buf, sizeof(buf), &cbRead, NULL) && cbRead > 0)
        strBytes.append(buf, cbRead);
    CloseHandle(hFile);

    const BYTE* pb = (const BYTE*)strBytes.data();
    size_t cb = strBytes.size();
    if ((cb >= 3 && pb[0] == 0xEF && pb[1] == 0xBB && pb[2] == 0xBF) ||
        (cb >= 2 && ((pb[0] == 0xFF && pb[1] == 0xFE) || (pb[0] == 0xFE && pb[1] == 0xFF)))) {
        lpScan->fUnusual = TRUE;
        return;
    }
    if (cb == 0)
        return;
    int cchWide = MultiByteToWideChar(CP_ACP, 0, strBytes.data(), (int)cb, NULL, 0);
    if (cchWide <= 0) {
        lpScan->fUnusual = TRUE;
        return;
    }
    std::wstring strText((size_t)cchWide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, strBytes.data(), (int)cb, &strText[0], cchWide);
    ScanProfileText(strText.data(), strText.size(), lpScan);
}

// ---- writing ---------------------------------------------------------------------------------

void WriteSectionKeyByKey(LPCSTR lpFile, const ITEMSECTIONVALUES& section)
{
    for (size_t i = 0; i < section.values.size(); i++)
        WriteIniString(lpFile, section.strSection.c_str(), KeyName((int)i).c_str(),
                       section.values[i].c_str());
}

// The key-by-key writes replayed on the section's key list: the first key of the name takes
// the value (unchanged when equal), a missing key is added at the end. FALSE, having written
// nothing, when this section must go key by key.
BOOL WriteSectionBulk(LPCSTR lpFile, const ITEMSECTIONVALUES& section)
{
    std::vector<std::wstring> values(section.values.size());
    for (size_t i = 0; i < section.values.size(); i++) {
        const std::string& str = section.values[i];
        // A line break in a value would make further keys of it when the file is read again
        // between two key-by-key writes.
        if (str.find_first_of("\r\n") != std::string::npos || !AnsiToWide(str, &values[i]))
            return FALSE;
        // Every write drops the value's leading blanks.
        size_t iFirst = 0;
        while (iFirst < values[i].size() && IsProfileSpace(values[i][iFirst]))
            iFirst++;
        values[i].erase(0, iFirst);
    }

    std::vector<ENTRY> entries;
    if (!ReadSectionEntries(lpFile, section.strSection.c_str(), &entries))
        return FALSE;

    BOOL fChanged = FALSE;
    for (size_t i = 0; i < values.size(); i++) {
        std::string strKey = KeyName((int)i);
        int iEntry = FindEntry(entries, strKey.c_str());
        if (iEntry < 0) {
            ENTRY e;
            e.strName = AsciiToWide(strKey.c_str());
            e.strValue = values[i];
            entries.push_back(e);
            fChanged = TRUE;
        } else if (entries[iEntry].strValue != values[i]) {
            entries[iEntry].strValue = values[i];
            fChanged = TRUE;
        }
    }
    // Nothing changed: key by key the file would not even be written again.
    if (!fChanged)
        return TRUE;

    std::wstring strStrings;
    for (const ENTRY& e : entries) {
        strStrings += e.strName;
        strStrings += L'=';
        strStrings += e.strValue;
        strStrings += L'\0';
    }
    strStrings += L'\0';
    std::wstring strFile;
    AnsiToWide(lpFile, &strFile);
    return WritePrivateProfileSectionW(AsciiToWide(section.strSection.c_str()).c_str(),
                                       strStrings.c_str(), strFile.c_str());
}

} // namespace

// Follows the profile functions' reading of a file: lines end at any run of CR and LF, are
// trimmed, blank ones dropped; "[" up to the last "]" names a section (trimmed); a line of a
// section whose first character is ';' is a comment.
void ScanProfileText(LPCWSTR lpText, size_t cchText, PROFILESCAN* lpScan)
{
    ZeroMemory(lpScan, sizeof(*lpScan));
    LPCWSTR lpEnd = lpText + cchText;
    int nCurrent = -1;
    for (LPCWSTR p = lpText; p < lpEnd;) {
        LPCWSTR lpLine = p;
        while (p < lpEnd && *p != L'\n' && *p != L'\r')
            p++;
        LPCWSTR lpLineEnd = p;
        while (p < lpEnd && (*p == L'\n' || *p == L'\r'))
            p++;
        TrimProfileSpaces(&lpLine, &lpLineEnd);
        if (lpLine >= lpLineEnd)
            continue;

        if (*lpLine == L'[') {
            LPCWSTR lpClose = lpLineEnd;
            while (lpClose > lpLine && lpClose[-1] != L']')
                lpClose--;
            if (lpClose > lpLine + 1) {    // found, and not the opening bracket itself
                LPCWSTR lpName = lpLine + 1, lpNameEnd = lpClose - 1;
                TrimProfileSpaces(&lpName, &lpNameEnd);
                size_t cchName = (size_t)(lpNameEnd - lpName);
                if (!IsAsciiText(lpName, cchName))
                    lpScan->fUnusual = TRUE;
                nCurrent = ItemSectionIndex(lpName, cchName);
                if (nCurrent >= 0)
                    lpScan->acHeaders[nCurrent]++;
                continue;
            }
        }
        if (nCurrent >= 0 && *lpLine == chComment)
            lpScan->afComments[nCurrent] = TRUE;
    }
}

// ---- reading and writing the item sections ------------------------------------------------------

ItemSectionReader::ItemSectionReader(LPCSTR lpSection, PROFILEACCESS access)
{
    lstrcpynA(szSection, lpSection, sizeof(szSection));
    fBulk = access == PA_BULK && ReadSectionEntries(IniFileName(), szSection, &entries);
}

int ItemSectionReader::ReadValue(int n, LPSTR lpBuffer)
{
    std::string strKey = KeyName(n);
    if (!fBulk)
        return GetPrivateProfileStringA(szSection, strKey.c_str(), ZV_SECTION_END, lpBuffer,
                                        ZV_VALUE_BUFFER, IniFileName());
    int iEntry = FindEntry(entries, strKey.c_str());
    if (iEntry < 0) {
        lstrcpynA(lpBuffer, ZV_SECTION_END, ZV_VALUE_BUFFER);
        return lstrlenA(lpBuffer);
    }
    return CopyValueAsRead(entries[iEntry].strValue, lpBuffer, ZV_VALUE_BUFFER);
}

int ItemSectionReader::ReadKey(LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpBuffer, int cchBuffer)
{
    if (cchBuffer <= 0)
        return 0;
    if (!fBulk)
        return GetPrivateProfileStringA(szSection, lpKey, lpDefault, lpBuffer, cchBuffer,
                                        IniFileName());
    int iEntry = FindEntry(entries, lpKey);
    if (iEntry < 0) {
        lstrcpynA(lpBuffer, lpDefault, cchBuffer);
        return lstrlenA(lpBuffer);
    }
    return CopyValueAsRead(entries[iEntry].strValue, lpBuffer, cchBuffer);
}

ZVSTATUS WriteItemSections(const std::vector<ITEMSECTIONVALUES>& sections, PROFILEACCESS access,
                           int* pcKeyByKey)
{
    if (pcKeyByKey != NULL)
        *pcKeyByKey = 0;
    LPCSTR lpFile = BeginIniSave();
    if (lpFile == NULL)
        return ZV_NOT_SAVED;
    PROFILESCAN scan;
    ZeroMemory(&scan, sizeof(scan));
    if (access == PA_BULK)
        ScanProfileFile(lpFile, &scan);

    for (const ITEMSECTIONVALUES& section : sections) {
        std::wstring strName = AsciiToWide(section.strSection.c_str());
        int s = ItemSectionIndex(strName.data(), strName.size());
        BOOL fBulk = access == PA_BULK && s >= 0 && !scan.fUnusual &&
                     scan.acHeaders[s] <= 1 && !scan.afComments[s];
        if (fBulk && WriteSectionBulk(lpFile, section)) {
            // What the whole-section write stands for, key by key, for the check at the end.
            for (size_t i = 0; i < section.values.size(); i++)
                NoteIniWrite(section.strSection.c_str(), KeyName((int)i).c_str(),
                             section.values[i].c_str());
            continue;
        }
        WriteSectionKeyByKey(lpFile, section);
        if (pcKeyByKey != NULL)
            (*pcKeyByKey)++;
    }
    return EndIniSave();
}
