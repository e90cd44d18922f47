/*
 * Line width state: cloning, passing to and reading from the renderer, and resetting the width to
 * 1.
 */
#include "Renderer_LineState.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

LineState* LineState::Clone() const { return new (CORE_HERE) LineState(*this); }

void LineState::Apply(IRenderer& renderer) { renderer.SetLineState(*this); }

void LineState::ReadBack(IRenderer& renderer) { renderer.GetLineState(*this); }

void LineState::SetDefaults() { width = 1.0f; }

}  // namespace Renderer
