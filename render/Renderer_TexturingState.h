#pragma once
// Settings of one texture unit. TexturingState holds the fields; the eight
// classes TextureUnit0State .. TextureUnit7State differ only in the unit they
// address (a clone of unit N's state is again unit N's state).
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class TexturingState : public State {
public:
    int32_t environmentMode = EnvDecal;
    int32_t filter = FilterNearest;
    int32_t wrapS = WrapRepeat;
    int32_t wrapT = WrapRepeat;
    bool enabled = false;
    // SetDefaults leaves these two unchanged.
    bool generateCoordinates = false;
    bool oneDimensional = false;

    TexturingState() = default;
    TexturingState(const TexturingState&) = default;

    TexturingState* Clone() const override = 0;
    void Apply(IRenderer& renderer) override = 0;
    void ReadBack(IRenderer& renderer) override = 0;
    void SetDefaults() override;
    // The texture unit this class addresses.
    virtual int32_t GetUnit() const = 0;
};

#define RENDERER_TEXTURE_UNIT_STATE(N)                                 \
    class TextureUnit##N##State : public TexturingState {              \
    public:                                                            \
        TextureUnit##N##State() = default;                             \
        TextureUnit##N##State(const TextureUnit##N##State&) = default; \
        TextureUnit##N##State* Clone() const override;                 \
        void Apply(IRenderer& renderer) override;                      \
        void ReadBack(IRenderer& renderer) override;                   \
        int32_t GetUnit() const override { return N; }                 \
    };

RENDERER_TEXTURE_UNIT_STATE(0)
RENDERER_TEXTURE_UNIT_STATE(1)
RENDERER_TEXTURE_UNIT_STATE(2)
RENDERER_TEXTURE_UNIT_STATE(3)
RENDERER_TEXTURE_UNIT_STATE(4)
RENDERER_TEXTURE_UNIT_STATE(5)
RENDERER_TEXTURE_UNIT_STATE(6)
RENDERER_TEXTURE_UNIT_STATE(7)

#undef RENDERER_TEXTURE_UNIT_STATE

}  // namespace Renderer
