#pragma once
// A technique: the passes of one way to draw, and the restore list with one
// state of every class its passes set. Around a draw, CaptureStates records
// the renderer's values of those classes and RestoreStates puts them back.
#include <cstdint>

#include "Core_Object.h"
#include "Renderer_Pass.h"
#include "Renderer_State.h"

namespace Renderer {

class Technique : public Core::Object {
public:
    Technique() = default;
    // Passes and restore states are replaced by their clones.
    Technique(const Technique& other);
    ~Technique() override;

    Technique* Clone() const override;

    void AddPass(Core::Ref<Pass> pass);
    // Empty for an index past the end.
    Core::Ref<Pass> GetPass(uint32_t index) const;
    uint32_t GetPassCount() const { return static_cast<uint32_t>(passes_.size()); }

    // Adds a default-valued clone of every state class the passes hold and the
    // list lacks; the list stays grouped by class, the first state met of a
    // class kept.
    void CollectStates();
    // Reads the global renderer's current values into the restore states.
    void CaptureStates();
    // Applies the restore states to the global renderer.
    void RestoreStates();

    uint32_t GetRestoreStateCount() const { return static_cast<uint32_t>(restoreStates_.size()); }
    Core::Ref<State> GetRestoreState(uint32_t index) const;

private:
    Core::Vector<Core::Ref<Pass>> passes_;
    Core::Vector<Core::Ref<State>> restoreStates_;
};

}  // namespace Renderer
