// The item store on its own: no resource module, no window, no face service (a stand-in makes
// the faces). Adding and refusing, changing an item, list order, deleting, moving, copying
// within and across sections, icon sizes and the history, each operation naming its section.
#include <gtest/gtest.h>
#include "model/settings/settings.h"
#include "model/items/items.h"
#include "testmodel.h"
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

void RecordRelease(ITEM* lpItem)
{
    g_released.push_back({ GetItemSection(lpItem), GetItemIndex(lpItem) });
}

// The face service's stand-in: a face of its own for every file but those with no icon (none
// named, none such, a drive that is away), and the definitions it was asked for.
std::vector<std::string> g_faceFiles;

ZVSTATUS StandInFace(const ITEMDEF* lpDef, FACE* lpFace)
{
    std::string file = ItemText(lpDef->texts.szIconFile)[0] != '\0' ? lpDef->texts.szIconFile
                                                                      : ItemText(lpDef->texts.szFile);
    g_faceFiles.push_back(file);
    if (file.empty() || file.find("\\no\\such\\") != std::string::npos || file.rfind("Q:", 0) == 0)
        return ZV_NO_ICON;
    if (!AllocFaceBits(lpFace, 32 * 32 * 4))
        return ZV_NO_MEMORY;
    lpFace->nWidth = lpFace->nHeight = 32;
    lpFace->nPlanes = 1;
    lpFace->nBitsPixel = 32;
    return ZV_OK;
}

// Fails every allocation of an item block from the nth on (0: none fails), counting them.
int g_nAllocs, g_nFailFrom;

HGLOBAL WINAPI CountedAlloc(UINT uFlags, SIZE_T cb)
{
    if (g_nFailFrom > 0 && ++g_nAllocs >= g_nFailFrom)
        return NULL;
    return GlobalAlloc(uFlags, cb);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        SetItemFaceProc(StandInFace);
        ResetItemStore();
        g_released.clear();
        g_faceFiles.clear();
        exe = BinDir() + "\\ZORUVU.EXE";
        probe = "C:\\windows\\notepad.exe";    // another program with an icon
        windowsBefore = ThreadWindows();
    }
    // The store links nothing that beeps or tells the user (the test program has only the
    // pure and model layers); it makes no window either, not even a message box.
    void TearDown() override
    {
        EXPECT_EQ(windowsBefore, ThreadWindows()) << "the store makes no window";
        SetItemReleaseProc(NULL);
        ResetItemStore();
        SetItemFaceProc(NULL);
        g_lpfnItemAlloc = GlobalAlloc;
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
    std::string tooLong(ZV_FIELD_MAX + 1, 'a');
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
        { "a text over 260 characters", 3, ProgramDef(exe.c_str(), tooLong.c_str()), ZV_TEXT_TOO_LONG },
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
    ASSERT_EQ(ZV_OK, AddLoadedItem(0, &def, TRUE));
    ITEM* p = GetFirstItem(0);
    EXPECT_STREQ(away, p->texts.szFile);
    EXPECT_EQ(IF_INUSE | IF_FACESTALE, p->dwFlags) << "captured again when its button is made";
    EXPECT_EQ((HGLOBAL)NULL, p->face.hBits);
    EXPECT_EQ(24, p->nIconSize);
    // Nothing to keep: an empty line is still refused, a spacer still added.
    ITEMDEF empty = ProgramDef("");
    EXPECT_EQ(ZV_NO_ICON, AddLoadedItem(0, &empty, TRUE));
    ITEMDEF spacer = SpacerDef();
    EXPECT_EQ(ZV_OK, AddLoadedItem(0, &spacer, TRUE));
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
    std::string fits(ZV_FIELD_MAX, 'a'), tooLong(ZV_FIELD_MAX + 1, 'a');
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

// Faces come from the face procedure: asked once per new item that shows an icon (never for a
// spacer or an add-in); without one, or for a line read back into a section not shown, the
// face is left to be captured when the item is shown.
TEST_F(StoreTest, FacesComeFromTheFaceProcedure)
{
    ASSERT_EQ(ZV_OK, AddProgram(0, exe));
    ASSERT_EQ(ZV_OK, AddSpacer(0));
    ASSERT_EQ(ZV_OK, AddAddIn(0, "C:\\addins\\clock.kpx"));
    EXPECT_EQ(std::vector<std::string>{ exe }, g_faceFiles);
    ITEMDEF def = ProgramDef(probe.c_str());
    def.texts.szIconFile = "C:\\icons\\set.dll";
    ASSERT_EQ(ZV_OK, AddLoadedItem(1, &def, TRUE));
    ASSERT_EQ(ZV_OK, AddLoadedItem(2, &def, FALSE));
    EXPECT_EQ((std::vector<std::string>{ exe, "C:\\icons\\set.dll" }), g_faceFiles)
        << "the icon file is asked for, and only for the face now";
    EXPECT_EQ(IF_INUSE, GetFirstItem(1)->dwFlags);
    EXPECT_EQ(IF_INUSE | IF_FACESTALE, GetFirstItem(2)->dwFlags);

    SetItemFaceProc(NULL);
    ASSERT_EQ(ZV_OK, AddProgram(3, "C:\\no\\such\\tool.exe"));
    EXPECT_EQ(IF_INUSE | IF_FACESTALE, GetFirstItem(3)->dwFlags) << "no face service: left stale";
    EXPECT_EQ((HGLOBAL)NULL, GetFirstItem(3)->face.hBits);
}

// The properties dialog's save: the same rules as adding, and a record that stays as it was
// when a block cannot be had, whichever of the five texts that is.
TEST_F(StoreTest, UpdateItemChangesTheRecordOrNothing)
{
    ITEMDEF def = ProgramDef(exe.c_str(), "Before", 20);
    def.texts.szParam = "-old";
    ASSERT_EQ(ZV_OK, AddItem(1, &def));
    ASSERT_EQ(ZV_OK, AddSpacer(1));
    ITEMDEF after = ProgramDef(probe.c_str(), "After", 99);
    after.texts.szDir = "C:\\";
    after.wShow = 2;
    after.fAutoStart = TRUE;
    after.nIconIndex = 1;
    std::string tooLong(ZV_FIELD_MAX + 1, 'a');
    ITEMDEF comma = after, longText = after, noIcon = after;
    comma.texts.szCom = "a, b";
    longText.texts.szParam = tooLong.c_str();
    noIcon.texts.szFile = "";
    struct Case { const char* what; WORD index; const ITEMDEF* def; int failAlloc; ZVSTATUS status; } cases[] = {
        { "a comma", 0, &comma, 0, ZV_TEXT_COMMA },
        { "a text over 260 characters", 0, &longText, 0, ZV_TEXT_TOO_LONG },
        { "an empty file with an icon index", 0, &noIcon, 0, ZV_NO_ICON },
        { "no item there", 9, &after, 0, ZV_NO_ITEM },
        { "the first text's block", 0, &after, 1, ZV_NO_MEMORY },
        { "the last text's block", 0, &after, 5, ZV_NO_MEMORY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_nAllocs = 0;
        g_nFailFrom = c.failAlloc;
        g_lpfnItemAlloc = CountedAlloc;
        EXPECT_EQ(c.status, UpdateItem(1, c.index, c.def));
        g_lpfnItemAlloc = GlobalAlloc;
        ITEM* p = GetUsedItem(1, 0);
        EXPECT_EQ(exe, p->texts.szFile);
        EXPECT_STREQ("-old", p->texts.szParam);
        EXPECT_STREQ("Before", p->texts.szCom);
        EXPECT_EQ(20, p->nIconSize);
        EXPECT_EQ(0, p->nIconIndex);
        EXPECT_EQ(IF_INUSE, p->dwFlags);
    }
    g_nFailFrom = 0;
    ASSERT_EQ(ZV_OK, UpdateItem(1, 0, &after));
    ITEM* p = GetUsedItem(1, 0);
    EXPECT_EQ(probe, p->texts.szFile);
    EXPECT_STREQ("", p->texts.szParam);
    EXPECT_STREQ("C:\\", p->texts.szDir);
    EXPECT_STREQ("After", p->texts.szCom);
    EXPECT_EQ(1, p->nIconIndex);
    EXPECT_EQ(2, p->wShow);
    EXPECT_EQ(Settings.nDxpIcon, p->nIconSize) << "out of range: the setting";
    EXPECT_EQ(IF_INUSE | IF_AUTOSTART | IF_FACESTALE, p->dwFlags) << "its face follows the icon chosen";
    EXPECT_EQ((std::vector<int>{ 0, 1 }), ItemOrder(1)) << "in its place";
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
    // The add-in host says which add-ins take any size.
    static const ITEM* s_lpSizable;
    s_lpSizable = GetLastItem(0);
    SetAddInSizableProc([](const ITEM* p) { return (BOOL)(p == s_lpSizable); });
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
    SetAddInSizableProc(NULL);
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
