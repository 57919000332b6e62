// Start-up, the message loop and shutdown of the bar; small services used everywhere.
#include "app/app.h"
#include "buttons/buttons.h"
#include "dialogs/dialogs.h"
#include "faces/faces.h"
#include "host/host.h"
#include "items/items.h"
#include "settings/settings.h"
#include "ui/ui.h"
#include "resource.h"
#include <stdio.h>

BARIDLEPROC g_lpfnBarIdle;

#define ZV_INI_WAIT_MS  5000   // a held settings file is waited for this long before asking
#define ZV_SAVE_RETRY_MS 30000 // a save that did not reach the file is tried again this often

static LPSTR AllocLockedBuffer(HGLOBAL* phMem)
{
    *phMem = g_lpfnBufferAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ZV_BUFFER_SIZE);
    LPSTR lp = *phMem ? (LPSTR)GlobalLock(*phMem) : NULL;
    if (lp == NULL && *phMem != NULL) {
        GlobalFree(*phMem);
        *phMem = NULL;
    }
    return lp;
}

static void FreeLockedBuffer(HGLOBAL* phMem, LPSTR* plp)
{
    if (*phMem != NULL) {
        GlobalUnlock(*phMem);
        GlobalFree(*phMem);
    }
    *phMem = NULL;
    *plp = NULL;
}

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
// dropped on it arrive as WM_DROPFILES (the style is all the shell's DragAcceptFiles sets).
HWND CreateBarWindow(void)
{
    return CreateWindowExA(WS_EX_ACCEPTFILES, ZV_BAR_CLASS, ZV_BAR_TITLE, WS_POPUP,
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

// ---- saves that do not reach ZORUVU.INI ------------------------------------------------------
// The user is told once, from the message loop rather than from inside whatever saved, and
// again only after a save has reached the file since. The changes stay in memory and are
// saved again every half minute, and as the bar closes, where the user may make room and try
// again rather than lose them.

static BOOL fSaveFailureTold;
static BOOL fSaveNoticeDue;
static DWORD dwLastSaveTry;

static void OnIniSaved(ZVSTATUS status)
{
    dwLastSaveTry = GetTickCount();
    if (status == ZV_OK) {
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

void ShowSaveNotice(void)
{
    // Another box is up: the bar's next tick tries again.
    if (!fSaveNoticeDue || IsMessageBoxUp())
        return;
    fSaveNoticeDue = FALSE;
    StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_INI_NOT_SAVED);
}

void RetryFailedSave(void)
{
    if (!IsIniSaveFailing() || AreSavesHeld() || GetTickCount() - dwLastSaveTry < ZV_SAVE_RETRY_MS)
        return;
    SaveItems();
    WriteSettings();
}

ZVSTATUS SaveBeforeExit(ZVSTATUS (*lpfnSave)(void))
{
    ZVSTATUS status;
    // The notice of the running bar would only repeat what this box asks.
    fSaveNoticeDue = FALSE;
    while ((status = lpfnSave()) != ZV_OK &&
           StringMessageBox(NULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_INI_NOT_SAVED_EXIT) == IDRETRY)
        fSaveNoticeDue = FALSE;
    fSaveNoticeDue = FALSE;
    return status;
}

void ResetSaveNotice(void)
{
    fSaveFailureTold = FALSE;
    fSaveNoticeDue = FALSE;
    dwLastSaveTry = 0;
}

// ZORUVU.INI held for reading while the settings and items load. A file another program
// holds (a backup or virus scanner at logon) is waited for a while; then the user chooses
// between trying again and a run that leaves the file alone and keeps its own changes in
// ZORUVU.NEW. Never a run that takes the file for an empty one: its first save would write
// empty sections over every item.
static void OpenSettingsFile(void)
{
    while (HoldIniForReading(ZV_INI_WAIT_MS) == ZV_FILE_BUSY) {
        if (StringMessageBox(NULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_INI_BUSY) != IDRETRY) {
            UseIniBeside();
            HoldIniForReading(0);
            return;
        }
    }
}

// After the loop: everything that used the module's resources is gone before it is freed.
static void ShutDown(void)
{
    StopTaskHook();
    SaveBeforeExit(RewriteSettings);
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
    FreeLockedBuffer(&App.hScratch, &App.lpScratch);
    FreeLockedBuffer(&App.hRunDir, &App.lpRunDir);
}

static void LoadModule(void)
{
    char szModule[16];
    snprintf(szModule, sizeof(szModule), ZV_MODULE_PATTERN, (int)GetCountryCode());
    App.hModule = LoadLibraryA(szModule);
}

// Everything passes texts through the shared buffers: without them the bar cannot start. The
// module is not loaded yet; it is loaded for the message only.
static void ReportNoBuffers(void)
{
    FreeLockedBuffer(&App.hScratch, &App.lpScratch);
    FreeLockedBuffer(&App.hRunDir, &App.lpRunDir);
    LoadModule();
    if (App.hModule == NULL) {
        WarningBeep();
        return;
    }
    StringMessageBox(NULL, MB_OK | MB_ICONEXCLAMATION, IDS_NO_MEMORY);
    FreeLibrary(App.hModule);
    App.hModule = NULL;
}

static LPTOP_LEVEL_EXCEPTION_FILTER lpfnCrashBefore;

LONG WINAPI OnBarCrash(EXCEPTION_POINTERS* lpInfo)
{
    // The shell would keep the edge reserved for a bar that is gone.
    RemoveAppBar();
    return lpfnCrashBefore != NULL ? lpfnCrashBefore(lpInfo) : EXCEPTION_CONTINUE_SEARCH;
}

// The whole life of the bar. Every early stop returns 0 and leaves what was acquired so far
// to the end of the process.
int RunBar(HINSTANCE hInstance, int argc, char** argv)
{
    LPTOP_LEVEL_EXCEPTION_FILTER lpfnBefore = SetUnhandledExceptionFilter(OnBarCrash);
    if (lpfnBefore != OnBarCrash)
        lpfnCrashBefore = lpfnBefore;
    ResetAppState();
    ResetKeyboard();
    ResetIniFile();
    ResetSaveNotice();
    SetIniSaveListener(OnIniSaved);
    HoldSaves(TRUE);
    App.hInstance = hInstance;
    App.lpScratch = AllocLockedBuffer(&App.hScratch);
    App.lpRunDir = AllocLockedBuffer(&App.hRunDir);
    if (App.lpScratch == NULL || App.lpRunDir == NULL) {
        ReportNoBuffers();
        return 0;
    }

    HWND hwndOther = FindWindowA(ZV_BAR_CLASS, NULL);
    if (hwndOther != NULL) {
        WarningBeep();
        SetFocus(hwndOther);
        return 0;
    }

    LoadModule();
    if (App.hModule == NULL)
        return 0;

    OpenSettingsFile();
    SetDefaultSettings();
    ReadSettings();
    if (ArgsDisable3D(argc, argv))
        Settings.fUse3DControl = FALSE;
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
    ReleaseIniHold();
    CreateStatusBar();
    PlaceBar();
    CreateTabs();
    StartTaskHook(App.hwndBar);
    if (App.hwndLogo != NULL) {
        DestroyWindow(App.hwndLogo);
        App.hwndLogo = NULL;
    }
    SetTimer(App.hwndBar, ZV_BAR_TIMER, ZV_BAR_TIMER_MS, NULL);
    HoldSaves(FALSE);
    // Told once the bar is up and taking messages.
    if (!RegisterBarHotKey())
        PostMessageA(App.hwndBar, ZV_WM_HOTKEYTAKEN, 0, 0);

    RunMessageLoop();
    ShutDown();
    SetIniSaveListener(NULL);
    return 0;
}

