/*
 * Checks the collision library's rectangle and partition grid types. VyxRect takes its fields as
 * top, left, right, bottom, with y growing upward. The tests cover overlap, intersection, union,
 * rotated bounds and its four-float saved form. PartitionGrid is built from an origin, width,
 * height, row count, column count and cell size. Its cells hold three id lists (dynamic, static
 * circle, static line segment) and four edges. Saved grids are read back and rewritten to
 * identical bytes, and records patched with saved_bytes::SetInt32 either load with trimmed room or
 * make Read fail.
 */
#include <gtest/gtest.h>

#include "Collision_Utilities.h"
#include "Core_File.h"
#include "SavedBytes.h"

using namespace Collision2D;

namespace {
// Arguments follow the VyxRect constructor order; the default tolerance of zero makes each
// EXPECT_NEAR an exact comparison.
void ExpectRect(const VyxRect& r, float top, float left, float right, float bottom, float tol = 0.0f) {
    EXPECT_NEAR(r.top, top, tol);
    EXPECT_NEAR(r.left, left, tol);
    EXPECT_NEAR(r.right, right, tol);
    EXPECT_NEAR(r.bottom, bottom, tol);
}
}  // namespace

TEST(VyxRect, IntersectsUsesClosedIntervals) {
    // a spans x and y from 0 to 10, so each case below touches, overlaps or misses it by a known
    // margin.
    const VyxRect a(10, 0, 10, 0);
    struct Case {
        VyxRect b;
        bool expected;
    } cases[] = {
        {VyxRect(10, 10, 20, 0), true},      // shares the right edge
        {VyxRect(20, 0, 10, 10), true},      // shares the top edge
        {VyxRect(10, 10.5f, 20, 0), false},  // 0.5 apart in x
        {VyxRect(20, 0, 10, 10.5f), false},  // 0.5 apart in y
        {VyxRect(8, 2, 8, 2), true},         // inside
        {VyxRect(20, -5, 15, -5), true},     // contains a
        {VyxRect(20, -5, 15, 11), false},    // above, x covers
        {VyxRect(5, 3, 4, 4), true},         // thin sliver inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VyxRect::Intersects(a, c.b), c.expected)
            << c.b.top << " " << c.b.left << " " << c.b.right << " " << c.b.bottom;
        // Intersects must give the same answer with its arguments swapped.
        EXPECT_EQ(VyxRect::Intersects(c.b, a), c.expected);
    }
}

TEST(VyxRect, IntersectionNeedsOneUnitEachWay) {
    VyxRect out;
    // The overlap is x from 9.5 to 10, only 0.5 wide, so Intersection reports false though it
    // still fills out.
    EXPECT_FALSE(VyxRect::Intersection(VyxRect(10, 0, 10, 0), VyxRect(10, 9.5f, 20, 0), out));
    ExpectRect(out, 10, 9.5f, 10, 0);  // written anyway
    // With the left edge at 9 the overlap is exactly 1 wide, enough to count.
    EXPECT_TRUE(VyxRect::Intersection(VyxRect(10, 0, 10, 0), VyxRect(10, 9, 20, 0), out));
    ExpectRect(out, 10, 9, 10, 0);
    // Here the y overlap runs from 9.2 to 10, only 0.8 tall, so it fails the other way.
    EXPECT_FALSE(VyxRect::Intersection(VyxRect(10, 0, 10, 0), VyxRect(20, 0, 10, 9.2f), out));
    // Disjoint rectangles give a negative extent: no intersection.
    EXPECT_FALSE(VyxRect::Intersection(VyxRect(10, 0, 10, 0), VyxRect(10, 30, 40, 0), out));
}

TEST(VyxRect, UnionTakesOuterBounds) {
    VyxRect out;
    // Each side is the outermost of the two: left -3 and bottom -8 from the second, top and right
    // 10 from the first.
    VyxRect::Union(VyxRect(10, 0, 10, 0), VyxRect(5, -3, 4, -8), out);
    ExpectRect(out, 10, -3, 10, -8);
}

TEST(VyxRect, RotatedBoundsTurnsAboutOriginThenMoves) {
    VyxRect source(1, -2, 2, -1), out;
    // Corners (-2,-1) and (2,1) turned 90 degrees about the origin span x -1..1 and y -2..2.
    // Shifted by (10, 0), that gives left 9, right 11, top 2, bottom -2, within sine and cosine
    // rounding.
    VyxRect::RotatedBounds(source, out, 10, 0, 90);
    ExpectRect(out, 2, 9, 11, -2, 1e-5f);
    VyxRect::RotatedBounds(source, out, 10, 0, 360);
    ExpectRect(out, 1, 8, 12, -1);
    // With no turn the rectangle only moves by (3, 4).
    VyxRect::RotatedBounds(source, out, 3, 4, 0);
    ExpectRect(out, 5, 1, 5, 3);
}

TEST(VyxRect, RotatedBoundsIsNotClippedInLargeWorlds) {
    // Corners far beyond +-99999 keep their true bounds.
    VyxRect source(300000, 200000, 250000, 100000), out;
    // A half turn negates every coordinate: x 200000..250000 becomes -250000..-200000.
    VyxRect::RotatedBounds(source, out, 0, 0, 180);
    ExpectRect(out, -100000, -250000, -200000, -300000, 0.1f);
    VyxRect::RotatedBounds(VyxRect(-200000, -250000, -150000, -300000), out, 0, 0, 180);
    ExpectRect(out, 300000, 150000, 250000, 200000, 0.1f);
}

TEST(VyxRect, SavedFormIsFourFloats) {
    Core::MemoryFile file;
    VyxRect(1.5f, -2, 3, -4).Write(file);
    // Write gives the four fields as 16 bytes matching a fixed pattern, and Read restores them
    // exactly.
    ASSERT_EQ(file.GetSize(), 16u);
    const uint8_t expected[16] = {0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0xC0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(file.GetData()[i], expected[i]) << i;
    VyxRect back;
    back.Read(file);
    ExpectRect(back, 1.5f, -2, 3, -4);
}

TEST(PartitionGrid, CellOfClampsIntoTheGrid) {
    PartitionGrid grid;
    // Six columns and four rows of 100 cover x 0..600 and y 0..400, less than the 640 by 480
    // extent.
    grid.Build({0, 0}, 640, 480, 4, 6, 100);
    struct Case {
        float x, y;
        int32_t column, row;
    } cases[] = {
        {-5, 50, 0, 0},         {250, 50, 2, 0},       {10000, 10000, 5, 3},
        {599.9f, 399.9f, 5, 3}, {-1e30f, 1e30f, 0, 3}, {150, 250, 1, 2},
    };
    for (const Case& c : cases) {
        int32_t column = -9, row = -9;
        // CellOf measures cells from the origin and clamps into the grid: (250, 50) gives column
        // 2, row 0, while 10000 clamps to column 5, row 3. The -9 sentinels show both outputs are
        // written.
        grid.CellOf(c.x, c.y, column, row);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    // From origin (100, -100), the point (150, -50) lies 50 units into the first cell each way.
    grid.Build({100, -100}, 640, 480, 4, 6, 100);
    int32_t column, row;
    grid.CellOf(150, -50, column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
}

TEST(PartitionGrid, BuildGivesCellsTheirSidesFromZero) {
    PartitionGrid grid;
    // Cell takes the column first. Column 2, row 1 of 50-unit cells spans x 100..150 and y
    // 50..100, measured from zero, not from the origin (500, 500).
    grid.Build({500, 500}, 200, 100, 2, 3, 50);
    ASSERT_TRUE(grid.HasCells());
    const PartitionCell& cell = grid.Cell(2, 1);
    // The edges run left to right along the top, down the right, right to left along the bottom
    // and up the left, each ending where the next starts.
    EXPECT_EQ(cell.topEdge.pointA, Math::Vector2D(100, 100));
    EXPECT_EQ(cell.topEdge.pointB, Math::Vector2D(150, 100));
    EXPECT_EQ(cell.leftEdge.pointA, Math::Vector2D(100, 50));
    EXPECT_EQ(cell.leftEdge.pointB, Math::Vector2D(100, 100));
    EXPECT_EQ(cell.rightEdge.pointA, Math::Vector2D(150, 100));
    EXPECT_EQ(cell.rightEdge.pointB, Math::Vector2D(150, 50));
    EXPECT_EQ(cell.bottomEdge.pointA, Math::Vector2D(150, 50));
    EXPECT_EQ(cell.bottomEdge.pointB, Math::Vector2D(100, 50));
}

TEST(PartitionGrid, StaticIdsAreUniqueDynamicIdsAreNot) {
    PartitionGrid grid;
    grid.Build({0, 0}, 640, 480, 4, 6, 100);
    grid.AddStaticCircleId(1, 1, 7);
    // A repeated static id keeps one entry, while both repeated dynamic ids below are kept.
    grid.AddStaticCircleId(1, 1, 7);
    grid.AddStaticLineSegmentId(9, -3, 4);  // clamped to (5, 0)
    grid.AddStaticLineSegmentId(5, 0, 4);
    grid.AddDynamicId(1, 1, 3);
    grid.AddDynamicId(1, 1, 3);
    EXPECT_EQ(grid.Cell(1, 1).staticCircleIds.count, 1);
    EXPECT_EQ(grid.Cell(5, 0).staticLineSegmentIds.count, 1);
    EXPECT_EQ(grid.Cell(1, 1).dynamicIds.count, 2);
    // Clearing empties only the dynamic lists and keeps their storage, so capacity stays at 10.
    grid.ClearDynamicIds();
    EXPECT_EQ(grid.Cell(1, 1).dynamicIds.count, 0);
    EXPECT_EQ(grid.Cell(1, 1).dynamicIds.capacity, 10);
    EXPECT_EQ(grid.Cell(1, 1).staticCircleIds.count, 1);
}

// The step visits only the cells that hold dynamic ids, in the order a walk
// over every cell would meet them (columns outer, rows inner).
TEST(PartitionGrid, OccupiedCellsComeColumnsOuterRowsInner) {
    PartitionGrid grid;
    grid.Build({0, 0}, 640, 480, 4, 6, 100);
    grid.AddDynamicId(3, 1, 1);
    grid.AddDynamicId(0, 2, 1);
    grid.AddDynamicId(3, 0, 2);
    grid.AddDynamicId(0, 2, 2);
    // Cells are numbered column * rows + row with rows = 4. (0, 2) holds two ids but appears once,
    // and the list is ascending whatever the order of adds.
    EXPECT_EQ(grid.OccupiedCells(), (Core::Vector<int32_t>{0 * 4 + 2, 3 * 4 + 0, 3 * 4 + 1}));
    grid.ClearDynamicIds();
    EXPECT_TRUE(grid.OccupiedCells().empty());
    EXPECT_EQ(grid.Cell(0, 2).dynamicIds.count, 0);
    grid.AddDynamicId(5, 3, 4);
    EXPECT_EQ(grid.OccupiedCells(), (Core::Vector<int32_t>{5 * 4 + 3}));
}

TEST(PartitionGrid, ListsGrowByTen) {
    PartitionGrid grid;
    grid.Build({0, 0}, 100, 100, 1, 1, 100);
    for (int32_t i = 1; i <= 10; ++i) grid.AddDynamicId(0, 0, i);
    EXPECT_EQ(grid.Cell(0, 0).dynamicIds.capacity, 10);
    grid.AddDynamicId(0, 0, 11);
    // The eleventh id grows the list by another ten, keeping the earlier ids in order.
    EXPECT_EQ(grid.Cell(0, 0).dynamicIds.capacity, 20);
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(grid.Cell(0, 0).dynamicIds.ids[i], i + 1);
}

TEST(PartitionGrid, SavedFormRoundTrips) {
    PartitionGrid grid;
    grid.Build({1, 2}, 200, 100, 2, 3, 100);
    grid.AddStaticCircleId(2, 1, 5);
    grid.AddDynamicId(0, 0, 1);
    grid.AddDynamicId(0, 0, 2);
    Core::MemoryFile file;
    grid.Write(file);
    // Header 28 bytes; six cells of 88 bytes; three ids.
    EXPECT_EQ(file.GetSize(), 28u + 6u * 88u + 3u * 4u);
    // First cell: dynamic capacity 10, count 2, ids 1 and 2.
    Core::MemoryFile probe(file.GetData() + 28, 16);
    // The first cell's dynamic list follows the 28-byte header: capacity, count, then its ids
    // inline.
    EXPECT_EQ(probe.ReadInt32(), 10);
    EXPECT_EQ(probe.ReadInt32(), 2);
    EXPECT_EQ(probe.ReadInt32(), 1);
    EXPECT_EQ(probe.ReadInt32(), 2);

    PartitionGrid back;
    back.Read(file);
    EXPECT_FALSE(file.HasFailed());
    EXPECT_EQ(back.rows, 2);
    EXPECT_EQ(back.columns, 3);
    EXPECT_EQ(back.cellSize, 100.0f);
    EXPECT_EQ(back.origin, Math::Vector2D(1, 2));
    EXPECT_EQ(back.Cell(2, 1).staticCircleIds.count, 1);
    EXPECT_EQ(back.Cell(2, 1).staticCircleIds.ids[0], 5);
    EXPECT_EQ(back.Cell(0, 0).dynamicIds.count, 2);
    // The rebuilt cell (1, 1) ends its top edge at (200, 200), again measured from zero and not
    // from the origin (1, 2).
    EXPECT_EQ(back.Cell(1, 1).topEdge.pointB, Math::Vector2D(200, 200));
    Core::MemoryFile again;
    back.Write(again);
    // Rewriting the loaded grid gives identical bytes, so Read restores everything Write saves.
    EXPECT_EQ(again.Bytes(), file.Bytes());
    // The loaded dynamic ids go with the next clear like any others.
    back.ClearDynamicIds();
    EXPECT_EQ(back.Cell(0, 0).dynamicIds.count, 0);
    EXPECT_EQ(back.Cell(2, 1).staticCircleIds.count, 1);
}

TEST(PartitionGrid, AHugeSavedCapacityIsTrimmedNotRefused) {
    // A list once grown large and then emptied saves its capacity with no ids
    // behind it: the grid still loads, with the spare room trimmed.
    PartitionGrid grid;
    grid.Build({0, 0}, 100, 100, 1, 1, 100);
    grid.AddStaticLineSegmentId(0, 0, 7);
    Core::MemoryFile file;
    grid.Write(file);
    std::vector<uint8_t> bytes = file.Bytes();
    const std::size_t segmentCapacity = 28 + 16;  // after two empty lists
    const int32_t huge = 5000000;
    // Each empty list is only its capacity and count, 8 bytes, which puts the line segment
    // capacity at byte 44.
    saved_bytes::SetInt32(bytes, segmentCapacity, huge);
    Core::MemoryFile in(bytes.data(), bytes.size());
    PartitionGrid back;
    back.Read(in);
    EXPECT_FALSE(in.HasFailed());
    ASSERT_TRUE(back.HasCells());
    const PartitionCell::SlotList& list = back.Cell(0, 0).staticLineSegmentIds;
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.ids[0], 7);
    // The loaded capacity stays above the count of 1 but below the saved 5000000.
    EXPECT_GT(list.capacity, list.count);
    EXPECT_LT(list.capacity, huge);
}

TEST(PartitionGrid, DamagedRecordsFailWithoutCells) {
    PartitionGrid grid;
    grid.Build({0, 0}, 100, 100, 2, 2, 50);
    Core::MemoryFile good;
    grid.Write(good);
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
    } cases[] = {
        {"huge row count", 16, 0x7FFFFFFF},      {"negative column count", 20, -3},
        {"cell count beyond the bytes", 16, 50}, {"list count beyond the bytes", 28 + 4, 1000},
        {"count above capacity", 28 + 4, 1},     {"negative count", 28 + 8 + 4, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good.Bytes();
        // Each case patches a fresh copy of the good bytes, so only one field is damaged at a
        // time.
        saved_bytes::SetInt32(bytes, c.offset, c.value);
        Core::MemoryFile file(bytes.data(), bytes.size());
        PartitionGrid back;
        back.Read(file);
        // Every damaged record must both fail the file and leave the grid with no cells at all.
        EXPECT_TRUE(file.HasFailed()) << c.what;
        EXPECT_FALSE(back.HasCells()) << c.what;
    }
}
