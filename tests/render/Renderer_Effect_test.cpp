// Effects, techniques and passes: state replacement in passes, restore lists,
// the capture-apply-restore cycle and the nine built-in effects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "RecordingRenderer.h"
#include "Renderer_Effect.h"
#include "Renderer_States.h"

namespace {

using Renderer::Effect;
using Renderer::Pass;
using Renderer::State;
using Renderer::Technique;

// Short names of the state classes as the builder table writes them.
std::string Mark(const State* s) {
    // Each state class maps to one letter. A class not listed gives "?", which can never match a
    // row of the table.
    if (dynamic_cast<const Renderer::DepthBufferState*>(s)) return "D";
    if (dynamic_cast<const Renderer::AlphaBlendingState*>(s)) return "B";
    if (dynamic_cast<const Renderer::AlphaTestingState*>(s)) return "A";
    if (dynamic_cast<const Renderer::LightingState*>(s)) return "L";
    if (dynamic_cast<const Renderer::CullingState*>(s)) return "C";
    if (dynamic_cast<const Renderer::CurrentColorState*>(s)) return "K";
    if (dynamic_cast<const Renderer::TextureUnit0State*>(s)) return "T";
    return "?";
}

// Spells out the letters of the first technique's first pass in the pass's own order; for example,
// the default effect gives "DBC".
std::string PassMarks(const Core::Ref<Effect>& effect) {
    std::string out;
    Core::Ref<Pass> pass = effect->GetTechnique(0)->GetPass(0);
    for (uint32_t i = 0; i < pass->GetStateCount(); ++i) out += Mark(pass->GetState(i).Get());
    return out;
}

// Restore states are grouped by class, not kept in pass order, so both strings are sorted to
// compare them by content only.
std::string Sorted(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

struct BuilderCase {
    const char* name;
    std::function<Core::Ref<Effect>()> build;
    // Letters in pass order, as Mark writes them.
    const char* states;
    bool transparent;
    int textureMode;  // -1: no texture state
    // These are compared only when the pass holds a texture state, so the zeros in rows with -1
    // are never read.
    int textureFilter;
    int textureWrap;
};

// One row per built-in builder. The particle builder's result is converted to Ref<Effect> inside a
// lambda, since that builder returns a particle-effect reference.
const BuilderCase kBuilders[] = {
    {"Default", &Effect::CreateDefaultEffect, "DBC", true, -1, 0, 0},
    {"TexturedBlended", &Effect::CreateTexturedBlendedEffect, "TDBALC", false, Renderer::EnvModulate,
     Renderer::FilterLinear, Renderer::WrapRepeat},
    {"TexturedBlendedNearest", &Effect::CreateTexturedBlendedNearestEffect, "TDBAL", false, Renderer::EnvModulate,
     Renderer::FilterNearest, Renderer::WrapClampToEdge},
    {"TexturedReplace", &Effect::CreateTexturedReplaceEffect, "TD", false, Renderer::EnvReplace, Renderer::FilterLinear,
     Renderer::WrapRepeat},
    {"Sprite", &Effect::CreateSpriteEffect, "KTDBALC", true, Renderer::EnvModulate, Renderer::FilterLinear,
     Renderer::WrapClampToEdge},
    {"TileMap", &Effect::CreateTileMapEffect, "TDBALC", true, Renderer::EnvModulate, Renderer::FilterNearest,
     Renderer::WrapClampToEdge},
    {"Particle", []() { return Core::Ref<Effect>(Effect::CreateParticleEffect()); }, "KTDBALC", true,
     Renderer::EnvModulate, Renderer::FilterLinear, Renderer::WrapRepeat},
    {"Line", &Effect::CreateLineEffect, "KLDBA", false, -1, 0, 0},
    {"Point", &Effect::CreatePointEffect, "KLDBA", false, -1, 0, 0},
};

// For each row, this checks one technique with one pass, the letters in order, the transparency
// flag, empty texture slots, a restore list with one state per class, and the field values that
// all built-in passes share.
TEST(BuiltInEffects, EachBuilderMakesItsRowOfTheTable) {
    for (const BuilderCase& c : kBuilders) {
        SCOPED_TRACE(c.name);
        Core::Ref<Effect> effect = c.build();
        ASSERT_EQ(effect->GetTechniqueCount(), 1u);
        Core::Ref<Technique> technique = effect->GetTechnique(0);
        ASSERT_EQ(technique->GetPassCount(), 1u);
        EXPECT_EQ(PassMarks(effect), c.states);
        EXPECT_EQ(effect->IsTransparent(), c.transparent);
        // No builder binds a texture; slots are filled only through SetTexture.
        for (int slot = 0; slot < Effect::kTextureSlots; ++slot) EXPECT_FALSE(effect->GetTexture(slot));

        // One restore state per class of the pass, grouped by class.
        std::string restore;
        for (uint32_t i = 0; i < technique->GetRestoreStateCount(); ++i)
            restore += Mark(technique->GetRestoreState(i).Get());
        EXPECT_EQ(Sorted(restore), Sorted(c.states));

        Core::Ref<Pass> pass = technique->GetPass(0);
        // Only the texture unit varies between rows. Depth testing is on with CompareLess but
        // depth writes are off, and alpha testing with reference 0 and not-equal drops only fully
        // transparent fragments.
        for (uint32_t i = 0; i < pass->GetStateCount(); ++i) {
            const State* s = pass->GetState(i).Get();
            if (auto* d = dynamic_cast<const Renderer::DepthBufferState*>(s)) {
                EXPECT_EQ(d->function, Renderer::CompareLess);
                EXPECT_TRUE(d->testEnabled);
                EXPECT_FALSE(d->writeEnabled);
            } else if (auto* b = dynamic_cast<const Renderer::AlphaBlendingState*>(s)) {
                EXPECT_EQ(b->sourceFactor, Renderer::BlendSrcAlpha);
                EXPECT_EQ(b->destinationFactor, Renderer::BlendOneMinusSrcAlpha);
                EXPECT_TRUE(b->enabled);
            } else if (auto* a = dynamic_cast<const Renderer::AlphaTestingState*>(s)) {
                EXPECT_EQ(a->function, Renderer::CompareNotEqual);
                EXPECT_EQ(a->reference, 0.0f);
                EXPECT_TRUE(a->enabled);
            } else if (auto* l = dynamic_cast<const Renderer::LightingState*>(s)) {
                EXPECT_FALSE(l->enabled);
            } else if (auto* cu = dynamic_cast<const Renderer::CullingState*>(s)) {
                EXPECT_FALSE(cu->enabled);
            } else if (auto* k = dynamic_cast<const Renderer::CurrentColorState*>(s)) {
                EXPECT_EQ(k->color, Renderer::Color(1, 1, 1, 1));
            } else if (auto* t = dynamic_cast<const Renderer::TextureUnit0State*>(s)) {
                EXPECT_EQ(t->environmentMode, c.textureMode);
                EXPECT_EQ(t->filter, c.textureFilter);
                EXPECT_EQ(t->wrapS, c.textureWrap);
                EXPECT_EQ(t->wrapT, c.textureWrap);
                EXPECT_TRUE(t->enabled);
                EXPECT_FALSE(t->generateCoordinates);
                EXPECT_FALSE(t->oneDimensional);
            }
        }
    }
}

TEST(BuiltInEffects, TwoCallsGiveIndependentEffects) {
    Core::Ref<Effect> a = Effect::CreateSpriteEffect();
    Core::Ref<Effect> b = Effect::CreateSpriteEffect();
    ASSERT_NE(a.Get(), b.Get());
    // Index 2 is the depth state in a sprite pass (K, T, D…), and changing it in one effect leaves
    // the other's at CompareLess.
    auto* depthA = dynamic_cast<Renderer::DepthBufferState*>(a->GetTechnique(0)->GetPass(0)->GetState(2).Get());
    auto* depthB = dynamic_cast<Renderer::DepthBufferState*>(b->GetTechnique(0)->GetPass(0)->GetState(2).Get());
    ASSERT_TRUE(depthA && depthB);
    depthA->function = Renderer::CompareAlways;
    EXPECT_EQ(depthB->function, Renderer::CompareLess);
}

// The particle effect keeps a pointer to the blending state at index 3 of its pass (K, T, D, B…),
// and ApplyParameters copies its source and destination factors into that state.
TEST(BuiltInEffects, ParticleEffectWritesItsFactorsIntoItsOwnPass) {
    Core::Ref<Renderer::ParticleEffect> effect = Effect::CreateParticleEffect();
    ASSERT_TRUE(effect->blendingState);
    Core::Ref<Pass> pass = effect->GetTechnique(0)->GetPass(0);
    EXPECT_EQ(pass->GetState(3).Get(), effect->blendingState.Get());
    effect->sourceFactor = Renderer::BlendOne;
    effect->destinationFactor = Renderer::BlendOne;
    effect->ApplyParameters();
    EXPECT_EQ(effect->blendingState->sourceFactor, Renderer::BlendOne);
    EXPECT_EQ(effect->blendingState->destinationFactor, Renderer::BlendOne);

    // A clone is not linked to its pass's blending state: nothing is written.
    Core::Ref<Renderer::ParticleEffect> copy(effect->Clone());
    EXPECT_FALSE(copy->blendingState);
    auto* copyBlend = dynamic_cast<Renderer::AlphaBlendingState*>(copy->GetTechnique(0)->GetPass(0)->GetState(3).Get());
    ASSERT_NE(copyBlend, nullptr);
    copy->sourceFactor = Renderer::BlendZero;
    copy->ApplyParameters();
    // The clone's pass still holds the BlendOne copied from the original, because ApplyParameters
    // on the clone had no state to write to.
    EXPECT_EQ(copyBlend->sourceFactor, Renderer::BlendOne);
}

// AddState returns the index where the state sits: a second depth state replaces the first at 0
// instead of being appended.
TEST(Pass, AStateOfAClassAlreadyHeldTakesItsPlace) {
    Core::Ref<Pass> pass(new Pass());
    EXPECT_EQ(pass->AddState(new Renderer::DepthBufferState()), 0u);
    EXPECT_EQ(pass->AddState(new Renderer::TextureUnit0State()), 1u);
    Core::Ref<State> second(new Renderer::DepthBufferState());
    EXPECT_EQ(pass->AddState(second), 0u);
    EXPECT_EQ(pass->GetState(0).Get(), second.Get());
    // Texture units 0 and 1 are different classes.
    EXPECT_EQ(pass->AddState(new Renderer::TextureUnit1State()), 2u);
    EXPECT_EQ(pass->GetStateCount(), 3u);
}

// CollectStates keeps one restore state per class across all passes. These are new objects at
// class defaults, not the pass's own: blendA is enabled, yet its restore counterpart is not. Here
// there are three classes: blending, fog and depth.
TEST(Technique, CollectStatesKeepsTheFirstPassStateOfEachClassReset) {
    Core::Ref<Technique> technique(new Technique());
    Core::Ref<Pass> first(new Pass());
    auto* blendA = new Renderer::AlphaBlendingState();
    blendA->enabled = true;
    first->AddState(blendA);
    auto* fog = new Renderer::FogState();
    first->AddState(fog);
    Core::Ref<Pass> second(new Pass());
    second->AddState(new Renderer::AlphaBlendingState());
    second->AddState(new Renderer::DepthBufferState());
    technique->AddPass(first);
    technique->AddPass(second);
    technique->CollectStates();

    ASSERT_EQ(technique->GetRestoreStateCount(), 3u);
    int blends = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const State* s = technique->GetRestoreState(i).Get();
        EXPECT_NE(s, blendA);
        if (auto* b = dynamic_cast<const Renderer::AlphaBlendingState*>(s)) {
            ++blends;
            EXPECT_FALSE(b->enabled);  // reset to the class defaults
        }
    }
    EXPECT_EQ(blends, 1);
    // Grouped by class in the states' type order.
    for (uint32_t i = 1; i < 3; ++i)
        EXPECT_FALSE(Renderer::StateTypeLess(technique->GetRestoreState(i), technique->GetRestoreState(i - 1)));

    // Collecting again adds nothing new.
    technique->CollectStates();
    EXPECT_EQ(technique->GetRestoreStateCount(), 3u);
}

// Clone makes new techniques, passes and states, so editing the copy's depth state (index 1, after
// T in TDBALC) leaves the original alone. Texture slots, by contrast, hold the same texture
// object.
TEST(Effect, CloneOwnsItsStatesAndSharesItsTextures) {
    Core::Ref<Effect> effect = Effect::CreateTexturedBlendedEffect();
    Core::Ref<Renderer::ITexture> texture(new rt::FakeTexture("t", 8, 8));
    effect->SetTexture(1, texture);
    Core::Ref<Effect> copy(effect->Clone());
    EXPECT_EQ(copy->GetTexture(1).Get(), texture.Get());
    EXPECT_EQ(copy->IsTransparent(), effect->IsTransparent());
    EXPECT_NE(copy->GetTechnique(0).Get(), effect->GetTechnique(0).Get());
    EXPECT_NE(copy->GetTechnique(0)->GetPass(0).Get(), effect->GetTechnique(0)->GetPass(0).Get());
    auto* original = dynamic_cast<Renderer::DepthBufferState*>(effect->GetTechnique(0)->GetPass(0)->GetState(1).Get());
    auto* cloned = dynamic_cast<Renderer::DepthBufferState*>(copy->GetTechnique(0)->GetPass(0)->GetState(1).Get());
    ASSERT_TRUE(original && cloned);
    EXPECT_NE(original, cloned);
    cloned->writeEnabled = true;
    EXPECT_FALSE(original->writeEnabled);
    EXPECT_EQ(copy->GetTechnique(0)->GetRestoreStateCount(), effect->GetTechnique(0)->GetRestoreStateCount());
}

TEST(Effect, TextureSlotsOutsideTheRangeAreIgnored) {
    Core::Ref<Effect> effect(new Effect());
    Core::Ref<Renderer::ITexture> texture(new rt::FakeTexture("t", 8, 8));
    // Slots 32 and -1 are dropped without taking a reference, so the count stays at 1, the test's
    // own.
    effect->SetTexture(32, texture);
    effect->SetTexture(-1, texture);
    EXPECT_FALSE(effect->GetTexture(32));
    EXPECT_FALSE(effect->GetTexture(-1));
    EXPECT_EQ(texture->GetRefCount(), 1);
    // A plain Effect has no technique, so GetTechnique(0) is empty.
    EXPECT_FALSE(effect->GetTechnique(0));
}

// The renderer's held states, compared field by field.
struct Held {
    // The fields that built-in effects set on the recording renderer, gathered so that a whole
    // snapshot compares at once; the colour is checked separately.
    bool blend, depthTest, depthWrite, cull, alphaTest, lighting, texturing;
    int depthFunction, alphaFunction, blendSource, textureMode;
    bool operator==(const Held& o) const {
        return blend == o.blend && depthTest == o.depthTest && depthWrite == o.depthWrite && cull == o.cull &&
               alphaTest == o.alphaTest && lighting == o.lighting && texturing == o.texturing &&
               depthFunction == o.depthFunction && alphaFunction == o.alphaFunction && blendSource == o.blendSource &&
               textureMode == o.textureMode;
    }
};

Held HeldOf(const rt::RecordingRenderer& r) {
    return {r.alphaBlending.enabled, r.depth.testEnabled,          r.depth.writeEnabled,   r.culling.enabled,
            r.alphaTesting.enabled,  r.lighting.enabled,           r.unit0.enabled,        r.depth.function,
            r.alphaTesting.function, r.alphaBlending.sourceFactor, r.unit0.environmentMode};
}

// For every builder, the renderer starts in a state unlike the effect's. Capture, apply and
// restore must bring every held field and the colour back to it. The depth-write check in between
// shows that the pass did take effect.
TEST(Effect, CaptureApplyRestoreLeavesTheHeldStatesAsBefore) {
    for (const BuilderCase& c : kBuilders) {
        SCOPED_TRACE(c.name);
        rt::RecordingScope renderer;
        // A state that differs from every built-in effect's.
        renderer->depth.writeEnabled = true;
        renderer->depth.function = Renderer::CompareGreater;
        renderer->culling.enabled = true;
        renderer->alphaBlending.enabled = false;
        renderer->alphaBlending.sourceFactor = Renderer::BlendOne;
        renderer->alphaTesting.enabled = false;
        renderer->lighting.enabled = true;
        renderer->unit0.enabled = false;
        renderer->unit0.environmentMode = Renderer::EnvBlend;
        // The colour is set through the renderer so that passes with a current-colour state have a
        // value to capture and restore.
        renderer->SetColor(Renderer::Color(0.5f, 0.25f, 0.0f, 1.0f));
        const Held before = HeldOf(*renderer);

        Core::Ref<Effect> effect = c.build();
        Core::Ref<Technique> technique = effect->GetTechnique(0);
        // The order is capture, then apply, then restore; the restore states carry back what was
        // captured at this point.
        technique->CaptureStates();
        effect->GetTechnique(0)->GetPass(0)->Apply();
        EXPECT_FALSE(renderer->depth.writeEnabled);
        technique->RestoreStates();

        EXPECT_TRUE(HeldOf(*renderer) == before);
        EXPECT_EQ(renderer->GetColor(), Renderer::Color(0.5f, 0.25f, 0.0f, 1.0f));
    }
}

TEST(Effect, RestoreTouchesOnlyTheClassesTheTechniqueSets) {
    rt::RecordingScope renderer;
    Core::Ref<Effect> effect = Effect::CreateDefaultEffect();
    // The log is cleared first so that only the cycle below is counted.
    renderer->ClearLog();
    effect->GetTechnique(0)->CaptureStates();
    effect->GetTechnique(0)->GetPass(0)->Apply();
    effect->GetTechnique(0)->RestoreStates();
    // Three classes applied by the pass, the same three restored.
    EXPECT_EQ(renderer->Count("SetDepthBufferState"), 2);
    EXPECT_EQ(renderer->Count("SetAlphaBlendingState"), 2);
    EXPECT_EQ(renderer->Count("SetCullingState"), 2);
    EXPECT_EQ(renderer->calls.size(), 6u);
    EXPECT_EQ(renderer->Count("SetFogState"), 0);
}

}  // namespace
