#pragma once
// A contact: the per-frame constraint that keeps two bodies (or a body and
// the world) from moving into each other at one point.
//
// The framework makes contacts from the frame's collision results: the
// point and the normal (pointing from the obstacle to the first body), the
// positions recorded for both objects when the collision was found
// (anchors; the contact point follows each body's move since then), the
// penetration depth, restitution and friction. Row 0 pushes along the normal
// (multiplier >= 0): in the normal pass it asks for -restitution times the
// approach velocity, in the post-collision pass for the penetration depth.
// Row 1 is friction along the tangent, bounded by +-|friction| times the
// normal row's multiplier.
#include <cstdint>

#include "Math_Vector2D.h"
#include "Physics_Joint.h"

namespace Physics2D {

class Contact : public Joint {
public:
    Contact() : Joint(KindContact, 2, 0.0f, 1) {}
    // The normal is normalised (vectors shorter than the tolerance stay as
    // they are); tangent = (-normal.y, normal.x).
    Contact(const Math::Vector2D& point, const Math::Vector2D& normal, const Math::Vector2D& anchor1,
            const Math::Vector2D& anchor2, float penetration, float restitution, float friction, uint8_t flag);

    void PushToScript(lua_State* state) override;  // "Contact"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Physics2D::Contact"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    // offset_i = position of body i - anchor_i.
    void Prepare() override;
    void FillJacobian() override;

    // The depth left after the post-collision correction: the separation of
    // the two filled points along the normal now, or 0 when it turned over
    // or points against the normal.
    float RecomputePenetration();

    const Math::Vector2D& GetPoint() const { return point; }
    const Math::Vector2D& GetNormal() const { return normal; }
    const Math::Vector2D& GetTangent() const { return tangent; }
    const Math::Vector2D& GetAnchor1() const { return anchor1; }
    const Math::Vector2D& GetAnchor2() const { return anchor2; }
    void SetAnchor1(const Math::Vector2D& a) { anchor1 = a; }
    void SetAnchor2(const Math::Vector2D& a) { anchor2 = a; }
    float GetPenetration() const { return penetration; }
    void SetPenetration(float depth) { penetration = depth; }
    float GetRestitution() const { return restitution; }
    float GetFriction() const { return friction; }
    // 1 for a contact between two objects, 0 against static geometry.
    uint8_t GetFlag() const { return flag; }

private:
    Math::Vector2D point;
    Math::Vector2D normal;
    Math::Vector2D tangent;
    Math::Vector2D anchor1;
    Math::Vector2D anchor2;
    Math::Vector2D offset1;
    Math::Vector2D offset2;
    Math::Vector2D separationAtFill;
    Math::Vector2D separationNow;
    // Carried and saved; nothing sets them.
    Math::Vector2D reservedVector;
    int32_t reservedWords[2] = {0, 0};
    Math::Vector2D localPoint1;
    Math::Vector2D localPoint2;
    Math::Vector2D point1;
    Math::Vector2D point2;
    Math::Vector2D worldPoint1;
    Math::Vector2D worldPoint2;
    Math::Vector2D arm1;
    Math::Vector2D arm2;
    float penetration = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    uint8_t flag = 0;
};

}  // namespace Physics2D
