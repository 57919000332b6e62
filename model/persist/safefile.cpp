// Writing a file so that whatever stops the program (a kill, a crash, a power cut, a full
// disk) it is left whole, old or new; reading it back with an in-place write that was cut
// short put right.
//
// By copy: the bytes go to a working copy beside the file, are flushed, read back through the
// same handle and compared, and ReplaceFileW puts the copy in the file's place (keeping the
// file's attributes and security). Another program holding the file (a scanner, an editor
// reading it) is waited out for a while. ReplaceFileW needs the file to exist: a new file is
// moved into place instead. Where ReplaceFileW refuses for another reason (a file system it
// cannot do on), MoveFileExW replaces the file in one step without keeping its attributes.
//
// In place, when the folder takes no new file (no working copy can be made under any of its
// names): the file's old bytes are first written after its end, behind a line that gives
// their length and checksum and those of the new bytes, and flushed; then the new bytes are
// written at the start and flushed; then the file is cut to their length. A reader that finds
// the kept bytes (ReadFileRecovered) knows from the checksums which of the two is whole: the
// new bytes at the start, or the old ones kept. The kept bytes start no earlier than both
// lengths, so writing the new bytes never overwrites them.
#include "model/persist/persist.h"
#include "pure/checksum.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

SAFESTAGEPROC g_lpfnSafeStage;
size_t g_cbSafeWritePiece;
BOOL g_fSafeNoNewFile;

namespace {

const DWORD kRetryMsDefault = 2000;
const DWORD kRetryStepMs = 50;
const char kKeepMark[] = "\r\n;ZORUVU-KEEP ";      // the line before the kept old bytes
const char kKeptEnd[] = "\r\n;ZORUVU-KEPT\r\n";    // after them

void Stage(SAFESTAGE stage, size_t cbDone)
{
    if (g_lpfnSafeStage != NULL)
        g_lpfnSafeStage(stage, cbDone);
}

// Another program has the file open in a way that keeps it from being replaced or opened.
BOOL IsHeldError(DWORD dwError)
{
    return dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_LOCK_VIOLATION ||
           dwError == ERROR_ACCESS_DENIED || dwError == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

BOOL Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Writes the bytes at the handle's place, in pieces when a test asks for them, telling each.
BOOL WritePieces(HANDLE h, const char* lp, size_t cb, SAFESTAGE stage)
{
    size_t cbPiece = g_cbSafeWritePiece != 0 ? g_cbSafeWritePiece : cb;
    size_t cbDone = 0;
    while (cbDone < cb) {
        size_t n = cb - cbDone < cbPiece ? cb - cbDone : cbPiece;
        DWORD cbPut = 0;
        if (!WriteFile(h, lp + cbDone, (DWORD)n, &cbPut, NULL) || cbPut != n)
            return FALSE;
        cbDone += n;
        Stage(stage, cbDone);
    }
    return TRUE;
}

BOOL ReadAll(HANDLE h, std::string* pBytes)
{
    pBytes->clear();
    LARGE_INTEGER size;
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < 0x7fffffff)
        pBytes->reserve((size_t)size.QuadPart);
    char buf[65536];
    for (;;) {
        DWORD cb = 0;
        if (!ReadFile(h, buf, sizeof(buf), &cb, NULL))
            return FALSE;
        if (cb == 0)
            return TRUE;
        pBytes->append(buf, cb);
    }
}

BOOL SeekTo(HANDLE h, size_t pos)
{
    LARGE_INTEGER li;
    li.QuadPart = (LONGLONG)pos;
    return SetFilePointerEx(h, li, NULL, FILE_BEGIN);
}

// The file flushed, read again from its start and found to hold exactly these bytes (read
// in one call asking one byte more, which must not come).
BOOL FlushAndCompare(HANDLE h, const std::string& bytes)
{
    if (!FlushFileBuffers(h) || !SeekTo(h, 0))
        return FALSE;
    std::string back(bytes.size() + 1, '\0');
    DWORD cb = 0;
    return ReadFile(h, &back[0], (DWORD)back.size(), &cb, NULL) && cb == bytes.size() &&
           back.compare(0, cb, bytes) == 0;
}

HANDLE OpenRetrying(const std::wstring& path, DWORD dwAccess, DWORD dwShare, DWORD dwRetryMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        HANDLE h = CreateFileW(path.c_str(), dwAccess, dwShare, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        DWORD dwError = GetLastError();
        if ((dwError != ERROR_SHARING_VIOLATION && dwError != ERROR_LOCK_VIOLATION) ||
            GetTickCount() - dwStart >= dwRetryMs) {
            SetLastError(dwError);
            return INVALID_HANDLE_VALUE;
        }
        Sleep(kRetryStepMs);
    }
}

std::string Hex(uint64_t n)
{
    char sz[24];
    snprintf(sz, sizeof(sz), "%016llx", (unsigned long long)n);
    return sz;
}

// The line that announces the kept bytes, ended by its own checksum.
std::string KeepLine(size_t cbOld, uint64_t sumOld, size_t cbNew, uint64_t sumNew)
{
    std::string line = kKeepMark + Hex(cbOld) + " " + Hex(sumOld) + " " + Hex(cbNew) + " " +
                       Hex(sumNew) + " ";
    return line + Hex(Checksum64(line.data(), line.size())) + "\r\n";
}

struct KEEPLINE {
    size_t   at;        // where the line starts (where the padding ends)
    size_t   cbLine;
    size_t   cbOld, cbNew;
    uint64_t sumOld, sumNew;
};

// The last announcing line of the file, when it reads whole (its own checksum holds): the
// mark, four numbers of 16 hexadecimal digits each followed by a blank, the checksum of all
// that in 16 digits, CR LF.
BOOL FindKeepLine(const std::string& bytes, KEEPLINE* lpKeep)
{
    size_t at = bytes.rfind(kKeepMark);
    if (at == std::string::npos)
        return FALSE;
    const size_t cbMark = sizeof(kKeepMark) - 1, cbSigned = cbMark + 4 * 17,
                 cbLine = cbSigned + 16 + 2;
    if (bytes.size() < at + cbLine || bytes.compare(at + cbSigned + 16, 2, "\r\n") != 0)
        return FALSE;
    unsigned long long n[5];
    for (int i = 0; i < 5; i++) {
        size_t pos = at + cbMark + 17 * (size_t)i;
        if (i < 4 && bytes[pos + 16] != ' ')
            return FALSE;
        std::string digits = bytes.substr(pos, 16);
        char* lpEnd = NULL;
        n[i] = strtoull(digits.c_str(), &lpEnd, 16);
        if (lpEnd != digits.c_str() + 16)
            return FALSE;
    }
    if (Checksum64(bytes.data() + at, cbSigned) != n[4])
        return FALSE;
    lpKeep->at = at;
    lpKeep->cbLine = cbLine;
    lpKeep->cbOld = (size_t)n[0];
    lpKeep->sumOld = n[1];
    lpKeep->cbNew = (size_t)n[2];
    lpKeep->sumNew = n[3];
    return TRUE;
}

// What a file with kept bytes stands for: the new bytes when they are whole at its start,
// else the old ones (kept whole, or never yet overwritten). FALSE when the file does not
// read as one an in-place write left (another program changed it since): it stays as it is.
BOOL RecoveredBytes(const std::string& bytes, const KEEPLINE& k, std::string* pOut)
{
    size_t cbFront = k.cbOld > k.cbNew ? k.cbOld : k.cbNew;
    if (k.at != cbFront)
        return FALSE;
    size_t oldAt = k.at + k.cbLine;
    BOOL fKeptWhole = bytes.size() >= oldAt + k.cbOld &&
                      Checksum64(bytes.data() + oldAt, k.cbOld) == k.sumOld;
    if (fKeptWhole) {
        if (Checksum64(bytes.data(), k.cbNew) == k.sumNew)
            pOut->assign(bytes, 0, k.cbNew);
        else
            pOut->assign(bytes, oldAt, k.cbOld);
        return TRUE;
    }
    // Cut short while the old bytes were being kept: the start was not written yet. Between
    // the old bytes and the line only the gap left before the line may lie.
    for (size_t i = k.cbOld; i < k.at; i++)
        if (bytes[i] != '\0')
            return FALSE;
    pOut->assign(bytes, 0, k.cbOld);
    return TRUE;
}

// The bytes at the file's start, flushed.
BOOL WriteFront(HANDLE h, const std::string& bytes, SAFESTAGE stage)
{
    return SeekTo(h, 0) && WritePieces(h, bytes.data(), bytes.size(), stage) &&
           FlushFileBuffers(h);
}

BOOL Cut(HANDLE h, size_t cb)
{
    return SeekTo(h, cb) && SetEndOfFile(h) && FlushFileBuffers(h);
}

void StampOfHandle(HANDLE h, FILESTAMP* lpStamp)
{
    BY_HANDLE_FILE_INFORMATION fi;
    ZeroMemory(lpStamp, sizeof(*lpStamp));
    if (!GetFileInformationByHandle(h, &fi))
        return;
    lpStamp->fThere = TRUE;
    lpStamp->cb = ((ULONGLONG)fi.nFileSizeHigh << 32) | fi.nFileSizeLow;
    lpStamp->ftWrite = fi.ftLastWriteTime;
}

BOOL StampOf(const std::wstring& path, FILESTAMP* lpStamp)
{
    ZeroMemory(lpStamp, sizeof(*lpStamp));
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fad)) {
        DWORD dwError = GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
    }
    if (fad.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return FALSE;
    lpStamp->fThere = TRUE;
    lpStamp->cb = ((ULONGLONG)fad.nFileSizeHigh << 32) | fad.nFileSizeLow;
    lpStamp->ftWrite = fad.ftLastWriteTime;
    return TRUE;
}

BOOL IsStillAsStamped(const std::wstring& path, const FILESTAMP* lpBefore)
{
    FILESTAMP now;
    return lpBefore == NULL || (StampOf(path, &now) && IsSameFileStamp(now, *lpBefore));
}

ZVSTATUS WriteInPlace(const std::wstring& path, const std::string& bytes, DWORD dwRetryMs,
                      const FILESTAMP* lpBefore, FILESTAMP* lpAfter, DWORD* pdwError)
{
    if (!IsStillAsStamped(path, lpBefore))
        return ZV_FILE_BUSY;
    HANDLE h = OpenRetrying(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, dwRetryMs);
    if (h == INVALID_HANDLE_VALUE) {
        *pdwError = GetLastError();
        return ZV_NOT_SAVED;
    }
    std::string old;
    BOOL fOk = ReadAll(h, &old);
    if (fOk && old == bytes) {
        StampOfHandle(h, lpAfter);
        CloseHandle(h);
        return ZV_OK;
    }
    // The old bytes kept after the end, behind the line that announces them: the line first, in
    // one write at its place (the gap before it reads as zeros), then the old bytes.
    size_t cbFront = old.size() > bytes.size() ? old.size() : bytes.size();
    std::string line = KeepLine(old.size(), Checksum64(old.data(), old.size()), bytes.size(),
                                Checksum64(bytes.data(), bytes.size()));
    DWORD cbPut = 0;
    fOk = fOk && SeekTo(h, cbFront) && WriteFile(h, line.data(), (DWORD)line.size(), &cbPut, NULL) &&
          cbPut == line.size();
    if (fOk)
        Stage(SAFE_INPLACE_KEEPING, 0);
    fOk = fOk && WritePieces(h, old.data(), old.size(), SAFE_INPLACE_KEEPING) &&
          WritePieces(h, kKeptEnd, sizeof(kKeptEnd) - 1, SAFE_INPLACE_KEEPING) && FlushFileBuffers(h);
    if (!fOk) {
        // Nothing at the start was touched: only what was added goes.
        *pdwError = GetLastError();
        Cut(h, old.size());
        CloseHandle(h);
        return ZV_NOT_SAVED;
    }
    Stage(SAFE_INPLACE_KEPT, 0);
    fOk = WriteFront(h, bytes, SAFE_INPLACE_WRITING);
    if (fOk)
        Stage(SAFE_INPLACE_WRITTEN, 0);
    fOk = fOk && Cut(h, bytes.size());
    if (fOk)
        Stage(SAFE_INPLACE_CUT, 0);
    fOk = fOk && FlushAndCompare(h, bytes);
    if (!fOk) {
        *pdwError = GetLastError();
        // The old bytes back, as they were.
        if (WriteFront(h, old, SAFE_INPLACE_WRITING))
            Cut(h, old.size());
        CloseHandle(h);
        return ZV_NOT_SAVED;
    }
    StampOfHandle(h, lpAfter);
    CloseHandle(h);
    return ZV_OK;
}

// The working copy: the first of the names another program does not hold. *pfNoNewFile when
// a name that is not there could not be made (the folder takes no new file).
HANDLE OpenWorkingCopy(const std::wstring& path, std::wstring* pWork, BOOL* pfNoNewFile)
{
    *pfNoNewFile = FALSE;
    for (int n = 0; n < 4; n++) {
        std::wstring work = path + L".$$" + (WCHAR)(L'0' + n);
        // A test's folder that takes no new file: only a name that is there can be opened.
        HANDLE h = CreateFileW(work.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL,
                               g_fSafeNoNewFile ? TRUNCATE_EXISTING : CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            *pWork = work;
            return h;
        }
        DWORD dwError = GetLastError();
        if (!Exists(work))
            *pfNoNewFile = TRUE;
        SetLastError(dwError);
    }
    return INVALID_HANDLE_VALUE;
}

// The name the file is moved to while ReplaceFileW puts the working copy in its place: with it,
// a replace cut short leaves the file under this name (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, or a
// kill between the two steps), never nowhere; ReadFileRecovered moves it back.
std::wstring ReplacedName(const std::wstring& path)
{
    return path + L".$$b";
}

BOOL PutInPlace(const std::wstring& work, const std::wstring& path, BOOL fThere, DWORD dwRetryMs,
                DWORD* pdwError, int* pnWaits)
{
    *pnWaits = 0;
    DWORD dwStart = GetTickCount();
    std::wstring replaced = ReplacedName(path);
    for (;;) {
        BOOL fOk;
        if (fThere) {
            fOk = ReplaceFileW(path.c_str(), work.c_str(), replaced.c_str(),
                               REPLACEFILE_IGNORE_MERGE_ERRORS, NULL, NULL);
            DWORD dwError = GetLastError();
            if (fOk) {
                DeleteFileW(replaced.c_str());
            } else if (dwError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                // The file went to the other name and the copy did not take its place.
                MoveFileExW(replaced.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
            } else if (!IsHeldError(dwError) && dwError != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                fOk = MoveFileExW(work.c_str(), path.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                dwError = GetLastError();
            }
            SetLastError(dwError);
        } else {
            fOk = MoveFileExW(work.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        if (fOk)
            return TRUE;
        DWORD dwError = GetLastError();
        // Made meanwhile by another program, or gone: asked again at the next try.
        if (dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS || dwError == ERROR_FILE_NOT_FOUND)
            fThere = Exists(path);
        if (!IsHeldError(dwError) && dwError != ERROR_ALREADY_EXISTS && dwError != ERROR_FILE_EXISTS &&
            dwError != ERROR_UNABLE_TO_MOVE_REPLACEMENT && dwError != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            *pdwError = dwError;
            return FALSE;
        }
        if (GetTickCount() - dwStart >= dwRetryMs) {
            *pdwError = dwError;
            return FALSE;
        }
        (*pnWaits)++;
        Sleep(kRetryStepMs);
    }
}

} // namespace

BOOL FileExistsAt(LPCSTR lpPath)
{
    return Exists(WideText(lpPath));
}

ZVSTATUS WriteFileSafely(LPCSTR lpPath, const std::string& bytes, SAFEWRITE* lpInfo)
{
    DWORD dwRetryMs = lpInfo != NULL && lpInfo->dwRetryMs != 0 ? lpInfo->dwRetryMs : kRetryMsDefault;
    DWORD dwError = 0;
    if (lpInfo != NULL) {
        lpInfo->fInPlace = FALSE;
        lpInfo->dwError = 0;
    }
    std::wstring path = WideText(lpPath), work;
    FILESTAMP scratch, *lpAfter = lpInfo != NULL ? &lpInfo->after : &scratch;
    ZeroMemory(lpAfter, sizeof(*lpAfter));
    const FILESTAMP* lpBefore = lpInfo != NULL ? lpInfo->lpBefore : NULL;
    if (path.empty())
        return ZV_NOT_SAVED;
    // A folder of the file's name is never replaced by the file.
    FILESTAMP now;
    if (!StampOf(path, &now)) {
        if (lpInfo != NULL)
            lpInfo->dwError = ERROR_DIRECTORY;
        return ZV_NOT_SAVED;
    }
    BOOL fNoNewFile = FALSE;
    HANDLE h = OpenWorkingCopy(path, &work, &fNoNewFile);
    if (h == INVALID_HANDLE_VALUE) {
        dwError = GetLastError();
        ZVSTATUS status = ZV_NOT_SAVED;
        if (fNoNewFile && now.fThere) {
            if (lpInfo != NULL)
                lpInfo->fInPlace = TRUE;
            status = WriteInPlace(path, bytes, dwRetryMs, lpBefore, lpAfter, &dwError);
        }
        if (lpInfo != NULL)
            lpInfo->dwError = status == ZV_OK ? 0 : dwError;
        return status;
    }
    Stage(SAFE_WORK_OPEN, 0);
    BOOL fOk = WritePieces(h, bytes.data(), bytes.size(), SAFE_WORK_WRITING) &&
               FlushAndCompare(h, bytes);
    if (!fOk)
        dwError = GetLastError();
    else
        StampOfHandle(h, lpAfter);
    CloseHandle(h);
    if (fOk) {
        Stage(SAFE_WORK_CHECKED, 0);
        // Another program's write since the new bytes were made would be lost: they are made
        // again (the caller's turn).
        if (!IsStillAsStamped(path, lpBefore)) {
            DeleteFileW(work.c_str());
            return ZV_FILE_BUSY;
        }
        int nWaits = 0;
        fOk = PutInPlace(work, path, now.fThere, dwRetryMs, &dwError, &nWaits);
        if (nWaits > 0)
            ZvTrace("save: %s was held by another program; %s after %d tries", lpPath,
                    fOk ? "written" : "not written", nWaits + 1);
    }
    if (!fOk) {
        DeleteFileW(work.c_str());
        ZeroMemory(lpAfter, sizeof(*lpAfter));
        if (lpInfo != NULL)
            lpInfo->dwError = dwError != 0 ? dwError : ERROR_WRITE_FAULT;
        return ZV_NOT_SAVED;
    }
    Stage(SAFE_REPLACED, 0);
    return ZV_OK;
}

BOOL GetFileStamp(LPCSTR lpPath, FILESTAMP* lpStamp)
{
    return StampOf(WideText(lpPath), lpStamp);
}

BOOL IsSameFileStamp(const FILESTAMP& a, const FILESTAMP& b)
{
    return a.fThere == b.fThere &&
           (!a.fThere || (a.cb == b.cb && CompareFileTime(&a.ftWrite, &b.ftWrite) == 0));
}

ZVSTATUS ReadFileRecovered(LPCSTR lpPath, std::string* pBytes, DWORD* pdwError)
{
    pBytes->clear();
    std::wstring path = WideText(lpPath);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD dwOpenError = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    // A replace cut short between its two steps left the file under the other name.
    if (dwOpenError == ERROR_FILE_NOT_FOUND &&
        MoveFileExW(ReplacedName(path).c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        dwOpenError = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    if (h == INVALID_HANDLE_VALUE) {
        DWORD dwError = dwOpenError;
        if (pdwError != NULL)
            *pdwError = dwError;
        if ((dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND) && !Exists(path))
            return ZV_NO_FILE;
        return ZV_FILE_BUSY;
    }
    BOOL fOk = ReadAll(h, pBytes);
    DWORD dwError = GetLastError();
    CloseHandle(h);
    if (!fOk) {
        if (pdwError != NULL)
            *pdwError = dwError;
        pBytes->clear();
        return ZV_FILE_BUSY;
    }
    KEEPLINE k;
    std::string whole;
    if (FindKeepLine(*pBytes, &k) && RecoveredBytes(*pBytes, k, &whole)) {
        // Put right on the disk too, when it can be written: the start, then the end.
        HANDLE hw = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hw != INVALID_HANDLE_VALUE) {
            if (pBytes->compare(0, whole.size(), whole) == 0 || WriteFront(hw, whole, SAFE_INPLACE_WRITING))
                Cut(hw, whole.size());
            CloseHandle(hw);
        }
        pBytes->swap(whole);
    }
    if (pdwError != NULL)
        *pdwError = 0;
    return ZV_OK;
}
