/*
 * Drives the keyboard through a fake input source, one Update per step, and reads each key back as
 * four flags, joined by States into one string for compact expectations. The fixture makes a local
 * keyboard and clears its reset state so updates count from the first one. The tests cover the
 * engine-to-virtual-key table, press edges, the startup and Reset waits, character conversion,
 * twelve-byte change records applied to remote keyboards, recorded-state replay, the shared
 * instance, and presses latched from pumped SDL events.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>
#include <string>
#include <vector>

#include "FakeInput.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "PAL_Window.h"

using Input::Keyboard;
using Input::KeyboardImp;
using Input::KeyState;

namespace {

// Flags are appended in a fixed order, each followed by a space, so an idle key gives the empty
// string and a fresh press gives "pressed triggered down ".
std::string States(Keyboard& k, int32_t key) {
    std::string s;
    if (k.IsPressed(key)) s += "pressed ";
    if (k.IsTriggered(key)) s += "triggered ";
    if (k.IsDown(key)) s += "down ";
    if (k.IsUp(key)) s += "up ";
    return s;
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keyboard::CreateLocal(keyboard_);
        // Without this, a new keyboard reads nothing until every key is up or 120 updates have
        // passed, as the fresh-keyboard test shows.
        keyboard_->ClearResetState();
    }
    // One Update samples whatever the fake input holds at that moment.
    void Step() { keyboard_->Update(); }

    ft::FakeInput input_;
    Core::Ref<Keyboard> keyboard_;
};

constexpr int kVkSpace = 32;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkA = 65;
constexpr int kVkB = 66;

}  // namespace

// Spot checks of single entries, then a check that the table never decreases, so engine codes keep
// the order of their virtual keys; since 15 and 17 both map to 21, code 16 must map to 21 as well.
TEST(KeyTable, MapsEngineCodesToVirtualKeys) {
    const struct {
        int key, vk;
    } rows[] = {{0, 1},     {5, 6},     {6, 8},     {9, 13},    {15, 21},   {17, 21},   {18, 23},   {21, 25},
                {22, 27},   {27, 32},   {32, 37},   {35, 40},   {42, 47},   {43, 48},   {52, 57},   {53, 65},
                {78, 90},   {82, 95},   {83, 96},   {98, 111},  {99, 112},  {122, 135}, {123, 144}, {126, 146},
                {130, 150}, {131, 160}, {136, 165}, {154, 183}, {155, 186}, {161, 192}, {162, 219}, {166, 223},
                {167, 225}, {173, 231}, {174, 233}, {195, 254}};
    for (const auto& r : rows) EXPECT_EQ(Input::KeyToVirtualKey[r.key], r.vk) << "engine code " << r.key;
    for (int i = 1; i < Input::kKeyCount; ++i)
        EXPECT_GE(Input::KeyToVirtualKey[i], Input::KeyToVirtualKey[i - 1]) << "ascending at " << i;
    EXPECT_EQ(sizeof(KeyState), 5u);
}

TEST_F(KeyboardTest, AKeyHeldThroughThreeUpdatesThenReleased) {
    // Triggered and down mark only the first held update, pressed lasts while held, up marks only
    // the first update the key is seen released, and the update after that reads nothing.
    const char* expected[] = {"pressed triggered down ", "pressed ", "pressed ", "up ", ""};
    for (int step = 0; step < 5; ++step) {
        input_.Hold(kVkLeft, step < 3);
        Step();
        EXPECT_EQ(States(*keyboard_, Input::KeyLeft), expected[step]) << "update " << step + 1;
    }
}

// A key pressed again in the update right after the one it went up in is
// down and not up: a quick second tap reads as a fresh press.
TEST_F(KeyboardTest, AKeyPressedAgainRightAfterItWentUpIsNotUp) {
    const struct {
        bool held;
        const char* states;
    } updates[] = {
        {true, "pressed triggered down "},
        {false, "up "},
        {true, "pressed triggered down "},
        {true, "pressed "},
        {false, "up "},
        {false, ""},
    };
    int step = 0;
    for (const auto& u : updates) {
        input_.Hold(kVkLeft, u.held);
        Step();
        ++step;
        EXPECT_EQ(States(*keyboard_, Input::KeyLeft), u.states) << "update " << step;
    }
}

TEST_F(KeyboardTest, ANewKeyboardWaitsUntilEveryKeyIsUpOrAtMost120Updates) {
    Core::Ref<Keyboard> fresh;
    Keyboard::CreateLocal(fresh);
    input_.Hold(kVkSpace);
    // Space is held before the fresh keyboard exists; for 120 updates it reads as nothing and no
    // states are recorded, then on the 121st update the wait ends and the held key reads as a new
    // press.
    for (int i = 0; i < 120; ++i) {
        fresh->Update();
        ASSERT_EQ(States(*fresh, Input::KeySpace), "") << "update " << i + 1;
    }
    Core::Vector<uint8_t> keys;
    Core::Vector<KeyState> states;
    EXPECT_FALSE(fresh->FetchRecordedStates(keys, states));
    fresh->Update();
    EXPECT_EQ(States(*fresh, Input::KeySpace), "pressed triggered down ");
}

TEST_F(KeyboardTest, ResetWaitsForTheKeysToBeUp) {
    input_.Hold(kVkA);
    Step();
    EXPECT_TRUE(keyboard_->IsPressed(Input::KeyA));
    // Reset clears what was read at once, then makes updates wait until no key at all is held, so
    // releasing A while B is down does not end the wait.
    keyboard_->Reset();
    EXPECT_EQ(States(*keyboard_, Input::KeyA), "");
    Step();  // A still held: waiting
    EXPECT_EQ(States(*keyboard_, Input::KeyA), "");
    input_.Hold(kVkA, false);
    input_.Hold(kVkB);
    Step();  // B held: still waiting
    EXPECT_FALSE(keyboard_->IsPressed(Input::KeyA + 1));
    input_.ReleaseAll();
    Step();  // nothing held: the wait ends and this update reads the keys
    input_.Hold(kVkB);
    Step();
    // B was pressed after the wait ended, so it reads as a fresh press; KeyA + 1 is the engine
    // code this test drives through kVkB.
    EXPECT_EQ(States(*keyboard_, Input::KeyA + 1), "pressed triggered down ");

    // Reset while nothing is held: the next update already counts.
    input_.ReleaseAll();
    Step();
    // ClearResetState right after Reset skips the wait, so Space held before the next update is
    // already triggered in it.
    keyboard_->Reset();
    input_.Hold(kVkSpace);
    keyboard_->ClearResetState();
    Step();
    EXPECT_TRUE(keyboard_->IsTriggered(Input::KeySpace));
}

TEST_F(KeyboardTest, PressedAndTriggeredKeysAndAnyKey) {
    input_.Hold(kVkSpace);
    input_.Hold(kVkB);
    Step();
    int32_t key = -1;
    ASSERT_TRUE(keyboard_->GetPressed(key));
    // With Space (engine code 27) and B both held, GetPressed and GetTriggered report 27, not B's
    // code.
    EXPECT_EQ(key, 27);
    ASSERT_TRUE(keyboard_->GetTriggered(key));
    EXPECT_EQ(key, 27);
    EXPECT_TRUE(keyboard_->AnyKey());
    Step();
    // The second update of the same hold leaves nothing triggered.
    EXPECT_FALSE(keyboard_->GetTriggered(key));

    input_.ReleaseAll();
    input_.Hold(PAL::kVkLeftButton);  // mouse buttons are no keys
    Step();
    Step();
    // With only the left button held, engine key 0 reads pressed, yet AnyKey and GetPressed pass
    // over it.
    EXPECT_FALSE(keyboard_->AnyKey());
    EXPECT_FALSE(keyboard_->GetPressed(key));
    EXPECT_TRUE(keyboard_->IsPressed(0));
    // Codes outside the table read as not pressed.
    for (int32_t bad : {-1, 196, 1000}) EXPECT_FALSE(keyboard_->IsPressed(bad)) << bad;
}

TEST_F(KeyboardTest, GetKeyAsChar) {
    struct Row {
        int32_t key;
        bool shift, caps, num;
        int expected;
    };
    // Each row sets shift, caps lock and num lock, runs one update and asks for one engine code:
    // caps lock and shift cancel out for letters, shift picks the symbol of digits and
    // punctuation, codes 84 and 97 give '1' and '.' only with num lock on, and codes without a
    // character give 0.
    const Row rows[] = {
        {53, false, false, false, 'a'},   {53, true, false, false, 'A'},  {53, false, true, false, 'A'},
        {53, true, true, false, 'a'},     {78, true, false, false, 'Z'},  {43, false, false, false, '0'},
        {43, true, false, false, ')'},    {44, true, false, false, '!'},  {45, true, false, false, '@'},
        {49, true, false, false, '^'},    {52, true, false, false, '('},  {84, false, false, true, '1'},
        {84, false, false, false, 0},     {95, false, false, true, 0},    {93, true, false, false, '*'},
        {94, false, false, false, '+'},   {96, false, false, false, '-'}, {97, false, false, true, '.'},
        {97, false, false, false, 0},     {98, false, false, false, '/'}, {7, true, false, false, 9},
        {9, false, false, false, 10},     {27, true, false, false, ' '},  {155, false, false, false, ';'},
        {155, true, false, false, ':'},   {156, true, false, false, '+'}, {157, true, false, false, '<'},
        {158, true, false, false, '_'},   {159, true, false, false, '>'}, {160, true, false, false, '?'},
        {161, false, false, false, '`'},  {161, true, false, false, '~'}, {162, true, false, false, '{'},
        {163, false, false, false, '\\'}, {163, true, false, false, '|'}, {164, false, false, false, ']'},
        {165, false, false, false, '\''}, {165, true, false, false, '"'}, {32, false, false, false, 0},
        {200, false, false, false, 0},
    };
    for (const Row& r : rows) {
        // Releasing everything first keeps a shift from the last row out of this one.
        input_.ReleaseAll();
        input_.Hold(PAL::kVkRightShift, r.shift);
        input_.capsLock = r.caps;
        input_.numLock = r.num;
        Step();
        EXPECT_EQ(keyboard_->GetKeyAsChar(r.key), r.expected)
            << "key " << r.key << " shift " << r.shift << " caps " << r.caps << " num " << r.num;
    }
}

TEST_F(KeyboardTest, ChangeRecordsAreTwelveBytesPerActiveKey) {
    // The sentinels show that CollectChanges writes both outputs: with no active key it gives a
    // null pointer and zero bytes.
    const void* records = reinterpret_cast<const void*>(1);
    uint32_t bytes = 99;
    keyboard_->CollectChanges(records, bytes);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(bytes, 0u);

    input_.Hold(kVkA);
    Step();
    input_.Hold(kVkA, false);
    input_.Hold(kVkLeft);
    Step();  // A went up, Left went down
    keyboard_->CollectChanges(records, bytes);
    // Two active keys at twelve bytes each: Left just went down and A just went up, with Left's
    // record first.
    ASSERT_EQ(bytes, 24u);
    const auto* b = static_cast<const uint8_t*>(records);
    const std::vector<uint8_t> golden = {1, 1, 1, 1, 0, 0, 0, 0, 37, 0, 0, 0,   // Left
                                         0, 0, 0, 0, 1, 0, 0, 0, 65, 0, 0, 0};  // A
    EXPECT_EQ(std::vector<uint8_t>(b, b + bytes), golden);

    // A remote keyboard takes them over; every other key is released.
    Core::Ref<Keyboard> remote;
    // Making a remote keyboard does not take over the instance, as the last check of this test
    // shows.
    Keyboard::CreateRemote(remote);
    std::vector<uint8_t> withForeign = golden;
    const uint8_t foreign[12] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0};  // virtual key 256: skipped
    withForeign.insert(withForeign.end(), foreign, foreign + 12);
    withForeign.push_back(0xEE);  // a partial record is ignored
    // A remote keyboard takes its states straight from the records, not from sampling, so Left and
    // A read exactly as recorded.
    remote->ApplyChanges(withForeign.data(), static_cast<uint32_t>(withForeign.size()));
    EXPECT_EQ(States(*remote, Input::KeyLeft), "pressed triggered down ");
    EXPECT_EQ(States(*remote, Input::KeyA), "up ");
    remote->Update();
    EXPECT_EQ(States(*remote, Input::KeyLeft), "pressed triggered down ") << "a remote update changes nothing";
    remote->CollectChanges(records, bytes);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(bytes, 0u);
    // An empty change set releases every key, so A's up state from the earlier records is gone
    // too.
    remote->ApplyChanges(nullptr, 0);
    EXPECT_FALSE(remote->AnyKey());
    EXPECT_EQ(States(*remote, Input::KeyA), "");

    // A local keyboard ignores change records.
    keyboard_->ApplyChanges(golden.data(), 12);
    // A reads up from the local keyboard's own last update, where A was released, not from the
    // record.
    EXPECT_EQ(States(*keyboard_, Input::KeyA), "up ");
    EXPECT_EQ(Keyboard::GetInstance(), keyboard_.Get());
}

TEST_F(KeyboardTest, RecordedStatesReplay) {
    input_.Hold(kVkA);
    Step();
    input_.Hold(kVkA, false);
    input_.Hold(kVkSpace);
    Step();
    Core::Vector<uint8_t> keys;
    Core::Vector<KeyState> states;
    // After A went up and Space went down, the lists hold both keys by virtual key, Space before
    // A, with A's state marked up.
    ASSERT_TRUE(keyboard_->FetchRecordedStates(keys, states));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], kVkSpace);
    EXPECT_EQ(keys[1], kVkA);
    EXPECT_EQ(states[1].up, 1);

    Core::Ref<Keyboard> replay;
    Keyboard::CreateRemote(replay);
    // Applying the recorded states to a remote keyboard gives the same four flags per key as on
    // the recording one.
    replay->ApplyStates(keys, states);
    EXPECT_EQ(States(*replay, Input::KeySpace), "pressed triggered down ");
    EXPECT_EQ(States(*replay, Input::KeyA), "up ");

    input_.ReleaseAll();
    Step();
    Step();
    EXPECT_FALSE(keyboard_->FetchRecordedStates(keys, states)) << "nothing held or released";
    EXPECT_EQ(keys.size(), 2u) << "the lists are left as they were";
}

TEST_F(KeyboardTest, UserValueAndInstance) {
    EXPECT_EQ(keyboard_->GetUserValue(), 22);
    keyboard_->SetUserValue(5);
    EXPECT_EQ(keyboard_->GetUserValue(), 5);
    EXPECT_EQ(Keyboard::GetInstance(), keyboard_.Get());
    // Releasing the fixture's reference clears the instance.
    keyboard_.Reset();
    EXPECT_EQ(Keyboard::GetInstance(), nullptr);
}

// The keyboard samples once an update: a key pressed and released between
// two updates counts once, as a key held for one update.
TEST_F(KeyboardTest, APressAndReleaseBetweenTwoUpdatesCountsOnce) {
    const struct {
        const char* what;
        int presses;  // taps between the two updates
        int32_t key;
        int vk;
    } cases[] = {
        {"one tap of A", 1, Input::KeyA, kVkA},
        {"three taps of A count once", 3, Input::KeyA, kVkA},
        {"a tap of the left button (engine key 0)", 1, 0, PAL::kVkLeftButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.presses; ++i) input_.Tap(c.vk);
        Step();
        EXPECT_EQ(States(*keyboard_, c.key), "pressed triggered down ");
        int32_t triggered = -1;
        // GetTriggered is not checked for the left button at engine key 0, which the getters pass
        // over.
        if (c.key >= 6) {
            ASSERT_TRUE(keyboard_->GetTriggered(triggered));
            EXPECT_EQ(triggered, c.key);
        }
        Step();
        EXPECT_EQ(States(*keyboard_, c.key), "up ");
        Step();
        EXPECT_EQ(States(*keyboard_, c.key), "");
    }
}

// A key pressed again before the update after one in which it was held goes
// down again: two quick taps are two presses at any frame rate, and only a
// key held throughout is held on.
TEST_F(KeyboardTest, AKeyPressedAgainBeforeTheNextUpdateGoesDownAgain) {
    struct Update {
        const char* before;  // "hold", "release", "tap", in order, before the update
        const char* states;
    };
    // Within one update the steps run in order, so a release followed by a tap or hold leaves the
    // key down again before the sample and reads as a new press; only a key held throughout goes
    // on to plain pressed.
    const struct {
        const char* what;
        std::vector<Update> updates;
    } cases[] = {
        {"held, then released and tapped",
         {{"hold", "pressed triggered down "}, {"release tap", "pressed triggered down "}, {"", "up "}, {"", ""}}},
        {"held, then released and held again",
         {{"hold", "pressed triggered down "},
          {"release hold", "pressed triggered down "},
          {"", "pressed "},
          {"release", "up "}}},
        {"tapped in three updates running",
         {{"tap", "pressed triggered down "},
          {"tap", "pressed triggered down "},
          {"tap", "pressed triggered down "},
          {"", "up "},
          {"", ""}}},
        {"held throughout",
         {{"hold", "pressed triggered down "}, {"", "pressed "}, {"", "pressed "}, {"release", "up "}}},
    };
    const struct {
        int32_t key;
        int vk;
    } keys[] = {{Input::KeyUp, kVkUp}, {0, PAL::kVkLeftButton}};
    // Each case runs for a keyboard key and for the left button on the same keyboard in sequence,
    // so every case has to leave the key released for the next one to start from a press.
    for (const auto& key : keys) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", engine key " + std::to_string(key.key));
            int update = 0;
            for (const Update& u : c.updates) {
                // Steps are space-separated words, and any word other than tap or hold releases
                // the key.
                std::istringstream ops(u.before);
                for (std::string op; ops >> op;) {
                    if (op == "tap")
                        input_.Tap(key.vk);
                    else
                        input_.Hold(key.vk, op == "hold");
                }
                Step();
                ++update;
                EXPECT_EQ(States(*keyboard_, key.key), u.states) << "update " << update;
            }
        }
    }
}

// The system source latches the presses of the events the message pump
// takes; SDL's key state never shows a press and release pushed as events.
TEST(SystemKeyboard, PressesInThePumpedEventsReachTheKeyboardAndTheMouseAlike) {
    // SDL_PushEvent and the message pump need the events subsystem running.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Core::Ref<Keyboard> keyboard;
    Core::Ref<Input::Mouse> mouse;
    Keyboard::CreateLocal(keyboard);
    Input::Mouse::CreateLocal(mouse);
    keyboard->ClearResetState();
    Input::MouseImp::ForgetWaitPosition();
    PAL::PumpMessages();  // nothing left over from before
    keyboard->Update();
    mouse->Update();

    auto push = [](Uint32 type, auto fill) {
        SDL_Event event{};
        event.type = type;
        fill(event);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    // A is pressed and released within one pump, and so is the left button; the latch still
    // reports each as a press in the next update.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
        push(type, [](SDL_Event& e) { e.key.keysym.scancode = SDL_SCANCODE_A; });
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        push(type, [](SDL_Event& e) { e.button.button = SDL_BUTTON_LEFT; });
    // A key repeat is no new press.
    push(SDL_KEYDOWN, [](SDL_Event& e) {
        e.key.keysym.scancode = SDL_SCANCODE_B;
        e.key.repeat = 1;
    });
    ASSERT_TRUE(PAL::PumpMessages());
    keyboard->Update();
    mouse->Update();
    EXPECT_EQ(States(*keyboard, Input::KeyA), "pressed triggered down ");
    EXPECT_EQ(States(*keyboard, 0), "pressed triggered down ") << "the left button as engine key 0";
    EXPECT_EQ(States(*keyboard, Input::KeyA + 1), "");
    EXPECT_TRUE(mouse->IsTriggered(0)) << "the mouse latches apart from the keyboard";
    // The releases were already pumped, so the next update sees both A and the button up.
    keyboard->Update();
    mouse->Update();
    EXPECT_EQ(States(*keyboard, Input::KeyA), "up ");
    EXPECT_TRUE(mouse->IsUp(0));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
