#pragma once
// MenuMechanics: what the title screen and the pause menu share. A menu is
// a set of pages (bits of MenuPages, each menu naming its own) and a table
// of selectable buttons, each a HUD sprite found by name every frame and
// responding while one of its pages is open. The menu level calls the
// steps below in its own order:
//
//   BeginFrame      viewport 0's size; false (do nothing more this frame)
//                   without a viewport 0 or while MyGame has a fade change
//                   pending
//   KeyboardStep    the first of Down, Up, Left, Right that went down this
//                   frame moves the selection by one (Down and Right +1),
//                   runs UpdateSelection and warps the mouse onto the
//                   selection point (HUD offsets from the screen's centre,
//                   mouse from the lower left corner, both y up)
//   UpdateSelection the open pages' range, applied in table order (the last
//                   open page decides); an index past one end wraps to the
//                   other; the selection point becomes the selected
//                   button's position when that button responds
//   HandleButton    hover (the cursor's bounding-rectangle results name the
//                   button and it responds) takes the selection unless a
//                   keyboard step was made this frame and shows frame 0;
//                   not hovered shows frame 1, except the kept selection:
//                   the selected button, responding, while no responding
//                   button is hovered (the pointer left it) shows frame 0,
//                   where the next step starts from; true when a hovered
//                   button is activated (Enter or the left button went
//                   down): the level runs its action, and page changes take
//                   effect at once for the buttons handled after it
//   OptionsPanel    while its page is open: the five options objects shown,
//                   the full-screen switch (flips its own frame: 0 is full
//                   screen), volume up and down by 0.05 within 0..1 with the
//                   bar frame trunc(v * 20 + 0.1); while closed: hidden
//
// A named object that does not resolve is skipped: never hovered, never
// activated, its visibility and frame left alone. Outside MyGame the menu
// does nothing.
//
// MenuLevel is the level class a menu lives in, the base of the title's and
// the stages' classes: every start (a build, a restart, an arrival) unpauses
// the game and starts the menu on its start pages; a loaded level, whose
// menus are closed, unpauses the game. Scripts see it as a "Level"; it
// saves only the level's own record.
#include <cstddef>
#include <cstdint>

#include "Ambleroot_Relinkable.h"
#include "Math_Vector2D.h"
#include "Orvane_Level.h"

namespace Orvane {
class Sprite;
}

namespace Ambleroot {

using MenuPages = uint32_t;

struct MenuButton {
    int32_t index;
    const char* name;
    MenuPages respondsOn;  // the button responds while one of these is open
};

struct MenuRange {
    MenuPages page;
    int32_t lowest, highest;
};

class MenuMechanics {
public:
    // The options panel's buttons, the same in every menu.
    static constexpr int32_t kFullScreenButton = 9;
    static constexpr int32_t kVolumeUpButton = 10;
    static constexpr int32_t kVolumeDownButton = 11;

    // The tables are static and outlive the menu.
    MenuMechanics(const MenuButton* buttons, std::size_t buttonCount, const MenuRange* ranges, std::size_t rangeCount);

    // A level's start: `pages` open and no other, nothing selected, and the
    // frames of "fullScreenB" (the display mode) and "volBar" (the volume).
    void Start(MenuPages pages);

    bool BeginFrame();
    void KeyboardStep();
    void UpdateSelection();
    bool HandleButton(int32_t index);
    void OptionsPanel(MenuPages optionsPage);

    bool IsOpen(MenuPages pages) const { return (pages_ & pages) != 0; }
    void Open(MenuPages pages) { pages_ |= pages; }
    void Close(MenuPages pages) { pages_ &= ~pages; }
    MenuPages GetPages() const { return pages_; }
    int32_t GetSelected() const { return selected_; }
    int32_t GetLowest() const { return lowest_; }
    int32_t GetHighest() const { return highest_; }
    const Math::Vector2D& GetSelectionPoint() const { return selectionPoint_; }
    bool IsKeyboardStep() const { return keyboardStep_; }

    // Shows or hides the named sprite of the current level, when there is one.
    static void Show(const char* name, bool visible);
    // The volume bar's frame of volume v: trunc(v * 20 + 0.1).
    static int32_t BarFrame(float volume);

private:
    const MenuButton* FindButton(int32_t index) const;
    bool Responds(const MenuButton& button) const { return IsOpen(button.respondsOn); }
    // Hover and activation of a button; `showFrames` false leaves its frame.
    bool Handle(const MenuButton& button, bool showFrames);
    // The button responds and the cursor's results name it.
    bool IsHovered(const MenuButton& button, const Orvane::Sprite* cursor) const;
    // The selection is kept: its button responds and no responding button
    // is hovered.
    bool IsKept(const MenuButton& button, const Orvane::Sprite* cursor) const;
    void ChangeVolume(float step);

    const MenuButton* buttons_;
    std::size_t buttonCount_;
    const MenuRange* ranges_;
    std::size_t rangeCount_;

    MenuPages pages_ = 0;
    int32_t selected_ = 0;
    int32_t lowest_ = 0;
    int32_t highest_ = 0;
    Math::Vector2D selectionPoint_;
    bool keyboardStep_ = false;
    float width_ = 0.0f;  // viewport 0, read by BeginFrame
    float height_ = 0.0f;
};

class MenuLevel : public Orvane::Level, public Relinkable {
public:
    void OnStart() override;
    void OnEnd() override {}
    void Relink() override;

    const MenuMechanics& GetMenu() const { return menu_; }

protected:
    // The tables are static and outlive the level; `startPages` open at
    // every start.
    MenuLevel(const MenuButton* buttons, std::size_t buttonCount, const MenuRange* ranges, std::size_t rangeCount,
              MenuPages startPages)
        : menu_(buttons, buttonCount, ranges, rangeCount), startPages_(startPages) {}

    MenuMechanics menu_;

private:
    MenuPages startPages_;
};

}  // namespace Ambleroot
