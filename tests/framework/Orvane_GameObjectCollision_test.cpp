// Game objects in the collision engine: results read through CollisionData
// on a real engine, ids that outlive their objects, and the queries over
// result records (own-shape ids, tile entries).
#include <gtest/gtest.h>

#include <vector>

#include "CollisionActors.h"
#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "Collision_GeometricCollision.h"
#include "Collision_Layer.h"
#include "FrameworkTestSupport.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Layer.h"

using namespace Orvane;
using Collision2D::DynamicObject;
using Math::Vector2D;

namespace {

class CollisionTest : public ft::FrameworkTest {
protected:
    // A named object at `at` with a box dynamic object of the collision type
    // (0 rectangle, 1 geometry), started in the layer.
    Core::Ref<GameObject> Box(const char* name, Vector2D at, uint8_t type, bool updateOnIdle = false) {
        // Every box shares the fixture's single box actor, and they differ only by position, name
        // and collision type.
        Core::Ref<GameObject> object = new GameObject();
        object->SetName(name);
        object->SetPosition(at);
        auto* dynamic = new DynamicObject();
        dynamic->SetCollisionActor(box_.actor, 0, 0);
        dynamic->SetCollisionType(type);
        dynamic->SetUpdateOnIdle(updateOnIdle ? 1 : 0);
        // Every can-collide entry is switched on, so what two boxes meet depends only on their
        // collision types and overlap.
        for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) dynamic->SetCanCollid(z, 1);
        // The collision object goes in first, then the layer takes the object. Both calls must
        // succeed for Step to produce results.
        EXPECT_TRUE(object->AddCollision(dynamic, layer_->GetCollisionLayerIndex()));
        EXPECT_TRUE(layer_->AddGameObject(object.Get()));
        return object;
    }
    // One frame: the layer updates with zero elapsed time, then the collision engine steps 1/60 s
    // and writes results into each object's buffer.
    void Step() {
        layer_->Update(0.0f);
        Collision().Update(1.0f / 60.0f);
    }

    void SetUp() override {
        ft::FrameworkTest::SetUp();
        layer_ = new Layer(0.0f);
        // The collision layer needs a partition before any object is added to it, and Box adds
        // objects to it.
        Collision().SetLayerPartition(layer_->GetCollisionLayerIndex(), {0, 0}, 1024, 1024, 64);
    }
    void TearDown() override {
        // The layer and its objects go before the base tear-down resets the services that own the
        // collision engine.
        layer_.Reset();
        ft::FrameworkTest::TearDown();
    }

    ca::BoxActor box_;
    Core::Ref<Layer> layer_;
};

}  // namespace

TEST_F(CollisionTest, ResultsNameTheOtherObjectsByTheirOwners) {
    // a (geometry, tested while idle) overlaps b by geometry and c, d by
    // rectangle (they are rectangle objects); e is far away. A static
    // segment (user id 77) crosses a.
    Core::Ref<GameObject> a = Box("a", {100, 100}, 1, true);
    // The box at (110, 105) overlaps a's box at (100, 100). Both use geometry, so this is a's only
    // geometry result.
    Core::Ref<GameObject> b = Box("b", {110, 105}, 1);
    Core::Ref<GameObject> c = Box("c", {90, 90}, 0);
    Core::Ref<GameObject> d = Box("d", {115, 85}, 0);
    Core::Ref<GameObject> e = Box("e", {600, 600}, 1, true);
    auto* wall = new Collision2D::StaticCollisionLineSegment();
    wall->SetGeometry(Math::LineSegment2D({110, 0}, {110, 400}));
    wall->SetShapeUserId(77);
    // AddObject returns 0 when it refuses the wall, so a nonzero value shows the wall is in the
    // layer.
    ASSERT_NE(Collision().AddObject(wall, layer_->GetCollisionLayerIndex(), {}), 0u);
    Step();

    // Taken once after the step. The queries at the end of the test use this same value after b is
    // gone.
    const CollisionData data = a->GetCollisionData();
    // `false` asks for rectangle results (c and d), while `true` asks for geometry results (b
    // only).
    EXPECT_EQ(data.GetCount(false), 2);
    EXPECT_EQ(data.GetCount(true), 1);
    EXPECT_EQ(data.GetCollidedObject(0, true), b.Get());
    EXPECT_TRUE(data.GetCollidedSpriteByName("b", true));
    EXPECT_TRUE(data.GetCollidedSpriteByName("c", false));
    EXPECT_TRUE(data.GetCollidedSpriteByName("d", false));
    EXPECT_FALSE(data.GetCollidedSpriteByName("e", false));
    // Index 2 is past the two rectangle results, so nothing is returned.
    EXPECT_EQ(data.GetCollidedObject(2, false), nullptr) << "beyond the used count";
    EXPECT_EQ(data.GetLineSegmentCount(), 1);
    EXPECT_TRUE(data.IsCollidedWithLineSegment(77));
    EXPECT_FALSE(data.IsCollidedWithLineSegment(78));
    // The other box's edges carry user ids 1 to 4, and at least one of them must appear in b's
    // geometry result.
    EXPECT_TRUE(data.HasLineSegment(1) || data.HasLineSegment(2) || data.HasLineSegment(3) || data.HasLineSegment(4));
    EXPECT_TRUE(a->ObjectInCollision());
    EXPECT_FALSE(e->ObjectInCollision());
    EXPECT_EQ(e->GetCollisionData().GetCount(true), 0);
    // a's box edges (user ids 1-4) met b's: those results count for nothing
    // when b is left out, and left as they are when e (no result) is.
    bool met = false, leavingOutB = false, leavingOutE = false;
    // Every pair of a's edge ids and b's edge ids is tried, because which edges meet depends on
    // the boxes' geometry.
    for (int32_t mine = 1; mine <= 4; ++mine)
        for (uint32_t theirs = 1; theirs <= 4; ++theirs) {
            met |= data.IsMyLineSegmentCollided(mine, theirs);
            // The filter names objects to leave out. Leaving out b removes every match, so all
            // edge-on-edge results here are b's.
            leavingOutB |=
                data.IsMyLineSegmentCollided(mine, theirs, [](const GameObject& o) { return o.GetName() == "b"; });
            leavingOutE |=
                data.IsMyLineSegmentCollided(mine, theirs, [](const GameObject& o) { return o.GetName() == "e"; });
        }
    EXPECT_TRUE(met);
    EXPECT_FALSE(leavingOutB);
    EXPECT_TRUE(leavingOutE);
    // A static result has no other object, so a filter that leaves out everything still matches
    // the wall (user id 77) on one of a's edges.
    EXPECT_TRUE(data.IsMyLineSegmentCollided(1, 77, [](const GameObject&) {
        return true;
    }) || data.IsMyLineSegmentCollided(3, 77, [](const GameObject&) {
        return true;
    })) << "a static result has no other object to leave out";

    // A result whose other object is gone names nothing.
    b->Destroy();
    // Once the layer has released b and the test drops its reference, the stored handle finds no
    // object.
    layer_->Update(0.0f);  // b ends and is released
    b.Reset();
    EXPECT_EQ(data.GetCollidedObject(0, true), nullptr);
    EXPECT_FALSE(data.GetCollidedSpriteByName("b", true));
}

TEST_F(CollisionTest, AnIdThatNowNamesAnotherObjectIsNotUsed) {
    Core::Ref<GameObject> a = Box("a", {100, 100}, 1);
    // The id is kept to compare with the id that b receives later.
    const uint32_t id = a->GetCollisionId();
    a->Destroy();
    layer_->Update(0.0f);  // a is released: its collision object goes, its id stays
    EXPECT_EQ(a->GetCollisionId(), id);
    EXPECT_EQ(a->GetCollisionObject(), nullptr);

    Core::Ref<GameObject> b = Box("b", {300, 300}, 1);
    // The freed slot is reused, so a's stale id now names b's collision object.
    ASSERT_EQ(b->GetCollisionId(), id) << "b took the freed slot";
    const DynamicObject* dynamic = b->GetCollisionObject();
    ASSERT_NE(dynamic, nullptr);
    // Each of these calls on a would reach the object in its stored id's slot. None of them may
    // touch b's object.
    a->SetPositionXY(5, 5);
    a->SetRotationAngle(45);
    a->SetCenter({3, 3});
    a->RemoveCollision();
    EXPECT_EQ(b->GetCollisionObject(), dynamic) << "a removed nothing of b's";
    EXPECT_EQ(dynamic->position, Vector2D(300, 300));
    // The rotation given to a did not reach b's collision object.
    EXPECT_EQ(dynamic->orientation, 0.0f);
    EXPECT_EQ(a->GetCollisionObject(), nullptr);
    // After removal, a's collision data also has no buffer.
    EXPECT_EQ(a->GetCollisionData().GetBuffer(), nullptr);
}

TEST_F(CollisionTest, AddCollisionTakesOnlyFreeObjectsAndReplacesThePreviousOne) {
    Core::Ref<GameObject> a = Box("a", {100, 100}, 1);
    Core::Ref<GameObject> other = new GameObject();
    // An object a layer holds already is not taken (it would be freed twice).
    EXPECT_FALSE(other->AddCollision(a->GetCollisionObject(), layer_->GetCollisionLayerIndex()));
    // A refused add leaves the other object without a collision id.
    EXPECT_EQ(other->GetCollisionId(), 0u);
    // The refused call did not rewrite the object's user id, so it still names a.
    EXPECT_EQ(a->GetCollisionObject()->GetUserId(), a->GetHandle());
    // A new one replaces the previous one, which is removed first (its slot
    // is free again and the new one takes it).
    auto* fresh = new DynamicObject();
    ASSERT_TRUE(a->AddCollision(fresh, layer_->GetCollisionLayerIndex()));
    EXPECT_EQ(a->GetCollisionObject(), fresh);
    // The count includes slot 0, which `live` below skips, so 2 means one object in use.
    EXPECT_EQ(Collision().GetLayer(layer_->GetCollisionLayerIndex())->GetDynamicCount(), 2) << "one slot in use";
    // An unknown collision layer refuses it; it is deleted, not leaked.
    EXPECT_FALSE(a->AddCollision(new DynamicObject(), 200));
    // After the refused call a has no id at all, so the collision object added before it was
    // removed rather than kept.
    EXPECT_EQ(a->GetCollisionId(), 0u);
}

TEST_F(CollisionTest, AScriptCloneCollidesOnlyOnceALayerHoldsIt) {
    Core::Ref<GameObject> a = Box("a", {100, 100}, 1, true);
    Core::Ref<GameObject> b = Box("b", {110, 105}, 1);
    // Counts the occupied dynamic slots from 1 up, ignoring slot 0.
    const auto live = [this] {
        const Collision2D::CollisionLayer* layer = Collision().GetLayer(layer_->GetCollisionLayerIndex());
        int n = 0;
        for (int32_t slot = 1; slot < layer->GetDynamicCount(); ++slot) n += layer->GetDynamicObject(slot) != nullptr;
        return n;
    };
    // Clones a script drops ("self:Clone()" without keeping the result), one
    // it keeps and moves, and a clone of that one.
    for (int i = 0; i < 3; ++i) ASSERT_NE(b->CloneFromScript(), nullptr);
    GameObject* kept = b->CloneFromScript();
    ASSERT_NE(kept, nullptr);
    kept->SetPositionXY(105, 95);
    // Cloned after `kept` moved, so `second` starts at (105, 95) as well.
    GameObject* second = kept->CloneFromScript();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(kept->GetCollisionObject(), nullptr) << "not in the collision world yet";
    Step();
    // Only a and b occupy slots, and the four clones occupy none.
    EXPECT_EQ(live(), 2);
    EXPECT_EQ(a->GetCollisionData().GetCount(true), 1) << "b only";

    // Adding a clone to the layer is what gives it a collision object, with its own handle as user
    // id.
    ASSERT_TRUE(layer_->AddGameObject(kept));
    ASSERT_TRUE(layer_->AddGameObject(second));
    for (GameObject* clone : {kept, second}) {
        const DynamicObject* dynamic = clone->GetCollisionObject();
        ASSERT_NE(dynamic, nullptr);
        EXPECT_EQ(dynamic->GetUserId(), clone->GetHandle());
        EXPECT_EQ(dynamic->position, Vector2D(105, 95)) << "where the clone is";
    }
    Step();
    // a, b and the two added clones.
    EXPECT_EQ(live(), 4);
    // Both clones sit at (105, 95), overlapping a at (100, 100), so a's geometry count rises from
    // 1 to 3.
    EXPECT_EQ(a->GetCollisionData().GetCount(true), 3) << "b and the two clones a layer holds";
}

namespace {

// A buffer filled by hand: one static segment result, one static circle
// result and one geometry result with one segment and one circle contact.
struct FilledBuffer {
    Collision2D::CollisionBuffer buffer;
    FilledBuffer() {
        Collision2D::LNS_C& segment = buffer.CurrentLNS_C();
        segment.userId = 77;
        segment.numberOfIntersectedPoints = 2;
        segment.myLineSegmentUserId[0] = 5;
        segment.myLineSegmentUserId[1] = 6;
        segment.myLineSegmentUserId[2] = 7;  // beyond the point count
        buffer.NextLNS_C();
        Collision2D::CIR_C& circle = buffer.CurrentCIR_C();
        circle.userId = 88;
        circle.numberOfIntersectedPoints = 9;  // a damaged record: taken as 4
        circle.myCircleUserId[3] = 12;
        buffer.NextCIR_C();
        Collision2D::DGEO_C& geometry = buffer.CurrentDGEO_C();
        // This segment sub-result sets no point count, and the cases below show that only own id
        // slot 0 is matched.
        geometry.CurrentLineSegment().userId = 3;
        geometry.CurrentLineSegment().myLineSegmentUserId[0] = 20;
        geometry.CurrentLineSegment().myLineSegmentUserId[1] = 21;
        geometry.NextLineSegment();
        geometry.CurrentCircle().userId = 4;
        geometry.CurrentCircle().myCircleUserId[0] = 30;
        geometry.NextCircle();
        // The geometry record counts only after this call, after its one segment and one circle
        // sub-results were advanced past.
        buffer.NextDGEO_C();
    }
};

}  // namespace

TEST(CollisionData, OwnShapeQueries) {
    FilledBuffer filled;
    // Queries read the buffer through this view. A default-constructed CollisionData has no buffer
    // and answers false.
    const CollisionData data(&filled.buffer);
    struct Case {
        const char* why;
        bool answer;
        bool expected;
    };
    // Each answer is computed as the array is built, so every query runs even when an earlier one
    // fails.
    const Case cases[] = {
        {"own segment 6 is among the static segment result's 2 points", data.IsMyLineSegmentCollided(6), true},
        {"own segment 7 lies beyond the point count", data.IsMyLineSegmentCollided(7), false},
        {"with the record's user id", data.IsMyLineSegmentCollided(5, 77), true},
        {"with another user id", data.IsMyLineSegmentCollided(5, 78), false},
        {"a geometry sub-result's first own id", data.IsMyLineSegmentCollided(20), true},
        {"only the first own id of a geometry sub-result counts", data.IsMyLineSegmentCollided(21), false},
        {"geometry sub-result with its user id", data.IsMyLineSegmentCollided(20, 3), true},
        {"a point count of 9 reads 4 entries, not past them", data.IsMyCircleCollided(12), true},
        {"own circle of a geometry circle contact", data.IsMyCircleCollided(30, 4), true},
        {"the other's segment 3 in a geometry result", data.HasLineSegment(3), true},
        {"the other's circle 4 in a geometry result", data.HasCircle(4), true},
        {"segment user ids are not circles", data.HasCircle(3), false},
        {"static circle 88", data.IsCollidedWithCircle(88), true},
        {"static segment 88 is no segment", data.IsCollidedWithLineSegment(88), false},
        {"no buffer answers false", CollisionData().IsMyLineSegmentCollided(6), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.why;
}

TEST(CollisionData, TileEntryFilters) {
    Collision2D::CollisionBuffer buffer;
    Collision2D::TMAP_C& map = buffer.CurrentTMAP_C();
    auto entry = [](uint8_t id, int32_t x, int32_t y, int32_t side, int32_t hotSpot) {
        Collision2D::TMAP_DATA e;
        e.id = id;
        e.cellX = x;
        e.cellY = y;
        e.collisionSide = side;
        e.hotSpotIndex = hotSpot;
        return e;
    };
    // New entries 0 to 3 are (tile, cell, side, hot spot): (3, 1,2, 1, 0), (3, 2,2, 2, 1), (5,
    // 1,3, 1, 1) and (3, 1,2, 6, 2).
    map.AddNewEntry(entry(3, 1, 2, 1, 0));
    map.AddNewEntry(entry(3, 2, 2, 2, 1));
    map.AddNewEntry(entry(5, 1, 3, 1, 1));
    map.AddNewEntry(entry(3, 1, 2, 6, 2));
    // Static entries 0 to 2 are (3, 1,2, 1, 0), (7, 1,2, 2, 1) and (3, 4,4, 2, 1). They are
    // indexed apart from the new entries.
    map.AddStaticEntry(entry(3, 1, 2, 1, 0));
    map.AddStaticEntry(entry(7, 1, 2, 2, 1));
    map.AddStaticEntry(entry(3, 4, 4, 2, 1));
    // Committing makes this the buffer's tile-map result 0, the only one it holds.
    buffer.NextTMAP_C();
    const CollisionData data(&buffer);

    using List = std::vector<int32_t>;
    enum Form { NewRect, StaticRect, NewHotSpot, StaticHotSpot };
    struct Case {
        const char* why;
        Form form;
        int id, hotSpot, x, y, side, map, start;
        List expected;
    };
    // Tile id 255, cell -1 and side 0 act as "any". For example, tile 3 in cell (1, 2) matches new
    // entries 0 and 3, and side 6 keeps only entry 3.
    const Case cases[] = {
        {"255, any cell, side 0: every new entry", NewRect, 255, -1, -1, -1, 0, 0, 0, {0, 1, 2, 3}},
        {"tile id 3", NewRect, 3, -1, -1, -1, 0, 0, 0, {0, 1, 3}},
        {"tile 3 in cell (1, 2)", NewRect, 3, -1, 1, 2, 0, 0, 0, {0, 3}},
        {"and side 6", NewRect, 3, -1, 1, 2, 6, 0, 0, {3}},
        {"from entry 2 on", NewRect, 255, -1, -1, -1, 0, 0, 2, {2, 3}},
        {"a negative start gives nothing", NewRect, 255, -1, -1, -1, 0, 0, -1, {}},
        {"there is no tile-map result 1", NewRect, 255, -1, -1, -1, 0, 1, 0, {}},
        {"hot spot 1", NewHotSpot, 255, 1, -1, -1, 0, 0, 0, {1, 2}},
        {"hot spot 1, side 2", NewHotSpot, 3, 1, -1, -1, 2, 0, 0, {1}},
        {"static entries of side 2", StaticRect, 255, -1, -1, -1, 2, 0, 0, {1, 2}},
        {"static, hot spot 1 (no side criterion)", StaticHotSpot, 255, 1, -1, -1, 0, 0, 0, {1, 2}},
        {"static tile 3 in column 4", StaticHotSpot, 3, -1, 4, -1, 0, 0, 0, {2}},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that each expected list, including an empty one, shows that the call
        // clears the output first.
        List list{99};  // emptied first
        // Tile ids are passed as one byte, and the wildcard 255 fits.
        const auto id = static_cast<uint8_t>(c.id);
        bool found = false;
        switch (c.form) {
            case NewRect: found = data.GetTileMapNewEntries(id, c.x, c.y, c.side, c.map, list, c.start); break;
            case StaticRect: found = data.GetTileMapStaticEntries(id, c.x, c.y, c.side, c.map, list, c.start); break;
            case NewHotSpot:
                found = data.GetTileMapNewEntriesUsingHotSpot(id, c.hotSpot, c.x, c.y, c.side, c.map, list, c.start);
                break;
            case StaticHotSpot:
                found = data.GetTileMapStaticEntriesUsingHotSpot(id, c.hotSpot, c.x, c.y, c.map, list, c.start);
                break;
        }
        EXPECT_EQ(list, c.expected) << c.why;
        // Each filter returns true exactly when the list it fills is non-empty.
        EXPECT_EQ(found, !c.expected.empty()) << c.why;
    }

    // Indices past 255 are reported whole.
    for (int i = 0; i < 300; ++i) map.AddNewEntry(entry(i == 299 ? 9 : 1, 0, 0, 1, 0));
    // The 300 new entries follow the first four, so the one with tile 9 (i = 299) sits at index 4
    // + 299 = 303.
    List list;
    EXPECT_TRUE(data.GetTileMapNewEntries(9, -1, -1, 0, 0, list, 0));
    EXPECT_EQ(list, List{303});
}
