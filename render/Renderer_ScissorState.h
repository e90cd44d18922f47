#pragma once
// The scissor test; the rectangle is sent also while the test is off.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class ScissorState : public State {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 640;
    int32_t height = 480;
    bool enabled = false;

    ScissorState() = default;
    ScissorState(int32_t left, int32_t bottom, int32_t w, int32_t h, bool on)
        : x(left), y(bottom), width(w), height(h), enabled(on) {}
    ScissorState(const ScissorState&) = default;

    ScissorState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
