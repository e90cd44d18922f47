#pragma once
// Joints: constraints between two rigid bodies that the engine solves.
//
// Per pass the engine calls CountRows (the joint decides how many rows it
// fills), hands the joint its rows (SetRows) and calls FillJacobian. Prepare
// records the joint's body-relative data from the current poses; the engine
// calls it when it takes the joint and when a body is replaced.
//
// Notation of the rows: for body i, c_i is its world centre of mass, R_i its
// rotation, W_i its world matrix and theta_i its orientation in degrees;
// "rotated back" by a body applies the rotation part of its inverse matrix.
// u x v = u.x v.y - u.y v.x. A row's bias is a velocity: with b = beta / h,
// a position error e asks for b e, so the error shrinks by beta each step.
#include <array>
#include <cstdint>

#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Vector2D.h"
#include "Physics_ConstraintSolver.h"

namespace Physics2D {

class RigidBody;

class Joint : public Core::Object {
public:
    enum Kind : int32_t { KindJoint = 0, KindFixed = 5, KindContact = 7 };

    // By handle, as each kind's own push: a script value of a freed joint is
    // a script error.
    void PushToScript(lua_State* state) override;  // "Joint"
    // Pushes the joint by handle under a kind's table.
    void PushAs(lua_State* state, const char* table) { handle_.Push(state, this, table); }
    // kind, maxRows, activeRows, active, errorReduction, the world's
    // bias-only flag, contactFlag, body1, body2.
    void Save(Core::File& file) override;
    // A maxRows other than the class's own fails the file: the class always
    // fills that many rows. The saved bias-only flag is ignored.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::Joint"; }

    // Records body-relative data from the current poses.
    virtual void Prepare() {}
    // Sets the rows of this pass (the base: maxRows).
    virtual void CountRows() { activeRows = maxRows; }
    // Fills the rows given by SetRows.
    virtual void FillJacobian() = 0;

    void SetRows(const RowAccess& access) { rows = access; }
    int32_t GetActiveRows() const { return activeRows; }
    int32_t GetMaxRows() const { return maxRows; }
    int32_t GetKind() const { return kind; }
    bool IsActive() const { return active != 0; }
    void SetActive(bool on) { active = on ? 1 : 0; }
    float GetErrorReduction() const { return errorReduction; }
    void SetErrorReduction(float beta) { errorReduction = beta; }
    RigidBody* GetBody1() const { return body1.Get(); }
    RigidBody* GetBody2() const { return body2.Get(); }
    void SetBodies(RigidBody* first, RigidBody* second) {
        body1 = first;
        body2 = second;
    }

protected:
    friend class PhysicsEngine;

    Joint(int32_t kind, int32_t maxRows, float errorReduction, uint8_t contactFlag)
        : kind(kind), maxRows(maxRows), errorReduction(errorReduction), contactFlag(contactFlag) {}

    // Row r := (j0 .. j5) with its bias, softness and bounds.
    void SetRow(int32_t r, const std::array<float, 6>& j, float bias, float softness, float lower, float upper);
    // Either body is the world's static body.
    bool TouchesStaticBody() const;
    // theta2 - theta1 in degrees.
    float RelativeAngle() const;

    int32_t kind;
    int32_t maxRows;
    int32_t activeRows = 0;
    uint8_t active = 1;
    RowAccess rows;
    float errorReduction;
    uint8_t contactFlag;
    Core::Ref<RigidBody> body1;
    Core::Ref<RigidBody> body2;
    // The engine's mark: the joint's position in the constraints of a pass
    // (checked against the list, so a stale mark is harmless).
    uint32_t constraintMark = 0;

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// Holds an anchor of each body together along an axis and its normal (a
// spring along the axis when stiffness is not 0), and keeps the relative
// angle within +-limit degrees by a third row while it is at a limit.
class JointNail : public Joint {
public:
    JointNail() : Joint(KindJoint, 2, 0.0f, 0) {}

    void PushToScript(lua_State* state) override;  // "JointNail"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::JointNail"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void Prepare() override;
    void CountRows() override;
    void FillJacobian() override;

    // Parameters, in world terms; they take effect at the next Prepare.
    void SetAnchors(const Math::Vector2D& world1, const Math::Vector2D& world2) {
        worldAnchor1 = world1;
        worldAnchor2 = world2;
    }
    void SetAxis(const Math::Vector2D& world) { worldAxis = world; }
    void SetSpring(float k, float d) {
        stiffness = k;
        damping = d;
    }
    void SetLimit(float degrees) { limit = degrees; }

    // Which limit the relative angle is at, with the error in degrees
    // (set by CountRows).
    enum LimitCase : int32_t { NoLimit = 0, LowerLimit = 1, UpperLimit = 2 };
    LimitCase GetLimitCase() const { return limitCase; }
    float GetLimitError() const { return limitError; }

private:
    Math::Vector2D axis, normalAxis, localAxis, worldAxis;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float limit = 0.0f;
    Math::Vector2D localAnchor1, localAnchor2, worldAnchor1, worldAnchor2;
    Math::Vector2D arm1;  // worldAnchor1 - c1 while filling, then the anchor separation
    Math::Vector2D arm2;
    float referenceAngle = 0.0f;
    LimitCase limitCase = NoLimit;
    float limitError = 0.0f;
};

class JointHinge : public JointNail {
public:
    void PushToScript(lua_State* state) override;  // "JointHinge"
    const char* GetClassName() const override { return "Physics2D::JointHinge"; }
};

class JointSpring : public JointNail {
public:
    void PushToScript(lua_State* state) override;  // "JointSpring"
    const char* GetClassName() const override { return "Physics2D::JointSpring"; }
};

// Keeps the relative angle and lets the second body slide along an axis of
// the first.
class JointSlider : public Joint {
public:
    JointSlider() : Joint(KindJoint, 2, 0.0f, 0) {}

    void PushToScript(lua_State* state) override;  // "JointSlider"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::JointSlider"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void Prepare() override;
    void FillJacobian() override;

    void SetAxis(const Math::Vector2D& world) { worldAxis = world; }

private:
    Math::Vector2D localAxis;
    Math::Vector2D worldAxis;  // the perpendicular after filling
    Math::Vector2D localOffset;
    Math::Vector2D centreDelta;
    Math::Vector2D error;
    float referenceAngle = 0.0f;
};

// Keeps the second body's centre and orientation fixed in the first's frame.
class JointFixed : public Joint {
public:
    static constexpr float kFactoryErrorReduction = 0.7f;

    // beta is clamped to [0, 1].
    explicit JointFixed(float beta = kFactoryErrorReduction);

    void PushToScript(lua_State* state) override;  // "JointFixed"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::JointFixed"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void Prepare() override;
    void FillJacobian() override;

private:
    Math::Vector2D localOffset;
    Math::Vector2D centreDelta;
    Math::Vector2D rotatedOffset;
    float referenceAngle = 0.0f;
};

// Drives the relative angular velocity (first body minus second, rad/s)
// to target with a multiplier within +-maximum.
class JointAngularMotor : public Joint {
public:
    JointAngularMotor() : Joint(KindJoint, 1, 0.0f, 0) {}

    void PushToScript(lua_State* state) override;  // "JointAngularMotor"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::JointAngularMotor"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void FillJacobian() override;

    void SetTarget(float radiansPerSecond) { target = radiansPerSecond; }
    void SetMaximum(float value) { maximum = value; }

private:
    float target = 0.0f;
    float maximum = 0.0f;
};

}  // namespace Physics2D
