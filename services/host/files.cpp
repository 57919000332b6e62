// Small services on files and windows: whether a file is there, whether it is a folder, the program behind a window,
// whether a dropped handle is a drop block of this process.
#include "services/host/host.h"
#include "model/items/items.h"
#include "pure/itemdef.h"
#include "model/persist/persist.h"
#include <shlobj.h>
#include <stdio.h>

typedef BOOL (WINAPI *QUERYFULLPROCESSIMAGENAMEA)(HANDLE, DWORD, LPSTR, PDWORD);

// A bare name ("notepad.exe") is a file of the current folder, the system folders or the
// path to a user as to the shell: looked for there, as SearchPathW looks. A name with a
// folder in it is that file only. Through the wide functions: a path of any length the file
// system holds (the ANSI functions stop at MAX_PATH bytes, about 85 Japanese characters).
BOOL FileExists(LPCSTR lpPath)
{
    lpPath = ItemText(lpPath);
    if (lpPath[0] == '\0')
        return FALSE;
    std::wstring wide = WideText(lpPath);
    if (wide.empty())
        return FALSE;
    if (wide.find_first_of(L"\\/:") == std::wstring::npos) {
        DWORD cch = SearchPathW(NULL, wide.c_str(), NULL, 0, NULL, NULL);
        if (cch == 0)
            return FALSE;
        std::wstring found((size_t)cch, L'\0');
        cch = SearchPathW(NULL, wide.c_str(), NULL, cch, &found[0], NULL);
        if (cch == 0 || cch >= found.size())
            return FALSE;
        found.resize(cch);
        wide = found;
    }
    DWORD dwAttributes = GetFileAttributesW(wide.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL FindFolder(LPCSTR lpFile, LPCSTR lpDir, LPSTR lpFolder)
{
    lpFolder[0] = '\0';
    lpFile = ItemText(lpFile);
    lpDir = ItemText(lpDir);
    if (lpFile[0] == '\0')
        return FALSE;
    BOOL fRelative = !(lpFile[0] == '\\' || lpFile[0] == '/' || lpFile[1] == ':');
    char szName[ZV_PATH_BYTES];
    int n = fRelative && lpDir[0] != '\0' ? snprintf(szName, sizeof(szName), "%s\\%s", lpDir, lpFile)
                                         : snprintf(szName, sizeof(szName), "%s", lpFile);
    if (n < 0 || (size_t)n >= sizeof(szName))
        return FALSE;
    DWORD dwAttributes = GetFileAttributesA(szName);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    DWORD cch = GetFullPathNameA(szName, ZV_PATH_BYTES, lpFolder, NULL);
    if (cch == 0 || cch >= ZV_PATH_BYTES) {
        lpFolder[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

// The shell's drop block: a DROPFILES header, then the names (ANSI or wide), each ended, and
// one more end, all inside the block. Any program can post WM_DROPFILES with any number; a
// number that is not such a block of this process is not read (nor freed).
BOOL IsDropBlock(HDROP hDrop)
{
    if (hDrop == NULL)
        return FALSE;
    SIZE_T cb = GlobalSize((HGLOBAL)hDrop);
    if (cb < sizeof(DROPFILES) + 2)
        return FALSE;
    const BYTE* lpBlock = (const BYTE*)GlobalLock((HGLOBAL)hDrop);
    if (lpBlock == NULL)
        return FALSE;
    const DROPFILES* lpHeader = (const DROPFILES*)lpBlock;
    BOOL fOk = FALSE;
    SIZE_T i = lpHeader->pFiles;
    if (i >= sizeof(DROPFILES) && i < cb) {
        SIZE_T cbChar = lpHeader->fWide ? sizeof(WCHAR) : 1;
        BOOL fEnd = FALSE;      // the previous character ended a name (or there was none)
        for (BOOL fFirst = TRUE; i + cbChar <= cb; i += cbChar, fFirst = FALSE) {
            BOOL fZero = cbChar == 1 ? lpBlock[i] == 0 : (lpBlock[i] == 0 && lpBlock[i + 1] == 0);
            if (fZero && (fEnd || fFirst)) {
                fOk = TRUE;
                break;
            }
            fEnd = fZero;
        }
    }
    GlobalUnlock((HGLOBAL)hDrop);
    return fOk;
}

void GetTaskProgram(HWND hwndTarget, LPSTR lpName, DWORD cchName)
{
    if (cchName == 0)
        return;
    lpName[0] = '\0';
    DWORD dwPid = 0;
    if (hwndTarget == NULL || !GetWindowThreadProcessId(hwndTarget, &dwPid))
        return;
    QUERYFULLPROCESSIMAGENAMEA lpfnQuery = (QUERYFULLPROCESSIMAGENAMEA)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA");
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwPid);
    if (hProcess == NULL || lpfnQuery == NULL || !lpfnQuery(hProcess, 0, lpName, &cchName))
        lpName[0] = '\0';
    if (hProcess != NULL)
        CloseHandle(hProcess);
}
