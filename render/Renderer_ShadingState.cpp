/*
 * Clones the shading mode, passes it to or fills it from the renderer, and resets it to
 * ShadeSmooth, its initial value.
 */
#include "Renderer_ShadingState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

ShadingState* ShadingState::Clone() const { return new (CORE_HERE) ShadingState(*this); }

void ShadingState::Apply(IRenderer& renderer) { renderer.SetShadingState(*this); }

void ShadingState::ReadBack(IRenderer& renderer) { renderer.GetShadingState(*this); }

void ShadingState::SetDefaults() { mode = ShadeSmooth; }

}  // namespace Renderer
