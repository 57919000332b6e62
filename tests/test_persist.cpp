// Item lines of ZORUVU.INI: the line format, loading and saving the four user sections and the
// history, and the file's document reading what the profile functions read and leaving every
// line it does not write as it was.
#include <gtest/gtest.h>
#include "app/app.h"
#include "model/items/items.h"
#include "model/persist/persist.h"
#include "pure/inidoc.h"
#include "services/launch/launch.h"
#include "views/dialogs/dialogs.h"
#include "resource.h"
#include "testutil.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- the line format ----------------------------------------------------------------------------

struct LineCase {
    std::string value;
    bool ok;
    std::string file, param, com, dir, iconFile;
    int iconIndex, show;
    BOOL autoStart, addIn;
    int iconSize;
    BOOL separate;
};

const int kDefaultSize = 24;    // what an empty icon size field reads as in these cases

LineCase Refused(const std::string& value)
{
    return { value, false, "", "", "", "", "", 0, 0, FALSE, FALSE, 0, FALSE };
}

std::vector<LineCase> LineCases()
{
    const std::string f255(ZV_FIELD_MAX, 'f'), f256(ZV_FIELD_MAX + 1, 'f');
    const std::string pad254(ZV_FIELD_MAX - 1, ' ');
    // A field is counted in characters: 260 Japanese ones (780 bytes of UTF-8) are held whole.
    std::string ja255, ja256;
    for (int i = 0; i < ZV_FIELD_MAX; i++)
        ja255 += "\xE3\x81\x82";
    ja256 = ja255 + "\xE3\x81\x82";
    return {
        { "x," + ja255 + ",,,,0,0,0,0,32,0", true, "x", ja255, "", "", "", 0, 0, FALSE, FALSE, 32, FALSE },
        Refused("x," + ja256 + ",,,,0,0,0,0,32,0"),
        // Bytes that are no UTF-8 count one each.
        Refused("x," + std::string(ZV_FIELD_MAX + 1, '\xE9') + ",,,,0,0,0,0,32,0"),
        { "a.exe,-p,Desc,C:\\,i.ico,3,2,-1,0,16,1", true, "a.exe", "-p", "Desc", "C:\\", "i.ico", 3, 2, TRUE, FALSE, 16, TRUE },
        { "a.exe", true, "a.exe", "", "", "", "", 0, 0, FALSE, FALSE, kDefaultSize, FALSE },
        { "a.exe,b,c", true, "a.exe", "b", "c", "", "", 0, 0, FALSE, FALSE, kDefaultSize, FALSE },
        { "", true, "", "", "", "", "", 0, 0, FALSE, FALSE, kDefaultSize, FALSE },
        { "a.exe,,,,,,,,,,", true, "a.exe", "", "", "", "", 0, 0, FALSE, FALSE, kDefaultSize, FALSE },
        { "x,,,,,0,0,0,0,,0", true, "x", "", "", "", "", 0, 0, FALSE, FALSE, kDefaultSize, FALSE },
        { "x,,,,,+5,+5,0,0,+5,0", true, "x", "", "", "", "", 5, 5, FALSE, FALSE, 5, FALSE },
        { "x,,,,,-7,0,0,0,-7,0", true, "x", "", "", "", "", -7, 0, FALSE, FALSE, -7, FALSE },
        { "x,,,,,65535,65535,0,0,65535,0", true, "x", "", "", "", "", -1, 65535, FALSE, FALSE, -1, FALSE },
        { "x,,,,,70000,70000,0,0,70000,0", true, "x", "", "", "", "", 4464, 4464, FALSE, FALSE, 4464, FALSE },
        { "x,,,,,-65535,0,65536,0,0,0", true, "x", "", "", "", "", 1, 0, FALSE, FALSE, 0, FALSE },
        { "x,,,,, 12,\t3,0,0,  20,0", true, "x", "", "", "", "", 12, 3, FALSE, FALSE, 20, FALSE },
        { "x, a b , c ,  ,d ,0,0,0,0,32,0", true, "x", " a b ", " c ", "  ", "d ", 0, 0, FALSE, FALSE, 32, FALSE },
        { "x,,,,,0,0,-1,-1,32,1", true, "x", "", "", "", "", 0, 0, TRUE, TRUE, 32, TRUE },
        { "x,,,,,0,0,1,1,32,1", true, "x", "", "", "", "", 0, 0, TRUE, TRUE, 32, TRUE },
        { "x,,,,,0,0,2,-2,32,-1", true, "x", "", "", "", "", 0, 0, TRUE, TRUE, 32, TRUE },
        { "x,,,,,12abc,1x,2z,0,32abc,7", true, "x", "", "", "", "", 12, 1, TRUE, FALSE, 32, TRUE },
        { "x,,,,,abc,abc,abc,abc,abc,abc", true, "x", "", "", "", "", 0, 0, FALSE, FALSE, 0, FALSE },
        { "x,,,,,-,+,+-1,- 1,-,0", true, "x", "", "", "", "", 0, 0, FALSE, FALSE, 0, FALSE },
        { ",,,,,-1,0,0,0,-1,0", true, "", "", "", "", "", -1, 0, FALSE, FALSE, -1, FALSE },
        { "!readme.txt,,,,,0,0,0,0,32,0", true, "!readme.txt", "", "", "", "", 0, 0, FALSE, FALSE, 32, FALSE },
        { "a,b,c,d,e,1,2,3,4,5,6,7,8", true, "a", "b", "c", "d", "e", 1, 2, TRUE, TRUE, 5, TRUE },
        { f255 + ",,,,,0,0,0,0,32,0", true, f255, "", "", "", "", 0, 0, FALSE, FALSE, 32, FALSE },
        Refused(f256 + ",,,,,0,0,0,0,32,0"),
        Refused("x," + f256),
        Refused("x,,," + f256 + ",,0,0,0,0,32,0"),
        Refused("x,,,,," + f256),
        { "x,,,,," + pad254 + "5,0,0,0,32,0", true, "x", "", "", "", "", 5, 0, FALSE, FALSE, 32, FALSE },
        Refused("x,,,,," + pad254 + " 5,0,0,0,32,0"),
        { "x,,,,,0,0,0,0,32," + pad254 + "1", true, "x", "", "", "", "", 0, 0, FALSE, FALSE, 32, TRUE },
        Refused("x,,,,,0,0,0,0,32,1" + std::string(ZV_FIELD_MAX, ' ')),
    };
}

TEST(ItemLine, ParsesFieldsByTheNumberAndTextRules)
{
    for (const LineCase& c : LineCases()) {
        SCOPED_TRACE(c.value.size() > 80 ? c.value.substr(0, 80) + "..." : c.value);
        std::vector<char> value(c.value.begin(), c.value.end());
        value.push_back('\0');
        ITEMDEF def;
        memset(&def, 0xcc, sizeof(def));
        ASSERT_EQ(c.ok, ParseItemLine(value.data(), kDefaultSize, &def) != FALSE);
        // Even a refused line names its file, for the loading status.
        EXPECT_EQ(c.value.substr(0, c.value.find(',')), def.texts.szFile);
        if (!c.ok)
            continue;
        EXPECT_EQ(c.file, def.texts.szFile);
        EXPECT_EQ(c.param, def.texts.szParam);
        EXPECT_EQ(c.com, def.texts.szCom);
        EXPECT_EQ(c.dir, def.texts.szDir);
        EXPECT_EQ(c.iconFile, def.texts.szIconFile);
        EXPECT_EQ(c.iconIndex, def.nIconIndex);
        EXPECT_EQ(c.show, def.wShow);
        EXPECT_EQ(c.autoStart, def.fAutoStart);
        EXPECT_EQ(c.addIn, def.fAddIn);
        EXPECT_EQ(c.iconSize, def.nIconSize);
        EXPECT_EQ(c.separate, def.fSeparate);
        EXPECT_EQ((HWND)NULL, def.hwndTarget);
    }
}

TEST(ItemLine, FormatsFlagsAsTheFileKeepsThem)
{
    ITEMDEF item = ProgramDef("C:\\a b\\x.exe", "Desc", 16);
    item.texts.szParam = "-p";
    item.texts.szDir = "C:\\";
    item.texts.szIconFile = NULL;     // written empty
    item.nIconIndex = 3;
    item.wShow = 2;
    item.fAutoStart = TRUE;
    item.fAddIn = 2;
    item.fSeparate = 5;
    char sz[ZV_LINE_BUFFER];
    int cch = FormatItemLine(&item, sz, sizeof(sz));
    EXPECT_STREQ("C:\\a b\\x.exe,-p,Desc,C:\\,,3,2,-1,-1,16,1", sz);
    EXPECT_EQ((int)strlen(sz), cch);

    ITEMDEF spacer = SpacerDef();
    spacer.nIconSize = -1;
    FormatItemLine(&spacer, sz, sizeof(sz));
    EXPECT_STREQ(",,,,,-1,0,0,0,-1,0", sz);

    memset(sz, 'x', sizeof(sz));
    EXPECT_EQ(9, FormatItemLine(&item, sz, 10)) << "cut to the buffer";
    EXPECT_STREQ("C:\\a b\\x.", sz);
}

// ---- loading and saving -------------------------------------------------------------------------

struct LaunchCall {
    std::string com, file, param, dir;
    WORD show;
    BOOL separate;
    std::vector<int> itemsAtCall;    // items of the four user sections when it started
};
std::vector<LaunchCall> g_launches;

ZVSTATUS RecordLaunch(LPCSTR lpCom, LPCSTR lpFile, LPCSTR lpParam, LPCSTR lpDir, WORD wShow,
                      BOOL fSeparate)
{
    std::vector<int> counts;
    for (WORD s = 0; s < ZV_USER_SECTIONS; s++)
        counts.push_back(CountItems(s));
    g_launches.push_back({ lpCom, lpFile, lpParam, lpDir, wShow, fSeparate, counts });
    return ZV_OK;
}

// An item as the store holds it, for comparing field by field.
struct ItemFields {
    std::string file, param, com, dir, iconFile;
    int iconIndex, show;
    DWORD flags;
    int iconSize;
    DWORD separate;
    bool operator==(const ItemFields& o) const
    {
        return file == o.file && param == o.param && com == o.com && dir == o.dir &&
               iconFile == o.iconFile && iconIndex == o.iconIndex && show == o.show &&
               flags == o.flags && iconSize == o.iconSize && separate == o.separate;
    }
};

void PrintTo(const ItemFields& f, std::ostream* os)
{
    *os << "{" << f.file << "|" << f.param << "|" << f.com << "|" << f.dir << "|" << f.iconFile
        << "|" << f.iconIndex << "," << f.show << ",flags " << f.flags << "," << f.iconSize << ","
        << f.separate << "}";
}

std::vector<ItemFields> SectionItems(WORD wSection)
{
    std::vector<ItemFields> items;
    int n = 0;
    for (const ITEM* p = GetFirstItem(wSection); p && n < 70; p = p->lpNext, n++)
        items.push_back({ ItemText(p->texts.szFile), ItemText(p->texts.szParam),
                          ItemText(p->texts.szCom), ItemText(p->texts.szDir),
                          ItemText(p->texts.szIconFile), p->nIconIndex, p->wShow,
                          p->dwFlags & (IF_INUSE | IF_ADDIN | IF_AUTOSTART), p->nIconSize,
                          p->fSeparate });
    return items;
}

class PersistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenAppForItems());
        DeleteIni();
        g_launches.clear();
        g_lpfnAutoStart = RecordLaunch;
        exe = BinDir() + "\\ZORUVU.EXE";
    }
    void TearDown() override
    {
        g_lpfnAutoStart = StartFileAndTell;
        CloseAppForItems();
        DeleteIni();
    }

    // What the store holds saved, as the running bar's save timer saves it.
    static void Save()
    {
        SaveItems();
        ASSERT_EQ(ZV_OK, SaveIniNow());
    }
    // A new start: the file read again and the items loaded from it.
    void Reload()
    {
        ResetItemStore();
        ReopenIni();
        LoadItems(Settings.wCurrentSection, OnItemLineLoaded, NULL);
        FlushLogoStatus();
    }

    int Add(WORD wSection, const std::string& file, const char* param, const char* com,
            const char* dir, const std::string& iconFile, int index, WORD show, BOOL autoStart,
            BOOL addIn, int size, DWORD separate)
    {
        ITEMDEF def = ProgramDef(file.c_str(), com, size);
        def.texts.szParam = param;
        def.texts.szDir = dir;
        def.texts.szIconFile = iconFile.c_str();
        def.nIconIndex = index;
        def.wShow = show;
        def.fAutoStart = autoStart;
        def.fAddIn = addIn;
        def.fSeparate = separate;
        return AddItem(wSection, &def);
    }

    // A section header and "ITEMn=" each line in turn.
    static std::string SectionText(const char* section, const std::vector<std::string>& lines)
    {
        std::string text = std::string("[") + section + "]\r\n";
        for (size_t i = 0; i < lines.size(); i++)
            text += "ITEM" + std::to_string(i) + "=" + lines[i] + "\r\n";
        return text;
    }

    std::string exe;
};

TEST_F(PersistTest, EveryFieldRoundTripsInAllFourSections)
{
    {
        ResetItemStore();
        DeleteIni();
        g_launches.clear();
        Settings.wCurrentSection = 2;
        ASSERT_EQ(0, Add(0, exe, "-x y", "The bar", "C:\\", "", 0, 3, 0, 0, 20, 1));
        ASSERT_EQ(0, Add(0, "", "", "", "", "", -1, 0, 0, 0, 32, 0));
        ASSERT_EQ(0, Add(0, "!readme.txt", " a b ", "Read me", "C:\\windows", exe, 0, 2, 0, 0, 0, 0));
        ASSERT_EQ(0, Add(0, "C:\\addins\\clock.kpx", "", "Clock", "", "", 0, 0, 0, 1, 24, 0));
        ASSERT_EQ(0, Add(1, "C:\\windows\\notepad.exe", "a.txt", "", "C:\\windows", "", 0, 1, 0, 0, 16, 0));
        ASSERT_EQ(0, Add(1, "C:\\addins\\meter.kpx", "-q", "", "", "", 0, 0, 0, 1, 50, 1));
        ASSERT_EQ(0, Add(3, "", "", "", "", "", -1, 0, 0, 0, 0, 0));
        ASSERT_EQ(0, Add(3, exe, "", "", "", "", 0, 0, 1, 0, 32, 1));
        std::vector<ItemFields> before[ZV_USER_SECTIONS];
        for (WORD s = 0; s < ZV_USER_SECTIONS; s++)
            before[s] = SectionItems(s);

        Save();
        Reload();

        for (WORD s = 0; s < ZV_USER_SECTIONS; s++) {
            SCOPED_TRACE(s);
            EXPECT_EQ(before[s], SectionItems(s));
        }
        EXPECT_EQ(2, Settings.wCurrentSection) << "loading leaves the section shown alone";
        ASSERT_EQ(1u, g_launches.size()) << "the automatic-start item starts on loading";
    }
    std::string text = ReadIniText();
    EXPECT_NE(std::string::npos, text.find("ITEM1=,,,,,-1,0,0,0,-1,0\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("ITEM2=!readme.txt, a b ,Read me,C:\\windows,")) << text;
    EXPECT_NE(std::string::npos, text.find("[Section3]\r\nITEM0=!\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("ITEM1=" + exe + ",,,,,0,0,-1,0,32,1\r\nITEM2=!\r\n")) << text;
}

TEST_F(PersistTest, FileNamesBeginningWithTheEndMarkDoNotEndTheSection)
{
    ASSERT_EQ(0, Add(0, exe, "", "", "", "", 0, 0, 0, 0, 32, 0));
    ASSERT_EQ(0, Add(0, "!readme.txt", "", "", "", exe, 0, 0, 0, 0, 32, 0));
    ASSERT_EQ(0, Add(0, "!", "", "", "", exe, 0, 0, 0, 0, 32, 0));
    ASSERT_EQ(0, Add(0, exe, "-after", "", "", "", 0, 0, 0, 0, 32, 0));
    std::vector<ItemFields> before = SectionItems(0);
    Save();
    Reload();
    EXPECT_EQ(before, SectionItems(0));
}

TEST_F(PersistTest, HandWrittenFileLoads)
{
    Settings.nDxpIcon = 20;
    WriteIniText("; written by hand\r\n[Startup]\r\nCurrentVersion=1.7\r\n\r\n" +
                 SectionText("Section1", {
                     exe + ",-a,The bar,C:\\windows,,0,2,0,0,24,0",
                     ",,,,,-1,0,0,0,-1,0",
                     "C:\\windows\\notepad.exe,,Notepad,C:\\windows,C:\\windows\\notepad.exe,0,0,0,0,,1",
                     "!",
                     exe + ",,after the end,,,0,0,0,0,32,0" }) +
                 "\r\n[Section3]\r\nITEM0=" + exe + ",,,,,0,0,0,0,16,0\r\nITEM1=!\r\n");
    {
        Reload();
        std::vector<ItemFields> expected = {
            { exe, "-a", "The bar", "C:\\windows", "", 0, 2, IF_INUSE, 24, 0 },
            { "", "", "", "", "", -1, 0, IF_INUSE, -1, 0 },
            { "C:\\windows\\notepad.exe", "", "Notepad", "C:\\windows", "C:\\windows\\notepad.exe",
              0, 0, IF_INUSE, 20, 1 },
        };
        EXPECT_EQ(expected, SectionItems(0));
        EXPECT_EQ(0u, SectionItems(1).size());
        std::vector<ItemFields> third = { { exe, "", "", "", "", 0, 0, IF_INUSE, 16, 0 } };
        EXPECT_EQ(third, SectionItems(2));
        EXPECT_EQ(0u, SectionItems(3).size());
    }
}

TEST_F(PersistTest, EmptyValueIsRefusedAndReadingGoesOn)
{
    WriteIniText(SectionText("Section1", {
        exe + ",,one,,,0,0,0,0,32,0", exe + ",,two,,,0,0,0,0,32,0", exe + ",,three,,,0,0,0,0,32,0",
        "", exe + ",,five,,,0,0,0,0,32,0", "!" }));
    {
        Reload();
        std::vector<ItemFields> items = SectionItems(0);
        ASSERT_EQ(4u, items.size());
        EXPECT_EQ("three", items[2].com);
        EXPECT_EQ("five", items[3].com);
    }
}

TEST_F(PersistTest, SixtyFourItemsAreReadAndNoMore)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 65; i++)
        lines.push_back(exe + ",-" + std::to_string(i) + ",,,,0,0,0,0,32,0");
    WriteIniText(SectionText("Section2", lines));
    {
        Reload();
        std::vector<ItemFields> items = SectionItems(1);
        ASSERT_EQ(64u, items.size());
        for (int i = 0; i < 64; i++)
            EXPECT_EQ("-" + std::to_string(i), items[i].param);
    }
}

// A line is held whole or refused: over-long texts and numbers are not cut. A line itself may
// be of any length.
TEST_F(PersistTest, OverLongLinesAreRefusedAndTheNextLoads)
{
    const std::string good = exe + ",,good,,,0,0,0,0,32,0";
    // A valid line of exactly n characters: 255-character texts, blanks before the numbers.
    auto lineOf = [&](size_t n) {
        std::string texts = exe + "," + std::string(255, 'p') + "," + std::string(255, 'c') + "," +
                            std::string(255, 'd') + ",";
        std::string numbers[] = { "0", "0", "0", "0", "32", "0" };
        size_t length = texts.size() + 6 + 7;
        for (std::string& number : numbers) {
            size_t pad = std::min(n - length, ZV_FIELD_MAX - number.size());
            number.insert(0, pad, ' ');
            length += pad;
        }
        std::string line = texts;
        for (const std::string& number : numbers)
            line += "," + number;
        EXPECT_EQ(n, line.size());
        return line;
    };
    struct Case { const char* what; std::string line; size_t loaded; } cases[] = {
        { "a value of 2047 characters", lineOf(2047), 2 },
        { "a value of 2048 characters", lineOf(2048), 2 },
        { "a value of 4000 characters", exe + ",," + std::string(4000, 'c'), 1 },
        { "a 261-character description", exe + ",," + std::string(ZV_FIELD_MAX + 1, 'c') + ",,,0,0,0,0,32,0", 1 },
        { "a 261-character number field", exe + ",,,,," + std::string(ZV_FIELD_MAX, ' ') + "0,0,0,0,32,0", 1 },
        { "a 260-character number field", exe + ",,,,," + std::string(ZV_FIELD_MAX - 1, ' ') + "0,0,0,0,32,0", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIniText(SectionText("Section1", { c.line, good, "!" }));
        {
            Reload();
            std::vector<ItemFields> items = SectionItems(0);
            ASSERT_EQ(c.loaded, items.size());
            EXPECT_EQ("good", items.back().com);
        }
    }
}

// The store only answers; the loader makes the refusals heard: a beep for a line too long to
// hold and for a line without an icon, the module's message for a second add-in of a name,
// nothing for an add-in that is not one.
TEST_F(PersistTest, RefusedLinesAreHeardAndReadingGoesOn)
{
    WriteIniText(SectionText("Section2", {
        "C:\\one\\clock.kpx,,,,,0,0,0,-1,32,0",
        "x," + std::string(ZV_FIELD_MAX + 1, 'p'),
        "",
        "C:\\two\\CLOCK.kpx,,,,,0,0,0,-1,32,0",
        "C:\\addins\\not-an-addin.dll,,,,,0,0,0,-1,32,0",
        exe + ",,good,,,0,0,0,0,32,0",
        "!" }));
    BeepCounter beeps;
    WatchMessageBoxes();
    Reload();
    SeenBox seen = TakeSeenMessageBoxes();
    EXPECT_EQ(2, beeps.Count());
    EXPECT_EQ(1, seen.count);
    char sz[256];
    LoadStringA(App.hModule, IDS_ADDIN_DUPLICATE, sz, sizeof(sz));
    EXPECT_EQ(sz, seen.text);
    std::vector<ItemFields> items = SectionItems(1);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("C:\\one\\clock.kpx", items[0].file);
    EXPECT_EQ("good", items[1].com);
}

TEST_F(PersistTest, OldVersionsTakeTheIconSizeSetting)
{
    struct Case { const char* version; bool applied; } cases[] = {
        { "1.1", true }, { "1.0", true }, { "1.10", false }, { "1.7", false }, { "", false },
    };
    Settings.nDxpIcon = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        WriteIniText(std::string("[Startup]\r\nCurrentVersion=") + c.version + "\r\n" +
                     SectionText("Section1", { exe + ",,,,,0,0,0,0,32,0", ",,,,,-1,0,0,0,-1,0", "!" }) +
                     SectionText("Section4", { exe + ",,,,,0,0,0,0,16,0", "!" }));
        Reload();
        ASSERT_EQ(2u, SectionItems(0).size());
        EXPECT_EQ(c.applied ? 20 : 32, SectionItems(0)[0].iconSize);
        EXPECT_EQ(-1, SectionItems(0)[1].iconSize);
        EXPECT_EQ(c.applied ? 20 : 16, SectionItems(3)[0].iconSize);
    }
}

// Loading writes nothing, not even a file in the bar's own form: that waits for a save.
TEST_F(PersistTest, LoadingWritesNothing)
{
    const std::string text = "[Section1]\nITEM0=" + exe + ",,,,,0,0,+0,0,32,0\nITEM1=!\n\n[Other]\nx = 1\n";
    WriteIniText(text);
    Reload();
    ASSERT_EQ(1u, SectionItems(0).size());
    EXPECT_EQ(text, ReadIniText());
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(std::string::npos, ReadIniText().find("+0")) << "the save writes the bar's form";
    EXPECT_NE(std::string::npos, ReadIniText().find("\n[Other]\nx = 1\n")) << ReadIniText();
}

TEST_F(PersistTest, AutomaticStartsHappenInOrderAsEachLineLoads)
{
    WriteIniText(
        SectionText("Section1", {
            exe + ",-1,first,C:\\,,0,2,-1,0,32,1",
            exe + ",-2,not marked,,,0,0,0,0,32,0",
            "C:\\addins\\not-an-addin.dll,,refused,,,0,0,-1,-1,32,0",
            exe + ",-3,third,C:\\windows,,0,0,1,0,32,0",
            "!" }) +
        SectionText("Section3", { ",,,,,-1,0,0,0,-1,0", exe + ",,other section,,,0,3,-1,0,32,0", "!" }));
    {
        g_launches.clear();
        Reload();
        ASSERT_EQ(3u, g_launches.size());
        const LaunchCall& a = g_launches[0];
        EXPECT_EQ("first", a.com);
        EXPECT_EQ(exe, a.file);
        EXPECT_EQ("-1", a.param);
        EXPECT_EQ("C:\\", a.dir);
        EXPECT_EQ(2, a.show);
        EXPECT_TRUE(a.separate);
        EXPECT_EQ((std::vector<int>{ 1, 0, 0, 0 }), a.itemsAtCall)
            << "started before the next line is read";
        EXPECT_EQ("third", g_launches[1].com);
        EXPECT_EQ("C:\\windows", g_launches[1].dir);
        EXPECT_FALSE(g_launches[1].separate);
        EXPECT_EQ((std::vector<int>{ 3, 0, 0, 0 }), g_launches[1].itemsAtCall);
        EXPECT_EQ("other section", g_launches[2].com);
        EXPECT_EQ(3, g_launches[2].show);
        EXPECT_EQ((std::vector<int>{ 3, 0, 2, 0 }), g_launches[2].itemsAtCall);
    }
}

TEST_F(PersistTest, ShiftHeldKeepsAutomaticStartItemsFromStarting)
{
    BYTE abSaved[256], abKeys[256];
    ASSERT_TRUE(GetKeyboardState(abSaved));
    memcpy(abKeys, abSaved, sizeof(abKeys));
    abKeys[VK_SHIFT] = abKeys[VK_LSHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(abKeys));
    if (!(GetKeyState(VK_SHIFT) & 0x8000)) {
        SetKeyboardState(abSaved);
        GTEST_SKIP() << "SetKeyboardState does not reach GetKeyState here";
    }
    WriteIniText(SectionText("Section1", { exe + ",,marked,,,0,0,-1,0,32,0", "!" }));
    Reload();
    SetKeyboardState(abSaved);
    ASSERT_EQ(1u, SectionItems(0).size());
    EXPECT_EQ((DWORD)(IF_INUSE | IF_AUTOSTART), SectionItems(0)[0].flags);
    EXPECT_TRUE(g_launches.empty());

    ASSERT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    Reload();
    EXPECT_EQ(1u, g_launches.size()) << "released, the item starts";
}

TEST_F(PersistTest, LogoWindowNamesWhatLoads)
{
    App.hwndLogo = CreateDialogParamA(App.hModule, ZV_LOGO_TEMPLATE, NULL, LogoDlgProc, 0);
    ASSERT_NE((HWND)NULL, App.hwndLogo);
    char sz[600];
    // 255 characters; marked as an add-in but not one, so the store refuses it.
    const std::string refused = "C:\\" + std::string(248, 'm') + ".dll";
    struct Case { std::vector<std::string> lines; std::string shown; size_t items; } cases[] = {
        { { exe + ",,,,,0,0,0,0,32,0", "!" }, "Loading:" + exe, 1 },
        { { exe + ",,,,,0,0,0,0,32,0", refused + ",,,,,0,0,0,-1,32,0", "!" }, "Loading:" + refused, 1 },
        { { exe + ",,,,,0,0,0,0,32,0", ",,,,,-1,0,0,0,-1,0", "!" }, "Loading:" + exe, 2 },
        { { exe + ",,,,,0,0,0,0,32,0", "x" + refused + ",,,,,0,0,0,-1,32,0", "!" }, "Loading:x" + refused, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 40));
        SetDlgItemTextA(App.hwndLogo, IDC_LOGO_STATUS, "");
        WriteIniText(SectionText("Section1", c.lines));
        Reload();
        EXPECT_EQ(c.items, SectionItems(0).size());
        GetDlgItemTextA(App.hwndLogo, IDC_LOGO_STATUS, sz, sizeof(sz));
        EXPECT_EQ(c.shown, sz) << "named whether added or not, a line too long to hold too";
    }
}

// ---- the file's document against the profile functions ---------------------------------------

std::string Join(const std::vector<std::string>& lines, const char* eol)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + eol;
    return text;
}

std::string ItemLines(const char* section, int count, const char* tag, const char* eol = "\r\n")
{
    std::vector<std::string> lines = { std::string("[") + section + "]" };
    for (int i = 0; i < count; i++)
        lines.push_back("ITEM" + std::to_string(i) + "=C:\\" + tag + std::to_string(i) +
                        ".exe,,,,,0,0,0,0,32,0");
    lines.push_back("ITEM" + std::to_string(count) + "=!");
    return Join(lines, eol);
}

// "" when equal, else where two files part, with a little of each.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return "";
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        i++;
    size_t from = i < 40 ? 0 : i - 40;
    return "files part at byte " + std::to_string(i) + " of " + std::to_string(expected.size()) +
           "/" + std::to_string(actual.size()) + ":\n  key by key: " +
           testing::PrintToString(expected.substr(from, 80)) + "\n  actual:   " +
           testing::PrintToString(actual.substr(from, 80));
}

const char kSampleTop[] =
    "; Example settings\r\n; An item line: file,parameters,...\r\n[Startup]\r\nDxpIcon=32\r\n"
    "CurrentVersion=1.7\r\n\r\n";

// Files as hands, other programs and the profile functions leave them.
struct Fixture {
    const char* name;
    std::string text;        // "<none>": no file at all
};

std::vector<Fixture> Fixtures()
{
    std::string longValues = "[Section1]\r\n";
    const int lengths[] = { 2046, 2047, 2048, 2049, 2050 };
    int k = 0;
    for (int n : lengths) {
        longValues += "ITEM" + std::to_string(k++) + "=" + std::string(n, 'v') + "\r\n";
        longValues += "ITEM" + std::to_string(k++) + "=\"" + std::string(n - 2, 'q') + "\"\r\n";
        longValues += "ITEM" + std::to_string(k++) + "='" + std::string(n - 1, 'q') + "'\r\n";
        longValues += "ITEM" + std::to_string(k++) + "=\"" + std::string(n, 'q') + "\"\r\n";
    }
    longValues += "ITEM" + std::to_string(k) + "=!\r\n";

    std::string full;
    for (int s = 1; s <= 4; s++)
        full += ItemLines(("Section" + std::to_string(s)).c_str(), 64, "full");

    return {
        { "no file", "<none>" },
        { "empty file", "" },
        { "other sections only", "[Startup]\r\nDxpIcon=32\r\n" },
        { "sample", kSampleTop + ItemLines("Section1", 5, "s") + ItemLines("Section2", 3, "t") +
              "[Section3]\r\nITEM0=!\r\n[Section4]\r\nITEM0=!\r\n" },
        { "sample with LF", "; top\n[Startup]\nDxpIcon=32\n\n" + ItemLines("Section1", 5, "s", "\n") +
              "\n" + ItemLines("Section2", 1, "t", "\n") },
        { "CR only", "[Section1]\rITEM0=a\rITEM1=!\r[Section2]\rITEM0=!\r" },
        { "extra keys", "[Section1]\r\nFoo=bar\r\nITEM0=C:\\a.exe,,,,,0,0,0,0,32,0\r\nOther=1\r\n"
              "ITEM1=!\r\nZed=z\r\n[Section2]\r\nITEM0=!\r\nTail=t\r\n" },
        { "blank lines and spaces", "\r\n\r\n[Section1]\r\n\r\n  ITEM0  =   C:\\a.exe,,,,,0,0,0,0,32,0   \r\n"
              "\r\n\r\nITEM1=!\r\n\r\n\r\n[Section2]  \r\n\t\r\nITEM0=!\r\n\r\n" },
        { "duplicate keys", "[Section1]\r\nITEM0=C:\\first.exe,,,,,0,0,0,0,32,0\r\n"
              "ITEM0=C:\\second.exe,,,,,0,0,0,0,32,0\r\nITEM1=!\r\nITEM1=C:\\hidden.exe\r\n" },
        { "keys in odd case", "[section1]\r\nitem0=C:\\a.exe,,,,,0,0,0,0,32,0\r\nItem1=C:\\b.exe,,,,,0,0,0,0,32,0\r\n"
              "iTeM2=!\r\n[SECTION2]\r\nitem3=x\r\nITEM0=!\r\n" },
        { "blanks and quotes in values", "[Section1]\r\nITEM0 = \"C:\\a b.exe,,,,,0,0,0,0,32,0\"\r\n"
              "ITEM1='C:\\c.exe, p ,,,,0,0,0,0,32,0'\r\nITEM2=\"half,,,,,0,0,0,0,32,0\r\n"
              "ITEM3=\"\"\r\nITEM4=\"\r\nITEM5='!'\r\nITEM6=!\r\n" },
        { "old lines after the end", "[Section1]\r\nITEM0=C:\\a.exe,,,,,0,0,0,0,32,0\r\nITEM1=!\r\n"
              "ITEM2=C:\\old.exe,,,,,0,0,0,0,32,0\r\nITEM3=!\r\n" },
        { "empty value", "[Section1]\r\nITEM0=\r\nITEM1=C:\\a.exe,,,,,0,0,0,0,32,0\r\nITEM2=!\r\n" },
        { "full sections", full },
        { "sections in odd order", "[Section3]\r\nITEM0=C:\\c.exe,,,,,0,0,0,0,32,0\r\nITEM1=!\r\n"
              "[Startup]\r\nDxpIcon=32\r\n[Section1]\r\nITEM0=!\r\n[Section4]\r\nITEM0=!\r\n" },
        { "section names with blanks and junk", "[ Section2 ]\r\nITEM0=a\r\nITEM1=!\r\n"
              "[Section1] junk\r\nITEM0=b\r\nITEM1=!\r\n[Section3=x\r\nITEM0=c\r\n" },
        { "lines before any section", "ITEM0=nowhere\r\n[Section1]\r\nITEM0=a\r\nITEM1=!\r\n" },
        { "empty key name", "[Section1]\r\n=orphan\r\nITEM0=a\r\n= second\r\nITEM1=!\r\n" },
        { "long values", longValues },
        { "comments outside the item sections", "; top\r\n[Startup]\r\n; about the bar\r\nA=1\r\n"
              "[Section1]\r\nITEM0=!\r\n[Other]\r\n;x=1\r\n" },
        { "comments in item sections", "[Section1]\r\n; my tools\r\nITEM0=C:\\a.exe,,,,,0,0,0,0,32,0\r\n"
              ";ITEM1=C:\\gone.exe\r\nITEM1=!\r\n[Section3]\r\n  ;x\r\nITEM0=!\r\n" },
        { "key without a value", "[Section1]\r\nITEM0=C:\\a.exe,,,,,0,0,0,0,32,0\r\nITEM1\r\nITEM2=!\r\n" },
        { "section twice", "[Section1]\r\nITEM0=a\r\nITEM1=!\r\n[Other]\r\nx=1\r\n[SECTION1]\r\nITEM5=b\r\n" },
        { "key name beyond ASCII", "[Section1]\r\n\xCETEM0=x\r\nITEM0=a\r\nITEM1=!\r\n" },
        { "section name beyond ASCII", "[S\xE8" "ction1]\r\nITEM0=x\r\n[Section1]\r\nITEM0=!\r\n" },
        { "byte-order mark", "\xEF\xBB\xBF[Section1]\r\nITEM0=a\r\nITEM1=\xE6\x97\xA5\xE6\x9C\xAC\r\nITEM2=!\r\n" },
        { "key name folding to ASCII", "\xEF\xBB\xBF[Section1]\r\n\xC4\xB0TEM0=dotted\r\nITEM1=!\r\n" },
    };
}

void PutFixture(const Fixture& f)
{
    if (f.text == "<none>")
        DeleteIni();
    else
        WriteIniText(f.text);
}

// The lists a save gives the four user sections (the end mark is the store's).
struct WritePlan {
    const char* name;
    std::vector<std::vector<std::string>> lists;
};

std::vector<std::string> PlanValues(int count, const char* tag)
{
    std::vector<std::string> values;
    for (int i = 0; i < count; i++)
        values.push_back(std::string("C:\\") + tag + std::to_string(i) + ".exe,-p,Desc " +
                         std::to_string(i) + ",C:\\,,0,0,0,0,32,0");
    return values;
}

std::vector<WritePlan> WritePlans()
{
    std::vector<std::string> same5, same3;
    for (int i = 0; i < 5; i++)
        same5.push_back("C:\\s" + std::to_string(i) + ".exe,,,,,0,0,0,0,32,0");
    for (int i = 0; i < 3; i++)
        same3.push_back("C:\\t" + std::to_string(i) + ".exe,,,,,0,0,0,0,32,0");
    return {
        { "three items each", { PlanValues(3, "a"), PlanValues(3, "b"), PlanValues(3, "c"), PlanValues(3, "d") } },
        { "all empty", { {}, {}, {}, {} } },
        { "full", { PlanValues(64, "w"), PlanValues(64, "x"), PlanValues(64, "y"), PlanValues(64, "z") } },
        { "sample unchanged", { same5, same3, {}, {} } },
        { "odd values", { { "  lead,,,,,0,0,0,0,32,0", "\"quoted,,,,,0,0,0,0,32,0\"", "!readme.txt,,,,,0,0,0,0,32,0",
                            ",,,,,-1,0,0,0,-1,0", "a=b,,,,,0,0,0,0,32,0", "trail ,,,,,0,0,0,0,32,0 " },
                          { "C:\\a.exe,,,,,0,0,0,0,32,0" }, {}, {} } },
    };
}

std::string SectionName(int s)
{
    return "Section" + std::to_string(s + 1);
}

std::string ProfileRead(const std::string& section, const std::string& key)
{
    static char sz[8192];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", sz, sizeof(sz),
                             IniPath().c_str());
    return sz;
}

// The texts of the file's lines, without the key lines a save of these lists may write (ITEM0
// to ITEMn of the first section of each name) and without the headers of sections the file
// did not have before.
std::vector<std::string> LinesNotWritten(const std::string& text, const WritePlan& plan)
{
    std::vector<std::string> kept;
    std::string section, name;
    bool fFirst = false;
    std::vector<std::string> seen;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;    // the mark is no text
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(i, end - i);
        i = end < text.size() ? end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1) : end;
        size_t vs, ve;
        IniLineKind kind = ClassifyIniLine(line, &name, &vs, &ve);
        if (kind == INILINE_SECTION) {
            section = name;
            fFirst = true;
            for (const std::string& other : seen)
                fFirst = fFirst && !IniDoc::SameName(other, name);
            seen.push_back(name);
        } else if (kind == INILINE_KEY && fFirst) {
            bool fWritten = false;
            for (int s = 0; s < 4 && !fWritten; s++)
                for (size_t n = 0; n <= plan.lists[s].size() && !fWritten; n++)
                    fWritten = IniDoc::SameName(section, SectionName(s)) &&
                               IniDoc::SameName(name, "ITEM" + std::to_string(n));
            if (fWritten)
                continue;
        }
        kept.push_back(line);
    }
    return kept;
}

// Every item key of every fixture reads through the document as the profile functions read it.
TEST(ItemSections, ReadsGiveWhatTheProfileFunctionsGive)
{
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        PutFixture(f);
        ReopenIni();
        for (int s = 0; s < 4; s++) {
            for (int n = 0; n < 70; n++) {
                std::string key = "ITEM" + std::to_string(n), ours;
                BOOL fHas = IniReadValue(SectionName(s).c_str(), key.c_str(), &ours);
                ASSERT_EQ(ProfileRead(SectionName(s), key), fHas ? ours : "<missing>")
                    << SectionName(s) << " " << key;
            }
        }
    }
    ResetIni();
    DeleteIni();
}

// A save writes lists that every reader then reads as they were given, changes no other line
// of the file, and a second save of the same lists leaves the file as it is.
TEST(ItemSections, SavesWriteTheListsAndLeaveEveryOtherLine)
{
    const std::string fullOver = "|empty file|sample|full sections|keys in odd case|comments in item sections|";
    for (const Fixture& f : Fixtures()) {
        for (const WritePlan& plan : WritePlans()) {
            if (std::string(plan.name) == "full" && fullOver.find(std::string("|") + f.name + "|") == std::string::npos)
                continue;
            SCOPED_TRACE(std::string(f.name) + " / " + plan.name);
            PutFixture(f);
            std::string before = f.text == "<none>" ? std::string() : ReadIniText();
            IniDoc doc;
            doc.Parse(before.compare(0, 3, "\xEF\xBB\xBF") == 0 ? before.substr(3) : before);
            ReopenIni();
            for (int s = 0; s < 4; s++)
                IniSetList(SectionName(s).c_str(), plan.lists[s]);
            ASSERT_EQ(ZV_OK, SaveIniNow());
            std::string after = ReadIniText();
            for (int s = 0; s < 4; s++) {
                const std::vector<std::string>& list = plan.lists[s];
                for (size_t n = 0; n < list.size(); n++)
                    ASSERT_EQ(list[n], ProfileRead(SectionName(s), "ITEM" + std::to_string(n)))
                        << SectionName(s) << " ITEM" << n;
                // The end; an empty list that read as empty before need not be written.
                std::string end = ProfileRead(SectionName(s), "ITEM" + std::to_string(list.size()));
                ASSERT_TRUE(end == "!" || (list.empty() && end == "<missing>"))
                    << SectionName(s) << " ends with " << end;
            }
            std::vector<std::string> expected = LinesNotWritten(before, plan);
            IniDoc saved;
            saved.Parse(after.compare(0, 3, "\xEF\xBB\xBF") == 0 ? after.substr(3) : after);
            for (int s = 0; s < 4; s++)
                if (!doc.HasSection(SectionName(s)) && saved.HasSection(SectionName(s)))
                    expected.push_back("[" + SectionName(s) + "]");
            EXPECT_EQ(expected, LinesNotWritten(after, plan));

            ReopenIni();
            for (int s = 0; s < 4; s++)
                IniSetList(SectionName(s).c_str(), plan.lists[s]);
            ASSERT_EQ(ZV_OK, SaveIniNow());
            EXPECT_EQ("", FirstDifference(after, ReadIniText())) << "saved again: the same bytes";
        }
    }
    ResetIni();
    DeleteIni();
}

TEST(ItemSections, ShrinkingListKeepsTheOldLinesAfterTheEnd)
{
    WriteIniText("[Section1]\r\nITEM0=l0\r\nITEM1=l1\r\nITEM2=l2\r\nITEM3=l3\r\nITEM4=l4\r\nITEM5=!\r\n");
    ReopenIni();
    IniSetList("Section1", { "n0", "n1", "n2" });
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ("[Section1]\r\nITEM0=n0\r\nITEM1=n1\r\nITEM2=n2\r\nITEM3=!\r\nITEM4=l4\r\nITEM5=!\r\n",
              ReadIniText());
    ResetIni();
    DeleteIni();
}

TEST(ItemSections, UnchangedListsLeaveTheFileAlone)
{
    const std::string text = "; hand made\n[Section1]\nITEM0 = a\n\nITEM1=!\n";
    WriteIniText(text);
    ReopenIni();
    IniSetList("Section1", { "a" });
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_EQ(text, ReadIniText());
    ResetIni();
    DeleteIni();
}

} // namespace
