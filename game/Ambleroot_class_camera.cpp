// class_camera: start, follow, music and its fade machine "SM_Fade".
#include "Ambleroot_class_camera.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelList.h"
#include "Ambleroot_class_controller.h"
#include "Gui_Graphics.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_camera";
// Each tile-map object covers 512 x 512 world units from its position.
constexpr float kTileMapSide = 512.0f;
constexpr float kNoBound = 9999.0f;
// The bar along the bottom of a stage's HUD.
const char* const kHudBarName = "obj_ui_iconBar";
// The most a frame adds to the ease's ramp. Each step covers ramp / 5 of the
// way; once that passes 2, a step overshoots by more than the way was, and
// the camera swings off for good. A few frames of seconds each (a machine
// that holds the game off) would take the ramp there before the camera
// arrives; counted as at ten frames a second, it arrives first. Shorter
// frames count in full.
constexpr float kLongestRampStep = 0.1f;

Orvane::Level* CurrentLevel() {
    Orvane::GameServices* services = Orvane::GetServices();
    return services ? services->GetCurrentLevel() : nullptr;
}

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_camera,
                            []() { return new (CORE_HERE) class_camera(Orvane::Camera::kDefaultFOV); })

class_camera::class_camera(float fov) : Orvane::Camera(fov), fade_(CreateStateMachine_SM_Fade(this)) {}

class_camera::class_camera(const class_camera& source)
    : Orvane::Camera(source), Ambleroot::Relinkable(source), fade_(static_cast<FadeMachine*>(source.fade_->Clone())) {
    fade_->SetOwner(this);
}

class_camera::~class_camera() {
    if (Ambleroot::GameShell* game = Ambleroot::GetShell()) game->UnregisterCamera(this);
}

class_camera* class_camera::Clone() const { return new (CORE_HERE) class_camera(*this); }

void class_camera::Save(Core::File& file) {
    Orvane::Camera::Save(file);
    fade_->Save(file);
}

void class_camera::Load(Core::File& file) {
    Orvane::Camera::Load(file);
    fade_->Load(file);
}

const char* class_camera::GetClassName() const { return kClassName; }

// ---------------------------------------------------------------- start

void class_camera::OnStart() {
    deadZone_ = 1.0f;
    easeDivisor_ = 5.0f;
    rampTime_ = 0.0f;
    panTimer_ = 0.0f;
    extraMargin_ = 0.0f;
    ComputeBounds();
    boundsReady_ = true;
    FindTarget(true);
    if (Ambleroot::GameShell* game = Ambleroot::GetShell()) game->RegisterCamera(this);
    FindFadeScreen();
    if (Orvane::Sprite* screen = fadeScreen_.Get()) screen->SetVisible(true);
    fadeSpeed_ = 2.0f;
    fadeOutRequested_ = false;
    fadeInRequested_ = true;
    StartMusic();
}

void class_camera::Relink() {
    ComputeBounds();
    boundsReady_ = true;
    FindTarget(false);
    if (Ambleroot::GameShell* game = Ambleroot::GetShell()) game->RegisterCamera(this);
    FindFadeScreen();
    music_.Reset();
    Orvane::Level* level = CurrentLevel();
    if (const Orvane::Layer* layer = level ? level->GetLayer(1) : nullptr) {
        std::vector<Orvane::GameObject*> named;
        layer->GetGameObjectsByName("music1", named);
        for (Orvane::GameObject* object : named) {
            if (auto* sound = dynamic_cast<Orvane::Sound*>(object)) {
                music_.Set(sound);
                break;
            }
        }
    }
    musicOn_ = music_.Get() != nullptr;
    fadeOutRequested_ = false;
    fadeInRequested_ = true;
}

void class_camera::OnEnd() {
    if (Ambleroot::GameShell* game = Ambleroot::GetShell()) game->UnregisterCamera(this);
}

void class_camera::ComputeBounds() {
    bounds_ = Bounds{-kNoBound, kNoBound, -kNoBound, kNoBound};
    if (Orvane::Level* level = CurrentLevel()) {
        std::vector<Orvane::GameObject*> objects;
        level->GetGameObjects(objects);
        for (const Orvane::GameObject* object : objects) {
            if (object->GetName().compare(0, 7, "tileMap") != 0) continue;
            const float x = object->GetPositionX();
            const float y = object->GetPositionY();
            bounds_.right = std::max(bounds_.right, x + kTileMapSide);
            bounds_.left = std::min(bounds_.left, x);
            bounds_.top = std::max(bounds_.top, y + kTileMapSide);
            bounds_.bottom = std::min(bounds_.bottom, y);
        }
    }
    // The half view at the camera's depth. The field of view goes to tan as
    // radians (0.5 x 45 rad), which gives 404.03 at the levels' depth of
    // 724.264: the view then stays within the tiles.
    const Orvane::Layer* layer = GetLayer();
    const float depth = layer ? layer->GetZOrder() : 0.0f;
    const float h = std::tan(0.5f * GetFOV()) * depth + extraMargin_;
    const auto width = static_cast<float>(GUI::GetScreenWidth());
    const auto height = static_cast<float>(GUI::GetScreenHeight());
    const float longest = std::max(width, height);
    if (longest > 0.0f) {
        bounds_.right -= width * h / longest;
        bounds_.top -= height * h / longest;
        bounds_.left += width * h / longest;
        bounds_.bottom += height * h / longest;
        // The stage HUD's bar covers the bottom of the screen. The camera
        // goes on below the map's south edge by the bar's height, so that
        // the map's lowest rows, and the party on them, are drawn above it.
        bounds_.bottom -= HudBarHeight(height) * 2.0f * h / longest;
    }
    if (bounds_.left > bounds_.right) std::swap(bounds_.left, bounds_.right);
    if (bounds_.top < bounds_.bottom) std::swap(bounds_.top, bounds_.bottom);
}

float class_camera::HudBarHeight(float screenHeight) {
    const Orvane::Sprite* bar = Ambleroot::FindObject<Orvane::Sprite>(kHudBarName);
    if (!bar) return 0.0f;
    // HUD positions are screen pixels from the screen's centre.
    const float half =
        0.5f * static_cast<float>(bar->GetFrameHeight(bar->GetCurrentAnimationIndex())) * std::fabs(bar->GetScale().y);
    return std::clamp(0.5f * screenHeight + bar->GetPositionY() + half, 0.0f, screenHeight);
}

void class_camera::FindTarget(bool place) {
    const Orvane::Level* level = CurrentLevel();
    if (level && level->GetNameRef() == Ambleroot::kEndingLevel) {
        Orvane::Sprite* target = Ambleroot::FindObject<Orvane::Sprite>("obj_target");
        target_.Set(target);
        follow_ = target != nullptr;
        return;
    }
    // Other levels follow their party controller "obj_controller", from
    // where the party started; a level without one (the splash screens and
    // the title) keeps the camera where its shell placed it.
    class_controller* controller = Ambleroot::FindObject<class_controller>("obj_controller");
    follow_ = controller != nullptr;
    if (!controller) return;
    target_.Set(controller);
    if (place) SetPosition(controller->GetStartPosition());
}

void class_camera::FindFadeScreen() { fadeScreen_.Set(Ambleroot::FindObject<Orvane::Sprite>("obj_fadeScreen")); }

void class_camera::StartMusic() {
    music_.Reset();
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    const Orvane::Level* level = CurrentLevel();
    const char* file = level && game ? Ambleroot::LevelMusic(level->GetNameRef(), game->IsGameWon()) : nullptr;
    if (!file) {
        musicOn_ = false;
        return;
    }
    Orvane::Sound* music = game->PlayMusic(file);
    music_.Set(music);
    if (music) music->SetVolume(0.0f);
    musicOn_ = true;
}

// ---------------------------------------------------------------- frame

void class_camera::Update(float dt) {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    const bool paused = game && game->IsPaused();
    const bool visible = fade_->GetCurrentStateIndex() == kStateVisible;
    if (!paused) {
        if (follow_) FollowTarget(dt);
        if (visible) SetMusicVolume(1.0f);
    } else if (visible) {
        SetMusicVolume(0.5f);
    }
    // The fade runs while paused too.
    if (fadeScreen_.Get()) fade_->Update(this, dt);
}

void class_camera::FollowTarget(float dt) {
    if (panTimer_ > 0.0f) {
        panTimer_ -= dt;
        if (panTimer_ <= 0.0f) target_ = previousTarget_;
    }
    const Orvane::GameObject* target = target_.Get();
    if (!target) return;
    const Math::Vector2D goal = ClampToBounds(*target);
    const float dx = goal.x - GetPositionX();
    const float dy = goal.y - GetPositionY();
    const bool awayX = std::fabs(dx) > deadZone_;
    const bool awayY = std::fabs(dy) > deadZone_;
    if (awayX) SetPositionX(GetPositionX() + rampTime_ * dx / easeDivisor_);
    if (awayY) SetPositionY(GetPositionY() + rampTime_ * dy / easeDivisor_);
    if (awayX || awayY) {
        rampTime_ += std::min(dt, kLongestRampStep);
    } else {
        rampTime_ = 0.0f;
        SetPosition(goal);
    }
}

void class_camera::SetTarget(Orvane::GameObject* object, bool moveNow, bool rememberPrevious, float panTime) {
    if (rememberPrevious) {
        // A pan never remembers another pan: while one runs, the target
        // stored before it stays the one to return to.
        if (panTimer_ <= 0.0f) previousTarget_ = target_;
        panTimer_ = panTime;
    }
    target_.Set(object);
    // Before the camera's start there are no bounds to clamp to: the party
    // controller, which starts first, only names itself; the start then
    // places the camera (in the ending it stays where the level put it).
    if (moveNow && object && boundsReady_) SetPosition(ClampToBounds(*object));
}

Math::Vector2D class_camera::ClampToBounds(const Orvane::GameObject& object) const {
    Math::Vector2D position = object.GetPosition();
    if (position.x > bounds_.right) {
        position.x = bounds_.right;
    } else if (position.x < bounds_.left) {
        position.x = bounds_.left;
    }
    if (position.y > bounds_.top) {
        position.y = bounds_.top;
    } else if (position.y < bounds_.bottom) {
        position.y = bounds_.bottom;
    }
    return position;
}

void class_camera::RequestFadeOut() {
    fadeOutRequested_ = true;
    fadeInRequested_ = false;
}

void class_camera::SetMusicVolume(float volume) {
    Orvane::Sound* music = musicOn_ ? music_.Get() : nullptr;
    if (music) music->SetVolume(volume);
}

// ---------------------------------------------------------------- music

namespace Ambleroot {

const char* LevelMusic(const std::string& levelName, bool gameWon) {
    const LevelEntry* level = FindLevel(levelName);
    if (!level) return nullptr;
    return gameWon && level->musicWon ? level->musicWon : level->music;
}

}  // namespace Ambleroot

// ---------------------------------------------------------------- "SM_Fade"

bool class_camera::IsFadeOutRequested(float) { return fadeOutRequested_; }
bool class_camera::IsFadeInRequested(float) { return fadeInRequested_; }

bool class_camera::IsFadeScreenOpaque(float) {
    const Orvane::Sprite* screen = fadeScreen_.Get();
    return screen && screen->GetOpacity() >= 1.0f;
}

bool class_camera::IsFadeScreenClear(float) {
    const Orvane::Sprite* screen = fadeScreen_.Get();
    return screen && screen->GetOpacity() <= 0.0f;
}

void class_camera::HideFadeScreen(float) {
    if (Orvane::Sprite* screen = fadeScreen_.Get()) screen->SetVisible(false);
}

void class_camera::ShowFadeScreen(float) {
    if (Orvane::Sprite* screen = fadeScreen_.Get()) screen->SetVisible(true);
}

void class_camera::StepFadeToBlack(float dt) {
    Orvane::Sprite* screen = fadeScreen_.Get();
    if (!screen) return;
    screen->SetOpacity(screen->GetOpacity() + fadeSpeed_ * dt);
    SetMusicVolume(1.0f - screen->GetOpacity());
}

void class_camera::StepFadeToVisible(float dt) {
    Orvane::Sprite* screen = fadeScreen_.Get();
    if (!screen) return;
    screen->SetOpacity(screen->GetOpacity() - fadeSpeed_ * dt);
    SetMusicVolume(1.0f - screen->GetOpacity());
}

Core::Ref<class_camera::FadeMachine> class_camera::CreateStateMachine_SM_Fade(class_camera* camera) {
    using State = Orvane::State<class_camera>;
    struct Row {
        const char* name;
        State::Action enter;
        State::Action update;
        int32_t target;
        State::Condition condition;
    };
    // In index order (FadeState).
    static const Row kRows[] = {
        {"State_Visible", &class_camera::HideFadeScreen, nullptr, kStateFadeToBlack, &class_camera::IsFadeOutRequested},
        {"State_FadeToBlack", &class_camera::ShowFadeScreen, &class_camera::StepFadeToBlack, kStateBlack,
         &class_camera::IsFadeScreenOpaque},
        {"State_Black", nullptr, nullptr, kStateFadeToVisible, &class_camera::IsFadeInRequested},
        {"State_FadeToVisible", nullptr, &class_camera::StepFadeToVisible, kStateVisible,
         &class_camera::IsFadeScreenClear},
    };
    FadeMachine::States states;
    for (const Row& row : kRows) {
        auto* state = new (CORE_HERE) State(0.0f);
        state->SetName(row.name);
        state->SetOnEnter(row.enter);
        state->SetOnUpdate(row.update);
        state->AddTransition(row.target, row.condition, 0.0f);
        states.emplace_back(state);
    }
    Core::Ref<FadeMachine> machine = new (CORE_HERE) FadeMachine(std::move(states), kStateBlack, 0.0f, camera);
    machine->SetName("SM_Fade");
    return machine;
}
