/*
 * Exercises the dynamic collision object: its fixed 458-byte saved record, the checks Load makes
 * on damaged input, the sub-step count Prepare derives from each move, the center-relative
 * position setters, the growing candidate array, and the z level and can-collide mask. It also
 * covers how binding to an actor, choosing a frame and calling Prepare fill the source and work
 * shape lists. The maximum interpolation value is shared by all objects, written into each record
 * and set again by Load, so tests that change it hold a MaximumGuard. BuildActor supplies frames
 * of different richness, FreshRecord spells out the bytes a new object saves, and Place writes
 * poses straight into the fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Collision_DynamicObject.h"
#include "Core_File.h"
#include "SavedBytes.h"

using namespace Collision2D;
using Math::Vector2D;
using saved_bytes::Bytes;

namespace {

// Restores the shared maximum interpolation value after a test.
struct MaximumGuard {
    // Captured when the guard is built. The destructor writes it back even when an assertion ends
    // the test early.
    int32_t saved = DynamicObject::GetMaximumInterpolationValue();
    ~MaximumGuard() { DynamicObject::SetMaximumInterpolationValue(saved); }
};

// Frees the actor built by BuildActor at scope exit. In these tests it is declared before the
// objects bound to it, so those objects are destroyed first.
struct ActorGuard {
    CollisionActor* actor;
    ~ActorGuard() { CollisionActor::Destroy(actor); }
};

// Animation 0: frame 0 with one segment (0,0)-(10,0) and a hot spot;
// frame 1 with four segments, two circles and two hot spots; frame 2 with
// two segments. Animation 1: one frame with one circle.
CollisionActor* BuildActor() {
    // Frame 1 of animation 0 holds the most line segments, circles and hot spots, so it sets the
    // sizes of the work lists an object gets when bound to this actor.
    auto* actor = new CollisionActor();
    auto* a0 = new CollisionAnimation();
    auto* f0 = new CollisionFrame();
    f0->SetBoundingRectangle(VyxRect(5, -5, 15, -5), true);
    f0->AddLineSegment({0, 0}, {10, 0}, 1, true);
    f0->AddHotSpot({2, 3}, true);
    a0->AddCollisionFrame(f0);
    auto* f1 = new CollisionFrame();
    f1->SetBoundingRectangle(VyxRect(10, -10, 10, -10), true);
    for (int i = 0; i < 4; ++i) f1->AddLineSegment({float(i), 1}, {float(i), 2}, 10 + i, true);
    f1->AddCircle({1, 1}, 2, 20, true);
    f1->AddCircle({-1, -1}, 3, 21, true);
    f1->AddHotSpot({1, 0}, true);
    f1->AddHotSpot({0, 1}, true);
    a0->AddCollisionFrame(f1);
    auto* f2 = new CollisionFrame();
    f2->SetBoundingRectangle(VyxRect(1, 0, 1, 0), true);
    f2->AddLineSegment({5, 5}, {6, 6}, 30, true);
    f2->AddLineSegment({7, 7}, {8, 8}, 31, true);
    a0->AddCollisionFrame(f2);
    actor->AddCollisionAnimation(a0);
    auto* a1 = new CollisionAnimation();
    auto* g0 = new CollisionFrame();
    g0->SetBoundingRectangle(VyxRect(3, -3, 3, -3), true);
    g0->AddCircle({0, 0}, 3, 40, true);
    a1->AddCollisionFrame(g0);
    actor->AddCollisionAnimation(a1);
    return actor;
}

// Offsets follow from the field widths. The shared maximum of 20 sits at 12, the three source list
// lengths at 90, 94 and 98, and candidate capacity and count at 396 and 400. The last byte, at
// 457, is the tile-map bounding-rectangle flag.
std::vector<uint8_t> FreshRecord() {
    Bytes b;
    b.I32(0).I32(0).I32(0).I32(20).I32(0).U8(0);
    b.Zeros(24);             // old position, position, sub-step end position
    b.F(0).F(0);             // orientations
    b.F(0).F(0).F(0);        // spare pose
    b.Zeros(12).Zeros(12);   // deltas and steps
    b.U8(0);                 // UpdateOnIdle
    b.I32(0).I32(0).I32(0);  // source list lengths
    b.F(0).F(0).F(0).F(0);   // frame bounding rectangle
    b.U8(0).U8(0).U8(0);     // flips, moving
    // A new object starts with 10 sub-steps.
    b.I32(10);               // sub-step count
    b.Zeros(255);            // can-collide mask
    b.I32(0).I32(0).I32(0).I32(0);
    b.I32(5).I32(0);  // candidates
    b.U8(0).F(0);     // type, thickness
    b.I32(5).I32(0).I32(5).I32(0).I32(5).I32(0).I32(5).I32(0).I32(20).I32(0).I32(5).I32(20);
    b.U8(1);
    return b.v;
}

// Writes the fields directly, so position here is the object's origin, and the center is not
// subtracted as SetPosition does.
void Place(DynamicObject& o, Vector2D oldPosition, float oldOrientation, Vector2D position, float orientation) {
    o.oldPosition = oldPosition;
    o.oldOrientation = oldOrientation;
    o.position = position;
    o.orientation = orientation;
}

void ExpectNear(const Vector2D& v, float x, float y, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

}  // namespace

// Save, then Load, then Save must give identical bytes, and Load must consume the whole record.
TEST(DynamicObject, FreshObjectSavesItsRecordByteExact) {
    MaximumGuard guard;
    DynamicObject o;
    Core::MemoryFile file;
    o.Save(file);
    std::vector<uint8_t> expected = FreshRecord();
    EXPECT_EQ(file.GetSize(), 458u);
    EXPECT_EQ(file.Bytes(), expected);

    DynamicObject back(DynamicObject::ForLoad);
    back.Load(file);
    ASSERT_FALSE(file.HasFailed());
    EXPECT_EQ(file.BytesLeft(), 0u);
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.subStepCount, 10);
    EXPECT_EQ(back.candidateCapacity, 5);
    EXPECT_EQ(back.boundingRectangleCheckingTileMap, 1);
    Core::MemoryFile again;
    back.Save(again);
    EXPECT_EQ(again.Bytes(), expected);
}

TEST(DynamicObject, SavedRecordRoundTripsEveryField) {
    MaximumGuard guard;
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 0);
    o.SetUserId(42);
    o.slot = 7;
    o.SetZCollision(3);
    o.SetCenter({1, 2});
    Place(o, {10, 20}, 5, {13, 24}, 15);
    o.SetCurrentCollisionFrame(0, 1, 1, 0);
    o.SetCanCollid(3, 1);
    o.SetCanCollid(200, 1);
    o.SetUpdateOnIdle(1);
    o.SetCollisionType(1);
    o.SetCollisionThickness(4);
    o.SetBoundingRectangleCheckingTileMap(0);
    o.Prepare();
    o.AddCandidate(3);
    o.AddCandidate(9);
    o.collisionBuffer.CurrentBRECT_C().id = 1234;
    o.collisionBuffer.NextBRECT_C();
    // Set after Prepare and before Save, so the record carries 33. The reset to 20 below shows
    // that Load restores the shared value from the bytes.
    DynamicObject::SetMaximumInterpolationValue(33);

    Core::MemoryFile file;
    o.Save(file);
    DynamicObject::SetMaximumInterpolationValue(20);
    DynamicObject back(DynamicObject::ForLoad);
    back.Load(file);
    ASSERT_FALSE(file.HasFailed());
    EXPECT_EQ(file.BytesLeft(), 0u);
    EXPECT_EQ(DynamicObject::GetMaximumInterpolationValue(), 33);
    // User id and center are not part of the record and come back as zero.
    EXPECT_EQ(back.userId, 0);
    EXPECT_EQ(back.center, Vector2D(0, 0));
    EXPECT_EQ(back.slot, 7);
    EXPECT_EQ(back.z, 3);
    EXPECT_EQ(back.animationIndex, 0);
    EXPECT_EQ(back.frameIndex, 1);
    EXPECT_EQ(back.horizontalFlip, 1);
    EXPECT_EQ(back.oldPosition, o.oldPosition);
    EXPECT_EQ(back.position, o.position);
    EXPECT_EQ(back.positionDelta, o.positionDelta);
    EXPECT_EQ(back.stepOrientationDelta, o.stepOrientationDelta);
    EXPECT_EQ(back.moving, 1);
    EXPECT_EQ(back.subStepCount, o.subStepCount);
    EXPECT_EQ(back.frameBoundingRectangle, o.frameBoundingRectangle);
    EXPECT_EQ(back.GetCanCollid(3), 1);
    EXPECT_EQ(back.GetCanCollid(200), 1);
    EXPECT_EQ(back.GetCanCollid(4), 0);
    ASSERT_EQ(back.candidateCount, 2);
    EXPECT_EQ(back.candidates[1], 9);
    EXPECT_EQ(back.collisionType, 1);
    EXPECT_EQ(back.collisionThickness, 4);
    EXPECT_EQ(back.boundingRectangleCheckingTileMap, 0);
    EXPECT_EQ(back.collisionBuffer.GetUsedBRECT_C(), 1);
    EXPECT_EQ(back.collisionBuffer.brectRecords[0].id, 1234);
    // Source lists come back as empty entries; the actor is unbound.
    EXPECT_EQ(back.sourceLineSegments.size(), 4u);
    EXPECT_EQ(back.sourceLineSegments[0], nullptr);
    EXPECT_EQ(back.actor, nullptr);

    // Bound again, the object prepares without touching empty entries.
    back.SetCollisionActor(actor.actor, 0, 0);
    back.Prepare();
    EXPECT_NE(back.currentFrame, nullptr);

    Core::MemoryFile again;
    // With the same shared maximum, saving the original again reproduces the first record byte for
    // byte.
    DynamicObject::SetMaximumInterpolationValue(33);
    o.Save(again);
    EXPECT_EQ(again.Bytes(), file.Bytes());
}

TEST(DynamicObject, DamagedRecordFailsTheLoad) {
    DynamicObject o;
    Core::MemoryFile good;
    o.Save(good);
    // Source lengths at 90, 94, 98; candidate capacity at 396, count at 400.
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
    } cases[] = {
        {"huge source list", 90, 0x7FFFFFF0},         {"negative source list", 98, -2},
        {"candidate count above capacity", 400, 6},   {"candidate count beyond the bytes", 396, 1000},
        {"huge candidate capacity", 396, 0x40000000}, {"negative candidate capacity", 396, -5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good.Bytes();
        // For this case the count is raised to 900 first. Once the capacity becomes 1000, the
        // count is within capacity, yet its 900 entries run past the end of the 458 bytes.
        if (std::string(c.what) == "candidate count beyond the bytes") {
            saved_bytes::SetInt32(bytes, 400, 900);
        }
        saved_bytes::SetInt32(bytes, c.offset, c.value);
        Core::MemoryFile file(bytes.data(), bytes.size());
        DynamicObject back(DynamicObject::ForLoad);
        back.Load(file);
        // Whatever the damage, Load flags the file and leaves the count no greater than the
        // capacity, so AddCandidate still works afterwards.
        EXPECT_TRUE(file.HasFailed()) << c.what;
        EXPECT_LE(back.candidateCount, back.candidateCapacity) << c.what;
        back.AddCandidate(1);  // stays usable
    }
}

TEST(DynamicObject, SubStepCountFollowsTheLargerMotion) {
    MaximumGuard guard;
    ActorGuard actor{BuildActor()};
    // The sub-step count is the larger of the move length and the absolute turn, rounded to
    // nearest, then held between 1 and the shared maximum. So 3.4 gives 3, 3.5 gives 4 and (3, 4)
    // gives 5, while a 45.6 turn gives 46 under a maximum of 100 but 20 under 20. Huge and NaN
    // moves take the maximum, and moving is 1 whenever the pose changed at all, even by a turn of
    // -0.3.
    struct Case {
        Vector2D move;
        float turn;
        int32_t maximum;
        int32_t steps;
        uint8_t moving;
    } cases[] = {
        {{3.4f, 0}, 1, 20, 3, 1},   {{3.5f, 0}, 0, 20, 4, 1},
        {{100, 0}, 0, 20, 20, 1},   {{100, 0}, 0, 50, 50, 1},
        {{0, 0}, 10, 20, 10, 1},    {{3, 4}, 0, 20, 5, 1},
        {{2, 0}, 45.6f, 20, 20, 1}, {{2, 0}, 45.6f, 100, 46, 1},
        {{0, 0}, -0.3f, 20, 1, 1},  {{0, 0}, 0, 20, 1, 0},
        {{0, 0}, 0, 0, 1, 0},  // a loaded maximum below 1 still gives one sub-step
        {{1e30f, 0}, 0, 20, 20, 1}, {{std::numeric_limits<float>::quiet_NaN(), 0}, 0, 20, 20, 1},
    };
    for (const Case& c : cases) {
        DynamicObject::SetMaximumInterpolationValue(c.maximum);
        DynamicObject o;
        o.SetCollisionActor(actor.actor, 0, 0);
        // Position and orientation are offset from a fixed old pose, so the case's move and turn
        // are the whole motion.
        Place(o, {10, 10}, 30, Vector2D(10, 10) + c.move, 30 + c.turn);
        o.Prepare();
        EXPECT_EQ(o.subStepCount, c.steps) << c.move.x << " " << c.turn << " max " << c.maximum;
        EXPECT_EQ(o.moving, c.moving) << c.move.x << " " << c.turn;
    }
    DynamicObject::SetMaximumInterpolationValue(20);
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 0);
    Place(o, {0, 0}, 0, {3, 4}, 0);
    o.Prepare();
    // Per-step deltas divide the motion by the step count: (3, 4) / 5 = (0.6, 0.8).
    ExpectNear(o.stepPositionDelta, 0.6f, 0.8f, 1e-6f);
    EXPECT_EQ(o.positionDelta, Vector2D(3, 4));
    // With no motion, both per-step deltas are exactly zero.
    Place(o, {0, 0}, 0, {0, 0}, 0);
    o.Prepare();
    EXPECT_EQ(o.stepPositionDelta, Vector2D(0, 0));
    EXPECT_EQ(o.stepOrientationDelta, 0.0f);
}

// A damaged record (or a script) may carry any maximum; above 1,000 it is
// lowered to 1,000, so one teleport never costs more than 1,000 sub-steps.
TEST(DynamicObject, LoadedMaximumInterpolationValueIsCapped) {
    MaximumGuard guard;
    ActorGuard actor{BuildActor()};
    struct Case {
        int32_t saved;
        int32_t loaded;
    } cases[] = {
        {1 << 30, 1000}, {INT32_MAX, 1000}, {1001, 1000}, {1000, 1000}, {999, 999}, {20, 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = FreshRecord();
        saved_bytes::SetInt32(bytes, 12, c.saved);  // kind, animation, frame, then the maximum
        Core::MemoryFile file(bytes.data(), bytes.size());
        DynamicObject back(DynamicObject::ForLoad);
        back.Load(file);
        // Load rewrites the shared maximum. It lowers 1 << 30 and INT32_MAX to 1000 and leaves 999
        // and 20 as read.
        ASSERT_FALSE(file.HasFailed()) << c.saved;
        EXPECT_EQ(DynamicObject::GetMaximumInterpolationValue(), c.loaded) << c.saved;

        // A teleport of a million units takes the cap.
        DynamicObject o;
        o.SetCollisionActor(actor.actor, 0, 0);
        Place(o, {0, 0}, 0, {1e6f, 0}, 0);
        o.Prepare();
        EXPECT_EQ(o.subStepCount, c.loaded) << c.saved;
    }
}

TEST(DynamicObject, SetCenterKeepsTheWorldPoint) {
    // Position stores the object's origin. SetCenter, SetPosition and SetOldPosition take the
    // world point of the center and subtract the center, so (5, 5) with center (10, 0) leaves
    // position at (-5, 5), and SetPosition(20, 20) stores (10, 20).
    DynamicObject o;
    o.position = {5, 5};
    o.SetCenter({10, 0});
    EXPECT_EQ(o.position, Vector2D(-5, 5));
    EXPECT_EQ(o.center, Vector2D(10, 0));
    EXPECT_EQ(o.position + o.center, Vector2D(5, 5));
    o.SetPosition({20, 20});
    EXPECT_EQ(o.position, Vector2D(10, 20));
    o.SetOldPosition({0, 0});
    EXPECT_EQ(o.oldPosition, Vector2D(-10, 0));
}

TEST(DynamicObject, CandidatesAreUniqueAndGrowByFive) {
    // AddCandidate ignores a slot already present. It starts with room for 5 and grows the
    // capacity by 5 when the count reaches it, so 5 entries give 10 and 17 entries give 20.
    // Entries keep insertion order.
    DynamicObject o;
    o.AddCandidate(4);
    o.AddCandidate(4);
    EXPECT_EQ(o.candidateCount, 1);
    for (int32_t s = 5; s <= 7; ++s) o.AddCandidate(s);
    EXPECT_EQ(o.candidateCapacity, 5);
    o.AddCandidate(8);  // the fifth distinct slot fills the array
    EXPECT_EQ(o.candidateCount, 5);
    EXPECT_EQ(o.candidateCapacity, 10);
    for (int32_t s = 9; s <= 20; ++s) o.AddCandidate(s);
    EXPECT_EQ(o.candidateCount, 17);
    EXPECT_EQ(o.candidateCapacity, 20);
    for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(o.candidates[i], i + 4);

    o.ReleaseShapes();  // frees the array; adding again allocates one
    o.candidateCount = 0;
    o.AddCandidate(3);
    EXPECT_EQ(o.candidates[0], 3);
}

// A z level or mask index is reduced modulo 256, and 255 is then lowered to 254, keeping it inside
// the 255 mask entries. So -1 and 255 both become 254, 259 becomes 3, and 0xFFFFFFFF reads entry
// 254. SetCanCollid returns the index it used.
TEST(DynamicObject, ZLevelAndMaskNeverLeaveTheMask) {
    DynamicObject o;
    o.SetZCollision(-1);
    EXPECT_EQ(o.z, 254);
    o.SetZCollision(7);
    EXPECT_EQ(o.z, 7);
    EXPECT_EQ(o.SetCanCollid(3, 1), 3);
    EXPECT_EQ(o.SetCanCollid(259, 1), 3);  // taken modulo 256
    EXPECT_EQ(o.SetCanCollid(255, 1), 254);
    EXPECT_EQ(o.GetCanCollid(254), 1);
    EXPECT_EQ(o.GetCanCollid(0xFFFFFFFFu), 1);
    // Clearing 254 also clears what 255 reads, since both name the same entry.
    o.SetCanCollid(254, 0);
    EXPECT_EQ(o.GetCanCollid(255), 0);
}

TEST(DynamicObject, BindingSizesWorkListsForTheRichestFrames) {
    ActorGuard actor{BuildActor()};
    // Binding sizes every work list to the largest count in any frame of the actor, not to the
    // bound frame. Frame 2 has two segments and no circles, yet the lists hold 4 segments, 2
    // circles and 2 hot spots, with the circle entries carrying frame 1's values.
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 2);
    EXPECT_EQ(o.currentFrame, actor.actor->GetFrame(0, 2));
    EXPECT_EQ(o.oldLineSegments.size(), 4u);
    EXPECT_EQ(o.currentLineSegments.size(), 4u);
    EXPECT_EQ(o.subStepLineSegments.size(), 4u);
    EXPECT_EQ(o.oldCircles.size(), 2u);  // frame 1 wins the tie with animation 1
    EXPECT_EQ(o.currentCircles[1]->center, Vector2D(-1, -1));
    EXPECT_EQ(o.currentCircles[1]->radius, 3.0f);
    EXPECT_EQ(o.currentHotSpots.size(), 2u);
    // Before any Prepare, the swept bounds equal the bound frame's rectangle.
    EXPECT_EQ(o.sweptBounds, VyxRect(1, 0, 1, 0));
    // Binding again replaces the lists instead of appending to them.
    o.ResetCollisionActor(actor.actor, 1, 0);
    EXPECT_EQ(o.oldLineSegments.size(), 4u);
    EXPECT_EQ(o.subStepHotSpots.size(), 2u);
    EXPECT_EQ(o.currentFrame, actor.actor->GetFrame(1, 0));
}

TEST(DynamicObject, FrameIndexThatNamesNoFrameIsSkipped) {
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    // Animation 7 does not exist, so no frame is bound and currentFrame stays null.
    o.SetCollisionActor(actor.actor, 7, 0);
    EXPECT_EQ(o.currentFrame, nullptr);
    // With frame 9 missing, Prepare leaves the collision buffer untouched, so the circle record
    // taken just before stays counted.
    o.SetCurrentCollisionFrame(0, 9, 0, 0);
    o.collisionBuffer.NextCIR_C();
    o.Prepare();
    EXPECT_EQ(o.currentFrame, nullptr);
    EXPECT_EQ(o.collisionBuffer.GetUsedCIR_C(), 1);  // not reset
    o.SetCurrentCollisionFrame(-1, 0, 0, 0);
    o.Prepare();
    EXPECT_EQ(o.currentFrame, nullptr);
    // A valid frame makes Prepare pick it and reset the buffer's used circle count to zero.
    o.SetCurrentCollisionFrame(0, 0, 0, 0);
    o.Prepare();
    EXPECT_NE(o.currentFrame, nullptr);
    EXPECT_EQ(o.collisionBuffer.GetUsedCIR_C(), 0);

    // Prepare and ResetMotion must both cope with an object that was never bound.
    DynamicObject unbound;
    unbound.Prepare();
    EXPECT_EQ(unbound.currentFrame, nullptr);
    unbound.ResetMotion();
}

TEST(DynamicObject, PrepareTurnsShapesAboutTheCenter) {
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 0);
    o.SetCenter({1, 0});
    // World point (11, 0) at the old pose, (21, 0) turned by 90 degrees now.
    o.SetOldPosition({11, 0});
    o.SetPosition({21, 0});
    // With center (1, 0), SetOldPosition stores origin (10, 0) and SetPosition stores (20, 0).
    // Orientation is written directly.
    o.orientation = 90;
    o.Prepare();
    ASSERT_NE(o.oldLineSegments[0], nullptr);
    // The old pose has no turn, so the segment (0, 0)-(10, 0) is only shifted by the origin (10,
    // 0).
    ExpectNear(o.oldLineSegments[0]->pointA, 10, 0);
    ExpectNear(o.oldLineSegments[0]->pointB, 20, 0);
    // Turning 90 degrees about the center maps a point p to origin + center + rot(p - center),
    // with rot(x, y) = (-y, x). So (0, 0) gives (20, 0) + (1, 0) + (0, -1) = (21, -1), and the hot
    // spot (2, 3) gives (20, 0) + (1, 0) + (-3, 1) = (18, 1).
    ExpectNear(o.currentLineSegments[0]->pointA, 21, -1);
    ExpectNear(o.currentLineSegments[0]->pointB, 21, 9);
    ExpectNear(*o.currentHotSpots[0], 18, 1);
    ExpectNear(o.GetCurrentHotSpot(0), 18, 1);
    // An index past the hot spots yields the zero vector.
    EXPECT_EQ(o.GetCurrentHotSpot(3), Vector2D(0, 0));
    // Rectangles turn about the object's origin, not the center.
    EXPECT_EQ(o.oldBounds, VyxRect(5, 5, 25, -5));
    EXPECT_NEAR(o.currentBounds.left, 15, 1e-4f);
    EXPECT_NEAR(o.currentBounds.right, 25, 1e-4f);
    EXPECT_NEAR(o.currentBounds.top, 15, 1e-4f);
    EXPECT_NEAR(o.currentBounds.bottom, -5, 1e-4f);
    EXPECT_EQ(o.sweptBounds.left, 5);
    EXPECT_NEAR(o.sweptBounds.top, 15, 1e-4f);
    // Prepare leaves the candidate list empty.
    EXPECT_EQ(o.candidateCount, 0);
}

TEST(DynamicObject, FlipFlagsChooseTheVariant) {
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 0);
    // The arguments are animation, frame, horizontal flip and vertical flip. Both flips point the
    // source lists and the frame rectangle at the HVFlip variants.
    o.SetCurrentCollisionFrame(0, 0, 1, 1);
    o.Prepare();
    const CollisionFrame* frame = actor.actor->GetFrame(0, 0);
    EXPECT_EQ(o.sourceLineSegments[0], frame->lineSegments[0]->lineSegmentHVFlip);
    EXPECT_EQ(o.sourceHotSpots[0], frame->hotSpots[0]->hotSpotHVFlip);
    EXPECT_EQ(o.frameBoundingRectangle, frame->boundingRectangleHVFlip);
    // In the doubly flipped variant, the segment's first point sits at (-10, 0) with the object at
    // the origin.
    ExpectNear(o.currentLineSegments[0]->pointA, -10, 0);
    o.SetCurrentCollisionFrame(0, 0, 0, 1);
    o.Prepare();
    EXPECT_EQ(o.sourceLineSegments[0], frame->lineSegments[0]->lineSegmentVFlip);
    o.SetCurrentCollisionFrame(0, 0, 1, 0);
    o.Prepare();
    EXPECT_EQ(o.frameBoundingRectangle, frame->boundingRectangleHFlip);
}

TEST(DynamicObject, SmallerFrameKeepsEarlierSourceEntries) {
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 1);
    o.SetCurrentCollisionFrame(0, 1, 0, 0);
    o.Prepare();
    // Going from frame 1 to frame 2 overwrites only the first two source entries, while entries 2
    // and 3 still point at frame 1's segments. So the current list of 4 ends with (3, 1), frame
    // 1's fourth segment, while the frame's own list has 2.
    o.SetCurrentCollisionFrame(0, 2, 0, 0);
    o.Prepare();
    const CollisionFrame* f1 = actor.actor->GetFrame(0, 1);
    const CollisionFrame* f2 = actor.actor->GetFrame(0, 2);
    ASSERT_EQ(o.sourceLineSegments.size(), 4u);
    EXPECT_EQ(o.sourceLineSegments[0], f2->lineSegments[0]->lineSegmentNoFlip);
    EXPECT_EQ(o.sourceLineSegments[2], f1->lineSegments[2]->lineSegmentNoFlip);
    ASSERT_EQ(o.GetCurrentLineSegmentsList().size(), 4u);
    EXPECT_EQ(o.GetCurrentLineSegmentsList()[1]->pointA, Vector2D(7, 7));
    EXPECT_EQ(o.GetCurrentLineSegmentsList()[3]->pointA, Vector2D(3, 1));
    EXPECT_EQ(o.GetLineSegmentsList()->size(), 2u);
}

TEST(DynamicObject, MotionToolsFollowTheStep) {
    DynamicObject o;
    // The center stays at zero, so positions here are world points, and the deltas are (10, 0) and
    // 90 degrees.
    Place(o, {10, 0}, 0, {20, 0}, 90);
    o.positionDelta = o.position - o.oldPosition;
    o.orientationDelta = 90;
    // TransformAt interpolates the pose at fraction t. At 0.5 the origin is halfway, at (15, 0).
    // At 1.0 the point (1, 0) is turned 90 degrees to (0, 1) and moved to (20, 1).
    ExpectNear(o.TransformAt({0, 0}, 0.5f), 15, 0);
    ExpectNear(o.TransformAt({1, 0}, 1.0f), 20, 1);
    // ApplyMotion turns by the orientation delta and adds the position delta, giving (0, 1) + (10,
    // 0). The reverse turns by minus the delta and subtracts the move, giving (0, -1) - (10, 0) =
    // (-10, -1).
    ExpectNear(o.ApplyMotion({1, 0}, 1.0f), 10, 1);
    ExpectNear(o.ApplyReverseMotion({1, 0}, 1.0f), -10, -1);
    // PostStep copies the current pose into the old one for the next step.
    o.PostStep();
    EXPECT_EQ(o.oldPosition, Vector2D(20, 0));
    EXPECT_EQ(o.oldOrientation, 90);
}

TEST(DynamicObject, ResetMotionMakesTheObjectStill) {
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 0);
    Place(o, {0, 0}, 0, {7, 8}, 0);
    o.positionDelta = {7, 8};
    // ResetMotion copies position into oldPosition, zeroes the delta and recomputes the bounds at
    // the current pose, giving frame 0's rectangle moved by (7, 8).
    o.ResetMotion();
    EXPECT_EQ(o.oldPosition, Vector2D(7, 8));
    EXPECT_EQ(o.positionDelta, Vector2D(0, 0));
    EXPECT_EQ(o.currentBounds, VyxRect(13, 2, 22, 3));
}

TEST(DynamicObject, CopyIsBoundWithAFreshBuffer) {
    ActorGuard actor{BuildActor()};
    DynamicObject o;
    o.SetCollisionActor(actor.actor, 0, 0);
    o.SetUserId(99);
    o.slot = 4;
    o.SetCanCollid(2, 1);
    o.SetCurrentCollisionFrame(0, 2, 1, 0);
    o.SetCollisionType(1);
    o.SetCenter({3, 3});
    o.AddCandidate(6);
    o.collisionBuffer.NextDGEO_C();
    // Clone copies the user id, mask, frame choice, flips, type, center and candidates. It leaves
    // kind and slot at 0, starts a fresh collision buffer, and binds to the same actor with its
    // own work lists.
    DynamicObject* copy = o.Clone();
    EXPECT_EQ(copy->kind, 0);
    EXPECT_EQ(copy->slot, 0);
    EXPECT_EQ(copy->userId, 99);
    EXPECT_EQ(copy->GetCanCollid(2), 1);
    EXPECT_EQ(copy->frameIndex, 2);
    EXPECT_EQ(copy->horizontalFlip, 1);
    EXPECT_EQ(copy->collisionType, 1);
    EXPECT_EQ(copy->center, Vector2D(3, 3));
    EXPECT_EQ(copy->candidateCount, 1);
    EXPECT_EQ(copy->candidates[0], 6);
    EXPECT_EQ(copy->collisionBuffer.GetUsedDGEO_C(), 0);
    EXPECT_EQ(copy->actor, actor.actor);
    // currentFrame still names frame 0, chosen at binding, while frameIndex holds 2, because the
    // frame choice is applied by Prepare.
    EXPECT_EQ(copy->currentFrame, actor.actor->GetFrame(0, 0));
    EXPECT_EQ(copy->oldLineSegments.size(), 4u);
    EXPECT_NE(copy->oldLineSegments[0], o.oldLineSegments[0]);
    // The caller owns the clone and deletes it.
    delete copy;
}
