#pragma once
// Test helpers for the swept collision tests: bodies with one collision
// frame of their own, and a collision step over one grid cell that runs the
// passes of a collision layer in their order (prepare, candidates, pair
// tests, static shapes, post step).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Collision_CollisionId.h"
#include "Collision_DynamicObject.h"

namespace swept_test {

using Collision2D::CollisionActor;
using Collision2D::CollisionAnimation;
using Collision2D::CollisionFrame;
using Collision2D::DynamicObject;
using Collision2D::VyxRect;
using Math::Vector2D;

struct Seg {
    Vector2D a;
    Vector2D b;
    int32_t id;
};

struct Circ {
    Vector2D centre;
    float radius;
    int32_t id;
};

// A dynamic object bound to an actor with one frame holding the given
// shapes (object coordinates); the frame's rectangle bounds the shapes.
class Body {
public:
    Body(const std::vector<Seg>& segments, const std::vector<Circ>& circles, uint8_t type = 1, float thickness = 0.0f,
         VyxRect bounds = VyxRect(0, 0, 0, 0)) {
        auto* animation = new CollisionAnimation();
        auto* frame = new CollisionFrame();
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        bool first = true;
        auto grow = [&](float x0, float y0, float x1, float y1) {
            if (first) {
                bounds = VyxRect(y1, x0, x1, y0);
                first = false;
                return;
            }
            bounds.left = std::min(bounds.left, x0);
            bounds.right = std::max(bounds.right, x1);
            bounds.bottom = std::min(bounds.bottom, y0);
            bounds.top = std::max(bounds.top, y1);
        };
        const bool given = bounds != VyxRect(0, 0, 0, 0);
        for (const Seg& s : segments) {
            frame->AddLineSegment(s.a, s.b, s.id, true);
            if (!given)
                grow(std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y));
        }
        for (const Circ& c : circles) {
            frame->AddCircle(c.centre, c.radius, c.id, true);
            if (!given)
                grow(c.centre.x - c.radius, c.centre.y - c.radius, c.centre.x + c.radius, c.centre.y + c.radius);
        }
        frame->SetBoundingRectangle(bounds, true);
        object.SetCollisionActor(actor, 0, 0);
        object.SetCollisionType(type);
        object.SetCollisionThickness(thickness);
        object.SetCanCollid(0, 1);
    }
    ~Body() { CollisionActor::Destroy(actor); }
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // The pose at the end of the previous step and now.
    void Move(Vector2D from, Vector2D to, float fromDegrees = 0.0f, float toDegrees = 0.0f) {
        object.SetOldPosition(from);
        object.SetPosition(to);
        object.SetOldOrientation(fromDegrees);
        object.SetOrientation(toDegrees);
    }
    void Stay(Vector2D at, float degrees = 0.0f) { Move(at, at, degrees, degrees); }

    Collision2D::CollisionBuffer& Buffer() { return object.collisionBuffer; }
    Collision2D::DGEO_C& Geometry(int index = 0) {
        return object.collisionBuffer.dgeoRecords[static_cast<std::size_t>(index)];
    }

    CollisionActor* actor = new CollisionActor();
    DynamicObject object;
};

// One collision step of a layer whose objects all share one grid cell.
class OneCellLayer {
public:
    explicit OneCellLayer(uint8_t layerIndex = 0) : index(layerIndex) {}

    // Slots count from 1 in the order the objects are added.
    void Add(Body& body) {
        slots.push_back(&body.object);
        body.object.slot = static_cast<int32_t>(slots.size());
    }
    void Add(Collision2D::StaticCollisionCircle& circle) { circles.push_back(&circle); }
    void Add(Collision2D::StaticCollisionLineSegment& segment) { segments.push_back(&segment); }

    void Step() {
        for (DynamicObject* o : slots) o->Prepare();

        std::vector<DynamicObject*> cell;
        for (DynamicObject* o : slots)
            if (o->GetCurrentCollisionFrame()) cell.push_back(o);

        for (std::size_t l = 0; l < cell.size(); ++l) {
            for (std::size_t m = l + 1; m < cell.size(); ++m) {
                DynamicObject* L = cell[l];
                DynamicObject* M = cell[m];
                if (!L->GetCanCollid(M->z) || !VyxRect::Intersects(L->sweptBounds, M->sweptBounds)) continue;
                if (L->moving)
                    L->AddCandidate(M->slot);
                else if (M->moving)
                    M->AddCandidate(L->slot);
                else if (L->updateOnIdle)
                    L->AddCandidate(M->slot);
                else if (M->updateOnIdle)
                    M->AddCandidate(L->slot);
            }
        }

        for (DynamicObject* a : cell) {
            for (int32_t k = 0; k < a->candidateCount; ++k) {
                DynamicObject* b = slots[static_cast<std::size_t>(a->candidates[k] - 1)];
                if (a->collisionType == 0)
                    a->TestBoundingRectanglePair(b, index);
                else if (a->collisionType == 1 && b->collisionType != 0)
                    a->TestGeometryPair(b, index);
                else if (a->collisionType == 1)
                    a->TestBoundingRectanglePair(b, index);
            }
        }

        for (DynamicObject* a : cell) {
            if (!a->moving) continue;
            for (auto* c : circles) c->tested = 0;
            for (auto* s : segments) s->tested = 0;
            for (auto* c : circles) {
                if (c->tested || !a->GetCanCollid(c->z)) continue;
                if (a->collisionType == 1) a->TestStaticCircle(c, index);
                c->tested = 1;
            }
            for (auto* s : segments) {
                if (s->tested || !a->GetCanCollid(s->z)) continue;
                if (a->collisionType == 1) a->TestStaticLineSegment(s, index);
                s->tested = 1;
            }
        }

        for (DynamicObject* o : slots) o->PostStep();
    }

    uint8_t index;
    std::vector<DynamicObject*> slots;
    std::vector<Collision2D::StaticCollisionCircle*> circles;
    std::vector<Collision2D::StaticCollisionLineSegment*> segments;
};

// One step of a one-cell layer of index 0 holding the given bodies (slots in
// argument order) and static shapes.
template <class... Parts>
void StepTogether(Parts&... parts) {
    OneCellLayer layer;
    (layer.Add(parts), ...);
    layer.Step();
}

inline void ExpectPoint(const Vector2D& v, float x, float y, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

// The collision id a result gives for the object in `slot`.
inline int32_t DynamicId(int32_t slot, uint8_t layer, uint8_t z) {
    return static_cast<int32_t>(
        Collision2D::CollisionId::Pack(static_cast<uint32_t>(slot) + Collision2D::kDynamicObjectBase, layer, z));
}

}  // namespace swept_test
