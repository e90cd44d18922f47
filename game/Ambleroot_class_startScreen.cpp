// class_startScreen: the title screen's level and menu.
#include "Ambleroot_class_startScreen.h"

#include <iterator>

#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelList.h"
#include "Core_ClassRegistry.h"
#include "Internal_Keyboard.h"

namespace {

using Ambleroot::MenuButton;
using Ambleroot::MenuMechanics;
using Ambleroot::MenuRange;

const char* const kClassName = "class_startScreen";

// One mask for the three side pages, so a single Close or IsOpen call covers whichever of them is
// open; "backB" responds on it and Update shows "backB" by it.
constexpr Ambleroot::MenuPages kPanels =
    class_startScreen::kControls | class_startScreen::kOptions | class_startScreen::kCredits;

// Each entry gives a button index, its object name and the page mask it responds on. Indices 9 to
// 11 come from MenuMechanics and fall outside every HandleButtons range in Update; Act never
// receives them.
const MenuButton kButtons[] = {
    {1, "startB", class_startScreen::kMainPage},
    {2, "optionsB", class_startScreen::kMainPage},
    {3, "creditsB", class_startScreen::kMainPage},
    {4, "controlsB", class_startScreen::kMainPage},
    {5, "exitB", class_startScreen::kMainPage},
    {6, "yesB", class_startScreen::kConfirmation},
    {7, "noB", class_startScreen::kConfirmation},
    {8, "backB", kPanels},
    {MenuMechanics::kFullScreenButton, "fullScreenB", class_startScreen::kOptions},
    {MenuMechanics::kVolumeUpButton, "volIncB", class_startScreen::kOptions},
    {MenuMechanics::kVolumeDownButton, "volDecB", class_startScreen::kOptions},
};

// In this order: the last open page decides.
const MenuRange kRanges[] = {
    {class_startScreen::kMainPage, 1, 5},     {class_startScreen::kCredits, 8, 8},
    {class_startScreen::kOptions, 8, 11},     {class_startScreen::kControls, 8, 8},
    {class_startScreen::kConfirmation, 6, 7},
};

}  // namespace

CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) class_startScreen(); })

class_startScreen::class_startScreen()
    : MenuLevel(kButtons, std::size(kButtons), kRanges, std::size(kRanges), kMainPage) {}

const char* class_startScreen::GetClassName() const { return kClassName; }

void class_startScreen::Update(float) {
    // A false BeginFrame skips the whole frame, Escape included.
    if (!menu_.BeginFrame()) return;
    menu_.KeyboardStep();
    // The buttons are handled in three slices between the Show calls, so a page opened by a click
    // is shown in the same frame. For example, clicking "optionsB" opens kOptions before "backB"
    // is shown, and "exitB" opens the confirmation before "exitMSG" is shown. A click on buttons 6
    // to 8 comes after every Show call, so its change appears only in the next frame.
    HandleButtons(1, 4);
    MenuMechanics::Show("controlsSB", menu_.IsOpen(kControls));
    MenuMechanics::Show("creditsP", menu_.IsOpen(kCredits));
    MenuMechanics::Show("backB", menu_.IsOpen(kPanels));
    menu_.OptionsPanel(kOptions);
    HandleButtons(5, 5);
    MenuMechanics::Show("exitMSG", menu_.IsOpen(kConfirmation));
    MenuMechanics::Show("yesB", menu_.IsOpen(kConfirmation));
    MenuMechanics::Show("noB", menu_.IsOpen(kConfirmation));
    MenuMechanics::Show("overlayB", menu_.IsOpen(kConfirmation | kPanels));
    HandleButtons(6, 8);
    // Escape is handled last and acts on the pages as this frame's clicks left them; what it opens
    // or closes is shown only in the next frame.
    HandleEscape();
}

void class_startScreen::HandleButtons(int32_t first, int32_t last) {
    for (int32_t index = first; index <= last; ++index) {
        if (menu_.HandleButton(index)) Act(index);
    }
}

void class_startScreen::Act(int32_t index) {
    switch (index) {
        case 1:
            // The result of RequestLevelChange is dropped, so a refused change is asked for again
            // only on another click.
            if (Ambleroot::GameShell* game = Ambleroot::GetShell())
                game->RequestLevelChange(Ambleroot::kFirstStageLevel);
            break;
        case 2:
            menu_.Open(kOptions);
            menu_.Close(kMainPage);
            break;
        case 3:
            menu_.Open(kCredits);
            menu_.Close(kMainPage);
            break;
        case 4:
            menu_.Open(kControls);
            menu_.Close(kMainPage);
            break;
        case 5:
            menu_.Close(kMainPage);
            menu_.Open(kConfirmation);
            break;
        case 6:
            if (Ambleroot::GameShell* game = Ambleroot::GetShell()) game->Quit();
            break;
        case 7:
            menu_.Open(kMainPage);
            menu_.Close(kConfirmation);
            break;
        case 8:
            menu_.Close(kPanels);
            menu_.Open(kMainPage);
            break;
        default: break;
    }
}

// Worked cases: with the main page open, Escape closes it and opens the confirmation. From the
// options page, the panels close and, since main is not open, main opens. From the confirmation,
// main opens and the confirmation closes.
void class_startScreen::HandleEscape() {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    Input::Keyboard* keyboard = game ? game->GetLocalKeyboard() : nullptr;
    if (!keyboard || !keyboard->IsTriggered(Input::KeyEscape)) return;
    menu_.Close(kPanels);
    if (menu_.IsOpen(kMainPage)) {
        menu_.Close(kMainPage);
        menu_.Open(kConfirmation);
    } else {
        menu_.Open(kMainPage);
        menu_.Close(kConfirmation);
    }
}
