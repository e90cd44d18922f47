/*
 * Implements forces that act on a rigid body for a set time, and the per-body container of id
 * slots that sums them. A force names its body by handle and keeps its point of application in the
 * body's frame. Update uses that to rebuild the world point and lever arm from the body's current
 * pose, then the kind's Evaluate fills evaluatedForce and evaluatedTorque. Forces holds counted
 * references in slots, reuses freed ids from a stack, and adds every live force's result to the
 * caller's sums. Save writes fields in a fixed order, which Load reads back with checked reads
 * that stop at the first failure.
 */
#include "Physics_Force.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Physics_RigidBody.h"
#include "Physics_World.h"

namespace Physics2D {

namespace {
// A saved gravity direction is a unit vector, or one the constructor found
// too short to normalise.
constexpr float kMaxDirectionLength = 1.001f;
}  // namespace

// ------------------------------------------------------------ Force

Force::Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive)
    : position(position), vector(vector), timeToLive(timeToLive) {}

// handle_ is not copied, so the clone gets its own lazy handle.
Force::Force(const Force& other)
    : Core::Object(other),
      position(other.position),
      vector(other.vector),
      time(other.time),
      timeToLive(other.timeToLive) {}

void Force::SetBody(RigidBody* b) {
    body = b ? b->GetHandle() : 0;
    if (b) {
        // localPosition is the world point as seen from the body: for a body moved by (2, 0) and
        // not turned, position (3, 1) gives localPosition (1, 1).
        Math::Matrix3x3::TransformPoint(localPosition, b->GetInverse(), position);
    } else {
        localPosition = position;
    }
}

RigidBody* Force::GetBody() const { return Core::ObjectHandles::Lookup<RigidBody>(body); }

bool Force::Update(float dt) {
    // Time advances before the liveness test. With timeToLive 0.5 and dt 0.25 the force
    // contributes twice, and the second Update returns false because 0.5 > 0.5 fails.
    time += dt;
    if (const RigidBody* b = GetBody()) {
        Math::Matrix3x3::TransformPoint(position, b->GetWorld(), localPosition);
        // Without a body, position and arm keep their last values.
        arm = position - b->GetWorldCentre();
    }
    Evaluate(dt);
    return timeToLive <= 0.0f || timeToLive > time;
}

void Force::Save(Core::File& file) {
    position.Write(file);
    vector.Write(file);
    localPosition.Write(file);
    arm.Write(file);
    file.WriteFloat(time);
    file.WriteFloat(timeToLive);
    evaluatedForce.Write(file);
    file.WriteFloat(evaluatedTorque);
}

// The && chain stops at the first failed read and leaves the later fields as they were. No body is
// read here; Forces::Load restores it.
void Force::Load(Core::File& file) {
    (void)(ReadCoordinate(file, position) && ReadQuantity(file, vector) && ReadCoordinate(file, localPosition) &&
           ReadCoordinate(file, arm) && ReadAmount(file, time) && ReadQuantity(file, timeToLive) &&
           ReadQuantity(file, evaluatedForce) && ReadQuantity(file, evaluatedTorque));
}

void ConstantForce::Evaluate(float) {
    switch (mode) {
        case ForceOnly:
            evaluatedForce = vector;
            evaluatedTorque = 0.0f;
            break;
        case TorqueOnly:
            evaluatedForce.SetZero();
            evaluatedTorque = vector.x;
            break;
        case ForceAndTorque:
            evaluatedForce = vector;
            // This is the 2D cross product of arm and vector: arm (1, 0) and vector (0, 2) give
            // torque 2.
            evaluatedTorque = arm.x * vector.y - arm.y * vector.x;
            break;
        // An unknown mode leaves the previous evaluated values in place.
        default: break;
    }
}

GravityForce::GravityForce(const Math::Vector2D& dir, float magnitude, float timeToLive)
    : Force({}, {}, timeToLive), direction(dir), magnitude(magnitude) {
    direction.Normalize();
}

void GravityForce::Evaluate(float) {
    const RigidBody* b = GetBody();
    if (!b) return;
    const float mass = b->GetMassProperties().GetMass();
    // Scaling by mass gives every body the same acceleration: mass 2, direction (0, -1) and
    // magnitude 9.8 give (0, -19.6).
    evaluatedForce = Math::Vector2D(mass * direction.x * magnitude, mass * direction.y * magnitude);
    evaluatedTorque = 0.0f;
}

void GravityForce::Save(Core::File& file) {
    Force::Save(file);
    direction.Write(file);
    file.WriteFloat(magnitude);
}

void GravityForce::Load(Core::File& file) {
    Force::Load(file);
    if (file.HasFailed() || !ReadQuantity(file, direction) || !ReadQuantity(file, magnitude)) return;
    // A direction is a unit vector (or one too short to normalise).
    if (direction.Length() > kMaxDirectionLength) file.SetFailed();
}

void DragForce::Evaluate(float) {
    const RigidBody* b = GetBody();
    if (!b) return;
    // A velocity of (3, 0) with linear 0.5 gives (-1.5, 0).
    evaluatedForce = -b->GetVelocity() * linear;
    evaluatedTorque = -b->GetAngularVelocityDegrees() * angular;
}

void DragForce::Save(Core::File& file) {
    Force::Save(file);
    file.WriteFloat(linear);
    file.WriteFloat(angular);
}

void DragForce::Load(Core::File& file) {
    Force::Load(file);
    if (!file.HasFailed()) (void)(ReadAmount(file, linear) && ReadAmount(file, angular));
}

// ------------------------------------------------------------ Forces

Forces::~Forces() {
    for (Core::Ref<Force>& f : forces) Release(f.Get());
}

void Forces::Release(Force* f) {
    // Only a force that still points at this owner is detached; a force since given to another
    // body keeps that body.
    if (f && f->GetBody() == owner) f->body = 0;
}

uint32_t Forces::Add(Force* f) {
    // The reference is taken before SetBody. f must not be null, since it is dereferenced.
    Core::Ref<Force> held(f);
    f->SetBody(owner);
    if (!freeSlots.empty()) {
        // The last freed id is used first: removing 1 then 3 makes the next two Adds get 3 then 1.
        const uint32_t id = freeSlots.back();
        forces[id] = held;
        freeSlots.pop_back();
        return id;
    }
    forces.push_back(held);
    return static_cast<uint32_t>(forces.size() - 1);
}

bool Forces::Remove(uint32_t id) {
    if (id >= forces.size() || !forces[id]) return false;
    Release(forces[id].Get());
    // Release runs before the reference is dropped, so the force is detached even if other
    // references keep it alive.
    forces[id].Reset();
    freeSlots.push_back(id);
    return true;
}

bool Forces::RemoveAll() {
    // Remove returns false for empty slots, and that is ignored; the result is true even when
    // there are no forces.
    for (uint32_t id = 0; id < forces.size(); ++id) Remove(id);
    return true;
}

void Forces::Evaluate(float dt, Math::Vector2D& forceSum, float& torqueSum) {
    for (uint32_t id = 0; id < forces.size(); ++id) {
        Force* f = forces[id].Get();
        if (!f) continue;
        // A force that has just expired still adds its final contribution before its slot is
        // freed. Removing inside the loop works because Remove empties a slot without shrinking
        // the vector.
        const bool alive = f->Update(dt);
        forceSum += f->GetEvaluatedForce();
        torqueSum += f->GetEvaluatedTorque();
        if (!alive) Remove(id);
    }
}

void Forces::Save(Core::File& file) {
    WriteIdQueue(file, freeSlots);
    file.WriteInt32(static_cast<int32_t>(forces.size()));
    for (const Core::Ref<Force>& f : forces) file.WriteObject(f.Get());
}

void Forces::Load(Core::File& file) {
    IdQueue ids;
    Core::Vector<Core::Ref<Force>> read;
    // An empty slot is a null object.
    if (!ReadIdQueue(file, ids) || !ReadReferences(file, read, true)) return;
    // Every saved free id must name a slot that loaded as null. Nothing is replaced until the data
    // has passed this check.
    if (!AreFreeIds(ids, 0, read.size(), [&](uint32_t slot) { return !read[slot]; })) {
        file.SetFailed();
        return;
    }
    // The old forces lose this body before the swap drops them.
    for (Core::Ref<Force>& f : forces) Release(f.Get());
    forces.swap(read);
    freeSlots.swap(ids);
    // Loaded forces act on this body again, from the point saved in its
    // frame (a drag force would otherwise repeat its last value for ever).
    for (Core::Ref<Force>& f : forces)
        if (f) f->body = owner->GetHandle();
}

// The registered names are the same strings each class's GetClassName returns.
CORE_REGISTER_CLASS("Physics2D::ConstantForce", []() { return new (CORE_HERE) ConstantForce(); })
CORE_REGISTER_CLASS("Physics2D::GravityForce", []() { return new (CORE_HERE) GravityForce(); })
CORE_REGISTER_CLASS("Physics2D::DragForce", []() { return new (CORE_HERE) DragForce(); })

}  // namespace Physics2D
