// A whole GUI drawn by the render queue in runs of screen objects gives the
// very bytes that drawing its objects one by one in depth order gives, in a
// handful of draw calls: two overlapping half-transparent forms of buttons
// (skins with alpha gradients, a font with soft glyph edges), a text edit
// with its caret, a scroll bar, radio buttons, a combo arrow and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Form.h"
#include "Gui_RadioButton.h"
#include "Gui_ScrollBar.h"
#include "Gui_TextEdit.h"

namespace {

constexpr int kW = 800, kH = 600;

// A skin of 20 records (the default layout) whose cells run through colour
// and alpha gradients, with a transparent outer ring.
bool WriteGradientSkin(const std::string& name) {
    std::vector<TestSupport::GuiSkinRecord> records;
    std::vector<uint8_t> pixels;
    TestSupport::DefaultSkin(20, records, pixels);
    const int w = TestSupport::kSkinImageWidth, h = TestSupport::kSkinImageHeight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            const int lx = x % TestSupport::kSkinCell, ly = y % TestSupport::kSkinCell;
            p[0] = static_cast<uint8_t>(p[0] * (8 + lx) / 24);
            p[1] = static_cast<uint8_t>(p[1] * (8 + ly) / 24);
            const bool ring =
                lx == 0 || ly == 0 || lx == TestSupport::kSkinCell - 1 || ly == TestSupport::kSkinCell - 1;
            p[3] = ring ? 0 : static_cast<uint8_t>(120 + 8 * lx);
        }
    }
    return TestSupport::WriteGuiSkin(name, records, w, h, pixels);
}

// The default font's metrics over discs with soft edges.
bool WriteSoftFont(const std::string& name) {
    const int cell = TestSupport::kFontCell, side = cell * 10;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x % cell) - 7.5f, dy = static_cast<float>(y % cell) - 7.5f;
            const float d = dx * dx + dy * dy;
            if (d > 49.0f || (x < cell && y < cell)) continue;
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(d < 25.0f ? 255 : 255 - static_cast<int>(9.0f * (d - 25.0f)));
        }
    }
    const std::string base = TestSupport::GuiResourcesFolder() + "/Fonts/" + name + "/" + name;
    return TestSupport::WriteFileAtomically(base + ".fbf", TestSupport::DefaultFontMetrics()) &&
           TestSupport::WritePngAtomically(base + ".png", side, side, pixels);
}

GUI::Form* AddForm(GUI::HUD& hud, float x, float y, float w, float h, float opacity) {
    auto* form = new GUI::Form();
    form->SetControlSize(Math::Vector2D(w, h));
    form->SetPosition(Math::Vector2D(x, y));
    form->SetSkin("DrawingTestSkin");
    form->SetOpacity(opacity);
    hud.AddForm(form);
    return form;
}

void AddButtons(GUI::Form* form, int count, int perRow, const char* text) {
    for (int i = 0; i < count; ++i) {
        auto* button = new GUI::Button();
        button->SetControlSize(Math::Vector2D(58.5f, 21.0f));
        button->SetPosition(Math::Vector2D(6.0f + 64.0f * static_cast<float>(i % perRow),
                                           8.0f + 26.0f * static_cast<float>(i / perRow)));
        button->SetSkin("DrawingTestSkin");
        button->SetFont("DrawingTestFont");
        button->SetText(text);
        if (i == 3) button->SetForwardFocusToParent(true);
        if (i == 5) button->SetEnabled(false);
        form->AddControl(button);
    }
}

using Pixels = std::vector<uint8_t>;

}  // namespace

TEST_F(GuiTest, AFrameDrawnInRunsEqualsTheFrameDrawnObjectByObject) {
    ASSERT_TRUE(WriteGradientSkin("DrawingTestSkin"));
    ASSERT_TRUE(WriteSoftFont("DrawingTestFont"));
    GUI::Form* back = AddForm(gui_.Hud(), 20, 20, 520, 420, 0.9f);
    AddButtons(back, 40, 8, "Btn");
    auto* edit = new GUI::TextEdit();
    edit->SetControlSize(Math::Vector2D(200, 90));
    edit->SetPosition(Math::Vector2D(10, 280));
    edit->SetFont("DrawingTestFont");
    edit->SetText("first line\nsecond, longer line\nthird");
    back->AddControl(edit);
    auto* bar = new GUI::ScrollBar(GUI::ScrollBar::Horizontal);
    bar->SetControlSize(Math::Vector2D(180, 16));
    bar->SetPosition(Math::Vector2D(230, 300));
    back->AddControl(bar);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new GUI::RadioButton();
        radio->SetControlSize(Math::Vector2D(90, 18));
        radio->SetPosition(
            Math::Vector2D(230.0f + 95.0f * static_cast<float>(i % 2), 330.0f + 20.0f * static_cast<float>(i)));
        radio->SetText("radio");
        back->AddControl(radio);
    }
    GUI::Form* front = AddForm(gui_.Hud(), 300.5f, 180.25f, 330, 260, 0.7f);
    AddButtons(front, 12, 4, "Over");

    // The pointer rests on a button of the front form; the edit has the focus.
    gui_.MoveMouse(340, 240);
    for (int i = 0; i < 3; ++i) gui_.Frame();
    edit->Focus();
    gui_.Frame();
    const auto objects = Queued();
    ASSERT_GT(objects.size(), 400u);

    Pixels frames[2];
    uint64_t draws[2];
    auto* ogl = static_cast<Renderer::OGLRenderer*>(&gui_.Renderer());
    for (int inRuns = 0; inRuns < 2; ++inRuns) {
        SCOPED_TRACE(inRuns ? "in runs" : "one by one");
        if (inRuns)
            for (const auto& object : objects) gui_.Queue().AddScreenObject(object);
        gui_.Queue().SetScreenObjectBatching(inRuns == 1);
        const uint64_t before = ogl->GetDrawCallCount();
        gui_.Draw();
        draws[inRuns] = ogl->GetDrawCallCount() - before;
        frames[inRuns] = rt::ReadBackFrame(kW, kH);
    }
    gui_.Queue().SetScreenObjectBatching(true);

    EXPECT_TRUE(rt::SameFrames(frames[0], frames[1], kW));
    EXPECT_EQ(draws[0], objects.size());
    EXPECT_LE(draws[1], 40u) << "of " << objects.size() << " objects";
    // Both forms show: the back form's skin at (30, 30), the front's at (620, 420).
    for (const int at : {30 * kW + 30, 420 * kW + 620}) {
        const uint8_t* p = &frames[1][static_cast<std::size_t>(at) * 4];
        EXPECT_GT(p[0] + p[1] + p[2], 0) << at % kW << ", " << at / kW;
    }
}
