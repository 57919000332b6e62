// The bar's recent starts, for the shell properties DDE server: a program the bar started
// asks, while it starts, for the description and working directory of its item. The bar does
// not wait for it: each start is kept in a small table, and the server answers a program from
// the record of its own start, found by the asking window's process.
#include "services/launch/launch.h"
#include "services/host/host.h"
#include <string.h>

static STARTRECORD aStarts[ZV_STARTS];
static DWORD dwNextNumber = 1;

const STARTRECORD* GetStartRecords(void)
{
    return aStarts;
}

static void CloseStartProcess(STARTRECORD* lpStart)
{
    if (lpStart->hProcess != NULL)
        CloseHandle(lpStart->hProcess);
    lpStart->hProcess = NULL;
}

static void LetGo(STARTRECORD* lpStart)
{
    lpStart->fKept = FALSE;
    CloseStartProcess(lpStart);
}

STARTRECORD* NoteStart(LPCSTR lpDescription, LPCSTR lpDir)
{
    // An empty place, else the oldest record.
    STARTRECORD* lpStart = &aStarts[0];
    for (STARTRECORD& start : aStarts) {
        if (start.dwNumber == 0) {
            lpStart = &start;
            break;
        }
        if (start.dwNumber < lpStart->dwNumber)
            lpStart = &start;
    }
    CloseStartProcess(lpStart);
    ZeroMemory(lpStart, sizeof(*lpStart));
    // The record only informs the server: a longer text is kept to its first 79 bytes there,
    // in whole characters; the start itself uses the whole text.
    CopyTextCut(lpStart->szDescription, lpDescription != NULL ? lpDescription : "", ZV_LAUNCH_TEXT);
    CopyTextCut(lpStart->szDir, lpDir != NULL ? lpDir : "", ZV_LAUNCH_TEXT);
    lpStart->dwNumber = dwNextNumber++;
    lpStart->dwStarted = GetTickCount();
    lpStart->fKept = TRUE;
    return lpStart;
}

void SetStartProcess(STARTRECORD* lpStart, HANDLE hProcess)
{
    CloseStartProcess(lpStart);
    lpStart->hProcess = hProcess;
    lpStart->dwProcessId = hProcess != NULL ? GetProcessId(hProcess) : 0;
}

void ForgetStart(STARTRECORD* lpStart)
{
    CloseStartProcess(lpStart);
    ZeroMemory(lpStart, sizeof(*lpStart));
}

// Nothing here waits: a program is idle when WaitForInputIdle answers at once (a program
// without a message queue, a console program, fails it at once too), ended when its handle is
// signalled; a start without a process handle (a document a program already running opened)
// is kept for the time only.
void CheckStarts(void)
{
    DWORD dwNow = GetTickCount();
    for (STARTRECORD& start : aStarts) {
        if (!start.fKept)
            continue;
        if (dwNow - start.dwStarted >= ZV_START_KEEP_MS ||
            (start.hProcess != NULL &&
             (WaitForSingleObject(start.hProcess, 0) == WAIT_OBJECT_0 ||
              WaitForInputIdle(start.hProcess, 0) != WAIT_TIMEOUT)))
            LetGo(&start);
    }
}

BOOL IsStartKept(void)
{
    CheckStarts();
    for (const STARTRECORD& start : aStarts)
        if (start.fKept)
            return TRUE;
    return FALSE;
}

void LetGoOfStarts(DWORD dwProcessId)
{
    for (STARTRECORD& start : aStarts)
        if (start.fKept && (dwProcessId == 0 || start.dwProcessId == dwProcessId))
            LetGo(&start);
}

// The newest record that matches: the process's own, else the newest start still kept (a
// launcher program the bar started may have handed the start on to another process), else
// the newest of all.
const STARTRECORD* FindStartFor(DWORD dwProcessId)
{
    CheckStarts();
    const STARTRECORD* lpOwn = NULL;
    const STARTRECORD* lpKept = NULL;
    const STARTRECORD* lpNewest = NULL;
    for (const STARTRECORD& start : aStarts) {
        if (start.dwNumber == 0)
            continue;
        if (dwProcessId != 0 && start.dwProcessId == dwProcessId &&
            (lpOwn == NULL || start.dwNumber > lpOwn->dwNumber))
            lpOwn = &start;
        if (start.fKept && (lpKept == NULL || start.dwNumber > lpKept->dwNumber))
            lpKept = &start;
        if (lpNewest == NULL || start.dwNumber > lpNewest->dwNumber)
            lpNewest = &start;
    }
    return lpOwn != NULL ? lpOwn : lpKept != NULL ? lpKept : lpNewest;
}

void ResetStarts(void)
{
    for (STARTRECORD& start : aStarts)
        ForgetStart(&start);
    dwNextNumber = 1;
}
