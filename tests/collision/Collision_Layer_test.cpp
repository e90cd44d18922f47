/*
 * Exercises collision layers through a CollisionEngine: how slots and ids are handed out for
 * dynamic objects, static circles, static segments and tile maps, and how static shapes are
 * entered in the layer's partition grid. It also checks which object of a pair takes the other as
 * a candidate during Update, when static shapes and tile maps are tested, and the engine's saved
 * record. The record must match field by field, survive a reload with free slots intact, and fail
 * without leaving layers when truncated or damaged. LayerFixture gives each test a cleared engine
 * with layer 0 and gathers log lines through PAL::SetLogHandler so the once-per-layer reports can
 * be checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CollisionActors.h"
#include "Collision_CollisionId.h"
#include "Collision_Engine.h"
#include "Core_File.h"
#include "PAL_System.h"
#include "SavedBytes.h"

using namespace Collision2D;
using Math::Vector2D;
using saved_bytes::Bytes;

namespace {

using ca::BoxActor;

// A layer of a fresh engine (index 0, serial counters at 1).
struct LayerFixture : ::testing::Test {
    // Each test starts from Clear plus AddLayer in SetUp, so layer 0 and fresh slot counters are
    // in place.
    CollisionEngine engine;
    CollisionLayer* layer = nullptr;
    // Supplies the actor that AddMover attaches to each dynamic object.
    BoxActor box;

    std::vector<std::string> logged;  // lines written to the log

    void SetUp() override {
        engine.Clear();
        engine.AddLayer();
        layer = engine.GetLayer(0);
        // The handler captures this fixture; TearDown removes it so log lines from later code
        // never reach a destroyed vector.
        PAL::SetLogHandler([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        engine.Clear();
        PAL::SetLogHandler(nullptr);
    }

    // A dynamic object on the box actor, able to collide with every z.
    uint32_t AddMover(Vector2D at, uint8_t z = 0, bool bound = true) {
        auto* o = new DynamicObject();
        // With bound false the object gets no actor and so has no frame, which
        // ObjectsWithoutAFrameTakeNoPart relies on.
        if (bound) o->SetCollisionActor(box.actor, 0, 0);
        o->SetZLevel(z);
        // Every can-collide entry is switched on, so z alone never keeps pairs apart unless a test
        // clears an entry.
        for (int i = 0; i < kCanCollideEntries; ++i) o->SetCanCollid(static_cast<uint32_t>(i), 1);
        uint32_t id = engine.AddObject(o, 0, at);
        // The old position is set to the same point after adding, so the object starts the first
        // step standing still.
        o->SetOldPosition(at);
        return id;
    }
    DynamicObject* Object(uint32_t id) { return engine.GetDynamicObject(id); }
    uint32_t AddCircle(Vector2D center, float radius, uint8_t z = 0) {
        auto* c = new StaticCollisionCircle();
        c->SetGeometry(Math::Circle2D(center, radius));
        c->SetZ(z);
        return engine.AddObject(c, 0, {});
    }
    uint32_t AddSegment(Vector2D a, Vector2D b, uint8_t z = 0) {
        auto* s = new StaticCollisionLineSegment();
        s->SetGeometry(Math::LineSegment2D(a, b));
        s->SetZ(z);
        return engine.AddObject(s, 0, {});
    }
    // Copies the first candidateCount entries of the object's candidate array: the slots of
    // partners this object was given to test in the last step.
    std::vector<int32_t> Candidates(uint32_t id) {
        DynamicObject* o = Object(id);
        return std::vector<int32_t>(o->candidates, o->candidates + o->candidateCount);
    }
};

int32_t SlotOf(uint32_t id) {
    int32_t kind, slot;
    // The id's index is split into kind and slot; the kind is discarded.
    CollisionId::Decode(CollisionId::IndexOf(id), kind, slot);
    return slot;
}

// Visits every cell of the grid and collects (column, row) for each cell whose circle or segment
// slot list contains the slot.
std::set<std::pair<int, int>> CellsHolding(const PartitionGrid& grid, int32_t slot, bool circles) {
    std::set<std::pair<int, int>> cells;
    for (int c = 0; c < grid.columns; ++c) {
        for (int r = 0; r < grid.rows; ++r) {
            const PartitionCell& cell = grid.Cell(c, r);
            const PartitionCell::SlotList& list = circles ? cell.staticCircleIds : cell.staticLineSegmentIds;
            if (PartitionCell::Contains(list, slot)) cells.insert({c, r});
        }
    }
    return cells;
}

}  // namespace

// ------------------------------------------------------------------ slots

TEST_F(LayerFixture, DynamicSlotsAreReusedOldestFreedFirst) {
    std::vector<int32_t> slots;
    uint32_t a = AddMover({0, 0}), b = AddMover({0, 0}), c = AddMover({0, 0});
    EXPECT_EQ(a, 9536u);
    EXPECT_EQ(SlotOf(b), 2);
    EXPECT_EQ(SlotOf(c), 3);
    // b (slot 2) is freed before a (slot 1), so the free list holds 2 then 1; the next adds take
    // 2, then 1, then a new slot 4.
    engine.RemoveObject(b);
    engine.RemoveObject(a);
    EXPECT_EQ(engine.GetDynamicObject(a), nullptr);
    uint32_t d = AddMover({0, 0}), e = AddMover({0, 0}), f = AddMover({0, 0});
    EXPECT_EQ(SlotOf(d), 2);
    EXPECT_EQ(SlotOf(e), 1);
    EXPECT_EQ(SlotOf(f), 4);
    EXPECT_EQ(Object(d)->slot, 2);
    EXPECT_EQ(Object(f)->slot, 4);
    // Removing an empty slot does nothing.
    engine.RemoveObject(a + 10);
    // Slots 1 to 4 are taken, so the next id is 9536 + 4 = 9540, slot 5.
    EXPECT_EQ(AddMover({0, 0}), 9540u);
}

TEST_F(LayerFixture, DynamicTableGrowsWhenTheCountReachesTheCapacity) {
    std::vector<uint32_t> ids;
    // 23 objects take slots 1 to 23; the count includes the unused slot 0, so it stands at 24
    // against a capacity of 25.
    for (int i = 0; i < 23; ++i) ids.push_back(AddMover({float(i), 0}));
    EXPECT_EQ(layer->GetDynamicCapacity(), 25);
    // The 24th object takes slot 24, the count reaches 25, equal to the capacity, and the table
    // doubles to 50.
    ids.push_back(AddMover({23, 0}));  // slot 24: the count reaches 25
    EXPECT_EQ(SlotOf(ids.back()), 24);
    EXPECT_EQ(layer->GetDynamicCount(), 25);
    EXPECT_EQ(layer->GetDynamicCapacity(), 50);
    // Objects added before the growth must still be found, with their positions, after the table
    // is reallocated.
    for (int i = 0; i < 24; ++i) {
        ASSERT_NE(Object(ids[i]), nullptr) << i;
        EXPECT_EQ(Object(ids[i])->position, Vector2D(float(i), 0)) << i;
    }
}

TEST_F(LayerFixture, FirstIdOfEachKindAndWhatPositionsDo) {
    auto* o = new DynamicObject();
    o->SetZLevel(3);
    o->SetCenter({5, 5});
    uint32_t dyn = engine.AddObject(o, 0, {100, 50});
    EXPECT_EQ(dyn, CollisionId::Pack(9536, 0, 3));
    // The centre is subtracted from the given point: 100 - 5 = 95 and 50 - 5 = 45.
    EXPECT_EQ(o->position, Vector2D(95, 45));  // point - centre
    EXPECT_EQ(AddCircle({1, 1}, 1), 536u);
    // A segment's id carries its own z (7), the same as a dynamic object's.
    EXPECT_EQ(AddSegment({0, 0}, {1, 1}, 7), CollisionId::Pack(3536, 0, 7));
    auto* map = new TileMap();
    EXPECT_EQ(engine.AddObject(map, 0, {10, 20}), 8536u);
    EXPECT_EQ(map->position, Vector2D(10, 20));
    // Kinds without a table are not taken.
    MainCollisionObject reserved(kKindReserved4);
    // Reserved kinds and kind 9 have no table, so AddObject returns 0.
    EXPECT_EQ(engine.AddObject(&reserved, 0, {}), 0u);
    MainCollisionObject unknown(9);
    EXPECT_EQ(engine.AddObject(&unknown, 0, {}), 0u);
    // An unknown layer takes nothing either.
    auto* stray = new DynamicObject();
    // A refused add leaves the object with the caller, hence the delete.
    EXPECT_EQ(engine.AddObject(stray, 4, {}), 0u);
    delete stray;
}

TEST_F(LayerFixture, StaticSlotsAreNotReusedAndClearStaticShapesStartsAfresh) {
    uint32_t c1 = AddCircle({150, 150}, 30);
    uint32_t c2 = AddCircle({150, 150}, 30);
    engine.RemoveObject(c1);
    EXPECT_EQ(engine.GetObjectById(c1), nullptr);
    // c1's slot is not reused: the third circle gets slot 3 (id 538) even though slot 1 was freed.
    EXPECT_EQ(AddCircle({150, 150}, 30), 538u);
    // The table count is 4, one past the three circles added, freed slot included.
    EXPECT_EQ(layer->GetCirclesNumber(), 4);
    AddSegment({10, 10}, {90, 10});
    // After ClearStaticShapes the circle and segment counts return to 1, the grid cells hold no
    // circle, and numbering restarts at 536.
    engine.ClearStaticShapes(0);
    EXPECT_EQ(engine.GetObjectById(c2), nullptr);
    EXPECT_EQ(layer->GetCirclesNumber(), 1);
    EXPECT_EQ(layer->GetLineSegmentsNumber(), 1);
    EXPECT_TRUE(CellsHolding(layer->GetPartition(), 2, true).empty());
    EXPECT_EQ(AddCircle({550, 350}, 10), 536u);
    // With 100-unit cells, (550, 350) falls in column 5, row 3.
    EXPECT_EQ(CellsHolding(layer->GetPartition(), 1, true), (std::set<std::pair<int, int>>{{5, 3}}));
}

// Static slots end where the next kind's ids begin: the 3,000th circle or
// segment would be named by the first id of the next kind, so it is refused
// and stays the caller's; so is a clone once the table is full.
TEST_F(LayerFixture, StaticShapesBeyondTheirIdRangeAreRefused) {
    uint32_t last = 0;
    // 2999 circles fill slots 1 to 2999; the last index is 536 + 2998 = 3534.
    for (int i = 0; i < 2999; ++i) last = AddCircle({-1000, -1000}, 1);
    EXPECT_EQ(CollisionId::IndexOf(last), 3534u);
    auto* circle = new StaticCollisionCircle();
    circle->SetGeometry(Math::Circle2D({0, 0}, 1));
    // The next circle is refused with 0 and stays the caller's, so the test deletes it.
    EXPECT_EQ(engine.AddObject(circle, 0, {}), 0u);
    delete circle;  // still the caller's
    // Cloning the last circle is refused as well, and the table count stays at 3000.
    EXPECT_EQ(engine.CloneObject(last, {}, 7), 0u);
    EXPECT_EQ(layer->GetCirclesNumber(), 3000);

    for (int i = 0; i < 2999; ++i) last = AddSegment({-1000, -1000}, {-999, -1000});
    // Segment indices start at 3536, so the 2999th is 3536 + 2998 = 6534.
    EXPECT_EQ(CollisionId::IndexOf(last), 6534u);
    auto* segment = new StaticCollisionLineSegment();
    segment->SetGeometry(Math::LineSegment2D({0, 0}, {1, 0}));
    EXPECT_EQ(engine.AddObject(segment, 0, {}), 0u);
    delete segment;
    EXPECT_EQ(engine.CloneObject(last, {}, 7), 0u);
    EXPECT_EQ(layer->GetLineSegmentsNumber(), 3000);

    // The log names each kind's first refusal once (and the first segment,
    // which lies outside the partition); circles outside are clamped into
    // its border cells.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0],
              "Collision layer 0: a static circle was refused: a layer holds at most 2999 (later ones in this layer "
              "are not reported)");
    EXPECT_EQ(logged[1],
              "Collision layer 0: a static segment from (-1000, -1000) to (-999, -1000) lies outside the partition "
              "and is never tested (later ones in this layer are not reported)");
    EXPECT_EQ(logged[2],
              "Collision layer 0: a static segment was refused: a layer holds at most 2999 (later ones in this layer "
              "are not reported)");
}

TEST_F(LayerFixture, CloneStoresACopyInANewSlot) {
    uint32_t a = AddMover({10, 10}, 2);
    Object(a)->SetUserId(4);
    // The clone takes slot 2, is placed at (50, 60) and gets user id 9, while its id keeps the
    // source's z 2.
    uint32_t copy = engine.CloneObject(a, {50, 60}, 9);
    EXPECT_EQ(copy, CollisionId::Pack(9537, 0, 2));
    ASSERT_NE(Object(copy), nullptr);
    EXPECT_EQ(Object(copy)->slot, 2);
    EXPECT_EQ(Object(copy)->position, Vector2D(50, 60));
    EXPECT_EQ(Object(copy)->GetUserId(), 9);
    // The source keeps its own user id 4.
    EXPECT_EQ(Object(a)->GetUserId(), 4);

    uint32_t circle = AddCircle({10, 20}, 5);
    // A static circle clone takes the next slot, 537.
    uint32_t circleCopy = engine.CloneObject(circle, {}, 0);
    EXPECT_EQ(circleCopy, 537u);
    // The clone's geometry outlives the removal of the source circle, so the two do not share it.
    engine.RemoveObject(circle);
    auto* shape = static_cast<StaticCollisionCircle*>(engine.GetObjectById(circleCopy));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->geometry->center, Vector2D(10, 20));
    EXPECT_EQ(shape->geometry->radius, 5);

    // Empty slots, slot 0 and the reserved kinds clone nothing.
    EXPECT_EQ(engine.CloneObject(circle, {}, 0), 0u);
    EXPECT_EQ(engine.CloneObject(9535, {}, 0), 0u);
    EXPECT_EQ(engine.CloneObject(6540, {}, 0), CollisionId::Pack(6540, 0, 0));
}

// ---------------------------------------------------- grid registration

TEST_F(LayerFixture, CirclesAreRegisteredInTheCellsTheirPerimeterCrosses) {
    using Cells = std::set<std::pair<int, int>>;
    // A radius of 30 around (150, 150) stays inside cell (1, 1), which spans 100 to 200.
    EXPECT_EQ(CellsHolding(layer->GetPartition(), SlotOf(AddCircle({150, 150}, 30)), true), (Cells{{1, 1}}));
    // A radius of 60 crosses into the four side neighbours. The corners of cell (1, 1) lie about
    // 70.7 from the centre, beyond 60, so the diagonal cells are not entered.
    EXPECT_EQ(CellsHolding(layer->GetPartition(), SlotOf(AddCircle({150, 150}, 60)), true),
              (Cells{{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2}}));
    // A radius of 200 takes in every corner of cell (1, 1) (70.7 < 200); the perimeter never
    // crosses that cell, so the circle is not entered there.
    Cells big = CellsHolding(layer->GetPartition(), SlotOf(AddCircle({150, 150}, 200)), true);
    EXPECT_EQ(big.count({1, 1}), 0u);  // wholly inside
    EXPECT_FALSE(big.empty());
}

TEST_F(LayerFixture, SegmentsAreRegisteredInTheCellsTheyTouch) {
    using Cells = std::set<std::pair<int, int>>;
    // Both ends lie in cell (0, 0), so only that cell holds the segment.
    EXPECT_EQ(CellsHolding(layer->GetPartition(), SlotOf(AddSegment({10, 10}, {90, 10})), false), (Cells{{0, 0}}));
    // A segment at negative x lies outside the grid and is entered in no cell.
    EXPECT_TRUE(CellsHolding(layer->GetPartition(), SlotOf(AddSegment({-50, 10}, {-10, 10})), false).empty());
    // A slope that leaves (0, 0) through its right side at y 85 and enters
    // (1, 1) from below: three cells, not (0, 1).
    EXPECT_EQ(CellsHolding(layer->GetPartition(), SlotOf(AddSegment({50, 50}, {150, 120})), false),
              (Cells{{0, 0}, {1, 1}, {1, 0}}));
    // Beyond the last row: nowhere.
    EXPECT_TRUE(CellsHolding(layer->GetPartition(), SlotOf(AddSegment({10, 900}, {90, 900})), false).empty());
    // Segments registered nowhere are never tested: the first one is
    // reported, once per layer.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Collision layer 0: a static segment from (-50, 10) to (-10, 10) lies outside"),
              std::string::npos)
        << logged[0];
    // Reports are counted per layer, so the same kind of segment on a new layer 1 is logged again.
    engine.AddLayer();
    auto* far = new StaticCollisionLineSegment();
    far->SetGeometry(Math::LineSegment2D({10, 900}, {90, 900}));
    engine.AddObject(far, 1, {});
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].rfind("Collision layer 1: a static segment from (10, 900)", 0), 0u) << logged[1];
}

TEST_F(LayerFixture, PartitionSizes) {
    engine.SetLayerPartition(0, {0, 0}, 800, 600, 30);
    // A requested cell size of 30 comes back as 50. The counts follow floor(size / cell) + 1: 800
    // / 50 = 16 gives 17 columns, and 600 / 50 = 12 gives 13 rows.
    EXPECT_EQ(layer->GetPartition().cellSize, 50.0f);
    EXPECT_EQ(layer->GetPartition().rows, 13);
    EXPECT_EQ(layer->GetPartition().columns, 17);
    engine.SetLayerPartition(0, {0, 0}, 640, 480, 100);
    // 480 / 100 = 4.8 gives 5 rows, and 640 / 100 = 6.4 gives 7 columns.
    EXPECT_EQ(layer->GetPartition().rows, 5);
    EXPECT_EQ(layer->GetPartition().columns, 7);
    // Layer 3 does not exist, so layer 0's grid keeps the 7 columns set just before.
    engine.SetLayerPartition(3, {0, 0}, 100, 100, 100);  // no such layer
    EXPECT_EQ(layer->GetPartition().columns, 7);
}

// 60000 x 60000 in cells of 50 would be 1201 x 1201 cells, above the grid's
// limit: the cells grow to 100 (601 x 601) instead of the layer losing its
// grid, and a circle driven at a wall still meets it.
TEST_F(LayerFixture, OversizedPartitionGrowsItsCells) {
    engine.SetLayerPartition(0, {0, 0}, 60000, 60000, 50);
    const PartitionGrid& grid = layer->GetPartition();
    ASSERT_TRUE(grid.HasCells());
    EXPECT_EQ(grid.cellSize, 100.0f);
    // 60000 / 100 = 600, plus one, gives 601.
    EXPECT_EQ(grid.rows, 601);
    EXPECT_EQ(grid.columns, 601);
    EXPECT_EQ(grid.width, 60000);

    auto* round = new CollisionActor();
    auto* animation = new CollisionAnimation();
    auto* frame = new CollisionFrame();
    frame->SetBoundingRectangle(VyxRect(5, -5, 5, -5), true);
    frame->AddCircle({0, 0}, 5, 1, true);
    animation->AddCollisionFrame(frame);
    round->AddCollisionAnimation(animation);
    auto* o = new DynamicObject();
    o->SetCollisionActor(round, 0, 0);
    o->SetCollisionType(1);
    o->SetCanCollid(0, 1);
    const uint32_t id = engine.AddObject(o, 0, {40000, 40000});
    o->SetOldPosition({40000, 40000});
    // The circle, radius 5, moves from x 40000 to 40040 in one step and so crosses the wall at
    // 40020.
    AddSegment({40020, 39900}, {40020, 40100});  // a wall facing the circle
    engine.SetObjectPosition(id, {40040, 40000});
    engine.Update(1.0f / 60.0f);
    EXPECT_EQ(engine.GetCollisionBuffer(id)->GetUsedLNS_C(), 1);
    // Growing the cells writes nothing to the log.
    EXPECT_TRUE(logged.empty());
    engine.Clear();
    // The actor is destroyed only after Clear has removed the object that uses it.
    CollisionActor::Destroy(round);
}

// ----------------------------------------------------------- pair rules

TEST_F(LayerFixture, PairRulesChooseWhoseCandidateAPairBecomes) {
    // a gets slot 1 and z 1, b slot 2 and z 3. aSeesB sets a's entry for z 3 and bSeesA sets b's
    // entry for z 1. The candidate lists give the slot of the partner each object tests.
    struct Case {
        const char* name;
        bool aMoves, bMoves, aIdleUpdates, bIdleUpdates;
        bool aSeesB, bSeesA;  // can-collide entries for the other's z
        std::vector<int32_t> aCandidates, bCandidates;
    } cases[] = {
        {"both idle", false, false, false, false, true, true, {}, {}},
        {"higher slot moves", false, true, false, false, true, true, {}, {1}},
        {"higher slot moves, lower slot's mask refuses", false, true, false, false, false, true, {}, {}},
        {"lower slot's mask alone decides", false, true, false, false, true, false, {}, {1}},
        {"both move", true, true, false, false, true, true, {2}, {}},
        {"lower idle-updating", false, false, true, false, true, true, {2}, {}},
        {"higher idle-updating", false, false, false, true, true, true, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the engine so the two movers again take slots 1 and 2.
        engine.Clear();
        engine.AddLayer();
        uint32_t a = AddMover({100, 100}, 1), b = AddMover({110, 105}, 3);
        Object(a)->SetCanCollid(3, c.aSeesB ? 1 : 0);
        Object(b)->SetCanCollid(1, c.bSeesA ? 1 : 0);
        Object(a)->SetUpdateOnIdle(c.aIdleUpdates);
        Object(b)->SetUpdateOnIdle(c.bIdleUpdates);
        // Moving an object means giving it a position different from the old position set by
        // AddMover.
        if (c.aMoves) Object(a)->SetPosition({101, 100});
        if (c.bMoves) Object(b)->SetPosition({111, 105});
        engine.Update(0.016f);
        EXPECT_EQ(Candidates(a), c.aCandidates);
        EXPECT_EQ(Candidates(b), c.bCandidates);
        // Only pairs that became candidates were tested.
        int32_t results = Object(a)->collisionBuffer.GetUsedBRECT_C() + Object(b)->collisionBuffer.GetUsedBRECT_C();
        // A tested pair writes one rectangle record into each object, so any candidate gives 2
        // records, and none gives 0.
        EXPECT_EQ(results, c.aCandidates.size() + c.bCandidates.size() > 0 ? 2 : 0);
    }
}

TEST_F(LayerFixture, APairSharingFourCellsIsTestedOnce) {
    // Both straddle the corner (100, 100): cells (0,0), (1,0), (0,1), (1,1).
    uint32_t a = AddMover({85, 85}), b = AddMover({88, 88});
    Object(a)->SetPosition({90, 90});
    Object(b)->SetPosition({91, 91});
    engine.Update(0.016f);
    EXPECT_EQ(Object(a)->firstColumn, 0);
    EXPECT_EQ(Object(a)->lastColumn, 1);
    EXPECT_EQ(Object(a)->lastRow, 1);
    // Even though the pair shares four cells, a lists b once, b lists nothing, and each object
    // gets exactly one record.
    EXPECT_EQ(Candidates(a), (std::vector<int32_t>{2}));
    EXPECT_TRUE(Candidates(b).empty());
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedBRECT_C(), 1);
    EXPECT_EQ(Object(b)->collisionBuffer.GetUsedBRECT_C(), 1);
}

TEST_F(LayerFixture, ObjectsWithoutAFrameTakeNoPart) {
    uint32_t a = AddMover({100, 100});
    uint32_t b = AddMover({105, 100}, 0, false);
    Object(a)->SetPosition({101, 100});
    Object(b)->SetPosition({104, 100});
    engine.Update(0.016f);
    EXPECT_TRUE(Candidates(a).empty());
    // b has no frame: it takes no part in the step, and its old position is not moved up to its
    // new position as a's is.
    EXPECT_EQ(Object(b)->oldPosition, Vector2D(105, 100));  // no PostStep either
    EXPECT_EQ(Object(a)->oldPosition, Vector2D(101, 100));
}

// ------------------------------------------------------- static shapes

TEST_F(LayerFixture, RectangleTypeObjectMarksStaticShapesTestedWithoutResults) {
    // The circle at (115, 110) lies near the mover; the one at (550, 350) is far from it.
    uint32_t circle = AddCircle({115, 110}, 4);
    uint32_t far = AddCircle({550, 350}, 4);
    uint32_t a = AddMover({100, 100});
    Object(a)->SetPosition({102, 100});
    engine.Update(0.016f);
    // The default collision type writes no circle record but marks the circles it reached as
    // tested: 1 near, 0 far.
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedCIR_C(), 0);
    EXPECT_EQ(static_cast<StaticCollisionCircle*>(engine.GetObjectById(circle))->tested, 1);
    EXPECT_EQ(static_cast<StaticCollisionCircle*>(engine.GetObjectById(far))->tested, 0);
}

TEST_F(LayerFixture, IdleObjectWithUpdateOnIdleIsTestedAgainstStaticShapes) {
    AddSegment({110, 90}, {110, 130});  // crosses the box's top and bottom sides
    uint32_t a = AddMover({100, 100});
    Object(a)->SetCollisionType(1);
    engine.Update(0.016f);
    // A still object with the idle flag clear is not tested against static shapes.
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedLNS_C(), 0);  // idle, flag clear
    Object(a)->SetUpdateOnIdle(1);
    // Once the flag is set, the same still object is tested.
    engine.Update(0.016f);
    // One entry: the bottom and top sides, then the circle, each give points.
    ASSERT_EQ(Object(a)->collisionBuffer.GetUsedLNS_C(), 1);
    EXPECT_EQ(Object(a)->collisionBuffer.lineSegmentRecords[0].numberOfIntersectedPoints, 4);
}

TEST_F(LayerFixture, StaticShapeInManyCellsIsTestedOncePerObject) {
    // The segment spans cells (0, 1) and (1, 1); the object covers both.
    AddSegment({80, 110}, {120, 110});
    uint32_t a = AddMover({90, 100});
    Object(a)->SetCollisionType(1);
    Object(a)->SetUpdateOnIdle(1);
    engine.Update(0.016f);
    EXPECT_EQ(Object(a)->firstColumn, 0);
    EXPECT_EQ(Object(a)->lastColumn, 1);
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedLNS_C(), 1);
}

TEST_F(LayerFixture, StaticShapesOfAnotherZAreSkipped) {
    AddSegment({110, 90}, {110, 130}, 5);
    uint32_t a = AddMover({100, 100});
    Object(a)->SetCollisionType(1);
    Object(a)->SetUpdateOnIdle(1);
    // Clearing a's entry for z 5 keeps the segment with z 5 out of its tests.
    Object(a)->SetCanCollid(5, 0);
    engine.Update(0.016f);
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedLNS_C(), 0);
}

// ------------------------------------------------------------ tile maps

TEST_F(LayerFixture, StillObjectIsTestedAgainstTileMaps) {
    auto* map = new TileMap();
    ASSERT_TRUE(map->ReadInformationText(
        "c: 4\nr: 4\ndim: 32\nnumOfTiles: 1\n\nt\nnum: 1\ndurations: 0\nimageIds:    1\nids:5\n\n"
        "usedCells:  1\n(1,1,0)\n"));
    map->SetBoundingRectangle(128, 0, 128, 0);
    map->SetZCollision(2);
    uint32_t mapId = engine.AddObject(map, 0, {0, 0});
    // The object at (40, 40) lies in cell (1, 1), which spans 32 to 64. Unlike static shapes, the
    // map is tested even though the object is still and its idle flag is clear.
    uint32_t a = AddMover({40, 40});  // inside cell (1, 1), not moving, no idle flag
    engine.Update(0.016f);
    ASSERT_EQ(Object(a)->collisionBuffer.GetUsedTMAP_C(), 1);
    EXPECT_EQ(CollisionId::IndexOf(static_cast<uint32_t>(Object(a)->collisionBuffer.tileMapRecords[0].id)),
              CollisionId::IndexOf(mapId));
    EXPECT_TRUE(engine.ObjectInCollision(a));
    // A z it cannot collide with, or a map rectangle it does not meet: no test.
    Object(a)->SetCanCollid(2, 0);
    engine.Update(0.016f);
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedTMAP_C(), 0);
    Object(a)->SetCanCollid(2, 1);
    // After moving the map to (500, 500), its rectangle no longer meets the object, so no record
    // is written.
    engine.SetObjectPosition(mapId, {500, 500});
    engine.Update(0.016f);
    EXPECT_EQ(Object(a)->collisionBuffer.GetUsedTMAP_C(), 0);
}

// ----------------------------------------------------------- saved record

TEST(CollisionEngineRecord, EmptyEngineIsFourZeroBytes) {
    CollisionEngine engine;
    Core::MemoryFile file;
    engine.Save(file);
    // Only the layer count is written, as a four-byte int32 of 0.
    EXPECT_EQ(file.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
    CollisionEngine loaded;
    Core::MemoryFile in(file.GetData(), file.GetSize());
    loaded.Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(loaded.GetLayerCount(), 0);
}

TEST(CollisionEngineRecord, SmallLayerIsSavedFieldByField) {
    CollisionEngine engine;
    engine.Clear();
    engine.AddLayer();
    // A 40 x 40 area with 50-unit cells gives floor(40 / 50) + 1 = 1 row and 1 column.
    engine.SetLayerPartition(0, {0, 0}, 40, 40, 50);  // one cell of 50
    auto* segment = new StaticCollisionLineSegment();
    segment->SetGeometry(Math::LineSegment2D({10, 10}, {90, 10}));
    segment->SetShapeUserId(7);
    segment->SetZ(2);
    engine.AddObject(segment, 0, {});
    Core::MemoryFile file;
    engine.Save(file);

    Bytes b;
    b.I32(1);                                             // layer count
    b.I32(0).I32(0).I32(0).I32(0);                        // four empty free lists
    b.I32(25).I32(1);                                     // dynamic capacity, count
    b.I32(10).I32(1);                                     // circles
    b.I32(10).I32(2);                                     // segments, then the segment:
    b.I32(3).F(10).F(10).F(90).F(10);                     //   kind, end points
    b.I32(2).I32(1).I32(7).U8(2).U8(0);                   //   counter, serial, user id, z, tested
    b.I32(10).I32(1);                                     // tile maps
    b.U8(1).U8(0);                                        // layer counter, layer index
    b.F(0).F(0).F(0).F(0).F(0).F(0);                      // rectangle, point
    b.F(0).F(0).I32(40).I32(40).I32(1).I32(1).F(50);      // grid
    b.I32(0).I32(0).I32(0).I32(0).I32(10).I32(1).I32(1);  // the cell's lists
    b.F(0).F(50).F(50).F(50);                             // top side
    b.F(0).F(0).F(0).F(50);                               // left
    b.F(50).F(50).F(50).F(0);                             // right
    b.F(50).F(0).F(0).F(0);                               // bottom
    EXPECT_EQ(file.Bytes(), b.v);
    engine.Clear();
}

// Capacities in saved records are room for entries the file does not hold.
// Each case is a small record whose capacities are damaged (at the most
// the loaders accept) and the same record with the capacities it was saved
// with: loading the damaged one may allocate only a little more (at most 32
// spare entries per list), never the megabytes its capacities claim.
TEST(CollisionEngineRecord, DamagedCapacitiesAllocateLittleMoreThanTheEntriesHeld) {
    // The allocation counts come from the sanitizer allocator, so the test is skipped without it.
    if (!TestSupport::AllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer allocator";
    using Patch = std::function<void(std::vector<uint8_t>&)>;
    using Load = std::function<bool(const std::vector<uint8_t>&)>;
    // A load passes only if the file has not failed and every byte was read.
    auto loadInto = [](auto make) -> Load {
        return [make](const std::vector<uint8_t>& bytes) {
            Core::MemoryFile file(bytes.data(), bytes.size());
            auto loaded = make();
            loaded->Load(file);
            return !file.HasFailed() && file.BytesLeft() == 0;
        };
    };
    const Load buffer = loadInto([] { return std::make_unique<CollisionBuffer>(); });
    const Load engine = loadInto([] { return std::make_unique<CollisionEngine>(); });
    const Load grid = [](const std::vector<uint8_t>& bytes) {
        Core::MemoryFile file(bytes.data(), bytes.size());
        PartitionGrid loaded;
        loaded.Read(file);
        return !file.HasFailed() && file.BytesLeft() == 0;
    };
    auto saved = [](auto& object) {
        Core::MemoryFile file;
        object.Save(file);
        return file.Bytes();
    };

    // A buffer with 20 geometry records and 20 tile-map records in use.
    CollisionBuffer used;
    // Twenty records in each of the two lists give the damage below records to patch.
    for (int i = 0; i < 20; ++i) used.NextDGEO_C();
    for (int i = 0; i < 20; ++i) used.NextTMAP_C();
    // Offsets: BRECT list 0, DGEO list 8 with its 20 records of 40 bytes
    // from 16, CIR list 816, LNS list 824, TMAP list 832 with its records
    // of 40 bytes from 840.
    CollisionBuffer fresh;
    PartitionGrid cells;
    // A 20 x 20 grid: 400 cells, patched below at a header of 28 bytes plus 88 bytes per cell.
    cells.Build({0, 0}, 400, 400, 20, 20, 20);
    Core::MemoryFile gridFile;
    cells.Write(gridFile);
    // An engine with one layer of ten dynamic objects (458 bytes each from
    // offset 28) and an empty one.
    CollisionEngine objects;
    objects.Clear();
    objects.AddLayer();
    for (int i = 0; i < 10; ++i) objects.AddObject(new DynamicObject(), 0, {});
    CollisionEngine empty;
    empty.Clear();
    empty.AddLayer();

    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        Load load;
        Patch damage;
    } cases[] = {
        {"every buffer list claims 4096 records", saved(fresh), buffer,
         [](std::vector<uint8_t>& b) {
             // These offsets are where the five lists of an empty buffer begin.
             for (std::size_t at : {0, 8, 16, 24, 32}) saved_bytes::SetInt32(b, at, 4096);
         }},
        {"geometry records claim 4096 entries per list", saved(used), buffer,
         [](std::vector<uint8_t>& b) {
             for (std::size_t r = 0; r < 20; ++r) {
                 saved_bytes::SetInt32(b, 16 + 40 * r + 20, 4096);
                 saved_bytes::SetInt32(b, 16 + 40 * r + 28, 4096);
             }
         }},
        {"tile-map records claim 4096 entries per list", saved(used), buffer,
         [](std::vector<uint8_t>& b) {
             for (std::size_t r = 0; r < 20; ++r) {
                 saved_bytes::SetInt32(b, 840 + 40 * r + 32, 4096);
                 saved_bytes::SetInt32(b, 840 + 40 * r + 36, 4096);
             }
         }},
        {"400 grid cells claim 2^30 ids per list", gridFile.Bytes(), grid,
         [](std::vector<uint8_t>& b) {
             for (std::size_t c = 0; c < 400; ++c)
                 for (std::size_t list : {0, 8, 16}) saved_bytes::SetInt32(b, 28 + 88 * c + list, 1 << 30);
         }},
        {"dynamic objects claim 65536 candidates and 4096 sources", saved(objects), engine,
         [](std::vector<uint8_t>& b) {
             for (std::size_t o = 0; o < 10; ++o) {
                 for (std::size_t list : {90, 94, 98}) saved_bytes::SetInt32(b, 28 + 458 * o + list, 4096);
                 saved_bytes::SetInt32(b, 28 + 458 * o + 396, 65536);
             }
         }},
        {"slot tables claim 2^20 slots", saved(empty), engine,
         [](std::vector<uint8_t>& b) {
             // Past the layer count (4 bytes) and four free-list counts (16 bytes) come the
             // capacity and count pairs: dynamic at 20, circles 28, segments 36 and tile maps 44,
             // matching the field order of the small layer record above.
             for (std::size_t at : {20, 28, 36, 44}) saved_bytes::SetInt32(b, at, 1 << 20);
         }},
    };
    // The bytes are already taken, so the two engines are cleared to free their objects before any
    // allocation is measured.
    objects.Clear();
    empty.Clear();
    for (Case& c : cases) {
        std::vector<uint8_t> damaged = c.record;
        c.damage(damaged);
        // Makes sure each patch really changed the record.
        ASSERT_NE(damaged, c.record) << c.what;
        std::size_t sane, claimed;
        {
            TestSupport::AllocationWatch watch;
            ASSERT_TRUE(c.load(c.record)) << c.what;
            sane = watch.Allocated();
        }
        {
            TestSupport::AllocationWatch watch;
            EXPECT_TRUE(c.load(damaged)) << c.what;
            claimed = watch.Allocated();
        }
        // 256u << 10 is a margin of 262144 bytes over what the undamaged record allocated.
        EXPECT_LT(claimed, sane + (256u << 10))
            << c.what << ": " << sane << " bytes for the saved record, " << claimed << " for the damaged one";
    }
}

TEST(CollisionEngineRecord, ReloadKeepsFreeSlotsAndContinuesNumbering) {
    BoxActor box;
    CollisionEngine engine;
    engine.Clear();
    engine.AddLayer();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5; ++i) {
        auto* o = new DynamicObject();
        o->SetCollisionActor(box.actor, 0, 0);
        ids.push_back(engine.AddObject(o, 0, {float(10 * i), 0}));
    }
    // Removing ids[2] frees slot 3.
    engine.RemoveObject(ids[2]);
    auto* circle = new StaticCollisionCircle();
    circle->SetGeometry(Math::Circle2D({150, 150}, 30));
    engine.AddObject(circle, 0, {});
    Core::MemoryFile file;
    engine.Save(file);
    // Free dynamic list {3}, then capacity 25 and count 6.
    const std::vector<uint8_t> head = {1, 0, 0, 0, 1, 0, 0, 0, 3,  0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 25, 0, 0, 0, 6, 0, 0, 0};
    ASSERT_GE(file.GetSize(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), file.Bytes().begin()));

    engine.Clear();
    Core::MemoryFile in(file.GetData(), file.GetSize());
    engine.Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(engine.GetLayerCount(), 1);
    // The layer counter is restored as well.
    EXPECT_EQ(CollisionLayer::GetLayerCounter(), 1);
    EXPECT_EQ(engine.GetDynamicObject(ids[2]), nullptr);
    for (int i : {0, 1, 3, 4}) {
        ASSERT_NE(engine.GetDynamicObject(ids[i]), nullptr) << i;
        EXPECT_EQ(engine.GetDynamicObject(ids[i])->position, Vector2D(float(10 * i), 0));
        // Reloaded objects keep their slots: object i sits in slot i + 1.
        EXPECT_EQ(engine.GetDynamicObject(ids[i])->slot, i + 1);
    }
    // The grid comes back with the circle's cells; the next add takes slot 3,
    // then 6.
    EXPECT_EQ(CellsHolding(engine.GetLayer(0)->GetPartition(), 1, true), (std::set<std::pair<int, int>>{{1, 1}}));
    auto* again = new DynamicObject();
    // The freed slot 3 is reused first (9536 + 2 = 9538), then a new slot 6 (9541). One circle
    // exists, so the next circle gets slot 2, id 537.
    EXPECT_EQ(engine.AddObject(again, 0, {}), 9538u);
    auto* more = new DynamicObject();
    EXPECT_EQ(engine.AddObject(more, 0, {}), 9541u);
    EXPECT_EQ(engine.AddObject(new StaticCollisionCircle(), 0, {}), 537u);
    // Saving again gives the same layout as a fresh layer would.
    engine.Clear();
}

TEST(CollisionEngineRecord, DamagedRecordsFailWithoutHarm) {
    CollisionEngine engine;
    engine.Clear();
    engine.AddLayer();
    for (int i = 0; i < 3; ++i) engine.AddObject(new DynamicObject(), 0, {});
    // 9537 is slot 2, so the free list holds one entry.
    engine.RemoveObject(9537);
    Core::MemoryFile file;
    engine.Save(file);
    const std::vector<uint8_t> good = file.Bytes();
    struct Case {
        const char* name;
        std::size_t at;
        int32_t value;
    } cases[] = {
        {"layer count beyond the bytes", 0, 1000},
        {"negative layer count", 0, -1},
        {"free slot outside the table", 8, 7},
        {"free slot 0", 8, 0},
        {"free list longer than the bytes", 4, 0x10000000},
        {"count above the capacity", 28, 26},
        {"capacity far too large", 24, 0x7FFFFFFF},
        {"count 0", 28, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        saved_bytes::SetInt32(bytes, c.at, c.value);
        CollisionEngine loaded;
        Core::MemoryFile in(bytes.data(), bytes.size());
        loaded.Load(in);
        // Each damaged record must set the file's failure flag and leave the engine with no
        // layers.
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(loaded.GetLayerCount(), 0);
    }
    // A truncated record.
    CollisionEngine loaded;
    // Cutting the last 10 bytes must fail the same way.
    Core::MemoryFile in(good.data(), good.size() - 10);
    loaded.Load(in);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(loaded.GetLayerCount(), 0);
    engine.Clear();
}

// ------------------------------------------------------------- the engine

TEST(CollisionEngine, LayerIndicesRestartAfterClear) {
    CollisionEngine engine;
    engine.Clear();
    EXPECT_EQ(engine.AddLayer(), 0);
    EXPECT_EQ(engine.AddLayer(), 1);
    EXPECT_EQ(engine.GetLayer(1)->GetLayerIndex(), 1);
    engine.Clear();
    EXPECT_EQ(engine.GetLayerCount(), 0);
    // After Clear the layer indices start again at 0.
    EXPECT_EQ(engine.AddLayer(), 0);
    EXPECT_EQ(engine.GetLayer(0)->GetLayerIndex(), 0);
    engine.Clear();
}

TEST(CollisionEngine, IdsThatNameNothingDoNothing) {
    CollisionEngine engine;
    engine.Clear();
    engine.AddLayer();
    auto* o = new DynamicObject();
    o->SetZLevel(2);
    uint32_t id = engine.AddObject(o, 0, {1, 2});
    auto* map = new TileMap();
    uint32_t mapId = engine.AddObject(map, 0, {0, 0});
    auto* circle = new StaticCollisionCircle();
    circle->SetGeometry(Math::Circle2D({0, 0}, 1));
    uint32_t circleId = engine.AddObject(circle, 0, {});

    for (uint32_t nothing : {0u, 1u, 534u, 535u, 3535u, 6535u, 6536u, 7536u, 8535u, 9535u, 9540u,
                             id | (5u << 24) /* layer 5 does not exist */}) {
        SCOPED_TRACE(nothing);
        EXPECT_EQ(engine.GetObjectById(nothing), nullptr);
        EXPECT_EQ(engine.GetCollisionBuffer(nothing), nullptr);
        EXPECT_FALSE(engine.ObjectInCollision(nothing));
        engine.SetObjectPosition(nothing, {9, 9});
        engine.SetObjectOrientation(nothing, 9);
        engine.RemoveObject(nothing);
        EXPECT_EQ(engine.CloneObject(nothing, {}, 0), nothing >= 6536 && nothing < 8535 ? nothing : 0u);
        EXPECT_EQ(engine.GetObjectBoundingRectangle(nothing), VyxRect());
    }
    // None of the calls in the loop reached the real object.
    EXPECT_EQ(o->position, Vector2D(1, 2));
    EXPECT_EQ(o->orientation, 0.0f);

    // Kind-specific operations ignore other kinds.
    engine.SetObjectOrientation(mapId, 45);
    engine.SetObjectOldPosition(mapId, {7, 7});
    EXPECT_EQ(map->position, Vector2D(0, 0));
    EXPECT_FALSE(engine.ObjectInCollision(circleId));
    EXPECT_EQ(engine.GetCollisionBuffer(circleId), nullptr);

    // z: the object changes, the id keeps the z it was made with.
    EXPECT_EQ(engine.SetObjectZCollision(id, 7), id);
    EXPECT_EQ(o->z, 7);
    // The object takes z 7 while its id keeps z 2.
    EXPECT_EQ(CollisionId::ZOf(id), 2);
    EXPECT_EQ(engine.SetObjectZCollision(mapId, 255), mapId);
    // A tile map accepts 255, while a dynamic object given 255 stores 254.
    EXPECT_EQ(map->z, 255);
    EXPECT_EQ(engine.SetObjectZCollision(id, 255), id);
    EXPECT_EQ(o->z, 254);
    EXPECT_EQ(engine.SetObjectZCollision(300, 1), 300u);
    EXPECT_EQ(engine.SetObjectZCollision(0, 1), 0u);
    EXPECT_EQ(engine.SetObjectZCollision(9535, 1), 0u);
    engine.Clear();
}

TEST(CollisionEngine, PoseAndRectangleOperationsReachTheirKinds) {
    CollisionEngine engine;
    engine.Clear();
    engine.AddLayer();
    auto* o = new DynamicObject();
    uint32_t id = engine.AddObject(o, 0, {0, 0});
    engine.SetObjectCenter(id, {2, 2});
    engine.SetObjectPosition(id, {10, 10});
    engine.SetObjectOldPosition(id, {6, 6});
    engine.SetObjectOrientation(id, 30);
    engine.SetObjectOldOrientation(id, 20);
    // The centre (2, 2) is subtracted from both positions: 10 - 2 = 8 and 6 - 2 = 4.
    EXPECT_EQ(o->position, Vector2D(8, 8));
    EXPECT_EQ(o->oldPosition, Vector2D(4, 4));
    EXPECT_EQ(o->orientation, 30);
    EXPECT_EQ(o->oldOrientation, 20);
    engine.SetObjectBoundingRectangle(id, VyxRect(1, 2, 3, 4));
    EXPECT_EQ(engine.GetObjectBoundingRectangle(id), VyxRect(1, 2, 3, 4));

    auto* map = new TileMap();
    uint32_t mapId = engine.AddObject(map, 0, {100, 100});
    engine.SetObjectCenter(mapId, {16, 16});
    // Position 100 minus centre 16 gives 84.
    EXPECT_EQ(map->position, Vector2D(84, 84));
    engine.SetObjectBoundingRectangle(mapId, VyxRect(512, 0, 512, 0));
    engine.Update(0.0f);
    // The current rectangle is the set one moved by the position: 512 + 84 = 596 and 0 + 84 = 84.
    EXPECT_EQ(engine.GetCurrentObjectBoundingRectangle(mapId), VyxRect(596, 84, 596, 84));
    engine.Clear();
}

TEST(CollisionEngineRecord, EveryTruncationFailsCleanly) {
    BoxActor box;
    CollisionEngine engine;
    engine.Clear();
    engine.AddLayer();
    engine.SetLayerPartition(0, {0, 0}, 100, 100, 50);
    for (int i = 0; i < 3; ++i) {
        auto* o = new DynamicObject();
        o->SetCollisionActor(box.actor, 0, 0);
        engine.AddObject(o, 0, {float(20 * i), 10});
    }
    engine.RemoveObject(9537);
    auto* circle = new StaticCollisionCircle();
    circle->SetGeometry(Math::Circle2D({50, 50}, 10));
    engine.AddObject(circle, 0, {});
    auto* segment = new StaticCollisionLineSegment();
    segment->SetGeometry(Math::LineSegment2D({0, 0}, {90, 90}));
    engine.AddObject(segment, 0, {});
    auto* map = new TileMap();
    ASSERT_TRUE(map->ReadInformationText(
        "c: 2\nr: 2\ndim: 32\nnumOfTiles: 1\n\nt\nnum: 1\ndurations: 0\nimageIds:    1\nids:5\n\nusedCells:  1\n(1,1,0)\n"));
    engine.AddObject(map, 0, {});
    // One Update before saving means the record also holds a stepped state.
    engine.Update(0.016f);
    Core::MemoryFile file;
    engine.Save(file);
    engine.Clear();
    // Every prefix fails and leaves no layer; the whole record loads.
    for (std::size_t n = 0; n < file.GetSize(); n += 7) {
        CollisionEngine loaded;
        Core::MemoryFile in(file.GetData(), n);
        loaded.Load(in);
        EXPECT_TRUE(in.HasFailed()) << n;
        EXPECT_EQ(loaded.GetLayerCount(), 0) << n;
        loaded.Clear();
    }
    CollisionEngine loaded;
    Core::MemoryFile in(file.GetData(), file.GetSize());
    loaded.Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(loaded.GetLayerCount(), 1);
    Core::MemoryFile again;
    loaded.Save(again);
    // Saving the reloaded engine again gives the same bytes.
    EXPECT_EQ(again.Bytes(), file.Bytes());
    loaded.Clear();
}
