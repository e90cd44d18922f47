// The text breaker, the caret and the text edit: lines, visible lines,
// blinking, typing with repeat, scroll bars and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "Core_File.h"
#include "GuiTest.h"
#include "Gui_Button.h"
#include "Gui_Caret.h"
#include "Gui_Folders.h"
#include "Gui_Form.h"
#include "Gui_TextBreaker.h"
#include "Gui_TextEdit.h"
#include "Scratch.h"

using GUI::NRectangle;
using GUI::TextBreaker;
using GUI::TextEdit;

namespace {

constexpr float kTick = 1.0f / 64.0f;
constexpr int kVkA = 65, kVkB = 66;

std::vector<std::string> Lines(TextBreaker& breaker) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < breaker.GetLineCount(); ++i) lines.push_back(breaker.GetLine(i));
    return lines;
}

}  // namespace

TEST_F(GuiTest, TextBreaksAtLineFeedsOnly) {
    TextBreaker breaker;
    const struct {
        std::string text;
        std::vector<std::string> lines;
        std::string joined;
    } rows[] = {
        {"a\n\nb", {"a", "", "b"}, "a\n\nb"},         {"a\n", {"a", ""}, "a\n"}, {"x\r\ny", {"x", "y"}, "x\ny"},
        {"x\r\r\n\r\ny\r", {"x", "", "y"}, "x\n\ny"}, {"\n", {""}, ""},          {"", {}, ""},
        {"one line", {"one line"}, "one line"},
    };
    for (const auto& row : rows) {
        breaker.SetText(row.text);
        EXPECT_EQ(Lines(breaker), row.lines) << row.text;
        EXPECT_EQ(breaker.GetText(), row.joined) << row.text;
    }
    breaker.SetText("ab\ncdef");
    EXPECT_EQ(breaker.GetLine(2), "");
    EXPECT_EQ(breaker.GetLine(-1), "");
    EXPECT_EQ(breaker.GetWidestLine(), 32.0f);
    EXPECT_EQ(breaker.GetTotalHeight(), 32.0f);
    int32_t line = 0, column = 0;
    breaker.LocateCharacter(3, line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1);
    // A selection from the second character of line 0 to the second of line 1.
    breaker.SetTextRectangle(NRectangle(10, 100, 300, 200));
    breaker.SetSelection(1, 3);
    std::vector<NRectangle> rectangles;
    breaker.GetSelectionRectangles(rectangles);
    ASSERT_EQ(rectangles.size(), 2u);
    EXPECT_FALSE(NRectangle::NotEqual(rectangles[0], NRectangle(18, 284, 8, 16)));
    EXPECT_FALSE(NRectangle::NotEqual(rectangles[1], NRectangle(10, 268, 16, 16)));
}

TEST_F(GuiTest, OnlyTheLinesInsideTheClipRectangleAreQueued) {
    TextBreaker breaker;
    std::string text;
    for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\n";
    breaker.SetText(text);
    const struct {
        float scroll;  // how far the text is moved up
        int32_t first, end;
    } rows[] = {{0, 0, 14}, {40, 2, 16}, {47, 2, 16}, {48, 3, 17}, {700, 43, 51}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scroll);
        gui_.Queue().ClearScreenObjects();
        breaker.SetTextRectangle(NRectangle(0, 300 + row.scroll, 300, 200));
        breaker.SetClipRectangle(NRectangle(0, 300, 300, 200));
        breaker.Draw();
        int32_t first = 0, end = 0;
        breaker.GetVisibleLines(first, end);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(end, row.end);
        // Lines wholly inside the clip rectangle are queued, none outside the
        // visible range is; those cut by the clip edge lie in the range.
        for (int32_t i = 0; i < breaker.GetLineCount(); ++i) {
            const float bottom = 500 + row.scroll - 16.0f * static_cast<float>(i + 1);
            const bool inside = bottom >= 300 && bottom + 16 <= 500 && !breaker.GetLine(i).empty();
            const bool queued = IsQueued(breaker.GetRenderContext(i).Get());
            if (inside) {
                EXPECT_TRUE(queued) << i;
            }
            if (i < first || i >= end) {
                EXPECT_FALSE(queued) << i;
            }
        }
    }
}

TEST_F(GuiTest, SavedLinesComeBackAndMismatchedWidthsAreMeasuredAgain) {
    TextBreaker breaker;
    breaker.SetFont(Engine::BitmapFont::Get(GUI::GetFontPath("DefaultFont")));
    breaker.SetText("abc\nde\n\nfghij");
    breaker.SetCurrentLine(3);
    Core::MemoryFile out;
    breaker.Save(out);
    std::vector<uint8_t> bytes = out.Bytes();
    // The width count is the int32 before the four widths at the end.
    bytes[bytes.size() - 4 * 4 - 4] = 3;

    TextBreaker loaded;
    Core::MemoryFile in(bytes.data(), bytes.size() - 4);  // one width fewer
    loaded.Load(in);
    EXPECT_EQ(Lines(loaded), (std::vector<std::string>{"abc", "de", "", "fghij"}));
    EXPECT_EQ(loaded.GetLineWidth(3), 40.0f);
    EXPECT_EQ(loaded.GetWidestLine(), 40.0f);
    EXPECT_EQ(loaded.GetCurrentLine(), 3);
    loaded.Draw();

    // A stream cut short leaves no line and a current line of 0.
    Core::MemoryFile broken(out.GetData(), 40);
    TextBreaker empty;
    empty.Load(broken);
    EXPECT_EQ(empty.GetLineCount(), 0);
    EXPECT_EQ(empty.GetCurrentLine(), 0);
}

TEST_F(GuiTest, TheCaretBlinksEveryHalfSecondAndShowsWhileAKeyIsHeld) {
    Core::Ref<GUI::Caret> caret(new GUI::Caret());
    caret->SetPosition(Math::Vector2D(50, 50));
    caret->SetWidth(2);
    caret->SetHeight(16);
    std::vector<bool> shown;
    for (int i = 0; i < 8; ++i) {
        gui_.Queue().ClearScreenObjects();
        caret->Update(0.25f);
        shown.push_back(IsQueued(caret->GetRenderContext().Get()));
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true, false, false, true}));
    gui_.HoldKey(kVkA);
    gui_.Frame();
    for (int i = 0; i < 6; ++i) {
        caret->Update(0.25f);
        EXPECT_TRUE(caret->IsShown()) << i;
    }
    EXPECT_EQ(caret->GetRenderContext()->GetVertices()[2].x, 52.0f);
    EXPECT_EQ(caret->GetRenderContext()->GetVertices()[2].y, 66.0f);
}

namespace {

// A form with a 300 x 200 text edit at (118, 118): the form's first update
// focuses and selects it.
class TextEditTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        auto* form = new GUI::Form();
        form->SetControlSize(Math::Vector2D(500, 400));
        form->SetPosition(Math::Vector2D(100, 100));
        edit_ = new TextEdit();
        edit_->SetControlSize(Math::Vector2D(300, 200));
        edit_->SetPosition(Math::Vector2D(10, 10));
        form->AddControl(edit_);
        gui_.Hud().AddForm(form);
        gui_.MoveMouse(700, 550);
        gui_.Frame(kTick);
    }
    // One key: down for a frame, then up for a frame.
    void Type(int virtualKey) {
        gui_.HoldKey(virtualKey);
        gui_.Frame(kTick);
        gui_.HoldKey(virtualKey, false);
        gui_.Frame(kTick);
    }
    TextBreaker& Breaker() { return edit_->GetTextBreaker(); }

    TextEdit* edit_ = nullptr;
};

}  // namespace

TEST_F(TextEditTest, KeysAppendReturnAddsALineAndBackspaceRemoves) {
    ASSERT_TRUE(gui_.Hud().IsSelected(edit_));
    gui_.Frame(kTick);
    EXPECT_EQ(Lines(Breaker()), std::vector<std::string>{""}) << "a selected empty edit gets one line";
    const struct {
        int key;
        std::string text;
        int32_t current;
    } steps[] = {
        {kVkA, "a", 0},
        {kVkB, "ab", 0},
        {TestSupport::GuiHarness::kVkReturn, "ab\n", 1},
        {kVkA, "ab\na", 1},
        {TestSupport::GuiHarness::kVkBackspace, "ab\n", 1},
        {TestSupport::GuiHarness::kVkBackspace, "ab", 0},  // the empty line goes
        {TestSupport::GuiHarness::kVkBackspace, "a", 0},
        {TestSupport::GuiHarness::kVkBackspace, "", 0},
        {TestSupport::GuiHarness::kVkBackspace, "", 0},  // the only line goes, and comes back
    };
    for (const auto& step : steps) {
        Type(step.key);
        EXPECT_EQ(edit_->GetText(), step.text) << step.key;
        EXPECT_EQ(Breaker().GetCurrentLine(), step.current) << step.key;
    }
    EXPECT_EQ(Breaker().GetLineCount(), 1);

    // Return on a line that is not the last appends at the end and moves
    // the current line down by one.
    edit_->SetText("x\ny\nz");
    Breaker().SetCurrentLine(0);
    Type(TestSupport::GuiHarness::kVkReturn);
    Type(kVkA);
    EXPECT_EQ(edit_->GetText(), "x\nya\nz\n");

    // A text with fewer lines than the current index: typing goes to its last line.
    Breaker().SetCurrentLine(3);
    edit_->SetText("only");
    Type(kVkB);
    EXPECT_EQ(edit_->GetText(), "onlyb");
    Breaker().SetCurrentLine(7);
    Type(TestSupport::GuiHarness::kVkBackspace);
    EXPECT_EQ(edit_->GetText(), "only");
}

TEST_F(TextEditTest, AHeldKeyRepeatsAfterHalfASecondAndANewKeyRestartsTheWait) {
    gui_.HoldKey(kVkA);
    std::vector<int> growth;
    for (int frame = 1; frame <= 40; ++frame) {
        const std::size_t before = edit_->GetText().size();
        gui_.Frame(kTick);
        if (edit_->GetText().size() != before) growth.push_back(frame);
    }
    // The press, then 32 ticks (0.5 s) later, then every 2 ticks (> 0.03 s).
    EXPECT_EQ(growth, (std::vector<int>{1, 33, 35, 37, 39}));
    gui_.HoldKey(kVkB);  // a new key: typed at once, the wait starts again
    gui_.Frame(kTick);
    EXPECT_EQ(edit_->GetText(), "aaaaab");
    for (int i = 0; i < 31; ++i) gui_.Frame(kTick);
    EXPECT_EQ(edit_->GetText(), "aaaaab");
    gui_.Frame(kTick);
    EXPECT_EQ(edit_->GetText(), "aaaaaba") << "the lowest held key repeats";
}

TEST_F(TextEditTest, ScrollBarsTurnOnWhenTheTextOutgrowsTheView) {
    // The view is 300 - 16 wide and 200 - 16 high: 35 characters and 11
    // lines fit (8 and 16 pixels each).
    const struct {
        int characters, lines;
        bool horizontal, vertical;
        float maxX, maxY;
    } rows[] = {{35, 11, false, false, 0, 0},
                {36, 11, true, false, 4, 0},
                {35, 12, false, true, 0, 8},
                {40, 20, true, true, 36, 136}};
    for (const auto& row : rows) {
        std::string text;
        for (int i = 0; i < row.lines; ++i) text += std::string(static_cast<std::size_t>(row.characters), 'w') + "\n";
        text.pop_back();
        edit_->SetText(text);
        auto* h = edit_->GetHorizontalScrollBar().Get();
        auto* v = edit_->GetVerticalScrollBar().Get();
        EXPECT_EQ(h->GetOwnEnabled(), row.horizontal) << row.characters << "x" << row.lines;
        EXPECT_EQ(v->GetOwnEnabled(), row.vertical) << row.characters << "x" << row.lines;
        if (row.horizontal) {
            EXPECT_EQ(h->GetMaximum(), row.maxX);
        }
        if (row.vertical) {
            EXPECT_EQ(v->GetMaximum(), row.maxY);
        }
    }
    // The bars' places: vertical at (W - 17, 16), horizontal at (1, 1).
    EXPECT_TRUE(edit_->GetVerticalScrollBar()->GetPosition().IsEqual(Math::Vector2D(283, 16)));
    EXPECT_TRUE(edit_->GetHorizontalScrollBar()->GetPosition().IsEqual(Math::Vector2D(1, 1)));
    EXPECT_EQ(edit_->GetHorizontalScrollBar()->GetTabStop(), false);

    // A long line without scrolling: the caret stops short of the vertical bar.
    edit_->SetText(std::string(60, 'w'));
    Breaker().SetCurrentLine(0);
    edit_->GetHorizontalScrollBar()->SetValue(0);
    gui_.Frame(kTick);
    EXPECT_EQ(edit_->GetCaret()->GetPosition().x, 118 + 300 - 18);
}

TEST_F(TextEditTest, TheCurrentLineStaysInViewWhileTyping) {
    for (int i = 0; i < 30; ++i) Type(TestSupport::GuiHarness::kVkReturn);
    Type(kVkA);
    ASSERT_EQ(Breaker().GetCurrentLine(), 30);
    gui_.Frame(kTick);
    int32_t first = 0, end = 0;
    Breaker().GetVisibleLines(first, end);
    EXPECT_LE(first, 30);
    EXPECT_GT(end, 30);
    const NRectangle view = edit_->GetCaret()->GetClipRectangle();
    const Math::Vector2D caret = edit_->GetCaret()->GetPosition();
    EXPECT_GE(caret.y, view.y);
    EXPECT_LE(caret.y + 16, view.GetTop());
    EXPECT_TRUE(IsQueued(Breaker().GetRenderContext(30).Get()));
    // Back to the top line: the view follows.
    Breaker().SetCurrentLine(0);
    Type(kVkB);
    EXPECT_EQ(edit_->GetVerticalScrollBar()->GetValue(), 0.0f);
}

TEST_F(TextEditTest, FilesLoadWithoutCarriageReturnsAndBadFilesChangeNothing) {
    const std::string path = TestSupport::Scratch("gui-textedit-file.txt");
    ASSERT_TRUE(TestSupport::WriteFileAtomically(path, {'a', '\r', '\n', 'b', '\r', '\n'}));
    EXPECT_TRUE(edit_->SetTextFromFile(path));
    EXPECT_EQ(Lines(Breaker()), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_FALSE(edit_->SetTextFromFile(TestSupport::Scratch("gui-textedit-missing.txt")));
    EXPECT_EQ(edit_->GetText(), "a\nb\n");
    ASSERT_TRUE(TestSupport::WriteFileAtomically(path, std::vector<uint8_t>(TextEdit::kMaxFileBytes + 1, 'x')));
    EXPECT_FALSE(edit_->SetTextFromFile(path));
    EXPECT_EQ(edit_->GetText(), "a\nb\n");
    ASSERT_TRUE(TestSupport::WriteFileAtomically(path, std::vector<uint8_t>(TextEdit::kMaxFileBytes, 'y')));
    EXPECT_TRUE(edit_->SetTextFromFile(path));
    EXPECT_EQ(edit_->GetText().size(), TextEdit::kMaxFileBytes);
    gui_.Frame(kTick);
    gui_.Draw();
}

TEST_F(TextEditTest, AKeyPressedAndReleasedBetweenTwoFramesIsTypedOnce) {
    gui_.input.Tap(kVkA);
    gui_.Frame(kTick);
    EXPECT_EQ(edit_->GetText(), "a");
    gui_.input.Tap(kVkB);
    gui_.input.Tap(kVkB);
    gui_.Frame(kTick);
    gui_.Frame(kTick);
    gui_.Frame(kTick);
    EXPECT_EQ(edit_->GetText(), "ab") << "two taps within one frame count once";
}

namespace {

struct ClickCount {
    int clicks = 0;
    void OnClick(GUI::Control*) { ++clicks; }
};

}  // namespace

// Keys go to the control that has the focus: a text edit that loses it (by
// Tab, or to another form) stops taking keys, and the Tab that moves the
// focus is typed nowhere.
TEST_F(TextEditTest, KeysGoToTheControlThatHasTheFocus) {
    GUI::Control* form = edit_->GetParent();
    auto* button = new GUI::Button();
    button->SetControlSize(Math::Vector2D(60, 20));
    button->SetPosition(Math::Vector2D(400, 10));
    form->AddControl(button);
    ClickCount count;
    GUI::AddCallback(button->Click, &count, &ClickCount::OnClick);
    auto* other = new GUI::Form();
    other->SetControlSize(Math::Vector2D(150, 120));
    other->SetPosition(Math::Vector2D(620, 450));
    gui_.Hud().AddForm(other);
    gui_.Click(200, 200);  // on the text edit: its form is active again
    ASSERT_TRUE(edit_->GetFocused());
    ASSERT_TRUE(gui_.Hud().IsSelected(edit_));
    Type(kVkA);
    ASSERT_EQ(edit_->GetText(), "a");

    Type(TestSupport::GuiHarness::kVkTab);
    EXPECT_TRUE(button->GetFocused());
    EXPECT_FALSE(edit_->GetFocused());
    EXPECT_FALSE(gui_.Hud().IsSelected(edit_));
    Type(kVkB);
    Type(TestSupport::GuiHarness::kVkReturn);
    EXPECT_EQ(count.clicks, 1) << "Return clicks the focused button";
    EXPECT_EQ(edit_->GetText(), "a") << "no tab, no b and no new line in the edit";

    Type(TestSupport::GuiHarness::kVkTab);  // back to the edit
    EXPECT_TRUE(edit_->GetFocused());
    Type(kVkB);
    EXPECT_EQ(edit_->GetText(), "ab") << "the Tab that brought the focus is not typed";

    gui_.Click(695, 470);  // the other form takes the keyboard
    EXPECT_EQ(gui_.Hud().GetActiveForm(), other);
    Type(kVkA);
    EXPECT_EQ(edit_->GetText(), "ab");
    gui_.Click(200, 200);
    Type(kVkA);
    EXPECT_EQ(edit_->GetText(), "aba");
}

// A font whose glyph cells (16) are taller than its lines (12): the cells
// hang from each line's top, so the first line's glyphs lose only the view's
// one-pixel margin at the edit's top edge.
TEST_F(TextEditTest, GlyphCellsTallerThanTheLineStayInsideTheView) {
    std::vector<uint8_t> metrics = TestSupport::DefaultFontMetrics();
    metrics[28] = 12;  // header 6, the line height
    const std::string font = TestSupport::GuiResourcesFolder() + "/Fonts/TallCellFont/TallCellFont";
    ASSERT_TRUE(TestSupport::WriteFileAtomically(font + ".fbf", metrics));
    ASSERT_TRUE(TestSupport::WritePngAtomically(font + ".png", TestSupport::kFontCell * 10, TestSupport::kFontCell * 10,
                                                TestSupport::DefaultFontImage()));
    edit_->SetFont("TallCellFont");
    edit_->SetText("AB\nCD");
    gui_.Frame(kTick);
    const float top = edit_->GetAbsolutePosition().y + edit_->GetHeight();
    for (int32_t line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const auto& context = Breaker().GetRenderContext(line);
        ASSERT_TRUE(context);
        ASSERT_EQ(context->GetGlyphCount(), 2);
        float low = 1e9f, high = -1e9f;
        for (int k = 0; k < 8; ++k) {
            low = std::min(low, context->GetVertices()[k].y);
            high = std::max(high, context->GetVertices()[k].y);
        }
        const float lineTop = top - 12.0f * static_cast<float>(line);
        EXPECT_EQ(low, lineTop - 16.0f);
        EXPECT_EQ(high, line == 0 ? top - 1.0f : lineTop) << "the view starts one pixel under the edit's top";
    }
    gui_.Draw();
}

TEST_F(GuiTest, SelectionsAreBoundedToTheTextAlsoWhenLoaded) {
    // "abc" and "de": five characters.
    const struct {
        int32_t start, length;
        int32_t boundedStart, boundedLength;
        std::size_t rectangles;
    } rows[] = {
        {INT32_MAX - 1, 5, 5, 0, 0}, {INT32_MAX, INT32_MAX, 5, 0, 0}, {-7, 3, 0, 3, 1}, {1, -4, 1, 0, 0},
        {4, 100, 4, 1, 1},           {2, INT32_MAX, 2, 3, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + " " + std::to_string(row.length));
        TextBreaker breaker;
        breaker.SetText("abc\nde");
        breaker.SetSelection(row.start, row.length);
        std::vector<NRectangle> rectangles;
        breaker.GetSelectionRectangles(rectangles);
        EXPECT_EQ(rectangles.size(), row.rectangles);
        Core::MemoryFile saved;
        breaker.Save(saved);

        TextBreaker loaded;
        Core::MemoryFile in(saved.GetData(), saved.GetSize());
        loaded.Load(in);
        ASSERT_FALSE(in.HasFailed());
        loaded.GetSelectionRectangles(rectangles);
        EXPECT_EQ(rectangles.size(), row.rectangles);
        Core::MemoryFile again;
        loaded.Save(again);
        Core::MemoryFile fields(again.GetData(), 8);
        EXPECT_EQ(fields.ReadInt32(), row.boundedStart);
        EXPECT_EQ(fields.ReadInt32(), row.boundedLength);
    }
}

// A text of a million line feeds costs its strings and widths: only the
// drawn lines hold a render context.
TEST_F(GuiTest, OnlyTheDrawnLinesOfALongTextHoldRenderContexts) {
    TextBreaker breaker;
    const std::string text(TextEdit::kMaxFileBytes, '\n');
    {
        TestSupport::AllocationWatch watch;
        breaker.SetText(text);
        if (TestSupport::AllocationWatch::Available()) {
            EXPECT_LT(watch.Allocated(), 64u * TextEdit::kMaxFileBytes) << "at most 64 bytes a line";
        }
    }
    ASSERT_EQ(breaker.GetLineCount(), static_cast<int32_t>(TextEdit::kMaxFileBytes));
    auto contexts = [&breaker] {
        int32_t held = 0;
        for (int32_t i = 0; i < breaker.GetLineCount(); ++i) held += breaker.GetRenderContext(i) ? 1 : 0;
        return held;
    };
    EXPECT_EQ(contexts(), 0);
    for (float scroll : {0.0f, 4000.0f, 4008.0f, 1e6f}) {
        SCOPED_TRACE(scroll);
        breaker.SetTextRectangle(NRectangle(0, 300 + scroll, 300, 200));
        breaker.SetClipRectangle(NRectangle(0, 300, 300, 200));
        breaker.Draw();
        int32_t first = 0, end = 0;
        breaker.GetVisibleLines(first, end);
        EXPECT_EQ(contexts(), end - first);
        for (int32_t i = first; i < end; ++i) EXPECT_TRUE(breaker.GetRenderContext(i)) << i;
    }
    // Lines removed above the drawn ones move the drawn range with them.
    for (int i = 0; i < 100; ++i) breaker.RemoveLine(0);
    breaker.Draw();
    int32_t first = 0, end = 0;
    breaker.GetVisibleLines(first, end);
    EXPECT_EQ(contexts(), end - first);
}
