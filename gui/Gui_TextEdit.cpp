/*
 * Implements an editable multi-line text box: a TextBreaker holds the lines, and two ScrollBar
 * children scroll them. A Caret and a skin image belong to the box. Each Update, while the HUD
 * selects this control, handles a key through HandleKey, then refreshes the bars, scrolls to the
 * caret and places it. Draw stacks the skin at the update order, the selection at +0.1 and the
 * text at +0.2, and Update puts the caret at +0.3. TextAreaLayout turns the bar values into the
 * text's offset and runs on layout changes and every Draw. Save and LoadRecord share one field
 * order.
 */
#include "Gui_TextEdit.h"

#include <algorithm>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Gui_HUD.h"
#include "Internal_Keyboard.h"

namespace GUI {

// Registers a factory under "GUI::TextEdit", so the class can be created by that name.
CORE_REGISTER_CLASS("GUI::TextEdit", [] { return new (CORE_HERE) TextEdit(); })

namespace {

constexpr int32_t kKeyBackspace = 6;
const Renderer::Color kSelectionColor(0.0f, 0.0f, 1.0f, 1.0f);

}  // namespace

TextEdit::TextEdit() : Control(Math::Vector2D(), Math::Vector2D(64.0f, 64.0f)) {
    // While the HUD is loading, the parts stay null, and LoadRecord reads the caret, bars and skin
    // from the file instead.
    if (IsHUDLoading()) return;
    horizontal_ = new (CORE_HERE) ScrollBar(ScrollBar::Horizontal);
    vertical_ = new (CORE_HERE) ScrollBar(ScrollBar::Vertical);
    caret_ = new (CORE_HERE) Caret();
    fontName_ = kDefaultFont;
    font_ = LoadFontByName(fontName_);
    // The breaker needs the font before SizeCaret, which takes the caret height from the breaker's
    // line height.
    breaker_.SetFont(font_);
    repeatTimer_ = holdTimer_ = 0.0f;
    recordedWidth_ = width_;
    recordedHeight_ = height_;
    PlaceBars();
    for (ScrollBar* bar : {horizontal_.Get(), vertical_.Get()}) {
        bar->SetVisible(false);
        AddControl(bar);
    }
    // TextAreaLayout reserves room for a bar only while it is visible, so the bars are shown
    // before the layout.
    ShowBars();
    SizeCaret();
    skin_ = new (CORE_HERE) GuiImage(GetSkinPath(kDefaultTextEditSkin), GetControlSize());
    cursor_ = MakeGuiCursor(kEditCursor);
    TextAreaLayout();
    UpdateScrollBars();
}

TextEdit::~TextEdit() {
    skin_.Reset();
    vertical_.Reset();
    horizontal_.Reset();
    caret_.Reset();
}

void TextEdit::PushToScript(lua_State* state) { PushAs(state, "TextEdit"); }

void TextEdit::ShowBars() {
    if (horizontal_) horizontal_->SetVisible(true);
    if (vertical_) vertical_->SetVisible(true);
}

void TextEdit::PlaceBars() {
    if (vertical_) {
        // The vertical bar sits 17 in from the right edge and the horizontal one at (1, 1), each
        // 18 shorter than the control's side.
        vertical_->SetPosition(width_ - 17.0f, kBarThickness);
        vertical_->SetControlSize(Math::Vector2D(kBarThickness, height_ - 18.0f));
    }
    if (horizontal_) {
        horizontal_->SetPosition(1.0f, 1.0f);
        horizontal_->SetControlSize(Math::Vector2D(width_ - 18.0f, kBarThickness));
    }
}

void TextEdit::SizeCaret() {
    if (!caret_) return;
    caret_->SetHeight(breaker_.GetLineHeight());
    caret_->SetWidth(kCaretWidth);
}

// A null or disabled bar scrolls nothing, so text that fits is never offset by a leftover value.
float TextEdit::ValueOf(const ScrollBar* bar) { return bar && bar->GetEnabled() ? bar->GetValue() : 0.0f; }

// ---------------------------------------------------------------- text

void TextEdit::SetText(const std::string& text) {
    breaker_.SetText(text);
    // An index still inside the new text is kept.
    breaker_.ClampCurrentLine();
    ShowBars();
    TextAreaLayout();
    UpdateScrollBars();
}

const std::string& TextEdit::GetText() { return breaker_.GetText(); }

bool TextEdit::SetTextFromFile(const std::string& path) {
    Core::DiskFile file(path, Core::DiskFile::ReadMode);
    if (file.Failed()) return false;
    const std::size_t size = file.BytesLeft();
    // Files over kMaxFileBytes are refused. The bytes go in unchanged, so "\r\n" endings become
    // plain lines through the breaker's "\r" trimming.
    if (size > kMaxFileBytes) return false;
    std::string text(size, '\0');
    // A failed read returns false and leaves the text as it was.
    if (size > 0 && !file.Read(&text[0], size)) return false;
    SetText(text);
    return true;
}

void TextEdit::RebuildText() {
    // Applies the current font_ to the breaker, then redoes the caret, bars and layout, which
    // depend on its line height.
    breaker_.SetFont(font_);
    SizeCaret();
    ShowBars();
    TextAreaLayout();
    UpdateScrollBars();
}

void TextEdit::ReloadSkin() {
    // Only the image is replaced; Draw sets its position, colour, size, depth and opacity every
    // frame.
    if (skin_) skin_ = skin_->CloneWithSkin(GetSkinPath(skinName_));
}

// ---------------------------------------------------------------- layout

void TextEdit::OnSizeChanged() {
    recordedWidth_ = width_;
    recordedHeight_ = height_;
    PlaceBars();
    ShowBars();
    SizeCaret();
    if (skin_) skin_->SetSize(GetControlSize());
    Control::OnSizeChanged();
}

void TextEdit::TextAreaLayout() {
    const Math::Vector2D a = GetAbsolutePosition();
    // Room for a bar is taken only while that bar is visible.
    const float barWidth = vertical_ && vertical_->GetVisible() ? kBarThickness : 0.0f;
    const float barHeight = horizontal_ && horizontal_->GetVisible() ? kBarThickness : 0.0f;
    const float hv = ValueOf(horizontal_.Get());
    const float vv = ValueOf(vertical_.Get());
    // Scrolling shifts the text by minus the horizontal value in x and plus the vertical value in
    // y; for example, at x 100 with horizontal value 30 the text starts at 71.
    breaker_.SetTextRectangle(
        NRectangle(a.x - hv + 1.0f, a.y + barHeight + vv, width_ - barWidth, height_ - barHeight));
    // The area beside the bars, cut to the parent's clip; both the text and the caret are clipped
    // to it.
    const NRectangle view(a.x, a.y + barHeight - 1.0f, width_ - barWidth, height_ - barHeight);
    NRectangle clip;
    NRectangle::Intersect(clip, view, GetParentClipRectangle());
    breaker_.SetClipRectangle(clip);
    if (caret_) caret_->SetClipRectangle(clip);
}

void TextEdit::UpdateScrollBars() {
    if (!horizontal_ || !vertical_) return;
    // A bar scrolls only the overflow. A widest line of 300 against a width minus kBarThickness of
    // 180 enables the horizontal bar with maximum 120; text that fits disables the bar, which
    // ValueOf reads as 0.
    const float dx = breaker_.GetWidestLine() - (width_ - kBarThickness);
    const float dy = breaker_.GetTotalHeight() - (height_ - kBarThickness);
    horizontal_->SetEnabled(dx > 0.0f);
    if (dx > 0.0f) horizontal_->SetMaximum(dx);
    vertical_->SetEnabled(dy > 0.0f);
    if (dy > 0.0f) vertical_->SetMaximum(dy);
    horizontal_->SetWidth(width_ - 17.0f);
    vertical_->SetPosition(width_ - 17.0f, kBarThickness);
    vertical_->SetHeight(height_ - 17.0f);
}

void TextEdit::ScrollToCaret() {
    if (!horizontal_ || !vertical_ || !caret_) return;
    // Horizontally: the caret's offset in its line against the visible range.
    const float w = breaker_.GetLineWidth(breaker_.GetCurrentLine());
    const float hv = horizontal_->GetValue();
    const float viewWidth = caret_->GetClipRectangle().width;
    const float c = (width_ - kBarThickness) / 2.0f;
    // Line width 500, value 0, view 180, c 90: the value becomes 500 - 180 + 90 = 410, putting the
    // line's end 90 into the view, its middle.
    if (w < hv || w > hv + viewWidth) {
        horizontal_->SetValue(w < hv ? w - c : w - viewWidth + c);
        // FireValueChanged lets the bar's handlers hear of the scroll.
        horizontal_->FireValueChanged();
    }
    // Vertically: the current line's extent, measured down from the text's
    // top, against the visible range; the line comes to the middle of the
    // view, or as near as keeps it whole in view.
    const float h = breaker_.GetLineHeight();
    const float top = static_cast<float>(breaker_.GetCurrentLine()) * h;
    const float bottom = top + h;
    const float vv = vertical_->GetValue();
    const float viewHeight = caret_->GetClipRectangle().height;
    const float margin = std::clamp((height_ - kBarThickness) / 2.0f, 0.0f, std::max(viewHeight - h, 0.0f));
    if (top < vv || bottom > vv + viewHeight) {
        vertical_->SetValue(top < vv ? top - margin : bottom - viewHeight + margin);
        vertical_->FireValueChanged();
    }
}

void TextEdit::PlaceCaret() {
    if (!caret_) return;
    const Math::Vector2D a = GetAbsolutePosition();
    const int32_t line = breaker_.GetCurrentLine();
    const float h = breaker_.GetLineHeight();
    // The caret stands at the end of the current line, where typing appends, shifted by the
    // horizontal scroll.
    float x = a.x + breaker_.GetLineWidth(line) - ValueOf(horizontal_.Get());
    // The lower edge of the current line's row, raised by the vertical scroll.
    const float y = a.y + height_ - static_cast<float>(line + 1) * h + ValueOf(vertical_.Get());
    // Past the vertical bar the caret is pinned 18 in from the right edge.
    if (x >= a.x + width_ - kBarThickness) x = a.x + width_ - 18.0f;
    caret_->SetPosition(Math::Vector2D(x, y));
}

void TextEdit::UpdatePosition() {
    TextAreaLayout();
    for (std::size_t i = 0; i < children_.size(); ++i) Core::Ref<Control>(children_[i])->UpdatePosition();
}

// ---------------------------------------------------------------- focus and typing

void TextEdit::HandleKey(int32_t key) {
    // A removal can leave the current line past the end; clamping first brings it back within 0 to
    // count - 1.
    breaker_.ClampCurrentLine();
    const int32_t current = breaker_.GetCurrentLine();
    // Return adds an empty line after the last one and moves the current line down one.
    if (key == Input::KeyReturn) {
        breaker_.AddLine(std::string());
        breaker_.SetCurrentLine(current + 1);
        breaker_.ClampCurrentLine();
        return;
    }
    // Backspace deletes the last character of the current line; on an empty line it removes the
    // line and moves up, staying at 0 for the first line.
    if (key == kKeyBackspace) {
        std::string line = breaker_.GetLine(current);
        if (!line.empty()) {
            line.pop_back();
            breaker_.SetLine(current, line);
        } else {
            breaker_.RemoveLine(current);
            if (current != 0) breaker_.SetCurrentLine(current - 1);
        }
        return;
    }
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    // With no keyboard, or a key that maps to no character (0), nothing is typed; any other
    // character is appended to the current line.
    const uint8_t character = keyboard ? keyboard->GetKeyAsChar(key) : 0;
    if (character == 0) return;
    breaker_.SetLine(current, breaker_.GetLine(current) + static_cast<char>(character));
}

void TextEdit::Update(float dt) {
    HUD* hud = HUD::GetInstance();
    if (!hud || !hud->IsSelected(this)) return;
    repeatTimer_ += dt;
    holdTimer_ += dt;
    // A text that Backspace emptied, or that was never set, gets one empty line, so typing always
    // has a line to edit.
    if (breaker_.GetLineCount() == 0) {
        breaker_.AddLine(std::string());
        breaker_.SetCurrentLine(0);
        UpdateScrollBars();
        ScrollToCaret();
    }
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    int32_t key = 0;
    // A fresh press not taken by the HUD is handled once and restarts both timers.
    if (keyboard && keyboard->GetTriggered(key) && !hud->IsKeyTaken(key)) {
        HandleKey(key);
        UpdateScrollBars();
        ScrollToCaret();
        repeatTimer_ = holdTimer_ = 0.0f;
    } else if (holdTimer_ >= kRepeatDelay && repeatTimer_ > kRepeatPeriod) {
        if (keyboard && keyboard->GetPressed(key)) {
            HandleKey(key);
            UpdateScrollBars();
            ScrollToCaret();
        }
        repeatTimer_ = 0.0f;
    }
    PlaceCaret();
    if (caret_) {
        // Above the text (+0.2) and the selection (+0.1) drawn at the same update order.
        caret_->SetDepth(updateOrder_ + 0.3f);
        caret_->SetOpacity(GetOpacity());
        caret_->Update(dt);
    }
}

// ---------------------------------------------------------------- drawing

void TextEdit::Draw(float) {
    if (!GetVisible()) return;
    const float opacity = GetOpacity();
    const float depth = updateOrder_;
    for (ScrollBar* bar : {horizontal_.Get(), vertical_.Get()})
        if (bar) bar->SetOpacity(opacity);
    const Math::Vector2D a = GetAbsolutePosition();
    const NRectangle area(a.x, a.y, width_, height_);
    GraphicElement* graphics = GetGraphicElement();
    if (graphics) graphics->Begin(area, depth, opacity);
    if (skin_) {
        skin_->SetPosition(a);
        skin_->SetColor(modulationColor_);
        skin_->SetSize(GetControlSize());
        skin_->SetDepth(depth);
        skin_->SetOpacity(opacity);
        NRectangle clip;
        // The skin is clipped to the part of the control inside its parent's clip.
        NRectangle::Intersect(clip, GetParentClipRectangle(), area);
        skin_->Draw(clip);
    }
    std::vector<NRectangle> selection;
    breaker_.GetSelectionRectangles(selection);
    if (graphics && !selection.empty()) {
        // The selection fills go above the skin and below the text.
        graphics->Begin(area, depth + 0.1f, opacity);
        graphics->SetColor(kSelectionColor);
        for (const NRectangle& r : selection) graphics->FillRectangle(r);
    }
    // Laid out every frame so scroll changes move the text; the breaker's setters raise its redraw
    // flag only when a value differs.
    TextAreaLayout();
    breaker_.SetDepth(depth + 0.2f);
    breaker_.SetOpacity(opacity);
    breaker_.SetColor(textModulationColor_);
    breaker_.Draw();
}

// ---------------------------------------------------------------- persistence

void TextEdit::Save(Core::File& file) {
    // LoadRecord reads these fields back in this same order.
    Control::Save(file);
    breaker_.Save(file);
    for (float v : {repeatTimer_, holdTimer_, recordedWidth_, recordedHeight_}) file.WriteFloat(v);
    file.WriteObject(caret_.Get());
    file.WriteInt32(reserved_);
    file.WriteObject(horizontal_.Get());
    file.WriteObject(vertical_.Get());
    file.WriteObject(skin_.Get());
}

void TextEdit::CutLoadedReferences(bool inTree) {
    Control::CutLoadedReferences(inTree);
    // Loaded bars that are not among this control's children are dropped.
    for (Core::Ref<ScrollBar>* bar : {&horizontal_, &vertical_})
        if (*bar && !IsChild(bar->Get())) bar->Reset();
}

void TextEdit::LoadRecord(Core::File& file) {
    Control::LoadRecord(file);
    // The breaker gets font_ before its Load, which remeasures widths with the breaker's font when
    // the saved widths do not match the lines.
    breaker_.SetFont(font_);
    breaker_.Load(file);
    for (float* v : {&repeatTimer_, &holdTimer_, &recordedWidth_, &recordedHeight_}) *v = file.ReadFloat();
    Core::ReadCountedReference(file, caret_);
    reserved_ = file.ReadInt32();
    Core::ReadCountedReference(file, horizontal_);
    Core::ReadCountedReference(file, vertical_);
    Core::ReadCountedReference(file, skin_);
}

}  // namespace GUI
