// MenuMechanics: selection, hover, activation and the options panel of the
// game's menus.
#include "Ambleroot_MenuMechanics.h"

#include "Ambleroot_FindObject.h"
#include "Ambleroot_GameShell.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Level.h"
#include "Orvane_Sprite.h"
#include "Orvane_Viewport.h"

namespace Ambleroot {

namespace {

// The cursor sprite; a button counts as hovered only when this sprite's collision results name it.
const char* const kCursor = "cursor";
const char* const kFullScreen = "fullScreenB";
const char* const kVolumeBar = "volBar";
// Shown and hidden with the options panel, besides its three buttons.
const char* const kOptionsObjects[] = {kFullScreen, "volumeB", "volIncB", "volDecB", kVolumeBar};

// Button frames: 0 marks the hovered or kept selection, 1 an idle button.
constexpr int32_t kHoveredFrame = 0;
constexpr int32_t kIdleFrame = 1;
// "fullScreenB": frame 0 stands for full screen, frame 1 for a window.
constexpr int32_t kFullScreenFrame = 0;
constexpr int32_t kWindowFrame = 1;
// Each volume press moves the volume by 0.05, so 20 presses span 0..1 and each press moves the bar
// by one frame.
constexpr float kVolumeStep = 0.05f;

// A key and the amount it moves the selection by; Down and Right step forward, Up and Left back.
struct Step {
    int32_t key;
    int32_t delta;
};
// Tested in this order; the first that went down this frame moves.
constexpr Step kSteps[] = {{Input::KeyDown, 1}, {Input::KeyUp, -1}, {Input::KeyLeft, -1}, {Input::KeyRight, 1}};

// Looks the sprite up by name in the current level on every call, so a missing object yields null
// and callers skip it.
Orvane::Sprite* Find(const char* name) { return FindObject<Orvane::Sprite>(name); }

// Either device may be absent; Enter on the keyboard or the left mouse button activates.
bool Activated(GameShell& game) {
    Input::Keyboard* keyboard = game.GetLocalKeyboard();
    Input::Mouse* mouse = game.GetLocalMouse();
    return (keyboard && keyboard->IsTriggered(Input::KeyReturn)) || (mouse && mouse->IsTriggered(Input::MouseLeft));
}

}  // namespace

// Only unpauses: the menu keeps no links to reset.
void MenuLevel::Relink() {
    if (GameShell* game = GetShell()) game->SetPaused(false);
}

// Unpauses, then reopens the start pages and resets the selection.
void MenuLevel::OnStart() {
    if (GameShell* game = GetShell()) game->SetPaused(false);
    menu_.Start(startPages_);
    Relink();
}

// Stores the table pointers without copying, so the tables must outlive the menu.
MenuMechanics::MenuMechanics(const MenuButton* buttons, std::size_t buttonCount, const MenuRange* ranges,
                             std::size_t rangeCount)
    : buttons_(buttons), buttonCount_(buttonCount), ranges_(ranges), rangeCount_(rangeCount) {}

// Without a shell, the pages and selection are still reset but the two frames are left alone.
void MenuMechanics::Start(MenuPages pages) {
    pages_ = pages;
    selected_ = lowest_ = highest_ = 0;
    selectionPoint_ = Math::Vector2D(0.0f, 0.0f);
    keyboardStep_ = false;
    GameShell* game = GetShell();
    if (!game) return;
    if (Orvane::Sprite* fullScreen = Find(kFullScreen)) {
        fullScreen->SetCurrentFrameIndex(game->IsFullScreenDisplay() ? kFullScreenFrame : kWindowFrame, false);
    }
    if (Orvane::Sprite* bar = Find(kVolumeBar)) bar->SetCurrentFrameIndex(BarFrame(game->GetVolume()), true);
}

// The size is cached for KeyboardStep even on a frame that returns false during a pending fade.
bool MenuMechanics::BeginFrame() {
    GameShell* game = GetShell();
    Orvane::Level* level = game ? game->GetCurrentLevel() : nullptr;
    const Orvane::Viewport* viewport = level ? level->GetViewport(0) : nullptr;
    if (!viewport) return false;
    width_ = static_cast<float>(viewport->GetWidth());
    height_ = static_cast<float>(viewport->GetHeight());
    return !game->IsFadeChangePending();
}

// Cleared on every call, so Handle can tell whether this frame's selection came from the keys;
// only the first listed key found down is applied.
void MenuMechanics::KeyboardStep() {
    keyboardStep_ = false;
    GameShell* game = GetShell();
    Input::Keyboard* keyboard = game ? game->GetLocalKeyboard() : nullptr;
    if (!keyboard) return;
    for (const Step& step : kSteps) {
        if (!keyboard->IsDown(step.key)) continue;
        selected_ += step.delta;
        keyboardStep_ = true;
        UpdateSelection();
        if (Input::Mouse* mouse = game->GetLocalMouse()) {
            // Mouse x/y is the viewport centre plus the selection point; e.g. an 800x600 viewport
            // with the point at (-100, 50) gives (300, 350).
            mouse->SetPosition(static_cast<int32_t>(width_ * 0.5f + selectionPoint_.x),
                               static_cast<int32_t>(height_ * 0.5f + selectionPoint_.y));
        }
        return;
    }
}

void MenuMechanics::UpdateSelection() {
    // Every open page's range overwrites the last, so the last open one in table order wins; with
    // none open the previous range stays.
    for (std::size_t i = 0; i < rangeCount_; ++i) {
        if (!IsOpen(ranges_[i].page)) continue;
        lowest_ = ranges_[i].lowest;
        highest_ = ranges_[i].highest;
    }
    // A single step can pass only one end; e.g. with range 0..3, -1 wraps to 3 and 4 wraps to 0.
    if (selected_ < lowest_) {
        selected_ = highest_;
    } else if (selected_ > highest_) {
        selected_ = lowest_;
    }
    // The selection point stays put when the button is missing, not responding, or has no sprite.
    const MenuButton* button = FindButton(selected_);
    if (!button || !Responds(*button)) return;
    if (const Orvane::Sprite* sprite = Find(button->name)) selectionPoint_ = sprite->GetPosition();
}

// False for an index that is not in the table.
bool MenuMechanics::HandleButton(int32_t index) {
    const MenuButton* button = FindButton(index);
    return button && Handle(*button, true);
}

bool MenuMechanics::IsHovered(const MenuButton& button, const Orvane::Sprite* cursor) const {
    return cursor && Responds(button) && cursor->GetCollisionData().GetCollidedSpriteByName(button.name, false);
}

// The loop also checks the selected button itself, which the caller has already found not hovered.
bool MenuMechanics::IsKept(const MenuButton& button, const Orvane::Sprite* cursor) const {
    if (button.index != selected_ || !Responds(button)) return false;
    for (std::size_t i = 0; i < buttonCount_; ++i) {
        if (IsHovered(buttons_[i], cursor)) return false;
    }
    return true;
}

// Without a shell or the sprite, the frame is left unchanged and the call returns false.
bool MenuMechanics::Handle(const MenuButton& button, bool showFrames) {
    GameShell* game = GetShell();
    Orvane::Sprite* sprite = Find(button.name);
    if (!game || !sprite) return false;
    const Orvane::Sprite* cursor = Find(kCursor);
    if (!IsHovered(button, cursor)) {
        if (showFrames) sprite->SetCurrentFrameIndex(IsKept(button, cursor) ? kHoveredFrame : kIdleFrame, false);
        return false;
    }
    // After a key step the warped mouse may land on another button; keeping the key's choice stops
    // it from taking the selection.
    if (!keyboardStep_) selected_ = button.index;
    if (showFrames) sprite->SetCurrentFrameIndex(kHoveredFrame, false);
    return Activated(*game);
}

// Runs every frame, so closing the options page hides the five objects on the next call.
void MenuMechanics::OptionsPanel(MenuPages optionsPage) {
    const bool open = IsOpen(optionsPage);
    for (const char* name : kOptionsObjects) Show(name, open);
    if (!open) return;
    // The frame is not shown on hover, since the switch's frame shows the display mode and is
    // flipped only below.
    if (const MenuButton* button = FindButton(kFullScreenButton); button && Handle(*button, false)) {
        if (GameShell* game = GetShell()) game->ToggleFullScreenDisplay();
        if (Orvane::Sprite* sprite = Find(button->name)) {
            sprite->SetCurrentFrameIndex(
                sprite->GetCurrentFrameIndex() == kWindowFrame ? kFullScreenFrame : kWindowFrame, false);
        }
    }
    if (HandleButton(kVolumeUpButton)) ChangeVolume(kVolumeStep);
    if (HandleButton(kVolumeDownButton)) ChangeVolume(-kVolumeStep);
}

void MenuMechanics::ChangeVolume(float step) {
    GameShell* game = GetShell();
    if (!game) return;
    float volume = game->GetVolume();
    if (step > 0.0f && volume < 1.0f) {
        volume += step;
    } else if (step < 0.0f && volume > 0.0f) {
        volume += step;
        if (volume < 0.0f) volume = 0.0f;
    }
    game->SetVolume(volume);
    if (Orvane::Sprite* bar = Find(kVolumeBar)) bar->SetCurrentFrameIndex(BarFrame(volume), true);
}

void MenuMechanics::Show(const char* name, bool visible) {
    if (Orvane::Sprite* sprite = Find(name)) sprite->SetVisible(visible);
}

int32_t MenuMechanics::BarFrame(float volume) { return static_cast<int32_t>(volume * 20.0f + 0.1f); }

// Linear search; returns the first entry with that index, or null.
const MenuButton* MenuMechanics::FindButton(int32_t index) const {
    for (std::size_t i = 0; i < buttonCount_; ++i) {
        if (buttons_[i].index == index) return &buttons_[i];
    }
    return nullptr;
}

}  // namespace Ambleroot
