// The real ZORUVU.EXE started on hand-edited and damaged INI files: the example file with
// item lines added, cut, doubled, swapped and changed byte by byte (a fixed seed, so every run
// starts the same files). Each time the bar must come up and answer, show no message, end
// cleanly on WM_CLOSE, and its save must keep every well-formed item line it read, in order,
// and write nothing but lines that read back whole as the same items. ZV_MUTATED_INI_COUNT sets how many files
// (tools/fuzz --ini N runs more).
#include <gtest/gtest.h>
#include "pure/itemline.h"
#include "testutil.h"
#include <windows.h>
#include <tlhelp32.h>
#include <iostream>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const int kDefaultCount = 200;
const int kMostFailuresShown = 5;

// Item lines a person could have saved, none of which starts anything at start-up. Each one
// reads back as itself: files that are there, files that are not (kept with a stale face), a
// document, a spacer, each show state, sizes 0 to 32, separate memory.
const char* const kWellFormed[] = {
    "C:\\windows\\notepad.exe,,Notepad,C:\\windows,C:\\windows\\notepad.exe,0,0,0,0,32,0",
    ",,,,,-1,0,0,0,-1,0",
    "C:\\missing\\gone.exe,/x y,Gone program,C:\\missing,,0,2,0,0,16,0",
    "C:\\windows\\system32\\cmd.exe,/k echo,Prompt,C:\\,C:\\windows\\system32\\shell32.dll,3,3,0,0,24,1",
    "C:\\windows\\win.ini,,A document,,,0,1,0,0,0,0",
    "!bang.exe,,A name that starts like the end mark,,,0,0,0,0,32,0",
    "C:\\windows\\regedit.exe,-m,Say \"hi\"; or not,C:\\windows,,7,0,0,0,8,0",
};

// Hand-made damage: too short, too long, no numbers, numbers out of range, odd bytes.
std::vector<std::string> DamagedLines()
{
    return {
        "C:\\windows\\notepad.exe",
        "",
        ",,,,,,,,,,,,,,,,,,,,",
        std::string(300, 'f') + ",,too long a file name,,,0,0,0,0,32,0",
        "C:\\windows\\notepad.exe," + std::string(3000, 'p') + ",,,,0,0,0,0,32,0",
        "x.exe,,,,,99999999999,-99999,0,0,65536,5",
        "\t ,\t,",
        "\xe3\x81\x82.exe,,\x82\xa0\x82\xa2,,,0,0,0,0,32,0",
        "!!",
        "C:\\windows\\notepad.exe,,,,,-1,0,0,0,32,0",
        ",,,,,0,0,0,0,32,0",
        "C:\\windows\\notepad.exe,,,,,0,0,0,0,-5,0",
        "C:\\windows\\notepad.exe,,,,,-32768,65535,0,0,33,-1",
        "\"C:\\windows\\notepad.exe,,quoted whole,,,0,0,0,0,32,0\"",
        "[Section2]",
        "ITEM0=C:\\windows\\notepad.exe,,,,,0,0,0,0,32,0",
        "; a comment line",
    };
}

// A small fixed generator: the same files on every run.
struct Random {
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }
};

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

std::vector<std::string> SplitFields(const std::string& value)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    for (;;) {
        size_t comma = value.find(',', pos);
        fields.push_back(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            return fields;
        pos = comma + 1;
    }
}

std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string s;
    for (size_t i = 0; i < fields.size(); i++)
        s += (i ? "," : "") + fields[i];
    return s;
}

// The example file's [Startup] lines and its item lines (without keys).
struct Example {
    std::vector<std::string> startup;
    std::vector<std::string> items;
};

Example ReadExample()
{
    Example ex;
    bool fStartup = false;
    for (const std::string& line : SplitLines(ReadFileText(SourcePath("samples/ZORUVU.INI")))) {
        if (!line.empty() && line[0] == '[')
            fStartup = line == "[Startup]";
        else if (fStartup && line.find('=') != std::string::npos)
            ex.startup.push_back(line);
        else if (line.compare(0, 4, "ITEM") == 0 && line.find('=') != std::string::npos &&
                 line.substr(line.find('=') + 1) != ZV_SECTION_END)
            ex.items.push_back(line.substr(line.find('=') + 1));
    }
    return ex;
}

const char kBytes[] = ",,,!=[];\" \t-0123456789\r\n\x82\xe3\xff";

std::string MutateLine(std::string line, Random& rnd)
{
    switch (rnd.Below(6)) {
    case 0:    // a byte changed
        if (!line.empty())
            line[rnd.Below(line.size())] = kBytes[rnd.Below(sizeof(kBytes) - 1)];
        break;
    case 1:    // a byte put in
        line.insert(line.begin() + (long)rnd.Below(line.size() + 1), kBytes[rnd.Below(sizeof(kBytes) - 1)]);
        break;
    case 2:    // a byte taken out
        if (!line.empty())
            line.erase(rnd.Below(line.size()), 1);
        break;
    case 3:    // cut short
        line.resize(rnd.Below(line.size() + 1));
        break;
    case 4: {  // a number field given an extreme value
        static const char* const kNumbers[] = { "65535", "-1", "99999999999", "-32768", "32768",
                                                "0x20", "", " 7", "+3", "-0" };
        size_t eq = line.find('=');
        std::vector<std::string> fields = SplitFields(eq == std::string::npos ? line : line.substr(eq + 1));
        fields[rnd.Below(fields.size())] = kNumbers[rnd.Below(std::size(kNumbers))];
        line = (eq == std::string::npos ? "" : line.substr(0, eq + 1)) + JoinFields(fields);
        break;
    }
    default:   // a byte beyond ASCII
        line.insert(line.begin() + (long)rnd.Below(line.size() + 1), (char)(0x80 + rnd.Below(128)));
        break;
    }
    return line;
}

// Nothing may start or show a message while the bar loads: any item line that would be an
// autostart item or an add-in gets 0 in those fields.
std::string WithoutStarters(const std::string& text)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        std::vector<std::string> fields = SplitFields(line);
        for (size_t i = 7; i <= 8 && i < fields.size(); i++)
            if (ParseItemNumber(fields[i].c_str(), (int)fields[i].size()) != 0)
                fields[i] = "0";
        out += JoinFields(fields);
        size_t next = text.find_first_not_of("\r\n", end);
        if (next == std::string::npos)
            next = text.size();
        out += text.substr(end, next - end);
        pos = next;
    }
    return out;
}

std::string MakeIni(const Example& ex, const std::vector<std::string>& damaged, Random& rnd)
{
    std::vector<std::string> lines = { "[Startup]" };
    for (const std::string& line : ex.startup)
        lines.push_back(rnd.Below(8) == 0 ? MutateLine(line, rnd) : line);
    for (int s = 1; s <= 4; s++) {
        lines.push_back("[Section" + std::to_string(s) + "]");
        size_t n = rnd.Below(s == 1 ? 14 : 6);
        for (size_t i = 0; i < n; i++) {
            std::string value;
            switch (rnd.Below(4)) {
            case 0: value = kWellFormed[rnd.Below(std::size(kWellFormed))]; break;
            case 1: value = ex.items[rnd.Below(ex.items.size())]; break;
            case 2: value = damaged[rnd.Below(damaged.size())]; break;
            default: value = MutateLine(ex.items[rnd.Below(ex.items.size())], rnd); break;
            }
            lines.push_back("ITEM" + std::to_string(i) + "=" + value);
        }
        lines.push_back("ITEM" + std::to_string(n) + "=!");
    }
    // Damage across lines: lines lost, doubled, swapped, changed.
    for (size_t k = rnd.Below(5); k > 0; k--) {
        size_t i = rnd.Below(lines.size());
        switch (rnd.Below(4)) {
        case 0: lines.erase(lines.begin() + (long)i); break;
        case 1: lines.insert(lines.begin() + (long)i, lines[i]); break;
        case 2: std::swap(lines[i], lines[rnd.Below(lines.size())]); break;
        default: lines[i] = MutateLine(lines[i], rnd); break;
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + (rnd.Below(40) == 0 ? "\n" : "\r\n");
    switch (rnd.Below(12)) {
    case 0: text = "\xef\xbb\xbf" + text; break;          // a byte-order mark
    case 1: text.resize(rnd.Below(text.size() + 1)); break; // the file cut short
    default: break;
    }
    return WithoutStarters(text);
}

// The values of ITEM0, ITEM1, ... of a section as the bar reads them: up to "!" or 64.
std::vector<std::string> ReadSectionValues(int s)
{
    WritePrivateProfileStringA(NULL, NULL, NULL, "ZORUVU.INI");
    std::vector<std::string> values;
    char szSection[16];
    GetItemSectionName(s, szSection, sizeof(szSection));
    for (int n = 0; n < 64; n++) {
        char szKey[16];
        snprintf(szKey, sizeof(szKey), ZV_ITEM_KEY, n);
        std::vector<char> buf(8192);
        GetPrivateProfileStringA(szSection, szKey, ZV_SECTION_END, buf.data(), (DWORD)buf.size(), "ZORUVU.INI");
        if (IsSectionEnd(buf.data()))
            break;
        values.push_back(buf.data());
    }
    return values;
}

// The line with its icon size left out: files of versions 1.0 and 1.1 give every item the
// DxpIcon size as they load.
std::string Compared(const std::string& line, bool fNoSize)
{
    if (!fNoSize)
        return line;
    std::vector<std::string> fields = SplitFields(line);
    if (fields.size() > 9)
        fields[9] = "*";
    return JoinFields(fields);
}

// Reads back whole and formats back to the same line.
bool IsWellFormed(const std::string& value)
{
    std::vector<char> buf(value.begin(), value.end());
    buf.push_back('\0');
    ITEMDEF def;
    if (!ParseItemLine(buf.data(), 32, &def))
        return false;
    char sz[ZV_LINE_BUFFER];
    int cch = FormatItemLine(&def, sz, sizeof(sz));
    return value == std::string(sz, (size_t)cch);
}

// What a save may write: a line that reads back whole as the same item. An icon size outside
// 0 to 32 stands for DxpIcon, which the next load gives the item again; a hand-edited DxpIcon
// past 32767 is written as such and reads back as a negative number, so that field is left
// out of the comparison there.
bool IsSoundSavedLine(const std::string& value)
{
    std::vector<char> buf(value.begin(), value.end());
    buf.push_back('\0');
    ITEMDEF def;
    if (!ParseItemLine(buf.data(), 32, &def))
        return false;
    bool fDefaultSize = def.nIconSize < -1 || def.nIconSize > 32;
    char sz[ZV_LINE_BUFFER];
    int cch = FormatItemLine(&def, sz, sizeof(sz));
    return Compared(value, fDefaultSize) == Compared(std::string(sz, (size_t)cch), fDefaultSize);
}

struct DIALOGSEARCH {
    DWORD pid;
    bool  found;
};

BOOL CALLBACK FindProcessDialog(HWND hwnd, LPARAM lParam)
{
    DIALOGSEARCH* p = (DIALOGSEARCH*)lParam;
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    char szClass[16] = "";
    GetClassNameA(hwnd, szClass, sizeof(szClass));
    if (owner == p->pid && IsWindowVisible(hwnd) && strcmp(szClass, "#32770") == 0)
        p->found = true;
    return !p->found;
}

// A dialog (a message box, say) shown by the process.
bool ProcessShowsDialog(DWORD pid)
{
    DIALOGSEARCH search = { pid, false };
    EnumWindows(FindProcessDialog, (LPARAM)&search);
    return search.found;
}

// A program that crashed is held by Wine's debugger, which shows its crash dialog; ends those
// debuggers (the crashed bar goes with them). TRUE when there was one.
bool EndCrashDebuggers()
{
    bool fFound = false;
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof(pe);
    for (BOOL f = Process32First(hSnap, &pe); f; f = Process32Next(hSnap, &pe)) {
        if (lstrcmpiA(pe.szExeFile, "winedbg.exe") != 0)
            continue;
        fFound = true;
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pe.th32ProcessID);
        if (h != NULL) {
            TerminateProcess(h, 1);
            WaitForSingleObject(h, 5000);
            CloseHandle(h);
        }
    }
    CloseHandle(hSnap);
    return fFound;
}

// One file through the real bar; "" when all is well, else what went wrong.
std::string RunBarOn(const std::string& ini, size_t* pcChecked)
{
    WriteIniText(ini);
    std::vector<std::string> expected[4];
    for (int s = 0; s < 4; s++)
        for (const std::string& value : ReadSectionValues(s))
            for (const char* good : kWellFormed)
                if (value == good)
                    expected[s].push_back(value);
    std::string version = IniValue("Startup", "CurrentVersion");
    bool fOld = version == "1.0" || version == "1.1";

    BarProcess bar;
    std::string exe = BinDir() + "\\ZORUVU.EXE";
    if (!bar.Start(exe, "", BinDir().c_str()))
        return "the bar could not be started";
    HWND hwnd = WaitForRunningBar();
    if (hwnd == NULL) {
        if (EndCrashDebuggers())
            return "the bar crashed while starting";
        return bar.Wait(0) == -1 ? "no running bar within 15 s (a hang)"
                                 : "the bar ended while starting, code " + std::to_string(bar.Wait(0));
    }
    if (ProcessShowsDialog(bar.pi.dwProcessId))
        return "the bar shows a dialog";
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    int code = bar.Wait(15000);
    if (code != 0) {
        if (EndCrashDebuggers())
            return "the bar crashed while closing";
        return code == -1 ? "the bar did not end within 15 s of WM_CLOSE" : "exit code " + std::to_string(code);
    }

    for (int s = 0; s < 4; s++) {
        std::vector<std::string> saved = ReadSectionValues(s);
        size_t next = 0;
        for (const std::string& value : saved) {
            if (!IsSoundSavedLine(value))
                return "Section" + std::to_string(s + 1) + " was saved with the line " + value;
            if (next < expected[s].size() && Compared(value, fOld) == Compared(expected[s][next], fOld))
                next++;
        }
        if (next < expected[s].size())
            return "Section" + std::to_string(s + 1) + " lost the well-formed line " + expected[s][next];
        *pcChecked += next;
    }
    return "";
}

class MutatedIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteIni();
        ASSERT_EQ(NULL, FindWindowA("ZORUvulikClass", NULL)) << "a bar is already running";
    }
    void TearDown() override { DeleteIni(); }
};

TEST_F(MutatedIni, BarStartsAndKeepsEveryWellFormedLine)
{
    int count = kDefaultCount;
    if (const char* lp = getenv("ZV_MUTATED_INI_COUNT"))
        count = atoi(lp);
    Example ex = ReadExample();
    ASSERT_GE(ex.startup.size(), 19u);
    ASSERT_GE(ex.items.size(), 7u);
    std::vector<std::string> damaged = DamagedLines();
    for (const char* line : kWellFormed)
        ASSERT_TRUE(IsWellFormed(line)) << line;

    Random rnd = { 0x5eed1234u };
    int failures = 0;
    size_t checked = 0;
    for (int i = 0; i < count && failures < kMostFailuresShown; i++) {
        std::string ini = MakeIni(ex, damaged, rnd);
        std::string failed = RunBarOn(ini, &checked);
        if (!failed.empty()) {
            // Kept beside the program for a closer look.
            std::string keep = BinDir() + "\\mutated_" + std::to_string(i) + ".ini";
            HANDLE h = CreateFileA(keep.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
            DWORD put = 0;
            if (h != INVALID_HANDLE_VALUE) {
                WriteFile(h, ini.data(), (DWORD)ini.size(), &put, NULL);
                CloseHandle(h);
            }
            ADD_FAILURE() << "file " << i << " (kept as " << keep << "): " << failed;
            failures++;
        }
    }
    // The bar must have read well-formed lines for the save check to mean anything.
    EXPECT_GE(checked, (size_t)count);
    std::cout << count << " mutated INI files started, " << checked
              << " well-formed item lines kept by the save" << std::endl;
}

} // namespace
