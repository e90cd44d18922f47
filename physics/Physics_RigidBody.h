#pragma once
// Rigid bodies and their mass properties.
//
// A body keeps its pose as the world position of its centre of mass and an
// orientation in radians; every degree-based interface converts with
// kDegreesToRadians and kRadiansToDegrees. Two integrators advance its
// velocity (vx, vy, w) and its pose (x, y, theta); the body reads both back
// after each step, and its setters write single entries into them. Every
// pose change made by integration or registration is reported through the
// move callback, the post-collision correction through the post-collision
// move callback (or both through the latter when the move callback is unset).
#include <cstdint>

#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Matrix3x3.h"
#include "Math_Vector2D.h"
#include "Physics_Force.h"
#include "Physics_ODESolver.h"
#include "Physics_World.h"

namespace Physics2D {

// Mass, inertia, their inverses (0 for 0) and the centre of mass in the
// body's own frame. A mass of 0 makes a body immovable.
class MassProperties : public Core::Base {
public:
    MassProperties() = default;
    MassProperties(float mass, float inertia, const Math::Vector2D& centre);
    // Copies mass, inertia and centre and recomputes both inverses.
    MassProperties(const MassProperties& other) : MassProperties(other.mass, other.inertia, other.centreOfMass) {}
    // Assignment would have to choose between copying and recomputing the
    // inverses: CopyFrom copies them as given.
    MassProperties& operator=(const MassProperties&) = delete;

    // A copy the script owns.
    void PushToScript(lua_State* state) override;  // "MassProperties"

    // Copies all four floats as given, and the centre.
    void CopyFrom(const MassProperties& other);
    // Set the value and its inverse (0 for 0, else 1 / value).
    void SetMass(float value);
    void SetInertia(float value);
    void SetCenterOfMass(const Math::Vector2D& centre) { centreOfMass = centre; }

    float GetMass() const { return mass; }
    float GetInverseMass() const { return inverseMass; }
    float GetInertia() const { return inertia; }
    float GetInverseInertia() const { return inverseInertia; }
    const Math::Vector2D& GetCenterOfMass() const { return centreOfMass; }

    void Save(Core::File& file) const;
    // Values must be finite and not negative.
    void Load(Core::File& file);

private:
    float mass = 0.0f;
    float inverseMass = 0.0f;
    float inertia = 0.0f;
    float inverseInertia = 0.0f;
    Math::Vector2D centreOfMass;
};

class RigidBody : public Core::Object {
public:
    // Called with the body and its user word.
    using MoveCallback = void (*)(RigidBody* body, uintptr_t userData);
    enum IntegratorKind : int32_t { Euler = 0, Heun = 1, RungeKutta4 = 2, NoIntegrator = 3 };

    // Before Load only: no integrators, no callbacks, zero state.
    RigidBody();
    // Kind 1 Heun, 2 Runge-Kutta 4, 3 none, any other value Euler. Inverses
    // of the mass properties are recomputed.
    RigidBody(const MassProperties& massProperties, int32_t integratorKind, MoveCallback moveCallback,
              MoveCallback postCollisionMoveCallback, uintptr_t userData);
    // A copy with its own user word: mass properties, clones of the forces,
    // pose, velocities, kind and callbacks; no force of the current step;
    // identity matrices. A body of kind 3 gets Euler integrators.
    RigidBody(const RigidBody& source, uintptr_t userData);
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;
    ~RigidBody() override;

    // By handle: a script value of a freed body is a script error.
    void PushToScript(lua_State* state) override;  // "RigidBody"
    // The body's object handle (taken on first use): what outlives the body
    // names it by this.
    int32_t GetHandle() { return handle_.Of(this); }
    void Save(Core::File& file) override;
    // Damaged data fails the file; the body is then safe to destroy.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::RigidBody"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }

    // Advances velocity and pose over h (after the engine's solve), then
    // rebuilds the matrices and reports the move. A body without integrators
    // keeps its velocity and pose.
    virtual void Integrate(float h);
    // Force and torque of this step from the forces, times the world scale.
    void PreStep(float h);
    // rotation, world (body frame to world), inverse and worldCentre from the
    // pose; then the move callback (postCollision false) or the
    // post-collision move callback.
    void RebuildMatrices(bool postCollision);

    // Pose setters write the integrator's state too, rebuild the matrices
    // and run no callback.
    void SetPosition(const Math::Vector2D& point);
    void SetOrientation(float degrees);
    // Adds (x, y, radians) to the pose: the post-collision correction.
    void MovePose(float dx, float dy, float dTheta);
    void SetVelocity(const Math::Vector2D& v);
    void SetAngularVelocity(float degreesPerSecond);

    const MassProperties& GetMassProperties() const { return massProperties; }
    MassProperties& GetMassProperties() { return massProperties; }
    void SetMassProperties(const MassProperties& properties) { massProperties.CopyFrom(properties); }

    uint32_t AddForce(Force* force);
    bool RemoveForce(uint32_t id) { return forces.Remove(id); }
    bool RemoveAllForces() { return forces.RemoveAll(); }
    Forces& GetForces() { return forces; }
    const Forces& GetForces() const { return forces; }

    const Math::Vector2D& GetForce() const { return force; }
    float GetTorque() const { return torque; }
    // Zeroes force and torque (the post-collision pass applies none).
    void ClearForce() {
        force.SetZero();
        torque = 0.0f;
    }
    const Math::Vector2D& GetVelocity() const { return velocity; }
    float GetAngularVelocity() const { return angularVelocity; }  // rad/s
    float GetAngularVelocityDegrees() const { return angularVelocity * kRadiansToDegrees; }
    const Math::Vector2D& GetPosition() const { return position; }
    float GetOrientation() const { return orientation; }  // radians
    float GetOrientationDegrees() const { return orientation * kRadiansToDegrees; }
    const Math::Matrix3x3& GetRotation() const { return rotation; }
    const Math::Matrix3x3& GetWorld() const { return world; }
    const Math::Matrix3x3& GetInverse() const { return inverse; }
    const Math::Vector2D& GetWorldCentre() const { return worldCentre; }
    int32_t GetIntegratorKind() const { return integratorKind; }
    ODESolver* GetVelocityIntegrator() const { return velocityIntegrator.Get(); }
    ODESolver* GetPositionIntegrator() const { return positionIntegrator.Get(); }

    // The solver's three floats (x, y, angular) for this body during a pass.
    float* GetAccumulator() const { return accumulator; }
    void SetAccumulator(float* slot) { accumulator = slot; }

    void SetMoveCallback(MoveCallback callback) { moveCallback = callback; }
    void SetPostCollisionMoveCallback(MoveCallback callback) { postCollisionMoveCallback = callback; }
    MoveCallback GetMoveCallback() const { return moveCallback; }
    MoveCallback GetPostCollisionMoveCallback() const { return postCollisionMoveCallback; }
    // The owner's word (the framework's game object): pointer-sized.
    void SetUserData(uintptr_t data) { userData = data; }
    uintptr_t GetUserData() const { return userData; }

private:
    friend class PhysicsEngine;
    // The matrices and worldCentre from the pose, without a callback.
    void UpdateMatrices();
    void CreateIntegrators(int32_t kind);
    void InstallDerivatives();
    static void VelocityDerivative(float t, const float* in, float* out, RigidBody* body);
    static void PositionDerivative(float t, const float* in, float* out, RigidBody* body);

    Core::Ref<ODESolver> velocityIntegrator;
    Core::Ref<ODESolver> positionIntegrator;
    MassProperties massProperties;
    int32_t integratorKind = Euler;
    Forces forces{this};
    Math::Vector2D force;  // already times the world scale
    float torque = 0.0f;   // already times the world scale
    float* accumulator = nullptr;
    Math::Vector2D velocity;
    float angularVelocity = 0.0f;  // rad/s
    Math::Vector2D position;       // world centre of mass
    float orientation = 0.0f;      // radians
    Math::Matrix3x3 rotation;
    Math::Matrix3x3 world;
    Math::Matrix3x3 inverse;
    Math::Vector2D worldCentre;
    MoveCallback moveCallback = nullptr;
    MoveCallback postCollisionMoveCallback = nullptr;
    uintptr_t userData = 0;

    // The engine's marks: the body's positions in the lists of a pass
    // (checked against the list, so a stale mark is harmless).
    uint32_t stepMark = 0;
    uint32_t contactMark = 0;

    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Physics2D
