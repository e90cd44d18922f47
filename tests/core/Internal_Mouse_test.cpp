/*
 * Drives the mouse against a fake platform input (ft::FakeInput) and a fake window whose 800 x 600
 * client area sits at screen (100, 50). Each test sets the cursor and buttons on the fake, calls
 * Update so the mouse samples them, then reads positions, per-button flags, recorded states or the
 * 28-byte record. Positions come back in client pixels with y counted up from the bottom row. A
 * Reset starts a wait during which held buttons read as released. Remote mice fed from records,
 * replay states and cursor visibility are checked against the same fake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeInput.h"
#include "Internal_Mouse.h"

using Input::KeyState;
using Input::Mouse;
using Input::MouseImp;
using Input::MouseMotion;
using Input::MouseRecord;

namespace {

// Lists the flags set for one button in a fixed order, each followed by a space, so one string
// comparison checks which flags are set and which are clear; a button with no flag gives the empty
// string.
std::string States(Mouse& m, int32_t button) {
    std::string s;
    if (m.IsPressed(button)) s += "pressed ";
    if (m.IsTriggered(button)) s += "triggered ";
    if (m.IsDown(button)) s += "down ";
    if (m.IsUp(button)) s += "up ";
    return s;
}

// The client area is 800 x 600 with its top-left corner at screen (100, 50).
class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears a wait position that MouseImp keeps at class level rather than per mouse, so a
        // position left by an earlier test cannot change how the first Update below ends the wait.
        MouseImp::ForgetWaitPosition();
        // Screen (400, 300) is inside the client area at client (300, 349): x 400 - 100 = 300, and
        // row 300 - 50 = 250 from the top is 599 - 250 = 349 from the bottom.
        input_.cursorX = 400;
        input_.cursorY = 300;
        Mouse::CreateLocal(mouse_);
        mouse_->SetWindow(ft::FakeWindow());
        mouse_->Update();  // ends the wait: nothing held, cursor still
    }
    // Sets the cursor in screen pixels and updates, so the position reads and IsMoved that follow
    // see the new sample.
    void MoveTo(int x, int y) {
        input_.cursorX = x;
        input_.cursorY = y;
        mouse_->Update();
    }

    // Platform state the mouse reads and writes: cursor in screen pixels, client and picture
    // sizes, held buttons, the cursor display count and a count of cursor calls.
    ft::FakeInput input_;
    // The local mouse; it is also what Mouse::GetInstance returns.
    Core::Ref<Mouse> mouse_;
};

}  // namespace

TEST_F(MouseTest, ClientPositionHasYUpFromTheBottomRowAndIsClamped) {
    const struct {
        int screenX, screenY;
        int x, y;
        bool inWindow;
    } rows[] = {
        {100, 50, 0, 599, true},     // client top left
        {899, 649, 799, 0, true},    // client bottom right
        {900, 650, 799, 0, false},   // right and bottom edges are outside
        {99, 300, 0, 349, false},    // left of the window
        {500, 700, 400, 0, false},   // below
        {500, 10, 400, 599, false},  // above
        {110, 640, 10, 9, true},
    };
    for (const auto& r : rows) {
        MoveTo(r.screenX, r.screenY);
        int32_t x = -1, y = -1;
        mouse_->GetPositionXY(x, y);
        EXPECT_EQ(x, r.x) << r.screenX << "," << r.screenY;
        EXPECT_EQ(y, r.y) << r.screenX << "," << r.screenY;
        EXPECT_EQ(mouse_->GetPositionX(), r.x);
        EXPECT_EQ(mouse_->GetPositionY(), r.y);
        EXPECT_EQ(mouse_->GetPosition().x, static_cast<float>(r.x));
        // Because positions are clamped, only IsInWindow tells a clamped edge from a real one;
        // (900, 650), one past the last column and row, is already outside.
        EXPECT_EQ(mouse_->IsInWindow(), r.inWindow) << r.screenX << "," << r.screenY;
    }
}

// SetPosition(10, 0) puts the cursor at x 100 + 10 = 110, and row 0 from the bottom is row 599
// from the top, 50 + 599 = 649.
TEST_F(MouseTest, SetPositionCountsRowsFromTheBottom) {
    mouse_->SetPosition(10, 0);
    EXPECT_EQ(input_.cursorX, 110);
    EXPECT_EQ(input_.cursorY, 50 + 599);
    // The new position reads back before any Update, while IsMoved waits for the next sample.
    EXPECT_EQ(mouse_->GetPositionY(), 0);
    mouse_->Update();
    EXPECT_TRUE(mouse_->IsMoved()) << "the next update reports the move";
    mouse_->Update();
    EXPECT_FALSE(mouse_->IsMoved());
}

// A full screen of 1920 x 1080 whose top-left corner is at screen (100, 50)
// shows the 800 x 600 picture scaled by 1.8 from column 240 (bars of 240
// columns on either side). The mouse reads picture pixels through that
// placement and sets the cursor through it.
TEST_F(MouseTest, AScaledPictureIsReadThroughItsPlacement) {
    // The picture scales by 1080 / 600 = 1.8, which fills the height; 800 * 1.8 = 1440 leaves 1920
    // - 1440 = 480 columns, 240 on each side.
    input_.clientWidth = 1920;
    input_.clientHeight = 1080;
    input_.pictureWidth = 800;
    input_.pictureHeight = 600;
    input_.scaleToFit = true;
    const struct {
        const char* why;
        int screenX, screenY;
        int x, y;
        bool inWindow;
    } rows[] = {
        {"the picture's top-left pixel", 100 + 240, 50, 0, 599, true},
        {"its bottom-right pixel", 100 + 1679, 50 + 1079, 799, 0, true},
        {"the middle: 960 - 240 = 720 = 400 * 1.8, 540 = 300 * 1.8", 100 + 960, 50 + 540, 400, 299, true},
        {"the left bar reads as the picture's left edge, outside", 100 + 10, 50 + 540, 0, 299, false},
        {"the right bar reads as its right edge, outside", 100 + 1700, 50 + 540, 799, 299, false},
    };
    // The bottom-right pixel is column 240 + 1440 - 1 = 1679; the bars clamp to the picture's edge
    // columns but count as outside.
    for (const auto& r : rows) {
        MoveTo(r.screenX, r.screenY);
        int32_t x = -1, y = -1;
        mouse_->GetPositionXY(x, y);
        EXPECT_EQ(x, r.x) << r.why;
        EXPECT_EQ(y, r.y) << r.why;
        EXPECT_EQ(mouse_->IsInWindow(), r.inWindow) << r.why;
    }
    // The cursor set to a picture pixel lands on the first screen pixel that
    // shows it, and reads back as that pixel: x 400 * 1.8 = 720 from column
    // 240; row from the top 599 - 300 = 299, 299 * 1.8 = 538.2, whose first
    // pixel centre past it is at row 538.
    mouse_->SetPosition(400, 300);
    EXPECT_EQ(input_.cursorX, 100 + 240 + 720);
    EXPECT_EQ(input_.cursorY, 50 + 538);
    EXPECT_EQ(mouse_->GetPositionX(), 400);
    EXPECT_EQ(mouse_->GetPositionY(), 300);
}

// A mouse created without SetWindow writes zeros for its position, reports itself outside, leaves
// the platform cursor alone on SetPosition and returns a null window.
TEST_F(MouseTest, WithoutAWindowThereIsNoPosition) {
    Core::Ref<Mouse> bare;
    Mouse::CreateLocal(bare);
    input_.cursorX = 200;
    input_.cursorY = 200;
    int32_t x = -1, y = -1;
    bare->GetPositionXY(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(bare->IsInWindow());
    bare->SetPosition(5, 5);
    EXPECT_EQ(input_.cursorX, 200);
    EXPECT_EQ(bare->GetWindow(), nullptr);
}

// The first update with the button held sets pressed, triggered and down; later held updates set
// only pressed, the release update only up, and the update after that nothing.
TEST_F(MouseTest, AClickHeldOverTwoUpdatesThenReleased) {
    Core::Vector<uint8_t> buttons;
    Core::Vector<KeyState> states;
    MouseMotion motion;
    input_.Hold(PAL::kVkLeftButton);
    mouse_->Update();
    EXPECT_EQ(States(*mouse_, 0), "pressed triggered down ");
    ASSERT_TRUE(mouse_->FetchRecordedStates(motion, buttons, states));
    // Only button 0 is listed; the idle middle and right buttons are left out.
    EXPECT_EQ(buttons, Core::Vector<uint8_t>{0}) << "an idle button is not recorded";
    mouse_->Update();
    EXPECT_EQ(States(*mouse_, 0), "pressed ");
    input_.Hold(PAL::kVkLeftButton, false);
    mouse_->Update();
    EXPECT_EQ(States(*mouse_, 0), "up ");
    ASSERT_TRUE(mouse_->FetchRecordedStates(motion, buttons, states));
    EXPECT_EQ(buttons, Core::Vector<uint8_t>{0});
    // The state recorded for the release carries up = 1, as read straight after it.
    EXPECT_EQ(states[0].up, 1);
    mouse_->Update();
    EXPECT_EQ(States(*mouse_, 0), "");

    // Button numbers: 0 left, 1 middle, 2 right.
    input_.Hold(PAL::kVkRightButton);
    mouse_->Update();
    EXPECT_TRUE(mouse_->IsPressed(2));
    EXPECT_FALSE(mouse_->IsPressed(1));
    // The right button is still held, so the middle button is pressed alongside it.
    input_.Hold(PAL::kVkMiddleButton);
    mouse_->Update();
    EXPECT_TRUE(mouse_->IsTriggered(1));
    // Numbers outside 0..2, negative or large, answer false.
    for (int32_t bad : {3, -1, 100}) EXPECT_FALSE(mouse_->IsPressed(bad));
}

// A click quicker than one update still counts once, as a button held for
// one update; a press made while the mouse waits is not kept for later.
TEST_F(MouseTest, APressAndReleaseBetweenTwoUpdatesCountsOnce) {
    const struct {
        int vk;
        int32_t button;
    } buttons[] = {{PAL::kVkLeftButton, 0}, {PAL::kVkMiddleButton, 1}, {PAL::kVkRightButton, 2}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        // Two taps before one Update give a single press in that update, and the next update
        // reports its release.
        input_.Tap(b.vk);
        input_.Tap(b.vk);
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, b.button), "pressed triggered down ");
        Core::Vector<uint8_t> recorded;
        Core::Vector<KeyState> states;
        MouseMotion motion;
        ASSERT_TRUE(mouse_->FetchRecordedStates(motion, recorded, states));
        // The record lists only the tapped button.
        EXPECT_EQ(recorded, Core::Vector<uint8_t>{static_cast<uint8_t>(b.button)});
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, b.button), "up ");
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, b.button), "");
    }

    input_.Hold(PAL::kVkRightButton);
    mouse_->Update();
    // Reset starts the wait; the right button, still held, keeps it going.
    mouse_->Reset();
    mouse_->Update();  // waiting while the right button is held
    input_.Tap(PAL::kVkLeftButton);
    mouse_->Update();  // still waiting: the tap is dropped
    input_.ReleaseAll();
    mouse_->Update();  // the wait ends
    // The left tap made during the wait leaves no press behind once the wait ends.
    EXPECT_EQ(States(*mouse_, 0), "");
}

// A click quicker than one update right after an update in which the button
// was held is a click of its own: a double click across two updates is two.
TEST_F(MouseTest, AClickRightAfterAnUpdateThatSawTheButtonHeldCountsAgain) {
    const struct {
        const char* what;
        bool heldFirst;  // the first click held through the first update, else a quick one
    } cases[] = {{"two quick clicks", false}, {"a held click, then a quick one", true}};
    // Either way, a release plus a tap before the second Update triggers again instead of reading
    // as the first click still held.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.heldFirst)
            input_.Hold(PAL::kVkLeftButton);
        else
            input_.Tap(PAL::kVkLeftButton);
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, 0), "pressed triggered down ");
        input_.Hold(PAL::kVkLeftButton, false);
        input_.Tap(PAL::kVkLeftButton);
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, 0), "pressed triggered down ");
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, 0), "up ");
        mouse_->Update();
        EXPECT_EQ(States(*mouse_, 0), "");
    }
}

// Straight after SetUp neither the cursor nor any button has changed, so FetchRecordedStates
// returns false and leaves buttons untouched.
TEST_F(MouseTest, AnIdleUpdateRecordsNothing) {
    mouse_->Update();
    MouseMotion motion;
    Core::Vector<uint8_t> buttons = {7};
    Core::Vector<KeyState> states;
    EXPECT_FALSE(mouse_->FetchRecordedStates(motion, buttons, states));
    EXPECT_EQ(motion.moved, 0);
    // motion.x carries the screen x 400, not the client x 400 - 100 = 300.
    EXPECT_EQ(motion.x, 400);
    EXPECT_EQ(buttons.size(), 1u) << "left as it was";

    MoveTo(410, 320);
    EXPECT_TRUE(mouse_->FetchRecordedStates(motion, buttons, states)) << "a move without buttons answers moved";
    uint8_t bytes[MouseMotion::kSize];
    // Encode writes kSize bytes, which are matched against a fixed table and then read back with
    // Decode.
    motion.Encode(bytes);
    const std::vector<uint8_t> golden = {0x9A, 1, 0, 0, 0x40, 1, 0, 0, 1, 0, 0, 0, 0x9A, 1, 0, 0, 0x40, 1, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + MouseMotion::kSize), golden);
    MouseMotion back = MouseMotion::Decode(bytes);
    EXPECT_EQ(back.x, 410);
    EXPECT_EQ(back.previousY, 320);
    EXPECT_EQ(back.moved, 1);
}

// Records a local mouse at client (10, 9) with the left button newly held, checks the 28 bytes
// against a table, and feeds them to a remote mouse.
TEST_F(MouseTest, RecordsAreTwentyEightBytes) {
    MoveTo(110, 640);  // client (10, 9)
    input_.Hold(PAL::kVkLeftButton);
    mouse_->Update();
    const void* data = nullptr;
    uint32_t size = 0;
    mouse_->CollectRecord(data, size);
    ASSERT_EQ(size, 28u);
    const auto* b = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> golden = {1, 1, 1,  1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 10, 0, 0, 0, 9, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(b, b + size), golden);

    Core::Ref<Mouse> remote;
    Mouse::CreateRemote(remote);
    // A record one byte short leaves the remote mouse untouched.
    remote->ApplyRemoteRecord(data, 27);
    EXPECT_FALSE(remote->IsPressed(0)) << "a record of 27 bytes changes nothing";
    remote->ApplyRemoteRecord(data, 28);
    EXPECT_EQ(States(*remote, 0), "pressed triggered down ");
    // The remote mouse takes position, in-window flag and cursor visibility from the record and
    // has no window of its own.
    EXPECT_EQ(remote->GetPositionX(), 10);
    EXPECT_EQ(remote->GetPositionY(), 9);
    EXPECT_TRUE(remote->IsInWindow());
    EXPECT_TRUE(remote->IsCursorVisible());
    EXPECT_FALSE(remote->IsMoved());
    EXPECT_EQ(remote->GetWindow(), nullptr);

    // Non-null, non-zero starting values show that CollectRecord on a remote mouse writes both
    // outputs, a null pointer and size 0.
    const void* none = reinterpret_cast<const void*>(1);
    uint32_t noneSize = 5;
    remote->CollectRecord(none, noneSize);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(noneSize, 0u);

    std::vector<uint8_t> other(golden);
    // The changed copy goes to the local mouse, whose left button stays pressed.
    other[0] = 0;
    mouse_->ApplyRemoteRecord(other.data(), 28);
    EXPECT_TRUE(mouse_->IsPressed(0)) << "a local mouse ignores records";

    MouseRecord decoded = MouseRecord::Decode(golden.data());
    EXPECT_EQ(decoded.x, 10);
    EXPECT_EQ(decoded.buttons[0].down, 1);
    EXPECT_EQ(decoded.cursorVisible, 1);
}

// Replay motion is in screen pixels: x 500 - 100 = 400, and row 60 - 50 = 10 from the top is 599 -
// 10 = 589 from the bottom.
TEST_F(MouseTest, ReplayStateSetsPositionAndButtons) {
    MouseMotion motion;
    motion.x = 500;
    motion.y = 60;
    Core::Vector<uint8_t> buttons = {2, 9};
    KeyState pressed;
    pressed.pressed = pressed.triggered = pressed.held = pressed.down = 1;
    Core::Vector<KeyState> states = {pressed, pressed};
    // Button 2 is listed with every flag set; button 0, not listed, stays released.
    mouse_->ApplyReplayState(motion, buttons, states);
    EXPECT_TRUE(mouse_->IsMoved());
    EXPECT_TRUE(mouse_->IsTriggered(2));
    EXPECT_FALSE(mouse_->IsPressed(0));
    EXPECT_EQ(mouse_->GetPositionX(), 400);
    EXPECT_EQ(mouse_->GetPositionY(), 589);
    // A replay with no buttons at the same position clears button 2 and reports no move.
    mouse_->ApplyReplayState(motion, {}, {});
    EXPECT_FALSE(mouse_->IsMoved());
    EXPECT_FALSE(mouse_->IsPressed(2));
}

// After Reset, pressed buttons read as released and the wait lasts as long as any button is held;
// the first press after a release then triggers normally.
TEST_F(MouseTest, TheWaitAfterResetLastsWhileAButtonIsHeld) {
    input_.Hold(PAL::kVkLeftButton);
    mouse_->Update();
    ASSERT_TRUE(mouse_->IsPressed(0));
    mouse_->Reset();
    EXPECT_FALSE(mouse_->IsPressed(0));
    for (int i = 0; i < 200; ++i) mouse_->Update();  // no limit on the wait
    EXPECT_FALSE(mouse_->IsPressed(0));
    input_.Hold(PAL::kVkLeftButton, false);
    // This update sees nothing held and ends the wait, so the next press counts.
    mouse_->Update();
    input_.Hold(PAL::kVkLeftButton);
    mouse_->Update();
    EXPECT_TRUE(mouse_->IsTriggered(0));

    // A reset at another position than the previous check's waits one update.
    input_.ReleaseAll();
    mouse_->Update();
    // The cursor moves from screen x 400 to 123 before Reset, so the reset position differs from
    // the last one checked.
    input_.cursorX = 123;
    mouse_->Reset();
    input_.Hold(PAL::kVkLeftButton);
    input_.Hold(PAL::kVkLeftButton, false);
    // The quick press and release fall within the one-update wait; the button held afterwards
    // keeps the wait going at the next update.
    mouse_->Update();
    input_.Hold(PAL::kVkLeftButton);
    mouse_->Update();
    EXPECT_FALSE(mouse_->IsPressed(0)) << "still waiting: a button is held";
}

TEST_F(MouseTest, ShowAndHideTheCursor) {
    // Hiding lowers the platform display count from 0 to -1.
    mouse_->ShowCursor(false);
    EXPECT_FALSE(mouse_->IsCursorVisible());
    EXPECT_EQ(input_.displayCount, -1);
    // Showing brings the count up to 0 from any lower value, here -3, not by a single step.
    input_.displayCount = -3;
    mouse_->ShowCursor(true);
    EXPECT_EQ(input_.displayCount, 0);
    EXPECT_TRUE(mouse_->IsCursorVisible());
    Core::Ref<Mouse> remote;
    Mouse::CreateRemote(remote);
    // A remote mouse makes no platform cursor calls, and creating it leaves the local mouse as the
    // instance.
    const int calls = input_.cursorCalls;
    remote->ShowCursor(false);
    EXPECT_EQ(input_.cursorCalls, calls);
    EXPECT_EQ(Mouse::GetInstance(), mouse_.Get());
}
