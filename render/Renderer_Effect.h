#pragma once
// Effects: how a render item is drawn. An effect holds techniques (the render
// queue uses technique 0 and its pass 0), 32 texture slots (slot 1 holds the
// texture to draw) and a transparent flag that sends its items to the
// back-to-front list. Every effect drawn comes from one of the builders below.
#include <cstdint>

#include "Core_Object.h"
#include "Renderer_AlphaBlendingState.h"
#include "Renderer_ITexture.h"
#include "Renderer_Technique.h"

namespace Renderer {

class ParticleEffect;

class Effect : public Core::Object {
public:
    static constexpr int32_t kTextureSlots = 32;

    Effect() = default;
    // Techniques are cloned; textures are shared.
    Effect(const Effect& other);
    ~Effect() override;

    Effect* Clone() const override;

    // Pushes values of the effect's own into its states before its pass is
    // applied. Nothing here.
    virtual void ApplyParameters();

    void AddTechnique(Core::Ref<Technique> technique);
    // Empty for an index past the end.
    Core::Ref<Technique> GetTechnique(uint32_t index) const;
    uint32_t GetTechniqueCount() const { return static_cast<uint32_t>(techniques_.size()); }

    // Slots 0..31; other indices are ignored (Get gives empty).
    void SetTexture(int32_t index, Core::Ref<ITexture> texture);
    Core::Ref<ITexture> GetTexture(int32_t index) const;

    bool IsTransparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }

    // The built-in effects: one technique with one pass each; every call
    // builds a new effect.
    static Core::Ref<Effect> CreateDefaultEffect();
    static Core::Ref<Effect> CreateTexturedBlendedEffect();
    static Core::Ref<Effect> CreateTexturedBlendedNearestEffect();
    static Core::Ref<Effect> CreateTexturedReplaceEffect();
    static Core::Ref<Effect> CreateSpriteEffect();
    static Core::Ref<Effect> CreateTileMapEffect();
    static Core::Ref<ParticleEffect> CreateParticleEffect();
    static Core::Ref<Effect> CreateLineEffect();
    static Core::Ref<Effect> CreatePointEffect();

private:
    Core::Vector<Core::Ref<Technique>> techniques_;
    Core::Ref<ITexture> textures_[kTextureSlots];
    bool transparent_ = false;
};

// An effect whose blend factors are set per item.
class ParticleEffect : public Effect {
public:
    // The blending state of the effect's own pass (set by its builder; empty
    // in clones, whose ApplyParameters then writes nothing).
    Core::Ref<AlphaBlendingState> blendingState;
    int32_t sourceFactor = BlendSrcAlpha;
    int32_t destinationFactor = BlendOneMinusSrcAlpha;

    ParticleEffect() = default;
    ParticleEffect(const ParticleEffect& other);
    ~ParticleEffect() override;

    ParticleEffect* Clone() const override;
    // Writes the two factors into the blending state.
    void ApplyParameters() override;
};

}  // namespace Renderer
