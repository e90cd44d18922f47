/*
 * Tests TileMap's text reader, animation, placement, cell queries, copying and binary record. The
 * reader tests build text from kTwoTiles: they switch to CR LF line ends, patch one substring at a
 * time, or cut the text to a prefix. The disk tests write a temporary file first. Each refused
 * input must leave the map empty. Each accepted input must keep only complete entries, with every
 * used cell pointing at a tile. Record tests check the exact Save bytes, a Save/Load round trip,
 * and Load's failure on patched or shortened bytes, with ExpectSameMap comparing two maps field by
 * field.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Collision_TileMap.h"
#include "Core_File.h"
#include "SavedBytes.h"
#include "Scratch.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

// 16 x 16 cells of 32; tile 0 shows image 5 (tag 7), tile 1 animates images
// 3 and 4 (tags 300 -> 44 and 9) for 0.5 and 0.25 s. Labels have the widths
// the reader skips: 3, 3, 5, 12; per tile 5, 11, 13, 4; then 12.
const char* const kTwoTiles =
    "c: 16\n"
    "r: 16\n"
    "dim: 32\n"
    "numOfTiles: 2\n"
    "\n"
    "tile 0\n"
    "num: 1\n"
    "durations: 0\n"
    "imageIds:    5\n"
    "ids:7\n"
    "\n"
    "tile 1 (animated)\n"
    "num: 2\n"
    "durations: 0.5 0.25\n"
    "imageIds:    3 4\n"
    "ids:300 9\n"
    "\n"
    "usedCells:  3\n"
    "(0,0,0)\n"
    "(1,0,1)\n"
    "(15,15,0)\n";

// Puts '\r' before every '\n', so "a\nb" becomes "a\r\nb"; an existing "\r\n" would gain a second
// '\r', so it is only given LF-only text.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Only the first match is replaced; a missing pattern records a failure and returns the text
// unchanged, so a mistyped case cannot quietly test the base text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Writes a fixture in the process's own folder and removes it afterwards.
struct FixtureFile {
    std::string path;
    FixtureFile(const std::string& name, const std::string& text) : path(TestSupport::Scratch(name)) {
        // Binary mode writes the bytes as given, so the CR LF fixture keeps its '\r' characters on
        // platforms whose text mode translates line ends.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // A failed open is only recorded; the object still exists and a later read then meets a
        // missing file.
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~FixtureFile() { std::remove(path.c_str()); }
};

// Columns are the outer loop, so pairs come out ordered by column, then row: kTwoTiles gives
// {0,0}, {1,0}, {15,15}.
std::vector<std::pair<int, int>> UsedCells(const TileMap& map) {
    std::vector<std::pair<int, int>> used;
    for (int c = 0; c < map.columns; ++c)
        for (int r = 0; r < map.rows; ++r)
            if (map.IsCellUsed(c, r)) used.emplace_back(c, r);
    return used;
}

// Compares geometry, each tile's lists and activation, and each cell's used flag and tile index;
// current image, timers, position and serial are not compared.
void ExpectSameMap(const TileMap& a, const TileMap& b) {
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.cellSize, b.cellSize);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // ASSERT on the counts returns from this helper before the loops could index past the shorter
    // array.
    ASSERT_EQ(a.tileCount, b.tileCount);
    ASSERT_EQ(a.tiles.size(), b.tiles.size());
    for (std::size_t i = 0; i < a.tiles.size(); ++i) {
        EXPECT_EQ(a.tiles[i].imageCount, b.tiles[i].imageCount) << i;
        EXPECT_EQ(a.tiles[i].imageIds, b.tiles[i].imageIds) << i;
        EXPECT_EQ(a.tiles[i].durations, b.tiles[i].durations) << i;
        EXPECT_EQ(a.tiles[i].tags, b.tiles[i].tags) << i;
        EXPECT_EQ(a.tiles[i].isActivated, b.tiles[i].isActivated) << i;
    }
    ASSERT_EQ(a.cells.size(), b.cells.size());
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        EXPECT_EQ(a.cells[i].isUsed, b.cells[i].isUsed) << i;
        EXPECT_EQ(a.cells[i].myTileIndex, b.cells[i].myTileIndex) << i;
    }
}

}  // namespace

TEST(TileMapFile, ReadsSizesTilesAndCells) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    EXPECT_EQ(map.columns, 16);
    EXPECT_EQ(map.rows, 16);
    EXPECT_EQ(map.cellSize, 32);
    // Width and height follow from the header: 16 columns times 32 units is 512.
    EXPECT_EQ(map.width, 512);
    EXPECT_EQ(map.height, 512);
    ASSERT_EQ(map.tileCount, 2);

    const Tile& t0 = map.tiles[0];
    EXPECT_EQ(t0.imageCount, 1);
    EXPECT_EQ(t0.imageIds, (Core::Vector<int32_t>{5}));
    EXPECT_EQ(t0.tags, (Core::Vector<uint8_t>{7}));
    EXPECT_EQ(t0.isActivated, 1);
    const Tile& t1 = map.tiles[1];
    EXPECT_EQ(t1.imageCount, 2);
    EXPECT_EQ(t1.durations, (Core::Vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(t1.imageIds, (Core::Vector<int32_t>{3, 4}));
    EXPECT_EQ(t1.tags, (Core::Vector<uint8_t>{44, 9}));  // 300 keeps its low byte

    EXPECT_EQ(UsedCells(map), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {15, 15}}));
    EXPECT_EQ(map.GetCell(0, 0)->MyTile, &map.tiles[0]);
    EXPECT_EQ(map.GetCell(1, 0)->MyTile, &map.tiles[1]);
    EXPECT_EQ(map.GetCell(1, 0)->myTileIndex, 1);
    EXPECT_EQ(map.GetCell(1, 0)->Id(), 44);
    EXPECT_EQ(map.GetCell(0, 0)->MyImage(), 5);
    // An unused cell has no tile, index -1 and the id kNoCellId.
    EXPECT_EQ(map.GetCell(2, 0)->MyTile, nullptr);
    EXPECT_EQ(map.GetCell(2, 0)->myTileIndex, -1);
    EXPECT_EQ(map.GetCell(2, 0)->Id(), kNoCellId);
}

TEST(TileMapFile, CrLfFileReadsTheSameFromDisk) {
    FixtureFile lf("tilemap_lf.txt", kTwoTiles);
    FixtureFile crlf("tilemap_crlf.txt", WithCrLf(kTwoTiles));
    TileMap a, b;
    a.ReadInformation(lf.path);
    b.ReadInformation(crlf.path);
    ASSERT_EQ(a.tileCount, 2);
    ExpectSameMap(a, b);
}

// A path that does not exist must change nothing, whether the map is empty or already filled from
// text.
TEST(TileMapFile, MissingFileLeavesTheMapAsItWas) {
    TileMap empty;
    empty.ReadInformation("Saves\\no_such_collision_tileMap.txt");
    EXPECT_EQ(empty.columns, 0);
    EXPECT_EQ(empty.tileCount, 0);
    EXPECT_TRUE(empty.cells.empty());

    TileMap filled;
    ASSERT_TRUE(filled.ReadInformationText(kTwoTiles));
    filled.ReadInformation("Saves\\no_such_collision_tileMap.txt");
    EXPECT_EQ(filled.tileCount, 2);
    EXPECT_EQ(UsedCells(filled).size(), 3u);
}

TEST(TileMapFile, MalformedInputIsRefusedOrSkipped) {
    const std::string base = kTwoTiles;
    // Accepted cases must keep 16 columns and 2 tiles and list exactly the surviving cells. In the
    // off-grid and bad-index cases the count is raised to 5 so every added line is read. The cut
    // at "(15," drops only the partial entry. The cut after "imageIds:    3 4" (14 + 2 characters)
    // loses tile 1's ids, so only tile 0 is activated. Twelve-digit numbers, a negative or zero
    // size and counts larger than the text are refused.
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
        std::vector<std::pair<int, int>> used;  // when accepted
        int activatedTiles;
    } cases[] = {
        {"off-grid cells are skipped",
         Replace(Replace(base, "(15,15,0)", "(16,0,0)\n(-1,3,0)\n(3,16,0)"), "usedCells:  3", "usedCells:  5"),
         true,
         {{0, 0}, {1, 0}},
         2},
        {"bad tile indices are skipped",
         Replace(Replace(base, "(15,15,0)", "(2,2,2)\n(2,3,-1)\n(4,4,1)"), "usedCells:  3", "usedCells:  5"),
         true,
         {{0, 0}, {1, 0}, {4, 4}},
         2},
        {"truncated among the cells keeps the complete entries",
         base.substr(0, base.find("(15,15,0)") + 4),
         true,
         {{0, 0}, {1, 0}},
         2},
        {"truncated inside a tile keeps the sizes and complete tiles",
         base.substr(0, base.find("imageIds:    3") + 16),
         true,
         {},
         1},
        {"truncated header is refused", base.substr(0, base.find("numOfTiles") + 5), false, {}, 0},
        {"over-long header number is refused", Replace(base, "c: 16\n", "c: 000000000016\n"), false, {}, 0},
        {"over-long list number is refused", Replace(base, "0.5 0.25", "0.5000000000001 0.25"), false, {}, 0},
        {"over-long cell number is refused", Replace(base, "(1,0,1)", "(1,0,000000000001)"), false, {}, 0},
        {"negative size is refused", Replace(base, "r: 16", "r: -3"), false, {}, 0},
        {"zero cell size is refused", Replace(base, "dim: 32", "dim: 0"), false, {}, 0},
        {"huge grid is refused", Replace(Replace(base, "c: 16", "c: 99999"), "r: 16", "r: 99999"), false, {}, 0},
        {"tile count beyond the text is refused",
         Replace(base, "numOfTiles: 2", "numOfTiles: 2000000000"),
         false,
         {},
         0},
        {"image count beyond the text is refused", Replace(base, "num: 2", "num: 99999999"), false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMap map;
        EXPECT_EQ(map.ReadInformationText(c.text), c.accepted);
        // A refused text must leave no sizes, tiles or cells behind, not a partly filled map.
        if (!c.accepted) {
            EXPECT_EQ(map.columns, 0);
            EXPECT_EQ(map.tileCount, 0);
            EXPECT_TRUE(map.cells.empty());
            EXPECT_TRUE(map.tiles.empty());
            continue;
        }
        EXPECT_EQ(map.columns, 16);
        EXPECT_EQ(map.tileCount, 2);
        EXPECT_EQ(UsedCells(map), c.used);
        int activated = 0;
        // isActivated is summed as a count, so it is expected to be 0 or 1 per tile.
        for (const Tile& t : map.tiles) activated += t.isActivated;
        EXPECT_EQ(activated, c.activatedTiles);
        // Every used cell needs a tile, even when the input was cut or held bad indices.
        for (const Cell& cell : map.cells) {
            if (cell.isUsed) {
                EXPECT_NE(cell.MyTile, nullptr);
            }
        }
    }
}

TEST(TileMapFile, LaterEntryForACellOverwritesAndZeroCountLeavesAllUnused) {
    TileMap map;
    // (0,0) is listed twice, first with tile 0 and then with tile 1; the later entry wins, leaving
    // two used cells.
    ASSERT_TRUE(map.ReadInformationText(Replace(std::string(kTwoTiles), "(15,15,0)", "(0,0,1)")));
    EXPECT_EQ(map.GetCell(0, 0)->myTileIndex, 1);
    EXPECT_EQ(UsedCells(map).size(), 2u);

    TileMap none;
    std::string text = kTwoTiles;
    // Keeps everything before "usedCells" and appends a count of zero with no cell lines.
    text = text.substr(0, text.find("usedCells")) + "usedCells:  0\n";
    ASSERT_TRUE(none.ReadInformationText(text));
    EXPECT_TRUE(UsedCells(none).empty());
}

TEST(TileMapFile, NumbersIgnoreTheProcessLocale) {
    // atof under a locale with a decimal comma would read "0.5" as 0.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because setlocale may overwrite the string it returned on a later call.
    std::string saved = previous ? previous : "C";
    // If neither locale is installed the test still runs under the previous one, and the failure
    // message reports that.
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    // The locale is restored before the checks so later tests run under the original setting.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(map.tiles[1].durations, (Core::Vector<float>{0.5f, 0.25f})) << "locale switched: " << switched;
}

// Tile 1 shows 0.5 s then 0.25 s. With steps of 0.2 s the timer passes 0.5 on the third update,
// giving image 1 (tag 9), then passes 0.25 on the fifth. The expected pattern 0,0,1,1,0,0 matches
// a timer that restarts at each switch, not one that carries the 0.1 s overshoot.
TEST(TileMap, AnimatedTileAdvancesOneImagePerUpdateWhenItsTimeIsUp) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    std::vector<int> shown, ids;
    for (int i = 0; i < 6; ++i) {
        map.Update(0.2f);
        shown.push_back(map.tiles[1].currentIndex);
        ids.push_back(map.GetCell(1, 0)->Id());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(ids, (std::vector<int>{44, 44, 9, 9, 44, 44}));
    // A single image, or a tile not filled by the file, never changes.
    map.tiles[1].isActivated = 0;
    map.Update(100.0f);
    EXPECT_EQ(map.tiles[1].currentIndex, 0);
    EXPECT_EQ(map.tiles[0].currentIndex, 0);
    // A huge step still advances only one image.
    map.tiles[1].isActivated = 1;
    // 100 s covers many durations, yet the index moves by one only.
    map.Update(100.0f);
    EXPECT_EQ(map.tiles[1].currentIndex, 1);
}

// After SetCenter, SetPosition stores the given point minus the offset: 100 - 16 = 84, then (116 -
// 16, 216 - 16) = (100, 200).
TEST(TileMap, PositionCenterAndCurrentRectangle) {
    TileMap map;
    map.SetPosition({100, 100});
    map.SetCenter({16, 16});
    EXPECT_EQ(map.position, Vector2D(84, 84));
    EXPECT_EQ(map.offset, Vector2D(16, 16));
    map.SetPosition({116, 216});  // placed point - offset
    EXPECT_EQ(map.position, Vector2D(100, 200));
    map.SetBoundingRectangle(512, 0, 512, 0);
    map.Update(0.0f);
    // Update shifts the stored rectangle by the position: top 512 + 200, left 0 + 100, right 512 +
    // 100, bottom 0 + 200.
    EXPECT_EQ(map.GetCurrentBoundingRectangle(), VyxRect(712, 100, 612, 200));
    EXPECT_EQ(map.GetBoundingRectangle(), VyxRect(512, 0, 512, 0));
}

// With the map at (1024, 512), (1040.5, 540) is local (16.5, 28), in cell (0, 0). Direction 4
// looks one column right, 3 one column left and 1 one row up. Direction 9, a neighbour off the
// grid, huge coordinates and an empty map each give kNoCellId.
TEST(TileMap, CollidedCellIdLooksAtTheNeighbour) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    map.SetPosition({1024, 512});
    // (1040.5, 540) is in cell (0, 0); direction 4 looks at (1, 0).
    EXPECT_EQ(map.GetCollidedCellId({1040.5f, 540}, 4), 44);
    EXPECT_EQ(map.GetCollidedCellId({1040.5f, 540}, 1), kNoCellId);  // (0, 1) unused
    // x 10 left of the map still truncates to column 0.
    EXPECT_EQ(map.GetCollidedCellId({1014, 540}, 4), 44);
    EXPECT_EQ(map.GetCollidedCellId({1060, 540}, 3), 7);
    EXPECT_EQ(map.GetCollidedCellId({1060, 540}, 9), kNoCellId);
    EXPECT_EQ(map.GetCollidedCellId({1024 + 15 * 32 + 1, 512 + 14 * 32 + 1}, 1), 7);
    EXPECT_EQ(map.GetCollidedCellId({1024 + 15 * 32 + 1, 512 + 15 * 32 + 1}, 1), kNoCellId);  // off the grid
    EXPECT_EQ(map.GetCollidedCellId({3e38f, -3e38f}, 5), kNoCellId);
    TileMap empty;
    EXPECT_EQ(empty.GetCollidedCellId({0, 0}, 1), kNoCellId);
}

// Out-of-range reads return null and out-of-range writes are ignored; a cell marked used by
// SetCellUsed still has no tile.
TEST(TileMap, CellAccessOutsideTheGridIsHarmless) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    EXPECT_EQ(map.GetCell(16, 0), nullptr);
    EXPECT_EQ(map.GetCell(0, -1), nullptr);
    map.SetCellUsed(-1, 0, 1);
    map.SetCellUsed(3, 16, 1);
    EXPECT_FALSE(map.IsCellUsed(-1, 0));
    map.SetCellUsed(3, 4, 1);
    EXPECT_TRUE(map.IsCellUsed(3, 4));
    EXPECT_EQ(map.GetCell(3, 4)->Id(), kNoCellId);  // used, but no tile
}

// The copy takes the next serial (original plus one), user id, z, position and grid size, plus as
// many tiles, but those tiles have no images and no cell is used.
TEST(TileMap, CloneHasTheGeometryButDefaultTilesAndNoSolidCells) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    map.SetUserId(77);
    map.SetZCollision(3);
    map.SetPosition({5, 6});
    TileMap copy(map);
    EXPECT_EQ(copy.serial, map.serial + 1);
    EXPECT_EQ(copy.GetUserId(), 77);
    EXPECT_EQ(copy.z, 3);
    EXPECT_EQ(copy.position, Vector2D(5, 6));
    EXPECT_EQ(copy.columns, 16);
    ASSERT_EQ(copy.tiles.size(), 2u);
    EXPECT_EQ(copy.tiles[1].imageCount, 0);
    EXPECT_TRUE(UsedCells(copy).empty());
}

// Assigning a Tile must copy its arrays: after the source map is destroyed, the target still reads
// images 3, 4 and tags 44, 9.
TEST(TileMap, CellTileCopyIsDeep) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    {
        TileMap other;
        ASSERT_TRUE(other.ReadInformationText(kTwoTiles));
        *map.GetCell(0, 0)->MyTile = *other.GetCell(1, 0)->MyTile;
    }  // the source map and its arrays are gone
    const Tile& t = map.tiles[0];
    EXPECT_EQ(t.imageIds, (Core::Vector<int32_t>{3, 4}));
    EXPECT_EQ(t.tags, (Core::Vector<uint8_t>{44, 9}));
    EXPECT_EQ(map.GetCell(0, 0)->Id(), 44);
}

// After the reset the first map gets serial 1, and the record stores the counter's next value, 2.
TEST(TileMapRecord, SaveWritesTheFieldsInOrderAndLoadRestoresThem) {
    TileMap::ResetSerialCounter();
    TileMap map;  // serial 1
    ASSERT_TRUE(map.ReadInformationText(
        "c: 2\nr: 1\ndim: 8\nnumOfTiles: 1\n\nt\nnum: 1\ndurations: 0.5\nimageIds:    6\nids:9\n\n"
        "usedCells:  1\n(1,0,0)\n"));
    map.SetBoundingRectangle(8, 0, 16, 0);
    map.SetPosition({1, 2});
    map.SetZCollision(4);
    Core::MemoryFile file;
    map.Save(file);

    const uint8_t expected[] = {
        6,    0,    0,    0,        // kind
        2,    0,    0,    0,        // serial counter
        1,    0,    0,    0,        // serial
        0,    0,    0,    0x41,     // top 8
        0,    0,    0,    0,        // left 0
        0,    0,    0x80, 0x41,     // right 16
        0,    0,    0,    0,        // bottom 0
        0,    0,    0x80, 0x3F,     // x 1
        0,    0,    0,    0x40,     // y 2
        4,                          // z
        8,    0,    0,    0,        // cell size
        16,   0,    0,    0,        // width
        8,    0,    0,    0,        // height
        1,    0,    0,    0,        // rows
        2,    0,    0,    0,        // columns
        1,    0,    0,    0,        // tile count
        1,    0,    0,    0,        // image count
        6,    0,    0,    0,        // image id
        0,    0,    0,    0x3F,     // duration 0.5
        9,                          // tag
        0,    0,    0,    0,        // current index
        0,    0,    0,    0,        // timer
        1,                          // isActivated
        0xFF, 0xFF, 0xFF, 0xFF, 0,  // cell (0, 0): no tile, unused
        0,    0,    0,    0,    1,  // cell (1, 0): tile 0, used
    };
    // Integers are 4 bytes little-endian and floats 4-byte IEEE values; z, tags, isActivated and
    // each cell's used flag take one byte. Cells follow in grid order, each as its tile index (-1
    // is FF FF FF FF) and its used flag: 93 bytes in all.
    ASSERT_EQ(file.GetSize(), sizeof(expected));
    EXPECT_EQ(std::memcmp(file.GetData(), expected, sizeof(expected)), 0);

    // The counter is set to 50 first to show that Load replaces it with the saved 2.
    TileMap::SetSerialCounter(50);
    TileMap loaded;
    // The record holds no user id: the loaded map reports 0 even though 9 was set before Load.
    loaded.SetUserId(9);
    Core::MemoryFile in(file.GetData(), file.GetSize());
    loaded.Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(TileMap::GetSerialCounter(), 2);  // continues from the saved value
    EXPECT_EQ(loaded.serial, 1);
    EXPECT_EQ(loaded.GetUserId(), 0);
    EXPECT_EQ(loaded.z, 4);
    EXPECT_EQ(loaded.position, Vector2D(1, 2));
    EXPECT_EQ(loaded.GetBoundingRectangle(), VyxRect(8, 0, 16, 0));
    ExpectSameMap(map, loaded);
    EXPECT_EQ(loaded.GetCell(1, 0)->MyTile, &loaded.tiles[0]);
    EXPECT_EQ(loaded.GetCell(1, 0)->Id(), 9);
}

TEST(TileMapRecord, DamagedCountsFailTheFileWithoutLargeAllocations) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    Core::MemoryFile file;
    map.Save(file);
    // Offsets add kind, counter and serial (12), rectangle (16), position (8) and z (1) to reach
    // 37; five header ints give 57 for the tile count, three give 49 for rows.
    const std::size_t tileCountAt = 4 + 4 + 4 + 16 + 8 + 1 + 4 * 5;
    const std::size_t rowsAt = 4 + 4 + 4 + 16 + 8 + 1 + 4 * 3;
    struct Case {
        const char* name;
        std::size_t at;
        int32_t value;
        // A keep of 0 means keep every byte, and an at of 0 means patch nothing, so the last case
        // only shortens the record.
        std::size_t keep;  // bytes kept (0: all)
    } cases[] = {
        {"tile count beyond the bytes", tileCountAt, 0x7FFFFFFF, 0},
        {"negative tile count", tileCountAt, -1, 0},
        {"huge grid", rowsAt, 0x20000, 0},
        {"negative rows", rowsAt, -2, 0},
        {"truncated cells", 0, 0, file.GetSize() - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize());
        if (c.keep) bytes.resize(c.keep);
        if (c.at) saved_bytes::SetInt32(bytes, c.at, c.value);
        Core::MemoryFile in(bytes.data(), bytes.size());
        TileMap loaded;
        loaded.Load(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_TRUE(loaded.cells.empty());
        // Whatever fails, Load must leave no cells and a zero-sized grid, not the damaged counts.
        EXPECT_EQ(loaded.rows * loaded.columns, 0);
    }
}

// Each strict prefix of the text is either refused with no cells, or accepted with the full 16 x
// 16 grid. An accepted prefix has at most the three listed cells, and each of them has a tile.
TEST(TileMapFile, EveryTruncationIsReadSafely) {
    const std::string full = kTwoTiles;
    for (std::size_t n = 0; n < full.size(); ++n) {
        TileMap map;
        const bool accepted = map.ReadInformationText(full.substr(0, n));
        if (!accepted) {
            EXPECT_TRUE(map.cells.empty()) << n;
            continue;
        }
        EXPECT_EQ(map.cells.size(), 256u) << n;
        EXPECT_LE(UsedCells(map).size(), 3u) << n;
        for (const Cell& cell : map.cells) {
            if (cell.isUsed) {
                EXPECT_NE(cell.MyTile, nullptr) << n;
            }
        }
    }
}

// Every strict prefix of the record, down to zero bytes, must set the file's failed flag and leave
// no cells.
TEST(TileMapRecord, EveryTruncationFailsCleanly) {
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(kTwoTiles));
    Core::MemoryFile file;
    map.Save(file);
    for (std::size_t n = 0; n < file.GetSize(); ++n) {
        Core::MemoryFile in(file.GetData(), n);
        TileMap loaded;
        loaded.Load(in);
        EXPECT_TRUE(in.HasFailed()) << n;
        EXPECT_TRUE(loaded.cells.empty()) << n;
    }
}
