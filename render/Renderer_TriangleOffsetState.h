/*
 * Declares the triangle offset state, a State whose factor, units and enable flag the renderer
 * receives in Apply and fills in through ReadBack.
 */
#pragma once
// Depth offset of filled polygons (GL_POLYGON_OFFSET_FILL).
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class TriangleOffsetState : public State {
public:
    float factor = 0.0f;
    float units = 0.0f;
    bool enabled = false;

    TriangleOffsetState() = default;
    TriangleOffsetState(const TriangleOffsetState&) = default;

    TriangleOffsetState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
