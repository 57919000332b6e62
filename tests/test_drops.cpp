// Drops reach the bar only through its drop targets: numbers any program posts as
// WM_DROPFILES, or with the message that says drops are waiting, are neither read nor freed.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include "views/ui/ui.h"
#include "services/addins/addins.h"
#include "testutil.h"
#include "helpers/zvdropdata.h"
#include "helpers/zvprobe.h"
#include <sstream>
#include <ole2.h>
#include <shlobj.h>
#include <string>
#include <vector>

namespace {

class DropsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        ASSERT_TRUE(OpenBarForTests());
        exe = BinDir() + "\\ZORUVU.EXE";
        for (WORD s : { (WORD)0, (WORD)2 })
            for (int i = 0; i < 3; i++) {
                std::string name = "Program " + std::to_string(s) + "." + std::to_string(i);
                ITEMDEF def = ProgramDef(exe.c_str(), name.c_str());
                ASSERT_EQ(ZV_OK, AddItem(s, &def));
            }
        PlaceBar();
        RebuildButtons();
        CreateTabs();
        ShowTabArea();
        SendMessageA(App.hwndBar, WM_TIMER, ZV_BAR_TIMER, 0);    // the first tick: drop targets
        ASSERT_EQ(ZV_OK, SaveIniNow());
    }
    void TearDown() override
    {
        CloseBarForTests();
        CloseAppForItems();
        DeleteIni();
    }
    // Each section's item comments, in order.
    static std::vector<std::string> Items()
    {
        std::vector<std::string> all;
        for (WORD s = 0; s < ZV_USER_SECTIONS; s++)
            for (ITEM* p = GetFirstItem(s); p != NULL; p = p->lpNext)
                all.push_back(std::to_string(s) + ":" + ItemText(p->texts.szCom));
        return all;
    }
    std::string exe;
};

// A drop block naming a program, in memory of the bar's process obtained in one of the ways a
// block of the bar may be: what a posted number might point at.
struct Decoy {
    std::vector<BYTE> bytes;
    BYTE* lpHeap = NULL;        // HeapAlloc
    HGLOBAL hFixed = NULL;      // GlobalAlloc(GMEM_FIXED): the handle is the address
    HGLOBAL hMoveable = NULL;   // GlobalAlloc(GMEM_MOVEABLE)

    explicit Decoy(const std::string& file)
    {
        bytes.resize(sizeof(DROPFILES) + file.size() + 2, 0);
        DROPFILES* lpDrop = (DROPFILES*)bytes.data();
        lpDrop->pFiles = sizeof(DROPFILES);
        lpDrop->pt = { 20, 600 };
        memcpy(bytes.data() + sizeof(DROPFILES), file.c_str(), file.size());
        lpHeap = (BYTE*)HeapAlloc(GetProcessHeap(), 0, bytes.size());
        hFixed = GlobalAlloc(GMEM_FIXED, bytes.size());
        hMoveable = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        memcpy(lpHeap, bytes.data(), bytes.size());
        memcpy((void*)hFixed, bytes.data(), bytes.size());
        memcpy(GlobalLock(hMoveable), bytes.data(), bytes.size());
        GlobalUnlock(hMoveable);
    }
    ~Decoy()
    {
        HeapFree(GetProcessHeap(), 0, lpHeap);
        GlobalFree(hFixed);
        GlobalFree(hMoveable);
    }
    std::vector<UINT_PTR> Numbers() const
    {
        return { (UINT_PTR)lpHeap, (UINT_PTR)hFixed, (UINT_PTR)hMoveable };
    }
    // Every block still allocated, at its size, with what was put there.
    bool Intact() const
    {
        if (!HeapValidate(GetProcessHeap(), 0, lpHeap) || HeapSize(GetProcessHeap(), 0, lpHeap) != bytes.size())
            return false;
        if (GlobalSize(hFixed) != bytes.size() || GlobalSize(hMoveable) != bytes.size())
            return false;
        const BYTE* lpMoveable = (const BYTE*)GlobalLock(hMoveable);
        bool fSame = lpMoveable != NULL && memcmp(lpMoveable, bytes.data(), bytes.size()) == 0 &&
                     memcmp(lpHeap, bytes.data(), bytes.size()) == 0 &&
                     memcmp((void*)hFixed, bytes.data(), bytes.size()) == 0;
        GlobalUnlock(hMoveable);
        return fSame;
    }
};

bool QueueEmpty()
{
    MSG msg;
    return !PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
}

// 100,000 numbers (every 8th from 0x00100000, where the process's heap lies, and the decoys'
// addresses and handles) posted as WM_DROPFILES to the bar, each tab and the clip, and with the
// message that says drops are waiting (the number the tab area's drops once came by), with
// every section as its lParam. Nothing is started, added, told or freed; the file stays as
// it was.
TEST_F(DropsTest, PostedNumbersAreNeitherReadNorFreed)
{
    Decoy decoy(exe);
    std::vector<UINT_PTR> numbers = decoy.Numbers();
    for (UINT_PTR n = 0x00100000; numbers.size() < 100000; n += 8)
        numbers.push_back(n);
    std::vector<HWND> windows = { App.hwndBar, Tabs.hwndClip };
    windows.insert(windows.end(), std::begin(Tabs.ahwndTab), std::end(Tabs.ahwndTab));

    std::vector<std::string> before = Items();
    std::string iniBefore = ReadIniText();
    CreateCounter created;
    BeepCounter beeps;
    WatchMessageBoxes();
    const size_t kBatch = 2000;      // well inside a queue's limit of posted messages
    for (size_t first = 0; first < numbers.size(); first += kBatch) {
        for (size_t i = first; i < numbers.size() && i < first + kBatch; i++) {
            // Decoys go to every window; the rest to one each, in turn.
            HWND hwnd = windows[i % windows.size()];
            ASSERT_TRUE(PostMessageA(hwnd, WM_DROPFILES, numbers[i], 0)) << i;
            ASSERT_TRUE(PostMessageA(App.hwndBar, ZV_WM_DROPSWAITING, numbers[i], i % (ZV_SECTIONS + 1)));
            if (i < decoy.Numbers().size())
                for (HWND hwndAlso : windows)
                    SendMessageA(hwndAlso, WM_DROPFILES, numbers[i], 0);
        }
        ASSERT_TRUE(PumpUntil(QueueEmpty, 30000)) << "batch " << first / kBatch;
        ASSERT_TRUE(IsWindow(App.hwndBar));
    }
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(0, seen.count) << seen.text;
    EXPECT_EQ(0, beeps.Count());
    EXPECT_EQ(0, created.Count()) << "no button started anything";
    EXPECT_EQ(before, Items());
    EXPECT_EQ(0, Settings.wCurrentSection) << "no tab's drop switched the section";
    EXPECT_TRUE(decoy.Intact()) << "a block of the bar's was freed or changed";
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(iniBefore, ReadIniText());
}

// The same names dragged with the system's drag: on the bar's background they become an item,
// on a button they start its program, on a tab they become an item of its section. The data
// object's block is the data object's to free, the bar's copy the bar's.
TEST_F(DropsTest, TheSystemsDragIsTaken)
{
    CreateCounter created;
    RECT rcButton;
    HWND hwndButton = GetButtonView(GetItemIndex(GetFirstItem(0)))->hwnd;
    ASSERT_TRUE(GetWindowRect(hwndButton, &rcButton));
    POINT ptButton = { (rcButton.left + rcButton.right) / 2, (rcButton.top + rcButton.bottom) / 2 };
    ScreenToClient(hwndButton, &ptButton);
    EXPECT_EQ(DROPEFFECT_COPY, DragFilesOnto(hwndButton, ptButton, { exe }));
    EXPECT_EQ(1, created.Count()) << "the button's program started";
    EXPECT_EQ(3, CountItems(0));

    RECT rcBar;
    GetClientRect(App.hwndBar, &rcBar);
    EXPECT_EQ(DROPEFFECT_COPY, DragFilesOnto(App.hwndBar, { 20, rcBar.bottom - 10 }, { exe }));
    EXPECT_EQ(4, CountItems(0));
    EXPECT_EQ(exe, ItemText(GetLastItem(0)->texts.szFile));

    EXPECT_EQ(DROPEFFECT_COPY, DragFilesOnto(Tabs.ahwndTab[3], { 5, 40 }, { exe }));
    EXPECT_EQ(3, Settings.wCurrentSection);
    EXPECT_EQ(1, CountItems(3));
    EXPECT_EQ(1, created.Count());
}

// The messages the bar's windows are sent on this thread, as "<window> <message>": the bar,
// the add-in's button, or another of the bar's children; only the pointer's messages.
std::vector<std::string>* g_lpSent = NULL;
HWND g_hwndAddIn = NULL;

LRESULT CALLBACK RecordSent(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* cwp = (const CWPSTRUCT*)lParam;
    if (nCode == HC_ACTION && g_lpSent != NULL && cwp != NULL && App.hwndBar != NULL) {
        const char* lpMsg = cwp->message == WM_NCHITTEST ? "WM_NCHITTEST"
                          : cwp->message == WM_SETCURSOR ? "WM_SETCURSOR"
                          : cwp->message == WM_MOUSEMOVE ? "WM_MOUSEMOVE" : NULL;
        const char* lpWnd = cwp->hwnd == App.hwndBar ? "bar"
                          : cwp->hwnd == g_hwndAddIn ? "add-in button"
                          : IsChild(App.hwndBar, cwp->hwnd) ? "other child" : NULL;
        if (lpMsg != NULL && lpWnd != NULL)
            g_lpSent->push_back(std::string(lpWnd) + " " + lpMsg);
    }
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}

// Names dropped on a program's button are held while a message box tells of one that cannot
// be used (a name with half a character, which no code page holds). While that box is up the
// pointer moves over an add-in's button: the bar and the button are hit-tested, asked for the
// cursor and moved over. What they are sent is recorded with what the add-in is asked after
// each message: the hit tests ask the add-in nothing, the cursor asks it for its title (the
// status line's text) and the move nothing. The box answered, the program starts with the
// names dropped, as they were dropped.
TEST_F(DropsTest, APointerOverAnAddInWhileADropsBoxIsUpChangesNothingStarted)
{
    TempFolder tmp;
    std::string out = tmp.Path() + "\\probe.txt", log = tmp.Path() + "\\calls.log";
    SetEnvironmentVariableA(ZVPROBE_ENV_OUT, out.c_str());
    SetEnvironmentVariableA(ZVPROBE_ENV_MS, "5000");
    SetEnvironmentVariableA("ZV_ADDIN_LOG", log.c_str());
    ResetAddInHost();
    std::string probe = BinDir() + "\\zvprobe.exe";
    std::string addin = tmp.Copy(BinDir() + "\\zvrec.kpx", "watch.kpx");
    ITEMDEF def = ProgramDef(probe.c_str(), "Probe");
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    WORD wProbe = GetItemIndex(GetLastItem(0));
    ITEMDEF defAddIn = AddInDef(addin.c_str());
    ASSERT_EQ(ZV_OK, AddItem(0, &defAddIn));
    WORD wAddIn = GetItemIndex(GetLastItem(0));
    Settings.wCurrentSection = 0;
    BOOL fFloatStatus = Settings.fFloatStatus;
    Settings.fFloatStatus = TRUE;
    RebuildButtons();
    HWND hwndProbe = GetButtonView(wProbe)->hwnd;
    g_hwndAddIn = GetButtonView(wAddIn)->hwnd;
    ASSERT_NE(nullptr, hwndProbe);
    ASSERT_NE(nullptr, g_hwndAddIn);

    // The add-in's calls logged since the last look.
    size_t cbLogSeen = ReadFileText(log).size();
    auto NewCalls = [&](std::vector<std::string>* lpSeq) {
        std::string text = ReadFileText(log);
        std::istringstream in(text.substr(std::min(cbLogSeen, text.size())));
        cbLogSeen = text.size();
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lpSeq->push_back("add-in: " + line);
        }
    };

    const std::wstring first = L"C:\\zv drops\\first.txt", second = L"C:\\zvdrops\\second.txt";
    std::wstring names = first + L'\0' + L"C:\\zvdrops\\half\xD800.txt" + L'\0' + second + L'\0';
    names += L'\0';
    ZvDropData data(names.data(), names.size() * sizeof(WCHAR), TRUE);

    std::vector<std::string> sequence;
    bool fBoxSeen = false;
    WatchMessageBoxes([&](const std::string&) {
        fBoxSeen = true;
        RECT rc;
        GetWindowRect(g_hwndAddIn, &rc);
        POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
        POINT ptClient = pt;
        ScreenToClient(g_hwndAddIn, &ptClient);
        NewCalls(&sequence);        // whatever came before the box
        sequence.clear();
        HHOOK hHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordSent, NULL, GetCurrentThreadId());
        g_lpSent = &sequence;
        SendMessageA(App.hwndBar, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        NewCalls(&sequence);
        SendMessageA(g_hwndAddIn, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        NewCalls(&sequence);
        SendMessageA(g_hwndAddIn, WM_SETCURSOR, (WPARAM)g_hwndAddIn, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        NewCalls(&sequence);
        SendMessageA(g_hwndAddIn, WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
        NewCalls(&sequence);
        g_lpSent = NULL;
        if (hHook != NULL)
            UnhookWindowsHookEx(hHook);
        return IDOK;
    });
    RECT rcProbe;
    ASSERT_TRUE(GetWindowRect(hwndProbe, &rcProbe));
    POINT ptDrop = { (rcProbe.left + rcProbe.right) / 2, (rcProbe.top + rcProbe.bottom) / 2 };
    TakeDrops();
    EXPECT_EQ(DROPEFFECT_COPY, ZvDragAndDrop(hwndProbe, ptDrop, &data));
    SendMessageA(App.hwndBar, ZV_WM_DROPSWAITING, 0, 0);
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_TRUE(fBoxSeen);
    EXPECT_EQ(1, seen.count);

    const std::vector<std::string> expected = {
        "bar WM_NCHITTEST",
        "add-in button WM_NCHITTEST",
        "add-in button WM_SETCURSOR",
        "bar WM_SETCURSOR",
        "add-in: watch.kpx KPXGetTitle",
        "add-in button WM_MOUSEMOVE",
    };
    EXPECT_EQ(expected, sequence);

    std::map<std::string, std::string> rec = TakeProbeRecord(out);
    std::string cmdline = rec[ZVPROBE_KEY_CMDLINE];
    std::string names8 = "\"C:\\zv drops\\first.txt\" C:\\zvdrops\\second.txt";
    ASSERT_GE(cmdline.size(), names8.size()) << cmdline;
    EXPECT_EQ(names8, cmdline.substr(cmdline.size() - names8.size())) << cmdline;

    Settings.fFloatStatus = fFloatStatus;
    g_hwndAddIn = NULL;
    HideStatusBar();
    DeleteAllItems(0);
    RebuildButtons();
    ResetAddInHost();
    SetEnvironmentVariableA(ZVPROBE_ENV_OUT, NULL);
    SetEnvironmentVariableA(ZVPROBE_ENV_MS, NULL);
    SetEnvironmentVariableA("ZV_ADDIN_LOG", NULL);
}

} // namespace
