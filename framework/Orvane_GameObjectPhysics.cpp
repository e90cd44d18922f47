// Game objects and the physics engine: the rigid body, its move callbacks,
// the pass-throughs by rigid-body id, and rebinding bodies after a load.
// Every use of the rigid-body id first checks that the body it names still
// carries this object's handle as its user word: ids are reused (freed ids,
// and all ids after the engine is reset).
#include <vector>

#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_ObjectHandle.h"
#include "Physics_Engine.h"

using namespace Physics2D;

namespace Orvane {

namespace {

// Integrator kinds of game objects' bodies: 1 Heun, 2 Runge-Kutta 4, any
// other value (the body's "none" included) Euler.
int32_t IntegratorKind(int32_t integrator) {
    // Only the Heun and Runge-Kutta 4 constants pass through unchanged; any other integer a caller
    // gives falls back to Euler rather than reaching the body as it stands.
    return integrator == RigidBody::Heun || integrator == RigidBody::RungeKutta4 ? integrator : RigidBody::Euler;
}

// The user word holds an object handle narrowed back to int32; the callbacks below do nothing when
// the lookup yields no object.
GameObject* OwnerOf(uintptr_t word) { return ObjectHandles::Lookup<GameObject>(static_cast<int32_t>(word)); }

}  // namespace

// Hands out the engine only when the id is nonzero and the body it names still carries this
// object's handle as its user data. A reused id that now names another object's body yields null,
// so every pass-through below returns false or null instead of acting on that body.
PhysicsEngine* GameObject::OwnPhysics() const {
    if (rigidBodyId_ == 0) return nullptr;
    PhysicsEngine* engine = GetPhysicsEngine();
    const RigidBody* body = engine ? engine->GetRigidBody(rigidBodyId_) : nullptr;
    return body && body->GetUserData() == static_cast<uintptr_t>(handle_) ? engine : nullptr;
}

// Called with the body's user word after it moves, and copies its position and orientation (in
// degrees) onto the owning object.
void GameObject::OnBodyMoved(RigidBody* body, uintptr_t owner) {
    if (GameObject* object = OwnerOf(owner)) {
        object->SetPosition(body->GetPosition());
        object->SetRotationAngle(body->GetOrientationDegrees());
    }
}

// The post-collision counterpart: the same body values go to the owner's old position and old
// angle, not the current ones.
void GameObject::OnBodyMovedBack(RigidBody* body, uintptr_t owner) {
    if (GameObject* object = OwnerOf(owner)) {
        object->SetOldPosition(body->GetPosition());
        object->SetOldRotationAngle(body->GetOrientationDegrees());
    }
}

// The user data must be the handle, since both OwnPhysics and OwnerOf match against it.
void GameObject::InstallBodyCallbacks(RigidBody& body) const {
    body.SetMoveCallback(&OnBodyMoved);
    body.SetPostCollisionMoveCallback(&OnBodyMovedBack);
    body.SetUserData(static_cast<uintptr_t>(handle_));
}

// Refuses when the object already owns a live body, so a second call leaves the first one in
// place. A stale id naming another object's body does not block it. The new body starts at the
// object's current position and rotation.
bool GameObject::AddPhysicalProperties(const MassProperties& properties, int32_t integrator) {
    PhysicsEngine* engine = GetPhysicsEngine();
    if (!engine || OwnPhysics()) return false;
    Core::Ref<RigidBody> body = new (CORE_HERE) RigidBody(properties, IntegratorKind(integrator), &OnBodyMoved,
                                                          &OnBodyMovedBack, static_cast<uintptr_t>(handle_));
    body->SetPosition(position_);
    body->SetOrientation(rotation_);
    rigidBodyId_ = engine->AddRigidBody(body.Get());
    return rigidBodyId_ != 0;
}

// The id is cleared even when the body is not this object's, which drops a stale id. The result is
// true only when a body was actually removed.
bool GameObject::RemovePhysicalProperties() {
    PhysicsEngine* engine = OwnPhysics();
    if (engine) engine->RemoveRigidBody(rigidBodyId_);
    rigidBodyId_ = 0;
    return engine != nullptr;
}

RigidBody* GameObject::GetRigidBody() const {
    PhysicsEngine* engine = OwnPhysics();
    return engine ? engine->GetRigidBody(rigidBodyId_) : nullptr;
}

bool GameObject::SetMassProperties(const MassProperties& properties) {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->SetMassProperties(rigidBodyId_, properties);
}

bool GameObject::GetMassProperties(MassProperties& properties) const {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->GetMassProperties(rigidBodyId_, properties);
}

bool GameObject::GetCenterOfMass(Math::Vector2D& point) const {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->GetRigidBodyCenterOfMass(rigidBodyId_, point);
}

bool GameObject::SetVelocity(const Math::Vector2D& velocity) {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->SetRigidBodyVelocity(rigidBodyId_, velocity);
}

bool GameObject::GetVelocity(Math::Vector2D& velocity) const {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->GetRigidBodyVelocity(rigidBodyId_, velocity);
}

bool GameObject::SetAngularVelocity(float degreesPerSecond) {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->SetRigidBodyAngularVelocity(rigidBodyId_, degreesPerSecond);
}

bool GameObject::GetAngularVelocity(float& degreesPerSecond) const {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->GetRigidBodyAngularVelocity(rigidBodyId_, degreesPerSecond);
}

// Keeps the direction and rescales it: for velocity (3,4) and speed 10, the unit vector (0.6,0.8)
// becomes (6,8).
bool GameObject::SetSpeed(float speed) {
    Math::Vector2D velocity;
    if (!GetVelocity(velocity)) return false;
    velocity.Normalize();
    return SetVelocity(velocity * speed);
}

// Returns 0 both when no body is owned and when the body is at rest.
float GameObject::GetSpeed() const {
    Math::Vector2D velocity;
    return GetVelocity(velocity) ? velocity.Length() : 0.0f;
}

// The speed is read before the direction changes so the magnitude carries over: speed 5 and
// direction (0,2) give velocity (0,5). The OwnPhysics check tells "no body" apart from zero speed,
// which GetSpeed reports alike.
bool GameObject::SetVelocityDirection(const Math::Vector2D& direction) {
    const float speed = GetSpeed();
    if (!OwnPhysics()) return false;
    return SetVelocity(Math::Normalized(direction) * speed);
}

bool GameObject::GetVelocityDirection(Math::Vector2D& direction) const {
    Math::Vector2D velocity;
    if (!GetVelocity(velocity)) return false;
    direction = Math::Normalized(velocity);
    return true;
}

bool GameObject::AddForce(Force* force) {
    Core::Ref<Force> held(force);  // a refused force nobody else holds goes
    PhysicsEngine* engine = OwnPhysics();
    int32_t forceId = 0;
    return engine && engine->AddRigidBodyForce(rigidBodyId_, force, forceId);
}

bool GameObject::RemoveForce(uint32_t forceId) {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->RemoveRigidBodyForce(rigidBodyId_, forceId);
}

bool GameObject::RemoveAllForces() {
    PhysicsEngine* engine = OwnPhysics();
    return engine && engine->RemoveAllRigidBodyForces(rigidBodyId_);
}

// Works in two passes. Every body first loses its owner and gets the standard callbacks. Each held
// object then claims the body its saved id names. Reversing the order would clear every claim just
// made.
void RebindRigidBodyCallbacks(PhysicsEngine& engine, const std::vector<Layer*>& layers) {
    // A loaded body names no owner yet: its moves reach nobody until one of
    // the objects claims it.
    for (const Core::Ref<RigidBody>& body : engine.GetRigidBodies()) {
        if (!body) continue;
        body->SetMoveCallback(&GameObject::OnBodyMoved);
        body->SetPostCollisionMoveCallback(&GameObject::OnBodyMovedBack);
        body->SetUserData(0);
    }
    std::vector<GameObject*> objects;
    for (const Layer* layer : layers) {
        if (!layer) continue;
        layer->GetHeldGameObjects(objects);
        for (GameObject* object : objects) {
            // If two objects saved the same id, the later one in layer order ends up owning the
            // body, because InstallBodyCallbacks overwrites the user data.
            RigidBody* body = object->rigidBodyId_ != 0 ? engine.GetRigidBody(object->rigidBodyId_) : nullptr;
            if (body) object->InstallBodyCallbacks(*body);
        }
    }
}

}  // namespace Orvane
