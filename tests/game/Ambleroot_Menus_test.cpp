// The cursor, the title screen's menu and the pause menu, driven through the
// fake input source at 1/60 s a frame on the menu content of the title and
// the first stage.
// Each menu has one table of input scripts; every row checks the open pages,
// the selected index, which menu objects show, and what the menu did.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_MenuMechanics.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_playMenu.h"
#include "Ambleroot_class_startScreen.h"
#include "Ambleroot_cursor_Class.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Gui_HUD.h"
#include "InputScript.h"
#include "MenuContent.h"
#include "Orvane_Level.h"
#include "Orvane_Sound.h"
#include "PAL_Window.h"

namespace {

using Ambleroot::MenuMechanics;
using Ambleroot::MenuPages;
using gt::kFrame;

// The levels by their names in the level list.
const uint32_t kTitle = gt::LevelNamed(Ambleroot::kTitleLevel);
const uint32_t kFinalS1 = gt::LevelNamed(Ambleroot::kFirstStageLevel);

// The cursor's collision tip lies at (-16..-14, 14..16) from its origin: a
// mouse this far right and down of a point puts the tip on it.
constexpr int32_t kTipX = 15;
constexpr int32_t kTipY = -15;

class MenuTest : public ::testing::Test {
protected:
    MenuTest() { mc::InstallMenuContent(); }
    ~MenuTest() override { mc::LeftOut().clear(); }

    // Starts the game at a level and runs until its fade-in is over.
    void Start(uint32_t level) {
        NewGame(level);
        Step(2);
        for (int i = 0; i < 100 && FadeState() != "State_Visible"; ++i) Step();
        ASSERT_EQ(FadeState(), "State_Visible");
        Step();
    }
    // A table row's fresh level: the game made once, then the level built
    // again (its start resets the menu) with the game's volume back at 0.5,
    // no key held and the mouse parked in the lower left corner, where no
    // button lies; two frames for the cursor to take its place.
    void Begin(uint32_t level) {
        input.ReleaseAll();
        is::Script::Apply({0, is::Action::MoveTo, 0, 0, {}}, input);
        if (!game) {
            NewGame(level);
            Step();
        } else {
            game->SetVolume(0.5f);
            game->GoToLevel(level);
        }
        Step(3);
        ASSERT_EQ(game->GetCurrentLevelIndex(), level);
        ASSERT_EQ(game->GetVolume(), 0.5f);
    }
    // One game at a time: the last one goes before the next is made.
    void NewGame(uint32_t level) {
        game = Core::Ref<gt::TestMyGame>();
        game = gt::MakeMyGame(&renderer, level);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) gt::StepFrame(*game, kFrame);
    }
    std::string FadeState() const {
        const class_camera* camera = game->GetRegisteredCamera();
        return camera ? camera->GetFadeMachine()->GetCurrentStateName() : std::string("no camera");
    }
    const MenuMechanics* Menu() const {
        Orvane::Level* level = game->GetCurrentLevel();
        const auto* menu = dynamic_cast<const Ambleroot::MenuLevel*>(level);
        return menu ? &menu->GetMenu() : nullptr;
    }
    static Orvane::Sprite* Find(const std::string& name) { return Ambleroot::FindObject<Orvane::Sprite>(name); }

    // Mouse at client pixels (y up), then two frames: the cursor moves, and
    // its collision result exists for the menu.
    void MoveMouse(int32_t x, int32_t y) {
        is::Script::Apply({0, is::Action::MoveTo, x, y, {}}, input);
        Step(2);
    }
    // A key held for one frame, then two frames for the cursor to follow
    // a keyboard step.
    void Press(int32_t key) {
        input.Hold(Input::KeyToVirtualKey[key]);
        Step();
        input.Hold(Input::KeyToVirtualKey[key], false);
        Step(2);
    }

    // Runs "park down enter*3 hover:volIncB click:backB ...": park moves the
    // mouse to the lower left corner, where nothing lies.
    void Run(const std::string& ops) {
        std::istringstream words(ops);
        for (std::string word; words >> word;) {
            int times = 1;
            if (const std::size_t star = word.find('*'); star != std::string::npos) {
                times = std::stoi(word.substr(star + 1));
                word.resize(star);
            }
            for (int i = 0; i < times; ++i) Do(word);
        }
    }
    void Do(const std::string& word) {
        struct Named {
            const char* word;
            int32_t key;
        };
        const Named keys[] = {{"down", Input::KeyDown},   {"up", Input::KeyUp},        {"left", Input::KeyLeft},
                              {"right", Input::KeyRight}, {"enter", Input::KeyReturn}, {"esc", Input::KeyEscape}};
        for (const Named& named : keys) {
            if (word == named.word) return Press(named.key);
        }
        if (word == "park") return MoveMouse(0, 0);
        const std::size_t colon = word.find(':');
        ASSERT_NE(colon, std::string::npos) << word;
        const Orvane::Sprite* target = Find(word.substr(colon + 1));
        ASSERT_NE(target, nullptr) << word;
        MoveMouse(400 + static_cast<int32_t>(target->GetPosition().x) + kTipX,
                  300 + static_cast<int32_t>(target->GetPosition().y) + kTipY);
        if (word.compare(0, colon, "click") == 0) {
            input.Hold(PAL::kVkLeftButton);
            Step();
            input.Hold(PAL::kVkLeftButton, false);
            Step(2);
        }
    }

    // The menu objects shown on a page; every other menu object is hidden.
    struct PageObjects {
        MenuPages pages;
        std::set<std::string> shown;
    };
    void ExpectShown(const std::vector<std::string>& menuObjects, const std::vector<PageObjects>& table,
                     MenuPages pages) {
        const std::set<std::string>* shown = nullptr;
        for (const PageObjects& row : table) {
            if (row.pages == pages) shown = &row.shown;
        }
        ASSERT_NE(shown, nullptr) << "no visibility row for pages " << pages;
        for (const std::string& name : menuObjects) {
            const Orvane::Sprite* sprite = Find(name);
            ASSERT_NE(sprite, nullptr) << name;
            EXPECT_EQ(sprite->GetVisible(), shown->count(name) == 1) << name;
        }
    }
    // Takes the messages; true when the quit message was among them.
    static bool QuitPosted() { return !PAL::PumpMessages(); }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Core::Ref<gt::TestMyGame> game;
};

// What a row expects the menu to have done besides pages and selection.
enum class Did { Nothing, StartStage, Quit, FadeToTitle, Resume };

struct MenuRow {
    const char* ops;
    MenuPages pages;
    int32_t selected;
    Did did;
    float volume;  // the game's volume afterwards (0.5 at the game's start)
    int32_t bar;   // "volBar"'s frame
};

void ExpectDid(MyGame& game, Did did, bool quit) {
    EXPECT_EQ(quit, did == Did::Quit);
    switch (did) {
        case Did::StartStage:
            EXPECT_TRUE(game.IsFadeChangePending());
            EXPECT_EQ(game.GetPendingLevelName(), "finalS1");
            break;
        case Did::FadeToTitle:
            EXPECT_TRUE(game.IsFadeChangePending());
            EXPECT_EQ(game.GetPendingLevelName(), "Title");
            break;
        default: EXPECT_FALSE(game.IsFadeChangePending()); break;
    }
}

// ---------------------------------------------------------------- cursor

TEST_F(MenuTest, TheCursorFollowsTheMouseFromTheScreensCentreAndHidesTheHudPointer) {
    NewGame(kTitle);
    Step();  // the game start hides the HUD pointer; the layer has not started the cursor yet
    GUI::HUD* hud = game->GetHUD();
    ASSERT_NE(hud, nullptr);
    hud->ShowCursor(true);
    Step();
    EXPECT_FALSE(hud->IsCursorVisible());
    auto* cursor = dynamic_cast<cursor_Class*>(Find("cursor"));
    ASSERT_NE(cursor, nullptr);

    struct Case {
        int32_t x, y;  // client pixels, y up
        float cursorX, cursorY;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, -400.0f, -300.0f, "the bottom-left corner is half the viewport left and down"},
        {400, 300, 0.0f, 0.0f, "the centre of 800 x 600 is the HUD's origin"},
        {799, 599, 399.0f, 299.0f, "the top-right pixel"},
        {900, -40, 399.0f, -300.0f, "outside the client area the mouse is clamped to it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        is::Script::Apply({0, is::Action::MoveTo, c.x, c.y, {}}, input);
        Step();
        EXPECT_EQ(cursor->GetPosition().x, c.cursorX);
        EXPECT_EQ(cursor->GetPosition().y, c.cursorY);
    }

    // Pause and a pending fade stop gameplay, not the cursor.
    game->SetPaused(true);
    ASSERT_TRUE(game->RequestLevelChange("finalS1"));
    is::Script::Apply({0, is::Action::MoveTo, 100, 100, {}}, input);
    Step();
    EXPECT_EQ(cursor->GetPosition().x, -300.0f);
    EXPECT_EQ(cursor->GetPosition().y, -200.0f);
}

// ---------------------------------------------------------------- title

const std::vector<std::string> kTitleObjects = {
    "startB", "optionsB", "creditsB", "controlsB", "exitB",   "overlayB", "controlsSB", "creditsP",   "exitMSG",
    "yesB",   "noB",      "backB",    "volumeB",   "volIncB", "volDecB",  "volBar",     "fullScreenB"};
const std::set<std::string> kTitleMain = {"startB", "optionsB", "creditsB", "controlsB", "exitB"};

std::set<std::string> With(std::set<std::string> names, const std::set<std::string>& more) {
    names.insert(more.begin(), more.end());
    return names;
}

TEST_F(MenuTest, TitleMenuScripts) {
    using T = class_startScreen;
    const std::vector<PageObjects> shown = {
        {T::kMainPage, kTitleMain},
        {T::kOptions,
         With(kTitleMain, {"overlayB", "backB", "fullScreenB", "volumeB", "volIncB", "volDecB", "volBar"})},
        {T::kCredits, With(kTitleMain, {"overlayB", "creditsP", "backB"})},
        {T::kControls, With(kTitleMain, {"overlayB", "controlsSB", "backB"})},
        {T::kConfirmation, With(kTitleMain, {"overlayB", "exitMSG", "yesB", "noB"})},
    };
    // Ten steps of 0.05 from 0.5 in float32 end at 1.00000012, bar frame 20.
    const float kTenUp = 1.00000012f;
    const MenuRow rows[] = {
        // The first step lands on the range's end it moves from.
        {"park down", T::kMainPage, 1, Did::Nothing, 0.5f, 10},
        {"park up", T::kMainPage, 5, Did::Nothing, 0.5f, 10},
        {"park left", T::kMainPage, 5, Did::Nothing, 0.5f, 10},
        {"park right right left", T::kMainPage, 1, Did::Nothing, 0.5f, 10},
        {"park up up up up up up", T::kMainPage, 5, Did::Nothing, 0.5f, 10},  // 0 -> 5 ... 1 -> 5 again
        // Options: 8 to 11 with wrap-around; 2 + 1 is below 8 and wraps to 11.
        {"park down down enter", T::kOptions, 2, Did::Nothing, 0.5f, 10},
        {"park down down enter down", T::kOptions, 11, Did::Nothing, 0.5f, 10},
        {"park down down enter down down", T::kOptions, 8, Did::Nothing, 0.5f, 10},
        {"park down down enter up up", T::kOptions, 10, Did::Nothing, 0.5f, 10},
        // Credits and controls: only "backB".
        {"park down*3 enter down down", T::kCredits, 8, Did::Nothing, 0.5f, 10},
        {"park down*4 enter up up", T::kControls, 8, Did::Nothing, 0.5f, 10},
        // Enter over nothing; a main button clicked under a panel.
        {"park enter", T::kMainPage, 0, Did::Nothing, 0.5f, 10},
        {"park down down enter click:startB click:creditsB", T::kOptions, 2, Did::Nothing, 0.5f, 10},
        // A hovered button takes the selection; "backB" leaves the panel.
        {"park down down enter hover:volDecB", T::kOptions, 11, Did::Nothing, 0.5f, 10},
        {"park down*3 enter click:backB", T::kMainPage, 8, Did::Nothing, 0.5f, 10},
        // Volume: ten ups reach frame 20 and an eleventh changes nothing;
        // ten downs reach 0 exactly (the last step clamps).
        {"park down down enter hover:volIncB enter*10", T::kOptions, 10, Did::Nothing, kTenUp, 20},
        {"park down down enter hover:volIncB enter*11", T::kOptions, 10, Did::Nothing, kTenUp, 20},
        {"park down down enter hover:volDecB enter*10", T::kOptions, 11, Did::Nothing, 0.0f, 0},
        {"park down down enter hover:volDecB enter*11", T::kOptions, 11, Did::Nothing, 0.0f, 0},
        {"park down down enter click:volIncB click:volDecB click:volDecB", T::kOptions, 11, Did::Nothing, 0.45f, 9},
        // Escape: main page and confirmation swap; panels close.
        {"park esc", T::kConfirmation, 0, Did::Nothing, 0.5f, 10},
        {"park esc esc", T::kMainPage, 0, Did::Nothing, 0.5f, 10},
        {"park down down enter esc", T::kMainPage, 2, Did::Nothing, 0.5f, 10},
        {"park up enter", T::kConfirmation, 5, Did::Nothing, 0.5f, 10},
        // Confirmation 6-7: the first Down from 0 wraps to 7 ("noB").
        {"park esc down enter", T::kMainPage, 7, Did::Nothing, 0.5f, 10},
        {"park esc down down enter", T::kConfirmation, 6, Did::Quit, 0.5f, 10},
        {"park down enter", T::kMainPage, 1, Did::StartStage, 0.5f, 10},
        // Once the fade-out is asked for, the menu takes no input.
        {"park down enter esc down", T::kMainPage, 1, Did::StartStage, 0.5f, 10},
    };
    for (const MenuRow& row : rows) {
        SCOPED_TRACE(row.ops);
        Begin(kTitle);
        ASSERT_FALSE(QuitPosted());
        Run(row.ops);
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Menu()->GetPages(), row.pages);
        EXPECT_EQ(Menu()->GetSelected(), row.selected);
        ExpectShown(kTitleObjects, shown, row.pages);
        ExpectDid(*game, row.did, QuitPosted());
        EXPECT_EQ(game->GetVolume(), row.volume);
        EXPECT_EQ(Find("volBar")->GetCurrentFrameIndex(), row.bar);
    }
}

// The pointer left the selected button for a place where no button lies:
// the selection is kept, and the button shows it (frame 0) so that the next
// step's start is in sight. A hovered button shows itself alone.
TEST_F(MenuTest, AKeptSelectionShowsWhileThePointerIsAway) {
    const char* const kMain[] = {"startB", "optionsB", "creditsB", "controlsB", "exitB"};
    struct Step {
        const char* ops;
        int32_t selected;
        const char* shown;  // the one main-page button in frame 0; null: none
    };
    const Step steps[] = {
        {"park", 0, nullptr},               // nothing selected yet
        {"hover:startB", 1, "startB"},      // the pointer rests on Start
        {"park", 1, "startB"},              // and leaves: Start is kept
        {"hover:creditsB", 3, "creditsB"},  // another hovered button takes over
        {"park", 3, "creditsB"},            // kept
        {"down", 4, "controlsB"},           // the step starts at the kept one
        {"park", 4, "controlsB"},           // kept again
    };
    Begin(kTitle);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ops);
        Run(step.ops);
        EXPECT_EQ(Menu()->GetSelected(), step.selected);
        for (const char* name : kMain) {
            const bool shown = step.shown && std::string(name) == step.shown;
            EXPECT_EQ(Find(name)->GetCurrentFrameIndex(), shown ? 0 : 1) << name;
        }
    }
}

TEST_F(MenuTest, OnlyTheButtonUnderThePointerIsHovered) {
    // The cursor jumps with the pointer. A button on the straight way
    // between two places of one jump is not hovered, so it does not take
    // the selection: the first Down still selects "startB" (1).
    struct Row {
        const char* why;
        int32_t fromX, fromY;  // the pointer (client pixels, y up) when the title starts
        int32_t toX, toY;      // then
        int32_t selected;      // after the first Down
    };
    const Row rows[] = {
        {"the first placement: from the cursor's place in the table (-392, 33) to (200, -40) crosses startB", 600, 260,
         600, 260, 1},
        {"a jump from (112, 84) to the lower left corner crosses startB", 512, 384, 0, 0, 1},
        {"a jump from the corner to the right edge crosses startB", 0, 300, 799, 300, 1},
        {"the pointer resting on optionsB hovers it", 0, 0, 399 + kTipX, 180 + kTipY, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        input.ReleaseAll();
        is::Script::Apply({0, is::Action::MoveTo, row.fromX, row.fromY, {}}, input);
        if (!game) {
            NewGame(kTitle);
            Step();
        } else {
            game->GoToLevel(kTitle);
        }
        Step(3);
        ASSERT_EQ(game->GetCurrentLevelIndex(), kTitle);
        EXPECT_EQ(Menu()->GetSelected(), 0) << "nothing selected before a hover or a key";
        MoveMouse(row.toX, row.toY);
        Press(Input::KeyDown);
        EXPECT_EQ(Menu()->GetSelected(), row.selected);
    }
}

TEST_F(MenuTest, TheTitleShowsTheVolumeAndDisplayItFindsAtItsStart) {
    Start(kTitle);
    // The full-screen switch: frame 0 is full screen, where the game start
    // put the (recorded) display.
    Run("park down down enter");
    EXPECT_EQ(Find("fullScreenB")->GetCurrentFrameIndex(), 0);
    Run("click:fullScreenB");
    EXPECT_EQ(game->displayRequests, std::vector<bool>({true, false}));  // the game start's, then the switch
    EXPECT_EQ(Find("fullScreenB")->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(Menu()->GetSelected(), MenuMechanics::kFullScreenButton);
    Run("click:volIncB click:volIncB");
    ASSERT_EQ(Find("volBar")->GetCurrentFrameIndex(), 12);

    // Back to the title through a stage: the bar and the switch show the
    // same state again.
    Run("click:backB park down enter");
    for (int i = 0; i < 200 && game->GetCurrentLevelIndex() != kFinalS1; ++i) Step();
    for (int i = 0; i < 100 && FadeState() != "State_Visible"; ++i) Step();
    MoveMouse(0, 0);  // not over "startB", where the keyboard step left it
    ASSERT_TRUE(game->RequestLevelChange("Title"));
    for (int i = 0; i < 200 && game->GetCurrentLevelIndex() != kTitle; ++i) Step();
    ASSERT_EQ(game->GetCurrentLevelIndex(), kTitle);
    Step(3);
    EXPECT_EQ(Find("volBar")->GetCurrentFrameIndex(), 12);
    EXPECT_EQ(Find("fullScreenB")->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(Menu()->GetPages(), class_startScreen::kMainPage);
    EXPECT_EQ(Menu()->GetSelected(), 0);
}

// ---------------------------------------------------------------- pause menu

const std::vector<std::string> kPauseObjects = {"cursor",  "overlayB",   "resumeB", "resetB", "controlsB",  "optionsB",
                                                "exitB",   "controlsSB", "exitMSG", "yesB",   "noB",        "backB",
                                                "volumeB", "volIncB",    "volDecB", "volBar", "fullScreenB"};

TEST_F(MenuTest, PauseMenuScripts) {
    using P = class_playMenu;
    const std::set<std::string> open = {"cursor", "overlayB"};
    const std::vector<PageObjects> shown = {
        {0, {}},
        {P::kMenuOpen | P::kMainPage, With(open, {"resumeB", "resetB", "controlsB", "optionsB", "exitB"})},
        {P::kMenuOpen | P::kOptions, With(open, {"backB", "fullScreenB", "volumeB", "volIncB", "volDecB", "volBar"})},
        {P::kMenuOpen | P::kControls, With(open, {"controlsSB", "backB"})},
        {P::kMenuOpen | P::kConfirmation, With(open, {"exitMSG", "yesB", "noB"})},
    };
    const MenuPages main = P::kMenuOpen | P::kMainPage;
    struct PauseRow {
        MenuRow menu;
        bool paused;
    };
    const PauseRow rows[] = {
        {{"park esc", main, 0, Did::Nothing, 0.5f, 10}, true},
        {{"park esc esc", 0, 0, Did::Nothing, 0.5f, 10}, false},
        {{"park esc down", main, 1, Did::Nothing, 0.5f, 10}, true},
        {{"park esc up", main, 5, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down left", main, 5, Did::Nothing, 0.5f, 10}, true},
        // Arrow keys do nothing while the menu is closed.
        {{"park down down", 0, 0, Did::Nothing, 0.5f, 10}, false},
        // Panels: options 8-11 with wrap, controls only "backB".
        {{"park esc down*4 enter", P::kMenuOpen | P::kOptions, 4, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down*4 enter down", P::kMenuOpen | P::kOptions, 11, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down*4 enter down down", P::kMenuOpen | P::kOptions, 8, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down*4 enter up up", P::kMenuOpen | P::kOptions, 10, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down*3 enter down down", P::kMenuOpen | P::kControls, 8, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down*3 enter click:backB", main, 8, Did::Nothing, 0.5f, 10}, true},
        // Escape from a panel closes the whole menu; the next shows the main page.
        {{"park esc down*4 enter esc", 0, 4, Did::Nothing, 0.5f, 10}, false},
        {{"park esc down*4 enter esc esc", main, 4, Did::Nothing, 0.5f, 10}, true},
        // Enter over nothing; a main button clicked under a panel.
        {{"park esc enter", main, 0, Did::Nothing, 0.5f, 10}, true},
        // (On its way up the pointer jumps over "fullScreenB": passing is
        // no hover, so the selection stays.)
        {{"park esc down*4 enter click:resumeB", P::kMenuOpen | P::kOptions, 4, Did::Nothing, 0.5f, 10}, true},
        {{"park esc down enter", 0, 1, Did::Resume, 0.5f, 10}, false},
        // The volume as on the title.
        {{"park esc down*4 enter hover:volIncB enter*11", P::kMenuOpen | P::kOptions, 10, Did::Nothing, 1.00000012f,
          20},
         true},
        {{"park esc down*4 enter hover:volDecB enter*11", P::kMenuOpen | P::kOptions, 11, Did::Nothing, 0.0f, 0}, true},
        // Confirmation: 6-7, "noB" back to the main page, "yesB" to the title.
        {{"park esc up enter", P::kMenuOpen | P::kConfirmation, 5, Did::Nothing, 0.5f, 10}, true},
        {{"park esc up enter down", P::kMenuOpen | P::kConfirmation, 6, Did::Nothing, 0.5f, 10}, true},
        {{"park esc up enter down down down", P::kMenuOpen | P::kConfirmation, 6, Did::Nothing, 0.5f, 10}, true},
        {{"park esc up enter down down enter", main, 7, Did::Nothing, 0.5f, 10}, true},
        {{"park esc up enter down enter", P::kMenuOpen | P::kConfirmation, 6, Did::FadeToTitle, 0.5f, 10}, true},
        // While the fade-out runs the menu stays open and takes no input.
        {{"park esc up enter down enter esc up", P::kMenuOpen | P::kConfirmation, 6, Did::FadeToTitle, 0.5f, 10}, true},
    };
    for (const PauseRow& row : rows) {
        SCOPED_TRACE(row.menu.ops);
        Begin(kFinalS1);
        ASSERT_FALSE(QuitPosted());
        Run(row.menu.ops);
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Menu()->GetPages(), row.menu.pages);
        EXPECT_EQ(Menu()->GetSelected(), row.menu.selected);
        EXPECT_EQ(game->IsPaused(), row.paused);
        ExpectShown(kPauseObjects, shown, row.menu.pages);
        ExpectDid(*game, row.menu.did, QuitPosted());
        EXPECT_EQ(game->GetVolume(), row.menu.volume);
        EXPECT_EQ(Find("volBar")->GetCurrentFrameIndex(), row.menu.bar);
    }
}

// Two quick presses of an arrow are two steps, also when the second comes
// before the frame after the one that took the first (a slow frame, a
// quick finger): held through that frame or tapped within it.
TEST_F(MenuTest, TwoQuickArrowPressesAreTwoSteps) {
    const struct {
        int32_t key;
        int32_t selected;  // after two steps from none
    } arrows[] = {{Input::KeyDown, 2}, {Input::KeyUp, 4}};
    for (const auto& arrow : arrows) {
        for (const bool firstHeld : {false, true}) {
            for (int frames = 1; frames <= 3; ++frames) {
                SCOPED_TRACE(std::string(arrow.key == Input::KeyDown ? "Down" : "Up") +
                             (firstHeld ? ", the first held through its frame" : ", the first tapped") + ", " +
                             std::to_string(frames) + " frame(s) apart");
                Begin(kFinalS1);
                Run("park esc");
                ASSERT_EQ(Menu()->GetSelected(), 0);
                const int vk = Input::KeyToVirtualKey[arrow.key];
                if (firstHeld)
                    input.Hold(vk);
                else
                    input.Tap(vk);
                Step(frames);
                input.Hold(vk, false);
                input.Tap(vk);
                Step(3);
                EXPECT_EQ(Menu()->GetSelected(), arrow.selected);
            }
        }
    }
}

TEST_F(MenuTest, ResetClosesTheMenuAndTheRebuiltLevelsStartUnpauses) {
    Start(kFinalS1);
    // By handle: the pool may give the rebuilt level the old one's address.
    const int32_t before = game->GetCurrentLevel()->GetHandle();
    Run("park esc down down");
    ASSERT_EQ(Menu()->GetSelected(), 2);
    input.Hold(Input::KeyToVirtualKey[Input::KeyReturn]);
    Step();
    // The menu closed; the switch comes at the start of the next frame.
    EXPECT_EQ(Menu()->GetPages(), 0u);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsLevelChangePending());
    EXPECT_FALSE(game->IsFadeChangePending());  // no fade
    EXPECT_EQ(game->GetCurrentLevel()->GetHandle(), before);
    input.Hold(Input::KeyToVirtualKey[Input::KeyReturn], false);
    Step();
    EXPECT_NE(game->GetCurrentLevel()->GetHandle(), before);
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(Menu()->GetPages(), 0u);
}

TEST_F(MenuTest, LeavingThroughThePauseMenuGivesTheTitleMusicAtFullVolume) {
    Start(kFinalS1);
    Run("park esc up enter down enter");
    ASSERT_TRUE(game->IsPaused());
    ASSERT_EQ(game->GetPendingLevelName(), "Title");
    for (int i = 0; i < 200 && game->GetCurrentLevelIndex() != kTitle; ++i) Step();
    ASSERT_EQ(game->GetCurrentLevelIndex(), kTitle);
    EXPECT_FALSE(game->IsPaused());
    for (int i = 0; i < 100 && FadeState() != "State_Visible"; ++i) Step();
    Step();
    const Orvane::Sound* music = game->GetRegisteredCamera()->GetMusic();
    ASSERT_NE(music, nullptr);
    EXPECT_NE(music->GetFileName().find("title.ogg"), std::string::npos) << music->GetFileName();
    EXPECT_EQ(music->GetVolume(), 1.0f);
}

// ---------------------------------------------------------------- damaged content

// A level builder of the title that takes viewport 0 away once the shell
// made it.
void TitleWithoutViewport(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    mc::BuildTitleLayer(factory, layer, level, layerIndex);
    if (Orvane::Level* built = factory.GetLevel(level)) built->RemoveViewport(factory.GetViewport());
}
void StageWithoutViewport(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    mc::BuildStageHudLayer(factory, layer, level, layerIndex);
    if (Orvane::Level* built = factory.GetLevel(level)) built->RemoveViewport(factory.GetViewport());
}

TEST_F(MenuTest, MissingMenuObjectsAreSkipped) {
    struct Case {
        uint32_t level;
        std::vector<std::string> leftOut;
        const char* ops;
        float volume;
        MenuPages pages;
    };
    const Case cases[] = {
        // Without a bar the volume still changes.
        {kTitle, {"volBar"}, "park down down enter click:volIncB", 0.55f, class_startScreen::kOptions},
        {kFinalS1,
         {"volBar"},
         "park esc down*4 enter click:volIncB",
         0.55f,
         class_playMenu::kMenuOpen | class_playMenu::kOptions},
        // Without a cursor nothing is hovered: Enter acts on nothing.
        {kTitle, {"cursor"}, "down enter down enter", 0.5f, class_startScreen::kMainPage},
        {kFinalS1, {"cursor"}, "esc down enter", 0.5f, class_playMenu::kMenuOpen | class_playMenu::kMainPage},
        // A button that is not there never acts: the selection still passes
        // it, and its point stays where it was.
        {kTitle, {"startB", "exitB", "overlayB"}, "park up enter", 0.5f, class_startScreen::kMainPage},
        {kFinalS1,
         {"resumeB", "exitMSG", "yesB"},
         "park esc up enter down enter",
         0.5f,
         class_playMenu::kMenuOpen | class_playMenu::kConfirmation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        mc::LeftOut() = c.leftOut;
        Begin(c.level);
        Run(c.ops);
        EXPECT_EQ(game->GetVolume(), c.volume);
        EXPECT_EQ(Menu()->GetPages(), c.pages);
        EXPECT_FALSE(game->IsFadeChangePending());
    }
    mc::LeftOut().clear();
}

TEST_F(MenuTest, WithoutViewportZeroTheMenusDoNothing) {
    builders.Set(kTitle, 0, &TitleWithoutViewport);
    builders.Set(kFinalS1, 0, &StageWithoutViewport);
    for (uint32_t level : {kTitle, kFinalS1}) {
        SCOPED_TRACE(level);
        NewGame(level);
        Step(60);
        ASSERT_EQ(game->GetCurrentLevel()->GetViewport(0), nullptr);
        const Math::Vector2D cursorAt = Find("cursor")->GetPosition();
        for (const char* ops : {"esc", "down", "enter", "up", "enter"}) Run(ops);
        EXPECT_EQ(Menu()->GetSelected(), 0);
        EXPECT_FALSE(game->IsPaused());
        EXPECT_FALSE(game->IsFadeChangePending());
        EXPECT_EQ(Find("cursor")->GetPosition(), cursorAt);
        EXPECT_FALSE(QuitPosted());
    }
}

}  // namespace
