// The shell's, the common dialogs', the common controls' and OLE's functions the bar uses,
// with the same arguments and results. Their DLLs are loaded at the first call rather than at
// start: the bar comes up without them (faces come from the face cache, drops are taken from
// the bar's first tick), and loading them costs start-up time and several megabytes. When a
// DLL or function cannot be had, each answers as its function does on failure.
#ifndef ZORUVU_CORE_LAZYDLL_H
#define ZORUVU_CORE_LAZYDLL_H

#include <windows.h>
#include <shellapi.h>
#include <commdlg.h>
#include <ole2.h>

HICON     ShellExtractIconA(HINSTANCE hInst, LPCSTR lpFile, UINT nIconIndex);
HINSTANCE ShellFindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult);
BOOL      ShellExecuteExAnsi(SHELLEXECUTEINFOA* lpInfo);
DWORD_PTR ShellGetFileInfoA(LPCSTR lpPath, DWORD dwAttributes, SHFILEINFOA* lpInfo, UINT cbInfo,
                            UINT uFlags);
UINT      ShellDragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
UINT      ShellDragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
BOOL      ShellDragQueryPoint(HDROP hDrop, POINT* lppt);
void      ShellDragFinish(HDROP hDrop);
BOOL      DialogGetOpenFileNameA(OPENFILENAMEA* lpofn);
UINT_PTR  ShellAppBarMessage(DWORD dwMessage, APPBARDATA* lpData);
// COM in this thread's apartment (single-threaded, as the shell's handlers expect), from
// ole32.dll loaded at the first call: the shell delegates some types to COM handlers, and
// resolves a shortcut's icon through COM. Once per thread; FALSE when COM cannot be had
// (the shell then still does what it can without it).
BOOL      EnsureComApartment(void);
// For a thread of the bar's own that ends: CoInitializeEx's partner, once for each
// EnsureComApartment that answered TRUE on this thread.
void      LeaveComApartment(void);
// What a shortcut (".lnk") holds, read through the shell's link object (COM in this thread's
// apartment): its target's path and the icon it names (an empty file when it names none).
// FALSE when the file cannot be read as a shortcut. Buffers of MAX_PATH bytes.
BOOL      ShellReadShortcut(LPCSTR lpLink, LPSTR lpTarget, LPSTR lpIconFile, int* pnIcon);
// The common controls' hotkey control ("msctls_hotkey32") registered for the dialogs that
// hold one; FALSE when it cannot be had.
BOOL      LoadHotKeyControl(void);
// OLE on this thread for drag and drop, initialised at the first call and kept for the run
// (OleInitialize: an apartment-threaded COM too); FALSE when it cannot be had.
BOOL      OleReadyForDrops(void);
HRESULT   OleRegisterDragDrop(HWND hwnd, IDropTarget* lpTarget);
HRESULT   OleRevokeDragDrop(HWND hwnd);
void      OleReleaseStgMedium(STGMEDIUM* lpMedium);

#endif
