// Drops reach the bar only through its drop targets: numbers any program posts as
// WM_DROPFILES, or with the message that says drops are waiting, are neither read nor freed.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include "views/ui/ui.h"
#include "testutil.h"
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

} // namespace
