/*
 * Turns a contact found by collision into two solver rows and later measures what is left of it.
 * Prepare must run before FillJacobian: it records how far each body has moved from its anchor.
 * FillJacobian shifts the contact point by those offsets, fills the normal and friction rows, and
 * stores each body-local point. RecomputePenetration later carries those local points through the
 * bodies' new world matrices.
 */
#include "Physics_Contact.h"

#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Math_Matrix3x3.h"
#include "Physics_JointMath.h"
#include "Physics_RigidBody.h"
#include "Physics_Saved.h"
#include "Physics_World.h"

namespace Physics2D {

Contact::Contact(const Math::Vector2D& point, const Math::Vector2D& n, const Math::Vector2D& anchor1,
                 const Math::Vector2D& anchor2, float penetration, float restitution, float friction, uint8_t flag)
    : Joint(KindContact, 2, 0.0f, 1),
      point(point),
      normal(n),
      anchor1(anchor1),
      anchor2(anchor2),
      penetration(penetration),
      restitution(restitution),
      friction(friction),
      flag(flag) {
    normal.Normalize();
    // Example: a normal of (0, 1) gives a tangent of (-1, 0).
    tangent = Math::Vector2D(-normal.y, normal.x);
}

void Contact::Prepare() {
    // Example: anchor1 (0, 0), body1 now at (0.5, 0) and point (3, 1) lead FillJacobian to put
    // point1 at (3.5, 1).
    offset1 = body1->GetPosition() - anchor1;
    offset2 = body2->GetPosition() - anchor2;
}

void Contact::FillJacobian() {
    point1 = point + offset1;
    point2 = point + offset2;
    arm1 = point1 - body1->GetWorldCentre();
    arm2 = point2 - body2->GetWorldCentre();
    // Kept in body-local form so that RecomputePenetration can find the same material points after
    // the correction moves the bodies.
    Math::Matrix3x3::TransformPoint(localPoint1, body1->GetInverse(), point1);
    Math::Matrix3x3::TransformPoint(localPoint2, body2->GetInverse(), point2);
    const Row normalRow = RowAlong(normal, arm1, arm2);
    // Angular velocities go through degrees, as every angular interface does.
    const float w1 = body1->GetAngularVelocityDegrees() * kDegreesToRadians;
    const float w2 = body2->GetAngularVelocityDegrees() * kDegreesToRadians;
    const Math::Vector2D& v1 = body1->GetVelocity();
    const Math::Vector2D& v2 = body2->GetVelocity();
    const float vn = normalRow[0] * v1.x + normalRow[1] * v1.y + normalRow[2] * w1 + normalRow[3] * v2.x +
                     normalRow[4] * v2.y + normalRow[5] * w2;
    // With restitution 0.5 and vn = -4, the normal pass asks for 2.
    const float bias = World::biasOnly ? World::inverseStep * penetration : -restitution * vn;
    // A lower bound of 0 means the normal row may only push.
    SetRow(0, normalRow, bias, 0.0f, 0.0f, World::plusInfinity);
    SetRow(1, RowAlong(tangent, arm1, arm2), 0.0f, 0.0f, -friction, friction);
    // Dependent index 0 counts from this contact's own rows; the engine shifts it by the contact's
    // first row.
    rows.records[1].dependent = 0;
    // The solver replaces the bounds set above with plus or minus this value times row 0's
    // multiplier, and fabs keeps those bounds symmetric even for a negative friction.
    rows.records[1].coefficient = std::fabs(friction);
}

float Contact::RecomputePenetration() {
    Math::Matrix3x3::TransformPoint(worldPoint1, body1->GetWorld(), localPoint1);
    Math::Matrix3x3::TransformPoint(worldPoint2, body2->GetWorld(), localPoint2);
    separationNow = worldPoint2 - worldPoint1;
    separationAtFill = point2 - point1;
    // A separation that has turned against its direction at fill time counts as resolved: (0, 1)
    // then and (0, -0.2) now give 0.
    if (separationAtFill.Dot(separationNow) <= 0.0f) return 0.0f;
    const float depth = separationNow.Dot(normal);
    return depth < 0.0f ? 0.0f : depth;
}

void Contact::Save(Core::File& file) {
    Joint::Save(file);
    for (const Math::Vector2D* v : {&point, &normal, &tangent, &anchor1, &anchor2, &offset1, &offset2,
                                    &separationAtFill, &separationNow, &reservedVector})
        v->Write(file);
    file.WriteInt32(reservedWords[0]);
    file.WriteInt32(reservedWords[1]);
    for (const Math::Vector2D* v :
         {&localPoint1, &localPoint2, &point1, &point2, &worldPoint1, &worldPoint2, &arm1, &arm2})
        v->Write(file);
    file.WriteFloat(penetration);
    file.WriteFloat(restitution);
    file.WriteFloat(friction);
    file.WriteUInt8(flag);
}

void Contact::Load(Core::File& file) {
    Joint::Load(file);
    // Fields are read back in the order Save writes them. The first refused read ends the load and
    // leaves the later fields as they were.
    if (!ReadCoordinate(file, point) || !ReadDirection(file, normal) || !ReadDirection(file, tangent)) return;
    for (Math::Vector2D* v : {&anchor1, &anchor2, &offset1, &offset2, &separationAtFill, &separationNow})
        if (!ReadCoordinate(file, *v)) return;
    if (!ReadQuantity(file, reservedVector)) return;
    reservedWords[0] = file.ReadInt32();
    reservedWords[1] = file.ReadInt32();
    for (Math::Vector2D* v : {&localPoint1, &localPoint2, &point1, &point2, &worldPoint1, &worldPoint2, &arm1, &arm2})
        if (!ReadCoordinate(file, *v)) return;
    // A restitution above 1 gains speed at every bounce.
    if (!ReadAmount(file, penetration) || !ReadInRange(file, restitution, 0.0f, 1.0f) || !ReadQuantity(file, friction))
        return;
    flag = file.ReadUInt8();
}

CORE_REGISTER_CLASS("Physics2D::Contact", []() { return new (CORE_HERE) Contact(); })

}  // namespace Physics2D
