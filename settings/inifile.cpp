// Reading and saving ZORUVU.INI so that nothing the user arranged is lost.
//
// Reading: at start the file is held open for reading (no other program may then write it or
// lock it away) until the items are loaded. A file that exists but cannot be opened (a backup,
// sync or virus scanner holding it at logon) is waited for; the bar never takes such a file
// for an empty one, since its next save would then write empty sections over every item.
//
// Saving: the profile functions rewrite the file in place. A program killed, or a machine
// losing power, in the middle of that leaves it cut short or empty, and a full disk cuts it
// without a word (the profile functions do not report a short write). So a save copies the
// file to a working copy beside it, the profile functions write the copy, the copy is read
// back and checked against what it must hold (everything the file held, with every value
// this save wrote), forced to disk, and one rename puts it in the file's place: whatever
// stops the program, the file is either as it was or as the save left it. A working copy
// that does not read back whole is thrown away and the file stays as it was; the caller keeps
// its changes for the next save. When another program holds the working copy's name (or a
// folder carries it) another name is taken; when the folder takes no new file at all, the
// file is written in place, checked the same way, and put back as it was when that fails.
// Other programs go on reading and writing the file by name.
//
// The code page: the profile functions read and write a file without a byte-order mark in
// the process's ANSI code page. Where that is UTF-8 (the program's manifest asks for it), a
// file written before in the legacy code page of the system's locale would read with U+FFFD
// in place of every character beyond ASCII, and the first save would write those over the
// user's names. So at start such a file is converted once, line by line (a line that is
// UTF-8 already, written since, stays as it is), after the old file has been kept beside it
// as ZORUVU.BAK.
#include "settings/settings.h"
#include "pure/utf8.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#define ZV_INI_MOVE_TRIES    10    // a rename over a file held for a moment, tried again...
#define ZV_INI_MOVE_WAIT_MS  50    // ...this long apart
#define ZV_INI_BESIDE "ZORUVU.NEW"  // this run's file when ZORUVU.INI could not be read
#define ZV_INI_POLL_MS 100          // how often a held file is tried again
#define ZV_INI_CONVERT_WORK "ZORUVU.$$C"  // the converted file before it takes the file's place

namespace {

// Working copies, tried in this order, in the file's folder.
const char* const aWorkNames[] = { "ZORUVU.$$$", "ZORUVU.$$1", "ZORUVU.$$2", "ZORUVU.$$3" };

const DWORD cchNamesFirst = 4096;           // first buffer for the section names
const DWORD cchSectionFirst = 32768;        // first buffer for a section, in characters
const DWORD cchReadMost = 16u << 20;        // no profile read is taken beyond this

BOOL fBeside;                               // this run keeps ZORUVU.NEW, not ZORUVU.INI
BOOL fSavesHeld;                            // start-up: nothing is written
HANDLE hHold = INVALID_HANDLE_VALUE;        // the file held open while start-up reads it
INISAVEPROC lpfnListener;
ZVSTATUS lastSave = ZV_OK;

// ---- what a profile file holds, as the profile functions read it ------------------------------

struct INIENTRY {
    std::wstring strName;   // as read, blanks around it dropped
    BOOL         fValue;    // "name=value" (a line without '=' has none)
    std::wstring strValue;  // blanks around it dropped
};

struct INISECTION {
    std::wstring          strName;
    std::vector<INIENTRY> entries;
};

// Each section name once (the first section of a name is the one the functions read and
// write), in the order the file names them.
typedef std::vector<INISECTION> INICONTENT;

struct INIWRITE {
    std::string strSection, strKey, strValue;
};

// The save in progress.
struct INISAVE {
    BOOL        fActive;
    BOOL        fInPlace;               // no working copy: the file itself is written
    BOOL        fHadFile;               // the file existed when the save began
    char        szFile[MAX_PATH];       // the file saved
    char        szWork[MAX_PATH];       // what the profile functions write (copy or file)
    std::string strOldBytes;            // the file as it was, to put back (written in place)
    INICONTENT  before;                 // what the copy held before any write
    std::vector<INIWRITE> writes;       // every value written, in order
};
INISAVE save;

BOOL IsBlank(WCHAR ch)
{
    return (ch >= 0x09 && ch <= 0x0d) || ch == 0x1a || ch == 0x20;
}

std::wstring Trimmed(const WCHAR* lp, size_t cch)
{
    size_t s = 0, e = cch;
    while (s < e && IsBlank(lp[s]))
        s++;
    while (e > s && IsBlank(lp[e - 1]))
        e--;
    return std::wstring(lp + s, e - s);
}

std::wstring Wide(const std::string& str)
{
    if (str.empty())
        return std::wstring();
    int cch = MultiByteToWideChar(CP_ACP, 0, str.data(), (int)str.size(), NULL, 0);
    if (cch <= 0)
        return std::wstring();
    std::wstring strWide((size_t)cch, L'\0');
    MultiByteToWideChar(CP_ACP, 0, str.data(), (int)str.size(), &strWide[0], cch);
    return strWide;
}

// Names compare as the profile functions compare them: character by character, without
// case. (A linguistic comparison would skip characters such as U+FFFD, which a byte the code
// page cannot decode reads as, and take "\uFFFDDxpIcon" for "DxpIcon".)
BOOL SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), (int)a.size(), b.data(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

INIENTRY EntryOf(const WCHAR* lp, size_t cch)
{
    INIENTRY e;
    const WCHAR* lpEq = std::find(lp, lp + cch, L'=');
    e.fValue = lpEq != lp + cch;
    e.strName = Trimmed(lp, (size_t)(lpEq - lp));
    if (e.fValue)
        e.strValue = Trimmed(lpEq + 1, (size_t)(lp + cch - lpEq - 1));
    return e;
}

// What the file holds, read through the profile functions themselves (so a value compares
// as those functions decode it). FALSE when it cannot be read whole.
BOOL ReadContent(LPCSTR lpPath, INICONTENT* pContent)
{
    pContent->clear();
    std::wstring strFile = Wide(lpPath);
    std::vector<std::wstring> names;
    if (!ReadProfileStrings(strFile.c_str(), NULL, &names))
        return FALSE;
    for (const std::wstring& strName : names) {
        BOOL fSeen = FALSE;
        for (const INISECTION& s : *pContent)
            fSeen = fSeen || SameName(s.strName, strName);
        if (fSeen)
            continue;
        std::vector<std::wstring> lines;
        if (!ReadProfileStrings(strFile.c_str(), strName.c_str(), &lines))
            return FALSE;
        INISECTION section;
        section.strName = strName;
        for (const std::wstring& strLine : lines)
            section.entries.push_back(EntryOf(strLine.data(), strLine.size()));
        pContent->push_back(section);
    }
    return TRUE;
}

INISECTION* FindSection(INICONTENT* pContent, const std::wstring& strName)
{
    for (INISECTION& s : *pContent)
        if (SameName(s.strName, strName))
            return &s;
    return NULL;
}

// The first key of the name in the first section of the name, as the profile functions find it.
const INIENTRY* FindEntry(const INICONTENT& content, const std::wstring& strSection,
                          const std::wstring& strKey)
{
    for (const INISECTION& s : content) {
        if (!SameName(s.strName, strSection))
            continue;
        for (const INIENTRY& e : s.entries)
            if (SameName(e.strName, strKey))
                return &e;
        return NULL;
    }
    return NULL;
}

// A write as the profile functions make it: the first key of the name in the first section
// of the name takes the value; a missing key goes at the section's end, a missing section
// at the file's.
void ApplyWrite(INICONTENT* pContent, const INIWRITE& w)
{
    std::wstring strSection = Wide(w.strSection), strKey = Wide(w.strKey);
    INISECTION* lpSection = FindSection(pContent, strSection);
    if (lpSection == NULL) {
        pContent->push_back(INISECTION());
        lpSection = &pContent->back();
        lpSection->strName = strSection;
    }
    std::wstring strValue = Wide(w.strValue);
    strValue = Trimmed(strValue.data(), strValue.size());
    for (INIENTRY& e : lpSection->entries) {
        if (SameName(e.strName, strKey)) {
            e.fValue = TRUE;
            e.strValue = strValue;
            return;
        }
    }
    INIENTRY e;
    e.strName = strKey;
    e.fValue = TRUE;
    e.strValue = strValue;
    lpSection->entries.push_back(e);
}

std::vector<std::wstring> EntryKeys(const INISECTION& s)
{
    std::vector<std::wstring> keys;
    for (const INIENTRY& e : s.entries) {
        if (e.strName.empty() && !e.fValue)
            continue;    // a blank line some readers keep
        std::wstring strName = e.strName;
        CharUpperBuffW(&strName[0], (DWORD)strName.size());
        keys.push_back(strName + (e.fValue ? L"=" + e.strValue : L""));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::wstring> AllEntryKeys(const INICONTENT& content)
{
    std::vector<std::wstring> keys;
    for (const INISECTION& s : content) {
        std::vector<std::wstring> sectionKeys = EntryKeys(s);
        keys.insert(keys.end(), sectionKeys.begin(), sectionKeys.end());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Whether a file read back holds what it should: every entry it held with the writes applied
// (in any order and any section: the platforms differ in where a new key goes, and their own
// rewrite moves the keys of a section without a name, "[]", into the one before), and every
// value written under its own section and key. A file cut short loses or changes at least its
// last entry.
BOOL HoldsWhatWasWritten(const INICONTENT& expected, const INICONTENT& actual,
                         const std::vector<INIWRITE>& writes)
{
    std::vector<std::wstring> want = AllEntryKeys(expected), have = AllEntryKeys(actual);
    if (!std::includes(have.begin(), have.end(), want.begin(), want.end()))
        return FALSE;
    for (const INIWRITE& w : writes) {
        std::wstring strSection = Wide(w.strSection), strKey = Wide(w.strKey);
        const INIENTRY* lpWant = FindEntry(expected, strSection, strKey);
        const INIENTRY* lpHave = FindEntry(actual, strSection, strKey);
        if (lpWant == NULL || lpHave == NULL || lpHave->fValue != lpWant->fValue ||
            lpHave->strValue != lpWant->strValue)
            return FALSE;
    }
    return TRUE;
}

// What the profile functions hold of the file goes to disk, and they let go of it: the next
// read takes it from the disk again.
void ReleaseProfile(LPCSTR lpFile)
{
    WritePrivateProfileStringA(NULL, NULL, NULL, lpFile);
}

// The file's bytes; FALSE when it cannot be read.
BOOL ReadWholeFile(LPCSTR lpPath, std::string* pstrBytes)
{
    pstrBytes->clear();
    HANDLE h = CreateFileA(lpPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    char buf[16384];
    DWORD cb = 0;
    BOOL fOk;
    while ((fOk = ReadFile(h, buf, sizeof(buf), &cb, NULL)) && cb > 0)
        pstrBytes->append(buf, cb);
    CloseHandle(h);
    return fOk;
}

// Every byte written and on the disk, or FALSE.
BOOL WriteWholeFile(LPCSTR lpPath, const std::string& strBytes)
{
    HANDLE h = CreateFileA(lpPath, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD cb = 0;
    BOOL fOk = (strBytes.empty() || (WriteFile(h, strBytes.data(), (DWORD)strBytes.size(), &cb, NULL) &&
                                     cb == strBytes.size())) &&
               SetEndOfFile(h) && FlushFileBuffers(h);
    CloseHandle(h);
    return fOk;
}

BOOL FlushToDisk(LPCSTR lpPath)
{
    HANDLE h = CreateFileA(lpPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL fOk = FlushFileBuffers(h);
    CloseHandle(h);
    return fOk;
}

BOOL Exists(LPCSTR lpPath)
{
    return GetFileAttributesA(lpPath) != INVALID_FILE_ATTRIBUTES;
}

// Whether the file can be read now: ZV_OK, ZV_NO_FILE (there is none), or ZV_FILE_BUSY (it
// exists, but another program holds it or it cannot be opened at all). A handle for reading
// (others may read too, nobody may write) in *phFile when asked for.
ZVSTATUS OpenForReading(LPCSTR lpPath, HANDLE* phFile)
{
    HANDLE h = CreateFileA(lpPath, GENERIC_READ, phFile != NULL ? FILE_SHARE_READ
                                                                : FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD dwError = GetLastError();
        if ((dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND) && !Exists(lpPath))
            return ZV_NO_FILE;
        return ZV_FILE_BUSY;
    }
    if (phFile != NULL)
        *phFile = h;
    else
        CloseHandle(h);
    return ZV_OK;
}

// A working copy made at lpWork: the file's bytes (an empty file when there is no file yet).
// ZV_OK; ZV_NO_FILE when no new file can be made under that name; ZV_FILE_BUSY when the name
// is taken (a folder, or a file another program holds); ZV_NOT_SAVED when the copy could not
// be written (a full disk).
ZVSTATUS MakeWorkingCopy(LPCSTR lpWork)
{
    if (Exists(lpWork))
        return ZV_FILE_BUSY;    // a folder, or a copy another program holds
    HANDLE h = CreateFileA(lpWork, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return Exists(lpWork) ? ZV_FILE_BUSY : ZV_NO_FILE;
    CloseHandle(h);
    if (save.fHadFile && !CopyFileA(save.szFile, lpWork, FALSE)) {
        DeleteFileA(lpWork);
        return ZV_NOT_SAVED;
    }
    return ZV_OK;
}

ZVSTATUS Finish(ZVSTATUS status)
{
    save.fActive = FALSE;
    save.writes.clear();
    save.before.clear();
    save.strOldBytes.clear();
    lastSave = status;
    if (lpfnListener != NULL)
        lpfnListener(status);
    return status;
}

// The file written (copy or in place) holds what it held before with every write of this
// save, as read back from the disk.
BOOL IsWrittenWhole(void)
{
    INICONTENT expected = save.before;
    for (const INIWRITE& w : save.writes)
        ApplyWrite(&expected, w);
    INICONTENT actual;
    return ReadContent(save.szWork, &actual) && HoldsWhatWasWritten(expected, actual, save.writes);
}

// Another program reading the file has it open for a moment (the profile functions open it
// without letting it be replaced): the rename that puts the new file in place is tried again
// for up to half a second before the save counts as failed.
static BOOL MoveIntoPlace(LPCSTR lpWork, LPCSTR lpFile)
{
    for (int nTry = 0;; nTry++) {
        if (MoveFileExA(lpWork, lpFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return TRUE;
        DWORD dwError = GetLastError();
        if ((dwError != ERROR_SHARING_VIOLATION && dwError != ERROR_ACCESS_DENIED) ||
            nTry >= ZV_INI_MOVE_TRIES)
            return FALSE;
        Sleep(ZV_INI_MOVE_WAIT_MS);
    }
}

ZVSTATUS EndCopySave(void)
{
    if (!IsWrittenWhole()) {
        DeleteFileA(save.szWork);
        return ZV_NOT_SAVED;
    }
    std::string strNew, strOld;
    BOOL fUnchanged = ReadWholeFile(save.szWork, &strNew) &&
                      (save.fHadFile ? ReadWholeFile(save.szFile, &strOld) && strOld == strNew
                                     : strNew.empty());
    if (fUnchanged) {
        // Nothing changed: the file is left alone, as the profile functions would leave it.
        DeleteFileA(save.szWork);
        return ZV_OK;
    }
    if (!FlushToDisk(save.szWork) ||
        !MoveIntoPlace(save.szWork, save.szFile)) {
        DeleteFileA(save.szWork);
        return ZV_NOT_SAVED;
    }
    return ZV_OK;
}

ZVSTATUS EndInPlaceSave(void)
{
    if (IsWrittenWhole() && FlushToDisk(save.szFile))
        return ZV_OK;
    // Cut short or not written: the file goes back to what it was.
    WriteWholeFile(save.szFile, save.strOldBytes);
    ReleaseProfile(save.szFile);
    return ZV_NOT_SAVED;
}

// The same folder as lpPath, another file name; FALSE when it does not fit.
BOOL PathBeside(LPCSTR lpPath, LPCSTR lpName, LPSTR lpResult)
{
    LPCSTR lpSlash = strrchr(lpPath, '\\');
    int cchFolder = lpSlash != NULL ? (int)(lpSlash - lpPath + 1) : 0;
    int n = snprintf(lpResult, MAX_PATH, "%.*s%s", cchFolder, lpPath, lpName);
    return n > 0 && n < MAX_PATH;
}

// The bytes in a new file of that name (an older one replaced), on the disk and read back
// the same; FALSE (and no file) otherwise.
BOOL WriteNewFile(LPCSTR lpPath, const std::string& strBytes)
{
    HANDLE h = CreateFileA(lpPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD cb = 0;
    BOOL fOk = (strBytes.empty() || (WriteFile(h, strBytes.data(), (DWORD)strBytes.size(), &cb, NULL) &&
                                     cb == strBytes.size())) &&
               FlushFileBuffers(h);
    CloseHandle(h);
    std::string strBack;
    if (fOk && ReadWholeFile(lpPath, &strBack) && strBack == strBytes)
        return TRUE;
    DeleteFileA(lpPath);
    return FALSE;
}

BOOL HasUtf16Mark(const std::string& strBytes)
{
    if (strBytes.size() < 2)
        return FALSE;
    BYTE b0 = (BYTE)strBytes[0], b1 = (BYTE)strBytes[1];
    return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

// The file's bytes in UTF-8: each line that is not UTF-8 read in the legacy code page, the
// others kept byte for byte, line ends and all. (No double-byte code page has CR or LF as
// the second byte of a character.)
std::string Utf8Text(const std::string& strBytes, UINT uCodePage)
{
    std::string strOut;
    size_t i = 0;
    while (i < strBytes.size()) {
        size_t iEnd = strBytes.find_first_of("\r\n", i);
        if (iEnd == std::string::npos)
            iEnd = strBytes.size();
        const char* lpLine = strBytes.data() + i;
        int cbLine = (int)(iEnd - i);
        if (IsUtf8(lpLine, (size_t)cbLine)) {
            strOut.append(lpLine, (size_t)cbLine);
        } else {
            int cch = MultiByteToWideChar(uCodePage, 0, lpLine, cbLine, NULL, 0);
            std::wstring strWide(cch > 0 ? (size_t)cch : 0, L'\0');
            if (cch > 0)
                MultiByteToWideChar(uCodePage, 0, lpLine, cbLine, &strWide[0], cch);
            int cb = WideCharToMultiByte(CP_UTF8, 0, strWide.data(), cch, NULL, 0, NULL, NULL);
            std::string strLine(cb > 0 ? (size_t)cb : 0, '\0');
            if (cb > 0)
                WideCharToMultiByte(CP_UTF8, 0, strWide.data(), cch, &strLine[0], cb, NULL, NULL);
            strOut += strLine;
        }
        size_t iNext = strBytes.find_first_not_of("\r\n", iEnd);
        if (iNext == std::string::npos)
            iNext = strBytes.size();
        strOut.append(strBytes, iEnd, iNext - iEnd);
        i = iNext;
    }
    return strOut;
}

// The held file needs converting: the process reads ANSI as UTF-8, and the file is neither
// UTF-8 (with or without its mark) nor UTF-16.
BOOL IsHeldFileLegacy(HANDLE hFile)
{
    if (GetACP() != CP_UTF8 || fBeside)
        return FALSE;
    std::string strBytes;
    char buf[16384];
    DWORD cb = 0;
    SetFilePointer(hFile, 0, NULL, FILE_BEGIN);
    while (ReadFile(hFile, buf, sizeof(buf), &cb, NULL) && cb > 0)
        strBytes.append(buf, cb);
    SetFilePointer(hFile, 0, NULL, FILE_BEGIN);
    return !HasUtf16Mark(strBytes) && !IsUtf8(strBytes.data(), strBytes.size());
}

} // namespace

BOOL ReadProfileStrings(LPCWSTR lpFile, LPCWSTR lpSection, std::vector<std::wstring>* pStrings)
{
    pStrings->clear();
    std::vector<WCHAR> buffer;
    DWORD cchRead = 0;
    for (DWORD cch = lpSection != NULL ? cchSectionFirst : cchNamesFirst;; cch *= 4) {
        if (cch > cchReadMost)
            return FALSE;
        buffer.assign(cch, L'\0');
        cchRead = lpSection != NULL ? GetPrivateProfileSectionW(lpSection, buffer.data(), cch, lpFile)
                                    : GetPrivateProfileSectionNamesW(buffer.data(), cch, lpFile);
        // Strings that did not fit read as cch - 2 (the last one cut); take no chances at that
        // size.
        if (cchRead + 2 < cch)
            break;
    }
    // By the count, not up to the first empty string: a section may have an empty name ("[]").
    const WCHAR* lpEnd = buffer.data() + cchRead;
    for (const WCHAR* p = buffer.data(); p < lpEnd;) {
        size_t cch = wcsnlen(p, (size_t)(lpEnd - p));
        pStrings->push_back(std::wstring(p, cch));
        p += cch + 1;
    }
    return TRUE;
}

BOOL WindowsFolderPath(LPCSTR lpName, LPSTR lpPath)
{
    char szDir[MAX_PATH];
    UINT cch = GetWindowsDirectoryA(szDir, sizeof(szDir));
    if (cch == 0 || cch >= sizeof(szDir))
        return FALSE;
    int n = snprintf(lpPath, MAX_PATH, "%s%s%s", szDir, szDir[cch - 1] == '\\' ? "" : "\\", lpName);
    return n > 0 && n < MAX_PATH;
}

LPCSTR IniFileName(void)
{
    return fBeside ? ZV_INI_BESIDE : ZV_INI_FILE;
}

void UseIniBeside(void)
{
    ReleaseIniHold();
    fBeside = TRUE;
}

BOOL IsIniBeside(void)
{
    return fBeside;
}

ZVSTATUS HoldIniForReading(DWORD dwWaitMs)
{
    ReleaseIniHold();
    char szPath[MAX_PATH];
    if (!WindowsFolderPath(IniFileName(), szPath))
        return ZV_FILE_BUSY;
    DWORD dwStart = GetTickCount();
    BOOL fConverted = FALSE;
    for (;;) {
        ZVSTATUS status = OpenForReading(szPath, &hHold);
        if (status == ZV_OK && !fConverted && IsHeldFileLegacy(hHold)) {
            // Once: whether it worked or not, the old bytes are kept in ZORUVU.BAK.
            fConverted = TRUE;
            ReleaseIniHold();
            ConvertIniToUtf8(szPath, LegacyCodePage());
            continue;
        }
        if (status != ZV_FILE_BUSY || GetTickCount() - dwStart >= dwWaitMs)
            return status;
        Sleep(ZV_INI_POLL_MS);
    }
}

UINT LegacyCodePage(void)
{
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

ZVSTATUS ConvertIniToUtf8(LPCSTR lpPath, UINT uCodePage)
{
    ReleaseProfile(lpPath);
    std::string strOld;
    if (!ReadWholeFile(lpPath, &strOld))
        return Exists(lpPath) ? ZV_NOT_SAVED : ZV_NO_FILE;
    if (HasUtf16Mark(strOld) || IsUtf8(strOld.data(), strOld.size()))
        return ZV_NO_FILE;
    char szBackup[MAX_PATH], szWork[MAX_PATH];
    if (!PathBeside(lpPath, ZV_INI_BACKUP, szBackup) || !PathBeside(lpPath, ZV_INI_CONVERT_WORK, szWork))
        return ZV_NOT_SAVED;
    // The old file beside it first: whatever happens next, nothing the user had is lost. A
    // backup of an earlier conversion goes: what it held is in the file, converted.
    if (!WriteNewFile(szBackup, strOld))
        return ZV_NOT_SAVED;
    // Then the converted file, whole and on the disk, and one rename puts it in place.
    if (!WriteNewFile(szWork, Utf8Text(strOld, uCodePage)))
        return ZV_NOT_SAVED;
    if (!MoveIntoPlace(szWork, lpPath)) {
        DeleteFileA(szWork);
        return ZV_NOT_SAVED;
    }
    ReleaseProfile(lpPath);
    return ZV_OK;
}

void ReleaseIniHold(void)
{
    if (hHold != INVALID_HANDLE_VALUE)
        CloseHandle(hHold);
    hHold = INVALID_HANDLE_VALUE;
}

LPCSTR BeginIniSave(void)
{
    save.fActive = FALSE;
    save.writes.clear();
    save.before.clear();
    save.strOldBytes.clear();
    save.fInPlace = FALSE;
    if (!WindowsFolderPath(IniFileName(), save.szFile)) {
        Finish(ZV_NOT_SAVED);
        return NULL;
    }
    ReleaseProfile(save.szFile);
    // A file another program holds is not saved over: not even a copy of it can be made.
    ZVSTATUS status = OpenForReading(save.szFile, NULL);
    if (status == ZV_FILE_BUSY) {
        Finish(ZV_NOT_SAVED);
        return NULL;
    }
    save.fHadFile = status == ZV_OK;

    // Copies a stopped save left behind go first (those another program holds stay).
    for (LPCSTR lpName : aWorkNames) {
        char szLeft[MAX_PATH];
        DWORD dwAttributes;
        if (WindowsFolderPath(lpName, szLeft) &&
            (dwAttributes = GetFileAttributesA(szLeft)) != INVALID_FILE_ATTRIBUTES &&
            !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ReleaseProfile(szLeft);
            DeleteFileA(szLeft);
        }
    }
    BOOL fNoNewFile = FALSE;
    BOOL fMade = FALSE;
    for (LPCSTR lpName : aWorkNames) {
        if (!WindowsFolderPath(lpName, save.szWork))
            break;
        ReleaseProfile(save.szWork);
        status = MakeWorkingCopy(save.szWork);
        if (status == ZV_OK) {
            fMade = TRUE;
            break;
        }
        if (status == ZV_NOT_SAVED) {    // no room for a copy: no room for the file either
            Finish(ZV_NOT_SAVED);
            return NULL;
        }
        fNoNewFile = fNoNewFile || status == ZV_NO_FILE;
    }
    if (!fMade) {
        // The folder takes no new file: the file is written where it is, as the profile
        // functions write it, when there is one to put back should that fail.
        if (!fNoNewFile || !save.fHadFile || !ReadWholeFile(save.szFile, &save.strOldBytes)) {
            Finish(ZV_NOT_SAVED);
            return NULL;
        }
        save.fInPlace = TRUE;
        lstrcpynA(save.szWork, save.szFile, sizeof(save.szWork));
    }
    if (!ReadContent(save.szWork, &save.before)) {
        if (!save.fInPlace)
            DeleteFileA(save.szWork);
        Finish(ZV_NOT_SAVED);
        return NULL;
    }
    save.fActive = TRUE;
    return save.szWork;
}

BOOL WriteIniString(LPCSTR lpFile, LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpValue)
{
    NoteIniWrite(lpSection, lpKey, lpValue);
    return WritePrivateProfileStringA(lpSection, lpKey, lpValue, lpFile);
}

void NoteIniWrite(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpValue)
{
    if (!save.fActive)
        return;
    INIWRITE w;
    w.strSection = lpSection;
    w.strKey = lpKey;
    w.strValue = lpValue;
    save.writes.push_back(w);
}

ZVSTATUS EndIniSave(void)
{
    if (!save.fActive)
        return Finish(ZV_NOT_SAVED);
    ReleaseProfile(save.szWork);
    return Finish(save.fInPlace ? EndInPlaceSave() : EndCopySave());
}

void HoldSaves(BOOL fHold)
{
    fSavesHeld = fHold;
}

BOOL AreSavesHeld(void)
{
    return fSavesHeld;
}

void SetIniSaveListener(INISAVEPROC lpfn)
{
    lpfnListener = lpfn;
}

BOOL IsIniSaveFailing(void)
{
    return lastSave != ZV_OK;
}

void ResetIniFile(void)
{
    ReleaseIniHold();
    fBeside = FALSE;
    fSavesHeld = FALSE;
    lastSave = ZV_OK;
    save.fActive = FALSE;
    save.writes.clear();
    save.before.clear();
}
