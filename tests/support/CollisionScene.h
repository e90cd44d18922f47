#pragma once
// One collision scene for the tests and the benchmarks: movers (boxes of
// four segments and circles) on scripted straight paths that turn back at
// the world's edges, among static segments and circles at a fixed density
// (the world grows with the number of movers). SceneLayer steps the scene in
// one collision layer; ResultHash folds every result of a step into a hash,
// so that a test pins the scene's results and a change of behaviour shows as
// a deliberate edit of one constant.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Collision_Engine.h"
#include "Core_Hash.h"

namespace collision_scene {

using Math::Vector2D;

constexpr float kAreaPerMover = 80.0f * 80.0f;  // world units^2 per mover
constexpr float kSize = 20.0f;                  // box side and circle diameter
constexpr float kSpeed = 2.0f;                  // units per step
constexpr float kStaticSegmentLength = 40.0f;
constexpr float kStaticCircleRadius = 8.0f;
constexpr int kStaticsPerMover = 3;  // two segments, then a circle
constexpr int32_t kGridCell = 64;

struct Options {
    int movers = 50;
    // Every fourth mover turns by this many degrees a step.
    float spin = 0.0f;
    uint32_t seed = 12345;
    // Cells of kGridCell along each side of the partition; 0: as many as
    // cover the world.
    int32_t gridCells = 0;
};

struct Mover {
    Vector2D position;  // the shape's centre
    Vector2D velocity;
    float angle = 0.0f;  // degrees
    float spin = 0.0f;
    bool circle = false;
};

struct StaticShape {
    bool circle = false;
    Vector2D a;  // segment start, or the circle's centre
    Vector2D b;
    float radius = 0.0f;
};

struct Scene {
    float side = 0.0f;
    int32_t gridCells = 0;
    std::vector<Mover> movers;
    std::vector<StaticShape> statics;

    explicit Scene(const Options& options) : gridCells(options.gridCells) {
        side = std::sqrt(kAreaPerMover * static_cast<float>(options.movers));
        std::mt19937 random(options.seed);
        std::uniform_real_distribution<float> where(kSize, side - kSize);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (int i = 0; i < options.movers; ++i) {
            Mover m;
            m.position = Vector2D(where(random), where(random));
            const float a = angle(random);
            m.velocity = Vector2D(kSpeed * std::cos(a), kSpeed * std::sin(a));
            m.spin = i % 4 == 3 ? options.spin : 0.0f;
            m.circle = i % 2 == 1;
            movers.push_back(m);
        }
        for (int i = 0; i < options.movers * kStaticsPerMover; ++i) {
            StaticShape s;
            s.circle = i % kStaticsPerMover == kStaticsPerMover - 1;
            s.a = Vector2D(where(random), where(random));
            const float t = angle(random);
            s.b = s.a + Vector2D(kStaticSegmentLength * std::cos(t), kStaticSegmentLength * std::sin(t));
            s.radius = kStaticCircleRadius;
            statics.push_back(s);
        }
    }

    // Moves every mover one step; a mover turns back at the world's edges.
    void Advance() {
        const float low = kSize / 2, high = side - kSize / 2;
        for (Mover& m : movers) {
            m.position += m.velocity;
            m.angle += m.spin;
            if (m.position.x < low || m.position.x > high) m.velocity.x = -m.velocity.x;
            if (m.position.y < low || m.position.y > high) m.velocity.y = -m.velocity.y;
        }
    }
};

// The scene in one collision layer of its own engine: geometry movers that
// collide with everything, the statics registered in a grid of kGridCell.
class SceneLayer {
public:
    explicit SceneLayer(Scene& sceneToStep) : scene(sceneToStep) {
        box = MakeActor(false);
        round = MakeActor(true);
        engine.Clear();
        engine.AddLayer();
        const int32_t side =
            scene.gridCells > 0 ? scene.gridCells * kGridCell - 1 : static_cast<int32_t>(std::ceil(scene.side));
        engine.SetLayerPartition(0, {0, 0}, side, side, kGridCell);
        for (const Mover& m : scene.movers) {
            auto* o = new Collision2D::DynamicObject();
            o->SetCollisionActor(m.circle ? round : box, 0, 0);
            o->SetCollisionType(1);
            for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) o->SetCanCollid(static_cast<uint32_t>(z), 1);
            ids.push_back(engine.AddObject(o, 0, m.position));
            o->SetOldPosition(m.position);
            o->SetOrientation(m.angle);
            o->SetOldOrientation(m.angle);
        }
        int32_t userId = 1;
        for (const StaticShape& s : scene.statics) {
            if (s.circle) {
                auto* shape = new Collision2D::StaticCollisionCircle();
                shape->SetGeometry(Math::Circle2D(s.a, s.radius));
                shape->SetShapeUserId(userId++);
                engine.AddObject(shape, 0, {});
            } else {
                auto* shape = new Collision2D::StaticCollisionLineSegment();
                shape->SetGeometry(Math::LineSegment2D(s.a, s.b));
                shape->SetShapeUserId(userId++);
                engine.AddObject(shape, 0, {});
            }
        }
    }
    ~SceneLayer() {
        engine.Clear();
        Collision2D::CollisionActor::Destroy(box);
        Collision2D::CollisionActor::Destroy(round);
    }
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;

    // Advances the scene and runs one collision step; returns the number of
    // movers with results.
    int Step() {
        scene.Advance();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            engine.SetObjectPosition(ids[i], scene.movers[i].position);
            engine.SetObjectOrientation(ids[i], scene.movers[i].angle);
        }
        engine.Update(1.0f / 60.0f);
        int inContact = 0;
        for (uint32_t id : ids) inContact += engine.ObjectInCollision(id) ? 1 : 0;
        return inContact;
    }

    Collision2D::DynamicObject& Object(std::size_t mover) { return *engine.GetDynamicObject(ids[mover]); }
    Collision2D::CollisionBuffer& Buffer(std::size_t mover) { return *Object(mover).GetCollisionBuffer(); }

    Scene& scene;
    Collision2D::CollisionEngine engine;
    std::vector<uint32_t> ids;

private:
    // A box of four segments, clockwise so that their left normals face
    // outward, or a circle; both centred on the object's origin.
    static Collision2D::CollisionActor* MakeActor(bool circle) {
        auto* actor = new Collision2D::CollisionActor();
        auto* animation = new Collision2D::CollisionAnimation();
        auto* frame = new Collision2D::CollisionFrame();
        const float h = kSize / 2;
        frame->SetBoundingRectangle(Collision2D::VyxRect(h, -h, h, -h), true);
        if (circle) {
            frame->AddCircle({0, 0}, h, 1, true);
        } else {
            frame->AddLineSegment({-h, -h}, {-h, h}, 1, true);
            frame->AddLineSegment({-h, h}, {h, h}, 2, true);
            frame->AddLineSegment({h, h}, {h, -h}, 3, true);
            frame->AddLineSegment({h, -h}, {-h, -h}, 4, true);
        }
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        return actor;
    }

    Collision2D::CollisionActor* box = nullptr;
    Collision2D::CollisionActor* round = nullptr;
};

// FNV-1a over the bytes of values: every result record of a buffer, and
// what else of an object a saved game keeps from the step.
class ResultHash : public Core::Fnv1a64 {
public:
    using Core::Fnv1a64::Add;
    void Add(int32_t v) { Add(&v, sizeof v); }
    void Add(uint32_t v) { Add(&v, sizeof v); }
    void Add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(const Vector2D& v) {
        Add(v.x);
        Add(v.y);
    }

    void Add(const Collision2D::COLLISION_C& record) {
        Add(record.id);
        Add(record.contactPosition);
        Add(record.contactOrientation);
        Add(record.penetrationDistance);
    }
    void Add(const Collision2D::ShapeContact_C& entry) {
        Add(static_cast<const Collision2D::COLLISION_C&>(entry));
        Add(entry.numberOfIntersectedPoints);
        Add(entry.userId);
        const int points = entry.numberOfIntersectedPoints < 0   ? 0
                           : entry.numberOfIntersectedPoints > 4 ? 4
                                                                 : entry.numberOfIntersectedPoints;
        for (int p = 0; p < points; ++p) {
            Add(entry.contactPoint[p]);
            Add(entry.normal[p]);
            Add(entry.myCircleUserId[p]);
            Add(entry.myLineSegmentUserId[p]);
        }
    }
    // Every used record of a buffer, in list order.
    void Add(Collision2D::CollisionBuffer& buffer) {
        for (int k = 0; k < Collision2D::CollisionBuffer::kKindCount; ++k) Add(buffer.used[k]);
        for (int32_t i = 0; i < buffer.GetUsedDGEO_C(); ++i) {
            const Collision2D::DGEO_C& d = *buffer.GetDGEO_C(i);
            Add(static_cast<const Collision2D::COLLISION_C&>(d));
            Add(d.currentLineSegmentsNumber);
            Add(d.currentCirclesNumber);
            for (int32_t k = 0; k < d.currentLineSegmentsNumber; ++k) Add(d.lineSegments[static_cast<std::size_t>(k)]);
            for (int32_t k = 0; k < d.currentCirclesNumber; ++k) Add(d.circles[static_cast<std::size_t>(k)]);
        }
        for (int32_t i = 0; i < buffer.GetUsedCIR_C(); ++i) Add(*buffer.GetCIR_C(i));
        for (int32_t i = 0; i < buffer.GetUsedLNS_C(); ++i) Add(*buffer.GetLNS_C(i));
        for (int32_t i = 0; i < buffer.GetUsedBRECT_C(); ++i) {
            const Collision2D::BRECT_C& r = *buffer.GetBRECT_C(i);
            Add(r.id);
            Add(r.contactPosition);
        }
    }
    // The object's results and the pose its last swept test left.
    void Add(Collision2D::DynamicObject& object) {
        Add(object.collisionBuffer);
        Add(object.subStepEndPosition);
    }
};

}  // namespace collision_scene
