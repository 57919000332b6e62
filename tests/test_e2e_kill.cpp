// ZORUVU.INI stays whole when the bar is killed while it saves: the real ZORUVU.EXE, a file
// of 200 items, a section switch and a close (each a save), and the process ended by force at
// random moments of those saves, again and again. After every kill the file, as the bar's
// next start reads it, must still hold every item line and every setting: as it was, or as a
// finished save left it.
#include <gtest/gtest.h>
#include "testutil.h"
#include "resource.h"
#include "model/persist/persist.h"
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

const int kKills = 100;
const int kSections = 4;
const int kItemsPerSection = 50;

// Every line in two spellings: as the bar writes it, and as a hand may have written it (a
// "+0" where the bar writes "0"). The file is written in the second, so every save of the
// bar rewrites every line and every setting: the saves are as long as they get.
struct LINE {
    std::string bar, hand;
};

std::vector<LINE> ItemLines(int s, const std::string& exe)
{
    std::vector<LINE> lines;
    for (int i = 0; i < kItemsPerSection; i++) {
        if (i % 10 == 0) {
            std::string head = exe + ",/section" + std::to_string(s) + " /item" + std::to_string(i) +
                               ",Program " + std::to_string(i) + " of section " +
                               std::to_string(s + 1) + ",C:\\windows,,0,0,";
            lines.push_back({ head + "0,0,32,0", head + "+0,0,32,0" });
        } else {
            lines.push_back({ ",,,,,-1,0,0,0,-1,0", ",,,,,-1,0,+0,0,-1,0" });
        }
    }
    return lines;
}

// The settings as a hand may have written them; the bar writes each of them otherwise. A bar
// killed while it holds its screen edge would leave the shell holding it for the session: the
// edge is not asked for.
const char* const kHandSettings[][2] = {
    { "DxpSpace", "+16" }, { "DxpIcon", "+32" }, { "CurrentSection", "+0" },
    { "AlwaysOnTop", "true" }, { "AdjustMinMax", "false" }, { "WindowPos_X", "+983" },
    { "WindowPos_Y", "+-1" }, { "DxpBlank", "+0" }, { "DoubleClickStart", "false" },
    { "ButtonDesign", "+0" }, { "SpacerDesign", "+0" }, { "KeepIMELine", "true" },
    { "Use3DControl", "false" }, { "FloatStatus", "true" }, { "DisplayAutoStart", "true" },
    { "MaxHistory", "+10" }, { "IconAlign", "+1" }, { "AlwaysShowTab", "false" },
    { "PlaceLeftSide", "false" }, { "CurrentVersion", "1.7" },
};

std::string IniText(const std::string& exe)
{
    std::string text = "[Startup]\r\n";
    for (const auto& kv : kHandSettings)
        text += std::string(kv[0]) + "=" + kv[1] + "\r\n";
    for (int s = 0; s < kSections; s++) {
        text += "[Section" + std::to_string(s + 1) + "]\r\n";
        std::vector<LINE> lines = ItemLines(s, exe);
        for (size_t i = 0; i < lines.size(); i++)
            text += "ITEM" + std::to_string(i) + "=" + lines[i].hand + "\r\n";
        text += "ITEM" + std::to_string(lines.size()) + "=!\r\n";
    }
    return text;
}

// What is wrong with the file as the bar's next start finds it, or "" when every item line
// (in either spelling) and every setting is there. A kill between the two renames of a
// replace leaves the old file whole under its other name for that start to take back:
// *pfTakenBack tells it.
std::string Damage(const std::string& exe, bool* pfTakenBack = NULL)
{
    bool fThere = IniExists();
    std::string bytes;
    if (ReadFileRecovered(IniPath().c_str(), &bytes) != ZV_OK || bytes.empty())
        return "the file is empty or gone";
    if (pfTakenBack != NULL)
        *pfTakenBack = !fThere;
    for (int s = 0; s < kSections; s++) {
        std::string section = "Section" + std::to_string(s + 1);
        std::vector<LINE> lines = ItemLines(s, exe);
        lines.push_back({ "!", "!" });
        for (size_t i = 0; i < lines.size(); i++) {
            std::string key = "ITEM" + std::to_string(i);
            std::string value = IniValue(section.c_str(), key.c_str());
            if (value != lines[i].bar && value != lines[i].hand)
                return section + " " + key + " is \"" + value + "\"";
        }
    }
    for (const auto& kv : kHandSettings)
        if (IniValue("Startup", kv[0]) == "<missing>")
            return std::string("Startup ") + kv[0] + " is missing";
    return "";
}

TEST(KillDuringSave, TheFileIsAlwaysWhole)
{
    ASSERT_EQ(NULL, FindWindowA("ZORUvulikClass", NULL)) << "a bar is already running";
    const std::string exe = BinDir() + "\\ZORUVU.EXE";
    WriteIniText(IniText(exe));
    ASSERT_EQ("", Damage(exe));

    // How long a switch and a close take when nothing stops them (the quickest of three):
    // the kills fall within it.
    DWORD msSave = MAXDWORD;
    for (int n = 0; n < 3; n++) {
        WriteIniText(IniText(exe));
        BarProcess bar;
        ASSERT_TRUE(bar.Start(exe, "", BinDir().c_str()));
        HWND hwnd = WaitForRunningBar();
        ASSERT_NE((HWND)NULL, hwnd);
        DWORD t0 = GetTickCount();
        PostMessageA(hwnd, WM_COMMAND, IDM_SECTION2, 0);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        ASSERT_EQ(0, bar.Wait(15000));
        msSave = std::min(msSave, GetTickCount() - t0 + 1);
        ASSERT_EQ("", Damage(exe));
    }
    std::printf("[ kill ] a switch and a close take %lu ms\n", (unsigned long)msSave);

    // Until a hundred kills have fallen while the bar ran; a kill that came too late (the
    // bar had ended) counts for nothing, but its file is checked all the same.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<DWORD> delay(0, msSave);
    int nDamaged = 0, nKills = 0, nTries = 0, nTakenBack = 0;
    for (; nKills < kKills && nTries < 4 * kKills; nTries++) {
        WriteIniText(IniText(exe));
        BarProcess bar;
        ASSERT_TRUE(bar.Start(exe, "", BinDir().c_str()));
        HWND hwnd = WaitForRunningBar();
        ASSERT_NE((HWND)NULL, hwnd) << "try " << nTries;
        PostMessageA(hwnd, WM_COMMAND, nTries % 2 ? IDM_SECTION1 : IDM_SECTION3, 0);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        DWORD msDelay = delay(random);
        Sleep(msDelay);    // a random moment of the saves, not a wait for anything
        if (WaitForSingleObject(bar.pi.hProcess, 0) == WAIT_TIMEOUT &&
            TerminateProcess(bar.pi.hProcess, 9))
            nKills++;
        WaitForSingleObject(bar.pi.hProcess, 5000);
        bool fTakenBack = false;
        std::string damage = Damage(exe, &fTakenBack);
        nTakenBack += fTakenBack ? 1 : 0;
        if (!damage.empty()) {
            nDamaged++;
            ADD_FAILURE() << "try " << nTries << ", killed after " << msDelay << " ms: " << damage;
        }
    }
    std::printf("[ kill ] %d tries, %d kills while the bar ran, %d damaged files, %d taken back "
                "from the replace's other name\n", nTries, nKills, nDamaged, nTakenBack);
    EXPECT_EQ(0, nDamaged);
    EXPECT_EQ(kKills, nKills) << "kills that fell while the bar still ran";
    DeleteIni();
}

} // namespace
