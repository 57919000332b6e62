// The profile file as a document: the rules it reads a file by (as the profile functions read
// it), the bytes a change leaves (only the changed line, an added key after the section's last
// key, an added section at the end), and the item lists of the bar's sections.
#include <gtest/gtest.h>
#include "pure/inidoc.h"
#include "pure/itemline.h"
#include <string>
#include <vector>

namespace {

const char* const kMissing = "<missing>";

std::string Read(const std::string& text, const char* section, const char* key)
{
    IniDoc doc;
    doc.Parse(text);
    std::string value;
    return doc.Get(section, key, &value) ? value : kMissing;
}

// Every file reads and writes back byte for byte.
TEST(IniDoc, TextIsKeptByteForByte)
{
    const std::string texts[] = {
        "",
        "[S]",
        "[S]\r\nK=v\r\n",
        "[S]\nK=v\n\n\n",
        "[S]\rK=v\rL=w",
        "[S]\r\nK=v\nL=w\rM=x\r\r\n",
        "; only a comment",
        "key before any section\r\n=\r\n[]\r\n[ S ] junk\r\n  ; c  \r\n\t\r\n",
        std::string("[S]\r\nK=a\0b\r\n", 13),
        "\xC3\xA4=\xE6\x97\xA5\r\n[\xE6\x97\xA5]\r\n",
        "[S]\r\n" + std::string(100000, 'x') + "\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        IniDoc doc;
        doc.Parse(text);
        EXPECT_EQ(text, doc.Text());
        EXPECT_EQ(text.size(), doc.TextSize());
        EXPECT_EQ(text.empty(), doc.Empty());
    }
}

// How a value is read: each row a file, a section and a key, and what reads.
TEST(IniDoc, ValuesReadAsTheProfileFunctionsReadThem)
{
    struct Case { const char* rule; std::string text; const char* section; const char* key; const char* value; } cases[] = {
        { "a plain value", "[S]\r\nK=v\r\n", "S", "K", "v" },
        { "blanks around names and values dropped", "  [  S  ]  \r\n \t K \t= \t v w \t \r\n", "S", "K", "v w" },
        { "Ctrl+Z and VT are blanks too", "[S]\r\nK=\x1a v \x0b\r\n", "S", "K", "v" },
        { "an empty value", "[S]\r\nK=\r\n", "S", "K", "" },
        { "'=' after the first belongs to the value", "[S]\r\nK=a=b\r\n", "S", "K", "a=b" },
        { "a pair of double quotes dropped", "[S]\r\nK=\"v \"\r\n", "S", "K", "v " },
        { "a pair of single quotes dropped", "[S]\r\nK=' v'\r\n", "S", "K", " v" },
        { "one pair only", "[S]\r\nK=\"\"v\"\"\r\n", "S", "K", "\"v\"" },
        { "quotes that do not match stay", "[S]\r\nK=\"v'\r\n", "S", "K", "\"v'" },
        { "a lone quote stays", "[S]\r\nK=\"\r\n", "S", "K", "\"" },
        { "two quotes: empty", "[S]\r\nK=\"\"\r\n", "S", "K", "" },
        { "section names without case", "[SECTION]\r\nK=v\r\n", "section", "K", "v" },
        { "key names without case", "[S]\r\nkEy=v\r\n", "S", "KEY", "v" },
        { "only ASCII letters fold", "[S]\r\n\xC3\x84=v\r\n", "S", "\xC3\xA4", kMissing },
        { "the first key of a name", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1" },
        { "the first section of a name", "[S]\r\nA=1\r\n[s]\r\nK=2\r\n", "S", "K", kMissing },
        { "... and its keys only", "[S]\r\nK=1\r\n[T]\r\n[S]\r\nK=2\r\n", "S", "K", "1" },
        { "a key without '=' reads as missing", "[S]\r\nK\r\n", "S", "K", kMissing },
        { "a comment is no key", "[S]\r\n;K=v\r\n", "S", ";K", kMissing },
        { "nor under its own name", "[S]\r\n  ; K=v\r\n", "S", "K", kMissing },
        { "a name runs to the last ']'", "[a]b]\r\nK=v\r\n", "a]b", "K", "v" },
        { "text after ']' does not count", "[S] junk\r\nK=v\r\n", "S", "K", "v" },
        { "'[' without ']' is a key line", "[S]\r\n[T\r\nK=v\r\n", "S", "K", "v" },
        { "... named as it stands", "[S]\r\n[T=x\r\n", "S", "[T", "x" },
        { "keys before any section are in none", "K=v\r\n[S]\r\n", "S", "K", kMissing },
        { "an empty section name", "[]\r\nK=v\r\n", "", "K", "v" },
        { "lines end at LF", "[S]\nK=v\nL=w", "S", "L", "w" },
        { "lines end at CR", "[S]\rK=v\rL=w", "S", "L", "w" },
        { "a blank line ends nothing", "[S]\r\n\r\n\r\nK=v\r\n", "S", "K", "v" },
        { "no such section", "[S]\r\nK=v\r\n", "T", "K", kMissing },
        { "UTF-8 texts as bytes", "[S]\r\nK=\xE6\x97\xA5\xE6\x9C\xAC\r\n", "S", "K", "\xE6\x97\xA5\xE6\x9C\xAC" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(c.value, Read(c.text, c.section, c.key));
    }
}

// What a change leaves: each row a file, the value set, and the file after it.
TEST(IniDoc, ASetChangesOnlyItsLine)
{
    struct Case { const char* rule; std::string before; const char* section; const char* key; const char* value; std::string after; } cases[] = {
        { "the value only, spacing and spelling kept", "[S]\r\n kEy = old  \r\nL=1\r\n", "S", "KEY", "new",
          "[S]\r\n kEy = new  \r\nL=1\r\n" },
        { "an empty value filled", "[S]\r\nK=\r\n", "S", "K", "v", "[S]\r\nK=v\r\n" },
        { "a key without '=' gets one", "[S]\nK\n", "S", "K", "v", "[S]\nK=v\n" },
        { "only the first key of the name", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "3", "[S]\r\nK=3\r\nK=2\r\n" },
        { "only the first section of the name", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", "3",
          "[S]\r\nA=1\r\nK=3\r\n[S]\r\nK=2\r\n" },
        { "a new key after the section's last key", "[S]\r\nA=1\r\n\r\n; about T\r\n[T]\r\nB=2\r\n", "S", "K", "v",
          "[S]\r\nA=1\r\nK=v\r\n\r\n; about T\r\n[T]\r\nB=2\r\n" },
        { "... right after the header in a section without keys", "[S]\r\n; c\r\n[T]\r\n", "S", "K", "v",
          "[S]\r\nK=v\r\n; c\r\n[T]\r\n" },
        { "... with the file's own line end", "[S]\nA=1\n", "S", "K", "v", "[S]\nA=1\nK=v\n" },
        { "a new section at the end", "[S]\r\nA=1\r\n", "T", "K", "v", "[S]\r\nA=1\r\n[T]\r\nK=v\r\n" },
        { "... after a last line that had no end", "[S]\r\nA=1", "T", "K", "v", "[S]\r\nA=1\r\n[T]\r\nK=v\r\n" },
        { "... in a file of LF lines", "[S]\nA=1\n", "T", "K", "v", "[S]\nA=1\n[T]\nK=v\n" },
        { "... in an empty file, with CR LF", "", "S", "K", "v", "[S]\r\nK=v\r\n" },
        { "a key added to the last section", "[S]\r\nA=1", "S", "K", "v", "[S]\r\nA=1\r\nK=v\r\n" },
        { "blanks around a value kept in quotes", "[S]\r\nK=x\r\n", "S", "K", " v ", "[S]\r\nK=\" v \"\r\n" },
        { "a value in quotes kept in quotes", "[S]\r\nK=x\r\n", "S", "K", "'v'", "[S]\r\nK=\"'v'\"\r\n" },
        { "a line break in a value becomes a blank", "[S]\r\nK=x\r\n", "S", "K", "a\r\nb", "[S]\r\nK=a  b\r\n" },
        { "an unchanged value changes nothing", "[S]\r\nK = v ; note\r\n", "S", "K", "v ; note", "[S]\r\nK = v ; note\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        IniDoc doc;
        doc.Parse(c.before);
        bool fChanged = doc.Set(c.section, c.key, c.value);
        EXPECT_EQ(c.after, doc.Text());
        EXPECT_EQ(c.before != c.after, fChanged);
        std::string value;
        ASSERT_TRUE(doc.Get(c.section, c.key, &value));
        std::string expected = c.value;
        for (char& ch : expected)
            if (ch == '\r' || ch == '\n')
                ch = ' ';
        EXPECT_EQ(expected, value) << "reads back";
    }
}

TEST(IniDoc, SectionNamesAreListedOnceInFileOrder)
{
    IniDoc doc;
    doc.Parse("K=v\r\n[B]\r\n[a]\r\n[b]\r\n[ C ]\r\n[A]\r\n");
    EXPECT_EQ((std::vector<std::string>{ "B", "a", "C" }), doc.SectionNames());
    EXPECT_TRUE(doc.HasSection("c"));
    EXPECT_FALSE(doc.HasSection("D"));
}

// The bar's lists: ITEM0, ITEM1, ... up to "!" or the first missing key, and written with
// "!" after the last value, keys beyond it left as they are.
TEST(IniDoc, ItemListsEndAtTheMarkOrTheFirstMissingKey)
{
    struct Case { const char* rule; std::string text; int nMost; std::vector<std::string> values; } cases[] = {
        { "up to the mark", "[Section1]\r\nITEM0=a\r\nITEM1=b\r\nITEM2=!\r\nITEM3=c\r\n", 64, { "a", "b" } },
        { "up to a missing key", "[Section1]\r\nITEM0=a\r\nITEM2=c\r\n", 64, { "a" } },
        { "an empty value does not end it", "[Section1]\r\nITEM0=\r\nITEM1=b\r\nITEM2=!\r\n", 64, { "", "b" } },
        { "a key without '=' does", "[Section1]\r\nITEM0=a\r\nITEM1\r\nITEM2=b\r\n", 64, { "a" } },
        { "'!' with more is a value", "[Section1]\r\nITEM0=!a\r\nITEM1=!\r\n", 64, { "!a" } },
        { "no section: empty", "[Other]\r\nITEM0=a\r\n", 64, {} },
        { "at most the number asked for", "[Section1]\r\nITEM0=a\r\nITEM1=b\r\nITEM2=c\r\n", 2, { "a", "b" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        IniDoc doc;
        doc.Parse(c.text);
        std::vector<std::string> values;
        ReadItemList(doc, "section1", c.nMost, &values);
        EXPECT_EQ(c.values, values);
    }

    IniDoc doc;
    doc.Parse("[Section1]\r\nITEM0=l0\r\nITEM1=l1\r\nITEM2=l2\r\nITEM3=l3\r\nITEM4=!\r\n");
    EXPECT_TRUE(WriteItemList(doc, "Section1", { "n0", "n1" }));
    EXPECT_EQ("[Section1]\r\nITEM0=n0\r\nITEM1=n1\r\nITEM2=!\r\nITEM3=l3\r\nITEM4=!\r\n", doc.Text());
    EXPECT_FALSE(WriteItemList(doc, "Section1", { "n0", "n1" })) << "the same lists: no change";
    EXPECT_TRUE(WriteItemList(doc, "Section2", {}));
    EXPECT_EQ("[Section1]\r\nITEM0=n0\r\nITEM1=n1\r\nITEM2=!\r\nITEM3=l3\r\nITEM4=!\r\n[Section2]\r\nITEM0=!\r\n",
              doc.Text());
}

} // namespace
