// A small pyramid of boxes (the benchmark's scene) stands under gravity for
// three seconds of frames, at the solver's default accuracy: every pass of
// the engine together.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsEngineFixture.h"
#include "PhysicsPyramid.h"

using namespace Physics2D;
using physics_test::EngineTest;
using PhysicsScenes::Pyramid;

TEST_F(EngineTest, APyramidOfBoxesStands) {
    const int base = 4;
    Pyramid pyramid(*engine, base);
    source = [&](PhysicsEngine&) { pyramid.AddContacts(); };
    engine->PostCollisionUpdate(1.0f / 60);
    float worstShift = 0, worstTurn = 0;
    for (int frame = 0; frame < 180; ++frame) {
        engine->Update(1.0f / 60);
        engine->PostCollisionUpdate(1.0f / 60);
        for (int row = 0; row < base; ++row) {
            for (int i = 0; i < base - row; ++i) {
                const RigidBody& box = *Body(pyramid.Box(row, i));
                worstShift = std::fmax(worstShift, (box.GetPosition() - Pyramid::StartPosition(base, row, i)).Length());
                worstTurn = std::fmax(worstTurn, std::fabs(box.GetOrientationDegrees()));
            }
        }
    }
    // A box that slid off or tipped over would be off by a good part of its size.
    EXPECT_LT(worstShift, 1e-3f);
    EXPECT_LT(worstTurn, 0.05f);
}
