/*
 * Keeps a 2D body's mass data, pose and velocities, advances them each step and rebuilds its world
 * and inverse matrices. MassProperties stores each inverse next to its value, with 0 standing for
 * the inverse of 0. A body holds two integrators of one kind, for (vx, vy, w) and (x, y, theta),
 * and each setter writes through to the matching integrator's state so that the next Integrate
 * starts from it. In each step PreStep sums the forces, Integrate steps velocity before position,
 * and UpdateMatrices rebuilds the matrices, after which a move callback runs. Load checks the
 * saved values before it commits the process-wide angular clamp.
 */
#include "Physics_RigidBody.h"

#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Physics_Saved.h"

namespace Physics2D {

namespace {
// Length of both integrator states: (vx, vy, w) and (x, y, theta).
constexpr int32_t kStateLength = 3;

// Zero maps to zero instead of an infinity: Inverse(4) is 0.25 and Inverse(0) is 0.
float Inverse(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }

// A saved inverse of a mass or an inertia is the one every constructor and
// setter computes.
bool IsInverseOf(float value, float inverse) { return inverse == Inverse(value); }

// A rotation matrix: every entry a cosine, a sine, 0 or 1.
bool ReadRotation(Core::File& file, Math::Matrix3x3& rotation) {
    // Every entry of the matrix is read and must lie in [-1, 1]; the first value out of range
    // stops the read.
    for (float& v : rotation.m)
        if (!ReadInRange(file, v, -1.0f, 1.0f)) return false;
    return true;
}

// A body's integrator (or none): (vx, vy, w) or (x, y, theta), with
// coordinates in the saved range.
bool IsStateOfThree(const ODESolver* integrator) {
    // A missing integrator passes; the check applies only to one that exists.
    if (!integrator) return true;
    const Core::Vector<float>& s = integrator->GetState();
    // Only the first two entries are range checked; the third, w or theta, is not.
    return s.size() == kStateLength && std::fabs(s[0]) <= kMaxSavedCoordinate && std::fabs(s[1]) <= kMaxSavedCoordinate;
}

// |value| <= epsilon becomes 0.
float ZeroIfTiny(float value) { return std::fabs(value) <= World::epsilon ? 0.0f : value; }
}  // namespace

// ------------------------------------------------------------ MassProperties

MassProperties::MassProperties(float mass, float inertia, const Math::Vector2D& centre)
    : mass(mass),
      inverseMass(Inverse(mass)),
      inertia(inertia),
      inverseInertia(Inverse(inertia)),
      centreOfMass(centre) {}

// Copies the inverses along with their values, so each pair stays matched without being
// recomputed.
void MassProperties::CopyFrom(const MassProperties& other) {
    mass = other.mass;
    inverseMass = other.inverseMass;
    inertia = other.inertia;
    inverseInertia = other.inverseInertia;
    centreOfMass = other.centreOfMass;
}

// Setting the mass here keeps inverseMass equal to Inverse(mass), the pairing that Load later
// demands.
void MassProperties::SetMass(float value) {
    mass = value;
    inverseMass = Inverse(value);
}

void MassProperties::SetInertia(float value) {
    inertia = value;
    inverseInertia = Inverse(value);
}

void MassProperties::Save(Core::File& file) const {
    file.WriteFloat(mass);
    file.WriteFloat(inverseMass);
    file.WriteFloat(inertia);
    file.WriteFloat(inverseInertia);
    centreOfMass.Write(file);
}

void MassProperties::Load(Core::File& file) {
    float values[4];
    Math::Vector2D centre;
    // All four values are read before any is checked, so both pairs are judged together.
    for (float& v : values)
        if (!ReadAmountOrZero(file, v)) return;
    // Exact float equality works because the saved inverse came from the same Inverse; a damaged
    // pair fails the file.
    if (!IsInverseOf(values[0], values[1]) || !IsInverseOf(values[2], values[3])) {
        file.SetFailed();
        return;
    }
    if (!ReadCoordinate(file, centre)) return;
    // Members change only after every read has succeeded, so a failed load leaves the previous
    // properties in place.
    mass = values[0];
    inverseMass = values[1];
    inertia = values[2];
    inverseInertia = values[3];
    centreOfMass = centre;
}

// ------------------------------------------------------------ RigidBody

RigidBody::RigidBody() = default;

RigidBody::RigidBody(const MassProperties& properties, int32_t kind, MoveCallback move, MoveCallback postMove,
                     uintptr_t data)
    : massProperties(properties),
      integratorKind(kind),
      moveCallback(move),
      postCollisionMoveCallback(postMove),
      userData(data) {
    // A body built with NoIntegrator has no integrators, and Integrate then leaves its pose and
    // velocity alone.
    if (kind != NoIntegrator) CreateIntegrators(kind);
}

RigidBody::RigidBody(const RigidBody& source, uintptr_t data)
    : massProperties(source.massProperties),
      integratorKind(source.integratorKind),
      velocity(source.velocity),
      angularVelocity(source.angularVelocity),
      position(source.position),
      orientation(source.orientation),
      moveCallback(source.moveCallback),
      postCollisionMoveCallback(source.postCollisionMoveCallback),
      userData(data) {
    // Slots can be empty, so each id is tried and only live forces are cloned; the clones go
    // through AddForce and its time-to-live rule.
    for (uint32_t id = 0; id < source.forces.GetSlotCount(); ++id) {
        if (Force* f = source.forces.Get(id)) AddForce(static_cast<Force*>(f->Clone()));
    }
    // A body without integrators is copied with Euler ones.
    CreateIntegrators(integratorKind == NoIntegrator ? Euler : integratorKind);
}

RigidBody::~RigidBody() = default;

// Seeds both integrators from the current velocity and pose, so it has to run after those members
// are set, as both constructors do.
void RigidBody::CreateIntegrators(int32_t kind) {
    const float v[kStateLength] = {velocity.x, velocity.y, angularVelocity};
    const float p[kStateLength] = {position.x, position.y, orientation};
    switch (kind) {
        case Heun:
            velocityIntegrator = new (CORE_HERE) ODESolverHeun(&VelocityDerivative, v, kStateLength, this);
            positionIntegrator = new (CORE_HERE) ODESolverHeun(&PositionDerivative, p, kStateLength, this);
            break;
        case RungeKutta4:
            velocityIntegrator = new (CORE_HERE) ODESolverRungeKuttaN4(&VelocityDerivative, v, kStateLength, this);
            positionIntegrator = new (CORE_HERE) ODESolverRungeKuttaN4(&PositionDerivative, p, kStateLength, this);
            break;
        // Euler and every other kind value land here.
        default:
            velocityIntegrator = new (CORE_HERE) ODESolverEuler(&VelocityDerivative, v, kStateLength, this);
            positionIntegrator = new (CORE_HERE) ODESolverEuler(&PositionDerivative, p, kStateLength, this);
            break;
    }
}

// Needed after Load, because the derivative function and the body pointer are not part of the
// saved integrators.
void RigidBody::InstallDerivatives() {
    if (velocityIntegrator) velocityIntegrator->SetDerivative(&VelocityDerivative, this);
    if (positionIntegrator) positionIntegrator->SetDerivative(&PositionDerivative, this);
}

// Gives inverse mass times force and inverse inertia times torque, plus the accumulator's three
// entries when it is set; inverse mass 0.5 and force (2, 0) give out[0] = 1 before the
// accumulator. An inverse of 0 takes no acceleration from force.
void RigidBody::VelocityDerivative(float, const float*, float* out, RigidBody* body) {
    const MassProperties& m = body->massProperties;
    out[0] = m.GetInverseMass() * body->force.x;
    out[1] = m.GetInverseMass() * body->force.y;
    out[2] = m.GetInverseInertia() * body->torque;
    if (const float* a = body->accumulator) {
        out[0] += a[0];
        out[1] += a[1];
        out[2] += a[2];
    }
}

// Returns the body's velocity members, which Integrate has already refreshed from the velocity
// step, so the position step uses the new velocity.
void RigidBody::PositionDerivative(float, const float*, float* out, RigidBody* body) {
    out[0] = body->velocity.x;
    out[1] = body->velocity.y;
    out[2] = body->angularVelocity;
}

void RigidBody::Integrate(float h) {
    // Without both integrators nothing is stepped, but the matrices are still rebuilt and the move
    // callback still runs.
    if (velocityIntegrator && positionIntegrator) {
        velocityIntegrator->Step(h);
        Core::Vector<float>& v = velocityIntegrator->GetState();
        velocity = Math::Vector2D(ZeroIfTiny(v[0]), ZeroIfTiny(v[1]));
        // Components within World::epsilon of zero are snapped to 0 in the members, while the
        // integrator's state keeps the unsnapped values.
        angularVelocity = ZeroIfTiny(v[2]);
        // The clamp goes through degrees, as every angular interface does.
        const float limit = World::scale * World::angularClamp;
        if (angularVelocity < -limit) {
            const float degrees = -limit * kRadiansToDegrees;
            // The clamped value is also written back into the integrator, so its next step starts
            // from the limit rather than from the excess.
            v[2] = angularVelocity = degrees * kDegreesToRadians;
        } else if (angularVelocity > limit) {
            const float degrees = limit * kRadiansToDegrees;
            v[2] = angularVelocity = degrees * kDegreesToRadians;
        }
        // Position is stepped second so that it integrates the velocity just computed.
        positionIntegrator->Step(h);
        const Core::Vector<float>& p = positionIntegrator->GetState();
        position = Math::Vector2D(p[0], p[1]);
        orientation = p[2];
    }
    RebuildMatrices(false);
}

void RigidBody::PreStep(float h) {
    // The force and torque are summed from zero each step and then scaled by World::scale.
    ClearForce();
    forces.Evaluate(h, force, torque);
    force.x *= World::scale;
    force.y *= World::scale;
    torque *= World::scale;
}

void RigidBody::RebuildMatrices(bool postCollision) {
    UpdateMatrices();
    if (!postCollision && moveCallback) {
        moveCallback(this, userData);
    } else if (postCollisionMoveCallback) {
        postCollisionMoveCallback(this, userData);
    }
}

void RigidBody::UpdateMatrices() {
    const Math::Vector2D& centre = massProperties.GetCenterOfMass();
    // orientation is kept in radians, but MakeRotation is given degrees here.
    Math::Matrix3x3::MakeRotation(rotation, orientation * kRadiansToDegrees);
    Math::Matrix3x3 toPosition, toCentre, fromCentre;
    // Example with orientation 0, centre (1, 0) and position (5, 5): the translations combine to
    // (4, 5), so the centre lands on (5, 5).
    Math::Matrix3x3::MakeTranslationFromVector(toPosition, position - centre);
    Math::Matrix3x3::MakeTranslationFromVector(toCentre, centre);
    Math::Matrix3x3::MakeTranslationFromVector(fromCentre, -centre);
    toPosition.Multiply(world, toCentre);
    world.Multiply(world, rotation);
    world.Multiply(world, fromCentre);
    // The inverse is derived from world, so any change of pose must go through this rebuild to
    // keep the two in step.
    Math::Matrix3x3::Inverse(world, inverse);
    Math::Matrix3x3::TransformPoint(worldCentre, world, centre);
}

namespace {
// Writes entries [0, 3) of an integrator's state (when it has one).
void WriteState(ODESolver* integrator, float a, float b, float c) {
    if (!integrator) return;
    Core::Vector<float>& s = integrator->GetState();
    s[0] = a;
    s[1] = b;
    s[2] = c;
}
}  // namespace

void RigidBody::SetPosition(const Math::Vector2D& point) {
    position = point;
    // Writing into the integrator matters, because Integrate copies the integrator's state back
    // over the members; without this the move would be undone at the next step.
    WriteState(positionIntegrator.Get(), position.x, position.y, orientation);
    UpdateMatrices();
}

void RigidBody::SetOrientation(float degrees) {
    // Takes degrees and stores radians: 90 becomes about 1.5708.
    orientation = degrees * kDegreesToRadians;
    WriteState(positionIntegrator.Get(), position.x, position.y, orientation);
    UpdateMatrices();
}

// Adds to the pose without rebuilding the matrices; they follow at the next UpdateMatrices or
// Integrate.
void RigidBody::MovePose(float dx, float dy, float dTheta) {
    position.x += dx;
    position.y += dy;
    orientation += dTheta;
    WriteState(positionIntegrator.Get(), position.x, position.y, orientation);
}

void RigidBody::SetVelocity(const Math::Vector2D& v) {
    velocity = v;
    WriteState(velocityIntegrator.Get(), velocity.x, velocity.y, angularVelocity);
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
    // 180 degrees per second is stored as about 3.1416 radians per second.
    angularVelocity = degreesPerSecond * kDegreesToRadians;
    WriteState(velocityIntegrator.Get(), velocity.x, velocity.y, angularVelocity);
}

uint32_t RigidBody::AddForce(Force* f) {
    // A negative time to live is raised to 0 before the force joins the list.
    if (f->GetTimeToLive() < 0.0f) f->SetTimeToLive(0.0f);
    return forces.Add(f);
}

void RigidBody::Save(Core::File& file) {
    massProperties.Save(file);
    forces.Save(file);
    force.Write(file);
    file.WriteFloat(torque);
    velocity.Write(file);
    file.WriteFloat(angularVelocity);
    position.Write(file);
    file.WriteFloat(orientation);
    rotation.Write(file);
    world.Write(file);
    inverse.Write(file);
    worldCentre.Write(file);
    // The clamp is a World-wide value, yet it is saved with each body, so the last body loaded
    // sets it.
    file.WriteFloat(World::angularClamp);
    file.WriteInt32(integratorKind);
    file.WriteObject(velocityIntegrator.Get());
    file.WriteObject(positionIntegrator.Get());
}

void RigidBody::Load(Core::File& file) {
    massProperties.Load(file);
    if (file.HasFailed()) return;
    forces.Load(file);
    float clamp = 0.0f;
    if (file.HasFailed() || !ReadQuantity(file, force) || !ReadQuantity(file, torque) ||
        !ReadCoordinate(file, velocity) || !ReadQuantity(file, angularVelocity) || !ReadCoordinate(file, position) ||
        !ReadQuantity(file, orientation) || !ReadRotation(file, rotation) || !ReadCoordinate(file, world) ||
        !ReadCoordinate(file, inverse) || !ReadCoordinate(file, worldCentre) || !ReadQuantity(file, clamp))
        return;
    // The clamp is process-wide: a value at or below 0 would spin every body.
    if (clamp <= 0.0f) {
        file.SetFailed();
        return;
    }
    integratorKind = file.ReadInt32();
    const bool required = integratorKind != NoIntegrator;
    // For any integrator kind other than NoIntegrator, both references are read as required.
    if (!ReadReference(file, velocityIntegrator, required) || !ReadReference(file, positionIntegrator, required))
        return;
    // Both or neither, each of its own, each with a state of three whose
    // first two entries are a velocity or a position.
    const bool both = velocityIntegrator && positionIntegrator;
    // Having exactly one integrator, one object shared by both, or a state that is not three
    // entries long fails the file.
    if ((both != (velocityIntegrator || positionIntegrator)) || (both && velocityIntegrator == positionIntegrator) ||
        !IsStateOfThree(velocityIntegrator.Get()) || !IsStateOfThree(positionIntegrator.Get())) {
        file.SetFailed();
        return;
    }
    InstallDerivatives();
    // The clamp is committed only after every check has passed, so a rejected file leaves the
    // process-wide value unchanged.
    World::angularClamp = clamp;
}

CORE_REGISTER_CLASS("Physics2D::RigidBody", []() { return new (CORE_HERE) RigidBody(); })

}  // namespace Physics2D
