/*
 * Builds the constraint rows a solver reads for each joint kind. Each row holds six Jacobian
 * entries, a bias, a softness and lower and upper bounds, stored flat in rows, and SetRow writes
 * one row. Prepare records the starting geometry in body frames along with the reference relative
 * angle. FillJacobian then rebuilds the world values from the current poses and turns the drift
 * into bias, scaled by inverseStep times errorReduction. The nail's CountRows sets the limit case
 * that FillJacobian reads, adding a one-sided angle row near the limit. Save and Load share a
 * fixed field order.
 */
#include "Physics_Joint.h"

#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Math_Matrix3x3.h"
#include "Physics_JointMath.h"
#include "Physics_RigidBody.h"
#include "Physics_Saved.h"
#include "Physics_World.h"

namespace Physics2D {

namespace {
// A saved limit of a nail's relative angle: a half-range in degrees.
constexpr float kMaxLimit = 360.0f;
}  // namespace

// ------------------------------------------------------------ Joint

void Joint::SetRow(int32_t r, const std::array<float, 6>& j, float b, float s, float lo, float hi) {
    // Row r starts at entry 6 * r of the flat Jacobian, so row 2 fills entries 12 to 17.
    float* row = rows.jacobian + 6 * r;
    for (int i = 0; i < 6; ++i) row[i] = j[i];
    rows.bias[r] = b;
    rows.softness[r] = s;
    rows.lower[r] = lo;
    rows.upper[r] = hi;
}

bool Joint::TouchesStaticBody() const {
    const RigidBody* world = World::staticBody;
    return body1.Get() == world || body2.Get() == world;
}

// The angle is in degrees, body2 minus body1; the conversion to radians happens where the bias is
// set.
float Joint::RelativeAngle() const { return body2->GetOrientationDegrees() - body1->GetOrientationDegrees(); }

void Joint::Save(Core::File& file) {
    file.WriteInt32(kind);
    file.WriteInt32(maxRows);
    file.WriteInt32(activeRows);
    file.WriteUInt8(active);
    file.WriteFloat(errorReduction);
    // World::biasOnly is a global flag, not a joint field; Load reads it back and discards it.
    file.WriteUInt8(World::biasOnly);
    file.WriteUInt8(contactFlag);
    file.WriteObject(body1.Get());
    file.WriteObject(body2.Get());
}

void Joint::Load(Core::File& file) {
    // All fields are read into locals and copied in only after the checks pass, so a failed check
    // leaves the joint's fields unchanged.
    const int32_t savedKind = file.ReadInt32();
    const int32_t savedMaxRows = file.ReadInt32();
    const int32_t savedActiveRows = file.ReadInt32();
    const uint8_t savedActive = file.ReadUInt8();
    float beta = 0.0f;
    if (!ReadInRange(file, beta, 0.0f, 1.0f)) return;
    file.ReadUInt8();  // the bias-only flag of the saving pass: not ours to take
    const uint8_t savedContactFlag = file.ReadUInt8();
    // maxRows comes from the constructor of the kind being loaded, so a file whose row count
    // differs from that kind fails.
    if (file.HasFailed() || savedMaxRows != maxRows) {
        file.SetFailed();
        return;
    }
    kind = savedKind;
    activeRows = savedActiveRows;
    active = savedActive;
    errorReduction = beta;
    contactFlag = savedContactFlag;
    (void)(ReadReference(file, body1, false) && ReadReference(file, body2, false));
}

// ------------------------------------------------------------ nail family

void JointNail::Prepare() {
    // Against the static body the axis stays in world terms; otherwise it is stored in body1's
    // frame so that it turns with body1.
    localAxis = TouchesStaticBody() ? worldAxis : RotateBack(*body1, worldAxis);
    localAxis.Normalize();
    Math::Matrix3x3::TransformPoint(localAnchor1, body1->GetInverse(), worldAnchor1);
    Math::Matrix3x3::TransformPoint(localAnchor2, body2->GetInverse(), worldAnchor2);
    // Angle limits are measured from this starting relative angle.
    referenceAngle = RelativeAngle();
}

void JointNail::CountRows() {
    // fmod keeps the sign, so 370 degrees from the reference reads as 10 and -370 reads as -10.
    const float angle = std::fmod(RelativeAngle() - referenceAngle, 360.0f);
    const float margin = 0.01f;
    // The 0.01-degree margin engages a limit just before it is reached: with limit 30, an angle of
    // -29.995 picks the lower limit with limitError 0.005.
    if (angle < margin - limit) {
        limitCase = LowerLimit;
        limitError = angle + limit;
    } else if (angle > limit - margin) {
        limitCase = UpperLimit;
        limitError = angle - limit;
    } else {
        limitCase = NoLimit;
        limitError = 0.0f;
    }
    // The limit row is one beyond maxRows, and FillJacobian writes it at index 2.
    activeRows = maxRows + (limitCase != NoLimit ? 1 : 0);
}

void JointNail::FillJacobian() {
    const float h = World::step;
    const float inverseStep = World::inverseStep;
    // The world axis and anchors are rebuilt from the local values Prepare saved, so Prepare must
    // run first.
    worldAxis = TouchesStaticBody() ? localAxis : Rotate(body1->GetRotation(), localAxis);
    Math::Matrix3x3::TransformPoint(worldAnchor1, body1->GetWorld(), localAnchor1);
    Math::Matrix3x3::TransformPoint(worldAnchor2, body2->GetWorld(), localAnchor2);
    axis = worldAxis;
    normalAxis = Math::Vector2D(-axis.y, axis.x);
    arm1 = worldAnchor1 - body1->GetWorldCentre();
    arm2 = worldAnchor2 - body2->GetWorldCentre();
    // Rows 0 and 1 hold the anchors together along the axis and across it, with unbounded limits.
    SetRow(0, RowAlong(axis, arm1, arm2), 0.0f, 0.0f, -World::plusInfinity, World::plusInfinity);
    SetRow(1, RowAlong(normalAxis, arm1, arm2), 0.0f, 0.0f, -World::plusInfinity, World::plusInfinity);

    // This is the bias per unit of error: a step of 1/60 with errorReduction 0.2 gives 12.
    const float b = inverseStep * errorReduction;
    float f0 = b;
    float s0 = 0.0f;
    if (stiffness != 0.0f) {
        // A spring: with hk + damping exactly 0 it asks for nothing.
        const float hk = h * stiffness;
        const float sum = hk + damping;
        // Along the axis a spring replaces the rigid row: step 0.01, stiffness 100 and damping 1
        // give hk 1, sum 2, a bias factor of 50 and softness 0.5.
        f0 = sum == 0.0f ? 0.0f : inverseStep * hk / sum;
        s0 = sum == 0.0f ? 0.0f : 1.0f / sum;
    }
    // From here on arm1 holds the separation, not the lever arm, and that is what Save writes.
    arm1 = worldAnchor2 - worldAnchor1;  // the separation d
    rows.bias[0] = f0 * arm1.Dot(axis);
    rows.softness[0] = s0;
    rows.bias[1] = b * arm1.Dot(normalAxis);
    if (limitCase != NoLimit) {
        const bool lower = limitCase == LowerLimit;
        // The limit row is one-sided: a lower limit allows values only up to 0 and an upper limit
        // only from 0 up; the bias converts degrees to radians.
        SetRow(2, kAngularRow, b * limitError * kDegreesToRadians, 0.0f, lower ? -World::plusInfinity : 0.0f,
               lower ? 0.0f : World::plusInfinity);
    }
}

void JointNail::Save(Core::File& file) {
    Joint::Save(file);
    for (const Math::Vector2D* v : {&axis, &normalAxis, &localAxis, &worldAxis}) v->Write(file);
    file.WriteFloat(stiffness);
    file.WriteFloat(damping);
    file.WriteFloat(limit);
    for (const Math::Vector2D* v : {&localAnchor1, &localAnchor2, &worldAnchor1, &worldAnchor2, &arm1, &arm2})
        v->Write(file);
    file.WriteFloat(referenceAngle);
}

void JointNail::Load(Core::File& file) {
    Joint::Load(file);
    // Reads stop at the first failure, and the limit must lie between 0 and 360.
    if (!ReadQuantity(file, axis) || !ReadQuantity(file, normalAxis) || !ReadDirection(file, localAxis) ||
        !ReadQuantity(file, worldAxis))
        return;
    if (!ReadAmountOrZero(file, stiffness) || !ReadAmountOrZero(file, damping) ||
        !ReadInRange(file, limit, 0.0f, kMaxLimit))
        return;
    for (Math::Vector2D* v : {&localAnchor1, &localAnchor2, &worldAnchor1, &worldAnchor2, &arm1, &arm2})
        if (!ReadCoordinate(file, *v)) return;
    ReadQuantity(file, referenceAngle);
}

// ------------------------------------------------------------ slider

void JointSlider::Prepare() {
    // Both the axis and the offset between the centres are kept in body1's frame.
    localAxis = RotateBack(*body1, worldAxis);
    localAxis.Normalize();
    centreDelta = body2->GetWorldCentre() - body1->GetWorldCentre();
    localOffset = RotateBack(*body1, centreDelta);
    referenceAngle = RelativeAngle();
}

void JointSlider::FillJacobian() {
    const Math::Vector2D d = body2->GetWorldCentre() - body1->GetWorldCentre();
    const Math::Vector2D half = d * 0.5f;
    const Math::Vector2D a = Rotate(body1->GetRotation(), localAxis);
    // p is the axis turned 90 degrees. Row 1 acts along p and row 0 locks the relative angle, so
    // only motion along a is left unconstrained; worldAxis stores p, not a.
    const Math::Vector2D p(-a.y, a.x);
    worldAxis = p;
    const float b = World::inverseStep * errorReduction;
    centreDelta = d;
    // error is how far the centres have drifted from the saved offset, turned with body1.
    error = d - Rotate(body1->GetWorld(), localOffset);
    const float e = RelativeAngle() - referenceAngle;
    const float turn = Cross(half, p);
    SetRow(0, kAngularRow, e * b * kDegreesToRadians, 0.0f, -World::plusInfinity, World::plusInfinity);
    SetRow(1, {p.x, p.y, turn, -p.x, -p.y, turn}, b * p.Dot(error), 0.0f, -World::plusInfinity, World::plusInfinity);
}

void JointSlider::Save(Core::File& file) {
    Joint::Save(file);
    for (const Math::Vector2D* v : {&localAxis, &worldAxis, &localOffset, &centreDelta, &error}) v->Write(file);
    file.WriteFloat(referenceAngle);
}

void JointSlider::Load(Core::File& file) {
    Joint::Load(file);
    if (!ReadDirection(file, localAxis) || !ReadQuantity(file, worldAxis)) return;
    for (Math::Vector2D* v : {&localOffset, &centreDelta, &error})
        if (!ReadCoordinate(file, *v)) return;
    ReadQuantity(file, referenceAngle);
}

// ------------------------------------------------------------ fixed

JointFixed::JointFixed(float beta) : Joint(KindFixed, 3, beta < 0.0f ? 0.0f : (beta > 1.0f ? 1.0f : beta), 0) {}

void JointFixed::Prepare() {
    centreDelta = body2->GetWorldCentre() - body1->GetWorldCentre();
    localOffset = RotateBack(*body1, centreDelta);
    referenceAngle = RelativeAngle();
}

void JointFixed::FillJacobian() {
    // r is bound to the member rotatedOffset, which Save writes.
    const Math::Vector2D& r = rotatedOffset = Rotate(body1->GetRotation(), localOffset);
    const float b = World::inverseStep * errorReduction;
    centreDelta = body2->GetWorldCentre() - body1->GetWorldCentre();
    const Math::Vector2D o = Rotate(body1->GetWorld(), localOffset);
    const float inf = World::plusInfinity;
    // Rows 0 and 1 hold the centres' offset in x and y, and row 2 holds the relative angle.
    SetRow(0, {1.0f, 0.0f, 0.0f, -1.0f, 0.0f, -r.y}, (centreDelta.x - o.x) * b, 0.0f, -inf, inf);
    SetRow(1, {0.0f, 1.0f, 0.0f, 0.0f, -1.0f, r.x}, (centreDelta.y - o.y) * b, 0.0f, -inf, inf);
    SetRow(2, kAngularRow, (RelativeAngle() - referenceAngle) * b * kDegreesToRadians, 0.0f, -inf, inf);
}

void JointFixed::Save(Core::File& file) {
    Joint::Save(file);
    for (const Math::Vector2D* v : {&localOffset, &centreDelta, &rotatedOffset}) v->Write(file);
    file.WriteFloat(referenceAngle);
}

void JointFixed::Load(Core::File& file) {
    Joint::Load(file);
    for (Math::Vector2D* v : {&localOffset, &centreDelta, &rotatedOffset})
        if (!ReadCoordinate(file, *v)) return;
    ReadQuantity(file, referenceAngle);
}

// ------------------------------------------------------------ angular motor

void JointAngularMotor::FillJacobian() { SetRow(0, kAngularRow, target, 0.0f, -maximum, maximum); }

void JointAngularMotor::Save(Core::File& file) {
    Joint::Save(file);
    file.WriteFloat(target);
    file.WriteFloat(maximum);
}

void JointAngularMotor::Load(Core::File& file) {
    Joint::Load(file);
    // Joint::Load's failure is checked before target and maximum are read.
    if (!file.HasFailed()) (void)(ReadQuantity(file, target) && ReadAmount(file, maximum));
}

// Each registered name creates a default-constructed joint for Load to fill.
CORE_REGISTER_CLASS("Physics2D::JointNail", []() { return new (CORE_HERE) JointNail(); })
CORE_REGISTER_CLASS("Physics2D::JointHinge", []() { return new (CORE_HERE) JointHinge(); })
CORE_REGISTER_CLASS("Physics2D::JointSpring", []() { return new (CORE_HERE) JointSpring(); })
CORE_REGISTER_CLASS("Physics2D::JointSlider", []() { return new (CORE_HERE) JointSlider(); })
CORE_REGISTER_CLASS("Physics2D::JointFixed", []() { return new (CORE_HERE) JointFixed(); })
CORE_REGISTER_CLASS("Physics2D::JointAngularMotor", []() { return new (CORE_HERE) JointAngularMotor(); })

}  // namespace Physics2D
