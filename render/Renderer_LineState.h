/*
 * Declares the state that holds the line width; it starts at 1.0, the same value SetDefaults
 * restores.
 */
#pragma once
// Rasterised line width.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class LineState : public State {
public:
    float width = 1.0f;

    LineState() = default;
    LineState(const LineState&) = default;

    LineState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
