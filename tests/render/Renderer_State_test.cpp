/*
 * Checks the render state classes from the outside: what SetDefaults resets and what it leaves
 * alone, that Clone builds a distinct object of the same class with its own reference count, and
 * that StateTypeLess and StateTypeEqual order states so each class forms one run. Each test builds
 * states directly and holds them in Core::Ref where the reference count matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Renderer_States.h"

using namespace Renderer;

// Each state is first set to values other than its defaults, so an assertion can tell a field
// SetDefaults reset from one it skipped; the fog colour and the unit's coordinate flags are
// expected to survive.
TEST(RenderStates, SetDefaultsKeepsWhatTheClassSaysItKeeps) {
    FogState fog;
    fog.mode = 2;
    fog.color = Color(0.5f, 0.5f, 0.5f, 0.5f);
    fog.end = 3.0f;
    fog.enabled = true;
    fog.SetDefaults();
    EXPECT_EQ(fog.mode, 0);
    EXPECT_EQ(fog.end, 100.0f);
    EXPECT_FALSE(fog.enabled);
    EXPECT_EQ(fog.color, Color(0.5f, 0.5f, 0.5f, 0.5f)) << "fog colour is kept";

    TextureUnit2State unit;
    unit.environmentMode = 0;
    unit.filter = 1;
    unit.wrapS = unit.wrapT = 3;
    unit.enabled = true;
    unit.generateCoordinates = true;
    unit.oneDimensional = true;
    unit.SetDefaults();
    EXPECT_EQ(unit.environmentMode, 1);
    EXPECT_EQ(unit.filter, 0);
    EXPECT_EQ(unit.wrapS, 0);
    EXPECT_EQ(unit.wrapT, 0);
    EXPECT_FALSE(unit.enabled);
    EXPECT_TRUE(unit.generateCoordinates) << "kept";
    EXPECT_TRUE(unit.oneDimensional) << "kept";

    // Every colour and the shininess of 9 differ from the defaults, so each checked field must
    // change: ambient becomes 0.2 grey, diffuse and specular black, each with alpha 1.
    Material material(Color(1, 1, 1, 1), Color(0.8f, 0.8f, 0.8f, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1), 9.0f);
    material.SetDefaults();
    EXPECT_EQ(material.ambient, Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(material.diffuse, Color(0, 0, 0, 1));
    EXPECT_EQ(material.specular, Color(0, 0, 0, 1));
    EXPECT_EQ(material.shininess, 0.0f);

    StencilBufferState stencil;
    stencil.compareMask = 1;
    stencil.failOperation = 4;
    stencil.SetDefaults();
    // The unsigned literal keeps EXPECT_EQ from comparing a signed value with an unsigned mask of
    // all 32 bits set.
    EXPECT_EQ(stencil.compareMask, 0xFFFFFFFFu);
    EXPECT_EQ(stencil.failOperation, 0);

    ScissorState scissor;
    scissor.width = 3;
    scissor.SetDefaults();
    // Only width was changed, yet height is checked too, so the defaults are expected to be a 640
    // by 480 rectangle.
    EXPECT_EQ(scissor.width, 640);
    EXPECT_EQ(scissor.height, 480);

    CurrentColorState current;
    current.color = Color(0, 0, 0, 0);
    current.SetDefaults();
    EXPECT_EQ(current.color, Color(1, 1, 1, 1));
}

TEST(RenderStates, CloneCopiesEveryFieldIntoANewObjectOfTheSameClass) {
    Core::Ref<TextureUnit4State> unit(new TextureUnit4State());
    unit->AddRef();  // a second holder: the clone must not copy the count
    unit->filter = 1;
    unit->oneDimensional = true;
    Core::Ref<State> copy(unit->Clone());
    // A count of 1 is the copy's own Ref alone; had the original's count been copied, this would
    // read 2.
    EXPECT_EQ(copy->GetRefCount(), 1);
    // dynamic_cast checks the dynamic class: Clone returns a State, and the cast gives nullptr if
    // it built any other subclass, which the ASSERT stops at before the field checks.
    auto* typed = dynamic_cast<TextureUnit4State*>(copy.Get());
    ASSERT_NE(typed, nullptr) << "a clone of unit 4's state is unit 4's state";
    EXPECT_EQ(typed->filter, 1);
    EXPECT_TRUE(typed->oneDimensional);
    EXPECT_EQ(typed->GetUnit(), 4);
    // Drops the extra reference from AddRef so the Ref's destructor releases the last one.
    unit->Release();

    Core::Ref<State> scissor(new ScissorState());
    // x is changed through the concrete class, then Clone is called through the State base; a
    // matching x at a different address shows a field-wise copy into a new object.
    static_cast<ScissorState&>(*scissor).x = 12;
    Core::Ref<State> scissorCopy(scissor->Clone());
    EXPECT_EQ(static_cast<ScissorState&>(*scissorCopy).x, 12);
    EXPECT_NE(scissor.Get(), scissorCopy.Get());
}

TEST(RenderStates, TypeOrderGroupsStatesOfOneClass) {
    Core::Ref<State> a(new TextureUnit0State()), b(new TextureUnit0State()), c(new TextureUnit1State());
    Core::Ref<State> d(new FogState()), e(new DepthBufferState()), f(new FogState());
    EXPECT_TRUE(StateTypeEqual(a, b));
    EXPECT_FALSE(StateTypeEqual(a, c));
    EXPECT_FALSE(StateTypeLess(a, b));
    EXPECT_FALSE(StateTypeLess(b, a));
    // Two different classes must be strictly ordered one way, so exactly one of the two calls is
    // true and the results differ.
    EXPECT_NE(StateTypeLess(a, c), StateTypeLess(c, a));

    // Six states of four classes (unit 0 twice, fog twice, depth, unit 1) are interleaved; after
    // the sort each class must be adjacent, so one plus the number of class changes between
    // neighbours gives 4.
    std::vector<Core::Ref<State>> list = {a, d, c, e, b, f};
    std::stable_sort(list.begin(), list.end(), StateTypeLess);
    // Every class forms one run.
    int runs = 1;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (!StateTypeEqual(list[i - 1], list[i])) ++runs;
    EXPECT_EQ(runs, 4);
}

TEST(RenderStates, StatesAreSeenAsPlainObjects) {
    Core::Ref<State> states[] = {Core::Ref<State>(new FogState()), Core::Ref<State>(new TextureUnit7State()),
                                 Core::Ref<State>(new Material(Color(), Color(), Color(), Color(), 0))};
    // All three classes, material included, report the base name "Object", so GetClassName cannot
    // be used to tell states apart.
    for (auto& s : states) EXPECT_STREQ(s->GetClassName(), "Object");
}
