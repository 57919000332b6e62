// Settings: defaults, the read rules of every kind of key, and what a write leaves in the file.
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
    if (key == "MaxHistory") return Settings.nMaxHistory;
    if (key == "DxpBlank") return Settings.wDxpBlank;
    if (key == "IconAlign") return Settings.wIconAlign;
    if (key == "WindowPos_X") return Settings.nWindowPosX;
    if (key == "WindowPos_Y") return Settings.nWindowPosY;
    if (key == "CurrentSection") return Settings.wCurrentSection;
    ADD_FAILURE() << "no such key in the test: " << key;
    return 0;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteIni();
        ResetSettings();
        HoldSaves(FALSE);
    }
    void TearDown() override { DeleteIni(); }

    void ReadWith(const char* key, const char* value)
    {
        WriteIniText(std::string("[Startup]\r\n") + key + "=" + value + "\r\n");
        SetDefaultSettings();
        ReadSettings();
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
    ReadSettings();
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
        { "DxpIcon", "-1", 32 },        // -1 means "keep"
        { "DxpIcon", "65535", 32 },
        { "DxpIcon", "-2", 65534 },      // only 16 bits come from the file
        { "DxpIcon", "65536", 0 },
        { "DxpIcon", "abc", 0 },         // no number reads as 0
        { "MaxHistory", "0", 0 },
        { "MaxHistory", "70000", 70000 - 65536 },
        { "DxpBlank", "7", 7 },
        { "DxpBlank", "-3", 65533 },
        { "IconAlign", "-1", 1 },
        { "WindowPos_X", "1300", 1300 },
        { "WindowPos_X", "1301", -1 },
        { "WindowPos_X", "-20", -20 },
        { "WindowPos_X", "65535", -1 },
        { "WindowPos_X", "-1", -1 },
        { "WindowPos_X", "65516", -20 },  // the 16-bit value is signed
        { "WindowPos_Y", "0", 0 },
        { "WindowPos_Y", "40000", -25536 },  // above the screen, kept
        { "CurrentSection", "5", 5 },
        { "CurrentSection", "6", 0 },     // there are six sections only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ReadWith(c.key, c.value);
        EXPECT_EQ(c.expected, IntSetting(c.key));
    }
}

// The whole section is read in one call; every value must come out as the key-by-key reads
// give it, hand-made forms included.
TEST_F(SettingsTest, ReadingTheWholeSectionGivesWhatEachKeyGives)
{
    const char* texts[] = {
        "DxpIcon=24\r\nAlwaysOnTop=FALSE\r\nWindowPos_X=-20\r\nMaxHistory=70000\r\n",
        "DxpIcon= 24 \r\nAlwaysOnTop = FALSE \r\nWindowPos_Y=  300\r\n",
        "DxpIcon='24'\r\nAlwaysOnTop=\"FALSE\"\r\nIconAlign=\"2\r\nDxpSpace=''\r\n",
        "DxpIcon=0x10\r\nDxpSpace=+9\r\nDxpBlank=12abc\r\nIconAlign=\r\nButtonDesign= -2\r\n",
        "dxpicon=20\r\nDXPICON=28\r\nalwaysontop=false\r\nAlwaysOnTop=TRUE\r\n",
        "DxpIcon=1234567890\r\nDxpSpace=-0\r\nMaxHistory=0000000000012\r\nCurrentSection=3\r\n",
        "; a comment\r\nDxpIcon=20 ; not a comment\r\nFloatStatus=yes\r\nKeepIMELine=0\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        WriteIniText(std::string("[Startup]\r\n") + text + "[Other]\r\nDxpIcon=8\r\n");
        ResetSettings();
        for (const char* key : kKeyOrder) {
            std::string k = key;
            if (k == "CurrentVersion")
                continue;
            if (k == "WindowPos_X" || k == "WindowPos_Y") {
                WORD w = 0xFFFF;
                ReadIntSetting(key, &w);
                (k == "WindowPos_X" ? Settings.nWindowPosX : Settings.nWindowPosY) = PositionFromSetting(w);
            } else if (k == "DxpSpace" || k == "DxpIcon" || k == "MaxHistory") {
                ReadIntSetting(key, k == "DxpSpace" ? &Settings.nDxpSpace
                                    : k == "DxpIcon" ? &Settings.nDxpIcon : &Settings.nMaxHistory);
            } else if (k == "CurrentSection" || k == "DxpBlank" || k == "ButtonDesign" ||
                       k == "SpacerDesign" || k == "IconAlign") {
                ReadIntSetting(key, k == "CurrentSection" ? &Settings.wCurrentSection
                                    : k == "DxpBlank" ? &Settings.wDxpBlank
                                    : k == "ButtonDesign" ? &Settings.wButtonDesign
                                    : k == "SpacerDesign" ? &Settings.wSpacerDesign : &Settings.wIconAlign);
            } else {
                BOOL* pf = k == "AlwaysOnTop" ? &Settings.fAlwaysOnTop
                         : k == "AdjustMinMax" ? &Settings.fAdjustMinMax
                         : k == "DoubleClickStart" ? &Settings.fDoubleClickStart
                         : k == "KeepIMELine" ? &Settings.fKeepIMELine
                         : k == "Use3DControl" ? &Settings.fUse3DControl
                         : k == "FloatStatus" ? &Settings.fFloatStatus
                         : k == "DisplayAUTOSTART" ? &Settings.fDisplayAutoStart
                         : k == "AlwaysShowTab" ? &Settings.fAlwaysShowTab : &Settings.fPlaceLeftSide;
                ReadBoolSetting(key, pf);
            }
        }
        Settings.wCurrentSection = CheckedCurrentSection(Settings.wCurrentSection);
        SETTINGS keyByKey = Settings;
        ResetSettings();
        ReadSettings();
        EXPECT_EQ(0, memcmp(&keyByKey, &Settings, sizeof(Settings)));
        EXPECT_EQ(keyByKey.nDxpIcon, Settings.nDxpIcon);
        EXPECT_EQ(keyByKey.fAlwaysOnTop, Settings.fAlwaysOnTop);
        EXPECT_EQ(keyByKey.nDxpSpace, Settings.nDxpSpace);
        EXPECT_EQ(keyByKey.wIconAlign, Settings.wIconAlign);
        EXPECT_EQ(keyByKey.wDxpBlank, Settings.wDxpBlank);
    }
}

TEST_F(SettingsTest, EmptyFileGetsEveryKeyInOrder)
{
    WriteIniText("");
    ReadSettings();
    WriteSettings();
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
    WriteSettings();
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
    WriteSettings();
    ResetSettings();
    ReadSettings();
    EXPECT_EQ(0, memcmp(&written, &Settings, sizeof(Settings)));
}

// The monitor is written once the bar is on another than the primary one, and emptied (not
// left behind) when it comes back; a file that never left the primary one has no such key.
TEST_F(SettingsTest, TheMonitorIsWrittenOnlyOnceItIsNotThePrimaryOne)
{
    WriteIniText("");
    ReadSettings();
    WriteSettings();
    EXPECT_EQ(std::string::npos, ReadIniText().find("Monitor=")) << ReadIniText();
    lstrcpynA(Settings.szMonitor, "\\\\.\\DISPLAY2", sizeof(Settings.szMonitor));
    WriteSettings();
    EXPECT_EQ("\\\\.\\DISPLAY2", IniValue("Startup", "Monitor"));
    ZeroMemory(Settings.szMonitor, sizeof(Settings.szMonitor));
    WriteSettings();
    EXPECT_NE(std::string::npos, ReadIniText().find("Monitor=\r\n")) << ReadIniText();

    // Read from a file, then brought back to the primary one in the next run.
    WriteIniText("[Startup]\r\nMonitor=\\\\.\\DISPLAY3\r\n");
    ResetSettings();
    ReadSettings();
    EXPECT_STREQ("\\\\.\\DISPLAY3", Settings.szMonitor);
    ZeroMemory(Settings.szMonitor, sizeof(Settings.szMonitor));
    WriteSettings();
    EXPECT_EQ("", IniValue("Startup", "Monitor"));
    // A name longer than any device name is nobody's: the primary one.
    WriteIniText("[Startup]\r\nMonitor=" + std::string(40, 'x') + "\r\n");
    ResetSettings();
    ReadSettings();
    EXPECT_STREQ("", Settings.szMonitor);
}

// After the first save of a run, a save writes only the keys whose values changed: a section
// switch rewrites one key. A hand edit of another key is left alone until the bar ends, when
// every key is written again.
TEST_F(SettingsTest, LaterSavesWriteOnlyWhatChanged)
{
    WriteIniText("[Startup]\r\nDxpIcon=20\r\n");
    ReadSettings();
    WriteSettings();
    ASSERT_EQ(std::size(kKeyOrder), IniLines().size()) << "the first save writes every key";
    auto handEdit = [] {
        WritePrivateProfileStringA("Startup", "ButtonDesign", "3", IniPath().c_str());
        WritePrivateProfileStringA(NULL, NULL, NULL, IniPath().c_str());
    };
    handEdit();
    std::string edited = ReadIniText();
    WriteSettings();
    EXPECT_EQ(edited, ReadIniText()) << "nothing changed: the file is not touched";

    Settings.wCurrentSection = 2;
    WriteSettings();
    EXPECT_EQ("2", IniValue("Startup", "CurrentSection"));
    EXPECT_EQ("3", IniValue("Startup", "ButtonDesign")) << "only the changed key was written";
    EXPECT_EQ(std::size(kKeyOrder), IniLines().size());

    Settings.wCurrentSection = 0;
    Settings.nDxpSpace = 9;
    WriteSettings();
    EXPECT_EQ("0", IniValue("Startup", "CurrentSection")) << "changed back: written again";
    EXPECT_EQ("9", IniValue("Startup", "DxpSpace"));
    EXPECT_EQ("3", IniValue("Startup", "ButtonDesign"));

    RewriteSettings();
    EXPECT_EQ("0", IniValue("Startup", "ButtonDesign")) << "the end of the bar writes every key";

    // A new run (here: settings reset) starts with a save of every key again.
    handEdit();
    ResetSettings();
    WriteSettings();
    EXPECT_EQ("0", IniValue("Startup", "ButtonDesign"));
}

TEST_F(SettingsTest, NothingIsWrittenWhileStartingUp)
{
    WriteIniText("[Startup]\r\nDxpIcon=20\r\n");
    std::string before = ReadIniText();
    HoldSaves(TRUE);
    WriteSettings();
    HoldSaves(FALSE);
    EXPECT_EQ(before, ReadIniText());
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
        ReadSettings();
        EXPECT_EQ(c.wRead, Settings.wHotKey);
        WriteSettings();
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
        EXPECT_EQ(c.old, !!IsOldSettingsVersion());
    }
    DeleteIni();
    EXPECT_FALSE(IsOldSettingsVersion());
    WriteSettings();
    EXPECT_FALSE(IsOldSettingsVersion());
}

} // namespace
