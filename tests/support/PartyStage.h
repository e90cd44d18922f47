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
//   ps::InstallHud();   // before Start: layer 0 with the HUD icons and boxes
#include <string>

#include "Ambleroot_class_character_gob.h"
#include "Ambleroot_class_character_golem.h"
#include "Ambleroot_class_character_lep.h"
#include "Ambleroot_class_character_monkey.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_lever.h"
#include "Ambleroot_class_object.h"
#include "Ambleroot_class_projectile.h"
#include "Ambleroot_class_switch.h"
#include "Ambleroot_class_trap.h"
#include "Internal_Keyboard.h"
#include "MenuContent.h"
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

// The stage HUD of the menu content (layer 0) with the four preview boxes,
// as the level content makes them.
inline void BuildPartyHudLayer(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    // clang-format off
    static const mc::Row kBoxes[] = {
        {"boxONE", mc::kNo, "ui_colBox", 2, 1, 2, 0, 0, -0.6f, kBoxActor, mc::Body::None, mc::kNo, mc::kNo, mc::kNo, 1},
        {"boxTWO", mc::kNo, "ui_colBox", 2, 1, 2, 0, 0, -0.6f, kBoxActor, mc::Body::None, mc::kNo, mc::kNo, mc::kNo, 1},
        {"boxTRE", mc::kNo, "ui_colBox", 2, 1, 2, 0, 0, -0.6f, kBoxActor, mc::Body::None, mc::kNo, mc::kNo, mc::kNo, 1},
        {"boxFOR", mc::kNo, "ui_colBox", 2, 1, 2, 0, 0, -0.6f, kBoxActor, mc::Body::None, mc::kNo, mc::kNo, mc::kNo, 1},
    };
    // clang-format on
    mc::CreateFrameRateText(layer);
    mc::CreateRows(factory, layer, layerIndex, mc::kStageHud);
    mc::CreateRows(factory, layer, layerIndex, kBoxes);
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

// Installs the party HUD as layer 0 of the stage of WorldFixtures.h.
inline void InstallHud() { Ambleroot::SetLayerBuilder(wt::kStage, 0, &BuildPartyHudLayer); }

// The virtual key of an engine key code.
inline int Vk(int32_t key) { return Input::KeyToVirtualKey[key]; }

inline const Math::Vector2D kStart(200.0f, 200.0f);  // a cell's centre: 16 x 12 + 8

// A stage with the party: chunk "tileMap0" at (0, 0), the pieces, a gob
// "obj_character0" and checkpoint 0 at the start.
class PartyTest : public wt::WorldTest {
protected:
    // A stage with the party pieces, the listed members and checkpoint 0 at
    // kStart, plus whatever `more` places.
    void StartParty(const std::vector<wt::TileAt>& tiles, const wt::PlaceFunction& more = nullptr,
                    const Math::Vector2D& start = kStart) {
        Place([=](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0}, tiles);
            ps::PartyPieces(p);
            ps::Checkpoint(p, "obj_checkpoint0", start, true);
            ps::Member<class_character_gob>(p, "obj_character0", start);
            if (more) more(p);
            controller = ps::Controller(p, start);
        });
        Start();
        Step();  // the bodies are in the layer; the next step sees them
    }
    void Hold(int32_t key, bool held = true) { input.Hold(ps::Vk(key), held); }
    class_character* Member(int32_t place) const { return controller->GetMember(place); }

    class_controller* controller = nullptr;
};

// ---------------------------------------------------------------- the fixture stage
//
// A whole small stage for the end-to-end script and the benchmark: one
// chunk with a wall ring (tiles 3, 2, 1, 0 on its left, right, bottom and
// top edges), a hole tile and a stopping tile; the party pieces and the
// five templates; the gob "obj_character0" at checkpoint 0 (104, 200); the
// lep "obj_character1Unactivated" waiting at (168, 200); checkpoint 1 at
// (264, 200) with the lever "obj_lever1" 100 px above it (its Destroy and
// Appear targets) and a water hole 100 px below it; a floor switch with an
// Appear target and a boulder; the exit, a static segment 250 at x 400.
// The variant has no waiting member.
struct FixtureStage {
    static constexpr float kExitX = 400.0f;
    inline static const Math::Vector2D kCheckpoint0{104.0f, 200.0f};
    inline static const Math::Vector2D kCheckpoint1{264.0f, 200.0f};
    inline static const Math::Vector2D kWaiting{168.0f, 200.0f};
};

inline std::vector<wt::TileAt> RingTiles() {
    std::vector<wt::TileAt> tiles;
    for (int k = 0; k < 32; ++k) {
        tiles.push_back({0, k, 3});
        tiles.push_back({31, k, 2});
        if (k > 0 && k < 31) {
            tiles.push_back({k, 0, 1});
            tiles.push_back({k, 31, 0});
        }
    }
    tiles.push_back({20, 5, 4});   // a hole
    tiles.push_back({28, 12, 2});  // stops the way right, beyond the exit
    return tiles;
}

inline void PlaceFixtureStage(wt::Placer& p, bool withJoin) {
    using V = Math::Vector2D;
    p.Chunk("tileMap0", {0, 0}, RingTiles());
    PartyPieces(p);
    p.Sprite<class_rock>(kRockActor, "cobj_rock", Away(2))->SetVisible(false);
    p.Sprite<class_airGold>(kAirGoldActor, "cobj_airGold", Away(3))->SetVisible(false);
    p.Sprite<class_groundGold>(kGroundGoldActor, "cobj_groundGold", Away(4))->SetVisible(false);
    p.Sprite<class_arrow>(kArrowActor, "cobj_arrow", Away(5))->SetVisible(false);
    p.Sprite<Orvane::Sprite>(72, "cobj_emoteBubble", Away(6))->SetVisible(false);
    Checkpoint(p, "obj_checkpoint0", FixtureStage::kCheckpoint0, true);
    Checkpoint(p, "obj_checkpoint1", FixtureStage::kCheckpoint1, false);
    Member<class_character_gob>(p, "obj_character0", FixtureStage::kCheckpoint0);
    if (withJoin) Member<class_character_lep>(p, "obj_character1Unactivated", FixtureStage::kWaiting, true);
    p.Sprite<class_lever>(kLeverActor, "obj_lever1", V(264, 300));
    p.Sprite<Orvane::Sprite>(kFenceActor, "obj_lever1Destroy", V(330, 300));
    p.Sprite<Orvane::Sprite>(kBoulderActor, "obj_lever1Appear", V(420, 420))->SetVisible(false);
    p.Sprite<Orvane::Sprite>(kWaterHoleActor, "obj_waterHole", V(264, 100));
    p.Sprite<class_switch>(kSwitchActor, "obj_switch1", V(168, 400));
    p.Sprite<Orvane::Sprite>(kBoulderActor, "obj_switch1Appear", V(200, 450));
    p.Sprite<class_movableObject>(kBoulderActor, "obj_boulder1", V(104, 400));
    // Facing west: a segment reports contacts from its left side.
    p.GetLayer().AddStaticLineSegment(V(FixtureStage::kExitX, 150), V(FixtureStage::kExitX, 250), 0, 250);
    Controller(p, FixtureStage::kCheckpoint0);
}

// The fixture stage as the first stage ("finalS1") of the game's factory, with the
// party HUD in layer 0; the builder table restores the defaults.
inline void InstallFixtureStage(gt::BuilderTable& builders, bool withJoin) {
    wt::CurrentPlacing() = [withJoin](wt::Placer& p) { PlaceFixtureStage(p, withJoin); };
    builders.Set(wt::kStage, wt::kMainLayer, &wt::PlaceWorld);
    InstallHud();
}

}  // namespace ps
