// The inputs kept by the fuzzers (fuzz/corpus: starting points; fuzz/found: what a fuzzer run
// found, cut down) replayed through the same checks, built here with the program's compiler;
// and the example file's item lines, which must read and save back unchanged.
#include <gtest/gtest.h>
#include "fuzz/checks.h"
#include "pure/itemline.h"
#include "testutil.h"
#include <windows.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(dir + "\\" + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return files;
}

struct Target {
    const char* name;
    std::string (*check)(const uint8_t*, size_t);
    size_t least;     // inputs that must be there: an empty folder is no pass
};

const Target kTargets[] = {
    { "itemline", CheckItemLine, 12 },
    { "settings", CheckSettingValues, 3 },
    { "utf8", CheckUtf8, 6 },
    { "facepack", CheckFacePack, 5 },
    { "inidoc", CheckIniDoc, 5 },
};

TEST(FuzzCorpus, EveryKeptInputPassesItsChecks)
{
    for (const Target& t : kTargets) {
        size_t count = 0;
        for (const char* kind : { "corpus", "found" }) {
            for (const std::string& file : FilesIn(SourcePath(std::string("fuzz/") + kind + "/" + t.name))) {
                std::string data = ReadFileText(file);
                SCOPED_TRACE(file);
                EXPECT_EQ("", t.check((const uint8_t*)data.data(), data.size()));
                count++;
            }
        }
        EXPECT_GE(count, t.least) << t.name << ": the kept inputs were not found";
    }
}

TEST(FuzzCorpus, ExampleItemLinesReadAndSaveBackUnchanged)
{
    std::string text = ReadFileText(SourcePath("samples/ZORUVU.INI"));
    ASSERT_FALSE(text.empty());
    int lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 4, "ITEM") != 0 || line.find('=') == std::string::npos)
            continue;
        std::string value = line.substr(line.find('=') + 1);
        if (IsSectionEnd(value.c_str()))
            continue;
        SCOPED_TRACE(value);
        std::vector<char> buf(value.begin(), value.end());
        buf.push_back('\0');
        ITEMDEF def;
        ASSERT_TRUE(ParseItemLine(buf.data(), 32, &def));
        char sz[ZV_LINE_BUFFER];
        int cch = FormatItemLine(&def, sz, sizeof(sz));
        EXPECT_EQ(value, std::string(sz, (size_t)cch));
        lines++;
    }
    EXPECT_GE(lines, 7);
}

} // namespace
