/*
 * Checks the Core string helpers through table-driven cases: affix tests, exact newline detection,
 * bounded substrings and erasure, right trimming against a character set, splitting with optional
 * kept delimiters, fixed-precision number text, backslash file names and byte widening. Each row
 * runs through one helper, and a failing row reports its input in the streamed message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core_String.h"

using Pieces = std::vector<std::string>;

// Matching is byte-exact, so an affix longer than the string fails both ways and an empty affix
// matches at both ends of any string, the empty one included.
TEST(String, PrefixSuffixAndNewLineTests) {
    struct Case {
        std::string s, affix;
        bool starts, ends;
    };
    const Case cases[] = {
        {"spr_gob", "spr_", true, false},
        {"image.PNG", ".png", false, false},  // case matters
        {"image.png", ".png", false, true},
        {"abc", "", true, true},      // empty affix
        {"ab", "abc", false, false},  // shorter than the affix
        {"", "", true, true},
        {"abc", "abc", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Core::StartsWith(c.s, c.affix), c.starts) << c.s << " / " << c.affix;
        EXPECT_EQ(Core::EndsWith(c.s, c.affix), c.ends) << c.s << " / " << c.affix;
    }
    // Only the one-character string "\n" counts; a CRLF pair, two newlines or the empty string do
    // not.
    EXPECT_TRUE(Core::IsNewLine("\n"));
    EXPECT_FALSE(Core::IsNewLine("\r\n"));
    EXPECT_FALSE(Core::IsNewLine("\n\n"));
    EXPECT_FALSE(Core::IsNewLine(""));
    EXPECT_FALSE(Core::IsNewLine("a"));
}

TEST(String, SubstringsAndErasedRanges) {
    struct Case {
        std::size_t pos, count;
        std::string sub;
    };
    // Unlike std::string::substr, a range that reaches past the end gives an empty result, not a
    // shortened one: pos 2 with count 2 on "abc" gives "", and so does a count of SIZE_MAX.
    const Case cases[] = {
        {1, 2, "bc"}, {0, 3, "abc"}, {2, 2, ""}, {3, 1, ""}, {0, 0, ""}, {1, static_cast<std::size_t>(-1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Core::Substring("abc", c.pos, c.count), c.sub) << c.pos << "," << c.count;
    EXPECT_EQ(Core::Substring("", 0, 1), "");
    EXPECT_EQ(Core::SubstringFrom("abc", 2), "c");
    EXPECT_EQ(Core::SubstringFrom("abc", 0), "abc");
    EXPECT_EQ(Core::SubstringFrom("abc", 3), "");
    EXPECT_EQ(Core::SubstringFrom("", 0), "");

    struct Erase {
        std::string s;
        std::size_t pos, count;
        std::string after;
    };
    // EraseRange keeps the same bound: pos 2 with count 2 on "abc" runs past the end and leaves
    // the string as it was, while pos 2 with count 1 fits and drops the last character.
    const Erase erases[] = {
        {"abcdef", 1, 2, "adef"}, {"abc", 2, 2, "abc"},
        {"abc", 0, 3, ""},        {"abc", 3, 1, "abc"},
        {"abc", 0, 0, "abc"},     {"", 0, 1, ""},
        {"abc", 2, 1, "ab"},      {"abc", 1, static_cast<std::size_t>(-1), "abc"},
    };
    for (Erase e : erases) {
        std::string s = e.s;
        Core::EraseRange(s, e.pos, e.count);
        EXPECT_EQ(s, e.after) << e.s << " " << e.pos << "," << e.count;
    }
}

TEST(String, TrimRightAgainstASet) {
    struct Case {
        std::string s;
        std::vector<char> set;
        std::string after;
    };
    // Only trailing characters found in the set are dropped, so set characters inside the text
    // stay and an empty set changes nothing.
    const Case cases[] = {
        {"word  ", {' '}, "word"}, {"   ", {' '}, ""}, {"a b ", {' '}, "a b"},       {"line\r\n", {'\r', '\n'}, "line"},
        {"word  ", {}, "word  "},  {"", {' '}, ""},    {"x\t \t", {' ', '\t'}, "x"},
    };
    for (const Case& c : cases) {
        std::string s = c.s;
        Core::TrimRight(s, c.set);
        EXPECT_EQ(s, c.after) << "[" << c.s << "]";
    }
}

TEST(String, SplitNeverYieldsEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<char> delimiters;
        bool keep;
        Pieces pieces;
    };
    // Runs of delimiters never give empty pieces; with keep set, each delimiter becomes a
    // one-character piece in its place. An empty delimiter set gives no pieces at all, even for
    // non-empty text.
    const Case cases[] = {
        {"a,,b", {','}, false, {"a", "b"}},
        {"a,,b", {','}, true, {"a", ",", ",", "b"}},
        {",a,", {','}, false, {"a"}},
        {",a,", {','}, true, {",", "a", ","}},
        {"", {','}, false, {}},
        {"a,b", {}, false, {}},
        {"one two\nthree", {' ', '\n'}, true, {"one", " ", "two", "\n", "three"}},
        {"plain", {','}, false, {"plain"}},
    };
    for (const Case& c : cases) {
        // The stale entry shows that Split replaces the output instead of appending to it.
        Pieces pieces{"stale"};
        Core::Split(c.text, c.delimiters, pieces, c.keep);
        EXPECT_EQ(pieces, c.pieces) << "[" << c.text << "] keep " << c.keep;
    }
}

TEST(String, NumberConversions) {
    const std::pair<int32_t, const char*> ints[] = {
        {-5, "-5"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (auto [v, text] : ints) EXPECT_EQ(Core::IntToString(v), text);

    // FloatToString prints six decimals and DoubleToString sixteen.
    const std::pair<float, const char*> floats[] = {
        {0.5f, "0.500000"}, {-1.25f, "-1.250000"}, {0.1f, "0.100000"}, {1e6f, "1000000.000000"}};
    for (auto [v, text] : floats) EXPECT_EQ(Core::FloatToString(v), text);

    EXPECT_EQ(Core::DoubleToString(0.5), "0.5000000000000000");
    EXPECT_EQ(Core::DoubleToString(-2.0), "-2.0000000000000000");
    EXPECT_EQ(Core::DoubleToString(0.1), "0.1000000000000000");
    // Longer than 64 characters: the whole text, nothing written out of bounds.
    std::string big = Core::DoubleToString(1e100);
    // 1e100 as a double has 101 integer digits; with the point and sixteen decimals the text is
    // 118 characters.
    EXPECT_EQ(big.size(), 101u + 17u);
    EXPECT_EQ(big.substr(0, 2), "10");
    EXPECT_EQ(big.substr(big.size() - 17), ".0000000000000000");
    // The largest float has 39 integer digits; with the point and six decimals that is 46
    // characters.
    EXPECT_EQ(Core::FloatToString(std::numeric_limits<float>::max()).size(), 39u + 7u);
}

// The result is the text after the last backslash, the whole input when there is none, and empty
// when the path ends in one.
TEST(String, FileNameAfterTheLastBackslash) {
    const std::pair<const char*, const char*> cases[] = {
        {"\\Resources\\Animations\\spr_gob.png", "spr_gob.png"},
        {"TileMaps\\finalS1\\tileBank_tileMap0.png", "tileBank_tileMap0.png"},
        {"name.png", "name.png"},
        {"folder\\", ""},
        {"", ""},
        {"a/b/c.png", "a/b/c.png"},  // forward slashes are not separators here
    };
    for (auto [path, name] : cases) EXPECT_EQ(Core::GetFileName(path), name) << path;
}

TEST(String, WideningKeepsTheSignOfEachByte) {
    // Built by concatenation so the embedded '\0' becomes a character of the string; a single
    // literal would be cut at the NUL when converted.
    std::string bytes = std::string("A\x7f") + '\x80' + '\xff' + '\0' + 'z';
    std::u16string wide = Core::ToWideString(bytes);
    // Each byte is widened as a signed char: 0x80 and 0xFF sign-extend to 0xFF80 and 0xFFFF, bytes
    // below 0x80 keep their value, and the NUL stays in place.
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_EQ(wide[0], 0x0041);
    EXPECT_EQ(wide[1], 0x007F);
    EXPECT_EQ(wide[2], 0xFF80);
    EXPECT_EQ(wide[3], 0xFFFF);
    EXPECT_EQ(wide[4], 0x0000);
    EXPECT_EQ(wide[5], 0x007A);
    EXPECT_TRUE(Core::ToWideString("").empty());
}
