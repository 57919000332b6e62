// The trace: what went wrong (a save failed or was retried, a file held, a conversion that
// could not finish, an add-in switched off, a DDE partner dropped, a hotkey refused), one line
// each, to the debugger's output and to ZORUVU.LOG beside ZORUVU.INI, so that a user's report
// can carry it. The log keeps its newest ZV_LOG_MOST bytes: a line that would pass that has
// the oldest half dropped first (through the safe write, so the log is never cut short).
#include "model/persist/persist.h"
#include <stdarg.h>
#include <stdio.h>

namespace {

CRITICAL_SECTION csTrace;
LONG nLockMade;
BOOL fInTrace;      // a failure while tracing (the log's own save) is not traced again

void Lock(void)
{
    if (InterlockedCompareExchange(&nLockMade, 1, 0) == 0)
        InitializeCriticalSection(&csTrace);
    EnterCriticalSection(&csTrace);
}

void AppendToLog(const std::string& line)
{
    std::string path = IniFilePath(ZV_INI_LOG);
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &fad) &&
        fad.nFileSizeHigh == 0 && fad.nFileSizeLow + line.size() > ZV_LOG_MOST) {
        std::string bytes;
        if (ReadFileRecovered(path.c_str(), &bytes) == ZV_OK) {
            // The newest lines that fit in half the room, from a line's start.
            size_t keep = ZV_LOG_MOST / 2;
            size_t from = bytes.size() > keep ? bytes.find('\n', bytes.size() - keep) : 0;
            bytes = from == std::string::npos ? std::string() : bytes.substr(from == 0 ? 0 : from + 1);
            WriteFileSafely(path.c_str(), bytes + line);
            return;
        }
    }
    HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD cb = 0;
    WriteFile(h, line.data(), (DWORD)line.size(), &cb, NULL);
    CloseHandle(h);
}

} // namespace

void ZvTrace(LPCSTR lpFormat, ...)
{
    char szText[1024];
    va_list args;
    va_start(args, lpFormat);
    vsnprintf(szText, sizeof(szText), lpFormat, args);
    va_end(args);
    SYSTEMTIME st;
    GetLocalTime(&st);
    char szLine[1100];
    snprintf(szLine, sizeof(szLine), "%04u-%02u-%02u %02u:%02u:%02u.%03u %s\r\n", st.wYear,
             st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, szText);
    OutputDebugStringA(szLine);
    Lock();
    if (!fInTrace) {
        fInTrace = TRUE;
        AppendToLog(szLine);
        fInTrace = FALSE;
    }
    LeaveCriticalSection(&csTrace);
}
