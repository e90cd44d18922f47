#pragma once
// class_playMenu: the level class of the stages (the play levels, "finalS1"
// to "finalS6b" in the level list) with their pause menu, a MenuLevel.
// Escape opens and closes the menu, and the game's paused flag follows it;
// a fresh open shows the main page.
//
//   index  button         responds while        action
//   1      "resumeB"      main page             menu closes, the game unpauses
//   2      "resetB"       main page             menu closes, the level is built again (no fade)
//   3      "controlsB"    main page             main closes, controls open
//   4      "optionsB"     main page             main closes, options open
//   5      "exitB"        main page             main closes, confirmation opens
//   6      "yesB"         confirmation          level change to "Title" (with fade)
//   7      "noB"          confirmation          main opens, confirmation closes
//   8      "backB"        options, controls     main opens, options and controls close
//   9-11   "fullScreenB", "volIncB", "volDecB": the options panel
//
// Every build of a play level (start, restart, arrival) begins with the menu
// closed and the game unpaused.
#include <cstdint>

#include "Ambleroot_MenuMechanics.h"

class class_playMenu : public Ambleroot::MenuLevel {
public:
    enum Page : Ambleroot::MenuPages {
        kMenuOpen = 1u << 0,  // the menu is shown (the selection range of the main page)
        kMainPage = 1u << 1,
        kControls = 1u << 2,
        kOptions = 1u << 3,
        kConfirmation = 1u << 4,
    };

    class_playMenu();

    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_playMenu)); }

    void Update(float dt) override;

private:
    void HandleEscape();
    void Act(int32_t index);
};
