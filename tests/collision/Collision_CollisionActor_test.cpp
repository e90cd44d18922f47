/*
 * Checks the collision shapes of a sprite frame and the actor tree that holds them. A
 * CollisionFrame keeps each shape in four variants: unflipped, mirrored in x, mirrored in y, and
 * mirrored in both. When mirroring is off, all four hold the shape as given. An actor of
 * animations of frames is saved to a memory file, loaded into another actor and saved again, and
 * the second save must match the first byte for byte. Damaged counts in the saved bytes must make
 * the file report failure, while ActorGuard frees whatever tree was built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Collision_CollisionActor.h"
#include "Core_File.h"
#include "SavedBytes.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

// Fields are compared in the order top, left, right, bottom, the same order VyxRect's constructor
// takes in the tests below.
void ExpectRect(const VyxRect& r, float top, float left, float right, float bottom) {
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

void ExpectSegment(const Math::LineSegment2D* s, Vector2D a, Vector2D b) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pointA, a);
    EXPECT_EQ(s->pointB, b);
}

// Frees an actor tree at the end of a test.
struct ActorGuard {
    CollisionActor* actor;
    // The destructor runs even when an ASSERT returns early from the test, so the tree is freed on
    // failure too.
    ~ActorGuard() { CollisionActor::Destroy(actor); }
};

}  // namespace

TEST(CollisionFrame, BoundingRectangleVariants) {
    CollisionFrame frame;
    // HFlip sets left to -right and right to -left, and VFlip sets top to -bottom and bottom to
    // -top. So (88, -96, 96, -88), symmetric about the origin, maps to itself in every variant.
    frame.SetBoundingRectangle(VyxRect(88, -96, 96, -88), true);
    ExpectRect(frame.boundingRectangleHVFlip, 88, -96, 96, -88);
    ExpectRect(frame.boundingRectangleHFlip, 88, -96, 96, -88);
    ExpectRect(frame.boundingRectangleVFlip, 88, -96, 96, -88);

    frame.SetBoundingRectangle(VyxRect(10, 0, 20, -5), true);
    ExpectRect(frame.boundingRectangleNoFlip, 10, 0, 20, -5);
    // For (10, 0, 20, -5), HFlip gives left -20 and right 0, VFlip gives top 5 and bottom -10, and
    // HVFlip does both.
    ExpectRect(frame.boundingRectangleHVFlip, 5, -20, 0, -10);
    ExpectRect(frame.boundingRectangleHFlip, 10, -20, 0, -5);
    ExpectRect(frame.boundingRectangleVFlip, 5, 0, 20, -10);
    ExpectRect(frame.BoundingRectangle(kHFlip), 10, -20, 0, -5);

    // With mirroring off, every variant holds the rectangle as given.
    frame.SetBoundingRectangle(VyxRect(10, 0, 20, -5), false);
    for (int v = 0; v < kFlipVariantCount; ++v) ExpectRect(frame.BoundingRectangle(v), 10, 0, 20, -5);
}

TEST(CollisionFrame, MirroredSegmentsSwapTheirEnds) {
    CollisionFrame frame;
    DynamicCollisionLineSegment* s = frame.AddLineSegment({10, 0}, {20, -5}, 91, true);
    ExpectSegment(s->lineSegmentNoFlip, {10, 0}, {20, -5});
    // A mirrored copy negates the flipped coordinates and swaps the ends: (10,0)-(20,-5) negated
    // in x is (-10,0)-(-20,-5), which is stored as (-20,-5)-(-10,0).
    ExpectSegment(s->lineSegmentHVFlip, {-20, 5}, {-10, 0});
    ExpectSegment(s->lineSegmentHFlip, {-20, -5}, {-10, 0});
    ExpectSegment(s->lineSegmentVFlip, {20, 5}, {10, 0});
    EXPECT_EQ(s->userId, 91);

    DynamicCollisionLineSegment* t = frame.AddLineSegment({-88, 80}, {88, 80}, 105, true);
    // A horizontal segment centred on x = 0 is its own HFlip once its negated ends are swapped
    // back.
    ExpectSegment(t->lineSegmentHFlip, {-88, 80}, {88, 80});
    ExpectSegment(t->lineSegmentVFlip, {88, -80}, {-88, -80});

    DynamicCollisionLineSegment* u = frame.AddLineSegment({10, 0}, {20, -5}, 4, false);
    for (int v = 0; v < kFlipVariantCount; ++v) ExpectSegment(u->Variant(v), {10, 0}, {20, -5});
    ASSERT_EQ(frame.lineSegments.size(), 3u);
    // Segments are kept in the order they were added.
    EXPECT_EQ(frame.lineSegments[1], t);
}

TEST(CollisionFrame, CirclesAndHotSpotsMirrorTheirCentres) {
    CollisionFrame frame;
    DynamicCollisionCircle* c = frame.AddCircle({3, 4}, 5, 7, true);
    // Only the centre is mirrored; the radius and userId stay the same in every variant.
    EXPECT_EQ(c->circleHVFlip->center, Vector2D(-3, -4));
    EXPECT_EQ(c->circleHFlip->center, Vector2D(-3, 4));
    EXPECT_EQ(c->circleVFlip->center, Vector2D(3, -4));
    for (int v = 0; v < kFlipVariantCount; ++v) EXPECT_EQ(c->Variant(v)->radius, 5.0f);
    EXPECT_EQ(c->userId, 7);

    DynamicCollisionHotSpot* h = frame.AddHotSpot({3, 4}, false);
    for (int v = 0; v < kFlipVariantCount; ++v) EXPECT_EQ(*h->Variant(v), Vector2D(3, 4));
    DynamicCollisionHotSpot* m = frame.AddHotSpot({3, 4}, true);
    EXPECT_EQ(*m->hotSpotHVFlip, Vector2D(-3, -4));
    EXPECT_EQ(*m->hotSpotHFlip, Vector2D(-3, 4));
    EXPECT_EQ(*m->hotSpotVFlip, Vector2D(3, -4));
}

TEST(CollisionFrame, SavedFormOfOneShapeEach) {
    CollisionFrame frame;
    frame.SetBoundingRectangle(VyxRect(1, 2, 3, 4), false);
    frame.AddLineSegment({1, 2}, {3, 4}, 9, false);
    frame.AddCircle({5, 6}, 7, 8, false);
    frame.AddHotSpot({1, 1}, false);
    Core::MemoryFile file;
    frame.Save(file);
    // The first 64 bytes are the four rectangle variants of four floats each. Each shape list
    // after them starts with a 4-byte count, here 1, followed by its record.
    EXPECT_EQ(file.GetSize(), 64u + 4u + 68u + 4u + 52u + 4u + 32u);
    // Reads the segment list: its count, then four variants of two points each, then the userId,
    // 68 bytes of record in all.
    Core::MemoryFile probe(file.GetData() + 64, 4 + 68);
    EXPECT_EQ(probe.ReadInt32(), 1);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(probe.ReadFloat(), 1);
        EXPECT_EQ(probe.ReadFloat(), 2);
        EXPECT_EQ(probe.ReadFloat(), 3);
        EXPECT_EQ(probe.ReadFloat(), 4);
    }
    EXPECT_EQ(probe.ReadInt32(), 9);
}

namespace {
CollisionActor* BuildActor() {
    auto* actor = new CollisionActor();
    for (int a = 0; a < 2; ++a) {
        auto* animation = new CollisionAnimation();
        for (int f = 0; f < 3; ++f) {
            auto* frame = new CollisionFrame();
            // The VFlip of this rectangle is (5, -a, 5, -10 - f), which is checked after loading.
            frame->SetBoundingRectangle(VyxRect(float(10 + f), float(-a), 5, -5), true);
            // Frame f gets f + 1 vertical segments with userId 100a + 10f + s, so every segment in
            // the tree has its own id; for example, animation 1, frame 2, segment 1 is 121.
            for (int s = 0; s <= f; ++s)
                frame->AddLineSegment({float(s), 0}, {float(s), 10}, 100 * a + 10 * f + s, true);
            // Only animation 1 has circles and only frame 2 has a hot spot, so the loaded counts
            // show which list each record went back to.
            if (a == 1) frame->AddCircle({1, 2}, float(f + 1), 50 + f, true);
            if (f == 2) frame->AddHotSpot({float(a), 3}, true);
            animation->AddCollisionFrame(frame);
        }
        actor->AddCollisionAnimation(animation);
    }
    return actor;
}
}  // namespace

TEST(CollisionActor, SavedAndLoadedKeepsTheTree) {
    ActorGuard source{BuildActor()};
    Core::MemoryFile file;
    source.actor->Save(file);

    ActorGuard loaded{new CollisionActor()};
    loaded.actor->Load(file);
    ASSERT_FALSE(file.HasFailed());
    // The load must consume exactly the bytes that the save wrote.
    EXPECT_EQ(file.BytesLeft(), 0u);
    ASSERT_EQ(loaded.actor->animations.size(), 2u);
    for (int a = 0; a < 2; ++a) {
        const CollisionAnimation* animation = loaded.actor->animations[a];
        ASSERT_EQ(animation->frames.size(), 3u);
        for (int f = 0; f < 3; ++f) {
            const CollisionFrame* frame = animation->frames[f];
            EXPECT_EQ(frame->lineSegments.size(), size_t(f + 1));
            EXPECT_EQ(frame->circles.size(), a == 1 ? 1u : 0u);
            EXPECT_EQ(frame->hotSpots.size(), f == 2 ? 1u : 0u);
            for (int s = 0; s <= f; ++s) {
                EXPECT_EQ(frame->lineSegments[s]->userId, 100 * a + 10 * f + s);
                // The HFlip of (s,0)-(s,10) is (-s,10)-(-s,0) once the ends are swapped.
                ExpectSegment(frame->lineSegments[s]->lineSegmentHFlip, {float(-s), 10}, {float(-s), 0});
            }
            ExpectRect(frame->boundingRectangleVFlip, 5, float(-a), 5, float(-10 - f));
        }
    }
    EXPECT_EQ(loaded.actor->GetFrame(1, 2)->circles[0]->circleVFlip->center, Vector2D(1, -2));
    // Frame 3 of a three-frame animation and a negative animation index both give null.
    EXPECT_EQ(loaded.actor->GetFrame(1, 3), nullptr);
    EXPECT_EQ(loaded.actor->GetFrame(-1, 0), nullptr);

    Core::MemoryFile again;
    loaded.actor->Save(again);
    // Saving the loaded tree must reproduce the first save's bytes.
    EXPECT_EQ(again.Bytes(), file.Bytes());
}

TEST(CollisionActor, LoadAppendsToWhatIsThere) {
    ActorGuard source{BuildActor()};
    Core::MemoryFile file;
    source.actor->Save(file);
    ActorGuard loaded{new CollisionActor()};
    loaded.actor->AddCollisionAnimation(new CollisionAnimation());
    // Load adds the saved animations after the empty one already present; it does not replace it.
    loaded.actor->Load(file);
    EXPECT_EQ(loaded.actor->animations.size(), 3u);
    EXPECT_EQ(loaded.actor->animations[0]->frames.size(), 0u);
    EXPECT_EQ(loaded.actor->animations[1]->frames.size(), 3u);
}

TEST(CollisionActor, DamagedCountsStopTheLoad) {
    ActorGuard source{BuildActor()};
    Core::MemoryFile good;
    source.actor->Save(good);
    // Animation count at 0, first frame count at 4, first segment count at
    // 8 + 64.
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
    } cases[] = {
        {"animation count beyond the bytes", 0, 100000},
        {"negative animation count", 0, -1},
        {"frame count beyond the bytes", 4, 0x10000000},
        {"segment count beyond the bytes", 72, 5000},
        {"negative segment count", 72, -7},
    };
    // Each case damages one count in a fresh copy of the good bytes, and the load must then mark
    // the file failed.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good.Bytes();
        saved_bytes::SetInt32(bytes, c.offset, c.value);
        Core::MemoryFile file(bytes.data(), bytes.size());
        ActorGuard loaded{new CollisionActor()};
        loaded.actor->Load(file);
        EXPECT_TRUE(file.HasFailed()) << c.what;
    }
}
