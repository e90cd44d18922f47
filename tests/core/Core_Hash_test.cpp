// FNV-1a against the published test vectors of both widths, and a hash run
// over several Add calls, as every digest of the tests is.
#include "Core_Hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Fnv1aTest, MatchesThePublishedVectors) {
    struct Row {
        const char* text;
        uint32_t narrow;
        uint64_t wide;
    };
    const Row rows[] = {
        {"", 0x811c9dc5u, 0xcbf29ce484222325ull},  // the offset bases
        {"a", 0xe40c292cu, 0xaf63dc4c8601ec8cull},
        {"foobar", 0xbf9cf968u, 0x85944171f73967e8ull},
        // A byte past 0x7f counts as unsigned: a sign-extended char would
        // flip the high bits of the wide hash.
        {"\xff", 0x7a0b824eu, 0xaf64724c8602eb6eull},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Core::Fnv1a32().Add(row.text).value, row.narrow) << '"' << row.text << '"';
        EXPECT_EQ(Core::Fnv1a64().Add(row.text).value, row.wide) << '"' << row.text << '"';
    }
}

// Hashing in pieces gives the hash of the whole, and a zero byte counts.
TEST(Fnv1aTest, PiecesHashAsTheirWhole) {
    const std::string whole("foo\0bar\xff", 8);
    Core::Fnv1a64 pieces;
    pieces.Add("foo").Add(whole.data() + 3, 1).Add(std::string_view(whole).substr(4));
    EXPECT_EQ(pieces.value, 0x586384458c0fa86full);
    EXPECT_EQ(Core::Fnv1a64().Add(whole).value, pieces.value);
}

}  // namespace
