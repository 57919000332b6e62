// The item store: adding and refusing, list order, deleting, moving, dropping, copying,
// icon sizes and the history.
#include <gtest/gtest.h>
#include "core/core.h"
#include "items/items.h"
#include "resource.h"
#include "testutil.h"
#include <string>
#include <vector>

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        exe = BinDir() + "\\ZORUVU.EXE";
        probe = "C:\\windows\\notepad.exe";    // another program with an icon
    }
    void TearDown() override
    {
        if (App.hwndBar)
            DestroyWindow(App.hwndBar);
        CloseAppForItems();
    }

    int AddProgram(const std::string& file, const char* com = "", int size = 32)
    {
        return AddItem(file.c_str(), "", "", "", com, 0, 0, 0, NULL, 0, size, 0);
    }
    int AddSpacer() { return AddItem("", "", "", "", "", -1, 0, 0, NULL, 0, 32, 0); }
    int AddAddIn(const char* path) { return AddItem(path, "", "", "", "", 0, 0, 0, NULL, 1, 24, 0); }

    // Array positions in list order, checking the back links on the way.
    std::vector<int> Order()
    {
        std::vector<int> order;
        ITEM* prev = NULL;
        for (ITEM* p = GetFirstItem(); p && order.size() < 70; p = p->lpNext) {
            EXPECT_EQ(prev, p->lpPrev);
            order.push_back(GetItemIndex(p));
            prev = p;
        }
        return order;
    }

    std::string exe, probe;
};

TEST_F(StoreTest, AddsProgramsAndSpacersWithTheirFields)
{
    ASSERT_EQ(0, AddItem(exe.c_str(), "-x", "C:\\", "", "The bar", 0, 3, 1, NULL, 0, 20, 1));
    ASSERT_EQ(0, AddSpacer());
    ITEM* p = GetFirstItem();
    ASSERT_NE((ITEM*)NULL, p);
    EXPECT_EQ(exe, p->szFile);
    EXPECT_STREQ("-x", p->szParam);
    EXPECT_STREQ("C:\\", p->szDir);
    EXPECT_STREQ("", p->szIconFile);
    EXPECT_STREQ("The bar", p->szCom);
    EXPECT_EQ(3, p->wShow);
    EXPECT_EQ(IF_INUSE | IF_AUTOSTART, p->dwFlags);
    EXPECT_EQ(20, p->nIconSize);
    EXPECT_EQ(1u, p->fSeparate);
    EXPECT_NE((HGLOBAL)NULL, p->face.hBits) << "an item gets its face when added";
    // Each string is a block of its own, length + 1 bytes.
    EXPECT_EQ(exe.size() + 1, GlobalSize(GlobalHandle(p->szFile)));
    EXPECT_EQ(1u, GlobalSize(GlobalHandle(p->szIconFile)));

    ITEM* s = p->lpNext;
    ASSERT_NE((ITEM*)NULL, s);
    EXPECT_EQ(-1, s->nIconIndex);
    EXPECT_EQ(-1, s->nIconSize) << "a spacer's size is -1 whatever was passed";
    EXPECT_EQ((HGLOBAL)NULL, s->face.hBits);
    EXPECT_EQ(2, CountItems());
    EXPECT_EQ(s, GetLastItem());
}

TEST_F(StoreTest, IconSizeOutsideRangeTakesTheSetting)
{
    Settings.nDxpIcon = 24;
    struct Case { int given, stored; } cases[] = { { 33, 24 }, { -5, 24 }, { 0, 0 }, { 32, 32 }, { 16, 16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_EQ(0, AddProgram(exe, "", c.given));
        EXPECT_EQ(c.stored, GetLastItem()->nIconSize);
    }
    ASSERT_EQ(0, AddAddIn("C:\\addins\\clock.kpx"));
    EXPECT_EQ(24, GetLastItem()->nIconSize) << "an add-in keeps the size given";
    ASSERT_EQ(0, AddItem("C:\\addins\\big.kpx", "", "", "", "", 0, 0, 0, NULL, 1, 50, 0));
    EXPECT_EQ(50, GetLastItem()->nIconSize);
}

TEST_F(StoreTest, RefusalsChangeNothing)
{
    // No face can be had: an empty file with an icon index, a missing file.
    EXPECT_EQ(1, AddItem("", "", "", "", "", 0, 0, 0, NULL, 0, 32, 0));
    EXPECT_EQ(1, AddProgram("C:\\no\\such\\file.zvnoassoc"));
    EXPECT_EQ(0, CountItems());
    EXPECT_EQ(&CurrentSectionData()->aItems[0], GetFreeItem());
    EXPECT_EQ(0u, GetFreeItem()->dwFlags);

    // An add-in must be a .kpx module.
    EXPECT_EQ(1, AddAddIn("C:\\addins\\clock.dll"));
    EXPECT_EQ(0, CountItems());

    // The 65th item.
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(0, AddSpacer()) << i;
    std::vector<int> before = Order();
    EXPECT_EQ(1, AddSpacer());
    EXPECT_EQ(64, CountItems());
    EXPECT_EQ(before, Order());
    EXPECT_EQ((ITEM*)NULL, GetFreeItem());
}

TEST_F(StoreTest, ItemsReadBackKeepTheirPlaceWithoutAnIcon)
{
    const char* away = "Q:\\away\\tool.exe";
    EXPECT_EQ(1, AddProgram(away)) << "a new item needs its icon";
    ASSERT_EQ(0, AddLoadedItem(away, "-p", "Q:\\", "", "Tool", 0, 0, 0, 0, 24, 0));
    ITEM* p = GetFirstItem();
    EXPECT_STREQ(away, p->szFile);
    EXPECT_EQ(IF_INUSE | IF_FACESTALE, p->dwFlags) << "captured again when its button is made";
    EXPECT_EQ((HGLOBAL)NULL, p->face.hBits);
    EXPECT_EQ(24, p->nIconSize);
    // Nothing to keep: an empty line is still refused, a spacer still added.
    EXPECT_EQ(1, AddLoadedItem("", "", "", "", "", 0, 0, 0, 0, 32, 0));
    EXPECT_EQ(0, AddLoadedItem("", "", "", "", "", -1, 0, 0, 0, -1, 0));
    EXPECT_EQ(2, CountItems());
}

TEST_F(StoreTest, AddInNamesClashAcrossFoldersAndCase)
{
    ASSERT_EQ(0, AddAddIn("C:\\one\\clock.kpx"));
    WatchMessageBoxes();
    EXPECT_EQ(1, AddAddIn("D:\\two\\CLOCK.KPX"));
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(1, seen.count);
    char sz[256];
    LoadStringA(App.hModule, IDS_ADDIN_DUPLICATE, sz, sizeof(sz));
    EXPECT_EQ(sz, seen.text);
    EXPECT_EQ("KOV Pellik for Windows", seen.caption);
    EXPECT_EQ(1, CountItems());

    EXPECT_EQ(0, AddAddIn("C:\\one\\clockwork.kpx")) << "another name is another add-in";
    Settings.wCurrentSection = 2;
    EXPECT_EQ(0, AddAddIn("D:\\two\\CLOCK.KPX")) << "another section may have it";
}

TEST_F(StoreTest, TextsThatCannotBeStoredAreRefusedWithAMessage)
{
    std::string fits(255, 'a'), tooLong(256, 'a');
    struct Case { const char* param; const char* com; UINT message; } cases[] = {
        { "", "a, b", IDS_ITEM_COMMA },
        { "x,y", "", IDS_ITEM_COMMA },
        { "", tooLong.c_str(), IDS_ITEM_TOO_LONG },
        { fits.c_str(), fits.c_str(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WatchMessageBoxes();
        int r = AddItem(exe.c_str(), c.param, "", "", c.com, 0, 0, 0, NULL, 0, 32, 0);
        SeenBox seen = TakeSeenMessageBoxes();
        EXPECT_EQ(c.message ? 1 : 0, r);
        EXPECT_EQ(c.message ? 1 : 0, seen.count);
        if (c.message) {
            char sz[256];
            LoadStringA(App.hModule, c.message, sz, sizeof(sz));
            EXPECT_EQ(sz, seen.text);
        }
    }
    EXPECT_EQ(1, CountItems());
    // The history is never written to the file: a comma is fine there.
    EXPECT_EQ(0, AddHistoryItem(exe.c_str(), "a,b"));
}

TEST_F(StoreTest, DeleteRelinksAndPositionsAreReused)
{
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(0, AddSpacer());
    EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 4 }), Order());
    DeleteItem(2);
    EXPECT_EQ((std::vector<int>{ 0, 1, 3, 4 }), Order());
    ASSERT_EQ(0, AddProgram(exe));
    EXPECT_EQ((std::vector<int>{ 0, 1, 3, 4, 2 }), Order()) << "position 2 reused, at the end";

    DeleteItem(0);
    EXPECT_EQ((std::vector<int>{ 1, 3, 4, 2 }), Order());
    EXPECT_EQ((ITEM*)NULL, GetFirstItem()->lpPrev);
    DeleteItem(2);
    EXPECT_EQ((std::vector<int>{ 1, 3, 4 }), Order());
    EXPECT_EQ((ITEM*)NULL, GetLastItem()->lpNext);
    RemoveOldestItem();
    EXPECT_EQ((std::vector<int>{ 3, 4 }), Order());

    ITEM* p = GetItem(2);
    EXPECT_EQ(0u, p->dwFlags);
    EXPECT_EQ((LPSTR)NULL, p->szFile) << "a released record holds no strings";
    EXPECT_EQ((HGLOBAL)NULL, p->face.hBits);

    DeleteAllItems();
    EXPECT_EQ((ITEM*)NULL, GetFirstItem());
    ASSERT_EQ(0, AddSpacer());
    DeleteItem(GetItemIndex(GetFirstItem()));
    EXPECT_EQ((ITEM*)NULL, GetFirstItem()) << "deleting the only item empties the section";
}

TEST_F(StoreTest, MoveItemReordersLinks)
{
    ASSERT_EQ(0, AddSpacer());
    MoveItem(NULL, GetItem(0));
    EXPECT_EQ((std::vector<int>{ 0 }), Order()) << "the only record stays";
    for (int i = 1; i < 4; i++)
        ASSERT_EQ(0, AddSpacer());
    MoveItem(GetItem(2), GetItem(0));
    EXPECT_EQ((std::vector<int>{ 1, 2, 0, 3 }), Order());
    MoveItem(NULL, GetItem(3));
    EXPECT_EQ((std::vector<int>{ 3, 1, 2, 0 }), Order());
    MoveItem(GetItem(0), GetItem(3));
    EXPECT_EQ((std::vector<int>{ 1, 2, 0, 3 }), Order());
}

TEST_F(StoreTest, DropItemByHeight)
{
    struct Case { WORD index; int y; int result; std::vector<int> order; } cases[] = {
        { 1, 71, 0, { 0, 1, 2, 3 } },    // within its own rectangle (top)
        { 1, 107, 0, { 0, 1, 2, 3 } },   // ... and bottom edge
        { 0, 150, 1, { 1, 2, 3, 0 } },   // below the last top
        { 0, 110, 1, { 1, 2, 0, 3 } },   // below the third button's top
        { 3, 80, 1, { 0, 1, 3, 2 } },    // above: before the first top below y
        { 3, 35, 1, { 3, 0, 1, 2 } },    // at the first button's top: first
        { 2, 10, 1, { 2, 0, 1, 3 } },    // above everything: first
        { 1, 36, 1, { 0, 1, 2, 3 } },    // above it, but nothing to pass: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.index << " to " << c.y);
        ResetItemStore();
        for (int i = 0; i < 4; i++) {
            ASSERT_EQ(0, AddSpacer());
            SetRect(&GetItem(i)->rcItem, 0, 35 + 36 * i, 41, 35 + 36 * i + 36);
        }
        EXPECT_EQ(c.result, DropItem(c.index, c.y));
        EXPECT_EQ(c.order, Order());
    }
    ResetItemStore();
    ASSERT_EQ(0, AddSpacer());
    SetRect(&GetItem(0)->rcItem, 0, 35, 41, 71);
    EXPECT_EQ(0, DropItem(0, 300)) << "the only item";
}

TEST_F(StoreTest, CopyItemAppendsAnEqualItem)
{
    ASSERT_EQ(0, AddItem(exe.c_str(), "-p", "C:\\", "", "Bar", 0, 2, 1, NULL, 0, 20, 1));
    ASSERT_EQ(0, AddSpacer());
    ASSERT_EQ(0, CopyItem(0));
    ITEM* a = GetItem(0);
    ITEM* c = GetLastItem();
    ASSERT_NE(a, c);
    EXPECT_EQ(2, GetItemIndex(c));
    EXPECT_STREQ(a->szFile, c->szFile);
    EXPECT_NE(a->szFile, c->szFile) << "the copy owns its strings";
    EXPECT_STREQ(a->szParam, c->szParam);
    EXPECT_STREQ(a->szCom, c->szCom);
    EXPECT_EQ(a->wShow, c->wShow);
    EXPECT_EQ(a->dwFlags, c->dwFlags);
    EXPECT_EQ(a->nIconSize, c->nIconSize);
    EXPECT_EQ(a->fSeparate, c->fSeparate);
    ASSERT_EQ(0, CopyItem(1));
    EXPECT_EQ(-1, GetLastItem()->nIconIndex);
}

TEST_F(StoreTest, SetIconSizeSkipsTasksAndRestoresTheSection)
{
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        Settings.wCurrentSection = s;
        ASSERT_EQ(0, AddProgram(s == ZV_HISTORY_SECTION ? exe : exe, "", 32));
        ASSERT_EQ(0, AddSpacer());
    }
    Settings.wCurrentSection = 0;
    ASSERT_EQ(0, AddAddIn("C:\\a\\fixed.kpx"));
    ASSERT_EQ(0, AddAddIn("C:\\a\\sizable.kpx"));
    GetLastItem()->addin.dwFlags = 2;
    Settings.wCurrentSection = 3;

    SetIconSize(16, FALSE);
    EXPECT_EQ(32, Sections[0].lpHead->nIconSize);
    SetIconSize(40, TRUE);     // limited to 32
    SetIconSize(16, TRUE);
    EXPECT_EQ(3, Settings.wCurrentSection);
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ(s == ZV_TASK_SECTION ? 32 : 16, Sections[s].lpHead->nIconSize);
        EXPECT_EQ(-1, Sections[s].lpHead->lpNext->nIconSize);
    }
    Settings.wCurrentSection = 0;
    EXPECT_EQ(16, GetLastItem()->nIconSize);
    EXPECT_EQ(32, GetLastItem()->lpPrev->nIconSize) << "an add-in of fixed size stays 32";
}

LRESULT CALLBACK CountRebuilds(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDM_REBUILD)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, GetWindowLongPtrA(hwnd, GWLP_USERDATA) + 1);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(StoreTest, HistoryRules)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountRebuilds;
    wc.hInstance = App.hInstance;
    wc.lpszClassName = "ZvRebuildCounter";
    RegisterClassA(&wc);
    App.hwndBar = CreateWindowA("ZvRebuildCounter", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, App.hInstance, NULL);
    auto rebuilds = [] { PumpFor(20); return (int)GetWindowLongPtrA(App.hwndBar, GWLP_USERDATA); };

    Settings.wCurrentSection = 1;
    EXPECT_EQ(0, AddHistoryItem(exe.c_str(), ""));
    EXPECT_EQ(1, AddHistoryItem(exe.c_str(), "")) << "the same program twice: one entry";
    EXPECT_EQ(0, AddHistoryItem(probe.c_str(), ""));
    EXPECT_EQ(0, AddHistoryItem(exe.c_str(), ""));
    EXPECT_EQ(3, CountHistory()) << "A B A: three";
    EXPECT_EQ(1, Settings.wCurrentSection);
    EXPECT_EQ(0, rebuilds()) << "no rebuild while the history is not shown";

    char sz[600] = "unchanged";
    GetHistoryTitle(0, sz, sizeof(sz));
    EXPECT_EQ(exe + " ", sz) << "oldest first, with the trailing blank";
    GetHistoryTitle(1, sz, sizeof(sz));
    EXPECT_EQ(probe + " ", sz);
    snprintf(sz, sizeof(sz), "unchanged");
    GetHistoryTitle(3, sz, sizeof(sz));
    EXPECT_STREQ("unchanged", sz);
    AddHistoryItem(probe.c_str(), "-a file");
    GetHistoryTitle(3, sz, sizeof(sz));
    EXPECT_EQ(probe + " -a file", sz);

    // Ten at most: the oldest go first.
    Settings.wCurrentSection = ZV_HISTORY_SECTION;
    for (int i = 0; i < 12; i++)
        AddHistoryItem((i % 2 ? exe : probe).c_str(), "");
    EXPECT_EQ(10, CountItems());
    EXPECT_EQ(11, rebuilds()) << "one rebuild per entry added; the first repeated the newest";
    GetHistoryTitle(9, sz, sizeof(sz));
    EXPECT_EQ(exe + " ", sz) << "the newest is last";

    Settings.nMaxHistory = 0;
    AddHistoryItem(probe.c_str(), "");
    EXPECT_EQ(0, CountHistory()) << "MaxHistory 0 keeps the history empty";
    EXPECT_EQ(ZV_HISTORY_SECTION, Settings.wCurrentSection);
}

} // namespace
