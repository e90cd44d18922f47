// Control events: frame by frame, the exact events a control raises for
// the mouse and the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "Gui_Control.h"
#include "Gui_Form.h"

using GUI::Control;

namespace {

// Writes every event of the controls it listens to into one log.
struct Recorder {
    std::vector<std::string> log;
    bool hovers = false;  // MouseHover fires every resting frame: logged on request

    void Listen(Control& c) {
        GUI::AddCallback(c.Click, this, &Recorder::OnClick);
        GUI::AddCallback(c.DoubleClick, this, &Recorder::OnDoubleClick);
        GUI::AddCallback(c.MouseClick, this, &Recorder::OnMouseClick);
        GUI::AddCallback(c.MouseDoubleClick, this, &Recorder::OnMouseDoubleClick);
        GUI::AddCallback(c.MouseEnter, this, &Recorder::OnMouseEnter);
        GUI::AddCallback(c.MouseHover, this, &Recorder::OnMouseHover);
        GUI::AddCallback(c.MouseLeave, this, &Recorder::OnMouseLeave);
        GUI::AddCallback(c.MouseMove, this, &Recorder::OnMouseMove);
        GUI::AddCallback(c.MouseUp, this, &Recorder::OnMouseUp);
        GUI::AddCallback(c.MouseDown, this, &Recorder::OnMouseDown);
    }
    std::string Take() {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : " ") + e;
        log.clear();
        return s;
    }
    void OnClick(Control*) { log.push_back("Click"); }
    void OnDoubleClick(Control*) { log.push_back("DoubleClick"); }
    void OnMouseClick(Control*) { log.push_back("MouseClick"); }
    void OnMouseDoubleClick(Control*) { log.push_back("MouseDoubleClick"); }
    void OnMouseEnter(Control*) { log.push_back("Enter"); }
    void OnMouseHover(Control*) {
        if (hovers) log.push_back("Hover");
    }
    void OnMouseLeave(Control*) { log.push_back("Leave"); }
    void OnMouseMove(Control*, GUI::MouseEventArgs* a) { log.push_back("Move" + std::to_string(a->button)); }
    void OnMouseUp(Control*, GUI::MouseEventArgs* a) { log.push_back("Up" + std::to_string(a->button)); }
    void OnMouseDown(Control*, GUI::MouseEventArgs* a) { log.push_back("Down" + std::to_string(a->button)); }
};

// One frame of a script: where the mouse is, which buttons and keys are
// held, the frame's time, and the events expected in it.
struct Step {
    float x, y;
    int buttons;  // bit 0 left, bit 1 middle, bit 2 right
    float dt;
    const char* events;
    int key = 0;
};

constexpr float kIn = 150, kOut = 500;  // x inside and outside the control (y 150)
constexpr float kFrame = 1.0f / 60.0f;

// A form with one plain control at (140, 130) .. (240, 170).
class EventsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        form_ = new GUI::Form();
        form_->SetControlSize(Math::Vector2D(300, 200));
        form_->SetPosition(Math::Vector2D(100, 100));
        target_ = GUI::CreateControl();
        target_->SetControlSize(Math::Vector2D(100, 40));
        target_->SetPosition(Math::Vector2D(32, 22));
        form_->AddControl(target_);
        gui_.Hud().AddForm(form_);
        recorder_.Listen(*target_);
    }

    void Run(const std::vector<Step>& steps) {
        int frame = 0;
        for (const Step& step : steps) {
            gui_.MoveMouse(step.x, step.y);
            for (int b = 0; b < 3; ++b) gui_.HoldButton(b, (step.buttons >> b) & 1);
            // Only the step's key is held; one held on stays down.
            if (heldKey_ && heldKey_ != step.key) gui_.HoldKey(heldKey_, false);
            if (step.key) gui_.HoldKey(step.key);
            heldKey_ = step.key;
            gui_.Frame(step.dt);
            EXPECT_EQ(recorder_.Take(), step.events) << "frame " << frame;
            ++frame;
        }
    }

    GUI::Form* form_ = nullptr;
    Control* target_ = nullptr;
    Recorder recorder_;
    int heldKey_ = 0;  // the key the last step held
};

}  // namespace

TEST_F(EventsTest, APressAndAReleaseOverTheControlClick) {
    ASSERT_TRUE(target_->GetRectangle().IsInside(kIn, 150));
    Run({
        {kIn, 150, 0, kFrame, ""},       // the HUD hovers the control at the end of this frame
        {kIn, 150, 0, kFrame, "Enter"},  // enter in the next
        {kIn, 150, 1, kFrame, "Down0"},
        {kIn, 150, 0, kFrame, "Click MouseClick Up0"},
        {kIn, 150, 4, kFrame, "Down2"},                 // the right button
        {kIn, 150, 0, kFrame, "Click MouseClick Up2"},  // too soon for a double click
    });
}

// A click quicker than a frame: the press and the release both fall
// between two input updates, and the control still gets one click.
TEST_F(EventsTest, AClickQuickerThanAFrameStillClicksOnce) {
    Run({{kIn, 150, 0, kFrame, ""}, {kIn, 150, 0, kFrame, "Enter"}});
    const struct {
        int vk;
        const char* down;
        const char* up;
    } buttons[] = {{PAL::kVkLeftButton, "Down0", "Click MouseClick Up0"},
                   {PAL::kVkRightButton, "Down2", "Click MouseClick Up2"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.down);
        for (int i = 0; i < 40; ++i) gui_.Frame(kFrame);  // no double click
        recorder_.Take();
        gui_.input.Tap(b.vk);
        gui_.Frame(kFrame);
        EXPECT_EQ(recorder_.Take(), b.down);
        gui_.Frame(kFrame);
        EXPECT_EQ(recorder_.Take(), b.up);
        gui_.Frame(kFrame);
        EXPECT_EQ(recorder_.Take(), "");
    }
}

TEST_F(EventsTest, ASecondReleaseIsADoubleClickOnlyBetweenTheMinimumAndTheMaximum) {
    // After a click, the timer runs in the frames until the next release:
    // 0.025 + 0.025 = 0.05 is too early, 0.15 + 0.15 = 0.3 is a double
    // click, 0.3 + 0.3 = 0.6 too late.
    const struct {
        float dt;
        const char* second;
    } rows[] = {
        {0.025f, "Click MouseClick Up0"},
        {0.15f, "DoubleClick MouseDoubleClick Up0"},
        {0.3f, "Click MouseClick Up0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dt);
        Run({
            {kOut, 150, 0, 1.0f, ""},  // away long enough to forget any pending click
            {kOut, 150, 0, 1.0f, ""},
            {kIn, 150, 0, kFrame, ""},
            {kIn, 150, 0, kFrame, "Enter"},
            {kIn, 150, 1, kFrame, "Down0"},
            {kIn, 150, 0, kFrame, "Click MouseClick Up0"},
            {kIn, 150, 1, row.dt, "Down0"},
            {kIn, 150, 0, row.dt, row.second},
            {kOut, 150, 0, kFrame, "Move3"},  // still hovered from the last frame
            {kOut, 150, 0, kFrame, "Leave"},
        });
    }
}

TEST_F(EventsTest, LeavingWhilePressedGivesLeaveAndUpWithoutAClick) {
    Run({
        {kIn, 150, 0, kFrame, ""},
        {kIn, 150, 0, kFrame, "Enter"},
        {kIn, 150, 1, kFrame, "Down0"},
        {kOut, 150, 1, kFrame, "Move0"},  // still hovered from the last frame
        {kOut, 150, 0, kFrame, "Leave Up0"},
        {kOut, 150, 0, kFrame, ""},
    });
}

TEST_F(EventsTest, ARestingMouseHoversAndAMovingOneMoves) {
    recorder_.hovers = true;
    Run({
        {kIn, 150, 0, kFrame, ""},
        {kIn, 150, 0, kFrame, "Enter Hover"},
        {kIn, 150, 0, kFrame, "Hover"},
        {kIn + 5, 150, 0, kFrame, "Move3"},
        {kIn + 5, 150, 0, kFrame, "Hover"},
        {kIn + 9, 152, 1, kFrame, "Move0 Down0"},
        {kIn + 9, 152, 1, kFrame, "Hover"},
        {kIn + 9, 152, 0, kFrame, "Hover Click MouseClick Up0"},
    });
}

TEST_F(EventsTest, EnterClicksTheFocusedControlWithoutAMouseClick) {
    Run({
        {kOut, 150, 0, kFrame, ""},  // the form's first update focuses the control
        {kOut, 150, 0, kFrame, "Click", TestSupport::GuiHarness::kVkReturn},
        {kOut, 150, 0, kFrame, "", TestSupport::GuiHarness::kVkReturn},  // held: no new trigger
    });
    EXPECT_TRUE(target_->GetFocused());
    target_->SetClickOnEnter(false);
    Run({{kOut, 150, 0, kFrame, ""}, {kOut, 150, 0, kFrame, "", TestSupport::GuiHarness::kVkReturn}});
}

TEST_F(EventsTest, ACallbackAddedTwiceRunsOnce) {
    Recorder other;
    GUI::AddCallback(target_->Click, &recorder_, &Recorder::OnClick);  // the same as Listen's
    GUI::AddCallback(target_->Click, &other, &Recorder::OnClick);      // another object
    GUI::AddCallback(target_->Click, &other, &Recorder::OnDoubleClick);
    GUI::AddCallback(target_->Click, static_cast<Recorder*>(nullptr), &Recorder::OnClick);
    EXPECT_EQ(target_->Click.GetCount(), 3u);
    target_->OnClick();
    EXPECT_EQ(recorder_.Take(), "Click");
    EXPECT_EQ(other.Take(), "Click DoubleClick");
}

TEST_F(EventsTest, AModalFormBlocksTheOthersAndBlinksWhenTheyArePressed) {
    GUI::Form* modal = new GUI::Form();
    modal->SetPosition(Math::Vector2D(500, 300));
    Control* inside = GUI::CreateControl();
    modal->AddControl(inside);
    gui_.Hud().AddForm(modal);
    modal->SetModal(true);
    EXPECT_EQ(gui_.Hud().GetModal(), modal);
    EXPECT_EQ(gui_.Hud().GetActiveForm(), modal);
    EXPECT_TRUE(target_->IsBlocked());
    EXPECT_TRUE(form_->IsBlocked());
    EXPECT_FALSE(inside->IsBlocked());
    // Deeper descendants of the modal form take input too (a scroll bar of a
    // text edit in a modal dialog).
    Control* deeper = GUI::CreateControl();
    inside->AddControl(deeper);
    EXPECT_FALSE(deeper->IsBlocked());
    Run({
        {kIn, 150, 0, kFrame, ""},
        {kIn, 150, 0, kFrame, ""},  // no enter
        {kIn, 150, 1, kFrame, ""},  // no press: the modal form blinks
        {kIn, 150, 0, kFrame, ""},
    });
    EXPECT_TRUE(modal->IsBlinking());
    EXPECT_EQ(gui_.Hud().GetActiveForm(), modal);
    modal->SetModal(false);
    EXPECT_EQ(gui_.Hud().GetModal(), nullptr);
    EXPECT_FALSE(target_->IsBlocked());
}

TEST_F(EventsTest, APressOnAControlOutsideTheTabOrderLeavesTheFocusAlone) {
    // The target is the focused entry 0; a control without tab stop keeps a
    // tab index of 0 but is no entry of the tab order.
    Control* second = GUI::CreateControl();
    form_->AddControl(second);
    Control* outside = GUI::CreateControl();
    outside->SetTabStop(false);
    outside->SetControlSize(Math::Vector2D(40, 40));
    outside->SetPosition(Math::Vector2D(200, 100));
    form_->AddControl(outside);
    Run({{kOut, 150, 0, kFrame, ""}});
    ASSERT_TRUE(form_->SetFocusIndex(1));
    form_->ApplyFocus();
    ASSERT_TRUE(second->GetFocused());
    const GUI::NRectangle r = outside->GetRectangle();
    gui_.Click(r.x + 10, r.y + 10);
    EXPECT_EQ(form_->GetFocusIndex(), 1);
    EXPECT_TRUE(second->GetFocused());
    EXPECT_FALSE(target_->GetFocused());
    EXPECT_EQ(gui_.Hud().GetSelected(), outside) << "it is still selected by the press";
}
