// Scroll bars: thumb size and place, setter limits, arrow and track presses
// with their repeat, dragging, and the degenerate ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GuiTest.h"
#include "Gui_Form.h"
#include "Gui_ScrollBar.h"

using GUI::ScrollBar;

namespace {

// 1/64 s frames: sums of them are exact, so the repeat times are too.
constexpr float kTick = 1.0f / 64.0f;

struct Changes {
    std::vector<float> values;
    void OnChanged(GUI::Control* c) { values.push_back(static_cast<ScrollBar*>(c)->GetValue()); }
};

// A horizontal bar at (116, 116), 200 x 16, in a form.
class ScrollBarTest : public GuiTest {
protected:
    ScrollBar* AddBar(int orientation, float w, float h) {
        form_ = new GUI::Form();
        form_->SetControlSize(Math::Vector2D(500, 400));
        form_->SetPosition(Math::Vector2D(100, 100));
        auto* bar = new ScrollBar(orientation);
        bar->SetControlSize(Math::Vector2D(w, h));
        bar->SetPosition(Math::Vector2D(8, 8));
        form_->AddControl(bar);
        gui_.Hud().AddForm(form_);
        GUI::AddCallback(bar->ValueChanged, &changes_, &Changes::OnChanged);
        return bar;
    }
    void Press(float x, float y) {
        gui_.MoveMouse(x, y);
        gui_.Frame(kTick);
        gui_.Frame(kTick);
        gui_.HoldButton(0);
        gui_.Frame(kTick);
    }

    GUI::Form* form_ = nullptr;
    Changes changes_;
};

}  // namespace

TEST_F(ScrollBarTest, TheThumbShowsTheLargeChangesShareOfTheRange) {
    ScrollBar* bar = AddBar(ScrollBar::Horizontal, 200, 16);
    // (200 - 2 * 16) / (100 / 10) = 16.8; with a large change of 1: 1.68, raised to 8.
    EXPECT_FLOAT_EQ(bar->GetThumbLength(), 16.8f);
    EXPECT_EQ(bar->GetThumbHeight(), 16.0f);
    bar->SetSmallChange(1);
    bar->SetLargeChange(1);
    EXPECT_EQ(bar->GetThumbLength(), 8.0f);
    bar->SetLargeChange(10);

    const struct {
        const char* name;
        std::function<void(ScrollBar&)> set;
        float minimum, maximum, value, small, large;
    } rows[] = {
        {"value above the maximum", [](ScrollBar& b) { b.SetValue(250); }, 0, 100, 100, 1, 10},
        {"value below the minimum", [](ScrollBar& b) { b.SetValue(-3); }, 0, 100, 0, 1, 10},
        {"NaN value", [](ScrollBar& b) { b.SetValue(NAN); }, 0, 100, 0, 1, 10},
        {"maximum 0", [](ScrollBar& b) { b.SetMaximum(0); }, 0, 1, 0, 1, 1},
        {"maximum back", [](ScrollBar& b) { b.SetMaximum(100); }, 0, 100, 0, 1, 1},
        {"minimum -5", [](ScrollBar& b) { b.SetMinimum(-5); }, 0, 100, 0, 1, 1},
        {"large 20", [](ScrollBar& b) { b.SetLargeChange(20); }, 0, 100, 0, 1, 20},
        {"small above large", [](ScrollBar& b) { b.SetSmallChange(30); }, 0, 100, 0, 20, 20},
        {"large below small", [](ScrollBar& b) { b.SetLargeChange(5); }, 0, 100, 0, 20, 20},
        {"small 0", [](ScrollBar& b) { b.SetSmallChange(0); }, 0, 100, 0, 1, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.set(*bar);
        EXPECT_EQ(bar->GetMinimum(), row.minimum);
        EXPECT_EQ(bar->GetMaximum(), row.maximum);
        EXPECT_EQ(bar->GetValue(), row.value);
        EXPECT_EQ(bar->GetSmallChange(), row.small);
        EXPECT_EQ(bar->GetLargeChange(), row.large);
    }
    // The thumb's place: value 50 of 100 puts it half the travel from the first arrow.
    bar->SetLargeChange(10);
    bar->SetValue(50);
    gui_.Frame();
    EXPECT_FLOAT_EQ(bar->GetThumbPosition().x, 116 + 16 + (200 - 32 - 16.8f) / 2);
    EXPECT_TRUE(changes_.values.empty()) << "setters raise nothing";
}

TEST_F(ScrollBarTest, AnArrowPressAtTheMinimumStillRaisesTheHandlers) {
    ScrollBar* bar = AddBar(ScrollBar::Horizontal, 200, 16);
    Press(120, 124);  // the first arrow
    EXPECT_EQ(bar->GetValue(), 0.0f);
    EXPECT_EQ(changes_.values, std::vector<float>{0.0f});
    gui_.HoldButton(0, false);
    gui_.Frame(kTick);
    Press(310, 124);  // the second arrow
    EXPECT_EQ(bar->GetValue(), 1.0f);
}

TEST_F(ScrollBarTest, ATrackPressRepeatsUntilTheThumbReachesTheMouse) {
    ScrollBar* bar = AddBar(ScrollBar::Horizontal, 200, 16);
    bar->SetValue(50);
    // The thumb spans 207.6 .. 224.4; the mouse presses the track at 166.
    // The press frame's update already counts towards the repeat.
    Press(166, 124);
    EXPECT_EQ(bar->GetValue(), 40.0f);
    EXPECT_EQ(bar->GetRepeatTimer(), -0.5f + kTick);
    // Repeats 36 ticks (0.5625 s, the first tick past 0.55) after the press,
    // then every 4 ticks (0.0625, the first past 0.05); at 20 the thumb
    // (162.2 .. 179.0) is under the mouse and the repeat stops.
    std::vector<int> repeatFrames;
    float last = bar->GetValue();
    for (int frame = 1; frame <= 80; ++frame) {
        gui_.Frame(kTick);
        if (bar->GetValue() != last) {
            repeatFrames.push_back(frame);
            last = bar->GetValue();
        }
    }
    EXPECT_EQ(repeatFrames, (std::vector<int>{35, 39}));
    EXPECT_EQ(bar->GetValue(), 20.0f);
    EXPECT_EQ(changes_.values, (std::vector<float>{40, 30, 20}));
    gui_.HoldButton(0, false);
    gui_.Frame(kTick);
    EXPECT_EQ(bar->GetRepeatTimer(), 0.0f);
}

TEST_F(ScrollBarTest, DraggingAVerticalThumbDownIncreasesTheValue) {
    ScrollBar* bar = AddBar(ScrollBar::Vertical, 16, 200);
    gui_.Frame();
    // At value 0 the thumb sits right under the top arrow.
    const Math::Vector2D thumb = bar->GetThumbPosition();
    EXPECT_FLOAT_EQ(thumb.y, 116 + 200 - 16 - 16.8f);
    Press(124, thumb.y + 8);
    ASSERT_TRUE(bar->IsDragging());
    // Down by a quarter of the travel (151.2): a quarter of the range.
    gui_.MoveMouse(124, thumb.y + 8 - 37.8f);
    gui_.Frame(kTick);
    EXPECT_NEAR(bar->GetValue(), 25.0f, 0.7f);
    EXPECT_EQ(bar->GetImage(ScrollBar::Thumb)->GetSelectedRecord(), 17);
    gui_.HoldButton(0, false);
    gui_.Frame(kTick);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_FALSE(changes_.values.empty());
}

TEST_F(ScrollBarTest, AnEmptyRangeOrLargeChangeGivesAFullThumbThatDoesNotMove) {
    ScrollBar* bar = AddBar(ScrollBar::Horizontal, 200, 16);
    bar->SetMinimum(100);  // minimum = maximum
    EXPECT_EQ(bar->GetSmallChange(), 0.0f);
    EXPECT_EQ(bar->GetLargeChange(), 0.0f);
    gui_.Frame();
    EXPECT_FLOAT_EQ(bar->GetThumbLength(), 200 - 32);
    EXPECT_FLOAT_EQ(bar->GetThumbPosition().x, 116 + 16);
    Press(200, 124);
    ASSERT_TRUE(bar->IsDragging());
    gui_.MoveMouse(260, 124);
    gui_.Frame(kTick);
    EXPECT_EQ(bar->GetValue(), 100.0f);
    EXPECT_TRUE(std::isfinite(bar->GetThumbPosition().x));
    gui_.HoldButton(0, false);
    gui_.Frame(kTick);
    bar->SetMinimum(150);  // past the maximum
    gui_.Frame();
    EXPECT_TRUE(std::isfinite(bar->GetThumbPosition().x));
    EXPECT_TRUE(std::isfinite(bar->GetThumbLength()));
    gui_.Draw();
}
