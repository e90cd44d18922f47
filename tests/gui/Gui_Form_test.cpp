// Forms: the frame and close button geometry, dragging, modal state and
// blink, and what they draw (queued objects and pixels).
#include <gtest/gtest.h>

#include <string>

#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"

using GUI::Form;
using GUI::NRectangle;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

Form* AddForm(GUI::HUD& hud, float x, float y, float w = 256, float h = 256) {
    Form* form = new Form();
    form->SetControlSize(Math::Vector2D(w, h));
    form->SetPosition(Math::Vector2D(x, y));
    hud.AddForm(form);
    return form;
}

}  // namespace

TEST_F(GuiTest, TheCloseButtonIsASquareTwoPixelsFromTheTopRightCorner) {
    Form* form = AddForm(gui_.Hud(), 100, 50);
    const struct { float caption, side; } rows[] = {{32, 20}, {10, 8}, {1, 2}, {40, 20}, {21, 19}};
    for (const auto& row : rows) {
        form->SetCaptionHeight(row.caption);
        GUI::Button& close = *form->GetCloseButton();
        EXPECT_EQ(close.GetWidth(), row.side) << row.caption;
        EXPECT_EQ(close.GetHeight(), row.side) << row.caption;
        gui_.Frame();
        const NRectangle r = close.GetRectangle();
        EXPECT_EQ(r.GetRight(), 100 + 256 - 2) << row.caption;
        EXPECT_EQ(r.GetTop(), 50 + 256 - 2) << row.caption;
        // The caption image spans the top c pixels.
        EXPECT_EQ(form->GetCaptionImage()->GetPosition().y, 50 + 256 - row.caption);
        EXPECT_EQ(form->GetCaptionImage()->GetHeight(), row.caption);
    }
    EXPECT_EQ(form->GetCloseButton()->GetName(), "CloseCloseClose");
    EXPECT_FALSE(form->GetCloseButton()->GetTabStop());
    EXPECT_EQ(form->GetCloseButton()->GetClipMode(), GUI::Control::ClipByParent);
    // Client area: inside the borders and below the caption.
    form->SetCaptionHeight(32);
    EXPECT_FALSE(NRectangle::NotEqual(form->GetClientRectangle(), NRectangle(108, 58, 240, 216)));
    EXPECT_TRUE(form->GetClientOffset().IsEqual(Math::Vector2D(8, 8)));
}

TEST_F(GuiTest, TheCaptionDragsTheFormAndTheClientAreaDoesNot) {
    Form* form = AddForm(gui_.Hud(), 100, 100);
    // In the client area: no drag.
    gui_.MoveMouse(200, 200);
    gui_.Frame();
    gui_.Frame();
    gui_.HoldButton(0);
    gui_.Frame();
    EXPECT_FALSE(form->IsDragging());
    gui_.MoveMouse(215, 196);
    gui_.Frame();
    gui_.HoldButton(0, false);
    gui_.Frame();
    EXPECT_TRUE(form->GetPosition().IsEqual(Math::Vector2D(100, 100)));

    // In the caption: each move of (+15, -4) moves the form by as much.
    float x = 150, y = 340;
    gui_.MoveMouse(x, y);
    gui_.Frame();
    gui_.Frame();
    gui_.HoldButton(0);
    gui_.Frame();
    ASSERT_TRUE(form->IsDragging());
    for (int i = 1; i <= 3; ++i) {
        x += 15;
        y -= 4;
        gui_.MoveMouse(x, y);
        gui_.Frame();
        EXPECT_TRUE(form->GetPosition().IsEqual(Math::Vector2D(100.0f + 15 * i, 100.0f - 4 * i))) << i;
    }
    gui_.HoldButton(0, false);
    gui_.Frame();
    EXPECT_FALSE(form->IsDragging());
    gui_.MoveMouse(x + 30, y);
    gui_.Frame();
    EXPECT_TRUE(form->GetPosition().IsEqual(Math::Vector2D(145, 88)));
    // The children and the frame images moved with it.
    EXPECT_EQ(form->GetCloseButton()->GetRectangle().GetRight(), 145 + 256 - 2);
    EXPECT_TRUE(form->GetBottomImage()->GetPosition().IsEqual(Math::Vector2D(145, 88)));
}

TEST_F(GuiTest, AFormShowingOnlyItsControlsDrawsAndDragsNothingOfItsOwn) {
    Form* form = AddForm(gui_.Hud(), 100, 100);
    form->SetShowOnlyControls(true);
    EXPECT_FALSE(form->GetCloseButton()->GetOwnVisible());
    gui_.MoveMouse(150, 340);
    gui_.Frame();
    gui_.Frame();
    EXPECT_TRUE(Queued().size() == 0 || (Queued().size() == 1 && Queued()[0]->GetDepth() > 1e30f))
        << "at most the cursor";
    gui_.HoldButton(0);
    gui_.Frame();
    EXPECT_FALSE(form->IsDragging());
    form->SetShowOnlyControls(false);
    EXPECT_TRUE(form->GetCloseButton()->GetOwnVisible());
    form->SetCloseButtonVisible(false);
    EXPECT_FALSE(form->GetCloseButton()->GetOwnVisible());
}

TEST_F(GuiTest, ANewModalFormReplacesTheOldOneAndBlinksWhenOthersArePressed) {
    GUI::HUD& hud = gui_.Hud();
    Form* a = AddForm(hud, 0, 0, 200, 200);
    Form* b = AddForm(hud, 300, 300, 200, 200);
    Form* other = AddForm(hud, 550, 0, 200, 200);
    a->SetModal(true);
    b->SetModal(true);
    EXPECT_FALSE(a->GetModal());
    EXPECT_EQ(hud.GetModal(), b);
    EXPECT_EQ(hud.GetActiveForm(), b);
    EXPECT_EQ(hud.GetFrontRequest(), b);

    // A press on another form: b blinks, switching each time more than 0.1 s
    // have gathered, and ends once more than 0.8 s have passed.
    gui_.MoveMouse(600, 100);
    gui_.Frame();
    gui_.Frame();
    gui_.HoldButton(0);
    gui_.Frame(0.0f);
    gui_.HoldButton(0, false);
    ASSERT_TRUE(b->IsBlinking());
    EXPECT_EQ(hud.GetActiveForm(), b) << "the other form was not activated";
    const struct {
        float dt;
        bool phase, blinking;
    } steps[] = {
        {0.06f, true, true}, {0.06f, false, true},  // 0.12 > 0.1: switch
        {0.1f, false, true}, {0.02f, true, true},   // 0.12 again
        {0.3f, false, true},                        // total 0.54
        {0.3f, true, false},                        // total 0.84 > 0.8: over, phase back to 1
    };
    int i = 0;
    for (const auto& step : steps) {
        // A second press during the blink does not restart it.
        if (i == 3) gui_.HoldButton(0);
        if (i == 4) gui_.HoldButton(0, false);
        gui_.Frame(step.dt);
        EXPECT_EQ(b->GetBlinkPhase(), step.phase) << i;
        EXPECT_EQ(b->IsBlinking(), step.blinking) << i;
        ++i;
    }
    const Renderer::Color color = b->GetCaptionImage()->GetColor();
    EXPECT_EQ(color, Form::kModulationColor);
    b->SetModal(false);
    EXPECT_EQ(hud.GetModal(), nullptr);
    EXPECT_EQ(hud.GetActiveForm(), nullptr);
    (void)other;
}

TEST_F(GuiTest, TheActiveFormsFrameShowsTheModulationColourTheOthersTheInactiveOne) {
    GUI::HUD& hud = gui_.Hud();
    Form* a = AddForm(hud, 50, 50, 300, 300);
    Form* b = AddForm(hud, 450, 50, 300, 300);  // added last: active
    gui_.MoveMouse(700, 500);
    gui_.Frame();
    gui_.Draw();
    // The caption cells of the default skin are white: the frame shows the tint.
    const int captionY = 50 + 300 - 16;
    EXPECT_TRUE(NearColor(Pixel(480, captionY), Bytes(Form::kModulationColor)));
    EXPECT_TRUE(NearColor(Pixel(80, captionY), Bytes(Form::kInactiveModulationColor)));
    // The picture fills the client area.
    EXPECT_TRUE(NearColor(Pixel(200, 150), Bytes(TestSupport::kGrayColor)));

    // Pressing a activates it: its frame changes in the next drawing.
    gui_.Click(200, 150);
    gui_.Draw();
    EXPECT_EQ(hud.GetActiveForm(), a);
    EXPECT_TRUE(NearColor(Pixel(80, captionY), Bytes(Form::kModulationColor)));
    EXPECT_TRUE(NearColor(Pixel(480, captionY), Bytes(Form::kInactiveModulationColor)));
    (void)b;
}

TEST_F(GuiTest, ChildrenAreCutAtTheClientEdgeAndTheCursorIsDrawnLast) {
    GUI::HUD& hud = gui_.Hud();
    Form* form = AddForm(hud, 100, 100, 300, 200);
    // A button sticking out of the client area's right edge (x 392).
    auto* button = new GUI::Button();
    button->SetControlSize(Math::Vector2D(100, 40));
    button->SetPosition(Math::Vector2D(250, 20));
    form->AddControl(button);
    gui_.MoveMouse(700, 500);
    gui_.Frame();
    gui_.Frame();
    gui_.Draw();
    // The button is the form's first focusable child: it shows its focused record.
    ASSERT_EQ(button->GetState(), GUI::Button::StateFocused);
    const auto look = Bytes(TestSupport::SkinCellColor(button->GetSkinImage()->GetSelectedRecord()));
    EXPECT_TRUE(NearColor(Pixel(380, 140), look));
    EXPECT_FALSE(NearColor(Pixel(395, 140), look, 10)) << "cut at the client edge";

    // The cursor's top-left corner on the mouse, over the button.
    gui_.MoveMouse(370, 150);
    gui_.Frame();
    gui_.Frame();
    float deepest = 0;
    for (const auto& o : Queued()) deepest = std::max(deepest, o->GetDepth());
    EXPECT_EQ(deepest, GUI::Cursor::kDepth);
    gui_.Draw();
    EXPECT_EQ(hud.GetHovered(), button);
    EXPECT_TRUE(NearColor(Pixel(375, 145), Bytes(TestSupport::kArrowCursorColor)));
}
