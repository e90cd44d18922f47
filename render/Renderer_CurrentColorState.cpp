/*
 * Apply and ReadBack go through the renderer's current-colour calls instead of a per-state setter
 * and getter. SetDefaults gives opaque white, matching the member initialiser.
 */
#include "Renderer_CurrentColorState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

CurrentColorState* CurrentColorState::Clone() const { return new (CORE_HERE) CurrentColorState(*this); }

void CurrentColorState::Apply(IRenderer& renderer) { renderer.SetColor(color); }

void CurrentColorState::ReadBack(IRenderer& renderer) { color = renderer.GetColor(); }

void CurrentColorState::SetDefaults() { color = Color(1.0f, 1.0f, 1.0f, 1.0f); }

}  // namespace Renderer
