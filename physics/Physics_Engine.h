#pragma once
// The physics engine: the 2D rigid-body world of the game.
//
// It holds the registered bodies under 1-based ids (ids of removed bodies
// are reused last-freed first), the user joints, this frame's contacts, one
// constraint solver and a static body of infinite mass that stands in for
// the world wherever a constraint has no second body. The game drives it
// twice a frame:
//
//   Update(dt)               forces, joints and contacts solved for
//                            accelerations; every body integrates over h
//   (the collision step runs; it never calls the engine)
//   PostCollisionUpdate(dt)  the contact-list callback adds this frame's
//                            contacts (AddContact); previous contacts that
//                            share a body with a new one are kept; contacts
//                            and the joints they reach are solved for a
//                            position correction that moves the bodies out
//                            of each other; velocities stay
//
// h is dt lowered to the maximum step; a dt of 0 gives inverse step 0, and
// both passes then skip the solve: bodies integrate over 0 and keep their
// velocities and poses. A dt below kMinimumStep (negative, NaN) counts as 0.
//
// Every operation that takes an id does nothing (false, null, 0) for 0, an
// id above the slot count or an empty slot.
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Math_Vector2D.h"
#include "Physics_ConstraintSolver.h"
#include "Physics_Contact.h"
#include "Physics_Joint.h"
#include "Physics_RigidBody.h"
#include "Physics_Saved.h"
#include "Physics_World.h"

namespace Physics2D {

class PhysicsEngine : public Core::Object {
public:
    // Called once in each PostCollisionUpdate with the engine and the word.
    using ContactListUpdate = void (*)(PhysicsEngine* engine, uintptr_t data);

    // Bounds of contact matching: previous contacts kept in one frame, and
    // for one new contact.
    static constexpr int32_t kMaxKeptContacts = 500;
    static constexpr int32_t kMaxKeptPerContact = 25;
    // The first word of the saved record.
    static constexpr int32_t kSavedTag = 245;

    // Makes the static body (mass 0, inertia 0, centre (0, 0), Euler, no
    // callbacks) and makes it the world's static body.
    PhysicsEngine();
    PhysicsEngine(const PhysicsEngine&) = delete;
    PhysicsEngine& operator=(const PhysicsEngine&) = delete;
    ~PhysicsEngine() override;

    // By handle: a script value of a freed engine (one a load replaced) is a
    // script error.
    void PushToScript(lua_State* state) override;  // "PhysicsEngine"
    void Save(Core::File& file) override;
    // Validates the whole record before it changes the engine or the world
    // settings; a damaged record fails the file and changes nothing. Every
    // setting must lie in the range its setter accepts, the contact-matching
    // bounds within the engine's own; no two bodies may share an integrator
    // or a force, and no drag force may turn its body's velocity over within
    // one step of the maximum length.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::PhysicsEngine"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }

    // ---------------------------------------------------------- settings
    // Solver iterations; any value below 10 (negatives included) gives 10,
    // one above ConstraintSolver::kMaximumIterations is ignored.
    void SetAccuracy(int32_t iterations);
    uint32_t GetAccuracy() const { return solver.iterations; }
    // Ignores values outside kMinimumScale..kMaximumScale (Physics_World.h).
    void SetScale(float scale);
    float GetScale() const { return World::scale; }
    // Ignores values outside kMinimumStep..kLongestStep.
    void SetMaximumSimulationStep(float step);
    float GetMaximumSimulationStep() const { return World::maximumStep; }
    float GetPlusInfinity() const { return World::plusInfinity; }
    float GetMinusInfinity() const { return -World::plusInfinity; }
    float GetSimulationStep() const { return World::step; }
    float GetSimulationInverseStep() const { return World::inverseStep; }
    float GetEpsilon() const { return World::epsilon; }
    RigidBody* GetStaticBody() const { return staticBody.Get(); }
    ConstraintSolver& GetSolver() { return solver; }

    void SetContactListUpdate(ContactListUpdate callback) { contactListUpdate = callback; }
    ContactListUpdate GetContactListUpdate() const { return contactListUpdate; }
    void SetContactListUpdateData(uintptr_t data) { contactListUpdateData = data; }
    uintptr_t GetContactListUpdateData() const { return contactListUpdateData; }

    // ---------------------------------------------------------- bodies
    // Rebuilds the body's matrices (running its move callback) and stores it
    // under the most recently freed id, or a new one. 0 for null.
    uint32_t AddRigidBody(RigidBody* body);
    // Registers a copy of the body with the given user word; 0 when unknown.
    uint32_t CloneRigidBody(uint32_t id, uintptr_t userData);
    // Empties the slot; joints on the body move to the static body and are
    // prepared again; its contacts are dropped.
    bool RemoveRigidBody(uint32_t id);
    RigidBody* GetRigidBody(uint32_t id) const;
    // True when a slot holds the body.
    bool HoldsRigidBody(const RigidBody* body) const;
    // Slot i holds the body of id i + 1 (null for a free id).
    const Core::Vector<Core::Ref<RigidBody>>& GetRigidBodies() const { return bodies; }

    // Copies the four floats as given, and the centre.
    bool SetMassProperties(uint32_t id, const MassProperties& properties);
    bool GetMassProperties(uint32_t id, MassProperties& properties) const;
    bool SetRigidBodyPosition(uint32_t id, const Math::Vector2D& point);
    bool SetRigidBodyOrientation(uint32_t id, float degrees);
    // In world units: the body's velocity is the vector times the scale.
    bool SetRigidBodyVelocity(uint32_t id, const Math::Vector2D& v);
    bool GetRigidBodyVelocity(uint32_t id, Math::Vector2D& v) const;
    bool SetRigidBodyAngularVelocity(uint32_t id, float degreesPerSecond);
    bool GetRigidBodyAngularVelocity(uint32_t id, float& degreesPerSecond) const;
    bool GetRigidBodyCenterOfMass(uint32_t id, Math::Vector2D& point) const;
    bool AddRigidBodyForce(uint32_t id, Force* force, int32_t& forceId);
    bool RemoveRigidBodyForce(uint32_t id, uint32_t forceId);
    bool RemoveAllRigidBodyForces(uint32_t id);

    // ---------------------------------------------------------- constraints
    // Attaches the joint to the bodies of both ids (the static body for an
    // unknown id), rebuilds both bodies' matrices, prepares and appends it.
    // Null, adding nothing, for a null joint or when neither id is known.
    Joint* AddJoint(uint32_t id1, uint32_t id2, Joint* joint);
    void RemoveJoint(Joint* joint);
    // As AddJoint, but an unknown id also zeroes that side's anchor, and no
    // matrices are rebuilt.
    Contact* AddContact(uint32_t id1, uint32_t id2, Contact* contact);
    void RemoveContact(Contact* contact);
    const Core::Vector<Core::Ref<Joint>>& GetJoints() const { return joints; }
    const Core::Vector<Core::Ref<Contact>>& GetContacts() const { return contacts; }

    // ---------------------------------------------------------- steps
    void Update(float dt);
    void PostCollisionUpdate(float dt);
    // Empties the world: bodies (ids restart at 1), joints and contacts. The
    // static body, the callback, the settings and the solver's arrays stay.
    void Reset();

    // Bodies of the last solve, in first-use order (saved with the engine).
    const Core::Vector<Core::Ref<RigidBody>>& GetStepBodies() const { return stepBodies; }
    const IdQueue& GetFreeIds() const { return freeIds; }

private:
    // h and 1/h of a pass.
    static void SetStepLength(float dt);
    // The constraints of each pass.
    void ListNormalConstraints();
    void MatchPreviousContacts();
    void ListPostCollisionConstraints();
    void CollectBodies();
    // Rows of the constraints, forces of the pass (pre-step in the normal
    // pass, none in the post-collision one), accumulator slots; then the
    // solve (skipped when the inverse step is 0).
    void SolveConstraints(bool normalPass);
    // Moves the bodies of the post-collision solve by h^2 times their
    // accumulator and reports the move.
    void ApplyCorrection();
    // Every body of the pass loses its accumulator slot.
    void ReleaseSlots();
    void ClearStepBodies();
    void AddContactBody(RigidBody* body);
    bool HasContactBody(const RigidBody* body) const;

    ContactListUpdate contactListUpdate = nullptr;
    uintptr_t contactListUpdateData = 0;
    Core::Ref<RigidBody> staticBody;
    Core::Vector<Core::Ref<RigidBody>> bodies;
    IdQueue freeIds;
    Core::Vector<Core::Ref<RigidBody>> stepBodies;
    Core::Vector<Core::Ref<Joint>> joints;
    Core::Vector<Core::Ref<Contact>> contacts;
    Core::Vector<Core::Ref<Contact>> previousContacts;
    // The constraints of the current solve; the lists above hold them.
    Core::Vector<Joint*> constraints;
    Core::Vector<RigidBody*> contactBodies;
    Core::Vector<Core::Ref<Contact>> keptContacts;
    ConstraintSolver solver;
    int32_t maxKeptContacts = kMaxKeptContacts;
    int32_t maxKeptPerContact = kMaxKeptPerContact;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Physics2D
