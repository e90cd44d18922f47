#pragma once
// GUI::TextBreaker: a multi-line text as one line per "\n" (a trailing "\r"
// dropped), each line with its measured width. Line i spans one line height
// down from (text x, text top - i * line height), its glyph cells standing on
// its bottom (hanging from its top when the font's cell is taller than its
// line); only the lines inside the clip rectangle are drawn, and only they
// keep a string render context. No word wrap: a long line runs past the text
// rectangle. Also gives the highlight rectangles of a character selection,
// which is bounded to the text.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Engine_BitmapFont.h"
#include "Engine_StringRenderContext.h"
#include "Gui_Rectangle.h"
#include "Renderer_Color.h"

namespace Core {
class File;
}

namespace GUI {

class TextBreaker {
public:
    // Empty, with the "DefaultFont" and rectangles covering the screen.
    TextBreaker();
    ~TextBreaker();
    TextBreaker(const TextBreaker&) = delete;
    TextBreaker& operator=(const TextBreaker&) = delete;

    void AddLine(const std::string& line);
    // Indices out of range are ignored.
    void SetLine(int32_t index, const std::string& line);
    void RemoveLine(int32_t index);
    // Splits the text into lines.
    void SetText(const std::string& text);
    // The lines joined with "\n" ("" without lines).
    const std::string& GetText();
    int32_t GetLineCount() const { return static_cast<int32_t>(lines_.size()); }
    // The empty string for an index out of range.
    const std::string& GetLine(int32_t index) const;
    float GetLineWidth(int32_t index) const;
    int32_t GetCurrentLine() const { return currentLine_; }
    void SetCurrentLine(int32_t line) { currentLine_ = line; }
    // Brings the current line into 0 .. count - 1 (0 without lines).
    void ClampCurrentLine();

    // Each marks the lines for a refresh only when the value changes.
    void SetColor(const Renderer::Color& color);
    void SetOpacity(float opacity);
    void SetDepth(float depth);
    void SetFont(Core::Ref<Engine::BitmapFont> font);
    void SetTextRectangle(const NRectangle& rectangle);
    void SetClipRectangle(const NRectangle& rectangle);
    Core::Ref<Engine::BitmapFont> GetFont() const { return font_; }
    const NRectangle& GetTextRectangle() const { return textRectangle_; }
    const NRectangle& GetClipRectangle() const { return clipRectangle_; }
    float GetWidestLine() const { return widestLine_; }
    float GetTotalHeight() const { return totalHeight_; }
    float GetLineHeight() const { return font_ ? font_->GetLineHeight() : 0.0f; }

    // Bounded to the text where it is used (and on Load).
    void SetSelection(int32_t start, int32_t length) {
        selectionStart_ = start;
        selectionLength_ = length;
    }
    // The line holding the character (counting the lines' characters only)
    // and its column; past the end the line stays `line`'s initial value.
    void LocateCharacter(int32_t index, int32_t& line, int32_t& column) const;
    // One rectangle per selected line (none without a selection).
    void GetSelectionRectangles(std::vector<NRectangle>& out) const;

    // Queues the lines inside the clip rectangle.
    void Draw();
    // The lines the next Draw submits: [first, end).
    void GetVisibleLines(int32_t& first, int32_t& end) const;
    // Null for a line that is not drawn.
    const Core::Ref<Engine::StringRenderContext>& GetRenderContext(int32_t index) const {
        return contexts_[static_cast<std::size_t>(index)];
    }
    // The y of line i's glyph cells' lower edge.
    float GetLineBottom(int32_t index) const;

    // The font is not saved: the owner sets it before loading.
    void Save(Core::File& file);
    void Load(Core::File& file);

private:
    void UpdateMetrics();
    void RefreshLine(int32_t index);
    void PrepareGraphics() const;
    float Measure(const std::string& text) const;
    void Changed(bool changed) { dirty_ = dirty_ || changed; }
    // The selection within 0 .. the text's character count.
    void BoundSelection(int32_t& start, int32_t& length) const;

    int32_t selectionStart_ = 0;
    int32_t selectionLength_ = 0;
    int32_t currentLine_ = 0;
    Renderer::Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    std::string joinedText_;
    std::string emptyString_;
    NRectangle textRectangle_;
    NRectangle clipRectangle_;
    Core::Ref<Engine::BitmapFont> font_;
    float opacity_ = 1.0f;
    float depth_ = 0.0f;
    float widestLine_ = 0.0f;
    float totalHeight_ = 0.0f;
    std::vector<std::string> lines_;
    std::vector<Core::Ref<Engine::StringRenderContext>> contexts_;  // null while not drawn
    std::vector<float> widths_;
    bool dirty_ = true;
    // The lines the last Draw submitted: [first, end).
    int32_t drawnFirst_ = 0;
    int32_t drawnEnd_ = 0;
};

}  // namespace GUI
