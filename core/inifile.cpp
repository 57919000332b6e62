// Saving ZORUVU.INI so that it is always whole. The profile functions rewrite the file in
// place: a program killed, or a machine losing power, in the middle of that leaves it cut
// short or empty, and every item and setting with it. So a save copies the file to a working
// copy beside it, the profile functions write the copy, the copy is forced to disk, and then
// one rename puts it in the file's place: whatever stops the program, the file is either as
// it was or as the save left it. Other programs go on reading and writing the file by name.
#include "core/core.h"
#include <string>

#define ZV_INI_WORK "ZORUVU.$$$"    // the working copy, in the same folder as the file

namespace {

char szIniPath[MAX_PATH];
char szWorkPath[MAX_PATH];

// What the profile functions hold of the file goes to disk, and they let go of it.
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

// A save that changed nothing leaves the file alone, as the profile functions do.
BOOL IsUnchanged(void)
{
    std::string strOld, strNew;
    return ReadWholeFile(szIniPath, &strOld) && ReadWholeFile(szWorkPath, &strNew) &&
           strOld == strNew;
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

} // namespace

BOOL WindowsFolderPath(LPCSTR lpName, LPSTR lpPath)
{
    char szDir[MAX_PATH];
    UINT cch = GetWindowsDirectoryA(szDir, sizeof(szDir));
    if (cch == 0 || cch >= sizeof(szDir))
        return FALSE;
    int n = wsprintfA(lpPath, "%s%s%s", szDir, szDir[cch - 1] == '\\' ? "" : "\\", lpName);
    return n > 0 && n < MAX_PATH;
}

LPCSTR BeginIniSave(void)
{
    if (!WindowsFolderPath(ZV_INI_FILE, szIniPath) || !WindowsFolderPath(ZV_INI_WORK, szWorkPath))
        return NULL;
    ReleaseProfile(ZV_INI_FILE);
    ReleaseProfile(szWorkPath);
    if (CopyFileA(szIniPath, szWorkPath, FALSE))
        return szWorkPath;
    // No file yet: the save makes it from nothing. Any other failure (a full disk, say)
    // saves nothing rather than risk the file.
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        return NULL;
    if (!DeleteFileA(szWorkPath) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return NULL;
    return szWorkPath;
}

BOOL EndIniSave(void)
{
    ReleaseProfile(szWorkPath);
    // A save that wrote nothing (the file did not exist and nothing was written) has no copy.
    if (GetFileAttributesA(szWorkPath) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    if (IsUnchanged()) {
        DeleteFileA(szWorkPath);
        return TRUE;
    }
    if (!FlushToDisk(szWorkPath))
        return FALSE;
    return MoveFileExA(szWorkPath, szIniPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
