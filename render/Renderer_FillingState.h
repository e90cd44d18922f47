/*
 * Keeps a single fill mode code that starts solid, so outline or point rendering needs the mode
 * set before the state is applied.
 */
#pragma once
// Polygon filling mode of both faces.
#include <cstdint>

#include "Renderer_State.h"

namespace Renderer {

class FillingState : public State {
public:
    int32_t mode = FillSolid;

    FillingState() = default;
    FillingState(const FillingState&) = default;

    FillingState* Clone() const override;
    void Apply(IRenderer& renderer) override;
    void ReadBack(IRenderer& renderer) override;
    void SetDefaults() override;
};

}  // namespace Renderer
