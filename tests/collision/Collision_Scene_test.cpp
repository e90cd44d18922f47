// The shared collision scene (tests/support/CollisionScene.h), small: the
// results of every step, and the sub-step end position each mover keeps
// (saved games hold it), are folded into one hash per case. A change that
// must not change behaviour (a faster grid, a faster sweep) keeps these
// hashes; a deliberate change of results edits them, with its reason.
#include <gtest/gtest.h>

#include "CollisionScene.h"

using namespace collision_scene;

TEST(CollisionScene, ResultsArePinned) {
    struct Case {
        const char* what;
        Options options;
        int steps;
        uint64_t hash;
        int contactSteps;  // sum over the steps of the movers with results
    } cases[] = {
        {"40 movers", {40, 0.0f, 777}, 200, 0x7b439708bdfaf768ull, 684},
        {"40 movers, every fourth turning", {40, 3.0f, 778}, 200, 0x5fc63d2b20a7d209ull, 636},
    };
    for (const Case& c : cases) {
        Scene scene(c.options);
        SceneLayer layer(scene);
        ResultHash hash;
        int contactSteps = 0;
        for (int step = 0; step < c.steps; ++step) {
            contactSteps += layer.Step();
            for (std::size_t i = 0; i < scene.movers.size(); ++i) hash.Add(layer.Object(i));
        }
        EXPECT_EQ(hash.value, c.hash) << c.what << std::hex << ": 0x" << hash.value;
        EXPECT_EQ(contactSteps, c.contactSteps) << c.what;
    }
}
