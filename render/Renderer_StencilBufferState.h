/*
 * Declares the stencil test settings as a State subclass: Apply hands these fields to the renderer
 * and ReadBack has the renderer fill them in.
 */
#pragma once
// The stencil test: function, operations, reference and masks.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class StencilBufferState : public State {
public:
    int32_t function = CompareAlways;
    int32_t failOperation = StencilKeep;
    int32_t depthFailOperation = StencilKeep;
    int32_t passOperation = StencilKeep;
    int32_t reference = 0;
    // Both masks start with all 32 bits set, so by default no bit is excluded from the compare or
    // the write.
    uint32_t compareMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
    bool enabled = false;

    StencilBufferState() = default;
    StencilBufferState(const StencilBufferState&) = default;

    StencilBufferState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
