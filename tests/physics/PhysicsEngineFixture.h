#pragma once
// An engine for tests, with the world settings put back afterwards and a
// contact callback that runs a test's function.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "PhysicsTestSupport.h"
#include "Physics_Engine.h"

namespace physics_test {

class EngineTest : public ::testing::Test {
protected:
    using ContactSource = std::function<void(Physics2D::PhysicsEngine&)>;

    EngineTest() { Install(*engine); }

    // The engine calls `source` once in each post-collision pass.
    void Install(Physics2D::PhysicsEngine& target) {
        target.SetContactListUpdate(&CallSource);
        target.SetContactListUpdateData(reinterpret_cast<uintptr_t>(&source));
    }

    // A unit-size box body (mass 1, inertia 1/6) at `at`, registered.
    uint32_t AddBox(Math::Vector2D at, int32_t kind = Physics2D::RigidBody::Euler) {
        auto* body =
            new Physics2D::RigidBody(Physics2D::MassProperties(1.0f, 1.0f / 6.0f, {}), kind, nullptr, nullptr, 0);
        body->SetPosition(at);
        return engine->AddRigidBody(body);
    }
    Physics2D::RigidBody* Body(uint32_t id) const { return engine->GetRigidBody(id); }

    // A contact of body `id` with the world at `point`, normal (0, 1).
    Physics2D::Contact* WorldContact(uint32_t id, Math::Vector2D point, float penetration) {
        const Math::Vector2D anchor = Body(id) ? Body(id)->GetPosition() : Math::Vector2D();
        return engine->AddContact(id, 0,
                                  new Physics2D::Contact(point, {0, 1}, anchor, {0, 0}, penetration, 0.3f, 0.5f, 0));
    }

    WorldGuard guard;
    ContactSource source;
    Core::Ref<Physics2D::PhysicsEngine> engine{new Physics2D::PhysicsEngine()};

private:
    static void CallSource(Physics2D::PhysicsEngine* target, uintptr_t data) {
        auto* f = reinterpret_cast<ContactSource*>(data);
        if (*f) (*f)(*target);
    }
};

}  // namespace physics_test
