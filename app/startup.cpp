// Start-up, the message loop and shutdown of the bar; small services used everywhere.
#include "app/app.h"
#include "views/buttons/buttons.h"
#include "views/dialogs/dialogs.h"
#include "services/faces/faces.h"
#include "services/host/host.h"
#include "model/items/items.h"
#include "model/settings/settings.h"
#include "views/ui/ui.h"
#include "resource.h"
#include <stdio.h>
#include <string>

BARIDLEPROC g_lpfnBarIdle;

#define ZV_INI_WAIT_MS  5000   // a held settings file is waited for this long before asking
#define ZV_SAVE_RETRY_MS 30000 // a save that did not reach the file is tried again this often

// An argument whose second character is 3 ("/3", "-3") switches the 3-D controls off.
// Only the first two arguments after the program name count.
BOOL ArgsDisable3D(int argc, char** argv)
{
    if (argc < 2 || argv == NULL)
        return FALSE;
    for (int i = 1; i <= 2 && i < argc; i++) {
        const char* lpArg = argv[i];
        if (lpArg != NULL && lpArg[0] != '\0' && lpArg[1] == '3')
            return TRUE;
    }
    return FALSE;
}

BOOL RegisterBarClass(void)
{
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = App.hInstance;
    wc.hIcon = LoadIconA(App.hInstance, "ZORUvuIcon");
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = ZV_BAR_CLASS;
    return RegisterClassA(&wc) != 0;
}

// The bar starts hidden and empty at its stored place; PlaceBar sizes and shows it. Files
// dropped on it come through its drop target (TakeDrops), not as WM_DROPFILES: the window
// does not announce that it takes those.
HWND CreateBarWindow(void)
{
    return CreateWindowExA(0, ZV_BAR_CLASS, ZV_BAR_TITLE, WS_POPUP,
                           Settings.nWindowPosX, Settings.nWindowPosY, 0, 0, NULL, NULL,
                           App.hInstance, NULL);
}

static void CreateLogoWindow(void)
{
    App.hwndLogo = CreateDialogParamA(App.hModule, ZV_LOGO_TEMPLATE, NULL, LogoDlgProc, 0);
    if (App.hwndLogo == NULL)
        return;
    ShowWindow(App.hwndLogo, SW_SHOWNA);
    UpdateWindow(App.hwndLogo);
    SetWindowPos(App.hwndLogo, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

static void RunMessageLoop(void)
{
    // Only while the idle hook wants to hear of an empty queue are messages taken with
    // PeekMessage first: looking ahead before every GetMessage would add a round trip to the
    // window system per message.
    BARIDLEPROC lpfnIdle = g_lpfnBarIdle;
    MSG msg;
    for (;;) {
        BOOL fTaken = FALSE;
        if (lpfnIdle != NULL) {
            fTaken = PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE);
            if (!fTaken && !lpfnIdle())
                lpfnIdle = NULL;
            else if (fTaken && msg.message == WM_QUIT)
                break;
        }
        if (!fTaken && GetMessageA(&msg, NULL, 0, 0) <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// ---- saves of ZORUVU.INI ------------------------------------------------------------------
// The user is told once, from the message loop rather than from inside whatever saved, and
// again only after a save has reached the file since. The changes stay in memory and are
// saved again every half minute, and as the bar closes, where the user may make room and try
// again rather than lose them.

static BOOL fSaveFailureTold;
static BOOL fSaveNoticeDue;
static DWORD dwLastSaveTry;
static std::string strOtherWriterCopy;    // to be told: another program's version kept here
static BOOL fOtherWriterTold;
static BOOL fLegacyNoticeDue;

static void OnIniSaved(const INISAVENOTE* lpNote)
{
    dwLastSaveTry = GetTickCount();
    if (lpNote->fOtherWriter && !fOtherWriterTold) {
        fOtherWriterTold = TRUE;
        strOtherWriterCopy = lpNote->strOtherCopy.empty() ? std::string("-") : lpNote->strOtherCopy;
        if (App.hwndBar != NULL)
            PostMessageA(App.hwndBar, ZV_WM_SAVENOTICE, 0, 0);
    }
    if (lpNote->status == ZV_OK) {
        fSaveFailureTold = FALSE;
        fSaveNoticeDue = FALSE;
        return;
    }
    if (fSaveFailureTold)
        return;
    fSaveFailureTold = TRUE;
    fSaveNoticeDue = TRUE;
    if (App.hwndBar != NULL)
        PostMessageA(App.hwndBar, ZV_WM_SAVENOTICE, 0, 0);
}

// The first change since the last save starts the timer; later ones go with it (setting the
// timer again would put the save off while changes keep coming).
static BOOL fSaveTimerSet;

static void OnIniDue(void)
{
    if (App.hwndBar != NULL && !fSaveTimerSet)
        fSaveTimerSet = SetTimer(App.hwndBar, ZV_SAVE_TIMER, ZV_SAVE_TIMER_MS, NULL) != 0;
}

void OnSaveTimer(void)
{
    if (App.hwndBar != NULL)
        KillTimer(App.hwndBar, ZV_SAVE_TIMER);
    fSaveTimerSet = FALSE;
    StartIniSave();
}

// Called on the save thread: only a message crosses to the bar.
static void OnIniSaveDone(void)
{
    HWND hwnd = App.hwndBar;
    if (hwnd != NULL)
        PostMessageA(hwnd, ZV_WM_INISAVED, 0, 0);
}

void ListenToIniSaves(void)
{
    SetIniListeners(OnIniDue, OnIniSaveDone, OnIniSaved);
}

void ShowSaveNotice(void)
{
    // Another box is up: the bar's next tick tries again.
    if (IsNoticeUp())
        return;
    if (fLegacyNoticeDue) {
        fLegacyNoticeDue = FALSE;
        StringMessageBox(NULL, MB_OK | MB_ICONINFORMATION, IDS_INI_LEGACY_BESIDE);
        return;
    }
    if (!strOtherWriterCopy.empty()) {
        std::string copy;
        copy.swap(strOtherWriterCopy);
        NameMessageBox(MB_OK | MB_ICONINFORMATION, IDS_INI_OTHER_WRITER, WideText(copy.c_str()).c_str());
        return;
    }
    if (!fSaveNoticeDue)
        return;
    fSaveNoticeDue = FALSE;
    StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_INI_NOT_SAVED);
}

void RetryFailedSave(void)
{
    if (!IsIniSaveFailing() || GetTickCount() - dwLastSaveTry < ZV_SAVE_RETRY_MS)
        return;
    dwLastSaveTry = GetTickCount();
    StartIniSave();
}

ZVSTATUS SaveBeforeExit(void)
{
    if (AreIniSavesClosed())
        return ZV_OK;
    ZVSTATUS status;
    WriteSettings();
    // The notice of the running bar would only repeat what this box asks.
    fSaveNoticeDue = FALSE;
    while ((status = SaveIniNow()) != ZV_OK &&
           StringMessageBox(NULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_INI_NOT_SAVED_EXIT) == IDRETRY)
        fSaveNoticeDue = FALSE;
    fSaveNoticeDue = FALSE;
    // What the bar releases from now on is not the user's layout: nothing more is saved.
    CloseIniSaves();
    return status;
}

void ResetSaveNotice(void)
{
    fSaveTimerSet = FALSE;
    fSaveFailureTold = FALSE;
    fSaveNoticeDue = FALSE;
    dwLastSaveTry = 0;
    strOtherWriterCopy.clear();
    fOtherWriterTold = FALSE;
    fLegacyNoticeDue = FALSE;
}

// ZORUVU.INI read once while the settings and items load. A file another program holds (a
// backup or virus scanner at logon) is waited for a while; then the user chooses between
// trying again and a run that leaves the file alone and keeps its own changes in ZORUVU.NEW.
// Never a run that takes the file for an empty one: its first save would write empty sections
// over every item. The changes of such an earlier run are offered to be taken in.
static void OpenSettingsFile(void)
{
    while (OpenIni(ZV_INI_WAIT_MS) == ZV_FILE_BUSY) {
        if (StringMessageBox(NULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_INI_BUSY) != IDRETRY) {
            OpenIniBeside();
            return;
        }
    }
    fLegacyNoticeDue = IniOpenNotice() == INI_NOTE_LEGACY_BESIDE;
    SYSTEMTIME st;
    if (!HasBesideChanges(&st))
        return;
    WCHAR szDate[64] = L"", szTime[64] = L"", szWhen[140];
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, NULL, szDate, ARRAYSIZE(szDate));
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, NULL, szTime, ARRAYSIZE(szTime));
    _snwprintf(szWhen, ARRAYSIZE(szWhen), L"%ls %ls", szDate, szTime);
    szWhen[ARRAYSIZE(szWhen) - 1] = L'\0';
    TakeBesideChanges(NameMessageBox(MB_YESNO | MB_ICONQUESTION, IDS_INI_NEW_OFFER, szWhen) == IDYES);
}

// Another bar of this session holds the mutex: it comes to the front (once its window is
// there: it may be starting at this very moment) and this start ends.
static HANDLE TakeBarMutex(void)
{
    HANDLE hMutex = CreateMutexA(NULL, FALSE, ZV_BAR_MUTEX);
    DWORD dwError = GetLastError();
    if (hMutex != NULL && dwError != ERROR_ALREADY_EXISTS)
        return hMutex;
    if (hMutex != NULL)
        CloseHandle(hMutex);
    HWND hwndOther = NULL;
    for (DWORD dwStart = GetTickCount(); hwndOther == NULL && GetTickCount() - dwStart < 10000;) {
        hwndOther = FindWindowA(ZV_BAR_CLASS, NULL);
        if (hwndOther == NULL)
            Sleep(50);
    }
    WarningBeep();
    if (hwndOther != NULL) {
        SetForegroundWindow(hwndOther);
        SetFocus(hwndOther);
    }
    return NULL;
}

// After the loop: everything that used the module's resources is gone before it is freed.
static void ShutDown(void)
{
    StopTaskHook();
    SaveBeforeExit();
    SaveFaceCache();
    ReleaseFacePainter();
    if (App.hbmIconFace != NULL)
        DeleteObject(App.hbmIconFace);
    if (App.hbmLogoSmall != NULL)
        DeleteObject(App.hbmLogoSmall);
    App.hbmIconFace = App.hbmLogoSmall = NULL;
    DestroyStatusBar();
    UnregisterStatusBarClass();
    if (Settings.fUse3DControl)
        FreeCtl3d();
    UnregisterClassA(ZV_BAR_CLASS, App.hInstance);
    FreeLibrary(App.hModule);
    App.hModule = NULL;
}

static void LoadModule(void)
{
    char szModule[16];
    snprintf(szModule, sizeof(szModule), ZV_MODULE_PATTERN, (int)GetCountryCode());
    // Beside ZORUVU.EXE, by its full path: never a file of that name in the current folder.
    App.hModule = LoadProgramLibrary(szModule);
}

static LPTOP_LEVEL_EXCEPTION_FILTER lpfnCrashBefore;

LONG WINAPI OnBarCrash(EXCEPTION_POINTERS* lpInfo)
{
    // The shell would keep the edge reserved for a bar that is gone.
    RemoveAppBar();
    // What the user arranged since the last save reaches the file.
    ZvTrace("crash: exception %08lx at %p", lpInfo != NULL && lpInfo->ExceptionRecord != NULL
            ? (unsigned long)lpInfo->ExceptionRecord->ExceptionCode : 0ul,
            lpInfo != NULL && lpInfo->ExceptionRecord != NULL
            ? lpInfo->ExceptionRecord->ExceptionAddress : NULL);
    SaveIniFromCrash();
    return lpfnCrashBefore != NULL ? lpfnCrashBefore(lpInfo) : EXCEPTION_CONTINUE_SEARCH;
}

static int RunOneBar(int argc, char** argv);

// The whole life of the bar. Every early stop returns 0 and leaves what was acquired so far
// to the end of the process.
int RunBar(HINSTANCE hInstance, int argc, char** argv)
{
    LPTOP_LEVEL_EXCEPTION_FILTER lpfnBefore = SetUnhandledExceptionFilter(OnBarCrash);
    if (lpfnBefore != OnBarCrash)
        lpfnCrashBefore = lpfnBefore;
    RestrictLibrarySearch();
    ResetAppState();
    ResetKeyboard();
    ResetIni();
    ResetItemStore();
    ResetUndo();
    ResetSaveNotice();
    App.hInstance = hInstance;

    HANDLE hMutex = TakeBarMutex();
    if (hMutex == NULL)
        return 0;
    int nResult = RunOneBar(argc, argv);
    CloseHandle(hMutex);
    return nResult;
}

// The bar's start-up, loop and shutdown, for the one bar of the session.
static int RunOneBar(int argc, char** argv)
{
    HINSTANCE hInstance = App.hInstance;
    LoadModule();
    if (App.hModule == NULL)
        return 0;

    OpenSettingsFile();
    SetDefaultSettings();
    ReadSettings();
    if (ArgsDisable3D(argc, argv))
        Settings.fUse3DControl = FALSE;
    // The settings as read are the bar's version of the "Startup" keys from here on.
    WriteSettings();
    if (Settings.fUse3DControl)
        Settings.fUse3DControl = LoadCtl3d(hInstance);

    CreateLogoWindow();
    if (!RegisterBarClass())
        return 0;
    if (!RegisterStatusBarClass()) {
        WarningBeep();
        return 0;
    }
    App.hbmIconFace = LoadIconFace();
    App.hbmLogoSmall = LoadBitmapA(App.hModule, "LOGOSMLBMP");

    App.hwndBar = CreateBarWindow();
    if (App.hwndBar == NULL)
        return 0;
    NotifyAdjustMinMax(Settings.fAdjustMinMax ? 1 : 0);

    PrepareTabOffset();
    InitItems();
    CreateStatusBar();
    PlaceBar();
    CreateTabs();
    StartTaskHook(App.hwndBar);
    if (App.hwndLogo != NULL) {
        DestroyWindow(App.hwndLogo);
        App.hwndLogo = NULL;
    }
    SetTimer(App.hwndBar, ZV_BAR_TIMER, ZV_BAR_TIMER_MS, NULL);
    // Saves start once the loop turns; what start-up changed (the file in the bar's form, a
    // run beside taken in) is saved then.
    ListenToIniSaves();
    if (IsIniDue())
        OnIniDue();
    // Told once the bar is up and taking messages.
    if (!RegisterBarHotKey())
        PostMessageA(App.hwndBar, ZV_WM_HOTKEYTAKEN, 0, 0);
    if (fLegacyNoticeDue)
        PostMessageA(App.hwndBar, ZV_WM_SAVENOTICE, 0, 0);

    RunMessageLoop();
    ShutDown();
    SetIniListeners(NULL, NULL, NULL);
    return 0;
}

