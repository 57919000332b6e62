// UTF-8 as bytes, from tables: which bytes are UTF-8 (a settings file in a legacy code page
// is not), and where a text can be cut without splitting a character. Links the pure layer
// alone.
#include <gtest/gtest.h>
#include "pure/utf8.h"
#include <string.h>
#include <string>

namespace {

TEST(Utf8, WellFormedBytesOnly)
{
    struct Case { const char* lpBytes; size_t cb; BOOL fUtf8; const char* lpWhat; } cases[] = {
        { "", 0, TRUE, "nothing" },
        { "ITEM0=C:\\Docs\\a.txt", 19, TRUE, "ASCII" },
        { "a\0b", 3, TRUE, "a NUL is a character" },
        { "Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.rtf", 18, TRUE, "two-byte sequences" },
        { "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 9, TRUE, "three-byte sequences" },
        { "\xF0\x9F\x98\x80", 4, TRUE, "a character beyond the BMP" },
        { "\xF4\x8F\xBF\xBF", 4, TRUE, "U+10FFFF" },
        { "\xEF\xBB\xBF[S]", 6, TRUE, "a byte-order mark" },
        { "\xED\x9F\xBF", 3, TRUE, "U+D7FF, just below the surrogates" },
        { "\xEE\x80\x80", 3, TRUE, "U+E000, just above them" },
        { "Caf\xE9 r\xE9sum\xE9.rtf", 15, FALSE, "code page 1252" },
        { "\x93\xFA\x96\x7B\x8C\xEA\x83\x81\x83\x82.txt", 14, FALSE, "code page 932" },
        { "\x82\xA0", 2, FALSE, "a continuation byte first" },
        { "\xC3", 1, FALSE, "a sequence cut short at the end" },
        { "\xE6\x97", 2, FALSE, "three bytes cut to two" },
        { "\xE6\x97" "A", 3, FALSE, "a sequence broken by ASCII" },
        { "\xC0\xAF", 2, FALSE, "an overlong slash (C0)" },
        { "\xC1\xBF", 2, FALSE, "an overlong C1" },
        { "\xE0\x9F\xBF", 3, FALSE, "an overlong three-byte form" },
        { "\xF0\x8F\xBF\xBF", 4, FALSE, "an overlong four-byte form" },
        { "\xED\xA0\x80", 3, FALSE, "a surrogate (U+D800)" },
        { "\xF4\x90\x80\x80", 4, FALSE, "beyond U+10FFFF" },
        { "\xF5\x80\x80\x80", 4, FALSE, "F5" },
        { "\xFF", 1, FALSE, "FF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhat);
        EXPECT_EQ(c.fUtf8, IsUtf8(c.lpBytes, c.cb));
    }
}

TEST(Utf8, CutsBackToTheStartOfACharacter)
{
    // "a", "é" (2 bytes), "日" (3), "😀" (4), "b": sequences start at 0, 1, 3, 6, 10.
    const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80" "b";
    struct Case { size_t cbMost; size_t cbKept; } cases[] = {
        { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 6, 6 }, { 7, 6 },
        { 8, 6 }, { 9, 6 }, { 10, 10 }, { 11, 11 }, { 12, 11 }, { 1000, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at most " << c.cbMost);
        size_t cb = Utf8CutLength(text.data(), text.size(), c.cbMost);
        EXPECT_EQ(c.cbKept, cb);
        EXPECT_TRUE(IsUtf8(text.data(), cb)) << "what is kept is whole characters";
    }
}

TEST(Utf8, BytesOfAnotherCodePageAreCutAsBytes)
{
    // Shift-JIS and broken sequences: no byte is taken for part of a character.
    struct Case { const char* lpBytes; size_t cb; size_t cbMost; size_t cbKept; } cases[] = {
        { "\x93\xFA\x96\x7B", 4, 3, 3 },
        { "Caf\xE9", 4, 3, 3 },
        { "\xE6\x97" "A", 3, 2, 2 },          // a sequence broken off is two stray bytes
        { "\xE6\x97\xA5" "\xE6", 4, 3, 3 },   // a lone lead byte at the end
        { "a\xE6\x97", 3, 2, 1 },             // the end of the bytes cut a character short
        { "a\xF0\x9F", 3, 2, 1 },
        { "a\x93\xFA", 3, 2, 2 },             // Shift-JIS: no UTF-8 lead byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cbMost << " of " << c.cb);
        EXPECT_EQ(c.cbKept, Utf8CutLength(c.lpBytes, c.cb, c.cbMost));
    }
}

} // namespace

// The first character of a text as a code point: the letter jump compares characters.
TEST(Utf8, FirstCharacter)
{
    struct Case { const char* lp; size_t cbExpected; unsigned long ulExpected; } cases[] = {
        { "A", 1, 'A' },
        { "\xC3\x89mile", 2, 0xC9 },             // É
        { "\xE6\x97\xA5\xE6\x9C\xAC", 3, 0x65E5 },  // 日本
        { "\xF0\x9F\x98\x80", 4, 0x1F600 },
        { "\xE6\x97", 0, 0 },                     // cut short
        { "\x80" "A", 0, 0 },                     // a continuation byte first
        { "\xC0\x80", 0, 0 },                     // overlong
        { "\xED\xA0\x80", 0, 0 },                 // a surrogate
        { "", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lp);
        unsigned long ul = 0;
        EXPECT_EQ(c.cbExpected, Utf8FirstChar(c.lp, strlen(c.lp), &ul));
        EXPECT_EQ(c.ulExpected, ul);
    }
}
