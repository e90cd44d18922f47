/*
 * Clones the scissor state, passes it to or fills it from the renderer, and resets it to a
 * disabled 640 by 480 rectangle at the origin.
 */
#include "Renderer_ScissorState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

ScissorState* ScissorState::Clone() const { return new (CORE_HERE) ScissorState(*this); }

void ScissorState::Apply(IRenderer& renderer) { renderer.SetScissorState(*this); }

void ScissorState::ReadBack(IRenderer& renderer) { renderer.GetScissorState(*this); }

void ScissorState::SetDefaults() {
    x = 0;
    y = 0;
    width = 640;
    height = 480;
    enabled = false;
}

}  // namespace Renderer
