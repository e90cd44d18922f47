/*
 * Keeps a technique's passes and a list of default-valued state clones, one per state class, used
 * to save and restore renderer state around drawing. CollectStates builds that list from the
 * passes; CaptureStates then reads the renderer's current values into it and RestoreStates applies
 * them back, so CollectStates must run first. A copied technique clones every pass and state, so
 * it shares none with its source.
 */
#include "Renderer_Technique.h"

#include <algorithm>

#include "Renderer_IRenderer.h"

namespace Renderer {

Technique::Technique(const Technique& other) : Core::Object(other) {
    passes_.reserve(other.passes_.size());
    // A null entry stays null instead of being cloned.
    for (const auto& pass : other.passes_) passes_.emplace_back(pass ? pass->Clone() : nullptr);
    restoreStates_.reserve(other.restoreStates_.size());
    for (const auto& state : other.restoreStates_) restoreStates_.emplace_back(state ? state->Clone() : nullptr);
}

Technique::~Technique() {
    restoreStates_.clear();
    passes_.clear();
}

Technique* Technique::Clone() const { return new (CORE_HERE) Technique(*this); }

void Technique::AddPass(Core::Ref<Pass> pass) { passes_.push_back(pass); }

Core::Ref<Pass> Technique::GetPass(uint32_t index) const {
    return index < passes_.size() ? passes_[index] : Core::Ref<Pass>();
}

Core::Ref<State> Technique::GetRestoreState(uint32_t index) const {
    return index < restoreStates_.size() ? restoreStates_[index] : Core::Ref<State>();
}

void Technique::CollectStates() {
    for (const auto& pass : passes_) {
        if (!pass) continue;
        for (uint32_t i = 0; i < pass->GetStateCount(); ++i) {
            Core::Ref<State> state = pass->GetState(i);
            if (!state) continue;
            // A clone, so resetting it with SetDefaults leaves the pass's own state unchanged.
            Core::Ref<State> copy(state->Clone());
            copy->SetDefaults();
            restoreStates_.push_back(copy);
        }
    }
    // Stable, so of the states of one class the one listed first stays first
    // and the later ones are dropped.
    std::stable_sort(restoreStates_.begin(), restoreStates_.end(),
                     [](const Core::Ref<State>& a, const Core::Ref<State>& b) { return StateTypeLess(a, b); });
    // With A1, B1 from one pass and A2 from the next, where A's class sorts first, the sort gives
    // A1, A2, B1 and unique leaves A1, B1.
    restoreStates_.erase(
        std::unique(restoreStates_.begin(), restoreStates_.end(),
                    [](const Core::Ref<State>& a, const Core::Ref<State>& b) { return StateTypeEqual(a, b); }),
        restoreStates_.end());
}

void Technique::CaptureStates() {
    Core::Ref<IRenderer> renderer = IRenderer::GetInstance();
    // Without a global renderer nothing is read, and the restore states keep their earlier values.
    if (!renderer) return;
    for (const auto& state : restoreStates_) state->ReadBack(*renderer);
}

void Technique::RestoreStates() {
    Core::Ref<IRenderer> renderer = IRenderer::GetInstance();
    if (!renderer) return;
    for (const auto& state : restoreStates_) state->Apply(*renderer);
}

}  // namespace Renderer
