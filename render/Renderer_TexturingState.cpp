/*
 * Implements the reset shared by all texturing states and, through one macro, the clone and
 * renderer hand-off of each of the eight per-unit classes.
 */
#include "Renderer_TexturingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

void TexturingState::SetDefaults() {
    environmentMode = EnvDecal;
    filter = FilterNearest;
    wrapS = WrapRepeat;
    wrapT = WrapRepeat;
    enabled = false;
}

// The macro pastes N into the class and renderer method names, so unit 3 gets Clone, Apply and
// ReadBack calling SetTextureUnit3State and GetTextureUnit3State.
#define RENDERER_TEXTURE_UNIT_STATE_BODY(N)                                                              \
    TextureUnit##N##State* TextureUnit##N##State::Clone() const {                                        \
        return new (CORE_HERE) TextureUnit##N##State(*this);                                             \
    }                                                                                                    \
    void TextureUnit##N##State::Apply(IRenderer& renderer) { renderer.SetTextureUnit##N##State(*this); } \
    void TextureUnit##N##State::ReadBack(IRenderer& renderer) { renderer.GetTextureUnit##N##State(*this); }

RENDERER_TEXTURE_UNIT_STATE_BODY(0)
RENDERER_TEXTURE_UNIT_STATE_BODY(1)
RENDERER_TEXTURE_UNIT_STATE_BODY(2)
RENDERER_TEXTURE_UNIT_STATE_BODY(3)
RENDERER_TEXTURE_UNIT_STATE_BODY(4)
RENDERER_TEXTURE_UNIT_STATE_BODY(5)
RENDERER_TEXTURE_UNIT_STATE_BODY(6)
RENDERER_TEXTURE_UNIT_STATE_BODY(7)

}  // namespace Renderer
