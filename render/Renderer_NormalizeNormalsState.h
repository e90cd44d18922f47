/*
 * Declares the state with one switch for normalising normals, off by default; cloning copies it by
 * value like the other states.
 */
#pragma once
// Automatic normalisation of normals (GL_NORMALIZE).
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class NormalizeNormalsState : public State {
public:
    bool enabled = false;

    NormalizeNormalsState() = default;
    NormalizeNormalsState(const NormalizeNormalsState&) = default;

    NormalizeNormalsState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
