// One save of ZORUVU.INI, on the save thread or the caller's.
//
// A save reads the file on disk again and compares it with the document of the last save (or
// of the start): unchanged, that document is used as it is; changed, the disk's text is the
// document, so that what other programs wrote is kept. Each unit of the bar's goes in by
// these rules: the bar's version where the disk still holds what the bar last read or wrote
// for it; where the disk changed it and the bar did not, the disk's stays (the bar's memory
// is older); where both changed it, the bar's version, and the file as it was is kept as a
// timed dated copy (INIJOBRESULT::fOtherWriter). A file that comes out the same is not
// written. Before the first write of a day the file as it was becomes that day's dated copy.
#include "model/persist/inisave.h"
#include "pure/checksum.h"
#include "pure/itemline.h"
#include <stdio.h>
#include <algorithm>

namespace {

const DWORD kBusyWaitMs = 2000;    // another program holding the file is waited out this long
const int kTries = 4;              // saves made again after another program wrote meanwhile
const SIZE_T kThreadStack = 256 * 1024;

// The save lock: one save at a time, and the document below only under it.
CRITICAL_SECTION csSave;
CRITICAL_SECTION csJob;           // the posted job and its result
LONG nLocksMade;

struct SAVEDDOC {
    BOOL        fValid;
    std::string strPath;
    FILESTAMP   stamp;            // the file as last read or written
    size_t      cb;               // its bytes' size and checksum
    uint64_t    sum;
    IniDoc      doc;
    TEXTCODE    code;
    DWORD       dwDailyDate;      // the day (yyyymmdd) whose dated copy is there; 0: none
} saved;

HANDLE hThread;                   // the save thread of the last save posted
BOOL fPosted, fEnded;
INIJOB posted;
INIJOBRESULT result;
INIDONEPROC lpfnDoneListener;

void MakeLocks(void)
{
    if (InterlockedCompareExchange(&nLocksMade, 1, 0) == 0) {
        InitializeCriticalSection(&csSave);
        InitializeCriticalSection(&csJob);
    }
}

} // namespace

TEXTCODE NewFileCode(void)
{
    return ProgramCodePage() == CP_UTF8 ? TC_UTF8 : TC_ANSI;
}

std::string ListText(const std::vector<std::string>& values)
{
    std::string text;
    for (const std::string& value : values) {
        text += value;
        text += '\n';
    }
    return text;
}

namespace {

std::vector<std::string> ListValues(const std::string& text)
{
    std::vector<std::string> values;
    size_t i = 0;
    while (i < text.size()) {
        size_t lf = text.find('\n', i);
        if (lf == std::string::npos)
            lf = text.size();
        values.push_back(text.substr(i, lf - i));
        i = lf + 1;
    }
    return values;
}

// The unit written into the document; true when its text changed.
bool SetUnit(IniDoc& doc, const INIUNIT& unit)
{
    if (unit.strKey.empty())
        return WriteItemList(doc, unit.strSection, ListValues(unit.strMine));
    return doc.Set(unit.strSection, unit.strKey, unit.strMine);
}

BOOL SameUnitValue(BOOL fA, const std::string& a, BOOL fB, const std::string& b)
{
    return fA == fB && (!fA || a == b);
}

// ZORUVU-YYYY-MM-DD.INI and ZORUVU-YYYY-MM-DD-HHMMSS.INI.
BOOL ParseDatedName(const char* lpName, SYSTEMTIME* pst, BOOL* pfTimed)
{
    int y, mo, d, h = 0, mi = 0, s = 0;
    char szRest[8] = "";
    ZeroMemory(pst, sizeof(*pst));
    if (sscanf(lpName, "ZORUVU-%4d-%2d-%2d-%2d%2d%2d%7s", &y, &mo, &d, &h, &mi, &s, szRest) == 7 &&
        lstrcmpiA(szRest, ".INI") == 0 && strlen(lpName) == 28) {
        *pfTimed = TRUE;
    } else if (sscanf(lpName, "ZORUVU-%4d-%2d-%2d%7s", &y, &mo, &d, szRest) == 4 &&
               lstrcmpiA(szRest, ".INI") == 0 && strlen(lpName) == 21) {
        *pfTimed = FALSE;
        h = mi = s = 0;
    } else {
        return FALSE;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return FALSE;
    pst->wYear = (WORD)y;
    pst->wMonth = (WORD)mo;
    pst->wDay = (WORD)d;
    pst->wHour = (WORD)h;
    pst->wMinute = (WORD)mi;
    pst->wSecond = (WORD)s;
    return TRUE;
}

// A timed copy under a name no other copy has.
std::string NewTimedCopyPath(const std::string& strFolder)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    for (int n = 0; n < 60; n++) {
        std::string path = DatedCopyPath(strFolder, st, TRUE);
        if (!FileExistsAt(path.c_str()))
            return path;
        ULARGE_INTEGER u;
        u.LowPart = ft.dwLowDateTime;
        u.HighPart = ft.dwHighDateTime;
        u.QuadPart += 10000000ull;    // a second on
        ft.dwLowDateTime = u.LowPart;
        ft.dwHighDateTime = u.HighPart;
        FileTimeToSystemTime(&ft, &st);
    }
    return DatedCopyPath(strFolder, st, TRUE);
}

DWORD DateKey(const SYSTEMTIME& st)
{
    return (DWORD)st.wYear * 10000u + st.wMonth * 100u + st.wDay;
}

// What the save knows of the file on disk: its document and encoding, and its bytes once
// read. A file whose stamp is the one the last save left (or start-up read) is not read at
// all: its document is the one kept; its bytes are read only when a copy of it is to be made.
struct DISKFILE {
    IniDoc      doc;
    TEXTCODE    code;
    FILESTAMP   stamp;
    BOOL        fBytes;           // bytes holds the file's bytes
    std::string bytes;
};

BOOL ReadDiskBytes(const std::string& strPath, DISKFILE* lpDisk)
{
    DWORD dwStart = GetTickCount(), dwError = 0;
    ZVSTATUS status;
    while ((status = ReadFileRecovered(strPath.c_str(), &lpDisk->bytes, &dwError)) == ZV_FILE_BUSY &&
           GetTickCount() - dwStart < kBusyWaitMs)
        Sleep(50);
    if (status == ZV_FILE_BUSY) {
        ZvTrace("save: %s cannot be read (error %lu): not saved", strPath.c_str(), (unsigned long)dwError);
        return FALSE;
    }
    lpDisk->fBytes = TRUE;
    return TRUE;
}

BOOL DocumentOfDisk(const INIJOB& job, DISKFILE* lpDisk)
{
    lpDisk->fBytes = FALSE;
    lpDisk->bytes.clear();
    if (!GetFileStamp(job.strPath.c_str(), &lpDisk->stamp)) {
        ZvTrace("save: %s is no file: not saved", job.strPath.c_str());
        return FALSE;
    }
    BOOL fKnown = saved.fValid && saved.strPath == job.strPath;
    if (fKnown && IsSameFileStamp(saved.stamp, lpDisk->stamp)) {
        lpDisk->doc = saved.doc;
        lpDisk->code = saved.code;
        return TRUE;
    }
    if (!lpDisk->stamp.fThere) {
        lpDisk->doc.Parse("", 0);
        lpDisk->code = NewFileCode();
        return TRUE;
    }
    if (!ReadDiskBytes(job.strPath, lpDisk))
        return FALSE;
    // Read again whole (an in-place write may have been put right): its stamp now.
    GetFileStamp(job.strPath.c_str(), &lpDisk->stamp);
    const std::string& bytes = lpDisk->bytes;
    if (fKnown && saved.cb == bytes.size() && saved.sum == Checksum64(bytes.data(), bytes.size())) {
        lpDisk->doc = saved.doc;
        lpDisk->code = saved.code;
        return TRUE;
    }
    DECODEDTEXT decoded;
    DecodeFileText(bytes, &decoded);
    lpDisk->doc.Parse(decoded.text);
    lpDisk->code = decoded.fLegacy ? TC_UTF8 : decoded.code;
    if (decoded.fLegacy)
        ZvTrace("save: %s holds lines of the legacy code page %u: written back in UTF-8",
                job.strPath.c_str(), LegacyCodePage());
    return TRUE;
}

// A copy of the file as it was; its path, or empty when it could not be made.
std::string KeepCopy(const std::string& strPath, const std::string& bytes, const char* lpWhy)
{
    SAFEWRITE info = {};
    if (WriteFileSafely(strPath.c_str(), bytes, &info) == ZV_OK)
        return strPath;
    ZvTrace("save: the copy %s (%s) could not be made (error %lu)", strPath.c_str(), lpWhy,
            (unsigned long)info.dwError);
    return std::string();
}

// The copies due before the file is written over: the day's first (once a day), and a timed
// one where another program's change is written over or a run beside is taken in. The disk's
// bytes are read for them if the save has not read them yet; FALSE when they cannot be.
BOOL KeepCopiesBefore(const INIJOB& job, BOOL fConflict, DISKFILE* lpDisk, INIJOBRESULT* r)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    BOOL fDailyDue = job.fDailyCopy && saved.dwDailyDate != DateKey(st);
    if ((!fDailyDue && !job.fCopyBefore && !fConflict) || !lpDisk->stamp.fThere)
        return TRUE;
    if (!lpDisk->fBytes && lpDisk->stamp.cb != 0 && !ReadDiskBytes(job.strPath, lpDisk))
        return FALSE;
    if (!lpDisk->fBytes || lpDisk->bytes.empty())
        return TRUE;    // an empty file: nothing to keep
    std::string strFolder = FolderOf(job.strPath);
    BOOL fPrune = FALSE;
    if (fDailyDue) {
        std::string daily = DatedCopyPath(strFolder, st, FALSE);
        if (FileExistsAt(daily.c_str()) ||
            !KeepCopy(daily, lpDisk->bytes, "the day's first save").empty()) {
            saved.dwDailyDate = DateKey(st);
            fPrune = TRUE;
        }
    }
    if (job.fCopyBefore || fConflict) {
        std::string copy = KeepCopy(NewTimedCopyPath(strFolder), lpDisk->bytes,
                                    fConflict ? "changed by another program" : "before a run beside");
        fPrune = !copy.empty() || fPrune;
        if (fConflict) {
            r->fOtherWriter = TRUE;
            r->strOtherCopy = copy;
        }
    }
    if (fPrune)
        PruneDatedCopies(strFolder);
    return TRUE;
}

// One try of a save: ZV_FILE_BUSY when another program wrote the file while it ran (the
// caller tries again from the disk's new bytes).
ZVSTATUS TrySave(const INIJOB& job, INIJOBRESULT* r)
{
    r->written.assign(job.units.size(), FALSE);
    r->fOtherWriter = FALSE;
    r->strOtherCopy.clear();

    DISKFILE disk;
    if (!DocumentOfDisk(job, &disk))
        return ZV_NOT_SAVED;
    IniDoc& doc = disk.doc;

    BOOL fConflict = FALSE;
    std::vector<BOOL> written(job.units.size(), FALSE);
    for (size_t i = 0; i < job.units.size(); i++) {
        const INIUNIT& u = job.units[i];
        // What the bar did not change stays as the disk has it: the same as the bar's (as it
        // was written, byte for byte), or another program's change, the bar's memory being
        // the older. In ZORUVU.NEW: what the run changed, nothing more.
        if (!u.fMine || SameUnitValue(u.fBase, u.strBase, TRUE, u.strMine))
            continue;
        std::string value;
        BOOL fDisk = UnitValue(doc, u, &value);
        if (!job.fBeside && !SameUnitValue(u.fBase, u.strBase, fDisk, value) &&
            !SameUnitValue(fDisk, value, TRUE, u.strMine))
            fConflict = TRUE;
        SetUnit(doc, u);
        written[i] = TRUE;
    }

    std::string out = EncodeFileText(doc.Text(), disk.code);
    uint64_t sumOut = Checksum64(out.data(), out.size());
    // Unchanged: the same bytes as the file read, or as the last save left it.
    BOOL fSame = disk.fBytes ? (disk.stamp.fThere && out == disk.bytes)
                             : (disk.stamp.fThere ? out.size() == saved.cb && sumOut == saved.sum
                                                  : out.empty());
    ZVSTATUS status = ZV_OK;
    if (!fSame) {
        if (!KeepCopiesBefore(job, fConflict, &disk, r))
            return ZV_NOT_SAVED;
        SAFEWRITE info = {};
        info.lpBefore = &disk.stamp;
        status = WriteFileSafely(job.strPath.c_str(), out, &info);
        if (status == ZV_NOT_SAVED)
            ZvTrace("save: %s not saved (error %lu)", job.strPath.c_str(), (unsigned long)info.dwError);
        else if (status == ZV_OK && info.fInPlace)
            ZvTrace("save: %s written in place (the folder takes no new file)", job.strPath.c_str());
        else if (status == ZV_OK && fConflict)
            ZvTrace("save: %s was changed on disk where the bar changed it too; the bar's "
                    "version is saved, the file as it was kept as %s", job.strPath.c_str(),
                    r->strOtherCopy.empty() ? "(no copy)" : r->strOtherCopy.c_str());
        disk.stamp = info.after;
    }
    if (status != ZV_OK)
        return status;
    r->written = written;
    saved.fValid = TRUE;
    saved.strPath = job.strPath;
    saved.stamp = disk.stamp;
    saved.cb = out.size();
    saved.sum = sumOut;
    saved.doc = std::move(doc);
    saved.code = disk.code;
    if (!job.strDeleteAfter.empty() && !DeleteFileA(job.strDeleteAfter.c_str()))
        ZvTrace("save: %s could not be deleted (error %lu)", job.strDeleteAfter.c_str(),
                (unsigned long)GetLastError());
    return ZV_OK;
}

void RunJob(const INIJOB& job, INIJOBRESULT* r)
{
    ZVSTATUS status = ZV_FILE_BUSY;
    for (int nTry = 0; nTry < kTries && status == ZV_FILE_BUSY; nTry++) {
        if (nTry > 0)
            ZvTrace("save: %s was written by another program during the save: saved again",
                    job.strPath.c_str());
        status = TrySave(job, r);
    }
    r->status = status == ZV_OK ? ZV_OK : ZV_NOT_SAVED;
    if (r->status != ZV_OK)
        r->written.assign(job.units.size(), FALSE);
}

// The save thread lives for one save: a thread left waiting between saves would keep its
// memory (about a megabyte under Wine, whatever stack it is given).
DWORD WINAPI SaveThreadProc(LPVOID)
{
    EnterCriticalSection(&csJob);
    INIJOB job = posted;
    INIDONEPROC lpfnDone = lpfnDoneListener;
    LeaveCriticalSection(&csJob);

    INIJOBRESULT r;
    EnterCriticalSection(&csSave);
    RunJob(job, &r);
    LeaveCriticalSection(&csSave);

    EnterCriticalSection(&csJob);
    result = r;
    fEnded = TRUE;
    LeaveCriticalSection(&csJob);
    if (lpfnDone != NULL)
        lpfnDone();
    return 0;
}

} // namespace

std::string FolderOf(const std::string& strPath)
{
    size_t slash = strPath.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : strPath.substr(0, slash);
}

std::string DatedCopyPath(const std::string& strFolder, const SYSTEMTIME& st, BOOL fTimed)
{
    char sz[40];
    if (fTimed)
        snprintf(sz, sizeof(sz), "ZORUVU-%04u-%02u-%02u-%02u%02u%02u.INI", st.wYear, st.wMonth,
                 st.wDay, st.wHour, st.wMinute, st.wSecond);
    else
        snprintf(sz, sizeof(sz), "ZORUVU-%04u-%02u-%02u.INI", st.wYear, st.wMonth, st.wDay);
    return strFolder + "\\" + sz;
}

std::vector<DATEDCOPY> ListDatedCopiesIn(const std::string& strFolder)
{
    std::vector<DATEDCOPY> copies;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((strFolder + "\\ZORUVU-*.INI").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return copies;
    do {
        DATEDCOPY c;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !ParseDatedName(fd.cFileName, &c.st, &c.fTimed))
            continue;
        c.strPath = strFolder + "\\" + fd.cFileName;
        copies.push_back(c);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Newest first: the names sort by their time.
    std::sort(copies.begin(), copies.end(), [](const DATEDCOPY& a, const DATEDCOPY& b) {
        FILETIME fa, fb;
        SystemTimeToFileTime(&a.st, &fa);
        SystemTimeToFileTime(&b.st, &fb);
        return CompareFileTime(&fa, &fb) > 0;
    });
    return copies;
}

void PruneDatedCopies(const std::string& strFolder)
{
    int anKept[2] = { 0, 0 };
    for (const DATEDCOPY& c : ListDatedCopiesIn(strFolder)) {
        if (++anKept[c.fTimed ? 1 : 0] <= ZV_DATED_KEPT)
            continue;
        if (!DeleteFileA(c.strPath.c_str()))
            ZvTrace("save: the old copy %s could not be deleted (error %lu)", c.strPath.c_str(),
                    (unsigned long)GetLastError());
    }
}

BOOL UnitValue(const IniDoc& doc, const INIUNIT& unit, std::string* pValue)
{
    if (!unit.strKey.empty())
        return doc.Get(unit.strSection, unit.strKey, pValue);
    std::vector<std::string> values;
    ReadItemList(doc, unit.strSection, ZV_LIST_MOST, &values);
    *pValue = ListText(values);
    return TRUE;    // a missing list reads as an empty one
}

void PrimeSavedDoc(const std::string& strPath, const FILESTAMP* lpStamp, const std::string& bytes,
                   IniDoc&& doc, TEXTCODE code)
{
    MakeLocks();
    EnterCriticalSection(&csSave);
    saved.fValid = lpStamp != NULL;
    saved.stamp = lpStamp != NULL ? *lpStamp : FILESTAMP();
    saved.strPath = strPath;
    saved.cb = bytes.size();
    saved.sum = Checksum64(bytes.data(), bytes.size());
    saved.doc = std::move(doc);
    saved.code = code;
    LeaveCriticalSection(&csSave);
}

BOOL SavedValue(const std::string& strSection, const std::string& strKey, std::string* pValue)
{
    MakeLocks();
    EnterCriticalSection(&csSave);
    BOOL fHas = saved.fValid && saved.doc.Get(strSection, strKey, pValue);
    LeaveCriticalSection(&csSave);
    return fHas;
}

void SavedList(const std::string& strSection, int nMost, std::vector<std::string>* pValues)
{
    MakeLocks();
    EnterCriticalSection(&csSave);
    pValues->clear();
    if (saved.fValid)
        ReadItemList(saved.doc, strSection, nMost, pValues);
    LeaveCriticalSection(&csSave);
}

BOOL SavedUnitValue(const INIUNIT& unit, std::string* pValue)
{
    MakeLocks();
    EnterCriticalSection(&csSave);
    BOOL fHas = saved.fValid && UnitValue(saved.doc, unit, pValue);
    LeaveCriticalSection(&csSave);
    return fHas;
}

void ResetSavedDoc(void)
{
    MakeLocks();
    EnterCriticalSection(&csSave);
    saved.fValid = FALSE;
    saved.strPath.clear();
    saved.doc = IniDoc();
    saved.dwDailyDate = 0;
    LeaveCriticalSection(&csSave);
}

void RunIniJobNow(const INIJOB& job, INIJOBRESULT* lpResult)
{
    MakeLocks();
    EnterCriticalSection(&csSave);
    RunJob(job, lpResult);
    LeaveCriticalSection(&csSave);
}

BOOL RunIniJobFromCrash(const INIJOB& job, DWORD dwMs)
{
    MakeLocks();
    DWORD dwStart = GetTickCount();
    while (!TryEnterCriticalSection(&csSave)) {
        if (GetTickCount() - dwStart >= dwMs)
            return FALSE;
        Sleep(20);
    }
    INIJOBRESULT r;
    RunJob(job, &r);
    LeaveCriticalSection(&csSave);
    return r.status == ZV_OK;
}

BOOL PostIniJob(const INIJOB& job, INIDONEPROC lpfnDone)
{
    if (IsIniJobRunning())
        return FALSE;
    // The last save's thread has ended (or is about to return): its handle goes.
    if (hThread != NULL) {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
        hThread = NULL;
    }
    EnterCriticalSection(&csJob);
    posted = job;
    lpfnDoneListener = lpfnDone;
    fPosted = TRUE;
    fEnded = FALSE;
    LeaveCriticalSection(&csJob);
    // A save needs little stack.
    hThread = CreateThread(NULL, kThreadStack, SaveThreadProc, NULL,
                           STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
    if (hThread == NULL) {
        EnterCriticalSection(&csJob);
        fPosted = FALSE;
        posted = INIJOB();
        LeaveCriticalSection(&csJob);
        return FALSE;
    }
    return TRUE;
}

BOOL TakeIniJobResult(INIJOB* lpJob, INIJOBRESULT* lpResult)
{
    MakeLocks();
    EnterCriticalSection(&csJob);
    BOOL fTaken = fPosted && fEnded;
    if (fTaken) {
        *lpJob = posted;
        *lpResult = result;
        fPosted = fEnded = FALSE;
        posted = INIJOB();
    }
    LeaveCriticalSection(&csJob);
    return fTaken;
}

BOOL IsIniJobRunning(void)
{
    MakeLocks();
    EnterCriticalSection(&csJob);
    BOOL fBusy = fPosted && !fEnded;
    LeaveCriticalSection(&csJob);
    return fBusy;
}

BOOL WaitIniJob(DWORD dwMs)
{
    // The save thread ends right after its job.
    return !IsIniJobRunning() || WaitForSingleObject(hThread, dwMs) == WAIT_OBJECT_0;
}

void StopIniThread(void)
{
    MakeLocks();
    if (hThread == NULL)
        return;
    // A save that hangs on the disk is left to the end of the process.
    if (WaitForSingleObject(hThread, 10000) != WAIT_OBJECT_0)
        ZvTrace("save: a save did not end within 10 s");
    CloseHandle(hThread);
    hThread = NULL;
    EnterCriticalSection(&csJob);
    fPosted = fEnded = FALSE;
    posted = INIJOB();
    LeaveCriticalSection(&csJob);
}
