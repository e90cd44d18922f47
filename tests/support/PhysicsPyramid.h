#pragma once
// A pyramid of unit boxes resting on the ground (y = 0), for the physics
// engine: `base` boxes in the bottom row, one fewer in each row above, each
// box resting on the two below it across half its width, with a gap of
// kGap between neighbours of a row (no side contacts). Every box has mass 1
// and the inertia of a unit square (1/6), and gravity 9.8 pulls it down.
//
// The engine has no narrow phase of its own; AddContacts stands in for the
// collision step: from the current poses it makes two contact points per
// touching pair (the ends of the shared stretch of faces) and per box on
// the ground, with restitution 0 and friction 0.5. The test runs it small,
// the benchmark large (next to the same scene in Box2D).
#include <cmath>
#include <cstdint>
#include <vector>

#include "Math_Matrix3x3.h"
#include "Math_Vector2D.h"
#include "Physics_Engine.h"

namespace PhysicsScenes {

class Pyramid {
public:
    static constexpr float kHalf = 0.5f;   // half a box side
    static constexpr float kGap = 0.1f;    // between neighbours of a row
    static constexpr float kSkin = 0.02f;  // contacts are made up to this far apart
    static constexpr float kFriction = 0.5f;
    static constexpr float kGravity = 9.8f;

    // Box i (from the left) of row r (0 at the bottom) of a pyramid of `base`.
    static Math::Vector2D StartPosition(int base, int row, int i) {
        const float pitch = 2 * kHalf + kGap;
        const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(base - row - 1)) * pitch;
        return {x, kHalf + static_cast<float>(row) * 2 * kHalf};
    }
    static int BoxCount(int base) { return base * (base + 1) / 2; }

    // Registers the boxes, bottom row first, with their gravity.
    Pyramid(Physics2D::PhysicsEngine& engine, int base) : engine_(engine), base_(base) {
        for (int row = 0; row < base; ++row) {
            rowStart_.push_back(static_cast<int>(ids_.size()));
            for (int i = 0; i < base - row; ++i) {
                auto* body = new Physics2D::RigidBody(Physics2D::MassProperties(1.0f, 1.0f / 6.0f, {}),
                                                      Physics2D::RigidBody::Euler, nullptr, nullptr, 0);
                body->SetPosition(StartPosition(base, row, i));
                const uint32_t id = engine.AddRigidBody(body);
                int32_t force = 0;
                engine.AddRigidBodyForce(id, new Physics2D::GravityForce({0, -1}, kGravity, 0), force);
                ids_.push_back(id);
            }
        }
    }

    // This frame's contacts, for the engine's contact callback. Returns the
    // number of contact points made.
    int AddContacts() {
        int points = 0;
        for (int i = 0; i < base_; ++i) points += GroundContacts(Box(0, i));
        for (int row = 1; row < base_; ++row) {
            for (int i = 0; i < base_ - row; ++i) {
                points += PairContacts(Box(row, i), Box(row - 1, i));
                points += PairContacts(Box(row, i), Box(row - 1, i + 1));
            }
        }
        return points;
    }

    uint32_t Box(int row, int i) const { return ids_[static_cast<std::size_t>(rowStart_[row] + i)]; }
    const Physics2D::RigidBody& Top() const { return *engine_.GetRigidBody(ids_.back()); }

private:
    const Physics2D::RigidBody& Body(uint32_t id) const { return *engine_.GetRigidBody(id); }
    static Math::Vector2D Corner(const Physics2D::RigidBody& body, float x, float y) {
        Math::Vector2D p;
        return Math::Matrix3x3::TransformPoint(p, body.GetWorld(), {x, y});
    }
    // The body's own axes in the world.
    static Math::Vector2D Up(const Physics2D::RigidBody& body) {
        return {body.GetRotation().m[1], body.GetRotation().m[4]};
    }
    static Math::Vector2D Side(const Physics2D::RigidBody& body) {
        return {body.GetRotation().m[0], body.GetRotation().m[3]};
    }

    void Add(uint32_t upper, uint32_t lower, const Math::Vector2D& point, const Math::Vector2D& normal, float depth) {
        const Math::Vector2D anchor2 = lower ? Body(lower).GetPosition() : Math::Vector2D();
        engine_.AddContact(upper, lower,
                           new Physics2D::Contact(point, normal, Body(upper).GetPosition(), anchor2,
                                                  depth > 0 ? depth : 0.0f, 0.0f, kFriction, lower ? 1 : 0));
    }

    int GroundContacts(uint32_t id) {
        int points = 0;
        for (float side : {-kHalf, kHalf}) {
            const Math::Vector2D c = Corner(Body(id), side, -kHalf);
            if (c.y <= kSkin) Add(id, 0, c, {0, 1}, -c.y), ++points;
        }
        return points;
    }

    // The upper box's bottom corners on the lower box's top face, and the
    // lower box's top corners under the upper box's bottom face; the normal
    // points from the lower box to the upper one.
    int PairContacts(uint32_t upper, uint32_t lower) {
        const Physics2D::RigidBody& a = Body(upper);
        const Physics2D::RigidBody& b = Body(lower);
        int points = 0;
        const Math::Vector2D upB = Up(b), sideB = Side(b);
        const Math::Vector2D top = b.GetPosition() + upB * kHalf;
        for (float side : {-kHalf, kHalf}) {
            const Math::Vector2D c = Corner(a, side, -kHalf);
            const float depth = (top - c).Dot(upB);
            if (depth >= -kSkin && std::fabs((c - top).Dot(sideB)) <= kHalf) Add(upper, lower, c, upB, depth), ++points;
        }
        const Math::Vector2D upA = Up(a), sideA = Side(a);
        const Math::Vector2D bottom = a.GetPosition() - upA * kHalf;
        for (float side : {-kHalf, kHalf}) {
            const Math::Vector2D c = Corner(b, side, kHalf);
            const float depth = (c - bottom).Dot(upA);
            if (depth >= -kSkin && std::fabs((c - bottom).Dot(sideA)) <= kHalf)
                Add(upper, lower, c, upA, depth), ++points;
        }
        return points;
    }

    Physics2D::PhysicsEngine& engine_;
    int base_;
    std::vector<uint32_t> ids_;
    std::vector<int> rowStart_;
};

}  // namespace PhysicsScenes
