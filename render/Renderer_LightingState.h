#pragma once
// The lighting model: global ambient colour, local viewer, lighting on or off.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class LightingState : public State {
public:
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    bool localViewer = true;
    bool enabled = false;

    LightingState() = default;
    LightingState(const LightingState&) = default;

    LightingState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
