#include "Physics_Engine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"

namespace Physics2D {

namespace {

// Position of an element in a list of a pass, recorded in the element and
// checked against the list (stale marks from other passes are harmless).
template <class List, class T>
bool IsMarked(const List& list, uint32_t mark, const T* element) {
    return mark < list.size() && list[mark] == element;
}

// Drops every entry of `list` for which drop(entry) holds, keeping the order.
template <class List, class Drop>
void EraseWhere(List& list, Drop drop) {
    list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
}

// Engines alive, oldest first. The world's static body is the newest one's;
// when that engine goes, the next newest one's takes its place (an engine
// made to load a saved game, and dropped because the record was damaged,
// leaves the running engine's in place).
std::vector<PhysicsEngine*>& LiveEngines() {
    static std::vector<PhysicsEngine*> engines;
    return engines;
}

}  // namespace

PhysicsEngine::PhysicsEngine() {
    World::plusInfinity = FLT_MAX;
    staticBody =
        new (CORE_HERE) RigidBody(MassProperties(0.0f, 0.0f, Math::Vector2D()), RigidBody::Euler, nullptr, nullptr, 0);
    // Its matrices are those of every later rebuild (no callback runs).
    staticBody->RebuildMatrices(false);
    World::staticBody = staticBody.Get();
    LiveEngines().push_back(this);
}

PhysicsEngine::~PhysicsEngine() {
    ReleaseSlots();
    std::vector<PhysicsEngine*>& live = LiveEngines();
    live.erase(std::find(live.begin(), live.end(), this));
    if (World::staticBody == staticBody.Get())
        World::staticBody = live.empty() ? nullptr : live.back()->staticBody.Get();
}

// ------------------------------------------------------------ settings

void PhysicsEngine::SetAccuracy(int32_t iterations) { ConstraintSolver::IterationsFor(iterations, solver.iterations); }

void PhysicsEngine::SetScale(float scale) {
    if (IsUsableScale(scale)) World::scale = scale;
}

void PhysicsEngine::SetMaximumSimulationStep(float step) {
    if (IsUsableMaximumStep(step)) World::maximumStep = step;
}

// ------------------------------------------------------------ bodies

RigidBody* PhysicsEngine::GetRigidBody(uint32_t id) const {
    return id == 0 || id > bodies.size() ? nullptr : bodies[id - 1].Get();
}

uint32_t PhysicsEngine::AddRigidBody(RigidBody* body) {
    if (!body) return 0;
    Core::Ref<RigidBody> held(body);
    body->RebuildMatrices(false);
    if (!freeIds.empty()) {
        const uint32_t id = freeIds.back();
        bodies[id - 1] = held;
        freeIds.pop_back();
        return id;
    }
    bodies.push_back(held);
    return static_cast<uint32_t>(bodies.size());
}

bool PhysicsEngine::HoldsRigidBody(const RigidBody* body) const {
    return body && std::any_of(bodies.begin(), bodies.end(),
                               [body](const Core::Ref<RigidBody>& held) { return held.Get() == body; });
}

uint32_t PhysicsEngine::CloneRigidBody(uint32_t id, uintptr_t userData) {
    const RigidBody* source = GetRigidBody(id);
    return source ? AddRigidBody(new (CORE_HERE) RigidBody(*source, userData)) : 0;
}

bool PhysicsEngine::RemoveRigidBody(uint32_t id) {
    Core::Ref<RigidBody> body(GetRigidBody(id));
    if (!body) return false;
    bodies[id - 1].Reset();
    for (Core::Ref<Joint>& joint : joints) {
        const bool first = joint->GetBody1() == body.Get();
        const bool second = joint->GetBody2() == body.Get();
        if (!first && !second) continue;
        joint->SetBodies(first ? staticBody.Get() : joint->GetBody1(), second ? staticBody.Get() : joint->GetBody2());
        joint->Prepare();
    }
    EraseWhere(contacts,
               [&](const Core::Ref<Contact>& c) { return c->GetBody1() == body.Get() || c->GetBody2() == body.Get(); });
    freeIds.push_back(id);
    return true;
}

bool PhysicsEngine::SetMassProperties(uint32_t id, const MassProperties& properties) {
    RigidBody* body = GetRigidBody(id);
    if (body) body->SetMassProperties(properties);
    return body != nullptr;
}

bool PhysicsEngine::GetMassProperties(uint32_t id, MassProperties& properties) const {
    const RigidBody* body = GetRigidBody(id);
    if (body) properties.CopyFrom(body->GetMassProperties());
    return body != nullptr;
}

bool PhysicsEngine::SetRigidBodyPosition(uint32_t id, const Math::Vector2D& point) {
    RigidBody* body = GetRigidBody(id);
    if (body) body->SetPosition(point);
    return body != nullptr;
}

bool PhysicsEngine::SetRigidBodyOrientation(uint32_t id, float degrees) {
    RigidBody* body = GetRigidBody(id);
    if (body) body->SetOrientation(degrees);
    return body != nullptr;
}

bool PhysicsEngine::SetRigidBodyVelocity(uint32_t id, const Math::Vector2D& v) {
    RigidBody* body = GetRigidBody(id);
    if (body) body->SetVelocity(v * World::scale);
    return body != nullptr;
}

bool PhysicsEngine::GetRigidBodyVelocity(uint32_t id, Math::Vector2D& v) const {
    const RigidBody* body = GetRigidBody(id);
    if (body) v = body->GetVelocity() / World::scale;
    return body != nullptr;
}

bool PhysicsEngine::SetRigidBodyAngularVelocity(uint32_t id, float degreesPerSecond) {
    RigidBody* body = GetRigidBody(id);
    if (body) body->SetAngularVelocity(degreesPerSecond);
    return body != nullptr;
}

bool PhysicsEngine::GetRigidBodyAngularVelocity(uint32_t id, float& degreesPerSecond) const {
    const RigidBody* body = GetRigidBody(id);
    if (body) degreesPerSecond = body->GetAngularVelocityDegrees();
    return body != nullptr;
}

bool PhysicsEngine::GetRigidBodyCenterOfMass(uint32_t id, Math::Vector2D& point) const {
    const RigidBody* body = GetRigidBody(id);
    if (body) point = body->GetWorldCentre();
    return body != nullptr;
}

bool PhysicsEngine::AddRigidBodyForce(uint32_t id, Force* force, int32_t& forceId) {
    Core::Ref<Force> held(force);  // a refused force nobody holds goes
    RigidBody* body = GetRigidBody(id);
    if (!body || !force) return false;
    forceId = static_cast<int32_t>(body->AddForce(force));
    return true;
}

bool PhysicsEngine::RemoveRigidBodyForce(uint32_t id, uint32_t forceId) {
    RigidBody* body = GetRigidBody(id);
    return body && body->RemoveForce(forceId);
}

bool PhysicsEngine::RemoveAllRigidBodyForces(uint32_t id) {
    RigidBody* body = GetRigidBody(id);
    return body && body->RemoveAllForces();
}

// ------------------------------------------------------------ constraints

Joint* PhysicsEngine::AddJoint(uint32_t id1, uint32_t id2, Joint* joint) {
    Core::Ref<Joint> held(joint);  // a refused joint nobody holds goes
    RigidBody* first = GetRigidBody(id1);
    RigidBody* second = GetRigidBody(id2);
    if (!joint || (!first && !second)) return nullptr;
    joint->SetBodies(first ? first : staticBody.Get(), second ? second : staticBody.Get());
    joint->GetBody1()->RebuildMatrices(false);
    joint->GetBody2()->RebuildMatrices(false);
    joint->Prepare();
    joints.push_back(held);
    return joint;
}

void PhysicsEngine::RemoveJoint(Joint* joint) {
    for (auto it = joints.begin(); it != joints.end(); ++it) {
        if (it->Get() == joint) {
            joints.erase(it);
            return;
        }
    }
}

Contact* PhysicsEngine::AddContact(uint32_t id1, uint32_t id2, Contact* contact) {
    Core::Ref<Contact> held(contact);  // a refused contact nobody holds goes
    RigidBody* first = GetRigidBody(id1);
    RigidBody* second = GetRigidBody(id2);
    if (!contact || (!first && !second)) return nullptr;
    if (!first) contact->SetAnchor1(Math::Vector2D());
    if (!second) contact->SetAnchor2(Math::Vector2D());
    contact->SetBodies(first ? first : staticBody.Get(), second ? second : staticBody.Get());
    contact->Prepare();
    contacts.push_back(held);
    return contact;
}

void PhysicsEngine::RemoveContact(Contact* contact) {
    EraseWhere(contacts, [&](const Core::Ref<Contact>& c) { return c.Get() == contact; });
}

// ------------------------------------------------------------ steps

void PhysicsEngine::SetStepLength(float dt) {
    // (NaN fails the first test.)
    World::step = !(dt >= kMinimumStep) ? 0.0f : (dt > World::maximumStep ? World::maximumStep : dt);
    World::inverseStep = World::step == 0.0f ? 0.0f : 1.0f / World::step;
}

void PhysicsEngine::Update(float dt) {
    SetStepLength(dt);
    ListNormalConstraints();
    CollectBodies();
    SolveConstraints(true);
    for (Core::Ref<RigidBody>& body : bodies)
        if (body) body->Integrate(World::step);
    ClearStepBodies();
    constraints.clear();
}

void PhysicsEngine::PostCollisionUpdate(float dt) {
    SetStepLength(dt);
    solver.SetBiasOnly(1);
    previousContacts.clear();
    previousContacts.swap(contacts);
    if (contactListUpdate) contactListUpdate(this, contactListUpdateData);
    MatchPreviousContacts();
    ListPostCollisionConstraints();
    CollectBodies();
    SolveConstraints(false);
    ApplyCorrection();
    ReleaseSlots();
    for (Core::Ref<Contact>& contact : contacts) {
        contact->Prepare();
        contact->SetPenetration(contact->RecomputePenetration());
    }
    constraints.clear();
    solver.SetBiasOnly(0);
}

void PhysicsEngine::ListNormalConstraints() {
    constraints.clear();
    for (Core::Ref<Joint>& joint : joints)
        if (joint->IsActive()) constraints.push_back(joint.Get());
    for (Core::Ref<Contact>& contact : contacts)
        if (contact->IsActive()) constraints.push_back(contact.Get());
}

// A previous contact is kept for a new one when it shares the new one's
// first body or its second body, that body not being the static body.
void PhysicsEngine::MatchPreviousContacts() {
    keptContacts.clear();
    const RigidBody* world = staticBody.Get();
    int32_t kept = 0;
    const std::size_t newCount = contacts.size();
    for (std::size_t n = 0; n < newCount && kept < maxKeptContacts; ++n) {
        const RigidBody* first = contacts[n]->GetBody1();
        const RigidBody* second = contacts[n]->GetBody2();
        int32_t keptHere = 0;
        for (std::size_t p = 0; p < previousContacts.size() && keptHere < maxKeptPerContact; ++p) {
            Core::Ref<Contact>& previous = previousContacts[p];
            if (!previous) continue;  // kept already
            if ((previous->GetBody1() == first && first != world) ||
                (previous->GetBody2() == second && second != world)) {
                previous->Prepare();
                keptContacts.push_back(std::move(previous));
                ++kept;
                ++keptHere;
            }
        }
    }
    for (Core::Ref<Contact>& contact : keptContacts) contacts.push_back(contact);
    keptContacts.clear();
    previousContacts.clear();
}

bool PhysicsEngine::HasContactBody(const RigidBody* body) const {
    return IsMarked(contactBodies, body->contactMark, body);
}

void PhysicsEngine::AddContactBody(RigidBody* body) {
    body->contactMark = static_cast<uint32_t>(contactBodies.size());
    contactBodies.push_back(body);
}

// The active contacts, then every active joint that reaches their bodies,
// directly or through other such joints, in the order of the joint list's
// walk (which starts again whenever a joint brings in a new body). The
// static body counts as a body: a contact with the world pulls in every
// joint attached to the world.
void PhysicsEngine::ListPostCollisionConstraints() {
    constraints.clear();
    contactBodies.clear();
    auto addConstraint = [&](Joint* joint) {
        joint->constraintMark = static_cast<uint32_t>(constraints.size());
        constraints.push_back(joint);
    };
    for (Core::Ref<Contact>& contact : contacts) {
        if (!contact->IsActive()) continue;
        if (!HasContactBody(contact->GetBody1())) AddContactBody(contact->GetBody1());
        if (!HasContactBody(contact->GetBody2())) AddContactBody(contact->GetBody2());
        addConstraint(contact.Get());
    }
    for (std::size_t j = 0; j < joints.size(); ++j) {
        Joint* joint = joints[j].Get();
        if (!joint->IsActive() || IsMarked(constraints, joint->constraintMark, joint)) continue;
        RigidBody* first = joint->GetBody1();
        RigidBody* second = joint->GetBody2();
        const bool hasFirst = HasContactBody(first);
        const bool hasSecond = HasContactBody(second);
        if (!hasFirst && !hasSecond) continue;
        addConstraint(joint);
        if (!hasFirst || !hasSecond) {
            AddContactBody(hasFirst ? second : first);
            j = static_cast<std::size_t>(-1);  // walk again from the first joint
        }
    }
}

void PhysicsEngine::CollectBodies() {
    ClearStepBodies();
    auto has = [&](const RigidBody* body) { return IsMarked(stepBodies, body->stepMark, body); };
    auto add = [&](RigidBody* body) {
        body->stepMark = static_cast<uint32_t>(stepBodies.size());
        stepBodies.emplace_back(body);
    };
    for (Joint* constraint : constraints) {
        RigidBody* first = constraint->GetBody1();
        RigidBody* second = constraint->GetBody2();
        // Both are looked up first: a constraint on one body adds it twice.
        const bool hasFirst = has(first);
        const bool hasSecond = has(second);
        if (!hasFirst) add(first);
        if (!hasSecond) add(second);
    }
}

void PhysicsEngine::SolveConstraints(bool normalPass) {
    uint32_t rows = 0;
    for (Joint* constraint : constraints) {
        constraint->CountRows();
        rows += static_cast<uint32_t>(constraint->GetActiveRows());
    }
    solver.Resize(rows, static_cast<uint32_t>(stepBodies.size()));
    for (Core::Ref<RigidBody>& body : bodies) {
        if (!body) continue;
        if (normalPass) {
            body->PreStep(World::step);
        } else {
            body->ClearForce();
        }
    }
    uint32_t first = 0;
    for (Joint* constraint : constraints) {
        const int32_t count = constraint->GetActiveRows();
        if (count <= 0) continue;
        const RowAccess access = solver.RowsFrom(first);
        for (int32_t r = 0; r < count; ++r) {
            access.records[r].body1 = constraint->GetBody1();
            access.records[r].body2 = constraint->GetBody2();
        }
        constraint->SetRows(access);
        constraint->FillJacobian();
        // Dependent rows were set relative to the constraint's own rows.
        for (int32_t r = 0; r < count; ++r) {
            int32_t& dependent = access.records[r].dependent;
            dependent = dependent >= 0 && dependent < count ? dependent + static_cast<int32_t>(first) : -1;
        }
        first += static_cast<uint32_t>(count);
    }
    for (uint32_t k = 0; k < stepBodies.size(); ++k) stepBodies[k]->SetAccumulator(solver.GetAccumulator(k));
    if (World::inverseStep != 0.0f) solver.Solve();
}

void PhysicsEngine::ApplyCorrection() {
    const float hh = World::step * World::step;
    for (Core::Ref<RigidBody>& body : stepBodies) {
        const float* a = body->GetAccumulator();
        if (!a) continue;  // a body listed twice moves once
        body->MovePose(hh * a[0], hh * a[1], hh * a[2]);
        body->SetAccumulator(nullptr);
        body->RebuildMatrices(true);
    }
}

void PhysicsEngine::ReleaseSlots() {
    for (Core::Ref<RigidBody>& body : stepBodies) body->SetAccumulator(nullptr);
}

void PhysicsEngine::ClearStepBodies() {
    ReleaseSlots();
    stepBodies.clear();
}

void PhysicsEngine::Reset() {
    ReleaseSlots();
    bodies.clear();
    freeIds.clear();
    stepBodies.clear();
    joints.clear();
    contacts.clear();
    contactBodies.clear();
    keptContacts.clear();
    previousContacts.clear();
    constraints.clear();
    solver.ReleaseBodies();
}

// ------------------------------------------------------------ saved form

void PhysicsEngine::Save(Core::File& file) {
    file.WriteInt32(kSavedTag);
    file.WriteObject(staticBody.Get());
    WriteIdQueue(file, freeIds);
    file.WriteInt32(static_cast<int32_t>(bodies.size()));
    for (const Core::Ref<RigidBody>& body : bodies) file.WriteObject(body.Get());
    file.WriteInt32(static_cast<int32_t>(stepBodies.size()));
    for (const Core::Ref<RigidBody>& body : stepBodies) file.WriteObject(body.Get());
    file.WriteInt32(static_cast<int32_t>(joints.size()));
    for (const Core::Ref<Joint>& joint : joints) file.WriteObject(joint.Get());
    solver.Save(file);
    file.WriteInt32(maxKeptContacts);
    file.WriteInt32(maxKeptPerContact);
    for (float v :
         {World::plusInfinity, World::step, World::inverseStep, World::maximumStep, World::scale, World::epsilon})
        file.WriteFloat(v);
}

namespace {

// The world settings of a saved engine.
struct SavedWorld {
    float plusInfinity, step, inverseStep, maximumStep, scale, epsilon;

    // The ranges of the setters; the step and its inverse as a pass leaves
    // them (0, or a step the setters allow).
    bool Read(Core::File& file) {
        for (float* v : {&plusInfinity, &step, &inverseStep, &maximumStep, &scale, &epsilon})
            if (!ReadFinite(file, *v)) return false;
        const bool usable = plusInfinity > 0.0f && IsUsableMaximumStep(maximumStep) && IsUsableScale(scale) &&
                            epsilon >= 0.0f && (step == 0.0f || (step >= kMinimumStep && step <= kLongestStep)) &&
                            inverseStep >= 0.0f && inverseStep <= 1.0f / kMinimumStep;
        if (!usable) file.SetFailed();
        return usable;
    }
    void Apply() const {
        World::plusInfinity = plusInfinity;
        World::step = step;
        World::inverseStep = inverseStep;
        World::maximumStep = maximumStep;
        World::scale = scale;
        World::epsilon = epsilon;
    }
};

// No object is listed twice (null entries aside): a body in two slots is
// stepped twice a frame and outlives the removal of one of its ids; a joint
// listed twice is solved twice and outlives its removal, which takes one
// entry out.
template <class T>
bool AreListedOnce(const Core::Vector<Core::Ref<T>>& list) {
    std::unordered_set<const T*> seen;
    for (const Core::Ref<T>& entry : list)
        if (entry && !seen.insert(entry.Get()).second) return false;
    return true;
}

// Whether a list holds the body. The static body is the world: in a slot
// it would be stepped like any other body, and the world would move.
bool NamesBody(const Core::Vector<Core::Ref<RigidBody>>& list, const RigidBody* body) {
    for (const Core::Ref<RigidBody>& entry : list)
        if (entry && entry.Get() == body) return true;
    return false;
}

// Contact matching keeps at most the engine's own bounds.
bool AreUsableKeptBounds(int32_t kept, int32_t keptPerContact) {
    return kept >= 0 && kept <= PhysicsEngine::kMaxKeptContacts && keptPerContact >= 0 &&
           keptPerContact <= PhysicsEngine::kMaxKeptPerContact;
}

// A drag force takes linear x scale x inverse mass of its body's velocity
// away per second (angular x degrees per radian x scale x inverse inertia of
// its spin). One that takes more than the whole within a step of the maximum
// length turns it over, and each step then grows it.
bool IsSteadyDrag(const Force& force, const RigidBody& body, float scale, float maximumStep) {
    const auto* drag = dynamic_cast<const DragForce*>(&force);
    if (!drag) return true;
    const MassProperties& m = body.GetMassProperties();
    return drag->GetLinear() * scale * m.GetInverseMass() * maximumStep <= 1.0f &&
           drag->GetAngular() * kRadiansToDegrees * scale * m.GetInverseInertia() * maximumStep <= 1.0f;
}

// Every body of a record has integrators and forces of its own: a body
// removed later would free what another still steps (an integrator calls
// back into the body it was last given). Its drag forces are steady, and its
// angular velocity is within the clamp, in the saved world (a body without
// integrators is never clamped, and its spin would drive its joints on for
// ever). Bodies may appear in several places (slots, the last solve,
// joints); each is looked at once.
bool AreSoundBodies(const Core::Vector<RigidBody*>& bodies, float scale, float maximumStep) {
    // The clamp goes through degrees and may round up by a little.
    const float spin = scale * World::angularClamp * 1.001f;
    std::unordered_set<const RigidBody*> seenBodies;
    std::unordered_set<const Core::Object*> parts;
    for (RigidBody* body : bodies) {
        if (!body || !seenBodies.insert(body).second) continue;
        if (std::fabs(body->GetAngularVelocity()) > spin) return false;
        for (const Core::Object* integrator : {static_cast<const Core::Object*>(body->GetVelocityIntegrator()),
                                               static_cast<const Core::Object*>(body->GetPositionIntegrator())})
            if (integrator && !parts.insert(integrator).second) return false;
        const Forces& forces = body->GetForces();
        for (uint32_t id = 0; id < forces.GetSlotCount(); ++id)
            if (const Force* force = forces.Get(id);
                force && (!parts.insert(force).second || !IsSteadyDrag(*force, *body, scale, maximumStep)))
                return false;
    }
    return true;
}

}  // namespace

void PhysicsEngine::Load(Core::File& file) {
    // Bodies store the clamp they read in the process-wide value; a failed
    // record puts the old one back.
    const float clampBefore = World::angularClamp;
    file.ReadInt32();  // kSavedTag
    Core::Ref<RigidBody> savedStatic;
    IdQueue ids;
    Core::Vector<Core::Ref<RigidBody>> slots, steps;
    Core::Vector<Core::Ref<Joint>> savedJoints;
    ConstraintSolver::Settings settings{};
    SavedWorld savedWorld{};
    bool ok = ReadReference(file, savedStatic, true) && ReadIdQueue(file, ids) && ReadReferences(file, slots, true) &&
              ReadReferences(file, steps, false) && ReadReferences(file, savedJoints, false) &&
              ConstraintSolver::ReadSettings(file, settings);
    int32_t keptLimit = 0, keptPerContactLimit = 0;
    if (ok) {
        keptLimit = file.ReadInt32();
        keptPerContactLimit = file.ReadInt32();
        ok = savedWorld.Read(file);
    }
    ok = ok && AreUsableKeptBounds(keptLimit, keptPerContactLimit) &&
         AreFreeIds(ids, 1, slots.size(), [&](uint32_t slot) { return !slots[slot]; }) && AreListedOnce(slots) &&
         AreListedOnce(savedJoints) && !NamesBody(slots, savedStatic.Get());
    for (const Core::Ref<Joint>& joint : savedJoints) ok = ok && joint->GetBody1() && joint->GetBody2();
    if (ok) {
        Core::Vector<RigidBody*> reached{savedStatic.Get()};
        for (const Core::Vector<Core::Ref<RigidBody>>* list : {&slots, &steps})
            for (const Core::Ref<RigidBody>& body : *list) reached.push_back(body.Get());
        for (const Core::Ref<Joint>& joint : savedJoints) {
            reached.push_back(joint->GetBody1());
            reached.push_back(joint->GetBody2());
        }
        ok = AreSoundBodies(reached, savedWorld.scale, savedWorld.maximumStep);
    }
    if (!ok || file.HasFailed()) {
        file.SetFailed();
        World::angularClamp = clampBefore;
        return;
    }

    // The saved static body only names the world: whatever refers to it
    // refers to this engine's static body, which stays the world's.
    auto ownStatic = [&](Core::Ref<RigidBody>& body) {
        if (body == savedStatic) body = staticBody;
    };
    for (Core::Ref<RigidBody>& body : steps) ownStatic(body);
    for (Core::Ref<Joint>& joint : savedJoints) {
        Core::Ref<RigidBody> first(joint->GetBody1()), second(joint->GetBody2());
        ownStatic(first);
        ownStatic(second);
        joint->SetBodies(first.Get(), second.Get());
    }

    ReleaseSlots();
    bodies.swap(slots);
    freeIds.swap(ids);
    for (Core::Ref<RigidBody>& body : steps) stepBodies.push_back(body);
    for (Core::Ref<Joint>& joint : savedJoints) joints.push_back(joint);
    solver.SetSettings(settings);
    maxKeptContacts = keptLimit;
    maxKeptPerContact = keptPerContactLimit;
    savedWorld.Apply();
}

CORE_REGISTER_CLASS("Physics2D::PhysicsEngine", []() { return new (CORE_HERE) PhysicsEngine(); })

}  // namespace Physics2D
