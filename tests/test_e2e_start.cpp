// The real ZORUVU.EXE started as a separate process, watched and closed from outside: one bar
// a session however the starts race, what the user made kept however soon the bar is killed
// after it, the settings file beside the program when there is one.
#include <gtest/gtest.h>
#include "testutil.h"
#include "resource.h"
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
    // The empty file is put in the bar's form soon after start.
    EXPECT_TRUE(PumpUntil([] { return IniValue("Startup", "CurrentVersion") == "1.7"; }, 5000));
    PumpFor(300);
    std::string text = ReadIniText();

    // A second copy beeps, focuses the first and ends at once, touching nothing.
    BarProcess second;
    ASSERT_TRUE(second.Start(exe, "", BinDir().c_str()));
    EXPECT_EQ(0, second.Wait(10000));
    EXPECT_EQ(hwnd, FindWindowA("ZORUvulikClass", NULL));
    EXPECT_EQ(-1, bar.Wait(0)) << "the first bar must still run";
    EXPECT_EQ(text, ReadIniText());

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

// Libraries planted in the current folder, where a bare name would find them (the tests run
// with ctl3d32 as a native library, as Windows has it): the 3-D controls there are not
// loaded (the setting is stored off at exit), and a program beside which the module is
// missing ends silently, though the current folder holds the module.
TEST_F(EndToEnd, LibrariesInTheCurrentFolderAreNotLoaded)
{
    WriteIniText("[Startup]\r\nUse3DControl=TRUE\r\n");
    std::string stubDir = BinDir() + "\\ctl3dstub";
    BarProcess bar;
    ASSERT_TRUE(bar.Start(exe, "", stubDir.c_str()));
    HWND hwnd = WaitForBarWindow(15000);
    ASSERT_NE((HWND)NULL, hwnd);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(10000));
    EXPECT_EQ("FALSE", IniValue("Startup", "Use3DControl")) << "the planted ctl3d32.dll was loaded";

    DeleteIni();
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    std::string dir = std::string(szTemp) + "zvplanted";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string lonely = dir + "\\ZORUVU.EXE";
    ASSERT_TRUE(CopyFileA(exe.c_str(), lonely.c_str(), FALSE));
    BarProcess alone;
    ASSERT_TRUE(alone.Start(lonely, "", BinDir().c_str()));
    EXPECT_EQ(0, alone.Wait(10000));
    EXPECT_FALSE(IniExists()) << "started with the module of the current folder";
    DeleteFileA(lonely.c_str());
    RemoveDirectoryA(dir.c_str());
}

// The bars of class ZORUvulikClass there are now.
int CountBars()
{
    int n = 0;
    HWND hwnd = NULL;
    while ((hwnd = FindWindowExA(NULL, hwnd, "ZORUvulikClass", NULL)) != NULL)
        n++;
    return n;
}

// Two bars started at the same moment, twenty times: each time one runs and the other ends.
TEST_F(EndToEnd, RacingStartsMakeOneBar)
{
    WriteIniText("");
    for (int i = 0; i < 20; i++) {
        SCOPED_TRACE(i);
        BarProcess a, b;
        ASSERT_TRUE(a.Start(exe, "", BinDir().c_str()));
        ASSERT_TRUE(b.Start(exe, "", BinDir().c_str()));
        // One of them ends by itself; the other runs.
        HANDLE ah[2] = { a.pi.hProcess, b.pi.hProcess };
        DWORD dw = WaitForMultipleObjects(2, ah, FALSE, 20000);
        ASSERT_TRUE(dw == WAIT_OBJECT_0 || dw == WAIT_OBJECT_0 + 1) << "neither ended";
        BarProcess& ended = dw == WAIT_OBJECT_0 ? a : b;
        BarProcess& running = dw == WAIT_OBJECT_0 ? b : a;
        EXPECT_EQ(0, ended.Wait(0));
        HWND hwnd = WaitForRunningBar();
        ASSERT_NE((HWND)NULL, hwnd);
        EXPECT_EQ(1, CountBars());
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        EXPECT_EQ(running.pi.dwProcessId, pid);
        EXPECT_EQ(-1, running.Wait(300)) << "the other one still runs";
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        ASSERT_EQ(0, running.Wait(10000));
    }
}

// The other process's dialog of the class "#32770", once shown.
HWND WaitForDialogOf(DWORD pid, DWORD ms)
{
    HWND found = NULL;
    PumpUntil([&] {
        HWND hwnd = NULL;
        while ((hwnd = FindWindowExA(NULL, hwnd, "#32770", NULL)) != NULL) {
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == pid && IsWindowVisible(hwnd)) {
                found = hwnd;
                return true;
            }
        }
        return false;
    }, ms);
    return found;
}

// What New Item, New Spacer and New Add-in make is in the file two seconds later, without
// anything else done: a kill then loses nothing, and the next start has it.
TEST_F(EndToEnd, NewItemsSurviveAKillTwoSecondsLater)
{
    const std::string probe = BinDir() + "\\zvprobe.exe", clock = BinDir() + "\\clock.kpx";
    struct Case { const char* name; const char* expected; std::function<void(HWND, DWORD)> make; } cases[] = {
        { "New Spacer", ",,,,,-1,0,0,0,-1,0", [](HWND hwnd, DWORD) {
              PostMessageA(hwnd, WM_COMMAND, IDM_NEWSPACER, 0);
          } },
        { "New Item", "zvprobe.exe", [&](HWND hwnd, DWORD pid) {
              PostMessageA(hwnd, WM_COMMAND, IDM_NEWITEM, 0);
              HWND hDlg = WaitForDialogOf(pid, 10000);
              ASSERT_NE((HWND)NULL, hDlg);
              SetDlgItemTextA(hDlg, IDC_PROP_COMMAND, probe.c_str());
              SetDlgItemTextA(hDlg, IDC_PROP_DESCRIPTION, "Killed soon after");
              PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
              ASSERT_TRUE(PumpUntil([hDlg] { return !IsWindow(hDlg); }, 10000)) << "the dialog stayed";
          } },
        { "New Add-in", "clock.kpx", [&](HWND hwnd, DWORD pid) {
              PostMessageA(hwnd, WM_COMMAND, IDM_NEWADDIN, 0);
              HWND hDlg = WaitForDialogOf(pid, 10000);
              ASSERT_NE((HWND)NULL, hDlg);
              SetDlgItemTextA(hDlg, IDC_PROP_DESCRIPTION, "Clock");
              SetDlgItemTextA(hDlg, IDC_PROP_COMMAND, clock.c_str());
              PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PROP_COMMAND, EN_KILLFOCUS),
                           (LPARAM)GetDlgItem(hDlg, IDC_PROP_COMMAND));
              PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
              ASSERT_TRUE(PumpUntil([hDlg] { return !IsWindow(hDlg); }, 10000)) << "the dialog stayed";
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIniText("[Startup]\r\nAlwaysShowTab=FALSE\r\nAdjustMinMax=FALSE\r\n");
        {
            BarProcess bar;
            ASSERT_TRUE(bar.Start(exe, "", BinDir().c_str()));
            HWND hwnd = WaitForRunningBar();
            ASSERT_NE((HWND)NULL, hwnd);
            c.make(hwnd, bar.pi.dwProcessId);
            // The promise tested is "on the disk within two seconds": the kill comes then.
            Sleep(2000);
            ASSERT_TRUE(TerminateProcess(bar.pi.hProcess, 9));
            WaitForSingleObject(bar.pi.hProcess, 5000);
        }
        EXPECT_NE(std::string::npos, IniValue("Section1", "ITEM0").find(c.expected)) << ReadIniText();
        EXPECT_EQ("!", IniValue("Section1", "ITEM1"));
        // The next start has it, and its own save keeps it.
        BarProcess again;
        ASSERT_TRUE(again.Start(exe, "", BinDir().c_str()));
        HWND hwnd = WaitForRunningBar();
        ASSERT_NE((HWND)NULL, hwnd);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        ASSERT_EQ(0, again.Wait(10000));
        EXPECT_NE(std::string::npos, IniValue("Section1", "ITEM0").find(c.expected)) << ReadIniText();
    }
}

// A ZORUVU.INI beside ZORUVU.EXE makes the program's folder a portable one: the bar reads and
// saves that file and keeps its other files there, the Windows folder's is never made, and the
// about box names the file used.
TEST_F(EndToEnd, ASettingsFileBesideTheProgramIsTheOneUsed)
{
    TempFolder folder;
    std::string portable = folder.Path() + "\\portable";
    ASSERT_TRUE(CreateDirectoryA(portable.c_str(), NULL));
    for (const char* lpName : { "ZORUVU.EXE", "ZORUVUSB.001", "ZORUVUSB.081" })
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + lpName).c_str(), (portable + "\\" + lpName).c_str(), FALSE));
    std::string ini = portable + "\\ZORUVU.INI";
    {
        HANDLE h = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        std::string text = "[Startup]\r\nAlwaysShowTab=FALSE\r\nAdjustMinMax=FALSE\r\nCurrentSection=0\r\n"
                           "[Section1]\r\nITEM0=" + BinDir() + "\\zvprobe.exe,,Probe,,,0,0,0,0,32,0\r\nITEM1=!\r\n";
        DWORD cb = 0;
        WriteFile(h, text.data(), (DWORD)text.size(), &cb, NULL);
        CloseHandle(h);
    }
    DeleteIni();
    BarProcess bar;
    ASSERT_TRUE(bar.Start(portable + "\\ZORUVU.EXE", "", portable.c_str()));
    HWND hwnd = WaitForRunningBar();
    ASSERT_NE((HWND)NULL, hwnd);
    PostMessageA(hwnd, WM_COMMAND, IDM_SECTION3, 0);
    EXPECT_TRUE(PumpUntil([&] {
        return ReadFileText(ini).find("CurrentSection=2") != std::string::npos;
    }, 5000)) << ReadFileText(ini);

    PostMessageA(hwnd, WM_COMMAND, IDM_ABOUT, 0);
    HWND hDlg = WaitForDialogOf(bar.pi.dwProcessId, 10000);
    ASSERT_NE((HWND)NULL, hDlg);
    char sz[1024] = "";
    GetDlgItemTextA(hDlg, IDC_ABOUT_FILE, sz, sizeof(sz));
    EXPECT_NE(std::string::npos, std::string(sz).find("portable\\ZORUVU.INI")) << sz;
    PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    PumpUntil([hDlg] { return !IsWindow(hDlg); }, 5000);

    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(10000));
    EXPECT_FALSE(IniExists()) << "the Windows folder's file is not made";
    EXPECT_NE(std::string::npos, ReadFileText(ini).find("CurrentSection=2"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((portable + "\\ZORUVU.FAC").c_str()))
        << "the face cache is beside it too";
    WIN32_FIND_DATAA fdDated;
    HANDLE hDated = FindFirstFileA((portable + "\\ZORUVU-*.INI").c_str(), &fdDated);
    EXPECT_NE(INVALID_HANDLE_VALUE, hDated) << "and the day's dated copy";
    if (hDated != INVALID_HANDLE_VALUE)
        FindClose(hDated);
    // Everything the bar made there goes with the folder.
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((portable + "\\*").c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((portable + "\\" + fd.cFileName).c_str());
        } while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    }
    RemoveDirectoryA(portable.c_str());
}

} // namespace
