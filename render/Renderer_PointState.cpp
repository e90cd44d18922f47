/*
 * Point size state: cloning, passing to and reading from the renderer, and resetting the size to
 * 1.
 */
#include "Renderer_PointState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

PointState* PointState::Clone() const { return new (CORE_HERE) PointState(*this); }

void PointState::Apply(IRenderer& renderer) { renderer.SetPointState(*this); }

void PointState::ReadBack(IRenderer& renderer) { renderer.GetPointState(*this); }

void PointState::SetDefaults() { size = 1.0f; }

}  // namespace Renderer
