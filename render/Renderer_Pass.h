#pragma once
// One rendering pass: an ordered list of render states, at most one of each
// state class, applied to the renderer together.
#include <cstdint>

#include "Core_Object.h"
#include "Renderer_State.h"

namespace Renderer {

class Pass : public Core::Object {
public:
    Pass() = default;
    // Each state is replaced by its own clone.
    Pass(const Pass& other);
    ~Pass() override = default;

    Pass* Clone() const override;

    // Puts the state in place of the pass's state of the same class, or
    // appends it; returns the index at which it now stands.
    uint32_t AddState(Core::Ref<State> state);
    // Empty for an index past the end.
    Core::Ref<State> GetState(uint32_t index) const;
    uint32_t GetStateCount() const { return static_cast<uint32_t>(states_.size()); }

    // Applies every state, in list order, to the global renderer.
    void Apply();

private:
    Core::Vector<Core::Ref<State>> states_;
};

}  // namespace Renderer
