#pragma once
// A stage started elsewhere than at its first checkpoint, for tests: the
// Main layer of the level built by its content builder, then a state of
// its mechanism (FloorPlan.h) made on it (objects gone removed, doors
// opened, objects moved) and checkpoint 0, where the party starts, moved.
//
//   const uint32_t level = gt::LevelNamed("finalS1");
//   ss::StartAt(level, Math::Vector2D(395, -500), state);   // until ss::Restore()
//   Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, level);
//
// The builder table holds plain functions, so the start and the state are
// kept here between StartAt and the level's making.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_trap.h"
#include "FloorPlan.h"
#include "Math_Vector2D.h"
#include "Orvane_Layer.h"
#include "Orvane_Sprite.h"

namespace ss {

constexpr int32_t kMainLayer = 2;

struct Pending {
    Ambleroot::LayerBuilder content = nullptr;
    Math::Vector2D start;
    FloorPlan::State state;
};

inline Pending& ThePending() {
    static Pending pending;
    return pending;
}

// The state's edits made on the objects of a built layer.
inline void MakeState(Orvane::Layer& layer, const FloorPlan::State& state) {
    std::vector<Orvane::GameObject*> found;
    for (const FloorPlan::Edit& e : state) {
        found.clear();
        layer.GetGameObjectsByName(e.name, found);
        for (Orvane::GameObject* object : found) {
            if (e.placed && (object->GetPositionX() != e.x || object->GetPositionY() != e.y)) continue;
            if (e.kind == FloorPlan::Edit::Kind::Gone) layer.RemoveGameObject(object);
            if (e.kind == FloorPlan::Edit::Kind::Moved)
                object->SetPosition(Math::Vector2D(static_cast<float>(e.toX), static_cast<float>(e.toY)));
            if (e.kind != FloorPlan::Edit::Kind::Open) continue;
            auto* sprite = dynamic_cast<Orvane::Sprite*>(object);
            if (!sprite) continue;
            if (dynamic_cast<class_trap*>(object)) {
                // Its "..._open" animation, stopped (frame 1: holding a guard).
                const std::string& active = sprite->GetCurrentAnimationName();
                sprite->SetCurrentAnimationName(active.substr(0, active.rfind('_') + 1) + "open", false);
                sprite->Stop();
            }
            // A door swung down or right (frame 1) or up or left (2).
            sprite->SetCurrentFrameIndex(e.frame);
        }
    }
}

inline void BuildMoved(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    const Pending& pending = ThePending();
    pending.content(factory, layer, level, layerIndex);
    MakeState(layer, pending.state);
    std::vector<Orvane::GameObject*> found;
    layer.GetGameObjectsByName("obj_checkpoint0", found);
    for (Orvane::GameObject* checkpoint : found) checkpoint->SetPosition(pending.start);
}

// The level content installed again, and the level's Main layer built as
// above from now on; false for a level the game does not have.
inline bool StartAt(int32_t level, const Math::Vector2D& start, const FloorPlan::State& state = {}) {
    Ambleroot::InstallLevelContent();
    Pending& pending = ThePending();
    pending.content = Ambleroot::GetLayerBuilder(level, kMainLayer);
    pending.start = start;
    pending.state = state;
    return pending.content && Ambleroot::SetLayerBuilder(level, kMainLayer, &BuildMoved);
}

// Every builder back to the defaults.
inline void Restore() { Ambleroot::RestoreDefaultLayerBuilders(); }

}  // namespace ss
