// Swept tests of moving objects against static segments and circles,
// driven through a one-cell collision step. Expected values are worked out
// by hand in each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Collision_Swept.h"
#include "Core_File.h"
#include "SweptTestSupport.h"

using namespace swept_test;
using Collision2D::CIR_C;
using Collision2D::kNoUserId;
using Collision2D::LNS_C;
using Collision2D::StaticCollisionCircle;
using Collision2D::StaticCollisionLineSegment;

namespace {

struct Wall {
    StaticCollisionLineSegment shape;
    Wall(Vector2D a, Vector2D b, uint8_t z = 0) {
        shape.SetGeometry(Math::LineSegment2D(a, b));
        shape.SetShapeUserId(77);
        shape.SetUserId(5000);
        shape.SetZ(z);
    }
};

struct Post {
    StaticCollisionCircle shape;
    Post(Vector2D centre, float radius, uint8_t z = 0) {
        shape.SetGeometry(Math::Circle2D(centre, radius));
        shape.SetShapeUserId(88);
        shape.SetUserId(6000);
        shape.SetZ(z);
    }
};

// A wall at x = 0.5 facing left (normal (-1, 0)).
Wall WallAtHalf() { return Wall({0.5f, -20}, {0.5f, 20}); }

}  // namespace

// Five horizontal segments whose tips are 0.5 short of the wall move right
// by 1: all touch at fraction 0.5. The entry keeps four points; the fifth
// overwrites the last slot.
TEST(SweptStatic, FiveSegmentsAtOneFractionKeepFourPoints) {
    std::vector<Seg> segments;
    for (int k = 0; k < 5; ++k) segments.push_back({{-1, 2.0f * k}, {0, 2.0f * k}, k + 1});
    Body body(segments, {});
    body.Move({0, 0}, {1, 0});
    Wall wall = WallAtHalf();
    OneCellLayer layer(3);
    layer.Add(body);
    layer.Add(wall.shape);
    layer.Step();

    ASSERT_EQ(body.Buffer().GetUsedLNS_C(), 1);
    const LNS_C& e = body.Buffer().lineSegmentRecords[0];
    ASSERT_EQ(e.numberOfIntersectedPoints, 4);
    const float ys[4] = {0, 2, 4, 8};
    const int32_t ids[4] = {1, 2, 3, 5};
    for (int k = 0; k < 4; ++k) {
        ExpectPoint(e.contactPoint[k], 0.5f, ys[k]);
        ExpectPoint(e.normal[k], -1, 0);
        EXPECT_EQ(e.myLineSegmentUserId[k], ids[k]);
        EXPECT_EQ(e.myCircleUserId[k], kNoUserId);
    }
    EXPECT_FLOAT_EQ(e.penetrationDistance, 0.5f);  // the tips end 0.5 past the wall
    ExpectPoint(e.contactPosition, 0.5f, 0);
    EXPECT_EQ(e.contactOrientation, 0.0f);
    EXPECT_EQ(e.userId, 77u);
    EXPECT_EQ(e.ownerUserId, 5000);
    EXPECT_EQ(body.Buffer().GetUsedDGEO_C(), 0);
}

// A contact at a smaller fraction found later in the same sub-step replaces
// the points found so far.
TEST(SweptStatic, EarlierContactReplacesThePoints) {
    // Tips 0.5 and 0.25 short of the wall.
    Body body({{{-1, 0}, {0, 0}, 1}, {{-1, 2}, {0.25f, 2}, 2}}, {});
    body.Move({0, 0}, {1, 0});
    Wall wall = WallAtHalf();
    StepTogether(body, wall.shape);

    ASSERT_EQ(body.Buffer().GetUsedLNS_C(), 1);
    const LNS_C& e = body.Buffer().lineSegmentRecords[0];
    ASSERT_EQ(e.numberOfIntersectedPoints, 1);
    ExpectPoint(e.contactPoint[0], 0.5f, 2);
    EXPECT_EQ(e.myLineSegmentUserId[0], 2);
    EXPECT_FLOAT_EQ(e.penetrationDistance, 0.75f);
    ExpectPoint(e.contactPosition, 0.25f, 0);
}

// Moving 5 (5 sub-steps) with its tip 1.5 short of the wall, the segment
// reaches it halfway through sub-step 2: time (1 + 0.5) / 5 = 0.3. The call
// stops there: the sub-step end position is that of sub-step 2.
TEST(SweptStatic, HitInSecondOfFiveSubStepsEndsTheCall) {
    Body body({{{-1, 0}, {0, 0}, 1}}, {});
    body.Move({0, 0}, {5, 0});
    Wall wall({1.5f, -20}, {1.5f, 20});
    StepTogether(body, wall.shape);

    EXPECT_EQ(body.object.subStepCount, 5);
    ASSERT_EQ(body.Buffer().GetUsedLNS_C(), 1);
    const LNS_C& e = body.Buffer().lineSegmentRecords[0];
    ExpectPoint(e.contactPosition, 1.5f, 0);
    ExpectPoint(e.contactPoint[0], 1.5f, 0);
    ExpectPoint(body.object.subStepEndPosition, 2, 0);
}

// The three other sweeps against static shapes, each meeting its shape
// halfway through a sub-step. The mover is a unit circle at its origin
// (id 4) or a segment facing right (id 1); it moves right from (0, 0), the
// wall or the unit post stands at x = shapeX.
TEST(SweptStatic, SweepsAgainstStaticShapes) {
    struct Case {
        const char* name;
        bool ownSegment;
        float moveTo;
        bool wall;
        float shapeX;
        float contactX;   // the contact point (contactX, 0)
        float positionX;  // the contact position (positionX, 0)
    };
    const Case cases[] = {
        // Moving 2 (2 sub-steps), the circle's front reaches x = 2.5 at 1.5:
        // halfway through sub-step 2, time 0.75.
        {"circle into a wall", false, 2, true, 2.5f, 2.5f, 1.5f},
        // Moving 4 (4 sub-steps): in sub-step 4 the segment's line ends 0.5
        // inside the post, whose edge it crossed halfway through: time 0.875.
        {"segment into a post", true, 4, false, 4.5f, 3.5f, 3.5f},
        // Unit circles 2.5 apart, the mover moving 1: they touch after 0.5.
        {"circle into a post", false, 1, false, 2.5f, 1.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Seg> segments = c.ownSegment ? std::vector<Seg>{{{0, 5}, {0, -5}, 1}} : std::vector<Seg>{};
        const std::vector<Circ> circles = c.ownSegment ? std::vector<Circ>{} : std::vector<Circ>{{{0, 0}, 1, 4}};
        Body body(segments, circles);
        body.Move({0, 0}, {c.moveTo, 0});
        Wall wall({c.shapeX, -20}, {c.shapeX, 20});
        Post post({c.shapeX, 0}, 1);
        if (c.wall)
            StepTogether(body, wall.shape);
        else
            StepTogether(body, post.shape);
        ASSERT_EQ(body.Buffer().GetUsedLNS_C(), c.wall ? 1 : 0);
        ASSERT_EQ(body.Buffer().GetUsedCIR_C(), c.wall ? 0 : 1);
        const Collision2D::ShapeContact_C& e =
            c.wall ? static_cast<const Collision2D::ShapeContact_C&>(body.Buffer().lineSegmentRecords[0])
                   : body.Buffer().circleRecords[0];
        ASSERT_EQ(e.numberOfIntersectedPoints, 1);
        ExpectPoint(e.contactPoint[0], c.contactX, 0);
        ExpectPoint(e.normal[0], -1, 0);
        EXPECT_FLOAT_EQ(e.penetrationDistance, 0.5f);
        ExpectPoint(e.contactPosition, c.positionX, 0);
        EXPECT_EQ(e.myLineSegmentUserId[0], c.ownSegment ? 1 : kNoUserId);
        EXPECT_EQ(e.myCircleUserId[0], c.ownSegment ? kNoUserId : 4);
        EXPECT_EQ(e.userId, c.wall ? 77u : 88u);
        EXPECT_EQ(e.ownerUserId, c.wall ? 5000 : 6000);
    }
}

// The id names the static shape by its serial plus 3535 (segments) or 535
// (circles), the layer index and the shape's z.
TEST(SweptStatic, IdsUseTheSerialAndTheKindBase) {
    const uint8_t layerIndex = 7;
    const uint8_t z = 9;
    {
        Body body({{{-1, 0}, {0, 0}, 1}}, {});
        body.object.SetCanCollid(z, 1);
        body.Move({0, 0}, {1, 0});
        Wall wall({0.5f, -20}, {0.5f, 20}, z);
        OneCellLayer layer(layerIndex);
        layer.Add(body);
        layer.Add(wall.shape);
        layer.Step();
        ASSERT_EQ(body.Buffer().GetUsedLNS_C(), 1);
        const uint32_t expected = (static_cast<uint32_t>(wall.shape.serial) + 3535u) | (9u << 16) | (7u << 24);
        EXPECT_EQ(static_cast<uint32_t>(body.Buffer().lineSegmentRecords[0].id), expected);
    }
    {
        Body body({}, {{{0, 0}, 1, 4}});
        body.object.SetCanCollid(z, 1);
        body.Move({0, 0}, {1, 0});
        Post post({2.5f, 0}, 1, z);
        OneCellLayer layer(layerIndex);
        layer.Add(body);
        layer.Add(post.shape);
        layer.Step();
        ASSERT_EQ(body.Buffer().GetUsedCIR_C(), 1);
        const uint32_t expected = (static_cast<uint32_t>(post.shape.serial) + 535u) | (9u << 16) | (7u << 24);
        EXPECT_EQ(static_cast<uint32_t>(body.Buffer().circleRecords[0].id), expected);
    }
}

// The running thickness holds for the whole call: a segment end 1 behind
// the wall at the start gives a fraction-0 contact with a thickness of 1,
// none with less.
TEST(SweptStatic, ThicknessContactAtTheStart) {
    for (float thickness : {1.0f, 0.999f}) {
        SCOPED_TRACE(thickness);
        Body body({{{0, -1}, {0, -5}, 1}}, {}, 1, thickness);
        body.Move({0, 0}, {1, 0});
        Wall wall({-10, 0}, {10, 0});
        StepTogether(body, wall.shape);
        ASSERT_EQ(body.Buffer().GetUsedLNS_C(), thickness >= 1.0f ? 1 : 0);
        if (thickness < 1.0f) continue;
        const LNS_C& e = body.Buffer().lineSegmentRecords[0];
        ExpectPoint(e.contactPoint[0], 0, 0);
        ExpectPoint(e.contactPosition, 0, 0);
    }
}

TEST(SweptStatic, MissesAndShapelessObjectsWriteNothing) {
    Body passing({{{-1, 0}, {0, 0}, 1}}, {{{-2, 3}, 1, 2}});
    passing.Move({0, 0}, {0.4f, 0});  // stops 0.1 short of the wall
    Body empty({}, {}, 1, 0, VyxRect(5, -5, 5, -5));
    empty.Move({0, 0}, {3, 0});
    Wall wall = WallAtHalf();
    Post post({0, 10}, 1);
    OneCellLayer layer;
    layer.Add(passing);
    layer.Add(empty);
    layer.Add(wall.shape);
    layer.Add(post.shape);
    layer.Step();
    for (Body* b : {&passing, &empty}) {
        EXPECT_EQ(b->Buffer().GetUsedLNS_C(), 0);
        EXPECT_EQ(b->Buffer().GetUsedCIR_C(), 0);
    }
}

// Random moving objects against a static segment and a static circle: each
// entry holds one to four finite points, each from exactly one own shape,
// and a time within the frame.
TEST(SweptStatic, RandomScenesGiveOnlySoundEntries) {
    std::mt19937 random(1212);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto count = [&](int hi) { return std::uniform_int_distribution<int>(0, hi)(random); };
    int contacts = 0;
    for (int scene = 0; scene < 300; ++scene) {
        SCOPED_TRACE(scene);
        std::vector<Seg> segments;
        std::vector<Circ> circles;
        std::vector<int32_t> ids;
        for (int k = count(6); k > 0; --k) {
            segments.push_back({{uniform(-6, 6), uniform(-6, 6)}, {uniform(-6, 6), uniform(-6, 6)}, k});
            ids.push_back(k);
        }
        for (int k = count(3); k > 0; --k) {
            circles.push_back({{uniform(-4, 4), uniform(-4, 4)}, uniform(0.5f, 3), 50 + k});
            ids.push_back(50 + k);
        }
        Body body(segments, circles, 1, uniform(0, 4), VyxRect(8, -8, 8, -8));
        const Vector2D start(uniform(-8, 8), uniform(-8, 8));
        const Vector2D end = start + Vector2D(uniform(-15, 15), uniform(-15, 15));
        body.Move(start, end, uniform(-30, 30), uniform(-30, 30));
        Wall wall({uniform(-8, 8), uniform(-8, 8)}, {uniform(-8, 8), uniform(-8, 8)});
        Post post({uniform(-8, 8), uniform(-8, 8)}, uniform(0.5f, 4));
        OneCellLayer layer;
        layer.Add(body);
        layer.Add(wall.shape);
        layer.Add(post.shape);
        layer.Step();

        const int used[2] = {body.Buffer().GetUsedLNS_C(), body.Buffer().GetUsedCIR_C()};
        for (int kind = 0; kind < 2; ++kind) {
            ASSERT_LE(used[kind], 1);
            if (used[kind] == 0) continue;
            ++contacts;
            const Collision2D::ShapeContact_C& e =
                kind == 0 ? static_cast<const Collision2D::ShapeContact_C&>(body.Buffer().lineSegmentRecords[0])
                          : body.Buffer().circleRecords[0];
            EXPECT_EQ(e.userId, kind == 0 ? 77u : 88u);
            ASSERT_GE(e.numberOfIntersectedPoints, 1);
            ASSERT_LE(e.numberOfIntersectedPoints, 4);
            for (int p = 0; p < e.numberOfIntersectedPoints; ++p) {
                EXPECT_TRUE(std::isfinite(e.contactPoint[p].x) && std::isfinite(e.contactPoint[p].y));
                const bool ownSegment = e.myLineSegmentUserId[p] != kNoUserId;
                const bool ownCircle = e.myCircleUserId[p] != kNoUserId;
                EXPECT_NE(ownSegment, ownCircle);
                const int32_t own = ownSegment ? e.myLineSegmentUserId[p] : e.myCircleUserId[p];
                EXPECT_NE(std::find(ids.begin(), ids.end(), own), ids.end());
            }
            EXPECT_GE(e.penetrationDistance, 0.0f);
            // The contact position lies on the way from start to end.
            const Vector2D way = end - start;
            const float along = (e.contactPosition - start).Dot(way) / way.Dot(way);
            EXPECT_GE(along, -1e-4f);
            EXPECT_LE(along, 1.0f + 1e-4f);
        }
    }
    EXPECT_GT(contacts, 50);
}

namespace {

std::vector<uint8_t> SavedBuffer(Body& body) {
    Core::MemoryFile file;
    body.Buffer().Save(file);
    return file.Bytes();
}

}  // namespace

// Static shapes that lie out of a non-turning object's reach are skipped,
// yet every result and every sub-step work shape is what testing them in
// full gives: random objects with a thickness among shapes near and far.
TEST(SweptStatic, ShapesOutOfReachGiveWhatTheFullSweepGives) {
    using Collision2D::Swept::StaticSweep;
    std::mt19937 random(4242);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int skipped = 0;
    int contacts = 0;
    for (int scene = 0; scene < 200; ++scene) {
        SCOPED_TRACE(scene);
        const std::vector<Seg> segments = {{{uniform(-6, 6), uniform(-6, 6)}, {uniform(-6, 6), uniform(-6, 6)}, 1},
                                           {{uniform(-6, 6), uniform(-6, 6)}, {uniform(-6, 6), uniform(-6, 6)}, 2}};
        const std::vector<Circ> circles = {{{uniform(-4, 4), uniform(-4, 4)}, uniform(0.5f, 3), 50}};
        const float thickness = uniform(0, 6);
        const Vector2D start(uniform(-10, 10), uniform(-10, 10));
        const Vector2D end = start + Vector2D(uniform(-12, 12), uniform(-12, 12));
        const float degrees = uniform(-90, 90);
        const Vector2D centre(uniform(-3, 3), uniform(-3, 3));
        Body reached(segments, circles, 1, thickness);
        Body full(segments, circles, 1, thickness);
        for (Body* body : {&reached, &full}) {
            body->object.SetCenter(centre);
            body->Move(start, end, degrees, degrees);
            body->object.Prepare();
        }
        StaticSweep sweepReached;
        StaticSweep sweepFull;
        sweepFull.useReach = false;
        sweepReached.Bind(reached.object);
        sweepFull.Bind(full.object);
        for (int shape = 0; shape < 12; ++shape) {
            const Vector2D at(uniform(-30, 30), uniform(-30, 30));
            if (shape % 3 == 0) {
                Post post(at, uniform(0.5f, 5));
                skipped += sweepReached.OutOfReach(
                    VyxRect(at.y + post.shape.geometry->radius, at.x - post.shape.geometry->radius,
                            at.x + post.shape.geometry->radius, at.y - post.shape.geometry->radius));
                Collision2D::Swept::SweepAgainstStaticCircle(sweepReached, post.shape, 1);
                Collision2D::Swept::SweepAgainstStaticCircle(sweepFull, post.shape, 1);
            } else {
                Wall wall(at, at + Vector2D(uniform(-20, 20), uniform(-20, 20)));
                Collision2D::Swept::SweepAgainstStaticLineSegment(sweepReached, wall.shape, 1);
                Collision2D::Swept::SweepAgainstStaticLineSegment(sweepFull, wall.shape, 1);
            }
            ASSERT_EQ(SavedBuffer(reached), SavedBuffer(full));
            ASSERT_EQ(reached.object.subStepEndPosition, full.object.subStepEndPosition);
            for (std::size_t i = 0; i < segments.size(); ++i) {
                ASSERT_EQ(reached.object.subStepLineSegments[i]->pointA, full.object.subStepLineSegments[i]->pointA);
                ASSERT_EQ(reached.object.subStepLineSegments[i]->pointB, full.object.subStepLineSegments[i]->pointB);
            }
            ASSERT_EQ(reached.object.subStepCircles[0]->center, full.object.subStepCircles[0]->center);
        }
        contacts += full.Buffer().GetUsedLNS_C() + full.Buffer().GetUsedCIR_C();
    }
    EXPECT_GT(skipped, 200) << contacts;
    EXPECT_GT(contacts, 100) << skipped;
}

// A thickness contact lies beyond everything the shapes sweep: a segment
// moving 2 down with a wall 5 above it and a thickness of 6. Both endpoints
// reach the wall along its normal (0, 1) at distance 5 at the start, so the
// entry holds both feet at time 0; the penetration is measured from the
// endpoint at the end of the frame (y = -2) to the wall: 7.
TEST(SweptStatic, ThicknessContactBeyondTheSweptShapesIsFound) {
    Body body({{{4, 0}, {-4, 0}, 3}}, {}, 1, 6.0f);
    body.Move({0, 0}, {0, -2});
    Wall wall({-10, 5}, {10, 5});
    body.object.Prepare();
    body.object.TestStaticLineSegment(&wall.shape, 0);
    ASSERT_EQ(body.Buffer().GetUsedLNS_C(), 1);
    const LNS_C& e = body.Buffer().lineSegmentRecords[0];
    ASSERT_EQ(e.numberOfIntersectedPoints, 2);
    ExpectPoint(e.contactPoint[0], 4, 5);
    ExpectPoint(e.contactPoint[1], -4, 5);
    ExpectPoint(e.normal[0], 0, 1);
    ExpectPoint(e.normal[1], 0, 1);
    EXPECT_FLOAT_EQ(e.penetrationDistance, 7.0f);
    ExpectPoint(e.contactPosition, 0, 0);
}

// A turning object sweeps beyond the box of its start and end poses: a bar
// from the origin to (10, 0) turning from -45 to 45 degrees passes x = 10
// half-way, while both end poses keep its tip at x = 7.07. It meets a short
// wall at x = 9.5.
TEST(SweptStatic, TurningObjectsMeetShapesBeyondTheirEndPoses) {
    Body body({{{0, 0}, {10, 0}, 3}}, {}, 1, 0.0f);
    body.Move({0, 0}, {0, 0}, -45.0f, 45.0f);
    Wall wall({9.5f, -1}, {9.5f, 1});
    body.object.Prepare();
    body.object.TestStaticLineSegment(&wall.shape, 0);
    ASSERT_EQ(body.Buffer().GetUsedLNS_C(), 1);
    const LNS_C& e = body.Buffer().lineSegmentRecords[0];
    ASSERT_GE(e.numberOfIntersectedPoints, 1);
    EXPECT_NEAR(e.contactPoint[0].x, 9.5f, 1e-4f);
}
