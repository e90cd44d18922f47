/*
 * Groups the fog mode code, colour, linear start and end distances, the density used by the
 * exponential modes and the on/off switch; fog starts disabled and white.
 */
#pragma once
// Fixed-function fog. SetDefaults keeps the colour.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class FogState : public State {
public:
    int32_t mode = FogLinear;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float start = 0.0f;
    float end = 100.0f;
    float density = 0.0f;
    bool enabled = false;

    FogState() = default;
    FogState(const FogState&) = default;

    FogState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
