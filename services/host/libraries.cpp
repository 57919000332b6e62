// Libraries come from known places only: the system folder, the program's own folder, and an
// add-in's own folder for what the add-in needs. Never the current folder or the search
// path, where anyone who can write a file there would have their code run inside the bar.
#include "services/host/host.h"
#include "model/persist/persist.h"
#include <string>

#ifndef LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#endif
#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

SYSTEMFOLDERPROC g_lpfnSystemFolder = GetSystemDirectoryW;

namespace {

typedef BOOL (WINAPI *SETDEFAULTDLLDIRECTORIESPROC)(DWORD dwFlags);
typedef BOOL (WINAPI *SETDLLDIRECTORYWPROC)(LPCWSTR lpPath);

// SetDefaultDllDirectories and the LOAD_LIBRARY_SEARCH_ flags come together: Windows 8 on,
// Windows Vista and 7 with update KB2533623.
SETDEFAULTDLLDIRECTORIESPROC DefaultDirectoriesFunction(void)
{
    return (SETDEFAULTDLLDIRECTORIESPROC)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
}

// The folder part of a full path, with its last backslash.
std::wstring FolderOf(const std::wstring& path)
{
    size_t i = path.find_last_of(L"\\/");
    return i == std::wstring::npos ? std::wstring() : path.substr(0, i + 1);
}

// The program's folder (of ZORUVU.EXE, or of whatever program runs the bar), with its last
// backslash; empty when it cannot be had.
std::wstring ProgramFolder(void)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD cch = GetModuleFileNameW(NULL, &path[0], (DWORD)path.size());
        if (cch == 0)
            return std::wstring();
        if (cch < path.size()) {
            path.resize(cch);
            return FolderOf(path);
        }
        if (path.size() >= 32768)
            return std::wstring();
        path.resize(path.size() * 2);
    }
}

// A path that names its drive or server: "C:\...", "C:..." or "\...".
BOOL IsRootedPath(const std::wstring& path)
{
    return (path.size() >= 2 && path[1] == L':') ||
           (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring FullPath(const std::wstring& path)
{
    DWORD cch = GetFullPathNameW(path.c_str(), 0, NULL, NULL);
    if (cch == 0)
        return std::wstring();
    std::wstring full((size_t)cch, L'\0');
    DWORD cchGot = GetFullPathNameW(path.c_str(), cch, &full[0], NULL);
    if (cchGot == 0 || cchGot >= cch)
        return std::wstring();
    full.resize(cchGot);
    return full;
}

} // namespace

void RestrictLibrarySearch(void)
{
    SETDEFAULTDLLDIRECTORIESPROC lpfnDefault = DefaultDirectoriesFunction();
    if (lpfnDefault != NULL && lpfnDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS))
        return;
    // Windows XP SP1 on: the current folder leaves the search. (Kernel32 always has it where
    // this program runs; asked for all the same, like its sibling above.)
    SETDLLDIRECTORYWPROC lpfnDllDirectory = (SETDLLDIRECTORYWPROC)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "SetDllDirectoryW");
    if (lpfnDllDirectory != NULL)
        lpfnDllDirectory(L"");
}

HMODULE LoadSystemLibrary(LPCWSTR lpName)
{
    WCHAR szFolder[MAX_PATH];
    UINT cch = g_lpfnSystemFolder(szFolder, ARRAYSIZE(szFolder));
    if (cch == 0 || cch >= ARRAYSIZE(szFolder))
        return NULL;
    std::wstring path(szFolder, cch);
    if (path.back() != L'\\')
        path += L'\\';
    path += lpName;
    return LoadLibraryExW(path.c_str(), NULL, 0);
}

HMODULE LoadProgramLibrary(LPCSTR lpName)
{
    std::wstring folder = ProgramFolder();
    std::wstring name = WideText(lpName);
    if (folder.empty() || name.empty())
        return NULL;
    return LoadLibraryExW((folder + name).c_str(), NULL, 0);
}

std::wstring AddInLibraryPath(LPCSTR lpFile)
{
    std::wstring path = WideText(lpFile);
    if (path.empty())
        return path;
    // A name without a drive or a leading backslash is the program's: the add-ins that come
    // with it are listed that way, beside ZORUVU.EXE.
    if (!IsRootedPath(path)) {
        std::wstring folder = ProgramFolder();
        if (folder.empty())
            return std::wstring();
        path = folder + path;
    }
    return FullPath(path);
}

HMODULE LoadAddInLibrary(LPCSTR lpFile)
{
    std::wstring path = AddInLibraryPath(lpFile);
    if (path.empty())
        return NULL;
    // The add-in's own folder is searched for the libraries it needs, before the program's
    // and the system folder; the current folder never is.
    DWORD dwFlags = DefaultDirectoriesFunction() != NULL
                    ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                    : LOAD_WITH_ALTERED_SEARCH_PATH;
    return LoadLibraryExW(path.c_str(), NULL, dwFlags);
}
