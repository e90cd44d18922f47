// A layer with a few objects, static segments and a tile map, stepped frame
// by frame as the game does: poses are pushed in, the engine steps, results
// are read and the game pushes an object back out of what it hit.
#include <gtest/gtest.h>

#include <vector>

#include "Collision_CollisionId.h"
#include "Collision_Engine.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

struct Actors {
    CollisionActor* box = new CollisionActor();     // 20 x 20, four segments
    CollisionActor* round = new CollisionActor();   // circle of radius 8
    CollisionActor* walker = new CollisionActor();  // 20 x 20 with a foot hot spot

    Actors() {
        auto frameOf = [](CollisionActor* actor) {
            auto* animation = new CollisionAnimation();
            auto* frame = new CollisionFrame();
            animation->AddCollisionFrame(frame);
            actor->AddCollisionAnimation(animation);
            return frame;
        };
        CollisionFrame* f = frameOf(box);
        f->SetBoundingRectangle(VyxRect(20, 0, 20, 0), true);
        f->AddLineSegment({0, 0}, {20, 0}, 1, true);
        f->AddLineSegment({20, 0}, {20, 20}, 2, true);
        f->AddLineSegment({20, 20}, {0, 20}, 3, true);
        f->AddLineSegment({0, 20}, {0, 0}, 4, true);
        f = frameOf(round);
        f->SetBoundingRectangle(VyxRect(8, -8, 8, -8), true);
        f->AddCircle({0, 0}, 8, 10, true);
        f = frameOf(walker);
        f->SetBoundingRectangle(VyxRect(20, 0, 20, 0), true);
        f->AddHotSpot({10, 0}, true);
    }
    ~Actors() {
        CollisionActor::Destroy(box);
        CollisionActor::Destroy(round);
        CollisionActor::Destroy(walker);
    }
};

}  // namespace

TEST(CollisionIntegration, ObjectDrivenIntoAWallGetsSegmentResultsEveryFrameOfContact) {
    Actors actors;
    CollisionEngine engine;
    engine.Clear();
    const uint8_t layer = static_cast<uint8_t>(engine.AddLayer());
    engine.SetLayerPartition(layer, {0, 0}, 1024, 1024, 64);

    // A wall at x = 300 and a second one far away.
    auto addSegment = [&](Vector2D a, Vector2D b, int32_t user) {
        auto* s = new StaticCollisionLineSegment();
        s->SetGeometry(Math::LineSegment2D(a, b));
        s->SetShapeUserId(user);
        return engine.AddObject(s, layer, {});
    };
    const uint32_t wall = addSegment({300, 0}, {300, 400}, 77);
    addSegment({800, 600}, {900, 700}, 78);

    // A tile map with a solid floor row at y 512 .. 544.
    auto* map = new TileMap();
    ASSERT_TRUE(map->ReadInformationText(
        "c: 8\nr: 8\ndim: 32\nnumOfTiles: 1\n\nt\nnum: 1\ndurations: 0\nimageIds:    1\nids:3\n\nusedCells:  8\n"
        "(0,0,0)\n(1,0,0)\n(2,0,0)\n(3,0,0)\n(4,0,0)\n(5,0,0)\n(6,0,0)\n(7,0,0)\n"));
    map->SetBoundingRectangle(256, 0, 256, 0);
    engine.AddObject(map, layer, {512, 512});

    auto addObject = [&](CollisionActor* actor, Vector2D at, uint8_t type) {
        auto* o = new DynamicObject();
        o->SetCollisionActor(actor, 0, 0);
        o->SetCollisionType(type);
        for (int z = 0; z < kCanCollideEntries; ++z) o->SetCanCollid(static_cast<uint32_t>(z), 1);
        const uint32_t id = engine.AddObject(o, layer, at);
        engine.SetObjectOldPosition(id, at);
        return id;
    };
    const uint32_t driven = addObject(actors.box, {251, 100}, 1);     // pushed right into the wall
    const uint32_t ball = addObject(actors.round, {100, 300}, 1);     // rolls to and fro
    const uint32_t idle = addObject(actors.box, {108, 292}, 1);       // the ball passes over it
    const uint32_t faller = addObject(actors.walker, {600, 600}, 0);  // drops onto the floor
    engine.GetDynamicObject(faller)->SetBoundingRectangleCheckingTileMap(0);

    Vector2D drivenAt(251, 100), ballAt(100, 300), fallerAt(600, 600);
    int contactFrames = 0, ballFrames = 0, floorFrames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        drivenAt.x += 3;
        ballAt.x = 100.0f + static_cast<float>((frame * 2) % 40);
        if (fallerAt.y > 530) fallerAt.y -= 4;  // ends at 528, its foot in row 0
        engine.SetObjectPosition(driven, drivenAt);
        engine.SetObjectPosition(ball, ballAt);
        engine.SetObjectPosition(faller, fallerAt);
        engine.Update(1.0f / 60.0f);

        // The box meets the wall (x 300) once its right side passes it.
        const CollisionBuffer* b = engine.GetCollisionBuffer(driven);
        ASSERT_NE(b, nullptr);
        const bool touching = drivenAt.x + 20 > 300;
        if (touching) {
            ASSERT_GE(b->GetUsedLNS_C(), 1);
            const LNS_C& hit = b->lineSegmentRecords[0];
            EXPECT_EQ(CollisionId::IndexOf(static_cast<uint32_t>(hit.id)), CollisionId::IndexOf(wall));
            EXPECT_EQ(hit.userId, 77u);
            EXPECT_GE(hit.numberOfIntersectedPoints, 1);
            ++contactFrames;
            // The game pushes the box back against the wall.
            drivenAt.x = 280;
            engine.SetObjectPosition(driven, drivenAt);
            engine.SetObjectOldPosition(driven, drivenAt);
        } else {
            EXPECT_EQ(b->GetUsedLNS_C(), 0);
        }

        // The ball overlaps the idle box every frame; the idle box has no
        // UpdateOnIdle, so the moving ball owns the pair.
        if (engine.GetDynamicObject(ball)->IsMoving()) {
            if (engine.GetCollisionBuffer(ball)->GetUsedDGEO_C() > 0) ++ballFrames;
            EXPECT_EQ(engine.GetCollisionBuffer(idle)->GetUsedDGEO_C(),
                      engine.GetCollisionBuffer(ball)->GetUsedDGEO_C());
        }
        if (engine.GetCollisionBuffer(faller)->GetUsedTMAP_C() > 0) ++floorFrames;
    }
    EXPECT_EQ(contactFrames, 111);  // frames 9 to 119: x 281 on the way in, then 283 each frame
    EXPECT_GT(ballFrames, 0);
    EXPECT_GT(floorFrames, 0);
    engine.Clear();
}
