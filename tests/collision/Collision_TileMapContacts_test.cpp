#include <gtest/gtest.h>

#include <vector>

#include "Collision_CollisionId.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

// A 16 x 16 map of 32-unit cells at the origin; `solid` cells use tile 0,
// whose only image has the tag 5.
struct MapFixture {
    TileMap map;

    MapFixture() {
        std::string text =
            "c: 16\nr: 16\ndim: 32\nnumOfTiles: 1\n\nt\nnum: 1\ndurations: 0\nimageIds:    1\nids:5\n\n"
            "usedCells:  0\n";
        EXPECT_TRUE(map.ReadInformationText(text));
        map.SetBoundingRectangle(512, 0, 512, 0);
        map.Update(0.0f);
    }
    void Solid(int column, int row) {
        Cell* cell = map.GetCell(column, row);
        ASSERT_NE(cell, nullptr);
        cell->isUsed = 1;
        cell->MyTile = &map.tiles[0];
        cell->myTileIndex = 0;
    }
    void SolidRow(int row) {
        for (int c = 0; c < 16; ++c) Solid(c, row);
    }
    void SolidColumn(int column) {
        for (int r = 0; r < 16; ++r) Solid(column, r);
    }
};

// An object with one frame: a 20 x 20 rectangle from its position, and the
// given hot spots.
struct Mover {
    CollisionActor* actor = new CollisionActor();
    DynamicObject object;

    explicit Mover(std::vector<Vector2D> hotSpots = {}) {
        auto* animation = new CollisionAnimation();
        auto* frame = new CollisionFrame();
        frame->SetBoundingRectangle(VyxRect(20, 0, 20, 0), false);
        for (const Vector2D& h : hotSpots) frame->AddHotSpot(h, false);
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        object.SetCollisionActor(actor, 0, 0);
        object.SetBoundingRectangleCheckingTileMap(hotSpots.empty() ? 1 : 0);
    }
    ~Mover() {
        object.ReleaseShapes();
        CollisionActor::Destroy(actor);
    }
    // Steps from `from` to `to` and tests the map.
    const TMAP_C* Step(TileMap& map, Vector2D from, Vector2D to, float oldAngle = 0.0f) {
        object.oldPosition = from;
        object.position = to;
        object.oldOrientation = oldAngle;
        object.orientation = oldAngle;
        object.Prepare();
        map.TestDynamicObject(object, 2);
        CollisionBuffer& b = object.collisionBuffer;
        return b.GetUsedTMAP_C() > 0 ? b.GetTMAP_C(0) : nullptr;
    }
};

struct StaticEntry {
    int column, row, side, hotSpot;
    bool operator==(const StaticEntry& o) const {
        return column == o.column && row == o.row && side == o.side && hotSpot == o.hotSpot;
    }
};
std::ostream& operator<<(std::ostream& os, const StaticEntry& e) {
    return os << "{" << e.column << "," << e.row << " side " << e.side << " hs " << e.hotSpot << "}";
}

// The cell parts of the first `count` entries of a list; every cell is
// solid with the tag 5.
template <class Entry>
std::vector<StaticEntry> CellsOf(const Core::Vector<Entry>& entries, uint32_t count) {
    std::vector<StaticEntry> out;
    for (uint32_t i = 0; i < count; ++i) {
        const TMAP_DATA_BASE& e = entries[i];
        EXPECT_EQ(e.id, 5);
        out.push_back({e.cellX, e.cellY, e.collisionSide, e.hotSpotIndex});
    }
    return out;
}

std::vector<StaticEntry> StaticEntries(const TMAP_C& r) { return CellsOf(r.staticEntries, r.currentStaticIdsNumber); }
std::vector<StaticEntry> NewEntryCells(const TMAP_C& r) { return CellsOf(r.newEntries, r.currentNewIdsNumber); }

}  // namespace

TEST(TileMapRectangleTest, StandingObjectGetsItsSidesAndNoNewEntries) {
    MapFixture f;
    f.SolidRow(1);  // y 32 to 64
    f.map.SetUserId(31);
    Mover m;
    // x 56..76 (columns 1, 2), y 50..70 (rows 1, 2): the bottom is in row 1.
    const TMAP_C* r = m.Step(f.map, {56, 50}, {56, 50});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->currentNewIdsNumber, 0u);
    EXPECT_EQ(StaticEntries(*r), (std::vector<StaticEntry>{{1, 1, 6, 0}, {2, 1, 6, 0}, {1, 1, 2, 0}, {2, 1, 1, 0}}));
    EXPECT_EQ(r->ownerUserId, 31);
    uint32_t index;
    uint8_t layer, z;
    CollisionId::Unpack(static_cast<uint32_t>(r->id), index, layer, z);
    EXPECT_EQ(index, kTileMapBase + static_cast<uint32_t>(f.map.serial));
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(z, 0);
}

TEST(TileMapRectangleTest, MovingRightIntoAColumnGivesSideOneAndItsNormal) {
    MapFixture f;
    f.SolidColumn(7);  // x 224 to 256
    f.map.SetZCollision(6);
    Mover m;
    // Rows 2 and 3 (y 90..110); the right side moves from 220 to 225.
    const TMAP_C* r = m.Step(f.map, {200, 90}, {205, 90});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(NewEntryCells(*r), (std::vector<StaticEntry>{{7, 2, 1, 0}, {7, 3, 1, 0}}));
    for (uint32_t i = 0; i < 2; ++i) {
        const TMAP_DATA& e = r->newEntries[i];
        EXPECT_EQ(e.normal, Vector2D(-1, 0));
        EXPECT_FLOAT_EQ(e.position.x, 204.0f);  // P.x minus the depth 1
        EXPECT_FLOAT_EQ(e.position.y, 90.0f);
        EXPECT_EQ(e.zAngle, 0.0f);
    }
    // Then the top, left and bottom sides: column 7 holds the corner cells.
    EXPECT_EQ(StaticEntries(*r), (std::vector<StaticEntry>{{7, 3, 3, 0}, {7, 2, 6, 0}}));
    EXPECT_EQ(CollisionId::ZOf(static_cast<uint32_t>(r->id)), 6);
}

TEST(TileMapRectangleTest, FallingOntoAFloorGivesSideSixAndTheStandingPosition) {
    MapFixture f;
    f.SolidRow(1);  // top face at y 64
    Mover m;
    const TMAP_C* r = m.Step(f.map, {100, 70}, {100, 60});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(NewEntryCells(*r), (std::vector<StaticEntry>{{3, 1, 6, 0}}));
    EXPECT_EQ(r->newEntries[0].normal, Vector2D(0, 1));
    EXPECT_FLOAT_EQ(r->newEntries[0].position.x, 100.0f);
    EXPECT_FLOAT_EQ(r->newEntries[0].position.y, 64.0f);  // P.y plus the depth 4
}

TEST(TileMapRectangleTest, PositionsAreWorldCoordinatesWhenTheMapIsMoved) {
    MapFixture f;
    f.SolidColumn(7);
    f.map.SetPosition({1000, -500});
    f.map.Update(0.0f);
    Mover m;
    const TMAP_C* r = m.Step(f.map, {1200, -410}, {1205, -410});
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->currentNewIdsNumber, 1u);
    EXPECT_FLOAT_EQ(r->newEntries[0].position.x, 1204.0f);
    EXPECT_FLOAT_EQ(r->newEntries[0].position.y, -410.0f);
}

TEST(TileMapRectangleTest, DiagonalMoveReportsTheOldRangesNotTheCornerCell) {
    MapFixture f;
    // Old rectangle x 40..60, y 40..60 (cell 1, 1); new x 45..65, y 45..65
    // reaches column 2 and row 2. Solid: column 2 and row 2 everywhere.
    f.SolidColumn(2);
    f.SolidRow(2);
    Mover m;
    const TMAP_C* r = m.Step(f.map, {40, 40}, {45, 45});
    ASSERT_NE(r, nullptr);
    // Right crossing over the old rows (1), up crossing over the old columns (1).
    EXPECT_EQ(NewEntryCells(*r), (std::vector<StaticEntry>{{2, 1, 1, 0}, {1, 2, 3, 0}}));
    // Static sides 2 (column 1, rows 1..2) and 6 (row 1, columns 1..2).
    EXPECT_EQ(StaticEntries(*r), (std::vector<StaticEntry>{{1, 2, 2, 0}, {2, 1, 6, 0}}));
}

TEST(TileMapRectangleTest, NoSolidCellLeavesNoResult) {
    MapFixture f;
    f.Solid(10, 10);
    Mover m;
    EXPECT_EQ(m.Step(f.map, {40, 40}, {45, 45}), nullptr);
    EXPECT_EQ(m.object.collisionBuffer.GetUsedTMAP_C(), 0);
    // Far away, and with saturating coordinates: still nothing, no fault.
    EXPECT_EQ(m.Step(f.map, {-1e30f, 1e30f}, {1e30f, -1e30f}), nullptr);
}

TEST(TileMapHotSpotTest, HotSpotRestingInASolidCellGivesSideZero) {
    MapFixture f;
    f.Solid(3, 3);
    f.Solid(0, 4);
    Mover m({{10, 10}, {-200, 30}});  // the second lies left of the map
    const TMAP_C* r = m.Step(f.map, {90, 100}, {90, 100});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->currentNewIdsNumber, 0u);
    // (100, 110) is in cell (3, 3); (-110, 130) is tested in border cell (0, 4).
    EXPECT_EQ(StaticEntries(*r), (std::vector<StaticEntry>{{3, 3, 0, 0}, {0, 4, 0, 1}}));
}

TEST(TileMapHotSpotTest, AxisMovesGiveTheFaceTheHotSpotCrossed) {
    struct Case {
        Vector2D from, to;
        int column, row, side;
        Vector2D normal, position;
    } cases[] = {
        // The hot spot sits 4 units right of and 2 above the position.
        {{90, 100}, {94, 100}, 3, 3, 1, {-1, 0}, {92, 100}},  // right: face x 96
        {{102, 100}, {88, 100}, 2, 3, 2, {1, 0}, {92, 100}},  // left: face x 96
        {{90, 90}, {90, 95}, 2, 3, 3, {0, -1}, {90, 94}},     // up: face y 96
        {{90, 100}, {90, 93}, 2, 2, 6, {0, 1}, {90, 94}},     // down: face y 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        MapFixture f;
        f.Solid(c.column, c.row);
        Mover m({{4, 2}});
        const TMAP_C* r = m.Step(f.map, c.from, c.to);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(NewEntryCells(*r), (std::vector<StaticEntry>{{c.column, c.row, c.side, 0}}));
        EXPECT_EQ(r->newEntries[0].normal, c.normal);
        EXPECT_FLOAT_EQ(r->newEntries[0].position.x, c.position.x);
        EXPECT_FLOAT_EQ(r->newEntries[0].position.y, c.position.y);
    }
    // zAngle is the orientation at the start of the step (a hot spot on the
    // centre does not move when the object turns).
    MapFixture f;
    f.Solid(3, 3);
    Mover m({{0, 0}});
    const TMAP_C* r = m.Step(f.map, {94, 100}, {98, 100}, 12.5f);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->currentNewIdsNumber, 1u);
    EXPECT_EQ(r->newEntries[0].zAngle, 12.5f);
    EXPECT_EQ(r->newEntries[0].position, Vector2D(96, 100));
}

TEST(TileMapHotSpotTest, HotSpotThroughACornerGivesTheDiagonalSide) {
    MapFixture f;
    f.Solid(1, 1);
    f.Solid(1, 0);
    f.Solid(0, 1);
    Mover m({{0, 0}});
    // From (20, 20) to (40, 40): the path meets the corner (32, 32) exactly.
    const TMAP_C* r = m.Step(f.map, {20, 20}, {40, 40});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(NewEntryCells(*r), (std::vector<StaticEntry>{{1, 1, 4, 0}}));
    EXPECT_EQ(r->newEntries[0].normal, Vector2D(-1, -1));
    EXPECT_EQ(r->newEntries[0].position, Vector2D(32, 32));
}

TEST(TileMapHotSpotTest, DiagonalMovesTestTheFaceCrossedFirst) {
    struct Case {
        const char* name;
        Vector2D from, to;
        std::vector<StaticEntry> cells;
        std::vector<Vector2D> positions;
    } cases[] = {
        // Up-right, x = 32 reached at y = 28: the cell right of the old one
        // (side 1), then the new cell from below (side 3, x on the path).
        {"vertical face first",
         {20, 10},
         {40, 40},
         {{1, 0, 1, 0}, {1, 1, 3, 0}},
         {{32, 28}, {20 + 22 * 20 / 30.0f, 32}}},
        // Up-right, y = 32 reached at x = 28: the cell above the old one first.
        {"horizontal face first",
         {10, 20},
         {40, 40},
         {{0, 1, 3, 0}, {1, 1, 1, 0}},
         {{28, 32}, {32, 20 + 22 * 20 / 30.0f}}},
        // Down-left through the corner (32, 32) of cell (0, 0).
        {"down-left corner", {40, 40}, {20, 20}, {{0, 0, 8, 0}}, {{32, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f;
        f.Solid(1, 0);
        f.Solid(0, 1);
        f.Solid(1, 1);
        f.Solid(0, 0);
        Mover m({{0, 0}});
        const TMAP_C* r = m.Step(f.map, c.from, c.to);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(NewEntryCells(*r), c.cells);
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_NEAR(r->newEntries[i].position.x, c.positions[i].x, 1e-4) << i;
            EXPECT_NEAR(r->newEntries[i].position.y, c.positions[i].y, 1e-4) << i;
        }
    }
}

TEST(TileMapHotSpotTest, CollidedCellIdsAlongEdgesAndUnderHotSpots) {
    MapFixture f;
    f.Solid(1, 2);  // above the object
    f.Solid(2, 1);  // right of it
    Mover m({{10, 10}});
    m.Step(f.map, {40, 40}, {40, 40});  // x 40..60, y 40..60: cell (1, 1)
    // Rectangle edges: the current rectangle only covers cell (1, 1).
    EXPECT_TRUE(f.map.GetCollidedCellsIdsWithBoundingRectangle(m.object, 1).empty());
    m.Step(f.map, {40, 50}, {40, 50});  // y 50..70: rows 1, 2
    EXPECT_EQ(f.map.GetCollidedCellsIdsWithBoundingRectangle(m.object, 1), (Core::Vector<uint8_t>{5}));
    EXPECT_EQ(f.map.GetCollidedCellsIdsWithBoundingRectangle(m.object, 3), (Core::Vector<uint8_t>{5}));
    EXPECT_EQ(f.map.GetCollidedCellsIdsWithBoundingRectangle(m.object, 7), (Core::Vector<uint8_t>{5, 5}));
    EXPECT_TRUE(f.map.GetCollidedCellsIdsWithBoundingRectangle(m.object, 9).empty());
    // The hot spot (50, 60) is in cell (1, 1); up is (1, 2), right (2, 1).
    EXPECT_EQ(f.map.GetCollidedCellsIdsWithHotSpots(m.object, 1), (Core::Vector<uint8_t>{5}));
    EXPECT_EQ(f.map.GetCollidedCellsIdsWithHotSpots(m.object, 4), (Core::Vector<uint8_t>{5}));
    EXPECT_TRUE(f.map.GetCollidedCellsIdsWithHotSpots(m.object, 2).empty());
}
