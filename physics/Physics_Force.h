#pragma once
// Forces on rigid bodies and the per-body container of them.
//
// A force acts on one body at a point, for timeToLive seconds (0 or less:
// for ever). Before every physics step the body's pre-step asks its Forces
// for the sum of forces and torques (Forces::Evaluate): each force ages by
// the step, computes its contribution (Evaluate), and is removed after
// contributing once its time has run out.
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Vector2D.h"
#include "Physics_Saved.h"

namespace Physics2D {

class RigidBody;

class Force : public Core::Object {
public:
    Force() = default;
    Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive);
    // Copies position, vector, time and timeToLive; no body; the rest 0.
    Force(const Force& other);
    Force& operator=(const Force&) = delete;

    // By handle, as each kind's own push: a script value of a freed force is
    // a script error.
    void PushToScript(lua_State* state) override;  // "Force"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // Sets evaluatedForce and evaluatedTorque for this step.
    virtual void Evaluate(float dt) = 0;

    // body := the argument; localPosition := the body's inverse matrix
    // applied to position (position itself without a body). The force names
    // its body by handle: once that body is freed, the force has no body.
    void SetBody(RigidBody* body);
    // Ages the force by dt, follows the body's pose (position and arm), then
    // evaluates. True while the force is alive: timeToLive <= 0 or > time.
    bool Update(float dt);

    const Math::Vector2D& GetPosition() const { return position; }
    void SetPosition(const Math::Vector2D& p) { position = p; }
    const Math::Vector2D& GetVector() const { return vector; }
    RigidBody* GetBody() const;
    float GetTime() const { return time; }
    float GetTimeToLive() const { return timeToLive; }
    void SetTimeToLive(float seconds) { timeToLive = seconds; }
    const Math::Vector2D& GetEvaluatedForce() const { return evaluatedForce; }
    float GetEvaluatedTorque() const { return evaluatedTorque; }

protected:
    friend class Forces;

    // Pushes the force by handle under a kind's table.
    void PushAs(lua_State* state, const char* table) { handle_.Push(state, this, table); }

    Math::Vector2D position;       // world point of application
    Math::Vector2D vector;         // a constant force's vector
    int32_t body = 0;              // the body's handle (not counted)
    Math::Vector2D localPosition;  // position in the body's frame
    Math::Vector2D arm;            // position - the body's world centre of mass
    float time = 0.0f;             // seconds since creation
    float timeToLive = 0.0f;
    Math::Vector2D evaluatedForce;
    float evaluatedTorque = 0.0f;

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// Mode 0: the vector as a force. Mode 1: a pure torque of vector.x. Mode 2:
// the vector as a force and its torque about the centre of mass. The mode is
// not saved: a loaded force acts in mode 0.
class ConstantForce : public Force {
public:
    enum Mode : int32_t { ForceOnly = 0, TorqueOnly = 1, ForceAndTorque = 2 };

    ConstantForce() = default;
    ConstantForce(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive, int32_t mode)
        : Force(position, vector, timeToLive), mode(mode) {}

    void PushToScript(lua_State* state) override;  // "ConstantForce"
    Core::Object* Clone() const override { return new (CORE_HERE) ConstantForce(*this); }
    const char* GetClassName() const override { return "Physics2D::ConstantForce"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void Evaluate(float dt) override;

private:
    int32_t mode = ForceOnly;
};

// mass x direction x magnitude (direction normalised).
class GravityForce : public Force {
public:
    GravityForce() = default;
    GravityForce(const Math::Vector2D& direction, float magnitude, float timeToLive);

    void PushToScript(lua_State* state) override;  // "GravityForce"
    Core::Object* Clone() const override { return new (CORE_HERE) GravityForce(*this); }
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::GravityForce"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void Evaluate(float dt) override;

private:
    Math::Vector2D direction{0.0f, -1.0f};
    float magnitude = 9.8f;
};

// -velocity x linear, and -(angular velocity in degrees/s) x angular.
class DragForce : public Force {
public:
    DragForce() = default;
    DragForce(float linear, float angular, float timeToLive)
        : Force({}, {}, timeToLive), linear(linear), angular(angular) {}

    void PushToScript(lua_State* state) override;  // "DragForce"
    Core::Object* Clone() const override { return new (CORE_HERE) DragForce(*this); }
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::DragForce"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    void Evaluate(float dt) override;

    float GetLinear() const { return linear; }
    float GetAngular() const { return angular; }

private:
    float linear = 0.0f;
    float angular = 0.0f;
};

// The forces of one body: slot i holds the force with id i (0-based); a
// removed force leaves an empty slot whose id is reused last-freed first.
class Forces : public Core::Base {
public:
    explicit Forces(RigidBody* owner) : owner(owner) {}
    Forces(const Forces&) = delete;
    Forces& operator=(const Forces&) = delete;
    // Forces still pointing at the owner lose their body.
    ~Forces() override;

    // By handle (no table lists the class's methods).
    void PushToScript(lua_State* state) override;  // "Forces"

    // Gives the force the owner as its body and stores it; returns its id.
    uint32_t Add(Force* force);
    // False for an id beyond the slots or naming an empty slot.
    bool Remove(uint32_t id);
    bool RemoveAll();
    // Adds every force's contribution of this step to the two sums (in id
    // order) and removes the forces whose time has run out.
    void Evaluate(float dt, Math::Vector2D& forceSum, float& torqueSum);

    Force* Get(uint32_t id) const { return id < forces.size() ? forces[id].Get() : nullptr; }
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(forces.size()); }

    // Free ids, then the slots (null objects for empty ones).
    void Save(Core::File& file);
    // Replaces the contents; damaged data fails the file and leaves them empty.
    void Load(Core::File& file);

private:
    void Release(Force* force);

    Core::Vector<Core::Ref<Force>> forces;
    IdQueue freeSlots;
    RigidBody* owner;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Physics2D
