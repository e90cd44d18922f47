// Fast segments against small circles: a segment that passes a circle
// completely within one sub-step still meets it, whatever holds the circle
// (a static circle, an idle object, a slowly moving object), at the time
// and place a slow segment would.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SweptTestSupport.h"

using namespace swept_test;
using Collision2D::CIR_C;
using Collision2D::ShapeContact_C;
using Collision2D::StaticCollisionCircle;

namespace {

enum class Holder { kStatic, kIdleObject, kSlowObject };

const char* Name(Holder holder) {
    switch (holder) {
        case Holder::kStatic: return "static circle";
        case Holder::kIdleObject: return "idle object";
        case Holder::kSlowObject: return "slowly moving object";
    }
    return "";
}

constexpr float kRadius = 2.0f;
constexpr int32_t kCircleUserId = 9;

// One step of a mover against a circle of radius 2 at `centre`, held as
// `holder` says: the mover's results for the circle (a static circle gives
// one entry with up to four points, an object one geometry record with an
// entry per point) and the mover's pose at the contact.
struct Meeting {
    int records = 0;
    struct Point {
        Vector2D at;
        Vector2D normal;
        uint32_t userId;
        float penetration;
    };
    std::vector<Point> points;
    Vector2D position;
    float orientation = 0.0f;
};

class CircleScene {
public:
    CircleScene(Holder holder, Vector2D centre) : holder_(holder) {
        if (holder == Holder::kStatic) {
            post_.SetGeometry(Math::Circle2D(centre, kRadius));
            post_.SetShapeUserId(kCircleUserId);
        } else {
            body_ = std::make_unique<Body>(std::vector<Seg>{}, std::vector<Circ>{{{0, 0}, kRadius, kCircleUserId}});
            if (holder == Holder::kIdleObject)
                body_->Stay(centre);
            else
                body_->Move(centre, centre + Vector2D(0, 0.001f));
        }
    }

    Meeting Step(Body& mover) {
        OneCellLayer layer;
        layer.Add(mover);
        if (body_)
            layer.Add(*body_);
        else
            layer.Add(post_);
        layer.Step();

        Meeting m;
        Collision2D::CollisionBuffer& buffer = mover.Buffer();
        auto add = [&m](const ShapeContact_C& e, int k) {
            m.points.push_back({e.contactPoint[k], e.normal[k], e.userId, e.penetrationDistance});
        };
        if (holder_ == Holder::kStatic) {
            m.records = buffer.GetUsedCIR_C();
            if (m.records == 0) return m;
            const CIR_C& e = buffer.circleRecords[0];
            for (int k = 0; k < e.numberOfIntersectedPoints; ++k) add(e, k);
            m.position = e.contactPosition;
            m.orientation = e.contactOrientation;
            return m;
        }
        m.records = buffer.GetUsedDGEO_C();
        if (m.records == 0) return m;
        const Collision2D::DGEO_C& d = mover.Geometry();
        for (int k = 0; k < d.currentCirclesNumber; ++k) add(d.circles[static_cast<std::size_t>(k)], 0);
        m.position = d.contactPosition;
        m.orientation = d.contactOrientation;
        return m;
    }

private:
    Holder holder_;
    StaticCollisionCircle post_;
    std::unique_ptr<Body> body_;
};

constexpr float kHalf = 5.0f;

// A 10 x 10 box of four segments, clockwise so that their left normals face
// outward.
std::vector<Seg> Box() {
    return {{{-kHalf, -kHalf}, {-kHalf, kHalf}, 1},
            {{-kHalf, kHalf}, {kHalf, kHalf}, 2},
            {{kHalf, kHalf}, {kHalf, -kHalf}, 3},
            {{kHalf, -kHalf}, {-kHalf, -kHalf}, 4}};
}

}  // namespace

// The box moves right by `speed` in one frame, in at most 20 sub-steps: from
// 80 a frame on, a sub-step carries its front further than the circle is
// wide. It meets the circle 43 % into its move (not at the end of a
// sub-step): with its right side when the circle's centre is level with the
// box (contact at x = 100 - 2 - 5), with its top right corner when the
// centre is 1 above the top (the corner reaches the circle sqrt(2^2 - 1^2)
// short of the centre's x).
TEST(SweptTunnelling, FastBoxMeetsASmallCircle) {
    struct Offset {
        const char* what;
        float y;          // circle centre's height, the box at y = 0
        float contactX;   // box centre at contact
        Vector2D normal;  // out of the circle, towards the box
        std::size_t points;
    } offsets[] = {
        {"side", 0.0f, 100.0f - kRadius - kHalf, {-1, 0}, 1},
        {"corner", kHalf + 1.0f, 100.0f - std::sqrt(3.0f) - kHalf, Vector2D(-std::sqrt(3.0f), -1.0f) / kRadius, 2},
    };
    const float speeds[] = {1, 3, 8, 20, 60, 100, 130, 160, 190, 250, 400, 600, 1000, 2000, 5000};
    for (Holder holder : {Holder::kStatic, Holder::kIdleObject, Holder::kSlowObject}) {
        for (const Offset& offset : offsets) {
            for (float speed : speeds) {
                SCOPED_TRACE(testing::Message() << Name(holder) << ", " << offset.what << ", speed " << speed);
                CircleScene scene(holder, {100, offset.y});
                Body box(Box(), {});
                const float start = offset.contactX - 0.43f * speed;
                box.Move({start, 0}, {start + speed, 0});
                const Meeting m = scene.Step(box);
                EXPECT_EQ(m.records, 1);
                if (m.records != 1) continue;
                const float tolerance = 1e-3f + 1e-5f * speed;
                EXPECT_NEAR(m.position.x, offset.contactX, tolerance);
                EXPECT_NEAR(m.position.y, 0.0f, tolerance);
                // A side meets the circle at one point, a corner at the
                // shared end of two segments (once or twice).
                ASSERT_GE(m.points.size(), 1u);
                EXPECT_LE(m.points.size(), offset.points);
                for (const Meeting::Point& p : m.points) {
                    EXPECT_EQ(p.userId, static_cast<uint32_t>(kCircleUserId));
                    ExpectPoint(p.normal, offset.normal.x, offset.normal.y, 1e-3f);
                    ExpectPoint(p.at, 100.0f + kRadius * offset.normal.x, offset.y + kRadius * offset.normal.y, 1e-2f);
                    EXPECT_GE(p.penetration, 0.0f);
                }
            }
        }
    }
}

// A bar of 200 from (-100, 0) to (100, 0), its left normal (0, 1), turns
// counter-clockwise about its middle by `turn` degrees in one frame. The
// half that leads with its front (the left normal side) starts 14 degrees
// short of a circle at distance d and direction phi and meets it when
// turned to phi - asin(2 / d); at 20 sub-steps of 9 degrees its tip moves
// about 15 a sub-step, so only a sweep of each whole sub-step sees the
// circle. The half that leads with its back meets nothing at any speed.
// The frame's rectangle holds the bar at every angle, so that the pair is
// found.
TEST(SweptTunnelling, SpinningBarMeetsACircleNearItsTip) {
    struct Case {
        float distance;
        float phi;   // degrees
        float turn;  // degrees in the frame
        bool front;  // the circle lies in the path of the bar's front
    } cases[] = {
        {95, 60, 18, true},  {95, 60, 180, true},   {50, 30, 180, true},  {99, 150, 180, true},
        {99, 150, 36, true}, {95, 240, 180, false}, {95, 240, 18, false},
    };
    for (Holder holder : {Holder::kStatic, Holder::kIdleObject}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << Name(holder) << ", circle at " << c.distance << " and " << c.phi
                                            << " degrees, turn " << c.turn);
            const float phi = c.phi * 0.017453292f;
            CircleScene scene(holder, {c.distance * std::cos(phi), c.distance * std::sin(phi)});
            Body bar({{{-100, 0}, {100, 0}, 1}}, {}, 1, 0.0f, VyxRect(100, -100, 100, -100));
            const float from = c.phi - 14.0f - (c.front ? 0.0f : 180.0f);
            bar.Move({0, 0}, {0, 0}, from, from + c.turn);
            const Meeting m = scene.Step(bar);
            if (!c.front) {
                EXPECT_EQ(m.records, 0);
                continue;
            }
            EXPECT_EQ(m.records, 1);
            if (m.records != 1) continue;
            const float angle = c.phi - std::asin(kRadius / c.distance) * 57.29578f;
            EXPECT_NEAR(m.orientation, angle, 0.5f);
            ASSERT_EQ(m.points.size(), 1u);
            const float a = angle * 0.017453292f;
            ExpectPoint(m.points[0].normal, std::sin(a), -std::cos(a), 0.02f);
            ExpectPoint(m.points[0].at, c.distance * std::cos(phi) + kRadius * std::sin(a),
                        c.distance * std::sin(phi) - kRadius * std::cos(a), 0.05f);
        }
    }
}
