// The real ZORUVU.EXE started as a separate process, watched and closed from outside.
#include <gtest/gtest.h>
#include "testutil.h"
#include <string>

namespace {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteIni();
        ASSERT_EQ(NULL, FindWindowA("ZORUvulikClass", NULL)) << "a bar is already running";
    }
    void TearDown() override { DeleteIni(); }
    std::string exe = BinDir() + "\\ZORUVU.EXE";
};

TEST_F(EndToEnd, StartSecondStartAndClose)
{
    WriteIniText("");
    BarProcess bar;
    ASSERT_TRUE(bar.Start(exe, "", BinDir().c_str()));
    HWND hwnd = WaitForBarWindow(15000);
    ASSERT_NE((HWND)NULL, hwnd) << "no window of class ZORUvulikClass";
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    EXPECT_EQ(bar.pi.dwProcessId, pid);
    EXPECT_EQ("", ReadIniText()) << "nothing is written while the bar runs";

    // A second copy beeps, focuses the first and ends at once, touching nothing.
    BarProcess second;
    ASSERT_TRUE(second.Start(exe, "", BinDir().c_str()));
    EXPECT_EQ(0, second.Wait(10000));
    EXPECT_EQ(hwnd, FindWindowA("ZORUvulikClass", NULL));
    EXPECT_EQ(-1, bar.Wait(0)) << "the first bar must still run";
    EXPECT_EQ("", ReadIniText());

    // Docked at the right edge, with the tab area pinned open by default: the column and
    // the tabs, as wide as the screen font is high + 4. This process cannot move or size it.
    TEXTMETRICA tm;
    HDC hdc = GetDC(NULL);
    GetTextMetricsA(hdc, &tm);
    ReleaseDC(NULL, hdc);
    const int cxBar = 41 + tm.tmHeight + 4;
    RECT docked;
    GetWindowRect(hwnd, &docked);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - cxBar, docked.left);
    EXPECT_EQ(-1, docked.top);
    EXPECT_EQ(cxBar, docked.right - docked.left);
    SetWindowPos(hwnd, NULL, 100, 100, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(hwnd, 0, 0, 10, 10, TRUE);
    PumpFor(100);
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_TRUE(EqualRect(&docked, &after));

    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(10000));
    EXPECT_EQ("1.7", IniValue("Startup", "CurrentVersion"));
    EXPECT_EQ(std::to_string(GetSystemMetrics(SM_CXSCREEN) - cxBar), IniValue("Startup", "WindowPos_X"))
        << "docked at the right edge";
    EXPECT_EQ("-1", IniValue("Startup", "WindowPos_Y"));
    EXPECT_EQ("FALSE", IniValue("Startup", "Use3DControl"));
}

TEST_F(EndToEnd, ThreeSwitchIsStoredAtExit)
{
    WriteIniText("[Startup]\r\nUse3DControl=TRUE\r\n");
    // The stand-in library sits in its own folder; started there, the bar would find it.
    std::string stubDir = BinDir() + "\\ctl3dstub";
    BarProcess bar;
    ASSERT_TRUE(bar.Start(exe, "/3", stubDir.c_str()));
    HWND hwnd = WaitForBarWindow(15000);
    ASSERT_NE((HWND)NULL, hwnd);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(10000));
    EXPECT_EQ("FALSE", IniValue("Startup", "Use3DControl"));
}

TEST_F(EndToEnd, MissingModuleEndsSilently)
{
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    std::string dir = std::string(szTemp) + "zvnomodule";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string lonely = dir + "\\ZORUVU.EXE";
    ASSERT_TRUE(CopyFileA(exe.c_str(), lonely.c_str(), FALSE));
    BarProcess bar;
    ASSERT_TRUE(bar.Start(lonely, "", dir.c_str()));
    EXPECT_EQ(0, bar.Wait(10000));
    EXPECT_FALSE(IniExists()) << "nothing may be written without the module";
    DeleteFileA(lonely.c_str());
    RemoveDirectoryA(dir.c_str());
}

} // namespace
