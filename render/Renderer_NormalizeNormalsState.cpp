/*
 * Clones the normalisation switch, passes it to or fills it from the renderer, and resets it to
 * off, its initial value.
 */
#include "Renderer_NormalizeNormalsState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

NormalizeNormalsState* NormalizeNormalsState::Clone() const { return new (CORE_HERE) NormalizeNormalsState(*this); }

void NormalizeNormalsState::Apply(IRenderer& renderer) { renderer.SetNormalizeNormalsState(*this); }

void NormalizeNormalsState::ReadBack(IRenderer& renderer) { renderer.GetNormalizeNormalsState(*this); }

void NormalizeNormalsState::SetDefaults() { enabled = false; }

}  // namespace Renderer
