// Loads the shell, the common dialogs, the common controls and COM from the system folder at
// their first use.
#include "services/host/lazydll.h"
#include "services/host/host.h"
#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>
#include <string>
#include <stdio.h>

namespace {

// The function from the DLL in the system folder; NULL when either cannot be had. A DLL once
// loaded stays for the run.
FARPROC SystemFunction(HMODULE* phModule, LPCSTR lpDll, LPCSTR lpFunction)
{
    if (*phModule == NULL) {
        char szPath[MAX_PATH];
        UINT cch = GetSystemDirectoryA(szPath, sizeof(szPath));
        if (cch == 0 || cch >= sizeof(szPath))
            return NULL;
        int n = snprintf(szPath + cch, sizeof(szPath) - cch, "\\%s", lpDll);
        if (n < 0 || (size_t)n >= sizeof(szPath) - cch)
            return NULL;
        *phModule = LoadLibraryA(szPath);
        if (*phModule == NULL)
            return NULL;
    }
    return GetProcAddress(*phModule, lpFunction);
}

HMODULE hShell, hComDlg, hComCtl, hOle;

// The function, looked up once.
template <typename FN>
FN LazyFunction(FN* plpfn, HMODULE* phModule, LPCSTR lpDll, LPCSTR lpFunction)
{
    if (*plpfn == NULL)
        *plpfn = (FN)(void*)SystemFunction(phModule, lpDll, lpFunction);
    return *plpfn;
}

template <typename FN>
FN ShellFunction(FN* plpfn, LPCSTR lpFunction)
{
    return LazyFunction(plpfn, &hShell, "shell32.dll", lpFunction);
}

typedef HICON (WINAPI *EXTRACTICONPROC)(HINSTANCE, LPCSTR, UINT);
typedef HINSTANCE (WINAPI *FINDEXECUTABLEPROC)(LPCSTR, LPCSTR, LPSTR);
typedef BOOL (WINAPI *SHELLEXECUTEEXPROC)(SHELLEXECUTEINFOA*);
typedef DWORD_PTR (WINAPI *GETFILEINFOPROC)(LPCSTR, DWORD, SHFILEINFOA*, UINT, UINT);
typedef UINT (WINAPI *DRAGQUERYFILEPROC)(HDROP, UINT, LPSTR, UINT);
typedef UINT (WINAPI *DRAGQUERYFILEWPROC)(HDROP, UINT, LPWSTR, UINT);
typedef BOOL (WINAPI *DRAGQUERYPOINTPROC)(HDROP, POINT*);
typedef void (WINAPI *DRAGFINISHPROC)(HDROP);
typedef BOOL (WINAPI *GETOPENFILENAMEPROC)(OPENFILENAMEA*);
typedef UINT_PTR (WINAPI *APPBARMESSAGEPROC)(DWORD, APPBARDATA*);

EXTRACTICONPROC lpfnExtractIcon;
FINDEXECUTABLEPROC lpfnFindExecutable;
SHELLEXECUTEEXPROC lpfnShellExecuteEx;
GETFILEINFOPROC lpfnGetFileInfo;
DRAGQUERYFILEPROC lpfnDragQueryFile;
DRAGQUERYFILEWPROC lpfnDragQueryFileW;
DRAGQUERYPOINTPROC lpfnDragQueryPoint;
DRAGFINISHPROC lpfnDragFinish;
GETOPENFILENAMEPROC lpfnGetOpenFileName;
APPBARMESSAGEPROC lpfnAppBarMessage;

} // namespace

HICON ShellExtractIconA(HINSTANCE hInst, LPCSTR lpFile, UINT nIconIndex)
{
    EXTRACTICONPROC lpfn = ShellFunction(&lpfnExtractIcon, "ExtractIconA");
    return lpfn != NULL ? lpfn(hInst, lpFile, nIconIndex) : NULL;
}

HINSTANCE ShellFindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult)
{
    FINDEXECUTABLEPROC lpfn = ShellFunction(&lpfnFindExecutable, "FindExecutableA");
    if (lpfn != NULL)
        return lpfn(lpFile, lpDirectory, lpResult);
    if (lpResult != NULL)
        lpResult[0] = '\0';
    return (HINSTANCE)SE_ERR_FNF;
}

BOOL ShellExecuteExAnsi(SHELLEXECUTEINFOA* lpInfo)
{
    SHELLEXECUTEEXPROC lpfn = ShellFunction(&lpfnShellExecuteEx, "ShellExecuteExA");
    if (lpfn != NULL)
        return lpfn(lpInfo);
    lpInfo->hInstApp = (HINSTANCE)SE_ERR_DLLNOTFOUND;
    lpInfo->hProcess = NULL;
    SetLastError(ERROR_DLL_NOT_FOUND);
    return FALSE;
}

DWORD_PTR ShellGetFileInfoA(LPCSTR lpPath, DWORD dwAttributes, SHFILEINFOA* lpInfo, UINT cbInfo,
                            UINT uFlags)
{
    // Documented as needing COM: a shortcut's icon is its target's, found through COM.
    EnsureComApartment();
    GETFILEINFOPROC lpfn = ShellFunction(&lpfnGetFileInfo, "SHGetFileInfoA");
    return lpfn != NULL ? lpfn(lpPath, dwAttributes, lpInfo, cbInfo, uFlags) : 0;
}

UINT ShellDragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    DRAGQUERYFILEPROC lpfn = ShellFunction(&lpfnDragQueryFile, "DragQueryFileA");
    return lpfn != NULL ? lpfn(hDrop, iFile, lpszFile, cch) : 0;
}

UINT ShellDragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    DRAGQUERYFILEWPROC lpfn = ShellFunction(&lpfnDragQueryFileW, "DragQueryFileW");
    return lpfn != NULL ? lpfn(hDrop, iFile, lpszFile, cch) : 0;
}

BOOL ShellDragQueryPoint(HDROP hDrop, POINT* lppt)
{
    DRAGQUERYPOINTPROC lpfn = ShellFunction(&lpfnDragQueryPoint, "DragQueryPoint");
    if (lpfn != NULL)
        return lpfn(hDrop, lppt);
    lppt->x = lppt->y = 0;
    return FALSE;
}

void ShellDragFinish(HDROP hDrop)
{
    DRAGFINISHPROC lpfn = ShellFunction(&lpfnDragFinish, "DragFinish");
    if (lpfn != NULL)
        lpfn(hDrop);
}

// One file dialog at a time: the browse buttons of the bar's dialogs can be posted to them
// while a file dialog is open, and each would open inside the one before. A second one is
// refused as if cancelled, with a beep.
BOOL DialogGetOpenFileNameA(OPENFILENAMEA* lpofn)
{
    static BOOL fOpen;
    if (fOpen) {
        WarningBeep();
        return FALSE;
    }
    GETOPENFILENAMEPROC lpfn =
        LazyFunction(&lpfnGetOpenFileName, &hComDlg, "comdlg32.dll", "GetOpenFileNameA");
    if (lpfn == NULL)
        return FALSE;
    fOpen = TRUE;
    BOOL fResult = lpfn(lpofn);
    fOpen = FALSE;
    return fResult;
}

UINT_PTR ShellAppBarMessage(DWORD dwMessage, APPBARDATA* lpData)
{
    APPBARMESSAGEPROC lpfn = ShellFunction(&lpfnAppBarMessage, "SHAppBarMessage");
    return lpfn != NULL ? lpfn(dwMessage, lpData) : 0;
}

namespace {

typedef HRESULT (WINAPI *COINITIALIZEEXPROC)(LPVOID, DWORD);
typedef void (WINAPI *COUNINITIALIZEPROC)(void);
COINITIALIZEEXPROC lpfnCoInitializeEx;
COUNINITIALIZEPROC lpfnCoUninitialize;

// This thread's apartment: 0 not asked yet, 1 entered, -1 refused (another model already
// there, or no COM at all).
thread_local int nApartment;

} // namespace

BOOL EnsureComApartment(void)
{
    if (nApartment == 0) {
        COINITIALIZEEXPROC lpfn =
            LazyFunction(&lpfnCoInitializeEx, &hOle, "ole32.dll", "CoInitializeEx");
        // Without OLE 1 DDE: the bar's own DDE conversations stay the bar's.
        HRESULT hr = lpfn != NULL ? lpfn(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                                  : E_FAIL;
        nApartment = SUCCEEDED(hr) ? 1 : -1;
    }
    return nApartment == 1;
}

void LeaveComApartment(void)
{
    if (nApartment != 1)
        return;
    COUNINITIALIZEPROC lpfn = LazyFunction(&lpfnCoUninitialize, &hOle, "ole32.dll", "CoUninitialize");
    if (lpfn != NULL)
        lpfn();
    nApartment = 0;
}

namespace {

typedef HRESULT (WINAPI *COCREATEINSTANCEPROC)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
COCREATEINSTANCEPROC lpfnCoCreateInstance;

// The shell's link object and its two interfaces (kept here: the program links no GUID
// library).
const CLSID kClsidShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kIidShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kIidPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

} // namespace

BOOL ShellReadShortcut(LPCSTR lpLink, LPSTR lpTarget, LPSTR lpIconFile, int* pnIcon)
{
    lpTarget[0] = lpIconFile[0] = '\0';
    *pnIcon = 0;
    if (!EnsureComApartment())
        return FALSE;
    COCREATEINSTANCEPROC lpfn =
        LazyFunction(&lpfnCoCreateInstance, &hOle, "ole32.dll", "CoCreateInstance");
    int cchWide = MultiByteToWideChar(CP_ACP, 0, lpLink, -1, NULL, 0);
    if (lpfn == NULL || cchWide <= 0)
        return FALSE;
    std::wstring wide((size_t)cchWide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, lpLink, -1, &wide[0], cchWide);
    IShellLinkA* lpLinkObject = NULL;
    if (FAILED(lpfn(kClsidShellLink, NULL, CLSCTX_INPROC_SERVER, kIidShellLinkA,
                    (void**)&lpLinkObject)) || lpLinkObject == NULL)
        return FALSE;
    BOOL fOk = FALSE;
    IPersistFile* lpFile = NULL;
    if (SUCCEEDED(lpLinkObject->QueryInterface(kIidPersistFile, (void**)&lpFile)) && lpFile != NULL) {
        if (SUCCEEDED(lpFile->Load(wide.c_str(), STGM_READ))) {
            fOk = TRUE;
            if (FAILED(lpLinkObject->GetPath(lpTarget, MAX_PATH, NULL, 0)))
                lpTarget[0] = '\0';
            char szIcon[MAX_PATH] = "";
            if (SUCCEEDED(lpLinkObject->GetIconLocation(szIcon, MAX_PATH, pnIcon)) &&
                szIcon[0] != '\0') {
                // A location may hold variables ("%SystemRoot%\\...").
                DWORD cch = ExpandEnvironmentStringsA(szIcon, lpIconFile, MAX_PATH);
                if (cch == 0 || cch > MAX_PATH)
                    lstrcpynA(lpIconFile, szIcon, MAX_PATH);
            } else {
                *pnIcon = 0;
            }
        }
        lpFile->Release();
    }
    lpLinkObject->Release();
    return fOk;
}

BOOL LoadHotKeyControl(void)
{
    typedef BOOL (WINAPI *INITCONTROLSPROC)(const INITCOMMONCONTROLSEX*);
    static INITCONTROLSPROC lpfnInit;
    static BOOL fDone;
    if (fDone)
        return TRUE;
    INITCONTROLSPROC lpfn = LazyFunction(&lpfnInit, &hComCtl, "comctl32.dll", "InitCommonControlsEx");
    INITCOMMONCONTROLSEX icc = { sizeof(icc), ICC_HOTKEY_CLASS };
    fDone = lpfn != NULL && lpfn(&icc);
    return fDone;
}

// ---- OLE: ole32.dll, loaded when the bar first takes drops ----------------------------

namespace {

template <typename FN>
FN OleFunction(FN* plpfn, LPCSTR lpFunction)
{
    return LazyFunction(plpfn, &hOle, "ole32.dll", lpFunction);
}

typedef HRESULT (WINAPI *OLEINITIALIZEPROC)(LPVOID);
typedef HRESULT (WINAPI *REGISTERDRAGDROPPROC)(HWND, IDropTarget*);
typedef HRESULT (WINAPI *REVOKEDRAGDROPPROC)(HWND);
typedef void (WINAPI *RELEASESTGMEDIUMPROC)(STGMEDIUM*);

OLEINITIALIZEPROC lpfnOleInitialize;
REGISTERDRAGDROPPROC lpfnRegisterDragDrop;
REVOKEDRAGDROPPROC lpfnRevokeDragDrop;
RELEASESTGMEDIUMPROC lpfnReleaseStgMedium;

} // namespace

BOOL OleReadyForDrops(void)
{
    static BOOL fReady;
    if (!fReady) {
        OLEINITIALIZEPROC lpfn = OleFunction(&lpfnOleInitialize, "OleInitialize");
        // S_FALSE: already initialised on this thread, which serves as well.
        fReady = lpfn != NULL && SUCCEEDED(lpfn(NULL));
    }
    return fReady;
}

HRESULT OleRegisterDragDrop(HWND hwnd, IDropTarget* lpTarget)
{
    REGISTERDRAGDROPPROC lpfn = OleFunction(&lpfnRegisterDragDrop, "RegisterDragDrop");
    return lpfn != NULL ? lpfn(hwnd, lpTarget) : E_OUTOFMEMORY;
}

HRESULT OleRevokeDragDrop(HWND hwnd)
{
    REVOKEDRAGDROPPROC lpfn = OleFunction(&lpfnRevokeDragDrop, "RevokeDragDrop");
    return lpfn != NULL ? lpfn(hwnd) : DRAGDROP_E_NOTREGISTERED;
}

void OleReleaseStgMedium(STGMEDIUM* lpMedium)
{
    RELEASESTGMEDIUMPROC lpfn = OleFunction(&lpfnReleaseStgMedium, "ReleaseStgMedium");
    if (lpfn != NULL)
        lpfn(lpMedium);
}
