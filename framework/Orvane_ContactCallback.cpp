// The contact callback: once a frame, inside the physics engine's
// post-collision step, every rigid body's owner turns its collision results
// of this frame into contacts.
//
// Per body slot, in order, with A its owner and R A's results:
//   1. per geometry result G (another object B): first reference G's
//      "contactPosition"; second reference B's position, or the
//      "contactPosition" of the last of B's geometry results that names A;
//      per segment sub-result, then circle sub-result, per point: a contact
//      of both bodies (B's body left out when the hook sets one-way);
//   2. per static segment result, then 3. per static circle result, per
//      point: a contact against the world, referenced at the result's
//      "contactPosition" and (0, 0).
// Every point asks GetContactProperties first (restitution 0.3, friction
// 0.5, one-way cleared), which may refuse it.
//
// The points are read before any hook runs, and A, B and their bodies are
// looked up again for each point: a hook may remove objects, bodies or
// collision objects. A B that is gone is skipped, and a record's point
// count is taken as 0 to 4.
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Game.h"
#include "Orvane_GameObject.h"
#include "Orvane_ObjectHandle.h"
#include "Physics_Engine.h"

namespace Orvane {

namespace {

bool g_oneWayCollision = false;

// One point to become a contact.
struct ContactPoint {
    Math::Vector2D point;
    Math::Vector2D normal;
    Math::Vector2D reference1;
    Math::Vector2D reference2;
    float penetration = 0.0f;
    int32_t other = 0;  // B's handle; 0 for static geometry
};

void AddPoints(const Collision2D::ShapeContact_C& record, const Math::Vector2D& reference1,
               const Math::Vector2D& reference2, int32_t other, std::vector<ContactPoint>& points) {
    const int32_t count = CollisionData::PointCount(record);
    for (int32_t j = 0; j < count; ++j) {
        points.push_back(
            {record.contactPoint[j], record.normal[j], reference1, reference2, record.penetrationDistance, other});
    }
}

// A's points in the order they become contacts.
void GatherPoints(const GameObject& a, std::vector<ContactPoint>& points) {
    const CollisionData results = a.GetCollisionData();
    for (int32_t i = 0; i < results.GetCount(true); ++i) {
        const Collision2D::DGEO_C& g = *results.GetGeometryEntry(i);
        const GameObject* b = ObjectHandles::Lookup<GameObject>(g.otherUserId);
        if (!b) continue;
        Math::Vector2D reference2 = b->GetPosition();
        const CollisionData theirs = b->GetCollisionData();
        for (int32_t k = 0; k < theirs.GetCount(true); ++k) {
            const Collision2D::DGEO_C& h = *theirs.GetGeometryEntry(k);
            if (h.otherUserId == a.GetHandle()) reference2 = h.contactPosition;
        }
        const int32_t segments = CollisionData::UsedLineSegments(g);
        for (int32_t k = 0; k < segments; ++k) {
            AddPoints(g.lineSegments[static_cast<std::size_t>(k)], g.contactPosition, reference2, b->GetHandle(),
                      points);
        }
        const int32_t circles = CollisionData::UsedCircles(g);
        for (int32_t k = 0; k < circles; ++k) {
            AddPoints(g.circles[static_cast<std::size_t>(k)], g.contactPosition, reference2, b->GetHandle(), points);
        }
    }
    for (int32_t i = 0; i < results.GetLineSegmentCount(); ++i) {
        const Collision2D::LNS_C& s = *results.GetLineSegmentEntry(i);
        AddPoints(s, s.contactPosition, Math::Vector2D(), 0, points);
    }
    for (int32_t i = 0; i < results.GetCircleCount(); ++i) {
        const Collision2D::CIR_C& s = *results.GetCircleEntry(i);
        AddPoints(s, s.contactPosition, Math::Vector2D(), 0, points);
    }
}

// The id of the object's body while the object still owns one; else 0.
uint32_t BodyId(const GameObject* object) { return object && object->GetRigidBody() ? object->GetPhysicsId() : 0; }

}  // namespace

void Game::SetOneWayCollision(bool oneWay) { g_oneWayCollision = oneWay; }
bool Game::GetOneWayCollision() { return g_oneWayCollision; }

void Game::ContactCallback(Physics2D::PhysicsEngine* engine, uintptr_t game) {
    if (engine && game) reinterpret_cast<Game*>(game)->MakeContacts(*engine);
}

void Game::MakeContacts(Physics2D::PhysicsEngine& engine) {
    std::vector<ContactPoint> points;
    // Hooks may add bodies: the slots are walked by index.
    for (std::size_t slot = 0; slot < engine.GetRigidBodies().size(); ++slot) {
        const Core::Ref<Physics2D::RigidBody> body = engine.GetRigidBodies()[slot];
        if (!body) continue;
        const Core::Ref<GameObject> a = ObjectHandles::Lookup<GameObject>(static_cast<int32_t>(body->GetUserData()));
        if (!a || a->GetRigidBody() != body.Get()) continue;
        points.clear();
        GatherPoints(*a, points);
        for (const ContactPoint& p : points) {
            if (BodyId(a.Get()) == 0) break;
            const Core::Ref<GameObject> b = p.other ? ObjectHandles::Lookup<GameObject>(p.other) : nullptr;
            if (p.other && !b) continue;
            float restitution = 0.3f;
            float friction = 0.5f;
            g_oneWayCollision = false;
            if (!GetContactProperties(a.Get(), b.Get(), &restitution, &friction)) continue;
            const uint32_t first = BodyId(a.Get());
            if (first == 0) break;
            const bool twoBodies = p.other != 0;
            const uint32_t second = twoBodies && !g_oneWayCollision ? BodyId(b.Get()) : 0;
            engine.AddContact(first, second,
                              new (CORE_HERE)
                                  Physics2D::Contact(p.point, p.normal, p.reference1, p.reference2, p.penetration,
                                                     restitution, friction, twoBodies ? 1 : 0));
        }
    }
}

}  // namespace Orvane
