#pragma once
// The content of the first levels that the menus need, as layer builders of
// MyLevelFactory's table, made as the level content makes its objects:
// animations from the generated sheets under Resources\Animations (every
// frame 1 s), the class, a collision body for a profile (R: bounding
// rectangle, thickness 4; RI: the same, updated while idle; none on a
// network client), the content's setters, the HUD flag, AddGameObject; then
// the layer's collision file.
//
//   the splash screens  the logo "sprite0" and "obj_fadeScreen"
//   the title           its 19 objects ("startB" is the whole title picture
//                       and the start button)
//   the first stage     the stage HUD's 24 objects: "text_FPS", the icon bar
//                       and its four icons, the pause menu (hidden),
//                       "cursor", "obj_fadeScreen"
//
// The other layers keep the default builder.
//
//   gt::BuilderTable builders;     // restores the defaults when it goes
//   mc::InstallMenuContent();
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_FPSText.h"
#include "Ambleroot_cursor_Class.h"
#include "Collision_DynamicObject.h"
#include "Core_Memory.h"
#include "MiniLevel.h"
#include "Orvane_Game.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_Sprite.h"
#include "Orvane_SpriteAnimation.h"

namespace mc {

// The splash screens by their names in the level list.
inline constexpr char kKelvaroLevel[] = "SplashScreen_Kelvaro";
inline constexpr char kOrvaneLevel[] = "SplashScreen_Orvane";

enum class Body { None, R, RI };

struct Row {
    const char* name;
    bool cursor;  // a cursor_Class, else an Orvane::Sprite
    const char* animation;
    int32_t columns, rows, frames;
    float x, y, z;
    int32_t actor;
    Body body;
    bool play, loop, visible;
    float scale;
};

constexpr bool kYes = true;
constexpr bool kNo = false;

// clang-format off
// name            cursor  animation                 grid   frames  x      y     z    actor body  play loop visible scale
inline const Row kKelvaroSplash[] = {
    {"sprite0",        kNo, "spr_logo_kelvaro",      1, 1, 1,   0,    0,    0,    0, Body::R, kYes, kYes, kYes, 0.5f},
    {"obj_fadeScreen", kNo, "spr_blackScreen",       1, 1, 1,   0,    0,    1,    1, Body::R, kYes, kYes, kYes, 1},
};
inline const Row kOrvaneSplash[] = {
    {"sprite0",        kNo, "spr_logo_orvane2",      1, 1, 1,   0,    0,    0,    2, Body::R, kYes, kYes, kYes, 0.5f},
    {"obj_fadeScreen", kNo, "spr_blackScreen",       1, 1, 1,   0,    0,    1,    1, Body::R, kYes, kYes, kYes, 1},
};
inline const Row kTitle[] = {
    {"startB",      kNo,  "spr_titleBackground",          2, 1, 2,     0,     0, -0.5f,  3, Body::RI, kNo, kNo, kYes, 1},
    {"controlsB",   kNo,  "spr_titleHowToPlayButton",     2, 1, 2,    -1,  -216, -0.4f,  4, Body::RI, kNo, kNo, kYes, 1},
    {"optionsB",    kNo,  "spr_titleOptionsButton",       2, 1, 2,    -1,  -120, -0.4f,  5, Body::RI, kNo, kNo, kYes, 1},
    {"exitB",       kNo,  "spr_titleExitButton",          2, 1, 2,     0,  -262, -0.4f,  6, Body::RI, kNo, kNo, kYes, 1},
    {"creditsB",    kNo,  "spr_titleCreditsButton",       2, 1, 2,    -1,  -168, -0.4f,  7, Body::RI, kNo, kNo, kYes, 1},
    {"overlayB",    kNo,  "spr_overlayBack",              1, 1, 1,     0,     0, -0.3f,  8, Body::R,  kNo, kNo, kNo,  1},
    {"yesB",        kNo,  "spr_yesBtn",                   2, 1, 2,  -100,   -90, -0.2f,  9, Body::RI, kNo, kNo, kNo,  1},
    {"controlsSB",  kNo,  "spr_controls_trans",           1, 1, 1,     2, 38.1f, -0.2f, 10, Body::R,  kNo, kNo, kYes, 1},
    {"noB",         kNo,  "spr_noBtn",                    2, 1, 2,   100,   -90, -0.2f, 11, Body::RI, kNo, kNo, kNo,  1},
    {"exitMSG",     kNo,  "spr_accidentNote",             1, 1, 1,    10,    42, -0.2f, 12, Body::R,  kNo, kNo, kNo,  1},
    {"volumeB",     kNo,  "spr_options_volumeText",       1, 1, 1,    10,   -84, -0.2f, 13, Body::R,  kNo, kNo, kNo,  1},
    {"fullScreenB", kNo,  "spr_options_fullScreenToggle", 2, 1, 2,     0,   100, -0.2f, 14, Body::RI, kNo, kNo, kNo,  1},
    {"volDecB",     kNo,  "spr_options_volumeDownButton", 2, 1, 2,  -100,   -40, -0.2f, 15, Body::RI, kNo, kNo, kNo,  1},
    {"volIncB",     kNo,  "spr_options_volumeUpButton",   2, 1, 2,   100,   -40, -0.2f, 16, Body::RI, kNo, kNo, kNo,  1},
    {"creditsP",    kNo,  "Animation0",                   1, 1, 1,     7,    29, -0.2f, 17, Body::R,  kNo, kNo, kNo,  1},
    {"volBar",      kNo,  "spr_volumeBar",                5, 5, 21,    0,   -20, -0.2f, 18, Body::R,  kNo, kNo, kNo,  1},
    {"backB",       kNo,  "spr_backBtn",                  2, 1, 2,   217,  -199, -0.1f, 19, Body::RI, kNo, kNo, kNo,  1},
    {"cursor",      kYes, "spr_cursor",                   1, 1, 1,  -392,    33,  0,    20, Body::R,  kYes, kYes, kYes, 1},
    {"obj_fadeScreen", kNo, "spr_blackScreen",            1, 1, 1,     0,     0,  1,     1, Body::None, kYes, kYes, kYes, 1},
};
// After "text_FPS", the stage HUD's first object.
inline const Row kStageHud[] = {
    {"obj_ui_iconBar", kNo, "ui_bottomBar",               1, 1, 1,     0,  -276, -0.6f, 21, Body::R,  kYes, kYes, kYes, 1},
    {"uiLead",      kNo,  "ui_icons",                     2, 2, 4,    96,  -275, -0.6f, 22, Body::R,  kNo, kYes, kYes, 1.5f},
    {"uiFol1",      kNo,  "ui_icons",                     2, 2, 4,    17,  -276, -0.6f, 22, Body::R,  kNo, kYes, kYes, 1},
    {"uiFol2",      kNo,  "ui_icons",                     2, 2, 4,   -47,  -276, -0.6f, 22, Body::R,  kNo, kYes, kYes, 1},
    {"uiFol3",      kNo,  "ui_icons",                     2, 2, 4,  -111,  -275, -0.6f, 22, Body::R,  kNo, kYes, kYes, 1},
    {"overlayB",    kNo,  "spr_overlayBack",              1, 1, 1,     0,     0, -0.5f,  8, Body::R,  kNo, kNo, kNo,  1},
    {"resumeB",     kNo,  "spr_resumeBtn",                2, 1, 2,     0,   180, -0.4f, 23, Body::RI, kNo, kNo, kNo,  1},
    {"optionsB",    kNo,  "spr_optionsBtn",               2, 1, 2,     0,   -30, -0.4f, 24, Body::RI, kNo, kNo, kNo,  1},
    {"controlsB",   kNo,  "spr_howToPlayBtn",             2, 1, 2,     0,    40, -0.4f, 25, Body::RI, kNo, kNo, kNo,  1},
    {"exitB",       kNo,  "spr_exitBtn",                  2, 1, 2,     0,  -100, -0.4f, 26, Body::RI, kNo, kNo, kNo,  1},
    {"resetB",      kNo,  "spr_resetBtn",                 2, 1, 2,     0,   110, -0.4f, 27, Body::RI, kNo, kNo, kNo,  1},
    {"controlsSB",  kNo,  "spr_controls_trans",           1, 1, 1,     2,    38, -0.3f, 10, Body::R,  kNo, kNo, kNo,  1},
    {"backB",       kNo,  "spr_backBtn",                  2, 1, 2,   192,  -199, -0.2f, 19, Body::R,  kNo, kNo, kNo,  1},
    {"yesB",        kNo,  "spr_yesBtn",                   2, 1, 2,  -100,   -36, -0.2f,  9, Body::RI, kNo, kNo, kNo,  1},
    {"noB",         kNo,  "spr_noBtn",                    2, 1, 2,   100,   -36, -0.2f, 11, Body::RI, kNo, kNo, kNo,  1},
    {"fullScreenB", kNo,  "spr_options_fullScreenToggle", 2, 1, 2,     0,   100, -0.2f, 14, Body::RI, kNo, kNo, kNo,  1},
    {"exitMSG",     kNo,  "spr_accidentNote",             1, 1, 1,    11,    48, -0.2f, 12, Body::R,  kNo, kNo, kNo,  1},
    {"volumeB",     kNo,  "spr_options_volumeText",       1, 1, 1,     0,   -90, -0.2f, 13, Body::R,  kNo, kNo, kNo,  1},
    {"volDecB",     kNo,  "spr_options_volumeDownButton", 2, 1, 2,  -100,   -40, -0.2f, 15, Body::RI, kNo, kNo, kNo,  1},
    {"volIncB",     kNo,  "spr_options_volumeUpButton",   2, 1, 2,   100,   -40, -0.2f, 16, Body::RI, kNo, kNo, kNo,  1},
    {"volBar",      kNo,  "spr_volumeBar",                5, 5, 21,    0,   -20, -0.2f, 18, Body::R,  kNo, kNo, kNo,  1},
    {"cursor",      kYes, "spr_cursor",                   1, 1, 1,  -413,   -81,  0,    20, Body::RI, kNo, kNo, kNo,  1},
    {"obj_fadeScreen", kNo, "spr_blackScreen",            1, 1, 1,     0,     0,  0.1f,  1, Body::R,  kYes, kYes, kYes, 1},
};
// clang-format on

// Whether this side builds collision bodies: not on a network client.
inline bool BuildsBodies() {
    Orvane::Game* game = Orvane::GetGame();
    if (!game) return true;
    const Orvane::NetworkPort& network = game->GetNetworkEngine();
    return !network.IsNetworkGame() || network.IsServer();
}

// One object of a layer by the content's recipe.
inline void Create(MyLevelFactory& factory, Orvane::Layer& layer, int32_t layerIndex, const Row& row) {
    Orvane::Game* game = Orvane::GetGame();
    const std::string directory = game ? game->GetDirectory() : std::string();
    Core::Ref<Orvane::SpriteAnimation> animation = new (CORE_HERE)
        Orvane::SpriteAnimation(directory + "\\Resources\\Animations\\" + row.animation + ".png", row.columns, row.rows,
                                std::vector<float>(static_cast<std::size_t>(row.frames), 1.0f));
    animation->SetName(row.animation);
    const std::vector<Orvane::SpriteAnimation*> animations{animation.Get()};
    Core::Ref<Orvane::Sprite> sprite = row.cursor
                                           ? static_cast<Orvane::Sprite*>(new (CORE_HERE) cursor_Class(animations))
                                           : new (CORE_HERE) Orvane::Sprite(animations);
    if (row.body != Body::None && BuildsBodies()) {
        auto* body = new (CORE_HERE) Collision2D::DynamicObject();
        body->SetCollisionActor(factory.GetCollisionActor(row.actor), 0, 0);
        body->SetCollisionType(0);
        body->SetCollisionThickness(4.0f);
        body->SetBoundingRectangleCheckingTileMap(1);
        body->SetZCollision(0);
        body->SetCanCollid(0, 1);
        body->SetUpdateOnIdle(row.body == Body::RI ? 1 : 0);
        sprite->AddCollision(body, layer.GetCollisionLayerIndex());
    }
    ml::SpritePlacement placement{row.name, Math::Vector2D(row.x, row.y), row.z, row.actor, false};
    placement.play = row.play;
    placement.loop = row.loop;
    placement.visible = row.visible;
    placement.scale = row.scale;
    ml::ApplyContentSettings(*sprite, placement);
    if (layerIndex == 0) sprite->SetHUDObject(true);
    layer.AddGameObject(sprite.Get());
}

// The stage HUD's frame-rate text: a text, not a sprite.
inline void CreateFrameRateText(Orvane::Layer& layer) {
    Orvane::Game* game = Orvane::GetGame();
    const std::string directory = game ? game->GetDirectory() : std::string();
    Core::Ref<class_FPSText> text =
        new (CORE_HERE) class_FPSText("MyText", directory + "\\Resources\\Fonts\\Font0\\Font0");
    text->SetName("text_FPS");
    text->SetPosition(Math::Vector2D(220.0f, 238.0f));
    text->SetLifeTime(0.0f);
    text->SetVisible(true);
    text->SetRotationAngle(0.0f);
    text->SetScale(1.0f, 1.0f);
    text->SetCenter(Math::Vector2D(0.0f, 0.0f));
    text->SetOpacity(1.0f);
    text->SetZOrder(0.0f);
    text->SetHUDObject(true);
    layer.AddGameObject(text.Get());
}

// Names left out of every layer built (tests of a damaged level); empty
// for the whole content.
inline std::vector<std::string>& LeftOut() {
    static std::vector<std::string> names;
    return names;
}

template <std::size_t N>
void CreateRows(MyLevelFactory& factory, Orvane::Layer& layer, int32_t layerIndex, const Row (&rows)[N]) {
    for (const Row& row : rows) {
        bool skipped = false;
        for (const std::string& name : LeftOut()) skipped = skipped || name == row.name;
        if (!skipped) Create(factory, layer, layerIndex, row);
    }
}

inline void BuildSplashLayer(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    if (level == Ambleroot::LevelIndex(kKelvaroLevel)) {
        CreateRows(factory, layer, layerIndex, kKelvaroSplash);
    } else {
        CreateRows(factory, layer, layerIndex, kOrvaneSplash);
    }
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

inline void BuildTitleLayer(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    CreateRows(factory, layer, layerIndex, kTitle);
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

inline void BuildStageHudLayer(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    CreateFrameRateText(layer);
    CreateRows(factory, layer, layerIndex, kStageHud);
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

// Layer 0 of the splash screens, the title and the first stage from the
// tables above.
inline void InstallMenuContent() {
    Ambleroot::SetLayerBuilder(Ambleroot::LevelIndex(kKelvaroLevel), 0, &BuildSplashLayer);
    Ambleroot::SetLayerBuilder(Ambleroot::LevelIndex(kOrvaneLevel), 0, &BuildSplashLayer);
    Ambleroot::SetLayerBuilder(Ambleroot::LevelIndex(Ambleroot::kTitleLevel), 0, &BuildTitleLayer);
    Ambleroot::SetLayerBuilder(Ambleroot::LevelIndex(Ambleroot::kFirstStageLevel), 0, &BuildStageHudLayer);
}

}  // namespace mc
