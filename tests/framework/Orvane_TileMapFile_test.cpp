// The tile-map rendering file reader: generated fixtures (definitions with
// one and three frames, line ends, cuts at every byte, numbers too long,
// frames that name later definitions, cells outside the bank, placements
// without their commas) and a generated chunk of the game's Resources tree.
#include "Orvane_TileMapFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Orvane_TileBank.h"
#include "PAL_System.h"
#include "TileMapChunkText.h"

using namespace Orvane;

namespace {

using tmtext::Definition;
using tmtext::Placed;
using tmtext::RenderingText;

// Three definitions: 0 and 1 of one frame, 2 of three frames naming 0, 1, 2.
const std::vector<Definition> kThree = {
    {1, 0, {"0"}, {0}},
    {2, 0, {"0"}, {1}},
    {3, 0, {"0.25", "0.5", "1"}, {0, 1, 2}},
};
// Each placement is written as text: cell column, cell row, bank Column, bank Row. A case can
// replace one field with a malformed string. These three read back as "0,0=1,0 1,0=3,0 31,31=2,0".
const std::vector<Placed> kPlaced = {{"0", "0", "1", "0"}, {"1", "0", "3", "0"}, {"31", "31", "2", "0"}};

// Turns every "\n" into "\r\n" and keeps all other characters, so the same fixture checks that
// CRLF text reads exactly like LF text.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// "tile: frame@delay ..." for each animation, then "column,row=Column,Row".
std::string Describe(const TileMapRendering& r) {
    // Delays print through std::to_string cut to four characters, so 0.25f gives "0.25" and 1.0f
    // gives "1.00". frames[i] is paired with delays[i], so each animation must hold at least as
    // many delays as frames.
    std::string text;
    for (const TileMapRendering::Animation& a : r.animations) {
        text += std::to_string(a.tile.Column) + "," + std::to_string(a.tile.Row) + ":";
        for (std::size_t i = 0; i < a.frames.size(); ++i) {
            text += " " + std::to_string(a.frames[i].Column) + "," + std::to_string(a.frames[i].Row) + "@" +
                    std::to_string(a.delays[i]).substr(0, 4);
        }
        text += "; ";
    }
    // Animations come first, each closed by "; ", then placements, each followed by a space. An
    // empty rendering describes as "".
    for (const TileMapRendering::Placement& p : r.placements) {
        text += std::to_string(p.column) + "," + std::to_string(p.row) + "=" + std::to_string(p.tile.Column) + "," +
                std::to_string(p.tile.Row) + " ";
    }
    return text;
}

}  // namespace

// Each case parses one text into a fresh result. It checks the return value, which is true only
// when the whole text was read, and what was kept. A reader that stops still keeps every
// definition and placement before the damage.
TEST(TileMapRenderingFile, ReadsDefinitionsAndPlacementsAndStopsAtDamage) {
    // Only definition 2 has more than one frame, so it is the only animation. Its tile at (3, 0)
    // takes frames from the positions of definitions 0, 1 and 2, which are (1, 0), (2, 0) and (3,
    // 0), with delays 0.25, 0.5 and 1.
    const std::string kThreeRead = "3,0: 1,0@0.25 2,0@0.50 3,0@1.00; 0,0=1,0 1,0=3,0 31,31=2,0 ";
    std::vector<Placed> tooLong = kPlaced, sixteen = kPlaced, noComma = kPlaced, huge = kPlaced;
    // Twelve characters are too many for the reader, so it stops inside placement 1 and returns
    // false with placement 0 kept.
    tooLong[1].row = "000000000000";  // 12 characters
    // Column 16 lies past the bank's 0..15, so only this placement is dropped and the read stays
    // whole.
    sixteen[1].bankColumn = "16";
    noComma[1] = {"1", "0", "3)\n(2", "0"};  // "(1,0,3)" then the next line
    // The 11-digit row overflows int and reads back as 2147483647, and -5 is kept, so the reader
    // applies no map bounds of its own.
    huge[1] = {"-5", "99999999999", "0", "15"};
    // The last four cases fail with nothing kept: a tile count of 4097 over 4096, a frame count of
    // 257 over 256, a placement count of 1,048,577 over 2^20, and empty text.
    const struct {
        const char* what;
        std::string text;
        bool whole;
        std::string read;
    } cases[] = {
        {"three definitions", RenderingText(kThree, kPlaced), true, kThreeRead},
        {"CRLF line ends", WithCrLf(RenderingText(kThree, kPlaced)), true, kThreeRead},
        {"a 12-character number stops the reader", RenderingText(kThree, tooLong), false,
         "3,0: 1,0@0.25 2,0@0.50 3,0@1.00; 0,0=1,0 "},
        {"a frame naming a later definition drops that animation",
         RenderingText({{1, 0, {"0.5", "0.5"}, {0, 1}}, {2, 0, {"0"}, {1}}}, kPlaced), true,
         "0,0=1,0 1,0=3,0 31,31=2,0 "},
        {"a frame at a position outside the bank drops the animation",
         RenderingText({{16, 0, {"0"}, {0}}, {2, 0, {"1", "1"}, {0, 1}}}, kPlaced), true, "0,0=1,0 1,0=3,0 31,31=2,0 "},
        {"bank Column 16 skips its placement", RenderingText(kThree, sixteen), true,
         "3,0: 1,0@0.25 2,0@0.50 3,0@1.00; 0,0=1,0 31,31=2,0 "},
        {"a placement without its comma stops the reader", RenderingText(kThree, noComma), false,
         "3,0: 1,0@0.25 2,0@0.50 3,0@1.00; 0,0=1,0 "},
        {"cells far outside the map are the map's to limit", RenderingText(kThree, huge), true,
         "3,0: 1,0@0.25 2,0@0.50 3,0@1.00; 0,0=1,0 -5,2147483647=0,15 31,31=2,0 "},
        {"D above 4096", "w: 32\nh: 32\ndim: 16\nnumOfTiles: 4097\n\n", false, ""},
        {"F above 256", "w: 1\nh: 1\ndim: 1\nnumOfTiles: 1\n\ntile 0\npos:0 0\nnum: 257\n", false, ""},
        {"P above 2^20", "w: 1\nh: 1\ndim: 1\nnumOfTiles: 0\n\nplacements: 1048577\n(0,0,0,0)\n", false, ""},
        {"nothing", "", false, ""},
    };
    for (const auto& c : cases) {
        TileMapRendering read;
        EXPECT_EQ(ParseTileMapRendering(c.text, read), c.whole) << c.what;
        EXPECT_EQ(Describe(read), c.read) << c.what;
    }
}

TEST(TileMapRenderingFile, AFileCutAnywhereKeepsThePlacementsBeforeTheCut) {
    std::vector<Placed> placed;
    // Placement i has column i and row 11 - i, so the column of a kept placement shows its
    // position in the file.
    for (int i = 0; i < 12; ++i)
        placed.push_back({std::to_string(i), std::to_string(11 - i), std::to_string(i % 16), "1"});
    for (const std::string& text : {RenderingText(kThree, placed), WithCrLf(RenderingText(kThree, placed))}) {
        // cut runs through text.size() inclusive, so both the empty prefix and the full text are
        // read.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::string prefix = text.substr(0, cut);
            TileMapRendering read;
            const bool whole = ParseTileMapRendering(prefix, read);
            // A placement counts once its closing parenthesis is read; the
            // file reads whole when the last one has its character after it.
            std::size_t closed = 0;
            // The number of ")" in the prefix is how many placements the reader must have kept at
            // this cut.
            for (char c : prefix) closed += c == ')';
            ASSERT_EQ(read.placements.size(), closed) << "cut at " << cut;
            // The && stops before prefix.back() whenever fewer than 12 placements are closed,
            // which covers the empty prefix at cut 0. A prefix ending exactly on the last ")"
            // still counts as cut.
            ASSERT_EQ(whole, closed == placed.size() && prefix.back() != ')') << "cut at " << cut;
            // Kept placements come back in file order, with column i at index i.
            for (std::size_t i = 0; i < closed; ++i) ASSERT_EQ(read.placements[i].column, static_cast<int>(i));
        }
    }
}

TEST(TileMapRenderingFile, TheBenchmarksChunkReadsWhole) {
    TileMapRendering read;
    // A chunk built in memory: 4 animations and 1024 placements, one for each cell of 32 x 32.
    ASSERT_TRUE(ParseTileMapRendering(tmtext::SyntheticChunk(), read));
    EXPECT_EQ(read.animations.size(), 4u);
    EXPECT_EQ(read.placements.size(), 1024u);
    // Only the first 36 characters are compared: the first animation's tile and its first frames
    // and delays.
    EXPECT_EQ(Describe(read).substr(0, 36), "3,1: 0,0@0.25 1,1@0.25 2,0@0.50 3,1@");
}

// Reads a real file under the executable's directory, so the Resources tree must sit beside the
// binary.
TEST(TileMapRenderingFile, AGeneratedChunkOfTheGamePlacesEveryCell) {
    TileMapRendering read;
    ASSERT_TRUE(ReadTileMapRenderingFile(std::string(PAL::GetExecutableDirectory()) +
                                             "\\Resources\\TileMaps\\finalS4b\\tileMap03043\\rendering_tileMap0.txt",
                                         read));
    ASSERT_EQ(read.placements.size(), 1024u);
    // One counter per cell, indexed column x 32 + row.
    std::vector<int> seen(32 * 32, 0);
    for (const TileMapRendering::Placement& p : read.placements) {
        // Bounds are asserted before counting, so the index into seen stays within its 1024
        // entries.
        ASSERT_TRUE(p.column >= 0 && p.column < 32 && p.row >= 0 && p.row < 32);
        ++seen[static_cast<std::size_t>(p.column * 32 + p.row)];
    }
    // Exactly 1024 counters at 1 over 1024 placements means no cell is placed twice and none is
    // missed.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1024);

    TileMapRendering missing;
    // A path that does not exist returns false and leaves the result with no placements.
    EXPECT_FALSE(ReadTileMapRenderingFile("\\no\\such\\rendering.txt", missing));
    EXPECT_TRUE(missing.placements.empty());
}
