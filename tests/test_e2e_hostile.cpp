// The real ZORUVU.EXE and a program that means it no good: any program on the desktop can post
// the bar drops with handles that are no drop blocks, every command number, and DDE messages
// naming the bar itself. Afterwards the bar still runs, answers at once, has not grown, and
// saves the items it had.
#include <gtest/gtest.h>
#include "testutil.h"
#include "resource.h"
#include <dde.h>
#include <psapi.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Posted whatever the queue holds: a full queue is waited out.
bool PostPatiently(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 30000; Sleep(1))
        if (PostMessageA(hwnd, msg, wParam, lParam))
            return true;
    return false;
}

SIZE_T PrivateBytes(HANDLE hProcess)
{
    PROCESS_MEMORY_COUNTERS_EX pmc;
    ZeroMemory(&pmc, sizeof(pmc));
    pmc.cb = sizeof(pmc);
    if (!GetProcessMemoryInfo(hProcess, (PROCESS_MEMORY_COUNTERS*)&pmc, sizeof(pmc)))
        return 0;
    return pmc.PrivateUsage != 0 ? pmc.PrivateUsage : pmc.PagefileUsage;
}

// The user sections as the file holds them, from "[Section1]" up to the history the bar keeps
// after them (written at the first save when the file had none).
std::string ItemSections(const std::string& text)
{
    size_t pos = text.find("[Section1]");
    if (pos == std::string::npos)
        return std::string();
    size_t end = text.find("[History]", pos);
    return text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

// The real bar started on the settings file `ini`, its start-up over; NULL when it did not
// come up (or another bar already runs).
HWND StartBarOn(BarProcess* lpBar, const std::string& ini)
{
    if (FindWindowA("ZORUvulikClass", NULL) != NULL) {
        ADD_FAILURE() << "a bar is already running";
        return NULL;
    }
    WriteIniText(ini);
    if (!lpBar->Start(BinDir() + "\\ZORUVU.EXE", "", BinDir().c_str()))
        return NULL;
    return WaitForRunningBar();
}

TEST(HostileMessages, TheBarShrugsThemOff)
{
    ASSERT_EQ(NULL, FindWindowA("ZORUvulikClass", NULL)) << "a bar is already running";
    const std::string exe = BinDir() + "\\ZORUVU.EXE";
    // Section1, shown, is full of spacers: a posted "new spacer" is refused, a posted button
    // command has nothing to start. Section2 has programs.
    std::string ini = "[Startup]\r\nAlwaysShowTab=FALSE\r\nCurrentSection=0\r\nCurrentVersion=1.7\r\n"
                      "[Section1]\r\n";
    for (int i = 0; i < 64; i++)
        ini += "ITEM" + std::to_string(i) + "=,,,,,-1,0,0,0,-1,0\r\n";
    ini += "ITEM64=!\r\n[Section2]\r\n";
    for (int i = 0; i < 3; i++)
        ini += "ITEM" + std::to_string(i) + "=" + exe + ",/" + std::to_string(i) +
               ",Program " + std::to_string(i) + ",C:\\windows,,0,0,0,0,32,0\r\n";
    ini += "ITEM3=!\r\n[Section3]\r\nITEM0=!\r\n[Section4]\r\nITEM0=!\r\n";
    WriteIniText(ini);

    BarProcess bar;
    ASSERT_TRUE(bar.Start(exe, "", BinDir().c_str()));
    HWND hwnd = WaitForRunningBar();
    ASSERT_NE((HWND)NULL, hwnd);
    // The bar's first save starts its save thread, which Wine gives about a megabyte once for
    // the process (a second thread of any kind would cost the same): the growth is measured
    // from after it.
    ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, IDM_SECTION3, 0));
    ASSERT_TRUE(PumpUntil([] { return IniValue("Startup", "CurrentSection") == "2"; }, 10000));
    ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, IDM_SECTION1, 0));
    ASSERT_TRUE(PumpUntil([] { return IniValue("Startup", "CurrentSection") == "0"; }, 10000));
    SIZE_T cbBefore = PrivateBytes(bar.pi.hProcess);

    // Drops whose handles are no drop blocks of the bar, sent and posted.
    for (UINT_PTR h : { (UINT_PTR)0, (UINT_PTR)1, (UINT_PTR)4, (UINT_PTR)0x12345678, (UINT_PTR)0xFFFFFFFF }) {
        DWORD_PTR dwResult = 0;
        SendMessageTimeoutA(hwnd, WM_DROPFILES, (WPARAM)h, 0, SMTO_BLOCK, 5000, &dwResult);
        ASSERT_TRUE(PostPatiently(hwnd, WM_DROPFILES, (WPARAM)h, 0));
    }
    // Every command number that neither ends the bar nor opens a dialog, many at once.
    const std::set<UINT> dialogsAndExit = { IDM_NEWITEM, IDM_RUN, IDM_ABOUT, IDM_EXIT, IDM_NEWADDIN,
                                            IDM_SETTINGS };
    for (UINT cmd = 0; cmd <= 4000; cmd++) {
        if (!dialogsAndExit.count(cmd)) {
            ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, cmd, 0)) << cmd;
        }
    }
    // DDE naming the bar itself: a terminate, and fifty thousand requests.
    ATOM aItem = GlobalAddAtomA("GETDESCRIPTION");
    ASSERT_TRUE(PostPatiently(hwnd, WM_DDE_TERMINATE, (WPARAM)hwnd, 0));
    for (int i = 0; i < 50000; i++)
        ASSERT_TRUE(PostPatiently(hwnd, WM_DDE_REQUEST, (WPARAM)hwnd, MAKELPARAM(CF_TEXT, aItem))) << i;

    // A last command whose end shows in the file: once it is written, all the above was taken.
    ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, IDM_SECTION2, 0));
    // Generous: on a loaded machine working through the queue can take a minute.
    ASSERT_TRUE(PumpUntil([] { return IniValue("Startup", "CurrentSection") == "1"; }, 180000))
        << "the bar never got through its queue";
    ASSERT_EQ(-1, bar.Wait(0)) << "the bar has ended";

    DWORD dwStart = GetTickCount();
    DWORD_PTR dwResult = 0;
    EXPECT_TRUE(SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &dwResult));
    EXPECT_LT(GetTickCount() - dwStart, 1000u) << "answers at once";
    // Nothing left running in circles: a second later it still has nothing queued for itself.
    PumpFor(1000);
    dwStart = GetTickCount();
    EXPECT_TRUE(SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &dwResult));
    EXPECT_LT(GetTickCount() - dwStart, 1000u);

    SIZE_T cbAfter = PrivateBytes(bar.pi.hProcess);
    ASSERT_TRUE(cbBefore != 0 && cbAfter != 0) << "the bar's memory cannot be read here";
    std::printf("[ hostile ] private bytes %lu before, %lu after\n", (unsigned long)cbBefore,
                (unsigned long)cbAfter);
    EXPECT_LT((long long)cbAfter - (long long)cbBefore, 512 * 1024LL) << "grew by more than 512 KB";

    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(15000));
    EXPECT_EQ(ItemSections(ini), ItemSections(ReadIniText())) << "the same items, saved";
    GlobalDeleteAtom(aItem);
    DeleteIni();
}

struct BARDIALOGS {
    DWORD tid;
    int all, shown;
    HWND hwndShown;
};

BOOL CALLBACK CountBarDialogs(HWND hwnd, LPARAM lp)
{
    BARDIALOGS* p = (BARDIALOGS*)lp;
    char sz[16] = "";
    GetClassNameA(hwnd, sz, sizeof(sz));
    if (lstrcmpA(sz, "#32770") != 0 || GetWindowThreadProcessId(hwnd, NULL) != p->tid)
        return TRUE;
    p->all++;
    if (IsWindowVisible(hwnd)) {
        p->shown++;
        p->hwndShown = hwnd;
    }
    return TRUE;
}

BARDIALOGS BarDialogs(HWND hwndBar)
{
    BARDIALOGS d = { GetWindowThreadProcessId(hwndBar, NULL), 0, 0, NULL };
    EnumWindows(CountBarDialogs, (LPARAM)&d);
    return d;
}

// Every command that opens a dialog, posted a thousand times at once, by a program of its own
// (the bar's thread answers none of them while it works through its queue). A modal dialog is
// shown once its loop has found the queue empty: by then all thousand were taken, and one
// dialog may be open, not a thousand inside each other.
TEST(HostileMessages, AThousandPostedDialogCommandsOpenOneDialog)
{
    std::string ini = "[Startup]\r\nAlwaysShowTab=FALSE\r\nCurrentSection=0\r\nCurrentVersion=1.7\r\n"
                      "[Section1]\r\nITEM0=" + BinDir() + "\\zvprobe.exe,/x,Probe,C:\\windows,,0,0,0,0,32,0\r\n"
                      "ITEM1=!\r\n[Section2]\r\nITEM0=!\r\n[Section3]\r\nITEM0=!\r\n[Section4]\r\nITEM0=!\r\n";
    BarProcess bar;
    HWND hwnd = StartBarOn(&bar, ini);
    ASSERT_NE((HWND)NULL, hwnd);
    HWND hwndButton = GetDlgItem(hwnd, 0);
    ASSERT_NE((HWND)NULL, hwndButton) << "the probe's button";

    struct Case { const char* name; bool toButton; UINT cmd; } cases[] = {
        { "about", false, IDM_ABOUT }, { "run", false, IDM_RUN }, { "settings", false, IDM_SETTINGS },
        { "new item", false, IDM_NEWITEM }, { "new add-in", false, IDM_NEWADDIN },
        { "properties", true, IDM_BTN_PROPERTIES }, { "run with parameters", true, IDM_BTN_RUNPARAM },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 1000; i++)
            ASSERT_TRUE(PostPatiently(c.toButton ? hwndButton : hwnd, WM_COMMAND, c.cmd, 0)) << i;
        BARDIALOGS d = {};
        bool shown = PumpUntil([&] {
            d = BarDialogs(hwnd);
            return d.shown > 0;
        }, 60000);
        ASSERT_TRUE(shown) << "no dialog came up";
        EXPECT_EQ(1, d.all) << "dialogs of the bar, shown or not";
        ASSERT_EQ(-1, bar.Wait(0)) << "the bar has ended";
        // Closed as a person closes it; then the bar answers at once.
        PostMessageA(d.hwndShown, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(PumpUntil([&] { return BarDialogs(hwnd).all == 0; }, 10000)) << "the dialog stays";
        DWORD dwStart = GetTickCount();
        DWORD_PTR dwResult = 0;
        EXPECT_TRUE(SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &dwResult));
        EXPECT_LT(GetTickCount() - dwStart, 1000u) << "answers within a second";
    }
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(15000));
    EXPECT_EQ(ItemSections(ini), ItemSections(ReadIniText())) << "the same items, saved";
    DeleteIni();
}

// A program the bar starts that sleeps twenty seconds inside the bar's DDE acknowledgement:
// a command posted to the bar meanwhile (a section switch, which shows in the file at the
// bar's next tick) is taken within a few seconds, not after the sleep.
TEST(HostileMessages, ADdePartnerSleepingInTheAnswerHoldsTheBarAboutASecond)
{
    char szTemp[MAX_PATH];
    GetTempPathA(sizeof(szTemp), szTemp);
    std::string record = std::string(szTemp) + "zvddehang.txt";
    DeleteFileA(record.c_str());
    std::string ini = "[Startup]\r\nAlwaysShowTab=FALSE\r\nCurrentSection=0\r\nCurrentVersion=1.7\r\n"
                      "[Section1]\r\nITEM0=" + BinDir() + "\\zvddehang.exe," + record +
                      " 20000,Hang,C:\\windows,,0,0,0,0,32,0\r\nITEM1=!\r\n"
                      "[Section2]\r\nITEM0=!\r\n[Section3]\r\nITEM0=!\r\n[Section4]\r\nITEM0=!\r\n";
    BarProcess bar;
    HWND hwnd = StartBarOn(&bar, ini);
    ASSERT_NE((HWND)NULL, hwnd);

    ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, 0, 0));    // a click on the button
    ASSERT_TRUE(PumpUntil([&] { return !ReadKeyValues(record)["ack"].empty(); }, 15000))
        << "the client never got the bar's answer";
    DWORD dwStart = GetTickCount();
    ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, IDM_SECTION2, 0));
    bool fSwitched = PumpUntil([] { return IniValue("Startup", "CurrentSection") == "1"; }, 30000);
    DWORD dwTook = GetTickCount() - dwStart;
    DWORD dwPid = (DWORD)atol(ReadKeyValues(record)["pid"].c_str());
    HANDLE hProcess = OpenProcess(SYNCHRONIZE, FALSE, dwPid);
    if (hProcess != NULL) {
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hProcess, 0)) << "the client still sleeps";
        CloseHandle(hProcess);
    }
    EXPECT_TRUE(WakeDdeHang(dwPid)) << "woken, it ends by itself";
    ASSERT_TRUE(fSwitched) << "the posted command was never taken";
    std::printf("[ hostile ] a posted command took %lu ms while the DDE partner slept\n", (unsigned long)dwTook);
    EXPECT_LT(dwTook, 4000u) << "about a second for the answer, a second for the tick";

    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, bar.Wait(15000));
    DeleteFileA(record.c_str());
    DeleteIni();
}

} // namespace
