#pragma once
// The effect every GUI image and text is drawn with: one technique of one
// pass holding texture unit 0 (modulate, clamp to edge), a depth test without
// writes, source-alpha blending, an alpha test against 0 and the default
// lighting state. Its filter mode (0 nearest, 1 linear) goes into the
// texture unit state when the parameters are applied, so one effect serves
// images drawn with different filters.
#include <cstdint>

#include "Core_Object.h"
#include "Renderer_Effect.h"
#include "Renderer_TexturingState.h"

namespace GUI {

class ImageEffect : public Renderer::Effect {
public:
    ImageEffect();
    // The clone's own texture unit state is looked up in its cloned pass.
    ImageEffect(const ImageEffect& other);
    ~ImageEffect() override;

    ImageEffect* Clone() const override;
    // Copies the filter mode into the texture unit 0 state.
    void ApplyParameters() override;

    int32_t filterMode = Renderer::FilterNearest;

    Renderer::TextureUnit0State* GetTextureState() const { return textureState_.Get(); }

private:
    Core::Ref<Renderer::TextureUnit0State> textureState_;
};

}  // namespace GUI
