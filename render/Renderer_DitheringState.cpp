/*
 * Forwards the dithering switch to the renderer and copies it back; SetDefaults turns dithering
 * on, matching the member initialiser.
 */
#include "Renderer_DitheringState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

DitheringState* DitheringState::Clone() const { return new (CORE_HERE) DitheringState(*this); }

void DitheringState::Apply(IRenderer& renderer) { renderer.SetDitheringState(*this); }

void DitheringState::ReadBack(IRenderer& renderer) { renderer.GetDitheringState(*this); }

void DitheringState::SetDefaults() { enabled = true; }

}  // namespace Renderer
