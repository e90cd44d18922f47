// class_splashScreen: the timed screens and their skip.
#include "Ambleroot_class_splashScreen.h"

#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelList.h"
#include "Core_ClassRegistry.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"

namespace {

const char* const kClassName = "class_splashScreen";
constexpr float kSplashSeconds = 3.0f;
constexpr float kEndingSeconds = 5.0f;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 2;

}  // namespace

CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) class_splashScreen(); })

const char* class_splashScreen::GetClassName() const { return kClassName; }

void class_splashScreen::OnStart() {
    requestMade_ = false;
    // Any level name other than the ending, including both splash screens, gets the 3 s count; the
    // name is read again at each start, so a reused object picks the right length.
    timeLeft_ = GetNameRef() == Ambleroot::kEndingLevel ? kEndingSeconds : kSplashSeconds;
}

void class_splashScreen::Update(float dt) {
    // After a change request is accepted, the screen does nothing more, so a skip pressed during
    // the following fade cannot ask a second time.
    if (requestMade_) return;
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    if (!game) return;
    Input::Keyboard* keyboard = game->GetLocalKeyboard();
    Input::Mouse* mouse = game->GetLocalMouse();
    const char* target;
    // Input is checked before the timer, so a key or a left or right click goes to the title even
    // after the count has run out; on the ending it then skips marking the game won.
    if ((keyboard && keyboard->AnyKey()) ||
        (mouse && (mouse->IsTriggered(kLeftButton) || mouse->IsTriggered(kRightButton)))) {
        target = Ambleroot::kTitleLevel;
    } else if (timeLeft_ > 0.0f) {
        // At 60 frames a second (dt about 0.0167), 3 s takes about 180 frames; the request comes
        // on the first frame that finds timeLeft_ at or below zero.
        timeLeft_ -= dt;
        return;
    } else if (GetNameRef() != Ambleroot::kEndingLevel) {
        target = Ambleroot::GameShell::kNextStage;
    } else {
        game->SetGameWon(true);
        target = Ambleroot::kTitleLevel;
    }
    // A refused request leaves requestMade_ false, so the whole check runs again next frame with
    // the same target rules.
    requestMade_ = game->RequestLevelChange(target);
}
