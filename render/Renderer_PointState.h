/*
 * Declares the state that holds the rasterised point size; it starts at 1.0, the same value
 * SetDefaults restores.
 */
#pragma once
// Rasterised point size.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class PointState : public State {
public:
    float size = 1.0f;

    PointState() = default;
    PointState(const PointState&) = default;

    PointState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
