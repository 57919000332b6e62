// Start-up and shutdown of the bar, run in this process: order, single instance, the
// module by country, the 3-D switch, and what reaches the INI file when.
#include <gtest/gtest.h>
#include "app/app.h"
#include "views/dialogs/dialogs.h"
#include "views/ui/ui.h"
#include "resource.h"
#include "testutil.h"
#include <functional>

namespace {

// Dialog windows (the logo window's class) this thread still has.
BOOL CALLBACK CountDialog(HWND hwnd, LPARAM lp)
{
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") == 0)
        ++*(int*)lp;
    return TRUE;
}

int CountThreadDialogs()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountDialog, (LPARAM)&n);
    return n;
}

typedef const char* (WINAPI *STUBCALLSPROC)(void);
typedef void (WINAPI *STUBRESETPROC)(void);

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteIni();
        ResetSettings();
        ResetCountryCode();
        GetCurrentDirectoryA(MAX_PATH, szOldDir);
    }
    void TearDown() override
    {
        SetCurrentDirectoryA(szOldDir);
        DeleteIni();
        ResetCountryCode();
    }
    char szOldDir[MAX_PATH];
};

TEST_F(StartupTest, RunsAndWritesEverySettingOnlyAfterTheLoop)
{
    WriteIniText("");
    std::string during = "<not run>";
    HWND hwndBar = NULL;
    bool timerSet = false, logoGone = false;
    RunBarWith({}, [&] {
        during = ReadIniText();
        hwndBar = App.hwndBar;
        logoGone = App.hwndLogo == NULL && CountThreadDialogs() == 0;
        // Timer 1 exists: setting it again replaces it and returns its id.
        timerSet = SetTimer(App.hwndBar, ZV_BAR_TIMER, ZV_BAR_TIMER_MS, NULL) == ZV_BAR_TIMER;
    });
    ASSERT_TRUE(RanInLoop());
    EXPECT_EQ("", during) << "start-up wrote to the INI file";
    EXPECT_EQ(NULL, FindWindowA(ZV_BAR_CLASS, NULL));
    EXPECT_NE((HWND)NULL, hwndBar);
    EXPECT_FALSE(IsWindow(hwndBar));
    EXPECT_TRUE(logoGone);
    EXPECT_TRUE(timerSet);

    std::string text = ReadIniText();
    const char* keys[] = { "DxpSpace", "DxpIcon", "CurrentSection", "AlwaysOnTop", "AdjustMinMax",
        "WindowPos_X", "WindowPos_Y", "DxpBlank", "DoubleClickStart", "ButtonDesign",
        "SpacerDesign", "KeepIMELine", "Use3DControl", "FloatStatus", "DisplayAUTOSTART",
        "MaxHistory", "IconAlign", "AlwaysShowTab", "PlaceLeftSide", "CurrentVersion=1.7" };
    size_t at = 0;
    for (const char* k : keys) {
        size_t found = text.find(std::string("\n") + k, at);
        EXPECT_NE(std::string::npos, found) << k << " missing or out of order in\n" << text;
        if (found != std::string::npos)
            at = found + 1;
    }
    // Everything acquired was given back.
    EXPECT_EQ(NULL, App.hModule);
    EXPECT_EQ(NULL, App.hbmIconFace);
    EXPECT_EQ((HGLOBAL)NULL, StatusBar.hText);
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(NULL), "DizevStatusBarClass", &wc))
        << "the next run registers it again";
}

TEST_F(StartupTest, StartUpStateWhileRunning)
{
    char szModule[MAX_PATH] = "";
    bool visibleLogo = true, bitmaps = false;
    LONG style = 0;
    char szTitle[32] = "";
    bool statusBarReady = false;
    RunBarWith({}, [&] {
        // The status bar: hidden, owned by the bar, its text buffer empty.
        char szClass[32] = "";
        GetClassNameA(StatusBar.hwnd, szClass, sizeof(szClass));
        statusBarReady = lstrcmpA(szClass, "DizevStatusBarClass") == 0 &&
                         GetWindow(StatusBar.hwnd, GW_OWNER) == App.hwndBar &&
                         !IsWindowVisible(StatusBar.hwnd) && IsStatusBarHidden() &&
                         StatusBar.lpText != NULL && StatusBar.lpText[0] == '\0';
        GetModuleFileNameA(App.hModule, szModule, MAX_PATH);
        visibleLogo = App.hwndLogo != NULL;
        BITMAP bm;
        bitmaps = App.hbmIconFace != NULL && App.hbmLogoSmall != NULL &&
                  GetObjectA(App.hbmIconFace, sizeof(bm), &bm) && bm.bmWidth == 32 &&
                  bm.bmHeight == 32;
        style = GetWindowLongA(App.hwndBar, GWL_STYLE);
        GetWindowTextA(App.hwndBar, szTitle, sizeof(szTitle));
    });
    ASSERT_TRUE(RanInLoop());
    std::string module = szModule;
    std::string expected = GetCountryCode() == 81 ? "ZORUVUSB.081" : "ZORUVUSB.001";
    EXPECT_EQ(expected, module.substr(module.find_last_of('\\') + 1));
    EXPECT_FALSE(visibleLogo);
    EXPECT_TRUE(bitmaps);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_STREQ("Pellik", szTitle);
    EXPECT_TRUE(statusBarReady);
}

TEST_F(StartupTest, SecondInstanceOnlyFocusesTheFirst)
{
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = ZV_BAR_CLASS;
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND hwndFirst = CreateWindowExA(0, ZV_BAR_CLASS, "first", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                     NULL, NULL, wc.hInstance, NULL);
    ASSERT_NE((HWND)NULL, hwndFirst);
    HWND hwndOther = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 20, 0, 10, 10,
                                     NULL, NULL, wc.hInstance, NULL);
    SetFocus(hwndOther);
    // The first bar holds the session's mutex.
    HANDLE hMutex = CreateMutexA(NULL, FALSE, ZV_BAR_MUTEX);
    ASSERT_NE((HANDLE)NULL, hMutex);
    const std::string ini = "[Startup]\r\nDxpIcon=20\r\n";
    WriteIniText(ini);
    Settings.nDxpIcon = 7;

    DWORD start = GetTickCount();
    EXPECT_EQ(0, RunBarWith({}, nullptr));
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_FALSE(RanInLoop());
    EXPECT_EQ(hwndFirst, GetFocus());
    EXPECT_EQ(ini, ReadIniText());
    EXPECT_EQ(NULL, App.hModule) << "the module is not loaded by a second copy";
    EXPECT_EQ(7, Settings.nDxpIcon) << "no settings are read by a second copy";

    CloseHandle(hMutex);
    DestroyWindow(hwndOther);
    DestroyWindow(hwndFirst);
    UnregisterClassA(ZV_BAR_CLASS, wc.hInstance);
    PumpFor(50);
}

TEST_F(StartupTest, CountryCodeFollowsFontThenProfile)
{
    struct Case { BYTE charset; int country; WORD expected; } cases[] = {
        { SHIFTJIS_CHARSET, 1, 81 }, { SHIFTJIS_CHARSET, 49, 81 },
        { HANGEUL_CHARSET, 81, 1 }, { CHINESEBIG5_CHARSET, 81, 1 },
        { ANSI_CHARSET, 81, 81 }, { ANSI_CHARSET, 1, 1 }, { ANSI_CHARSET, 49, 1 },
        { GB2312_CHARSET, 81, 81 }, { DEFAULT_CHARSET, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "charset " << (int)c.charset << " country " << c.country);
        EXPECT_EQ(c.expected, CountryFromFont(c.charset, c.country));
    }

    // The real thing on this screen, whose font is not a Far East one: the profile decides
    // and the answer is cached.
    char szOld[32] = "";
    GetProfileStringA("intl", "iCountry", "", szOld, sizeof(szOld));
    WriteProfileStringA("intl", "iCountry", "81");
    ResetCountryCode();
    EXPECT_EQ(81, GetCountryCode());
    WriteProfileStringA("intl", "iCountry", "49");
    EXPECT_EQ(81, GetCountryCode()) << "cached";
    ResetCountryCode();
    EXPECT_EQ(1, GetCountryCode());
    WriteProfileStringA("intl", "iCountry", szOld[0] ? szOld : NULL);
    ResetCountryCode();
}

TEST_F(StartupTest, ModuleIsChosenByCountry)
{
    char szOld[32] = "";
    GetProfileStringA("intl", "iCountry", "", szOld, sizeof(szOld));
    for (const char* country : { "81", "1" }) {
        SCOPED_TRACE(country);
        WriteProfileStringA("intl", "iCountry", country);
        ResetCountryCode();
        char szModule[MAX_PATH] = "";
        RunBarWith({}, [&] { GetModuleFileNameA(App.hModule, szModule, MAX_PATH); });
        std::string m = szModule;
        EXPECT_EQ(std::string("ZORUVUSB.") + (country[0] == '8' ? "081" : "001"),
                  m.substr(m.find_last_of('\\') + 1));
    }
    WriteProfileStringA("intl", "iCountry", szOld[0] ? szOld : NULL);
}

// The 3-D controls library: the stand-in records its calls. The test holds its own
// reference so the record survives the bar's FreeLibrary. The library comes from the system
// folder only (here a folder of the test's choosing): a copy in the current folder, where a
// bare name would find it first, is never loaded.
struct Ctl3dCase {
    const char* folder;      // where the current directory points
    const char* system;      // what the bar takes for the system folder
    const char* arg;         // command-line argument or nullptr
    const char* callsDuring; // stand-in's record while the bar runs
    const char* callsAfter;
    const char* stored;      // Use3DControl at exit
};

std::string g_systemFolder;

UINT WINAPI TestSystemFolder(LPWSTR lpBuffer, UINT uSize)
{
    int cch = MultiByteToWideChar(CP_ACP, 0, g_systemFolder.c_str(), -1, lpBuffer, (int)uSize);
    return cch > 0 ? (UINT)cch - 1 : 0;
}

class Ctl3dTest : public StartupTest, public ::testing::WithParamInterface<Ctl3dCase> {
protected:
    void TearDown() override
    {
        g_lpfnSystemFolder = GetSystemDirectoryW;
        StartupTest::TearDown();
    }
};

TEST_P(Ctl3dTest, SwitchAndLibrary)
{
    const Ctl3dCase& c = GetParam();
    std::string dir = BinDir() + "\\" + c.folder;
    SetCurrentDirectoryA(dir.c_str());
    g_systemFolder = BinDir() + "\\" + c.system;
    g_lpfnSystemFolder = TestSystemFolder;
    HMODULE hStub = LoadLibraryA((BinDir() + "\\ctl3dstub\\ctl3d32.dll").c_str());
    ASSERT_NE((HMODULE)NULL, hStub);
    auto calls = (STUBCALLSPROC)(void*)GetProcAddress(hStub, "Ctl3dStubCalls");
    auto reset = (STUBRESETPROC)(void*)GetProcAddress(hStub, "Ctl3dStubReset");
    reset();
    bool stubIsTheLibrary = std::string(c.system) == "ctl3dstub";
    if (!stubIsTheLibrary) {
        FreeLibrary(hStub);    // a module already loaded could be handed back by its name
        hStub = NULL;
    }

    WriteIniText("[Startup]\r\nUse3DControl=TRUE\r\n");
    std::string during, stateDuring;
    std::vector<const char*> args;
    if (c.arg)
        args.push_back(c.arg);
    RunBarWith(args, [&] {
        during = hStub ? calls() : "";
        stateDuring = Settings.fUse3DControl ? "on" : "off";
    });
    ASSERT_TRUE(RanInLoop());
    EXPECT_EQ(c.callsDuring, during);
    EXPECT_EQ(std::string(c.stored) == "TRUE" ? "on" : "off", stateDuring);
    if (hStub) {
        EXPECT_EQ(c.callsAfter, std::string(calls()));
        FreeLibrary(hStub);
    }
    EXPECT_FALSE(IsCtl3dLoaded());
    EXPECT_EQ(c.stored, IniValue("Startup", "Use3DControl"));
}

INSTANTIATE_TEST_SUITE_P(, Ctl3dTest, ::testing::Values(
    Ctl3dCase{ ".", "ctl3dstub", nullptr, "Register;AutoSubclass;", "Register;AutoSubclass;Unregister;", "TRUE" },
    Ctl3dCase{ "ctl3dstub", "ctl3dstub", "/3", "", "", "FALSE" },
    Ctl3dCase{ ".", "ctl3dstub", "-3x", "", "", "FALSE" },
    Ctl3dCase{ ".", "ctl3dstub", "3", "Register;AutoSubclass;", "Register;AutoSubclass;Unregister;", "TRUE" },
    Ctl3dCase{ ".", "ctl3dbad", nullptr, "", "", "FALSE" },   // an entry point is missing
    Ctl3dCase{ ".", ".", nullptr, "", "", "FALSE" },          // no library anywhere
    // Planted in the current folder, not in the system folder: not loaded.
    Ctl3dCase{ "ctl3dstub", ".", nullptr, "", "", "FALSE" }));

TEST_F(StartupTest, OnlyTheFirstTwoArgumentsCount)
{
    char a[] = "ZORUVU.EXE", b[] = "x", c[] = "/3", d[] = "y";
    char* two[] = { a, b, c };
    char* three[] = { a, b, d, c };
    char* first[] = { a, c };
    char* none[] = { a };
    EXPECT_TRUE(ArgsDisable3D(3, two));
    EXPECT_FALSE(ArgsDisable3D(4, three));
    EXPECT_TRUE(ArgsDisable3D(2, first));
    EXPECT_FALSE(ArgsDisable3D(1, none));
    EXPECT_FALSE(ArgsDisable3D(1, first)) << "an argument count of 1 reads no argument";
}

TEST_F(StartupTest, QueryEndSessionSavesAndAllows)
{
    LRESULT answer = 0;
    std::string after;
    RunBarWith({}, [&] {
        answer = SendMessageA(App.hwndBar, WM_QUERYENDSESSION, 0, 0);
        after = IniValue("Startup", "CurrentVersion");
    });
    EXPECT_TRUE(answer);
    EXPECT_EQ("1.7", after);
}

TEST_F(StartupTest, StringMessageBoxTakesTextFromTheModule)
{
    App.hModule = LoadLibraryA("ZORUVUSB.001");
    ASSERT_NE((HMODULE)NULL, App.hModule);
    char szExpected[256] = "";
    ASSERT_GT(LoadStringA(App.hModule, IDS_DROP_REFUSED, szExpected, sizeof(szExpected)), 0);

    struct Case { const char* caption; const char* expected; } cases[] = {
        { nullptr, "KOV Pellik for Windows" }, { "", "KOV Pellik for Windows" },
        { "Cannot start (x.exe)", "Cannot start (x.exe)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        WatchMessageBoxes();
        StringMessageBox(c.caption, MB_OK | MB_ICONEXCLAMATION, IDS_DROP_REFUSED);
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_EQ(1, seen.count);
        EXPECT_EQ(c.expected, seen.caption);
        EXPECT_EQ(szExpected, seen.text);
    }
    FreeLibrary(App.hModule);
    App.hModule = NULL;
}

TEST_F(StartupTest, LogoWindowStatusLineAndPlace)
{
    App.hModule = LoadLibraryA("ZORUVUSB.001");
    ASSERT_NE((HMODULE)NULL, App.hModule);
    App.hwndLogo = CreateDialogParamA(App.hModule, ZV_LOGO_TEMPLATE, NULL, LogoDlgProc, 0);
    ASSERT_NE((HWND)NULL, App.hwndLogo);
    RECT rc;
    GetWindowRect(App.hwndLogo, &rc);
    EXPECT_EQ((GetSystemMetrics(SM_CXFULLSCREEN) - (rc.right - rc.left)) / 2, rc.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYFULLSCREEN) - (rc.bottom - rc.top)) / 2, rc.top);

    Sleep(150);    // longer than the status line's pace: the next line shows at once
    SetLogoStatus("Loading:Notepad");
    char sz[64] = "";
    GetDlgItemTextA(App.hwndLogo, IDC_LOGO_STATUS, sz, sizeof(sz));
    EXPECT_STREQ("Loading:Notepad", sz);
    SetLogoStatus("Loading:Calc");
    SetLogoStatus("Loading:Paint");
    GetDlgItemTextA(App.hwndLogo, IDC_LOGO_STATUS, sz, sizeof(sz));
    EXPECT_STREQ("Loading:Notepad", sz) << "lines right after a shown one wait";
    FlushLogoStatus();
    GetDlgItemTextA(App.hwndLogo, IDC_LOGO_STATUS, sz, sizeof(sz));
    EXPECT_STREQ("Loading:Paint", sz) << "the last line shows once loading is over";

    DestroyWindow(App.hwndLogo);
    App.hwndLogo = NULL;
    SetLogoStatus("Loading:late");    // harmless once the window is gone
    FreeLibrary(App.hModule);
    App.hModule = NULL;
}

} // namespace

namespace {

// The logo window has no caption: a press anywhere on it starts the window's move loop,
// which the injected mouse then drives: four steps of (10, 5), then the button goes up.
POINT g_dragFrom;
int g_nDragStep;       // steps taken; 5 once the button went up

void CALLBACK DragLogoTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    INPUT in;
    ZeroMemory(&in, sizeof(in));
    in.type = INPUT_MOUSE;
    if (g_nDragStep < 4) {
        g_nDragStep++;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        in.mi.dx = (g_dragFrom.x + 10 * g_nDragStep) * 65536 / GetSystemMetrics(SM_CXSCREEN) + 1;
        in.mi.dy = (g_dragFrom.y + 5 * g_nDragStep) * 65536 / GetSystemMetrics(SM_CYSCREEN) + 1;
    } else {
        in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        KillTimer(NULL, id);
        g_nDragStep = 5;
    }
    SendInput(1, &in, sizeof(in));
}

TEST_F(StartupTest, LogoWindowMovesByItsBody)
{
    App.hModule = LoadLibraryA("ZORUVUSB.001");
    ASSERT_NE((HMODULE)NULL, App.hModule);
    HWND hwnd = CreateDialogParamA(App.hModule, ZV_LOGO_TEMPLATE, NULL, LogoDlgProc, 0);
    ASSERT_NE((HWND)NULL, hwnd);
    ShowWindow(hwnd, SW_SHOW);
    PumpFor(100);
    RECT before;
    GetWindowRect(hwnd, &before);
    g_dragFrom = { before.left + 40, before.top + 30 };
    SetCursorPos(g_dragFrom.x, g_dragFrom.y);
    PumpFor(50);

    // The move loop ends with the button's release; should it end before, the steps left
    // are still awaited: an injected release must not reach a later test.
    g_nDragStep = 0;
    UINT_PTR idTimer = SetTimer(NULL, 0, 40, DragLogoTimer);
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
    EXPECT_TRUE(PumpUntil([] { return g_nDragStep == 5; }, 5000)) << "the drag's steps did not end";
    KillTimer(NULL, idTimer);

    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(before.left + 40, after.left);
    EXPECT_EQ(before.top + 20, after.top);
    DestroyWindow(hwnd);
    FreeLibrary(App.hModule);
    App.hModule = NULL;
}

} // namespace
