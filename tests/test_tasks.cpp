// The task section: the mask list and its parsing, which top-level windows become tasks, the
// moments the list is rebuilt, what a task button does, and a walk that a hung window cannot
// stop. Real windows of this process, of a second thread and of zvprobe.exe.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "services/tasks/tasks.h"
#include "resource.h"
#include "testutil.h"
#include "helpers/zvprobe.h"
#include <string>
#include <vector>

namespace {

const char* const kIconClass = "ZvTaskIconClass";       // a class icon
const char* const kBareClass = "ZvTaskBareClass";       // none; the procedure answers below
const char* const kMaskedClass = "ZvTaskMaskedClass";

// What a window of kBareClass hands over when asked for an icon, by window.
struct BAREICONS {
    HICON hBig;
    HICON hSmall;
};

LRESULT CALLBACK BareWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const BAREICONS* lpIcons = (const BAREICONS*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    switch (msg) {
    case WM_QUERYDRAGICON:
        return 0;       // Wine's default would hand over the generic program icon
    case WM_GETICON:
        if (lpIcons == NULL)
            return 0;
        return (LRESULT)(wParam == ICON_BIG ? lpIcons->hBig : lpIcons->hSmall);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::vector<std::string> Masks()
{
    std::vector<std::string> out;
    for (WORD w = 0; w < CountTaskMasks(); w++)
        out.push_back(GetTaskMask(w));
    return out;
}

// This test program's file has an icon of its own.
bool SelfHasIcon()
{
    char szSelf[MAX_PATH];
    GetModuleFileNameA(NULL, szSelf, sizeof(szSelf));
    HICON hIcon = ExtractIconA(GetModuleHandleA(NULL), szSelf, 0);
    if (LOWORD((UINT_PTR)hIcon) <= 1)
        return false;
    DestroyIcon(hIcon);
    return true;
}

std::string TaskIniPath()
{
    char sz[MAX_PATH];
    GetWindowsDirectoryA(sz, sizeof(sz));
    return std::string(sz) + "\\" + ZV_TASK_INI;
}

void DeleteTaskIni()
{
    WritePrivateProfileStringA(NULL, NULL, NULL, ZV_TASK_INI);     // flush any cached copy
    DeleteFileA(TaskIniPath().c_str());
}

void WriteMaskValue(const char* lpValue)
{
    ASSERT_TRUE(WritePrivateProfileStringA(ZV_TASK_INI_SECTION, ZV_TASK_INI_KEY, lpValue,
                                           ZV_TASK_INI));
}

TEST(TaskMaskTest, ParsesTheMaskValue)
{
    std::string forty, longPiece(600, 'x');
    std::vector<std::string> firstThirtyTwo;
    for (int i = 0; i < 40; i++) {
        forty += (i ? "," : "") + std::string("C") + std::to_string(i);
        if (i < 32)
            firstThirtyTwo.push_back("C" + std::to_string(i));
    }
    struct Case { std::string value; std::vector<std::string> masks; } cases[] = {
        { "", {} },
        { "Notepad", { "Notepad" } },
        { "Alpha,,Beta,", { "Alpha", "Beta" } },            // empty pieces skipped
        { ",,,", {} },
        { " Alpha , Beta", { " Alpha ", " Beta" } },        // blanks kept
        { "Alpha,Alpha,alpha", { "Alpha", "alpha" } },      // repeats dropped, case counts
        { forty, firstThirtyTwo },                          // 32 slots
        { longPiece + ",B", { std::string(ZV_TASK_MASK_VALUE, 'x'), "B" } },  // cut, not overrun
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 60));
        ClearTaskMasks();
        ParseTaskMasks(c.value.c_str());
        EXPECT_EQ(c.masks, Masks());
        for (const std::string& m : c.masks)
            EXPECT_TRUE(IsMaskedClass(m.c_str())) << m;
    }
    ClearTaskMasks();
    EXPECT_EQ(0, CountTaskMasks());
    EXPECT_FALSE(IsMaskedClass("Alpha"));
}

TEST(TaskMaskTest, FixedExclusionsAreExact)
{
    struct Case { const char* lpClass; BOOL fExcluded; } cases[] = {
        { "#32770", TRUE }, { "#32768", TRUE }, { "KOVTaskClass", TRUE },
        { "kovtaskclass", FALSE }, { "#3277", FALSE }, { "#327700", FALSE }, { "", FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpClass);
        EXPECT_EQ(c.fExcluded, IsFixedExclusion(c.lpClass));
    }
}

TEST(TaskMaskTest, LoadsTheMasksFromKovTaskIni)
{
    DeleteTaskIni();
    WriteMaskValue("One,,Two,");
    LoadTaskMasks();
    EXPECT_EQ((std::vector<std::string>{ "One", "Two" }), Masks());
    // Replaced as a whole; a missing file gives none.
    DeleteTaskIni();
    LoadTaskMasks();
    EXPECT_EQ(0, CountTaskMasks());
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        DeleteTaskIni();
        ClearTaskMasks();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        ReopenIni();
        RegisterClasses();
        Settings.wCurrentSection = ZV_TASK_SECTION;
    }
    void TearDown() override
    {
        for (HWND hwnd : windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        windows.clear();
        for (const char* lpClass : { kIconClass, kMaskedClass, kBareClass })
            UnregisterClassA(lpClass, GetModuleHandleA(NULL));
        // Set by the tests that start a probe, also when they stop early.
        SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
        CloseBarForTests();
        CloseAppForItems();
        ClearTaskMasks();
        DeleteTaskIni();
        DeleteIni();
    }
    static void RegisterClasses()
    {
        WNDCLASSA wc;
        ZeroMemory(&wc, sizeof(wc));
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
        wc.lpszClassName = kIconClass;
        RegisterClassA(&wc);
        wc.lpszClassName = kMaskedClass;
        RegisterClassA(&wc);
        wc.hIcon = NULL;
        wc.lpfnWndProc = BareWndProc;
        wc.lpszClassName = kBareClass;
        RegisterClassA(&wc);
    }
    // A top-level window away from the bar, kept for TearDown.
    HWND Make(const char* lpClass, const char* lpTitle, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              HWND hwndOwner = NULL, int nShow = SW_SHOWNOACTIVATE)
    {
        HWND hwnd = CreateWindowExA(0, lpClass, lpTitle, dwStyle, 100, 100, 200, 150, hwndOwner,
                                    NULL, GetModuleHandleA(NULL), NULL);
        EXPECT_TRUE(hwnd != NULL) << lpClass;
        if (hwnd != NULL) {
            windows.push_back(hwnd);
            ShowWindow(hwnd, nShow);
        }
        return hwnd;
    }
    // The task item standing for a window, or NULL.
    static ITEM* FindTask(HWND hwnd)
    {
        for (ITEM* p = GetFirstItem(ZV_TASK_SECTION); p; p = p->lpNext)
            if (p->hwndTarget == hwnd)
                return p;
        return NULL;
    }
    static ITEM* FindTaskByTitle(const char* lpTitle)
    {
        for (ITEM* p = GetFirstItem(ZV_TASK_SECTION); p; p = p->lpNext)
            if (strcmp(ItemText(p->texts.szCom), lpTitle) == 0)
                return p;
        return NULL;
    }
    // Whichever of two top-level windows is higher in the z-order.
    static HWND HigherOf(HWND a, HWND b)
    {
        for (HWND h = GetTopWindow(NULL); h != NULL; h = GetWindow(h, GW_HWNDNEXT))
            if (h == a || h == b)
                return h;
        return NULL;
    }
    std::vector<HWND> windows;
};

TEST_F(TaskTest, WhichWindowsBecomeTasks)
{
    WriteMaskValue(kMaskedClass);
    LoadTaskMasks();
    HWND hwndOwner = Make(kIconClass, "zv owner");
    struct Case { const char* name; HWND hwnd; bool listed; } cases[] = {
        { "ordinary", Make(kIconClass, "zv ordinary"), true },
        { "popup", Make(kIconClass, "zv popup", WS_POPUP), true },
        { "no title", Make(kIconClass, ""), false },
        { "hidden", Make(kIconClass, "zv hidden", WS_OVERLAPPEDWINDOW, NULL, SW_HIDE), false },
        { "owned", Make(kIconClass, "zv owned", WS_OVERLAPPEDWINDOW, hwndOwner), false },
        { "unowned dialog", Make("#32770", "zv dialog", WS_POPUP | WS_CAPTION), false },
        { "masked class", Make(kMaskedClass, "zv masked"), false },
        { "minimised", Make(kIconClass, "zv minimised", WS_OVERLAPPEDWINDOW, NULL,
                            SW_SHOWMINNOACTIVE), true },
    };
    BuildTaskList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ITEM* p = FindTask(c.hwnd);
        EXPECT_EQ(c.listed, p != NULL);
        if (p == NULL)
            continue;
        char szTitle[128];
        GetWindowTextA(c.hwnd, szTitle, sizeof(szTitle));
        EXPECT_STREQ(szTitle, ItemText(p->texts.szCom));
        EXPECT_STREQ(" ", ItemText(p->texts.szFile));
        EXPECT_STREQ("", ItemText(p->texts.szParam));
        EXPECT_EQ(0, p->nIconIndex);
        EXPECT_EQ(Settings.nDxpIcon, p->nIconSize);
        EXPECT_TRUE(GetButtonView(GetItemIndex(p))->hwnd != NULL) << "no button";
    }
    EXPECT_TRUE(FindTask(App.hwndBar) == NULL) << "the bar lists itself";
}

TEST_F(TaskTest, NothingUnlessTheTaskSectionIsShown)
{
    HWND hwnd = Make(kIconClass, "zv elsewhere");
    Settings.wCurrentSection = 0;
    BuildTaskList();
    EXPECT_TRUE(FindTask(hwnd) == NULL);
    EXPECT_EQ(0, CountItems(ZV_TASK_SECTION));
}

TEST_F(TaskTest, ButtonsFollowTheZOrder)
{
    HWND hwndLow = Make(kIconClass, "zv low");
    HWND hwndHigh = Make(kIconClass, "zv high");
    SetWindowPos(hwndHigh, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BuildTaskList();
    ITEM* pLow = FindTask(hwndLow);
    ITEM* pHigh = FindTask(hwndHigh);
    ASSERT_TRUE(pLow != NULL && pHigh != NULL);
    bool fHighFirst = false;
    for (ITEM* p = GetFirstItem(ZV_TASK_SECTION); p; p = p->lpNext) {
        if (p == pHigh)
            fHighFirst = true;
        if (p == pLow)
            break;
    }
    EXPECT_TRUE(fHighFirst) << "the lower window came first";
}

// Every way the list is rebuilt: a window made after the last build shows up.
TEST_F(TaskTest, RebuiltAtEveryMoment)
{
    struct Case { const char* name; void (*lpfnRebuild)(); } cases[] = {
        { "task section chosen while shown", [] { SwitchSection(ZV_TASK_SECTION); } },
        { "command 2085", [] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_REFRESHTASKS, 0); } },
        { "command 2084", [] { SendMessageA(App.hwndBar, WM_COMMAND, IDM_RELOADMASKS, 0); } },
        { "press on the background", [] {
              SendMessageA(App.hwndBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 20));
              // The drag that press begins is not what this test is about.
              MSG msg;
              while (PeekMessageA(&msg, App.hwndBar, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {}
          } },
        { "start-up in the task section", [] { InitItems(); } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildTaskList();
        std::string title = "zv new " + std::to_string(n++);
        HWND hwnd = Make(kIconClass, title.c_str());
        ASSERT_TRUE(FindTask(hwnd) == NULL);
        c.lpfnRebuild();
        EXPECT_EQ(ZV_TASK_SECTION, Settings.wCurrentSection);
        EXPECT_TRUE(FindTask(hwnd) != NULL) << "not rebuilt";
    }
}

// Shown, the section follows the desktop with no click: a window that opens gets a button at
// the end, a new title is taken, a window that closes or hides loses its button, and the
// other buttons keep their places throughout. Shown elsewhere, nothing is looked at.
TEST_F(TaskTest, FollowsWindowsByItself)
{
    HWND hwndFirst = Make(kIconClass, "zv first");
    SwitchSection(ZV_TASK_SECTION);
    ITEM* lpFirst = FindTask(hwndFirst);
    ASSERT_TRUE(lpFirst != NULL);
    WORD wFirst = GetItemIndex(lpFirst);
    HWND hwndFirstButton = GetButtonView(wFirst)->hwnd;
    ASSERT_TRUE(hwndFirstButton != NULL);

    DWORD dwStart = GetTickCount();
    HWND hwndNew = Make(kIconClass, "zv opened later");
    ASSERT_TRUE(PumpUntil([&] { return FindTask(hwndNew) != NULL; }, 3000)) << "never listed";
    EXPECT_LT(GetTickCount() - dwStart, 1000u) << "listed, but not within a second";
    ITEM* lpNew = FindTask(hwndNew);
    EXPECT_EQ(lpNew, GetLastItem(ZV_TASK_SECTION)) << "a new window goes at the end";
    WORD wNew = GetItemIndex(lpNew);
    EXPECT_TRUE(GetButtonView(wNew)->hwnd != NULL) << "listed without a button";

    SetWindowTextA(hwndNew, "zv renamed");
    ASSERT_TRUE(PumpUntil([&] { return FindTaskByTitle("zv renamed") != NULL; }, 3000));
    EXPECT_EQ(hwndNew, FindTaskByTitle("zv renamed")->hwndTarget);

    struct Case { const char* name; void (*lpfnGo)(HWND); } cases[] = {
        { "closed", [](HWND hwnd) { DestroyWindow(hwnd); } },
        { "hidden", [](HWND hwnd) { ShowWindow(hwnd, SW_HIDE); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Make(kIconClass, "zv going");
        ASSERT_TRUE(PumpUntil([&] { return FindTask(hwnd) != NULL; }, 3000));
        WORD wIndex = GetItemIndex(FindTask(hwnd));
        HWND hwndButton = GetButtonView(wIndex)->hwnd;
        ASSERT_TRUE(hwndButton != NULL);
        c.lpfnGo(hwnd);
        EXPECT_TRUE(PumpUntil([&] { return FindTask(hwnd) == NULL; }, 3000)) << "still listed";
        EXPECT_FALSE(IsWindow(hwndButton)) << "its button outlived it";
    }
    // The first window's item and button were never made again.
    EXPECT_EQ(lpFirst, FindTask(hwndFirst));
    EXPECT_EQ(hwndFirstButton, GetButtonView(wFirst)->hwnd);
    EXPECT_EQ(lpFirst, GetFirstItem(ZV_TASK_SECTION));

    SwitchSection(0);
    WORD wBefore = CountItems(ZV_TASK_SECTION);
    HWND hwndUnseen = Make(kIconClass, "zv while away");
    PumpFor(2 * ZV_TASK_TIMER_MS + 200);
    EXPECT_TRUE(FindTask(hwndUnseen) == NULL);
    EXPECT_EQ(wBefore, CountItems(ZV_TASK_SECTION));
}

// A full section takes the next window when one of its windows closes, without a beep each
// time it looks.
TEST_F(TaskTest, AFullSectionTakesTheNextWindowWhenOneCloses)
{
    SwitchSection(ZV_TASK_SECTION);
    WORD wFree = ZV_SECTION_ITEMS - CountItems(ZV_TASK_SECTION);
    std::vector<HWND> full;
    for (WORD w = 0; w < wFree; w++)
        full.push_back(Make(kIconClass, ("zv full " + std::to_string(w)).c_str()));
    ASSERT_TRUE(PumpUntil([] { return CountItems(ZV_TASK_SECTION) == ZV_SECTION_ITEMS; }, 5000));
    BeepCounter beeps;
    HWND hwndWaiting = Make(kIconClass, "zv waiting");
    PumpFor(2 * ZV_TASK_TIMER_MS + 200);
    EXPECT_TRUE(FindTask(hwndWaiting) == NULL);
    EXPECT_EQ(0, beeps.Count());
    DestroyWindow(full.back());
    EXPECT_TRUE(PumpUntil([&] { return FindTask(hwndWaiting) != NULL; }, 3000));
    EXPECT_EQ(ZV_SECTION_ITEMS, CountItems(ZV_TASK_SECTION));
}

TEST_F(TaskTest, RefreshCommandsLeaveOtherSectionsAlone)
{
    Settings.wCurrentSection = 0;
    RebuildButtons();
    Make(kIconClass, "zv not shown");
    for (UINT cmd : { IDM_REFRESHTASKS, IDM_RELOADMASKS }) {
        SCOPED_TRACE(cmd);
        SendMessageA(App.hwndBar, WM_COMMAND, cmd, 0);
        EXPECT_EQ(0, CountItems(ZV_TASK_SECTION));
        EXPECT_EQ(0, Settings.wCurrentSection);
    }
}

TEST_F(TaskTest, ReloadCommandReadsTheMasksAgain)
{
    HWND hwnd = Make(kMaskedClass, "zv soon masked");
    BuildTaskList();
    ASSERT_TRUE(FindTask(hwnd) != NULL);
    WriteMaskValue((std::string("Other,") + kMaskedClass).c_str());
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_RELOADMASKS, 0);
    EXPECT_TRUE(FindTask(hwnd) == NULL);
    EXPECT_EQ(2, CountTaskMasks());
}

TEST_F(TaskTest, SeventyWindowsShowTheSixtyFourTopmost)
{
    std::vector<HWND> made;
    for (int i = 0; i < 70; i++) {
        std::string title = "zv many " + std::to_string(i);
        made.push_back(Make(kIconClass, title.c_str()));
    }
    BeepCounter beeps;
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_REFRESHTASKS, 0);
    EXPECT_EQ(ZV_SECTION_ITEMS, CountItems(ZV_TASK_SECTION));
    EXPECT_GE(beeps.Count(), 6);
    // Each made window is shown on top of the ones before: the last 64 are the topmost.
    for (int i = 6; i < 70; i++)
        EXPECT_TRUE(FindTask(made[i]) != NULL) << i;
    for (WORD w = 0; w < ZV_SECTION_ITEMS; w++)
        EXPECT_TRUE(GetButtonView(w)->hwnd != NULL) << w;
    // The bar keeps working: another refresh, and its messages are answered.
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_REFRESHTASKS, 0);
    EXPECT_EQ(ZV_SECTION_ITEMS, CountItems(ZV_TASK_SECTION));
    DWORD_PTR dwResult = 0;
    EXPECT_TRUE(SendMessageTimeoutA(App.hwndBar, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000,
                                    &dwResult));
}

TEST_F(TaskTest, TaskItemsNeverReachTheIni)
{
    Make(kIconClass, "zv never saved");
    BuildTaskList();
    ASSERT_TRUE(FindTaskByTitle("zv never saved") != NULL);
    SaveItems();
    SwitchSection(0);       // leaving the section gives the settings
    ASSERT_EQ(ZV_OK, SaveIniNow());
    std::string ini = ReadIniText();
    EXPECT_EQ(std::string::npos, ini.find("zv never saved")) << ini;
    EXPECT_EQ(std::string::npos, ini.find("[Section6]")) << ini;
}

TEST_F(TaskTest, ActivateBringsForwardAndRestoresUnlessMaximised)
{
    struct Case { const char* name; int nShow; bool iconic; bool zoomed; } cases[] = {
        { "minimised", SW_SHOWMINNOACTIVE, false, false },
        { "maximised", SW_SHOWMAXIMIZED, false, true },
        { "normal", SW_SHOWNOACTIVATE, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Make(kIconClass, c.name, WS_OVERLAPPEDWINDOW, NULL, c.nShow);
        HWND hwndCover = Make(kIconClass, "zv cover");      // on top of it
        BuildTaskList();
        ITEM* p = FindTask(hwnd);
        ASSERT_TRUE(p != NULL);
        // The button's own command: a click without Alt.
        SendMessageA(App.hwndBar, WM_COMMAND, GetItemIndex(p), 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsIconic(hwnd) == !c.iconic; }, 3000));
        PumpFor(50);    // a restore sent in error would have arrived by now
        EXPECT_EQ(c.iconic, IsIconic(hwnd) != 0);
        EXPECT_EQ(c.zoomed, IsZoomed(hwnd) != 0);
        // The window system restacks in its own time under load: waited for, not sampled.
        EXPECT_TRUE(PumpUntil([&] { return HigherOf(hwnd, hwndCover) == hwnd; }, 2000))
            << "not brought to the top";
    }
}

TEST_F(TaskTest, MenuCommandsOfATaskButton)
{
    HWND hwnd = Make(kIconClass, "zv menu");
    BuildTaskList();
    ITEM* p = FindTask(hwnd);
    ASSERT_TRUE(p != NULL);
    HWND hwndButton = GetButtonView(GetItemIndex(p))->hwnd;
    ASSERT_TRUE(hwndButton != NULL);

    // Copy to Section2: an item of the program the window belongs to (this test).
    char szSelf[MAX_PATH];
    GetModuleFileNameA(NULL, szSelf, sizeof(szSelf));
    SendMessageA(hwndButton, WM_COMMAND, IDM_BTN_COPYTO1 + 1, 0);
    ITEM* pCopy = GetFirstItem(1);
    ASSERT_TRUE(pCopy != NULL);
    EXPECT_TRUE(SamePath(szSelf, ItemText(pCopy->texts.szFile))) << ItemText(pCopy->texts.szFile);
    EXPECT_STREQ(ItemText(pCopy->texts.szFile), ItemText(pCopy->texts.szCom));
    EXPECT_TRUE(pCopy->hwndTarget == NULL);
    EXPECT_EQ(ZV_TASK_SECTION, Settings.wCurrentSection);
    ASSERT_EQ(ZV_OK, SaveIniNow());
    std::string line = IniValue("Section2", "ITEM0");
    EXPECT_EQ(0u, line.find(ItemText(pCopy->texts.szFile))) << "kept: " << line;

    // Close: the window is asked to close; the list stays as it was.
    WORD wBefore = CountItems(ZV_TASK_SECTION);
    SendMessageA(hwndButton, WM_COMMAND, IDM_TASK_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 3000)) << "not closed";
    EXPECT_EQ(wBefore, CountItems(ZV_TASK_SECTION));
}

// The face of a window whose class has no icon and that gives no drag icon.
TEST_F(TaskTest, IconFallbacks)
{
    HICON hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
    ASSERT_TRUE(SelfHasIcon()) << "test_tasks.rc gives this program an icon";
    struct Case { const char* name; BAREICONS icons; } cases[] = {
        { "big window icon", { hIcon, NULL } },
        { "small window icon", { NULL, hIcon } },
        { "no window icon: the program file's", { NULL, NULL } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Make(kBareClass, c.name);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)&c.icons);
        BeepCounter beeps;
        BuildTaskList();
        EXPECT_TRUE(FindTask(hwnd) != NULL) << "no button";
        EXPECT_EQ(0, beeps.Count());
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

// A window of another program that has no icon anywhere (no class icon it lets be read, no
// window icon, none in its file) still gets a button: the system's generic program icon.
TEST_F(TaskTest, WindowOfAProgramWithoutIconsIsListed)
{
    SetEnvironmentVariableA(ZVPROBE_ENV_MS, "8000");
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartProgram("\"" + BinDir() + "\\zvplain.exe\"", &pi));
    HWND hwnd = NULL;
    bool fShown = PumpUntil([&] {
        hwnd = FindWindowA("ZvProbeClass", NULL);
        return hwnd != NULL && IsWindowVisible(hwnd);
    }, 5000);
    SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
    if (fShown) {
        BuildTaskList();
        ITEM* p = FindTask(hwnd);
        EXPECT_TRUE(p != NULL) << "a titled window without icons has no button";
        if (p != NULL)
            EXPECT_TRUE(p->face.hBits != NULL) << "listed without a face";
        else
            ADD_FAILURE() << "no face to check";
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    }
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    ASSERT_TRUE(fShown) << "zvplain.exe showed no window";
}

// A window made by a thread that has stopped taking messages: reading its title must not
// wait for it. A plain GetWindowText would wait here for as long as the thread sleeps.
struct HUNGTHREAD {
    const char* lpClass;
    HWND   hwnd;
    HANDLE hReady;
    HANDLE hRelease;
};

DWORD WINAPI HungThreadProc(LPVOID lpParam)
{
    HUNGTHREAD* lpHung = (HUNGTHREAD*)lpParam;
    lpHung->hwnd = CreateWindowExA(0, lpHung->lpClass, "zv hung", WS_OVERLAPPEDWINDOW, 120, 120,
                                   200, 150, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (lpHung->hwnd != NULL)
        ShowWindow(lpHung->hwnd, SW_SHOWNOACTIVATE);
    SetEvent(lpHung->hReady);
    WaitForSingleObject(lpHung->hRelease, 20000);      // no messages taken meanwhile
    if (lpHung->hwnd != NULL)
        DestroyWindow(lpHung->hwnd);
    return 0;
}

TEST_F(TaskTest, HungWindowDoesNotStopTheWalk)
{
    // With a class icon it is listed by the title the system keeps and asked nothing. Without
    // one it is asked for a drag icon once, gives none in time, is asked nothing more, and is
    // listed with its program file's icon.
    struct Case { const char* lpClass; DWORD dwMaxMs; } cases[] = {
        { kIconClass, 1000 },
        { kBareClass, 2000 },     // one time-out of 1000 ms, not three
    };
    ASSERT_TRUE(SelfHasIcon()) << "test_tasks.rc gives this program an icon";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpClass);
        HUNGTHREAD hung = { c.lpClass, NULL, CreateEventA(NULL, TRUE, FALSE, NULL),
                            CreateEventA(NULL, TRUE, FALSE, NULL) };
        HANDLE hThread = CreateThread(NULL, 0, HungThreadProc, &hung, 0, NULL);
        ASSERT_TRUE(hThread != NULL);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hung.hReady, 10000));
        ASSERT_TRUE(hung.hwnd != NULL);

        DWORD dwStart = GetTickCount();
        BuildTaskList();
        DWORD dwTook = GetTickCount() - dwStart;
        EXPECT_LT(dwTook, c.dwMaxMs);
        EXPECT_TRUE(FindTask(hung.hwnd) != NULL) << "the hung window has no button";
        ITEM* p = FindTask(hung.hwnd);
        if (p != NULL) {
            EXPECT_STREQ("zv hung", ItemText(p->texts.szCom));
        }

        SetEvent(hung.hRelease);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread, 10000));
        CloseHandle(hThread);
        CloseHandle(hung.hReady);
        CloseHandle(hung.hRelease);
    }
}

// Another program's window: listed by its title; its button brings the minimised window back.
TEST_F(TaskTest, WindowOfAnotherProgram)
{
    SetEnvironmentVariableA(ZVPROBE_ENV_MS, "30000");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartProgram("\"" + BinDir() + "\\zvprobe.exe\"", &pi, SW_SHOWMINNOACTIVE));
    SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
    DWORD dwPid = pi.dwProcessId;
    HWND hwndProbe = NULL;
    auto findProbe = [&] {
        for (HWND h = FindWindowExA(NULL, NULL, ZVPROBE_CLASS, NULL); h != NULL;
             h = FindWindowExA(NULL, h, ZVPROBE_CLASS, NULL)) {
            DWORD dw = 0;
            GetWindowThreadProcessId(h, &dw);
            if (dw == dwPid && IsWindowVisible(h)) {
                hwndProbe = h;
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(PumpUntil(findProbe, 10000)) << "no probe window";
    if (hwndProbe != NULL) {
        EXPECT_TRUE(PumpUntil([&] { return IsIconic(hwndProbe) != 0; }, 5000));
        BuildTaskList();
        ITEM* p = FindTask(hwndProbe);
        ASSERT_TRUE(p != NULL) << "the probe's window has no button";
        EXPECT_STREQ(ZVPROBE_TITLE, ItemText(p->texts.szCom));
        ActivateTask(GetItemIndex(p));
        EXPECT_TRUE(PumpUntil([&] { return !IsIconic(hwndProbe); }, 5000)) << "still minimised";
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
}

} // namespace
