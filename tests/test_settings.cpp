// Settings: defaults, the read rules of every kind of key, and what a save leaves in the file.
#include <gtest/gtest.h>
#include "app/app.h"
#include "pure/settingvalues.h"
#include "testutil.h"
#include <sstream>
#include <vector>

namespace {

const char* const kKeyOrder[] = {
    "DxpSpace", "DxpIcon", "CurrentSection", "AlwaysOnTop", "AdjustMinMax", "WindowPos_X",
    "WindowPos_Y", "DxpBlank", "DoubleClickStart", "ButtonDesign", "SpacerDesign",
    "KeepIMELine", "Use3DControl", "FloatStatus", "DisplayAUTOSTART", "MaxHistory",
    "IconAlign", "AlwaysShowTab", "PlaceLeftSide", "HotKey", "CurrentVersion",
};

// Key=value lines of the file in file order.
std::vector<std::pair<std::string, std::string>> IniLines()
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(ReadIniText());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

int IntSetting(const std::string& key)
{
    if (key == "DxpIcon") return Settings.nDxpIcon;
    if (key == "DxpSpace") return Settings.nDxpSpace;
    if (key == "ButtonDesign") return Settings.wButtonDesign;
    if (key == "SpacerDesign") return Settings.wSpacerDesign;
    if (key == "MaxHistory") return Settings.nMaxHistory;
    if (key == "DxpBlank") return Settings.wDxpBlank;
    if (key == "IconAlign") return Settings.wIconAlign;
    if (key == "WindowPos_X") return Settings.nWindowPosX;
    if (key == "WindowPos_Y") return Settings.nWindowPosY;
    if (key == "CurrentSection") return Settings.wCurrentSection;
    ADD_FAILURE() << "no such key in the test: " << key;
    return 0;
}

// What another program's save did to the file, as the store told it.
INISAVENOTE lastNote;
void KeepNote(const INISAVENOTE* lpNote)
{
    lastNote = *lpNote;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteIni();
        ResetSettings();
        ResetIni();
        DeleteDatedCopies();
    }
    void TearDown() override
    {
        ResetIni();
        DeleteIni();
        DeleteDatedCopies();
    }
    static void DeleteDatedCopies()
    {
        for (const DATEDCOPY& c : ListDatedCopies())
            DeleteFileA(c.strPath.c_str());
    }
    // The file read as start-up reads it, and the settings from it.
    static void Read()
    {
        ReopenIni();
        ReadSettings();
    }
    // The settings given to the store and saved, as the bar's save timer saves them.
    static void Save()
    {
        WriteSettings();
        ASSERT_EQ(ZV_OK, SaveIniNow());
    }
    void ReadWith(const char* key, const char* value)
    {
        WriteIniText(std::string("[Startup]\r\n") + key + "=" + value + "\r\n");
        SetDefaultSettings();
        Read();
    }
};

TEST_F(SettingsTest, DefaultsAreTheDocumentedOnes)
{
    Settings.wCurrentSection = 3;
    Settings.fPlaceLeftSide = TRUE;
    SetDefaultSettings();
    EXPECT_EQ(16, Settings.nDxpSpace);
    EXPECT_EQ(32, Settings.nDxpIcon);
    EXPECT_TRUE(Settings.fAlwaysOnTop);
    EXPECT_TRUE(Settings.fAdjustMinMax);
    EXPECT_EQ(-1, Settings.nWindowPosX);
    EXPECT_EQ(-1, Settings.nWindowPosY);
    EXPECT_EQ(0, Settings.wDxpBlank);
    EXPECT_FALSE(Settings.fDoubleClickStart);
    EXPECT_EQ(0, Settings.wButtonDesign);
    EXPECT_EQ(0, Settings.wSpacerDesign);
    EXPECT_TRUE(Settings.fKeepIMELine);
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())) <= 4, !!Settings.fUse3DControl);
    EXPECT_TRUE(Settings.fFloatStatus);
    EXPECT_TRUE(Settings.fDisplayAutoStart);
    EXPECT_EQ(10, Settings.nMaxHistory);
    EXPECT_EQ(1, Settings.wIconAlign);
    EXPECT_TRUE(Settings.fAlwaysShowTab);
    EXPECT_EQ(((ZV_HOTKEY_CTRL | ZV_HOTKEY_ALT) << 8) | 'K', Settings.wHotKey);
    // These two have no default of their own: they keep their value.
    EXPECT_EQ(3, Settings.wCurrentSection);
    EXPECT_TRUE(Settings.fPlaceLeftSide);
}

TEST_F(SettingsTest, MissingFileLeavesDefaults)
{
    SETTINGS before = Settings;
    Read();
    EXPECT_EQ(0, memcmp(&before, &Settings, sizeof(Settings)));
}

TEST_F(SettingsTest, BooleanRules)
{
    struct Case { const char* value; BOOL expected; } cases[] = {
        { "TRUE", TRUE }, { "true", TRUE }, { "True", TRUE }, { "FALSE", FALSE },
        { "false", FALSE }, { "fAlSe", FALSE },
        // Anything else keeps the default (TRUE for AlwaysOnTop).
        { "1", TRUE }, { "0", TRUE }, { "yes", TRUE }, { "", TRUE }, { "TRUEX", TRUE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ReadWith("AlwaysOnTop", c.value);
        EXPECT_EQ(c.expected, Settings.fAlwaysOnTop);
    }
    ReadWith("DoubleClickStart", "nonsense");
    EXPECT_FALSE(Settings.fDoubleClickStart);
}

TEST_F(SettingsTest, IntegerRules)
{
    struct Case { const char* key; const char* value; int expected; } cases[] = {
        { "DxpIcon", "24", 24 },
        // A value outside a key's range or no number at all keeps the default.
        { "DxpIcon", "-1", 32 },
        { "DxpIcon", "65535", 32 },
        { "DxpIcon", "-2", 32 },         // would make 65,534-pixel buttons
        { "DxpIcon", "33", 32 },
        { "DxpIcon", "0", 0 },
        { "DxpIcon", "abc", 32 },
        { "DxpIcon", "", 32 },
        { "DxpSpace", "0", 16 },
        { "DxpSpace", "128", 128 },
        { "DxpSpace", "129", 16 },
        { "MaxHistory", "0", 0 },
        { "MaxHistory", "64", 64 },
        { "MaxHistory", "65", 10 },
        { "MaxHistory", "abc", 10 },     // would delete the history
        { "MaxHistory", "2147483648", 10 },
        { "MaxHistory", "4294967306", 10 },  // 2^32 + 10: no wrapping around
        { "MaxHistory", "-10", 10 },
        { "MaxHistory", "99999999999999999999999", 10 },
        { "DxpBlank", "7", 7 },
        { "DxpBlank", "-3", 0 },
        { "IconAlign", "-1", 1 },
        { "IconAlign", "3", 1 },
        { "ButtonDesign", "4", 0 },
        { "SpacerDesign", "5", 5 },
        { "SpacerDesign", "6", 0 },
        { "WindowPos_X", "1300", 1300 },
        { "WindowPos_X", "1301", -1 },
        { "WindowPos_X", "-20", -20 },
        { "WindowPos_X", "65535", -1 },
        { "WindowPos_X", "-1", -1 },
        { "WindowPos_X", "65516", -20 },  // the 16-bit value is signed
        { "WindowPos_X", "here", -1 },
        { "WindowPos_X", "70000", -1 },
        { "WindowPos_Y", "0", 0 },
        { "WindowPos_Y", "40000", -25536 },  // above the screen, kept
        { "CurrentSection", "5", 5 },
        { "CurrentSection", "6", 0 },     // there are six sections only
        { "CurrentSection", "-65536", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ReadWith(c.key, c.value);
        EXPECT_EQ(c.expected, IntSetting(c.key));
    }
}

// Values as hands and other programs write them read as the profile functions read them:
// blanks and a pair of quotes around a value dropped, names without case, the first key and
// the first section of a name, other sections and comments not read.
TEST_F(SettingsTest, HandWrittenFormsReadAsTheProfileFunctionsReadThem)
{
    struct Case { const char* text; int nDxpIcon; BOOL fAlwaysOnTop; int nDxpSpace; } cases[] = {
        { "DxpIcon=24\r\nAlwaysOnTop=FALSE\r\n", 24, FALSE, 16 },
        { "  DxpIcon = 24 \r\nAlwaysOnTop =\tFALSE \r\n", 24, FALSE, 16 },
        { "DxpIcon='24'\r\nAlwaysOnTop=\"FALSE\"\r\nDxpSpace=''\r\n", 24, FALSE, 16 },
        { "DxpIcon=\"24\r\nAlwaysOnTop='FALSE\"\r\n", 32, TRUE, 16 },
        { "dxpicon=20\r\nDXPICON=28\r\nalwaysontop=false\r\nAlwaysOnTop=TRUE\r\n", 20, FALSE, 16 },
        { "DxpIcon=+9\r\nDxpSpace=12abc\r\n", 9, TRUE, 12 },
        { "DxpIcon=0x10\r\nDxpSpace= -0\r\n", 0, TRUE, 16 },
        { "; DxpIcon=20\r\nDxpIcon=20 ; not a comment\r\n", 20, TRUE, 16 },
        { "DxpIcon\r\nAlwaysOnTop\r\n", 32, TRUE, 16 },        // no '=': missing
        { "DxpIcon=20\nAlwaysOnTop=FALSE", 20, FALSE, 16 },       // LF lines, no last end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteIniText(std::string("[Other]\r\nDxpIcon=8\r\n[ startup ]\r\n") + c.text +
                     "\r\n[Startup]\r\nDxpIcon=4\r\nDxpSpace=5\r\n");
        ResetSettings();
        Read();
        EXPECT_EQ(c.nDxpIcon, Settings.nDxpIcon);
        EXPECT_EQ(c.fAlwaysOnTop, Settings.fAlwaysOnTop);
        EXPECT_EQ(c.nDxpSpace, Settings.nDxpSpace);
    }
}

TEST_F(SettingsTest, EmptyFileGetsEveryKeyInOrder)
{
    WriteIniText("");
    Read();
    Save();
    auto lines = IniLines();
    ASSERT_EQ(std::size(kKeyOrder), lines.size());
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(kKeyOrder[i], lines[i].first) << "line " << i;
    EXPECT_EQ("1.7", lines.back().second);
    EXPECT_EQ("16", IniValue("Startup", "DxpSpace"));
    EXPECT_EQ("TRUE", IniValue("Startup", "AlwaysOnTop"));
    EXPECT_EQ("-1", IniValue("Startup", "WindowPos_X"));
    EXPECT_EQ("FALSE", IniValue("Startup", "PlaceLeftSide"));
}

TEST_F(SettingsTest, WritesSixteenBitsSigned)
{
    Settings.nMaxHistory = 40000;
    Settings.wDxpBlank = 65534;
    Settings.nWindowPosY = -20;
    Save();
    EXPECT_EQ("-25536", IniValue("Startup", "MaxHistory"));
    EXPECT_EQ("-2", IniValue("Startup", "DxpBlank"));
    EXPECT_EQ("-20", IniValue("Startup", "WindowPos_Y"));
}

TEST_F(SettingsTest, RoundTripKeepsEveryValue)
{
    Settings.nDxpSpace = 9;
    Settings.nDxpIcon = 20;
    Settings.wCurrentSection = 4;
    Settings.fAlwaysOnTop = FALSE;
    Settings.nWindowPosX = 0;
    Settings.nWindowPosY = 120;
    Settings.wButtonDesign = 3;
    Settings.wSpacerDesign = 5;
    Settings.fKeepIMELine = FALSE;
    Settings.nMaxHistory = 0;
    Settings.wIconAlign = 2;
    Settings.fPlaceLeftSide = TRUE;
    lstrcpynA(Settings.szMonitor, "\\\\.\\DISPLAY2", sizeof(Settings.szMonitor));
    Settings.wHotKey = (WORD)((ZV_HOTKEY_SHIFT << 8) | 0x70);
    SETTINGS written = Settings;
    Save();
    ResetSettings();
    Read();
    EXPECT_EQ(0, memcmp(&written, &Settings, sizeof(Settings)));
}

// The monitor is written once the bar is on another than the primary one, and emptied (not
// left behind) when it comes back; a file that never left the primary one has no such key.
TEST_F(SettingsTest, TheMonitorIsWrittenOnlyOnceItIsNotThePrimaryOne)
{
    WriteIniText("");
    Read();
    Save();
    EXPECT_EQ(std::string::npos, ReadIniText().find("Monitor=")) << ReadIniText();
    lstrcpynA(Settings.szMonitor, "\\\\.\\DISPLAY2", sizeof(Settings.szMonitor));
    Save();
    EXPECT_EQ("\\\\.\\DISPLAY2", IniValue("Startup", "Monitor"));
    ZeroMemory(Settings.szMonitor, sizeof(Settings.szMonitor));
    Save();
    EXPECT_NE(std::string::npos, ReadIniText().find("Monitor=\r\n")) << ReadIniText();

    // Read from a file, then brought back to the primary one in the next run.
    WriteIniText("[Startup]\r\nMonitor=\\\\.\\DISPLAY3\r\n");
    ResetSettings();
    Read();
    EXPECT_STREQ("\\\\.\\DISPLAY3", Settings.szMonitor);
    ZeroMemory(Settings.szMonitor, sizeof(Settings.szMonitor));
    Save();
    EXPECT_EQ("", IniValue("Startup", "Monitor"));
    // A name longer than any device name is nobody's: the primary one.
    WriteIniText("[Startup]\r\nMonitor=" + std::string(40, 'x') + "\r\n");
    ResetSettings();
    Read();
    EXPECT_STREQ("", Settings.szMonitor);
}

// The first save puts the file in the bar's form (every key). Then a key another program
// changes in the file while the bar runs stays as that program wrote it, however often the
// bar saves what it changed itself; a key the bar changed too is saved in the bar's version,
// the file as it was kept as a dated copy, and the listener told. Nothing changed: the file is
// not touched at all.
TEST_F(SettingsTest, OtherProgramsChangesAreKept)
{
    WriteIniText("[Startup]\r\nDxpIcon=20\r\n");
    Read();
    Save();
    ASSERT_EQ(std::size(kKeyOrder), IniLines().size()) << "the first save writes every key";
    auto otherProgram = [](const char* lpKey, const char* lpValue) {
        WritePrivateProfileStringA("Startup", lpKey, lpValue, IniPath().c_str());
        WritePrivateProfileStringA(NULL, NULL, NULL, IniPath().c_str());
    };
    otherProgram("ButtonDesign", "3");
    std::string edited = ReadIniText();
    Save();
    EXPECT_EQ(edited, ReadIniText()) << "nothing changed: the file is not touched";

    Settings.wCurrentSection = 2;
    Save();
    EXPECT_EQ("2", IniValue("Startup", "CurrentSection"));
    EXPECT_EQ("3", IniValue("Startup", "ButtonDesign")) << "the other program's value stays";
    EXPECT_EQ(std::size(kKeyOrder), IniLines().size());
    Save();
    EXPECT_EQ("3", IniValue("Startup", "ButtonDesign")) << "at every save";
    EXPECT_TRUE(ListDatedCopies().empty() || !ListDatedCopies()[0].fTimed);

    // The bar changes the same key: its version, the other one kept and told.
    SetIniListeners(NULL, NULL, KeepNote);
    lastNote = INISAVENOTE();
    otherProgram("DxpSpace", "30");
    Settings.nDxpSpace = 9;
    Save();
    EXPECT_EQ("9", IniValue("Startup", "DxpSpace"));
    EXPECT_TRUE(lastNote.fOtherWriter);
    std::vector<DATEDCOPY> copies = ListDatedCopies();
    ASSERT_FALSE(copies.empty());
    EXPECT_TRUE(copies[0].fTimed);
    EXPECT_EQ(copies[0].strPath, lastNote.strOtherCopy);
    EXPECT_NE(std::string::npos, ReadFileText(copies[0].strPath).find("DxpSpace=30"));
    SetIniListeners(NULL, NULL, NULL);
}

// What the bar gives the store reaches the file with a save, never before.
TEST_F(SettingsTest, SettingsReachTheFileOnlyWithASave)
{
    WriteIniText("[Startup]\r\nDxpIcon=20\r\n");
    std::string before = ReadIniText();
    Read();
    Settings.nDxpIcon = 24;
    WriteSettings();
    EXPECT_TRUE(IsIniDue());
    EXPECT_EQ(before, ReadIniText());
    ASSERT_EQ(ZV_OK, SaveIniNow());
    EXPECT_FALSE(IsIniDue());
    EXPECT_EQ("24", IniValue("Startup", "DxpIcon"));
}

// The hotkey is kept as a text a person can read and write: the bar writes it in one
// spelling and reads any case and spaces; a text that is no hotkey leaves the default.
TEST_F(SettingsTest, TheHotKeyIsKeptAsText)
{
    const WORD kDefault = ZV_HOTKEY_DEFAULT;
    struct Case { const char* lpText; WORD wRead; const char* lpWritten; } cases[] = {
        { "Ctrl+Alt+K", kDefault, "Ctrl+Alt+K" },
        { "alt + ctrl + k", kDefault, "Ctrl+Alt+K" },
        { "None", 0, "None" },
        { "Shift+Win+F12", (WORD)(((ZV_HOTKEY_SHIFT | ZV_HOTKEY_WIN) << 8) | 0x7B), "Shift+Win+F12" },
        { "Ctrl+7", (WORD)((ZV_HOTKEY_CTRL << 8) | '7'), "Ctrl+7" },
        { "F24", 0x87, "F24" },
        { "Ctrl+#192", (WORD)((ZV_HOTKEY_CTRL << 8) | 192), "Ctrl+#192" },
        // No hotkey: the default stays (and is what the file then gets).
        { "Ctrl+Alt", kDefault, "Ctrl+Alt+K" },
        { "Ctrl+Ctrl+K", kDefault, "Ctrl+Alt+K" },
        { "Ctrl+K+J", kDefault, "Ctrl+Alt+K" },
        { "K+Ctrl", kDefault, "Ctrl+Alt+K" },
        { "Ctrl+F25", kDefault, "Ctrl+Alt+K" },
        { "Ctrl+#0", kDefault, "Ctrl+Alt+K" },
        { "Ctrl+#1234", kDefault, "Ctrl+Alt+K" },
        { "Hyper+K", kDefault, "Ctrl+Alt+K" },
        { "Ctrl+None", kDefault, "Ctrl+Alt+K" },
        { "", kDefault, "Ctrl+Alt+K" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpText);
        WriteIniText(std::string("[Startup]\r\nHotKey=") + c.lpText + "\r\n");
        ResetSettings();
        Read();
        EXPECT_EQ(c.wRead, Settings.wHotKey);
        Save();
        EXPECT_EQ(c.lpWritten, IniValue("Startup", "HotKey"));
    }
}

TEST_F(SettingsTest, OldVersionIsOnlyOneOhOrOneOne)
{
    struct Case { const char* value; bool old; } cases[] = {
        { "1.0", true }, { "1.1", true }, { "1.10", false }, { "1.7", false },
        { "1.1 ", true },   // the profile functions trim blanks
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteIniText(std::string("[Startup]\r\nCurrentVersion=") + c.value + "\r\n");
        ReopenIni();
        EXPECT_EQ(c.old, !!IsOldSettingsVersion());
    }
    DeleteIni();
    ReopenIni();
    EXPECT_FALSE(IsOldSettingsVersion());
    Save();
    EXPECT_EQ("1.7", IniValue("Startup", "CurrentVersion"));
}

} // namespace
