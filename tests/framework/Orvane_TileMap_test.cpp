// Tile-map objects over a real collision tile map: limited columns and
// rows, flips, visibility mirrored into the used flags, entries outside the
// bank refused, the rendering file through the object, the "TileMap" table,
// and the saved form with its bounds.
#include "Orvane_TileMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Collision_TileMap.h"
#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "RecordingRenderer.h"
#include "TestFiles.h"

using namespace Orvane;

namespace {

// Builds tile maps over one fake bank texture. An entry's engine index is Column x 16 + Row, while
// its collision record is Row x 16 + Column.
class TileMapTest : public ft::FrameworkTest {
protected:
    // A collision map of 32 x 32 cells of 16 pixels with `tiles` tile
    // records (tile k tagged k), no cell used.
    static std::string CollisionText(int tiles) {
        // Header of the collision text: 32 x 32 cells of 16 pixels, then the tile count, with one
        // record per tile after it.
        std::string text = "w: 32\nh: 32\ndim: 16\nnumOfTiles: " + std::to_string(tiles) + "\n\n";
        for (int k = 0; k < tiles; ++k) {
            const std::string n = std::to_string(k);
            // Tile k has one frame whose image id and id are both k, so record k is tagged k.
            text += "tile " + n + "\nnum: 1\ndurations: 0\nimageIds:    " + n + "\nids:" + n + "\n\n";
        }
        // A used-cells count of zero leaves every cell unused until the map marks it.
        return text + "usedCells:  0\n";
    }

    // A 32 x 32 map without a rendering file, linked to a collision map.
    Core::Ref<TileMap> LinkedMap(int tiles = 256) {
        // The rendering path names no file, so the map starts with no rendering data and each test
        // sets its own tiles.
        Core::Ref<TileMap> map = new TileMap(32, 32, bank_, "\\no\\rendering.txt");
        auto* collision = new Collision2D::TileMap();
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros compile only in
        // functions returning void, and this one returns the map.
        EXPECT_TRUE(collision->ReadInformationText(CollisionText(tiles)));
        // Layer 0 is added only when it is missing, so a second linked map in one test reuses it.
        if (!Collision().GetLayer(0)) Collision().AddLayer();
        EXPECT_TRUE(map->AddCollision(collision, 0));
        // The map hands back the same collision object it was given.
        EXPECT_EQ(map->GetTileMapCollisionObject(), collision);
        return map;
    }

    // Dereferences GetCell unchecked, so callers pass only cells inside the 32 x 32 map.
    static const Collision2D::Cell& CellOf(const TileMap& map, int column, int row) {
        return *map.GetTileMapCollisionObject()->GetCell(column, row);
    }

    // Column and Row of entries in this bank run 0..15, and 16 is refused.
    Core::Ref<TileBank> bank_ =
        new TileBank(new rt::FakeTexture("C:\\Game\\Resources\\TileMaps\\level\\map\\bank.png", 256, 256));
};

}  // namespace

// Each case asks for a cell, sometimes outside the map. It checks that the tile lands in the
// limited cell and that the engine map and the collision cell both change.
TEST_F(TileMapTest, SetTileLimitsShowsAndMirrorsIntoTheCollisionMap) {
    Core::Ref<TileMap> map = LinkedMap();
    const struct {
        int column, row;      // as asked
        int atColumn, atRow;  // where it lands
    } cases[] = {
        {40, 3, 31, 3},  // past the count: the last column
        {-1, 2, 31, 2},  // negative, compared unsigned: the last too
        {4, 32, 4, 31}, {0, -7, 0, 31}, {5, 6, 5, 6},
    };
    for (const auto& c : cases) {
        // The landing cell is flipped and hidden first, so the checks prove that SetTile itself
        // shows the tile and clears the flip.
        map->SetFlipVertical(c.atColumn, c.atRow, true);
        map->SetVisibleTile(c.atColumn, c.atRow, false);
        map->SetTile(c.column, c.row, TileBankEntry(2, 9));
        const Engine::TileMapTile tile = map->GetEngineMap()->GetTile(c.atColumn, c.atRow);
        // Entry (2, 9) gives engine index 2 x 16 + 9 = 41.
        EXPECT_EQ(tile.index, 2 * 16 + 9) << c.column << "," << c.row;
        EXPECT_EQ(tile.flags, Engine::TileMapTile::kVisible) << "shown and unflipped";
        const Collision2D::Cell& cell = CellOf(*map, c.atColumn, c.atRow);
        // The same entry gives collision record 9 x 16 + 2 = 146, with the axes swapped.
        EXPECT_EQ(cell.myTileIndex, 9 * 16 + 2) << "the record Row x 16 + Column";
        EXPECT_EQ(cell.Id(), 9 * 16 + 2);
        // A shown tile marks its collision cell used.
        EXPECT_TRUE(cell.isUsed);
    }
    // Only the first case lands in (31, 3), so that cell still holds (2, 9).
    EXPECT_EQ(map->GetTile(31, 3).Column, 2);
    EXPECT_EQ(map->GetTile(31, 3).Row, 9);
    // (5, 6) was flipped vertically before its case, and SetTile cleared that flip.
    EXPECT_FALSE(map->GetFlipVertical(5, 6));

    // Flips stay out of the collision map; index 71 reads back as (4, 7).
    map->SetFlipHorizontal(5, 6, true);
    EXPECT_TRUE(map->GetFlipHorizontal(5, 6));
    // A flip neither hides the tile nor clears the used flag.
    EXPECT_TRUE(CellOf(*map, 5, 6).isUsed);
    // Index 71 is written straight into the engine map. GetTile decodes it as Column 71 / 16 = 4
    // and Row 71 % 16 = 7.
    map->GetEngineMap()->SetTile(7, 7, Engine::TileMapTile(71));
    EXPECT_EQ(map->GetTile(7, 7).Column, 4);
    EXPECT_EQ(map->GetTile(7, 7).Row, 7);
}

TEST_F(TileMapTest, ShowAndHideAllTilesSetEveryUsedFlag) {
    Core::Ref<TileMap> map = LinkedMap();
    map->SetTile(3, 3, TileBankEntry(1, 1));
    // Hiding every tile also clears every collision cell's used flag.
    map->HideAllTiles();
    const Collision2D::TileMap* collision = map->GetTileMapCollisionObject();
    int used = 0, visible = 0;
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 32; ++r) used += collision->IsCellUsed(c, r), visible += map->GetVisibleTile(c, r);
    EXPECT_EQ(used + visible, 0);
    // The counters keep their zero totals from the hidden pass, so after showing, each must reach
    // 1024.
    map->ShowAllTiles();
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 32; ++r) used += collision->IsCellUsed(c, r), visible += map->GetVisibleTile(c, r);
    EXPECT_EQ(used, 1024);
    EXPECT_EQ(visible, 1024);
    // Cell (3, 3) still holds record 1 x 16 + 1 = 17 after hiding and showing.
    EXPECT_EQ(CellOf(*map, 3, 3).myTileIndex, 17) << "visibility leaves the tile";
}

TEST_F(TileMapTest, EntriesOutsideTheBankAndRecordsPastTheCollisionTilesAreRefused) {
    // Only 20 collision records exist, 0..19.
    Core::Ref<TileMap> map = LinkedMap(20);
    map->SetTile(1, 1, TileBankEntry(3, 1));  // record 19, the last there is
    ASSERT_EQ(CellOf(*map, 1, 1).myTileIndex, 19);

    // Row 44 through the entry's byte property (300.7 keeps 44).
    Core::Ref<GameObject> probe = ScriptedObject("probe.lua", "");
    SetGlobal(*probe, "map", *map);
    // The script's entry is a copy whose Row is a byte, so 300.7 keeps 300 mod 256 = 44. (3, 44)
    // lies outside the bank and is refused, as are a number in place of an entry and a missing
    // entry.
    EXPECT_EQ(Run(*probe,
                  "local e = map:GetTile(1, 1) e.Row = 300.7 map:SetTile(1, 1, e) "
                  "map:SetTile(1, 1, 7) map:SetTile(1, 1) result = e.Row"),
              "44");
    // None of the three script calls moved the tile off (3, 1).
    EXPECT_EQ(map->GetTile(1, 1).Row, 1) << "refused";
    // Column 16 is past the bank's last column, 15.
    map->SetTile(1, 1, TileBankEntry(16, 0));
    EXPECT_EQ(map->GetTile(1, 1).Column, 3) << "refused";

    // Record 5 x 16 + 4 = 84 is past the map's 20 tiles: the cell stays as
    // it was, the picture changes.
    map->SetVisibleTile(1, 1, false);
    // Record 5 x 16 + 4 = 84 is past the 20 records, yet the engine picture still takes (4, 5).
    map->SetTile(1, 1, TileBankEntry(4, 5));
    EXPECT_EQ(map->GetTile(1, 1).Column, 4);
    EXPECT_EQ(CellOf(*map, 1, 1).myTileIndex, 19);
    EXPECT_FALSE(CellOf(*map, 1, 1).isUsed);

    Collision2D::TileMap* collision = map->GetTileMapCollisionObject();
    // The collision map itself returns false for record 20, for a negative record and for column
    // 32.
    EXPECT_FALSE(collision->SetCellTile(1, 1, 20));
    EXPECT_FALSE(collision->SetCellTile(1, 1, -1));
    EXPECT_FALSE(collision->SetCellTile(32, 0, 0));
    // None of those calls changed the cell.
    EXPECT_EQ(CellOf(*map, 1, 1).myTileIndex, 19);
}

TEST_F(TileMapTest, TheRenderingFileAnimatesTheBankAndPlacesVisibleTiles) {
    // The file is written into the services' directory and handed to the constructor, which reads
    // it and animates the bank.
    const std::string file = services_->directory + "/rendering.txt";
    // Definition 2 at (3, 0) has three frames naming definitions 0, 1 and 2, at (1, 0), (2, 0) and
    // (3, 0). The placements put (3, 0) at cell (0, 0) and (1, 0) at cell (9, 40).
    TestSupport::WriteFile(file, [] {
        const std::string text =
            "w: 32\nh: 32\ndim: 16\nnumOfTiles: 3\n\n"
            "tile 0\npos:1 0\nnum: 1\ndurations: 0\nframes:      0\nids:0\n\n"
            "tile 1\npos:2 0\nnum: 1\ndurations: 0\nframes:      1\nids:1\n\n"
            "tile 2\npos:3 0\nnum: 3\ndurations: 0.5 0.25 1\nframes:      0 1 2\nids:0 1 2\n\n"
            "placements: 2\n(0,0,3,0)\n(9,40,1,0)\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }());
    Core::Ref<TileMap> map = new TileMap(32, 32, bank_, services_->directory + "\\rendering.txt");
    const Engine::TileBank& engine = *bank_->GetEngineBank();
    // The animation is stored under the engine index of (3, 0).
    const Engine::TileAnimation& animated = engine.GetEntry(TileBankEntry(3, 0).GetTileIndex());
    ASSERT_EQ(animated.size(), 3u);
    // Frames are engine indices Column x 16 + Row: 16, 32 and 48.
    EXPECT_EQ(animated[0].index, 16);
    EXPECT_EQ(animated[1].index, 32);
    EXPECT_EQ(animated[2].index, 48);
    // Delays follow the durations line in order: 0.5, 0.25, 1.
    EXPECT_EQ(animated[1].delay, 0.25f);
    EXPECT_TRUE(engine.GetEntry(TileBankEntry(1, 0).GetTileIndex()).empty()) << "one frame animates nothing";
    EXPECT_TRUE(map->GetVisibleTile(0, 0));
    EXPECT_EQ(map->GetTile(0, 0).Column, 3);
    EXPECT_TRUE(map->GetVisibleTile(9, 31)) << "row 40 limited to the last";
    // A cell with no placement stays hidden.
    EXPECT_FALSE(map->GetVisibleTile(1, 1));
}

TEST_F(TileMapTest, TheTileMapTable) {
    Core::Ref<TileMap> map = LinkedMap();
    Core::Ref<GameObject> probe = ScriptedObject("probe.lua", "");
    SetGlobal(*probe, "map", *map);
    // In order: the column 2.9 is cut to 2. SetFlipVertical without its flag clears the flip. A
    // call missing an argument returns nothing. A string coordinate is a script error. Clone
    // copies both the tile and the HUD flag.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"result = map:GetColumnsCount() .. 'x' .. map:GetRowsCount()", "32x32"},
        {"local e = map:GetTile(2, 2) e.Column = 6 e.Row = 1 map:SetTile(2.9, 2, e) "
         "local t = map:GetTile(2, 2) result = t.Column .. ',' .. t.Row",
         "6,1"},
        {"map:SetFlipHorizontal(2, 2, true) map:SetFlipVertical(2, 2) "
         "result = tostring(map:GetFlipHorizontal(2, 2)) .. tostring(map:GetFlipVertical(2, 2))",
         "truefalse"},
        {"map:SetVisibleTile(2, 2, false) result = tostring(map:GetVisibleTile(2, 2))", "false"},
        {"result = select('#', map:GetTile(2)) .. select('#', map:GetVisibleTile(2))", "00"},
        {"map:SetHUDObject(true) result = tostring(map:IsHUDObject())", "true"},
        {"result = tostring(pcall(function() map:SetTile('a', 1, map:GetTile(0, 0)) end))", "false"},
        {"local copy = map:Clone() result = copy:GetTile(2, 2).Column .. tostring(copy:IsHUDObject())", "6true"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(*probe, c.code), c.result) << c.code;
    // The script hid (2, 2), so its collision cell is unused.
    EXPECT_FALSE(CellOf(*map, 2, 2).isUsed);
}

TEST_F(TileMapTest, TheSavedFormRoundTripsAndBoundsWhatItReads) {
    // A 3 x 2 map with no rendering file and no collision map.
    Core::Ref<TileMap> map = new TileMap(3, 2, bank_, "");
    map->SetTile(0, 1, TileBankEntry(15, 14));
    map->SetTile(2, 0, TileBankEntry(1, 2));
    map->SetFlipHorizontal(2, 0, true);
    map->SetFlipVertical(0, 1, true);
    map->SetVisibleTile(0, 1, false);
    map->SetHUDObject(true);
    Core::MemoryFile first;
    first.WriteObject(map.Get());

    Core::MemoryFile in(first.GetData(), first.GetSize());
    Core::Ref<TileMap> loaded = dynamic_cast<TileMap*>(in.ReadObject());
    ASSERT_NE(loaded, nullptr);
    ASSERT_FALSE(in.HasFailed());
    // Loading consumes every saved byte.
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(loaded->GetColumnsCount(), 3);
    EXPECT_EQ(loaded->GetTile(0, 1).Column, 15);
    EXPECT_FALSE(loaded->GetVisibleTile(0, 1));
    EXPECT_TRUE(loaded->GetFlipVertical(0, 1));
    EXPECT_TRUE(loaded->GetFlipHorizontal(2, 0));
    EXPECT_TRUE(loaded->IsHUDObject());
    Core::MemoryFile second;
    second.WriteObject(loaded.Get());
    // Saving the loaded map gives identical bytes, so nothing saved is lost or reordered.
    EXPECT_EQ(second.Bytes(), first.Bytes());

    // A map made by the class registry saves no engine map and loads back so.
    Core::Ref<TileMap> empty = dynamic_cast<TileMap*>(Core::ClassRegistry::Create("Orvane::TileMap"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetEngineMap(), nullptr);
    Core::MemoryFile none;
    // With no engine map, Save writes a form that Load takes back without failing, still with no
    // engine map.
    empty->Save(none);
    Core::Ref<TileMap> none2 = new TileMap();
    Core::MemoryFile noneIn(none.GetData(), none.GetSize());
    none2->Load(noneIn);
    EXPECT_FALSE(noneIn.HasFailed());
    EXPECT_EQ(none2->GetEngineMap(), nullptr);

    // Records the reader refuses: the object part, then the tile map's part.
    const struct {
        const char* what;
        bool bank;
        int32_t columns, rows;
        std::vector<uint8_t> tiles;
    } bad[] = {
        {"1024 x 1024 tiles in 20 bytes", true, 1024, 1024, std::vector<uint8_t>(20, 0)},
        {"no columns", true, 0, 5, {1}},
        {"1025 columns", true, 1025, 1, std::vector<uint8_t>(5 * 1025 + 1, 0)},
        {"bank Row 16", true, 1, 1, {0, 16, 1, 0, 0, 0}},
        {"bank Column 255", true, 1, 1, {255, 0, 1, 0, 0, 0}},
        {"tiles without a bank", false, 1, 1, {0, 0, 1, 0, 0, 0}},
        {"no HUD byte", true, 1, 1, {0, 0, 1, 0, 0}},
    };
    // 1024 x 1024 tiles would need 5 x 1,048,576 bytes against the 20 given. 1025 columns are
    // refused even though all 5 x 1025 + 1 bytes are present.
    for (const auto& b : bad) {
        Core::MemoryFile record;
        Core::Ref<GameObject> part = new GameObject();
        part->Save(record);
        record.WriteObject(b.bank ? bank_->GetEngineBank().Get() : nullptr);
        record.WriteInt32(b.columns);
        record.WriteInt32(b.rows);
        record.Write(b.tiles.data(), b.tiles.size());
        Core::Ref<TileMap> target = new TileMap();
        Core::MemoryFile read(record.GetData(), record.GetSize());
        target->Load(read);
        // Each bad record fails the read and leaves the map with no engine map, however far
        // reading got.
        EXPECT_TRUE(read.HasFailed()) << b.what;
        EXPECT_EQ(target->GetEngineMap(), nullptr) << b.what;
    }
}
