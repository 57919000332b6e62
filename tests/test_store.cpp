// The item store on its own: no resource module, no window. Adding and refusing, list order,
// deleting, moving, dropping, copying within and across sections, icon sizes and the
// history, each operation naming its section.
#include <gtest/gtest.h>
#include "core/core.h"
#include "items/items.h"
#include "testutil.h"
#include <string>
#include <vector>

namespace {

// Windows this thread has: the store must never make one.
BOOL CALLBACK CountWindow(HWND, LPARAM lParam)
{
    ++*(int*)lParam;
    return TRUE;
}

int ThreadWindows()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, (LPARAM)&n);
    return n;
}

// What the store was told to release, as (section, position).
std::vector<std::pair<WORD, WORD>> g_released;

void RecordRelease(const ITEM* lpItem)
{
    g_released.push_back({ GetItemSection(lpItem), GetItemIndex(lpItem) });
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faces are drawn on a blank of our own: no resource module is loaded.
        ResetAppState();
        ResetSettings();
        App.hInstance = GetModuleHandleA(NULL);
        HDC hdc = GetDC(NULL);
        App.hbmIconFace = CreateCompatibleBitmap(hdc, 32, 32);
        ReleaseDC(NULL, hdc);
        ASSERT_NE((HBITMAP)NULL, App.hbmIconFace);
        ResetItemStore();
        g_released.clear();
        exe = BinDir() + "\\ZORUVU.EXE";
        probe = "C:\\windows\\notepad.exe";    // another program with an icon
        windowsBefore = ThreadWindows();
        WatchMessageBoxes();
    }
    void TearDown() override
    {
        EXPECT_EQ(0, TakeSeenMessageBoxes().count) << "the store shows no message";
        EXPECT_EQ(0, beeps.Count()) << "the store makes no sound";
        EXPECT_EQ(windowsBefore, ThreadWindows()) << "the store makes no window";
        SetItemReleaseProc(NULL);
        ResetItemStore();
        DeleteObject(App.hbmIconFace);
        ResetAppState();
        ResetSettings();
    }

    ZVSTATUS AddProgram(WORD s, const std::string& file, const char* com = "", int size = 32)
    {
        ITEMDEF def = ProgramDef(file.c_str(), com, size);
        return AddItem(s, &def);
    }
    ZVSTATUS AddSpacer(WORD s)
    {
        ITEMDEF def = SpacerDef();
        return AddItem(s, &def);
    }
    ZVSTATUS AddAddIn(WORD s, const char* path, int size = 24)
    {
        ITEMDEF def = AddInDef(path, size);
        return AddItem(s, &def);
    }

    BeepCounter beeps;
    std::string exe, probe;
    int windowsBefore = 0;
};

TEST_F(StoreTest, AddsProgramsAndSpacersWithTheirFields)
{
    ITEMDEF def = ProgramDef(exe.c_str(), "The bar", 20);
    def.texts.szParam = "-x";
    def.texts.szDir = "C:\\";
    def.wShow = 3;
    def.fAutoStart = TRUE;
    def.fSeparate = 1;
    ASSERT_EQ(ZV_OK, AddItem(2, &def));
    ASSERT_EQ(ZV_OK, AddSpacer(2));
    EXPECT_EQ((ITEM*)NULL, GetFirstItem(0)) << "only the section named";
    ITEM* p = GetFirstItem(2);
    ASSERT_NE((ITEM*)NULL, p);
    EXPECT_EQ(2, GetItemSection(p));
    EXPECT_EQ(exe, p->texts.szFile);
    EXPECT_STREQ("-x", p->texts.szParam);
    EXPECT_STREQ("C:\\", p->texts.szDir);
    EXPECT_STREQ("", p->texts.szIconFile);
    EXPECT_STREQ("The bar", p->texts.szCom);
    EXPECT_EQ(3, p->wShow);
    EXPECT_EQ(IF_INUSE | IF_AUTOSTART, p->dwFlags);
    EXPECT_EQ(20, p->nIconSize);
    EXPECT_EQ(1u, p->fSeparate);
    EXPECT_NE((HGLOBAL)NULL, p->face.hBits) << "an item gets its face when added";
    // Each string is a block of its own, length + 1 bytes.
    EXPECT_EQ(exe.size() + 1, GlobalSize(GlobalHandle(p->texts.szFile)));
    EXPECT_EQ(1u, GlobalSize(GlobalHandle(p->texts.szIconFile)));

    ITEM* s = p->lpNext;
    ASSERT_NE((ITEM*)NULL, s);
    EXPECT_EQ(-1, s->nIconIndex);
    EXPECT_EQ(-1, s->nIconSize) << "a spacer's size is -1 whatever was passed";
    EXPECT_EQ((HGLOBAL)NULL, s->face.hBits);
    EXPECT_EQ(2, CountItems(2));
    EXPECT_EQ(s, GetLastItem(2));

    // Read back as AddItem takes it: a copy through GetItemDef is equal.
    ITEMDEF back;
    GetItemDef(p, &back);
    EXPECT_STREQ("-x", back.texts.szParam);
    EXPECT_TRUE(back.fAutoStart);
    EXPECT_FALSE(back.fAddIn);
    EXPECT_EQ(20, back.nIconSize);
    EXPECT_EQ((HWND)NULL, back.hwndTarget);
}

TEST_F(StoreTest, IconSizeOutsideRangeTakesTheSetting)
{
    Settings.nDxpIcon = 24;
    struct Case { int given, stored; } cases[] = { { 33, 24 }, { -5, 24 }, { 0, 0 }, { 32, 32 }, { 16, 16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_EQ(ZV_OK, AddProgram(1, exe, "", c.given));
        EXPECT_EQ(c.stored, GetLastItem(1)->nIconSize);
    }
    ASSERT_EQ(ZV_OK, AddAddIn(1, "C:\\addins\\clock.kpx", 24));
    EXPECT_EQ(24, GetLastItem(1)->nIconSize) << "an add-in keeps the size given";
    ASSERT_EQ(ZV_OK, AddAddIn(1, "C:\\addins\\big.kpx", 50));
    EXPECT_EQ(50, GetLastItem(1)->nIconSize);
}

// Every refusal says why and changes nothing: not the list, not the free record.
TEST_F(StoreTest, RefusalsSayWhyAndChangeNothing)
{
    std::string tooLong(256, 'a');
    ASSERT_EQ(ZV_OK, AddAddIn(0, "C:\\one\\clock.kpx"));
    ASSERT_EQ(ZV_OK, AddProgram(ZV_HISTORY_SECTION, exe));
    struct Case {
        const char* what;
        WORD section;
        ITEMDEF def;
        ZVSTATUS status;
    } cases[] = {
        { "empty file with an icon index", 0, ProgramDef(""), ZV_NO_ICON },
        { "a file with no icon", 0, ProgramDef("C:\\no\\such\\file.zvnoassoc"), ZV_NO_ICON },
        { "an add-in that is not a .kpx", 0, AddInDef("C:\\addins\\clock.dll"), ZV_NOT_ADDIN_FILE },
        { "the same add-in from another folder", 0, AddInDef("D:\\two\\CLOCK.KPX"), ZV_ADDIN_CLASH },
        { "a comma in the comment", 0, ProgramDef(exe.c_str(), "a, b"), ZV_TEXT_COMMA },
        { "a text over 255 characters", 3, ProgramDef(exe.c_str(), tooLong.c_str()), ZV_TEXT_TOO_LONG },
        { "the newest history entry again", ZV_HISTORY_SECTION, ProgramDef(exe.c_str()), ZV_HISTORY_REPEAT },
        { "no such section", ZV_SECTIONS, ProgramDef(exe.c_str()), ZV_NO_ITEM },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> before = ItemOrder(c.section);
        ITEM* lpFree = GetFreeItem(c.section);
        EXPECT_EQ(c.status, AddItem(c.section, &c.def));
        EXPECT_EQ(before, ItemOrder(c.section));
        if (lpFree != NULL) {
            EXPECT_EQ(lpFree, GetFreeItem(c.section));
            EXPECT_EQ(0u, lpFree->dwFlags);
            EXPECT_EQ((HGLOBAL)NULL, lpFree->face.hBits);
        }
    }

    // The 65th item.
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(ZV_OK, AddSpacer(2)) << i;
    std::vector<int> before = ItemOrder(2);
    EXPECT_EQ(ZV_SECTION_FULL, AddSpacer(2));
    EXPECT_EQ(64, CountItems(2));
    EXPECT_EQ(before, ItemOrder(2));
    EXPECT_EQ((ITEM*)NULL, GetFreeItem(2));
}

TEST_F(StoreTest, ItemsReadBackKeepTheirPlaceWithoutAnIcon)
{
    const char* away = "Q:\\away\\tool.exe";
    EXPECT_EQ(ZV_NO_ICON, AddProgram(0, away)) << "a new item needs its icon";
    ITEMDEF def = ProgramDef(away, "Tool", 24);
    def.texts.szParam = "-p";
    def.texts.szDir = "Q:\\";
    ASSERT_EQ(ZV_OK, AddLoadedItem(0, &def));
    ITEM* p = GetFirstItem(0);
    EXPECT_STREQ(away, p->texts.szFile);
    EXPECT_EQ(IF_INUSE | IF_FACESTALE, p->dwFlags) << "captured again when its button is made";
    EXPECT_EQ((HGLOBAL)NULL, p->face.hBits);
    EXPECT_EQ(24, p->nIconSize);
    // Nothing to keep: an empty line is still refused, a spacer still added.
    ITEMDEF empty = ProgramDef("");
    EXPECT_EQ(ZV_NO_ICON, AddLoadedItem(0, &empty));
    ITEMDEF spacer = SpacerDef();
    EXPECT_EQ(ZV_OK, AddLoadedItem(0, &spacer));
    EXPECT_EQ(2, CountItems(0));
}

TEST_F(StoreTest, AddInNamesClashWithinASectionOnly)
{
    ASSERT_EQ(ZV_OK, AddAddIn(0, "C:\\one\\clock.kpx"));
    EXPECT_EQ(ZV_ADDIN_CLASH, AddAddIn(0, "D:\\two\\CLOCK.KPX"));
    EXPECT_EQ(ZV_OK, AddAddIn(0, "C:\\one\\clockwork.kpx")) << "another name is another add-in";
    EXPECT_EQ(ZV_OK, AddAddIn(2, "D:\\two\\CLOCK.KPX")) << "another section may have it";
    EXPECT_EQ(2, CountItems(0));
    EXPECT_EQ(1, CountItems(2));
}

TEST_F(StoreTest, TextsThatCannotBeStoredAreRefusedInUserSectionsOnly)
{
    std::string fits(255, 'a'), tooLong(256, 'a');
    struct Case { const char* param; const char* com; ZVSTATUS status; } cases[] = {
        { "", "a, b", ZV_TEXT_COMMA },
        { "x,y", "", ZV_TEXT_COMMA },
        { "", tooLong.c_str(), ZV_TEXT_TOO_LONG },
        { tooLong.c_str(), "a,b", ZV_TEXT_TOO_LONG },     // the length is told first
        { fits.c_str(), fits.c_str(), ZV_OK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ITEMDEF def = ProgramDef(exe.c_str(), c.com);
        def.texts.szParam = c.param;
        EXPECT_EQ(c.status, CheckStorableTexts(&def.texts));
        EXPECT_EQ(c.status, AddItem(1, &def));
    }
    EXPECT_EQ(1, CountItems(1));
    // The history is never written to the file: a comma is fine there.
    EXPECT_EQ(ZV_OK, AddHistoryItem(exe.c_str(), "a,b"));
}

TEST_F(StoreTest, DeleteRelinksAndPositionsAreReused)
{
    SetItemReleaseProc(RecordRelease);
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(ZV_OK, AddSpacer(3));
    EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 4 }), ItemOrder(3));
    DeleteItem(3, 2);
    EXPECT_EQ((std::vector<int>{ 0, 1, 3, 4 }), ItemOrder(3));
    ASSERT_EQ(ZV_OK, AddProgram(3, exe));
    EXPECT_EQ((std::vector<int>{ 0, 1, 3, 4, 2 }), ItemOrder(3)) << "position 2 reused, at the end";

    DeleteItem(3, 0);
    EXPECT_EQ((std::vector<int>{ 1, 3, 4, 2 }), ItemOrder(3));
    EXPECT_EQ((ITEM*)NULL, GetFirstItem(3)->lpPrev);
    DeleteItem(3, 2);
    EXPECT_EQ((std::vector<int>{ 1, 3, 4 }), ItemOrder(3));
    EXPECT_EQ((ITEM*)NULL, GetLastItem(3)->lpNext);
    RemoveOldestItem(3);
    EXPECT_EQ((std::vector<int>{ 3, 4 }), ItemOrder(3));
    DeleteItem(3, 2);
    EXPECT_EQ((std::vector<int>{ 3, 4 }), ItemOrder(3)) << "a free position: nothing to delete";

    ITEM* p = GetItem(3, 2);
    EXPECT_EQ(0u, p->dwFlags);
    EXPECT_EQ((LPCSTR)NULL, p->texts.szFile) << "a released record holds no strings";
    EXPECT_EQ((HGLOBAL)NULL, p->face.hBits);
    EXPECT_EQ((ITEM*)NULL, GetUsedItem(3, 2));

    DeleteAllItems(3);
    EXPECT_EQ((ITEM*)NULL, GetFirstItem(3));
    ASSERT_EQ(ZV_OK, AddSpacer(3));
    DeleteItem(3, GetItemIndex(GetFirstItem(3)));
    EXPECT_EQ((ITEM*)NULL, GetFirstItem(3)) << "deleting the only item empties the section";

    // Told of every record released, with its own section and position.
    std::vector<std::pair<WORD, WORD>> expected = {
        { 3, 2 }, { 3, 0 }, { 3, 2 }, { 3, 1 }, { 3, 3 }, { 3, 4 }, { 3, 0 },
    };
    EXPECT_EQ(expected, g_released);
}

TEST_F(StoreTest, MoveItemReordersLinks)
{
    ASSERT_EQ(ZV_OK, AddSpacer(1));
    MoveItem(NULL, GetItem(1, 0));
    EXPECT_EQ((std::vector<int>{ 0 }), ItemOrder(1)) << "the only record stays";
    for (int i = 1; i < 4; i++)
        ASSERT_EQ(ZV_OK, AddSpacer(1));
    MoveItem(GetItem(1, 2), GetItem(1, 0));
    EXPECT_EQ((std::vector<int>{ 1, 2, 0, 3 }), ItemOrder(1));
    MoveItem(NULL, GetItem(1, 3));
    EXPECT_EQ((std::vector<int>{ 3, 1, 2, 0 }), ItemOrder(1));
    MoveItem(GetItem(1, 0), GetItem(1, 3));
    EXPECT_EQ((std::vector<int>{ 1, 2, 0, 3 }), ItemOrder(1));
}

TEST_F(StoreTest, DropItemByHeight)
{
    // Four 37-pixel buttons from y 35, sharing a row: tops 35, 71, 107, 143.
    RECT rects[ZV_SECTION_ITEMS] = {};
    for (int i = 0; i < 4; i++)
        SetRect(&rects[i], 1, 35 + 36 * i, 38, 35 + 36 * i + 37);
    struct Case { WORD index; int y; BOOL handled; std::vector<int> order; } cases[] = {
        { 1, 71, FALSE, { 0, 1, 2, 3 } },    // within its own rectangle (top)
        { 1, 108, FALSE, { 0, 1, 2, 3 } },   // ... and bottom edge
        { 0, 150, TRUE, { 1, 2, 3, 0 } },    // below the last top
        { 0, 110, TRUE, { 1, 2, 0, 3 } },    // below the third button's top
        { 3, 80, TRUE, { 0, 1, 3, 2 } },     // above: before the first top below y
        { 3, 35, TRUE, { 3, 0, 1, 2 } },     // at the first button's top: first
        { 1, 35, TRUE, { 1, 0, 2, 3 } },     // the second, at the first button's top: first
        { 2, 10, TRUE, { 2, 0, 1, 3 } },     // above everything: first
        { 1, 36, TRUE, { 0, 1, 2, 3 } },     // above it, but nothing to pass: no change
        { 0, 35, FALSE, { 0, 1, 2, 3 } },    // the first, on its own top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.index << " to " << c.y);
        ResetItemStore();
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(ZV_OK, AddSpacer(2));
        EXPECT_EQ(c.handled, DropItem(2, c.index, c.y, rects));
        EXPECT_EQ(c.order, ItemOrder(2));
    }
    ResetItemStore();
    ASSERT_EQ(ZV_OK, AddSpacer(2));
    EXPECT_FALSE(DropItem(2, 0, 300, rects)) << "the only item";
    EXPECT_FALSE(DropItem(2, 5, 300, rects)) << "no item there";
}

TEST_F(StoreTest, CopyItemAppendsAnEqualItemToTheSectionNamed)
{
    ITEMDEF def = ProgramDef(exe.c_str(), "Bar", 20);
    def.texts.szParam = "-p";
    def.texts.szDir = "C:\\";
    def.wShow = 2;
    def.fAutoStart = TRUE;
    def.fSeparate = 1;
    ASSERT_EQ(ZV_OK, AddItem(0, &def));
    ASSERT_EQ(ZV_OK, AddSpacer(0));
    ASSERT_EQ(ZV_OK, AddSpacer(3));
    struct Case { WORD to; int position; } cases[] = { { 0, 2 }, { 3, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_EQ(ZV_OK, CopyItem(0, 0, c.to));
        ITEM* a = GetItem(0, 0);
        ITEM* copy = GetLastItem(c.to);
        ASSERT_NE(a, copy);
        EXPECT_EQ(c.position, GetItemIndex(copy));
        EXPECT_STREQ(a->texts.szFile, copy->texts.szFile);
        EXPECT_NE(a->texts.szFile, copy->texts.szFile) << "the copy owns its strings";
        EXPECT_STREQ(a->texts.szParam, copy->texts.szParam);
        EXPECT_STREQ(a->texts.szCom, copy->texts.szCom);
        EXPECT_STREQ(a->texts.szDir, copy->texts.szDir);
        EXPECT_EQ(a->wShow, copy->wShow);
        EXPECT_EQ(a->dwFlags, copy->dwFlags);
        EXPECT_EQ(a->nIconSize, copy->nIconSize);
        EXPECT_EQ(a->fSeparate, copy->fSeparate);
    }
    ASSERT_EQ(ZV_OK, CopyItem(0, 1, 1));
    EXPECT_EQ(-1, GetLastItem(1)->nIconIndex);
    EXPECT_EQ(ZV_NO_ITEM, CopyItem(0, 9, 1));

    // An add-in copied where its name is taken: refused, both sections as they were.
    ASSERT_EQ(ZV_OK, AddAddIn(0, "C:\\a\\clock.kpx"));
    ASSERT_EQ(ZV_OK, AddAddIn(1, "C:\\b\\clock.kpx"));
    std::vector<int> from = ItemOrder(0), to = ItemOrder(1);
    EXPECT_EQ(ZV_ADDIN_CLASH, CopyItem(0, GetItemIndex(GetLastItem(0)), 1));
    EXPECT_EQ(from, ItemOrder(0));
    EXPECT_EQ(to, ItemOrder(1));
}

TEST_F(StoreTest, SetIconSizeSkipsTasks)
{
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        ASSERT_EQ(ZV_OK, AddProgram(s, exe, "", 32));
        ASSERT_EQ(ZV_OK, AddSpacer(s));
    }
    ASSERT_EQ(ZV_OK, AddAddIn(0, "C:\\a\\fixed.kpx"));
    ASSERT_EQ(ZV_OK, AddAddIn(0, "C:\\a\\sizable.kpx"));
    GetLastItem(0)->addin.dwFlags = 2;
    Settings.wCurrentSection = 3;

    SetIconSize(16, FALSE);
    EXPECT_EQ(32, GetFirstItem(0)->nIconSize);
    SetIconSize(40, TRUE);     // limited to 32
    SetIconSize(16, TRUE);
    EXPECT_EQ(3, Settings.wCurrentSection) << "the section shown stays";
    for (WORD s = 0; s < ZV_SECTIONS; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ(s == ZV_TASK_SECTION ? 32 : 16, GetFirstItem(s)->nIconSize);
        EXPECT_EQ(-1, GetFirstItem(s)->lpNext->nIconSize);
    }
    EXPECT_EQ(16, GetLastItem(0)->nIconSize);
    EXPECT_EQ(32, GetLastItem(0)->lpPrev->nIconSize) << "an add-in of fixed size stays 32";
}

TEST_F(StoreTest, HistoryRules)
{
    Settings.wCurrentSection = 1;
    EXPECT_EQ(ZV_OK, AddHistoryItem(exe.c_str(), ""));
    EXPECT_EQ(ZV_HISTORY_REPEAT, AddHistoryItem(exe.c_str(), "")) << "the same program twice: one entry";
    EXPECT_EQ(ZV_OK, AddHistoryItem(probe.c_str(), ""));
    EXPECT_EQ(ZV_OK, AddHistoryItem(exe.c_str(), ""));
    EXPECT_EQ(3, CountHistory()) << "A B A: three";
    EXPECT_EQ(3, CountItems(ZV_HISTORY_SECTION));
    EXPECT_EQ(0, CountItems(1));
    EXPECT_EQ(1, Settings.wCurrentSection);
    EXPECT_EQ(ZV_NO_ICON, AddHistoryItem("C:\\no\\such\\program.exe", ""));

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
    for (int i = 0; i < 12; i++)
        AddHistoryItem((i % 2 ? exe : probe).c_str(), "");
    EXPECT_EQ(10, CountHistory());
    GetHistoryTitle(9, sz, sizeof(sz));
    EXPECT_EQ(exe + " ", sz) << "the newest is last";

    Settings.nMaxHistory = 0;
    EXPECT_EQ(ZV_OK, AddHistoryItem(probe.c_str(), ""));
    EXPECT_EQ(0, CountHistory()) << "MaxHistory 0 keeps the history empty";
}

} // namespace
