/*
 * Implements effect copying, texture slots and technique lookup, plus the built-in effect
 * builders. Each builder makes fresh state objects through the small helpers and hands them to
 * Assemble. Assemble puts them into one pass inside one technique and sets the transparent flag. A
 * particle effect keeps a second reference to its pass's blending state, so ApplyParameters can
 * rewrite the blend factors before that pass is applied.
 */
#include "Renderer_Effect.h"

#include "Renderer_IRenderer.h"
#include "Renderer_States.h"

namespace Renderer {

// A null technique entry stays null in the copy instead of being cloned, so technique indices line
// up with the original's.
Effect::Effect(const Effect& other) : Core::Object(other), transparent_(other.transparent_) {
    techniques_.reserve(other.techniques_.size());
    for (const auto& technique : other.techniques_) techniques_.emplace_back(technique ? technique->Clone() : nullptr);
    for (int32_t i = 0; i < kTextureSlots; ++i) textures_[i] = other.textures_[i];
}

Effect::~Effect() {
    for (auto& texture : textures_) texture.Reset();
    techniques_.clear();
}

Effect* Effect::Clone() const { return new (CORE_HERE) Effect(*this); }

void Effect::ApplyParameters() {}

void Effect::AddTechnique(Core::Ref<Technique> technique) { techniques_.push_back(technique); }

// The index is unsigned, so a negative int passed in becomes a large value and also yields an
// empty Ref.
Core::Ref<Technique> Effect::GetTechnique(uint32_t index) const {
    return index < techniques_.size() ? techniques_[index] : Core::Ref<Technique>();
}

void Effect::SetTexture(int32_t index, Core::Ref<ITexture> texture) {
    if (index < 0 || index >= kTextureSlots) return;
    textures_[index] = texture;
}

Core::Ref<ITexture> Effect::GetTexture(int32_t index) const {
    if (index < 0 || index >= kTextureSlots) return Core::Ref<ITexture>();
    return textures_[index];
}

ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Effect(other), sourceFactor(other.sourceFactor), destinationFactor(other.destinationFactor) {}

ParticleEffect::~ParticleEffect() { blendingState.Reset(); }

ParticleEffect* ParticleEffect::Clone() const { return new (CORE_HERE) ParticleEffect(*this); }

// Writes into the very object that CreateParticleEffect put into the pass. Setting sourceFactor
// and destinationFactor before the pass is applied therefore changes that item's blending.
void ParticleEffect::ApplyParameters() {
    if (!blendingState) return;
    blendingState->sourceFactor = sourceFactor;
    blendingState->destinationFactor = destinationFactor;
}

// ------------------------------------------------------------ built-in effects

namespace {

// The states of the builders' table, each from its class defaults.
Core::Ref<State> DepthTestNoWrite() {
    // Depth is still compared with less-than but never written, so these items do not hide ones
    // drawn after them.
    auto* s = new (CORE_HERE) DepthBufferState();
    s->function = CompareLess;
    s->testEnabled = true;
    s->writeEnabled = false;
    return Core::Ref<State>(s);
}

// Returns the concrete type rather than Ref<State>, so CreateParticleEffect can keep a typed
// reference to the same object.
Core::Ref<AlphaBlendingState> SourceAlphaBlending() {
    auto* s = new (CORE_HERE) AlphaBlendingState();
    s->sourceFactor = BlendSrcAlpha;
    s->destinationFactor = BlendOneMinusSrcAlpha;
    s->enabled = true;
    return Core::Ref<AlphaBlendingState>(s);
}

// Fragments whose alpha equals zero fail the test and are discarded.
Core::Ref<State> AlphaNotZero() {
    auto* s = new (CORE_HERE) AlphaTestingState();
    s->function = CompareNotEqual;
    s->reference = 0.0f;
    s->enabled = true;
    return Core::Ref<State>(s);
}

// Lighting is off, but ambient and localViewer are still given values, so the renderer's held
// lighting state receives them when the pass is applied.
Core::Ref<State> NoLighting() {
    auto* s = new (CORE_HERE) LightingState();
    s->ambient = Color(0.2f, 0.2f, 0.2f, 1.0f);
    s->localViewer = true;
    s->enabled = false;
    return Core::Ref<State>(s);
}

// Face stays back, but with enabled false both faces are drawn.
Core::Ref<State> NoCulling() {
    auto* s = new (CORE_HERE) CullingState();
    s->face = CullBack;
    s->enabled = false;
    return Core::Ref<State>(s);
}

Core::Ref<State> WhiteColor() {
    auto* s = new (CORE_HERE) CurrentColorState();
    s->color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    return Core::Ref<State>(s);
}

// The one wrap code goes to both S and T. Coordinate generation and one-dimensional mode are off,
// so unit 0 samples a 2D texture with the supplied coordinates.
Core::Ref<State> Texture0(int32_t mode, int32_t filter, int32_t wrap) {
    auto* s = new (CORE_HERE) TextureUnit0State();
    s->environmentMode = mode;
    s->filter = filter;
    s->wrapS = wrap;
    s->wrapT = wrap;
    s->enabled = true;
    s->generateCoordinates = false;
    s->oneDimensional = false;
    return Core::Ref<State>(s);
}

// Steps 2 to 5 of every builder: one technique, one pass of the states.
template <class E>
Core::Ref<E> Assemble(Core::Ref<E> effect, std::initializer_list<Core::Ref<State>> states, bool transparent) {
    // Every call builds a new technique and pass, so no two effects from the builders share them.
    Core::Ref<Technique> technique(new (CORE_HERE) Technique());
    Core::Ref<Pass> pass(new (CORE_HERE) Pass());
    for (const auto& state : states) pass->AddState(state);
    technique->AddPass(pass);
    // Called only after AddPass, once the pass holds every state from the list.
    technique->CollectStates();
    effect->AddTechnique(technique);
    effect->SetTransparent(transparent);
    return effect;
}

Core::Ref<Effect> NewEffect() { return Core::Ref<Effect>(new (CORE_HERE) Effect()); }

}  // namespace

// Carries no texture or colour state, only depth, blending and culling, and is marked transparent.
Core::Ref<Effect> Effect::CreateDefaultEffect() {
    return Assemble(NewEffect(), {DepthTestNoWrite(), SourceAlphaBlending(), NoCulling()}, true);
}

// Linear filtering with repeat wrapping. It is marked not transparent despite blending, so its
// items stay out of the back-to-front list.
Core::Ref<Effect> Effect::CreateTexturedBlendedEffect() {
    return Assemble(NewEffect(),
                    {Texture0(EnvModulate, FilterLinear, WrapRepeat), DepthTestNoWrite(), SourceAlphaBlending(),
                     AlphaNotZero(), NoLighting(), NoCulling()},
                    false);
}

// Nearest filtering with clamped edges; unlike the linear variant, it adds no culling state.
Core::Ref<Effect> Effect::CreateTexturedBlendedNearestEffect() {
    return Assemble(NewEffect(),
                    {Texture0(EnvModulate, FilterNearest, WrapClampToEdge), DepthTestNoWrite(), SourceAlphaBlending(),
                     AlphaNotZero(), NoLighting()},
                    false);
}

// Only the texture and depth states are set, with the replace environment mode; there is no
// blending or alpha test.
Core::Ref<Effect> Effect::CreateTexturedReplaceEffect() {
    return Assemble(NewEffect(), {Texture0(EnvReplace, FilterLinear, WrapRepeat), DepthTestNoWrite()}, false);
}

// Sets opaque white first, then the same states as the textured blended effect with clamped edges,
// and is marked transparent.
Core::Ref<Effect> Effect::CreateSpriteEffect() {
    return Assemble(NewEffect(),
                    {WhiteColor(), Texture0(EnvModulate, FilterLinear, WrapClampToEdge), DepthTestNoWrite(),
                     SourceAlphaBlending(), AlphaNotZero(), NoLighting(), NoCulling()},
                    true);
}

Core::Ref<Effect> Effect::CreateTileMapEffect() {
    return Assemble(NewEffect(),
                    {Texture0(EnvModulate, FilterNearest, WrapClampToEdge), DepthTestNoWrite(), SourceAlphaBlending(),
                     AlphaNotZero(), NoLighting(), NoCulling()},
                    true);
}

// The blending state is created and stored first, then that same object goes into the pass; this
// shared object is what ApplyParameters later rewrites.
Core::Ref<ParticleEffect> Effect::CreateParticleEffect() {
    Core::Ref<ParticleEffect> effect(new (CORE_HERE) ParticleEffect());
    effect->blendingState = SourceAlphaBlending();
    return Assemble(effect,
                    {WhiteColor(), Texture0(EnvModulate, FilterLinear, WrapRepeat), DepthTestNoWrite(),
                     Core::Ref<State>(effect->blendingState), AlphaNotZero(), NoLighting(), NoCulling()},
                    true);
}

// Lines and points get identical passes: white colour, no lighting, depth test without writes,
// blending and the alpha test. Neither sets a culling or texture state.
Core::Ref<Effect> Effect::CreateLineEffect() {
    return Assemble(NewEffect(),
                    {WhiteColor(), NoLighting(), DepthTestNoWrite(), SourceAlphaBlending(), AlphaNotZero()}, false);
}

Core::Ref<Effect> Effect::CreatePointEffect() {
    return Assemble(NewEffect(),
                    {WhiteColor(), NoLighting(), DepthTestNoWrite(), SourceAlphaBlending(), AlphaNotZero()}, false);
}

}  // namespace Renderer
