/*
 * Stores a multi-line text as parallel vectors of lines, measured widths and render contexts,
 * which every editing method and Load keep the same length, and derives the widest line and total
 * height from them. The colour, opacity, depth, font and rectangle setters only raise dirty_. Draw
 * then works out the visible range, drops the contexts of lines that left it, creates contexts for
 * lines that entered, and redraws the rest when dirty_ is set. RefreshLine writes a line's glyphs
 * into its context through the graphic element after PrepareGraphics loads clip, depth, opacity,
 * font and colour. Save and Load must keep the same field order.
 */
#include "Gui_TextBreaker.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Core_File.h"
#include "Core_String.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"

namespace GUI {

TextBreaker::TextBreaker()
    : textRectangle_(GetScreenRectangle()),
      clipRectangle_(GetScreenRectangle()),
      font_(Engine::BitmapFont::Get(GetFontPath(kDefaultFont))) {}

TextBreaker::~TextBreaker() {
    contexts_.clear();
    lines_.clear();
    font_.Reset();
}

// Uses the x of MeasureText; a line measured while there is no font gets width 0.
float TextBreaker::Measure(const std::string& text) const { return font_ ? font_->MeasureText(text).x : 0.0f; }

void TextBreaker::UpdateMetrics() {
    totalHeight_ = GetLineHeight() * static_cast<float>(lines_.size());
    // A full recount, needed after a line narrows or is removed; with no lines the widest width is
    // 0.
    widestLine_ = widths_.empty() ? 0.0f : *std::max_element(widths_.begin(), widths_.end());
}

void TextBreaker::AddLine(const std::string& line) {
    lines_.push_back(line);
    // The new context is null, so the line is drawn only after Draw gives it a context.
    contexts_.emplace_back();
    widths_.push_back(Measure(line));
    // Appending can only widen the text.
    widestLine_ = std::max(widestLine_, widths_.back());
    totalHeight_ = GetLineHeight() * static_cast<float>(lines_.size());
    RefreshLine(GetLineCount() - 1);
}

void TextBreaker::SetLine(int32_t index, const std::string& line) {
    if (index < 0 || index >= GetLineCount()) return;
    const auto i = static_cast<std::size_t>(index);
    lines_[i] = line;
    widths_[i] = Measure(line);
    // A full recount, since the changed line may have been the widest.
    UpdateMetrics();
    // Redraws the line at once if it currently has a context.
    RefreshLine(index);
}

void TextBreaker::RemoveLine(int32_t index) {
    if (index < 0 || index >= GetLineCount()) return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    lines_.erase(lines_.begin() + at);
    widths_.erase(widths_.begin() + at);
    contexts_.erase(contexts_.begin() + at);
    // The drawn range follows the lines that moved up.
    if (index < drawnEnd_) --drawnEnd_;
    if (index < drawnFirst_) --drawnFirst_;
    UpdateMetrics();
    // The lines below moved up: their contexts are refilled at the next Draw.
    dirty_ = true;
}

void TextBreaker::SetText(const std::string& text) {
    // joinedText_ caches the input; GetText rebuilds it from the lines.
    joinedText_ = text;
    widestLine_ = totalHeight_ = 0.0f;
    lines_.clear();
    widths_.clear();
    contexts_.clear();
    drawnFirst_ = drawnEnd_ = 0;
    // A split yields at most one line more than the number of "\n"s, so these reserves cover every
    // AddLine below.
    const std::size_t most = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    lines_.reserve(most);
    widths_.reserve(most);
    contexts_.reserve(most);
    // The text splits into runs without "\n" and the "\n"s between them. A
    // run is a line (its trailing "\r"s dropped); a line break makes an empty
    // line only when another follows it or it ends the text.
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        if (text[i] == '\n') {
            // So "a\n\nb" gives "a", "", "b", and "a\n" gives "a", "".
            if (i + 1 == size || text[i + 1] == '\n') AddLine(std::string());
            ++i;
            continue;
        }
        std::size_t end = text.find('\n', i);
        if (end == std::string::npos) end = size;
        std::size_t kept = end;
        while (kept > i && text[kept - 1] == '\r') --kept;
        AddLine(text.substr(i, kept - i));
        i = end;
    }
    UpdateMetrics();
}

const std::string& TextBreaker::GetText() {
    // Rebuilt on every call. The reference stays valid until the next GetText, SetText or Load
    // writes joinedText_. Lines "a", "", "b" give "a\n\nb".
    joinedText_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) joinedText_ += '\n';
        joinedText_ += lines_[i];
    }
    return joinedText_;
}

const std::string& TextBreaker::GetLine(int32_t index) const {
    // The fallback is emptyString_, which Load clears after reading it, so the fallback stays
    // empty.
    return index >= 0 && index < GetLineCount() ? lines_[static_cast<std::size_t>(index)] : emptyString_;
}

float TextBreaker::GetLineWidth(int32_t index) const {
    return index >= 0 && index < GetLineCount() ? widths_[static_cast<std::size_t>(index)] : 0.0f;
}

// The upper bound never drops below 0, as std::clamp needs its low bound no higher than its high;
// with no lines the current line becomes 0.
void TextBreaker::ClampCurrentLine() { currentLine_ = std::clamp(currentLine_, 0, std::max(GetLineCount() - 1, 0)); }

void TextBreaker::SetColor(const Renderer::Color& color) {
    // Compared before storing, so setting an equal value leaves dirty_ as it was.
    Changed(color != color_);
    color_ = color;
}

void TextBreaker::SetOpacity(float opacity) {
    Changed(opacity != opacity_);
    opacity_ = opacity;
}

void TextBreaker::SetDepth(float depth) {
    Changed(depth != depth_);
    depth_ = depth;
}

void TextBreaker::SetFont(Core::Ref<Engine::BitmapFont> font) {
    Changed(font != font_);
    font_ = font;
}

void TextBreaker::SetTextRectangle(const NRectangle& rectangle) {
    Changed(NRectangle::NotEqual(rectangle, textRectangle_));
    textRectangle_ = rectangle;
}

void TextBreaker::SetClipRectangle(const NRectangle& rectangle) {
    Changed(NRectangle::NotEqual(rectangle, clipRectangle_));
    clipRectangle_ = rectangle;
}

void TextBreaker::LocateCharacter(int32_t index, int32_t& line, int32_t& column) const {
    int32_t before = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto length = static_cast<int32_t>(lines_[i].size());
        if (index < before + length) {
            line = static_cast<int32_t>(i);
            column = index - before;
            return;
        }
        before += length;
    }
    column = index - before;
}

void TextBreaker::BoundSelection(int32_t& start, int32_t& length) const {
    // Counting in 64 bits and capping at INT32_MAX keeps the sums from overflowing and the results
    // inside int32_t. For 4 characters, start -5 and length 10 give 0 and 4; start 3 and length 10
    // give 3 and 1.
    int64_t characters = 0;
    for (const std::string& line : lines_) characters += static_cast<int64_t>(line.size());
    characters = std::min<int64_t>(characters, INT32_MAX);
    const int64_t first = std::clamp<int64_t>(selectionStart_, 0, characters);
    const int64_t count = std::clamp<int64_t>(selectionLength_, 0, characters - first);
    start = static_cast<int32_t>(first);
    length = static_cast<int32_t>(count);
}

void TextBreaker::GetSelectionRectangles(std::vector<NRectangle>& out) const {
    out.clear();
    int32_t start = 0, length = 0;
    BoundSelection(start, length);
    if (length <= 0) return;
    int32_t firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
    LocateCharacter(start, firstLine, firstColumn);
    // The bounded selection ends inside the text, so both lookups find a line.
    LocateCharacter(start + length - 1, lastLine, lastColumn);
    const float h = GetLineHeight();
    const float top = textRectangle_.GetTop();
    const float x = textRectangle_.x;
    // The lower edge of a line's span; a rectangle of height h placed there covers the whole row.
    auto rowY = [&](int32_t line) { return top - static_cast<float>(line + 1) * h; };
    auto prefix = [&](int32_t line, int32_t count) {
        return Measure(Core::Substring(GetLine(line), 0, static_cast<std::size_t>(std::max(count, 0))));
    };
    const std::string& first = GetLine(firstLine);
    // With lines "ab" and "cd", start 1 and length 2, the first rectangle starts after "a" and is
    // as wide as "b", and the last covers "c" from x.
    if (firstLine == lastLine) {
        const std::string chosen = Core::Substring(first, static_cast<std::size_t>(std::max(firstColumn, 0)),
                                                   static_cast<std::size_t>(std::max(lastColumn - firstColumn + 1, 0)));
        out.emplace_back(x + prefix(firstLine, firstColumn), rowY(firstLine), Measure(chosen), h);
        return;
    }
    out.emplace_back(x + prefix(firstLine, firstColumn), rowY(firstLine),
                     Measure(Core::SubstringFrom(first, static_cast<std::size_t>(std::max(firstColumn, 0)))), h);
    // Lines strictly between the first and last are covered at their full measured width.
    for (int32_t line = firstLine + 1; line < lastLine; ++line) out.emplace_back(x, rowY(line), GetLineWidth(line), h);
    out.emplace_back(x, rowY(lastLine), prefix(lastLine, lastColumn + 1), h);
}

void TextBreaker::PrepareGraphics() const {
    GraphicElement* graphics = GetGraphicElement();
    // Without a graphic element no drawing state is set.
    if (!graphics) return;
    graphics->Begin(clipRectangle_, depth_, opacity_);
    graphics->SetFont(font_);
    graphics->SetColor(color_);
}

float TextBreaker::GetLineBottom(int32_t index) const {
    // Line i spans one line height down from top - i * h. A glyph cell (the
    // quad of every character) taller than the line would reach above that
    // top if it stood on the line's bottom: it hangs from the top instead.
    const float h = GetLineHeight();
    const float cell = font_ ? static_cast<float>(font_->GetCellSize()) : 0.0f;
    return textRectangle_.GetTop() - static_cast<float>(index) * h - std::max(h, cell);
}

void TextBreaker::RefreshLine(int32_t index) {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics || index < 0 || index >= GetLineCount()) return;
    const auto i = static_cast<std::size_t>(index);
    if (!contexts_[i]) return;  // not drawn: Draw fills it when it comes into view
    // Each refresh reloads the drawing state, so the glyphs use the current clip, depth, opacity,
    // font and colour.
    PrepareGraphics();
    graphics->DrawText(*contexts_[i], textRectangle_.x, GetLineBottom(index), lines_[i], font_.Get());
}

void TextBreaker::GetVisibleLines(int32_t& first, int32_t& end) const {
    first = end = 0;
    const double h = GetLineHeight();
    // Also rejects a NaN height, so without a font no line is visible.
    if (!(h > 0.0)) return;
    const double count = static_cast<double>(lines_.size());
    // Skips lines whose span lies wholly above the clip top: with text top 200, clip top 150 and h
    // 16, f is 3.
    double f = std::floor((static_cast<double>(textRectangle_.GetTop()) - clipRectangle_.GetTop()) / h);
    // Negative and NaN results both become 0.
    if (!(f > 0.0)) f = 0.0;
    f = std::min(f, count);
    // The text rectangle's height in lines, rounded up, plus one line. Height 100 with h 16 and f
    // 3 gives 3 + 7 + 1 = 11, then capped at the line count.
    double e = f + std::ceil(static_cast<double>(textRectangle_.height) / h) + 1.0;
    if (!(e > f)) e = f;
    e = std::min(e, count);
    // Capping at the count before converting keeps both values inside int32_t.
    first = static_cast<int32_t>(f);
    end = static_cast<int32_t>(e);
}

void TextBreaker::Draw() {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics) return;
    PrepareGraphics();
    int32_t first = 0, end = 0;
    // The new range. In the loop below, lines of the last range that fall outside it release their
    // contexts, and the old range is cut to the current line count since lines may have been
    // removed.
    GetVisibleLines(first, end);
    // Only the drawn lines keep a render context: a text of many lines costs
    // its strings and widths, not a context per line.
    for (int32_t i = std::max(drawnFirst_, 0); i < std::min(drawnEnd_, GetLineCount()); ++i)
        if (i < first || i >= end) contexts_[static_cast<std::size_t>(i)].Reset();
    drawnFirst_ = first;
    drawnEnd_ = end;
    for (int32_t i = first; i < end; ++i) {
        Core::Ref<Engine::StringRenderContext>& context = contexts_[static_cast<std::size_t>(i)];
        // A new context must be stored before RefreshLine, which ignores a line without one.
        // Existing contexts are redrawn only when a setter, RemoveLine or Load raised dirty_.
        if (!context) {
            context = new (CORE_HERE) Engine::StringRenderContext();
            RefreshLine(i);
        } else if (dirty_) {
            RefreshLine(i);
        }
    }
    // Lines outside the range lose their contexts, so when they come back they get new ones and
    // are drawn fresh.
    dirty_ = false;
    for (int32_t i = first; i < end; ++i) graphics->QueueText(contexts_[static_cast<std::size_t>(i)]);
}

// The field order must match Load exactly; the line count is written twice, the second time as the
// render-context count.
void TextBreaker::Save(Core::File& file) {
    file.WriteInt32(selectionStart_);
    file.WriteInt32(selectionLength_);
    file.WriteInt32(currentLine_);
    for (float v : {color_.r, color_.g, color_.b, color_.a}) file.WriteFloat(v);
    Core::WriteString(file, joinedText_);
    Core::WriteString(file, emptyString_);
    textRectangle_.Write(file);
    clipRectangle_.Write(file);
    for (float v : {opacity_, depth_, widestLine_, totalHeight_}) file.WriteFloat(v);
    file.WriteInt32(GetLineCount());
    for (const std::string& line : lines_) Core::WriteString(file, line);
    file.WriteInt32(GetLineCount());  // the render-context count: one per line
    file.WriteInt32(static_cast<int32_t>(widths_.size()));
    for (float width : widths_) file.WriteFloat(width);
}

void TextBreaker::Load(Core::File& file) {
    selectionStart_ = file.ReadInt32();
    selectionLength_ = file.ReadInt32();
    currentLine_ = file.ReadInt32();
    for (float* v : {&color_.r, &color_.g, &color_.b, &color_.a}) *v = file.ReadFloat();
    Core::ReadString(file, joinedText_);
    Core::ReadString(file, emptyString_);
    emptyString_.clear();
    textRectangle_.Read(file);
    clipRectangle_.Read(file);
    for (float* v : {&opacity_, &depth_, &widestLine_, &totalHeight_}) *v = file.ReadFloat();
    lines_.clear();
    int32_t count = 0;
    // The lines are read only when ReadCount succeeds; otherwise the text stays empty.
    if (file.ReadCount(count, 4)) {
        lines_.resize(static_cast<std::size_t>(count));
        for (std::string& line : lines_) Core::ReadString(file, line);
    }
    file.ReadInt32();  // the render-context count: one context is made per line
    int32_t widthCount = 0;
    std::vector<float> widths;
    if (file.ReadCount(widthCount, 4)) {
        widths.resize(static_cast<std::size_t>(widthCount));
        for (float& width : widths) width = file.ReadFloat();
    }
    // A failed read drops all lines, so the vectors are rebuilt for an empty text.
    if (file.HasFailed()) lines_.clear();
    // Every context starts null, and the next Draw creates the visible ones.
    contexts_.assign(lines_.size(), Core::Ref<Engine::StringRenderContext>());
    drawnFirst_ = drawnEnd_ = 0;
    int32_t start = 0, length = 0;
    // The saved selection may not fit the loaded text, so it is bounded now.
    BoundSelection(start, length);
    selectionStart_ = start;
    selectionLength_ = length;
    // Widths that do not match the lines are measured again.
    if (widths.size() != lines_.size()) {
        widths.clear();
        // Remeasuring uses the font set before Load.
        for (const std::string& line : lines_) widths.push_back(Measure(line));
    }
    widths_.swap(widths);
    // The widest line and total height come from the widths and the font, replacing the saved
    // values.
    UpdateMetrics();
    ClampCurrentLine();
    dirty_ = true;
}

}  // namespace GUI
