// The text helpers every parser uses.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "uci/stringutil.h"

namespace {

// The helper edits the string in place and shortens each run of spaces to one without trimming the
// ends, so five spaces become one, not none. Tabs and line ends are kept and split runs: in "a \t
// b" only the two spaces after the tab merge.
TEST(StringUtil, NormalizeSpaces) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"go  depth   5", "go depth 5"},
        {"  uci", " uci"},
        {"quit  ", "quit "},
        {"a\tb", "a\tb"},
        {"a \t  b", "a \t b"},
        {"", ""},
        {" ", " "},
        {"     ", " "},
        {"x", "x"},
        {"e2e4\r\n", "e2e4\r\n"},
    };
    for (const auto& c : cases) {
        // A copy is needed because the table is const and the call overwrites its argument; c.in
        // stays intact for the failure message.
        std::string text = c.in;
        StringUtil::normalizeSpaces(text);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

TEST(StringUtil, CuttingText) {
    using StringUtil::getAfterString;
    using StringUtil::getMiddleString;
    EXPECT_EQ(getAfterString("position fen x", "position fen "), "x");
    // A missing marker gives the same empty result as a marker at the very end, so callers can't
    // tell the two apart.
    EXPECT_EQ(getAfterString("position fen x", "moves "), "");
    EXPECT_EQ(getAfterString("position startpos", "startpos"), "");
    EXPECT_EQ(getAfterString("a b a c", "a "), "b a c");  // the first occurrence
    EXPECT_EQ(getAfterString("abc", ""), "abc");
    EXPECT_EQ(getAfterString("", "x"), "");

    // With "wtime " the value starts at index 9 but the first space is at index 2, so nothing is
    // cut off the end. In the Hash row the value starts at 15 and " value" at 19, leaving four
    // characters. A missing start gives an empty result.
    const struct {
        const char *text, *start, *end, *result;
    } middle[] = {
        {"setoption name Hash value 32", "setoption name ", " value", "Hash"},
        {"setoption name Clear Hash", "setoption name ", " value", "Clear Hash"},
        // The first end token lies before the start: the whole rest.
        {"go wtime 1000 btime 2000", "wtime ", " ", "1000 btime 2000"},
        {"go depth 5", "depth ", " ", "5"},
        {"go depth 5", "movetime ", " ", ""},
        // The end token right at the start: empty.
        {"name value 3", "name ", "value", ""},
        {"abc", "abc", "x", ""},
        {"a[b]c", "[", "]", "b"},
    };
    for (const auto& c : middle)
        EXPECT_EQ(getMiddleString(c.text, c.start, c.end), c.result) << c.text << " | " << c.start << " | " << c.end;
}

TEST(StringUtil, ToInt) {
    // Parsing skips leading whitespace, takes one sign directly before the digits and stops at the
    // first other character, so "0x1F" yields 0. Without digits the result is also 0,
    // indistinguishable from a real zero.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"  -25 x", -25},
        {"12ab", 12},
        {"+7", 7},
        {"1000 btime 2000", 1000},
        {"\t\n 42", 42},
        {"-", 0},
        {"- 5", 0},
        {"0x1F", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Beyond 32 bits the value saturates, the same on 32-bit and 64-bit builds.
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtil::toInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StringUtil, SmallHelpers) {
    EXPECT_TRUE(StringUtil::contains("go depth 5", "depth"));
    // An empty needle is found in every text here, even an empty one, and matching is
    // case-sensitive.
    EXPECT_TRUE(StringUtil::contains("go depth 5", ""));
    EXPECT_TRUE(StringUtil::contains("", ""));
    EXPECT_FALSE(StringUtil::contains("go depth 5", "Depth"));
    EXPECT_FALSE(StringUtil::contains("go", "go depth"));

    EXPECT_EQ(StringUtil::toString(-7), "-7");
    EXPECT_EQ(StringUtil::toString(0), "0");
    EXPECT_EQ(StringUtil::toString(INT_MAX), "2147483647");
    // INT_MIN has no positive int counterpart, so negating it before writing the digits would
    // overflow.
    EXPECT_EQ(StringUtil::toString(INT_MIN), "-2147483648");
}

}  // namespace
