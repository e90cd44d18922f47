#pragma once
// class_startScreen: the level class of the title screen ("Title") and its
// menu, a MenuLevel:
//
//   index  button         responds while               action
//   1      "startB"       main page                    level change to "finalS1" (with fade)
//   2      "optionsB"     main page                    options open, main closes
//   3      "creditsB"     main page                    credits open, main closes
//   4      "controlsB"    main page                    controls open, main closes
//   5      "exitB"        main page                    main closes, confirmation opens
//   6      "yesB"         confirmation                 the program ends (no fade)
//   7      "noB"          confirmation                 main opens, confirmation closes
//   8      "backB"        options, credits, controls   those close, main opens
//   9-11   "fullScreenB", "volIncB", "volDecB": the options panel
//
// Escape closes the panels and swaps the main page and the confirmation.
// The five main buttons are never hidden: "overlayB" covers them while a
// panel or the confirmation is open. Its start opens the main page and
// unpauses the game (a pause menu left for the title must not leave the
// title's music at half volume).
#include <cstdint>

#include "Ambleroot_MenuMechanics.h"

class class_startScreen : public Ambleroot::MenuLevel {
public:
    enum Page : Ambleroot::MenuPages {
        kMainPage = 1u << 0,
        kConfirmation = 1u << 1,
        kControls = 1u << 2,
        kOptions = 1u << 3,
        kCredits = 1u << 4,
    };

    class_startScreen();

    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_startScreen)); }

    void Update(float dt) override;

private:
    void HandleButtons(int32_t first, int32_t last);
    void Act(int32_t index);
    void HandleEscape();
};
