#pragma once
// class_camera: the camera of every level ("obj_mainCamera" in the level's
// last layer, seen through its 800 x 600 viewport).
//
// At its start it works out the rectangle its centre may move in (the
// level's "tileMap" objects, 512 x 512 each, shrunk by the half view), takes
// its target (the party controller; in "finalS6c" the sprite "obj_target"),
// registers with MyGame, finds the fade screen "obj_fadeScreen" and starts
// the level's music. Every frame it follows its target with an easing that
// speeds up while the target stays away (not while paused), sets the music
// to full volume while visible (half while paused), and steps its fade
// machine "SM_Fade" (built by CreateStateMachine_SM_Fade) while the fade
// screen exists:
//
//   index  state                  enter               update               to
//   0      "State_Visible"        hide fade screen    -                    1 on the fade-out request
//   1      "State_FadeToBlack"    show fade screen    opacity += 2 dt      2 at opacity >= 1
//   2      "State_Black" (start)  -                   -                    3 on the fade-in request
//   3      "State_FadeToVisible"  -                   opacity -= 2 dt      0 at opacity <= 0
//
// Both fades set the music volume to 1 - opacity (the sound ignores the
// negative volumes of an overshoot). Opacities are not clamped: a fade ends
// up to one step past its bound.
//
// Every link (target, previous target, fade screen, music) is a handle: a
// link whose object is gone is absent. Without a fade screen the machine
// never steps and stays "State_Black", so a requested change goes ahead at
// once.
//
// Saved form: the Orvane::Camera record, then the fade machine's. The other
// fields are not saved; Relink finds the links again in a loaded level.
#include <cstdint>
#include <string>

#include "Ambleroot_Link.h"
#include "Ambleroot_Relinkable.h"
#include "Math_Vector2D.h"
#include "Orvane_Camera.h"
#include "Orvane_Sound.h"
#include "Orvane_Sprite.h"
#include "Orvane_StateMachine.h"

class class_camera : public Orvane::Camera, public Ambleroot::Relinkable {
public:
    using FadeMachine = Orvane::StateMachine<class_camera>;

    enum FadeState : int32_t { kStateVisible = 0, kStateFadeToBlack = 1, kStateBlack = 2, kStateFadeToVisible = 3 };

    // The bounds' four sides, world units.
    struct Bounds {
        float top, left, right, bottom;
    };

    explicit class_camera(float fov);
    // The camera part and a deep copy of the fade machine, owned by the copy;
    // the other fields take their values at the copy's OnStart.
    class_camera(const class_camera& source);
    // Gives up the game's registration when it names this camera.
    ~class_camera() override;

    class_camera* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_camera)); }

    void OnStart() override;
    // Gives up the game's registration when it names this camera.
    void OnEnd() override;
    void Update(float dt) override;
    // For a loaded level: the bounds, the target (the camera is not moved),
    // the registration, the fade screen, the layer-1 "music1" object, and
    // the fade-in request.
    void Relink() override;

    // With rememberPrevious the pan timer becomes panTime and the current
    // target becomes the previous one, unless a pan is running (timer above
    // 0): then the previous target stays, so the camera returns to what it
    // followed before the first pan. Then the object becomes the target;
    // with moveNow the camera jumps to its clamped position.
    void SetTarget(Orvane::GameObject* object, bool moveNow, bool rememberPrevious, float panTime);
    // The fade-out request on, the fade-in request off.
    void RequestFadeOut();
    // The object's position held inside the bounds (x against right, then
    // left; y against top, then bottom).
    Math::Vector2D ClampToBounds(const Orvane::GameObject& object) const;

    // ---- Fade machine: its conditions and actions
    static Core::Ref<FadeMachine> CreateStateMachine_SM_Fade(class_camera* camera);
    bool IsFadeOutRequested(float dt);
    bool IsFadeInRequested(float dt);
    bool IsFadeScreenOpaque(float dt);
    bool IsFadeScreenClear(float dt);
    void HideFadeScreen(float dt);
    void ShowFadeScreen(float dt);
    void StepFadeToBlack(float dt);
    void StepFadeToVisible(float dt);

    // ---- State
    FadeMachine* GetFadeMachine() const { return fade_.Get(); }
    bool IsFadeBlack() const { return fade_->GetCurrentStateIndex() == kStateBlack; }
    const Bounds& GetBounds() const { return bounds_; }
    Orvane::GameObject* GetTarget() const { return target_.Get(); }
    Orvane::GameObject* GetPreviousTarget() const { return previousTarget_.Get(); }
    Orvane::Sprite* GetFadeScreen() const { return fadeScreen_.Get(); }
    Orvane::Sound* GetMusic() const { return music_.Get(); }
    bool IsMusicOn() const { return musicOn_; }
    bool IsFollowing() const { return follow_; }
    float GetRampTime() const { return rampTime_; }
    float GetPanTimer() const { return panTimer_; }

private:
    // One eased step toward the clamped target.
    void FollowTarget(float dt);
    // The bounds of the level's "tileMap" objects, shrunk by the half view.
    void ComputeBounds();
    // How many pixels up from the screen's bottom the stage HUD's bar
    // covers (0 without one).
    static float HudBarHeight(float screenHeight);
    // The target and whether to follow it; `place` puts the camera where
    // the party controller started.
    void FindTarget(bool place);
    void FindFadeScreen();
    // The level's music by name, started and silent; music on when there is
    // one.
    void StartMusic();
    void SetMusicVolume(float volume);

    Ambleroot::Link<Orvane::GameObject> target_;
    float easeDivisor_ = 5.0f;
    float deadZone_ = 1.0f;
    float rampTime_ = 0.0f;
    float panTimer_ = 0.0f;
    Ambleroot::Link<Orvane::GameObject> previousTarget_;
    Bounds bounds_{-9999.0f, 9999.0f, -9999.0f, 9999.0f};
    bool boundsReady_ = false;  // computed by the start (or a relink)
    float extraMargin_ = 0.0f;
    Ambleroot::Link<Orvane::Sprite> fadeScreen_;
    bool fadeOutRequested_ = false;
    bool fadeInRequested_ = false;
    float fadeSpeed_ = 2.0f;
    Ambleroot::Link<Orvane::Sound> music_;
    bool musicOn_ = false;
    bool follow_ = false;
    Core::Ref<FadeMachine> fade_;
};

namespace Ambleroot {

// The music file of a level, by its exact name: its entry's music_won once
// the game is won (when it has one), else its music (levels.tsv). Null for a
// level without music and for any name the level list does not hold.
const char* LevelMusic(const std::string& levelName, bool gameWon);

}  // namespace Ambleroot
