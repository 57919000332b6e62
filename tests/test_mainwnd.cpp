// The bar's window procedure: its section menu, commands, drops and the history the module's
// hook feeds.
#include <gtest/gtest.h>
#include "core/core.h"
#include "items/items.h"
#include "resource.h"
#include "testutil.h"
#include <shellapi.h>
#include <shlobj.h>
#include <algorithm>
#include <map>
#include <vector>

namespace {

class MainWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        PlaceBar();
        exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        SetAlt(false);
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    static void SetAlt(bool down)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_MENU] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    std::string exe;
};

// Reads the states of the section entries of the popup menu while it is tracked, then
// closes it.
std::map<UINT, UINT> g_menuStates;
int g_menuEntries;

void CALLBACK ReadMenuTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND hwndMenu = FindWindowA("#32768", NULL);
    if (hwndMenu == NULL || !IsWindowVisible(hwndMenu))
        return;
    KillTimer(NULL, id);
    HMENU hMenu = (HMENU)SendMessageA(hwndMenu, 0x01E1 /* MN_GETHMENU */, 0, 0);
    g_menuEntries = GetMenuItemCount(hMenu);
    for (UINT cmd : { IDM_SECTION1, IDM_SECTION2, IDM_SECTION3, IDM_SECTION4, IDM_HISTORY, IDM_TASKS,
                      IDM_NEWITEM, IDM_REFRESHTASKS })
        g_menuStates[cmd] = GetMenuState(hMenu, cmd, MF_BYCOMMAND);
    EndMenu();
}

TEST_F(MainWndTest, SectionMenuGreysTheSectionShown)
{
    struct Case { WORD section; UINT greyed; bool userMenu; } cases[] = {
        { 0, IDM_SECTION1, true }, { 2, IDM_SECTION3, true },
        { ZV_HISTORY_SECTION, IDM_HISTORY, false }, { ZV_TASK_SECTION, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        Settings.wCurrentSection = c.section;
        g_menuStates.clear();
        g_menuEntries = 0;
        SetTimer(NULL, 0, 30, ReadMenuTimer);
        SendMessageA(App.hwndBar, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 300));
        ASSERT_GT(g_menuEntries, 0) << "no menu was shown";
        for (auto& [cmd, state] : g_menuStates) {
            if (state == (UINT)-1)
                continue;     // not in this menu
            SCOPED_TRACE(cmd);
            EXPECT_EQ(cmd == c.greyed, (state & MF_GRAYED) != 0);
        }
        EXPECT_EQ(c.userMenu, g_menuStates[IDM_NEWITEM] != (UINT)-1) << "ParentPopupMNU has New item";
        EXPECT_EQ(!c.userMenu, g_menuStates[IDM_REFRESHTASKS] != (UINT)-1);
        if (c.section == ZV_TASK_SECTION) {
            EXPECT_FALSE(g_menuStates[IDM_TASKS] & MF_GRAYED) << "choosing tasks again refreshes";
        }
    }
    // A right press without the right button flag shows nothing.
    g_menuEntries = 0;
    UINT_PTR id = SetTimer(NULL, 0, 30, ReadMenuTimer);
    SendMessageA(App.hwndBar, WM_RBUTTONDOWN, 0, MAKELPARAM(20, 300));
    PumpFor(100);
    KillTimer(NULL, id);
    EXPECT_EQ(0, g_menuEntries);
}

TEST_F(MainWndTest, NewSpacerCommand)
{
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
    ASSERT_EQ(1, CountItems());
    ITEM* p = GetFirstItem();
    EXPECT_EQ(-1, p->nIconIndex);
    EXPECT_TRUE(IsWindow(p->hwndButton)) << "the button is made at once";
    EXPECT_EQ(36, p->rcItem.top);
    for (int i = 1; i < 64; i++)
        ASSERT_EQ(0, AddItem("", "", "", "", "", -1, 0, 0, NULL, 0, 32, 0));
    SendMessageA(App.hwndBar, WM_COMMAND, IDM_NEWSPACER, 0);
    EXPECT_EQ(64, CountItems());
    EXPECT_EQ((HWND)NULL, GetLastItem()->hwndButton) << "a refused spacer rebuilds nothing";
}

TEST_F(MainWndTest, SectionCommandsSwitch)
{
    App.fStartingUp = FALSE;
    struct Case { UINT cmd; WORD section; } cases[] = {
        { IDM_SECTION3, 2 }, { IDM_HISTORY, ZV_HISTORY_SECTION }, { IDM_TASKS, ZV_TASK_SECTION },
        { IDM_SECTION1, 0 },
    };
    for (const Case& c : cases) {
        SendMessageA(App.hwndBar, WM_COMMAND, c.cmd, 0);
        EXPECT_EQ(c.section, Settings.wCurrentSection) << c.cmd;
    }
    SendMessageA(App.hwndBar, WM_COMMAND, 2074, 0);    // no such section command
    EXPECT_EQ(0, Settings.wCurrentSection);
}

TEST_F(MainWndTest, DropsAreRefusedInTheHistoryAndTaskSections)
{
    char szText[256];
    LoadStringA(App.hModule, IDS_DROP_REFUSED, szText, sizeof(szText));
    for (WORD section : { (WORD)ZV_HISTORY_SECTION, (WORD)ZV_TASK_SECTION }) {
        SCOPED_TRACE(section);
        Settings.wCurrentSection = section;
        WatchMessageBoxes();
        SendMessageA(App.hwndBar, WM_DROPFILES, (WPARAM)MakeDrop({ 20, 300 }, { exe }), 0);
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_EQ(1, seen.count);
        EXPECT_EQ("KOV Pellik for Windows", seen.caption);
        EXPECT_EQ(szText, seen.text);
        EXPECT_EQ(0, CountItems());
    }
}

TEST_F(MainWndTest, ButtonCommandWithAltInHistoryDoesNothing)
{
    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    ASSERT_EQ(0, AddItem(exe.c_str(), "", "", "", "", 0, 0, 0, NULL, 0, 32, 0));
    SetAlt(true);
    WatchMessageBoxes();
    SendMessageA(App.hwndBar, WM_COMMAND, GetItemIndex(GetFirstItem()), 0);
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(0, seen.count);
    EXPECT_EQ(1, CountItems());
}

TEST_F(MainWndTest, StartedProgramsReachTheHistory)
{
    typedef void (WINAPI *INITPROC)(HWND);
    typedef void (WINAPI *TERMPROC)(void);
    auto init = (INITPROC)(void*)GetProcAddress(App.hModule, "TaskHookInit");
    auto term = (TERMPROC)(void*)GetProcAddress(App.hModule, "TaskHookTerm");
    ASSERT_TRUE(init && term);
    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    init(App.hwndBar);

    // A program with an icon: history entries show the program's face.
    std::string probe = "C:\\windows\\notepad.exe";
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartProgram(probe, &pi));
    bool added = PumpUntil([] { return CountHistory() > 0; }, 5000);
    term();
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);

    ASSERT_TRUE(added);
    ITEM* p = GetLastItem();
    std::string file = p->szFile;
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    EXPECT_NE(std::string::npos, file.find("\\notepad.exe")) << p->szFile;
    PumpFor(50);
    EXPECT_TRUE(IsWindow(p->hwndButton)) << "shown at once while the history is current";
}

} // namespace
