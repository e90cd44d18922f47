/*
 * Holds a pass's states and applies them in list order to the renderer instance. Copying a pass
 * clones each non-null state, so the copy shares no state objects with the original.
 */
#include "Renderer_Pass.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

Pass::Pass(const Pass& other) : Core::Object(other) {
    states_.reserve(other.states_.size());
    for (const auto& state : other.states_) states_.emplace_back(state ? state->Clone() : nullptr);
}

Pass* Pass::Clone() const { return new (CORE_HERE) Pass(*this); }

uint32_t Pass::AddState(Core::Ref<State> state) {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        // The match is on exact dynamic class, so a state of a derived class is appended rather
        // than replacing its base's. A null state replaces an existing null entry.
        if (StateTypeEqual(states_[i], state)) {
            states_[i] = state;
            return static_cast<uint32_t>(i);
        }
    }
    states_.push_back(state);
    return static_cast<uint32_t>(states_.size() - 1);
}

Core::Ref<State> Pass::GetState(uint32_t index) const {
    return index < states_.size() ? states_[index] : Core::Ref<State>();
}

void Pass::Apply() {
    Core::Ref<IRenderer> renderer = IRenderer::GetInstance();
    if (!renderer) return;
    for (const auto& state : states_)
        if (state) state->Apply(*renderer);
}

}  // namespace Renderer
