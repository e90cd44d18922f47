// Buttons and radio buttons: states and records, events only while
// enabled, the text's place, the combo overlay, radio groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_RadioButton.h"

using GUI::Button;
using GUI::Control;
using GUI::RadioButton;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Log {
    std::vector<std::string> events;
    void Down(Control*, GUI::MouseEventArgs*) { events.push_back("Down"); }
    void Click(Control*) { events.push_back("Click"); }
    void Checked(Control* c) { events.push_back("Checked " + c->GetName()); }
};

// A form with a button at (150, 150) .. (250, 190).
class ButtonTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        form_ = new GUI::Form();
        form_->SetControlSize(Math::Vector2D(400, 300));
        form_->SetPosition(Math::Vector2D(100, 100));
        button_ = new Button();
        button_->SetControlSize(Math::Vector2D(100, 40));
        button_->SetPosition(Math::Vector2D(42, 42));
        form_->AddControl(button_);
        gui_.Hud().AddForm(form_);
        GUI::AddCallback(button_->MouseDown, &log_, &Log::Down);
        GUI::AddCallback(button_->Click, &log_, &Log::Click);
    }
    void Hover(float x = 200, float y = 170) {
        gui_.MoveMouse(x, y);
        gui_.Frame();
        gui_.Frame();
    }

    GUI::Form* form_ = nullptr;
    Button* button_ = nullptr;
    Log log_;
};

}  // namespace

TEST_F(ButtonTest, StatesFollowThePointerAndShowTheirRecords) {
    gui_.MoveMouse(700, 500);
    gui_.Frame();
    EXPECT_EQ(button_->GetState(), Button::StateFocused) << "the form's first update focused it";
    const struct {
        const char* name;
        float x;
        int buttons;
        Button::State state;
        int record;
    } steps[] = {
        {"away", 700, 0, Button::StateFocused, 3},
        {"hovered", 200, 0, Button::StateFocused, 3},
        {"entered", 200, 0, Button::StateHover, 2},
        // The press also focuses the button; the held button keeps it pressed.
        {"pressed", 200, 1, Button::StatePressed, 1},
        {"released over it", 200, 0, Button::StateHover, 2},
        {"moved off", 700, 0, Button::StateHover, 2},
        {"left", 700, 0, Button::StateFocused, 3},
    };
    for (const auto& step : steps) {
        gui_.MoveMouse(step.x, 170);
        gui_.HoldButton(0, step.buttons != 0);
        gui_.Frame();
        EXPECT_EQ(button_->GetState(), step.state) << step.name;
        EXPECT_EQ(button_->GetSkinImage()->GetSelectedRecord(), step.record) << step.name;
    }
    EXPECT_EQ(log_.events, (std::vector<std::string>{"Down", "Click"}));
    button_->SetEnabled(false);
    EXPECT_EQ(button_->GetState(), Button::StateDisabled);
    EXPECT_EQ(button_->GetSkinImage()->GetSelectedRecord(), 4);

    // Another skin: a copy of the image in the same place and state.
    button_->SetSkin("DefaultRadioButtonSkin");
    EXPECT_TRUE(button_->GetSkinImage()->GetPosition().IsEqual(button_->GetAbsolutePosition()));
    EXPECT_EQ(button_->GetSkinImage()->GetSelectedRecord(), 4);
    EXPECT_EQ(button_->GetSkinImage()->GetRecordCount(), 10);
}

TEST_F(ButtonTest, ADisabledButtonIgnoresThePressAndRaisesNothing) {
    form_->SetEnabled(false);  // disabled through its parent
    EXPECT_EQ(button_->GetState(), Button::StateDisabled);
    Hover();
    gui_.HoldButton(0);
    gui_.Frame();
    gui_.HoldButton(0, false);
    gui_.Frame();
    EXPECT_EQ(button_->GetState(), Button::StateDisabled);
    EXPECT_TRUE(log_.events.empty());
    gui_.HoldKey(TestSupport::GuiHarness::kVkReturn);
    gui_.Frame();
    EXPECT_TRUE(log_.events.empty()) << "Enter neither";
}

TEST_F(ButtonTest, TheTextIsCentredOnTheSkinsCentrePart) {
    // The default font measures 8 pixels a character and 16 a line; the
    // button's centre part is its size less 4-pixel borders.
    const struct {
        const char* text;
        float width;
        float dx;  // text start from the centre part's left edge
    } rows[] = {
        {"Btn", 100, (92 - 24) / 2.0f + 2},  // centred, then 2 to the right
        {"A", 100, (92 - 8) / 2.0f + 2},
        {"Wide text", 30, 2},  // wider than the centre: its left edge + 2
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        button_->SetText(row.text);
        button_->SetControlSize(Math::Vector2D(row.width, 40));
        gui_.Frame();
        const GUI::TRectangle& centre = button_->GetSkinImage()->GetPart(GUI::GuiImage::Centre);
        const auto context = button_->GetTextRenderContext();
        ASSERT_TRUE(IsQueued(context.Get()));
        ASSERT_GT(context->GetGlyphCount(), 0);
        EXPECT_FLOAT_EQ(context->GetVertices()[0].x, std::max(centre.x + row.dx, centre.x));
        EXPECT_FLOAT_EQ(context->GetVertices()[0].y, centre.y + (32 - 16) / 2.0f);
        EXPECT_EQ(context->GetDepth(), button_->GetUpdateOrder() + 0.1f);
        EXPECT_EQ(context->GetColor(), button_->GetTextModulationColor());
    }
    button_->SetEnabled(false);
    gui_.Frame();
    EXPECT_EQ(button_->GetTextRenderContext()->GetColor(), Button::kDisabledTextColor);
    button_->SetText("");
    gui_.Frame();
    EXPECT_FALSE(IsQueued(button_->GetTextRenderContext().Get())) << "an empty text draws only the skin";
}

TEST_F(ButtonTest, AForwardingButtonDrawsTheComboSymbolOverItsCentre) {
    button_->SetForwardFocusToParent(true);
    gui_.Frame();
    const auto overlay = button_->GetOverlayRenderContext();
    ASSERT_TRUE(IsQueued(overlay.Get()));
    // The symbol image is 8 pixels wide: an 8 x 8 square centred on 100 x 40.
    EXPECT_EQ(overlay->GetVertices()[0].x, 150 + 46.0f);
    EXPECT_EQ(overlay->GetVertices()[0].y, 150 + 16.0f);
    EXPECT_EQ(overlay->GetVertices()[2].x, 150 + 54.0f);
    EXPECT_EQ(overlay->GetDepth(), button_->GetUpdateOrder() + 0.01f);
    const auto enabledTexture = overlay->GetTexture();
    button_->SetEnabled(false);
    gui_.Frame();
    EXPECT_NE(overlay->GetTexture().Get(), enabledTexture.Get()) << "the disabled symbol";
}

TEST_F(ButtonTest, RadioButtonsUncheckTheirSiblingsOnly) {
    Control* groupA = GUI::CreateControl();
    Control* groupB = GUI::CreateControl();
    form_->AddControl(groupA);
    form_->AddControl(groupB);
    std::vector<RadioButton*> a, b;
    for (int i = 0; i < 3; ++i) {
        for (auto* group : {&a, &b}) {
            auto* radio = new RadioButton();
            radio->SetName(std::string(group == &a ? "a" : "b") + std::to_string(i));
            GUI::AddCallback(radio->CheckedChanged, &log_, &Log::Checked);
            (group == &a ? groupA : groupB)->AddControl(radio);
            group->push_back(radio);
        }
    }
    EXPECT_EQ(a[0]->GetWidth(), 13.0f);
    // The first update checks the first enabled radio of each group.
    b[0]->SetEnabled(false);
    gui_.Frame();
    EXPECT_TRUE(a[0]->GetChecked());
    EXPECT_FALSE(b[0]->GetChecked());
    EXPECT_TRUE(b[1]->GetChecked());
    EXPECT_EQ(log_.events, (std::vector<std::string>{"Checked a0", "Checked b1"}));
    log_.events.clear();

    a[2]->SetChecked(true);
    EXPECT_FALSE(a[0]->GetChecked());
    EXPECT_TRUE(b[1]->GetChecked()) << "another parent's group is untouched";
    // Checking a checked radio calls no handler and unchecks nothing.
    a[2]->SetChecked(true);
    EXPECT_EQ(log_.events, (std::vector<std::string>{"Checked a2"}));
    // Records: unchecked focused 0 (the group's first update focused a0),
    // unchecked normal 1, checked normal 6, checked disabled 7.
    EXPECT_EQ(a[0]->GetSkinImage()->GetSelectedRecord(), 0);
    EXPECT_EQ(a[1]->GetSkinImage()->GetSelectedRecord(), 1);
    EXPECT_EQ(a[2]->GetSkinImage()->GetSelectedRecord(), 6);
    a[2]->SetEnabled(false);
    EXPECT_EQ(a[2]->GetSkinImage()->GetSelectedRecord(), 7);

    // A radio without a parent checks itself and calls its handlers only.
    Core::Ref<RadioButton> alone(new RadioButton());
    alone->SetName("alone");
    GUI::AddCallback(alone->CheckedChanged, &log_, &Log::Checked);
    alone->SetChecked(true);
    EXPECT_TRUE(alone->GetChecked());
    EXPECT_EQ(log_.events.back(), "Checked alone");
}

TEST_F(ButtonTest, AGroupOfDisabledRadioButtonsStaysUnchecked) {
    std::vector<RadioButton*> radios;
    for (int i = 0; i < 2; ++i) {
        radios.push_back(new RadioButton());
        radios.back()->SetEnabled(false);
        form_->AddControl(radios.back());
    }
    gui_.Frame();
    for (RadioButton* r : radios) EXPECT_FALSE(r->GetChecked());
    // A click checks an enabled one (and fires Click after the check).
    radios[1]->SetEnabled(true);
    radios[1]->SetPosition(Math::Vector2D(300, 200));
    const GUI::NRectangle r = radios[1]->GetRectangle();
    GUI::AddCallback(radios[1]->Click, &log_, &Log::Click);
    gui_.MoveMouse(r.x + 5, r.y + 5);
    gui_.Frame();
    gui_.Frame();
    gui_.HoldButton(0);
    gui_.Frame();
    // The press shows "pressed", then focuses the radio, which shows "focused".
    EXPECT_EQ(radios[1]->GetSkinImage()->GetSelectedRecord(), 0) << "focused, unchecked";
    gui_.HoldButton(0, false);
    gui_.Frame();
    EXPECT_TRUE(radios[1]->GetChecked());
    EXPECT_EQ(radios[1]->GetSkinImage()->GetSelectedRecord(), 8) << "hover, checked";
    EXPECT_EQ(log_.events.back(), "Click");
}
