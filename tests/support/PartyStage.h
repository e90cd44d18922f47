#pragma once
// The party's pieces for a stage built with WorldFixtures.h: the body
// template "obj_col_lone" and the seven formation probes (hidden, away from
// the ground), the controller, members, checkpoints and the HUD icons and
// preview boxes, each on the game's own collision actor.
//
//   Place([](wt::Placer& p) {
//       p.Chunk("tileMap0", {0, 0});
//       ps::PartyPieces(p);
//       ps::Member<class_character_gob>(p, "obj_character0", {200, 200});
//       ps::Checkpoint(p, "obj_checkpoint0", {200, 200}, true);
//       ps::Controller(p, {200, 200});
//   });
#include <string>

#include "Ambleroot_class_character_gob.h"
#include "Ambleroot_class_character_golem.h"
#include "Ambleroot_class_character_lep.h"
#include "Ambleroot_class_character_monkey.h"
#include "Ambleroot_class_controller.h"
#include "Internal_Keyboard.h"
#include "WorldFixtures.h"

namespace ps {

// Collision actors.
constexpr int32_t kCheckpointActor = 47;  // inactive: circle 51
constexpr int32_t kControllerActor = 50;  // spr_playerTest, 32 px box
constexpr int32_t kTrapActor = 51;        // env_trap_*: circle 7, open frame 0 circle 105
constexpr int32_t kBodyActor = 53;        // col_lone: edges 91-94, hot spots
constexpr int32_t kLeverActor = 58;
constexpr int32_t kSwitchActor = 59;
constexpr int32_t kRockActor = 64;
constexpr int32_t kAirGoldActor = 62;
constexpr int32_t kGroundGoldActor = 61;
constexpr int32_t kArrowActor = 63;  // circle 105
constexpr int32_t kIconActor = 22;   // ui_icons, 4 frames
constexpr int32_t kBoxActor = 65;    // ui_colBox, 2 frames
constexpr int32_t kGobActor = 66;
constexpr int32_t kLepActor = 67;
constexpr int32_t kGolemActor = 68;
constexpr int32_t kGuardActor = 69;  // circle 75
constexpr int32_t kMonkeyActor = 70;
constexpr int32_t kBoulderActor = 82;
constexpr int32_t kFenceActor = 29;      // box 102 top, 103 left, 104 right, 101 bottom
constexpr int32_t kWaterHoleActor = 30;  // box of 105 segments, 64 x 80
constexpr int32_t kHorizontalDoorActor = 91;
constexpr int32_t kVerticalDoorActor = 96;

// Where templates wait: off every chunk.
inline Math::Vector2D Away(float k = 0.0f) { return Math::Vector2D(-2000.0f - 100.0f * k, -2000.0f); }

// The body template and the seven probes, hidden.
inline void PartyPieces(wt::Placer& p) {
    p.Sprite<Orvane::Sprite>(kBodyActor, "obj_col_lone", Away())->SetVisible(false);
    const struct {
        int32_t actor;
        const char* name;
    } probes[] = {
        {57, "obj_col_horizontal4"}, {54, "obj_col_horizontal3"}, {55, "obj_col_horizontal2"},
        {56, "obj_col_vertical4"},   {49, "obj_col_vertical3"},   {52, "obj_col_vertical2"},
        {60, "obj_col_cube"},
    };
    for (const auto& probe : probes) p.Sprite<Orvane::Sprite>(probe.actor, probe.name, Away(1))->SetVisible(false);
}

inline class_controller* Controller(wt::Placer& p, const Math::Vector2D& at) {
    return p.Sprite<class_controller>(kControllerActor, "obj_controller", at);
}

template <class Kind>
int32_t ActorOf() {
    if constexpr (std::is_same_v<Kind, class_character_lep>) return kLepActor;
    if constexpr (std::is_same_v<Kind, class_character_golem>) return kGolemActor;
    if constexpr (std::is_same_v<Kind, class_character_monkey>) return kMonkeyActor;
    return kGobActor;
}

// A member; `waiting` shows its "alone" animation (circle 50).
template <class Kind>
Kind* Member(wt::Placer& p, const std::string& name, const Math::Vector2D& at, bool waiting = false) {
    Kind* member = p.Sprite<Kind>(ActorOf<Kind>(), name, at);
    if (waiting) member->SetCurrentAnimationIndex(1);
    return member;
}

// A checkpoint, active (the start point) or inactive.
inline Orvane::Sprite* Checkpoint(wt::Placer& p, const std::string& name, const Math::Vector2D& at, bool active) {
    Orvane::Sprite* checkpoint = p.Sprite<Orvane::Sprite>(kCheckpointActor, name, at);
    if (active) checkpoint->SetCurrentAnimationName("env_checkpoint_active");
    return checkpoint;
}

// The HUD icons and preview boxes.
inline void Hud(wt::Placer& p) {
    for (const char* icon : {"uiLead", "uiFol1", "uiFol2", "uiFol3"}) {
        p.Sprite<Orvane::Sprite>(kIconActor, icon, Math::Vector2D(-3000.0f, 0.0f));
    }
    for (const char* box : {"boxONE", "boxTWO", "boxTRE", "boxFOR"}) {
        p.Sprite<Orvane::Sprite>(kBoxActor, box, Math::Vector2D(-3000.0f, 100.0f))->SetVisible(false);
    }
}

// The virtual key of an engine key code.
inline int Vk(int32_t key) { return Input::KeyToVirtualKey[key]; }

}  // namespace ps
