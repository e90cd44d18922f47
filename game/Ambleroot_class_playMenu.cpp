// class_playMenu: the play levels' level class and pause menu.
#include "Ambleroot_class_playMenu.h"

#include <iterator>

#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelList.h"
#include "Core_ClassRegistry.h"
#include "Internal_Keyboard.h"

namespace {

using Ambleroot::MenuButton;
using Ambleroot::MenuMechanics;
using Ambleroot::MenuRange;

const char* const kClassName = "class_playMenu";

// Both panels share the back button, so one Close(kPanels) leaves whichever panel was open.
constexpr Ambleroot::MenuPages kPanels = class_playMenu::kControls | class_playMenu::kOptions;
// kMenuOpen is left out of this mask. Closing kEveryPage hides all pages without touching the
// menu's open flag.
constexpr Ambleroot::MenuPages kEveryPage = class_playMenu::kMainPage | kPanels | class_playMenu::kConfirmation;
// Update passes indexes 1 to 8 to Act. Indexes 9 to 11 belong to the options panel and are handled
// by OptionsPanel.
constexpr int32_t kLastMenuButton = 8;

const MenuButton kButtons[] = {
    {1, "resumeB", class_playMenu::kMainPage},
    {2, "resetB", class_playMenu::kMainPage},
    {3, "controlsB", class_playMenu::kMainPage},
    {4, "optionsB", class_playMenu::kMainPage},
    {5, "exitB", class_playMenu::kMainPage},
    {6, "yesB", class_playMenu::kConfirmation},
    {7, "noB", class_playMenu::kConfirmation},
    {8, "backB", kPanels},
    {MenuMechanics::kFullScreenButton, "fullScreenB", class_playMenu::kOptions},
    {MenuMechanics::kVolumeUpButton, "volIncB", class_playMenu::kOptions},
    {MenuMechanics::kVolumeDownButton, "volDecB", class_playMenu::kOptions},
};

// In this order: the last open page decides.
const MenuRange kRanges[] = {
    {class_playMenu::kMenuOpen, 1, 5},
    {class_playMenu::kControls, 8, 8},
    {class_playMenu::kOptions, 8, 11},
    {class_playMenu::kConfirmation, 6, 7},
};

}  // namespace

// The level class is created by name through the class registry, from the same string that
// GetClassName returns.
CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) class_playMenu(); })

class_playMenu::class_playMenu() : MenuLevel(kButtons, std::size(kButtons), kRanges, std::size(kRanges), 0) {}

const char* class_playMenu::GetClassName() const { return kClassName; }

void class_playMenu::Update(float) {
    // When BeginFrame refuses, the whole frame is skipped, so Escape is not read either.
    if (!menu_.BeginFrame()) return;
    // Escape is handled before the buttons, so a menu opened this frame already takes keyboard
    // steps and button presses in the same update.
    HandleEscape();
    if (menu_.IsOpen(kMenuOpen)) {
        MenuMechanics::Show("cursor", true);
        MenuMechanics::Show("overlayB", true);
        menu_.KeyboardStep();
        for (int32_t index = 1; index <= kLastMenuButton; ++index) {
            if (menu_.HandleButton(index)) Act(index);
        }
    }
    // Also in the frame a button closed the menu, so that no page shows.
    if (!menu_.IsOpen(kMenuOpen)) {
        MenuMechanics::Show("cursor", false);
        MenuMechanics::Show("overlayB", false);
        menu_.Close(kEveryPage);
    }
    // Button visibility is worked out again every frame from the page flags. Act only changes
    // flags, and what shows follows here.
    const bool main = menu_.IsOpen(kMainPage);
    for (const char* name : {"resumeB", "resetB", "exitB", "optionsB", "controlsB"}) MenuMechanics::Show(name, main);
    MenuMechanics::Show("controlsSB", menu_.IsOpen(kControls));
    MenuMechanics::Show("backB", menu_.IsOpen(kPanels));
    menu_.OptionsPanel(kOptions);
    for (const char* name : {"exitMSG", "yesB", "noB"}) MenuMechanics::Show(name, menu_.IsOpen(kConfirmation));
}

void class_playMenu::HandleEscape() {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    Input::Keyboard* keyboard = game ? game->GetLocalKeyboard() : nullptr;
    // Without a shell or a local keyboard, Escape does nothing.
    if (!keyboard || !keyboard->IsTriggered(Input::KeyEscape)) return;
    if (menu_.IsOpen(kMenuOpen)) {
        menu_.Close(kMenuOpen);
    } else {
        menu_.Open(kMenuOpen);
    }
    // The paused flag is set from the menu's new state rather than flipped, so it cannot drift out
    // of step with the menu.
    game->SetPaused(menu_.IsOpen(kMenuOpen));
    // Closing from a panel leaves its flag set here, but Update closes every page in the same
    // frame. The next Escape therefore finds no panel open and opens the main page.
    if (!menu_.IsOpen(kPanels | kConfirmation)) menu_.Open(kMainPage);
}

void class_playMenu::Act(int32_t index) {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    switch (index) {
        case 1:
            // Only the open flag is cleared here. Update then closes the pages in the same frame,
            // before any of them is shown again.
            menu_.Close(kMenuOpen);
            if (game) game->SetPaused(false);
            break;
        case 2:
            menu_.Close(kMenuOpen);
            if (game) game->RestartLevel();
            break;
        case 3:
            menu_.Close(kMainPage);
            menu_.Open(kControls);
            break;
        case 4:
            menu_.Close(kMainPage);
            menu_.Open(kOptions);
            break;
        case 5:
            menu_.Close(kMainPage);
            menu_.Open(kConfirmation);
            break;
        case 6:
            // The menu is left open, and the requested level change replaces this level.
            if (game) game->RequestLevelChange(Ambleroot::kTitleLevel);
            break;
        case 7:
            // The pages are separate bits, so the order of this open and close does not matter.
            menu_.Open(kMainPage);
            menu_.Close(kConfirmation);
            break;
        case 8:
            menu_.Open(kMainPage);
            menu_.Close(kPanels);
            break;
        default: break;
    }
}
