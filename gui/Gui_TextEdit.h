#pragma once
// GUI::TextEdit: a multi-line text box. Its text breaker holds the lines, a
// horizontal and a vertical scroll bar (children, 16 pixels thick) scroll
// them, and a blinking caret marks the end of the current line. While it is
// the HUD's selected control it takes typed keys: a character is appended to
// the current line, Backspace removes the line's last character (or the
// empty line itself), Return appends an empty line at the end and moves the
// current line down by one. A held key repeats after 0.5 s, then about every
// 0.03 s. Focus selects a control (Control::Focus), so a text edit takes
// keys while it has the focus, and a Tab that moved the focus is not typed. There is no caret movement within a line, no selection by mouse or
// keyboard and no length limit.
#include <cstdint>
#include <string>

#include "Gui_Caret.h"
#include "Gui_Control.h"
#include "Gui_GuiImage.h"
#include "Gui_ScrollBar.h"
#include "Gui_TextBreaker.h"

namespace GUI {

class TextEdit : public Control {
public:
    static constexpr float kBarThickness = 16.0f;
    static constexpr float kCaretWidth = 2.0f;
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatPeriod = 0.03f;
    // SetTextFromFile reads files up to this size.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // At (0, 0), 64 x 64 (the scroll bars, caret and skin are left to Load
    // while the HUD is loading).
    TextEdit();
    ~TextEdit() override;

    void PushToScript(lua_State* state) override;
    void Save(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::TextEdit"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(TextEdit)); }

    void SetText(const std::string& text) override;
    // The lines joined with "\n".
    const std::string& GetText() override;
    void OnSizeChanged() override;
    void ReloadSkin() override;
    void RebuildText() override;
    // Typing (while selected) and the caret.
    void Update(float dt) override;
    void Draw(float dt) override;
    void UpdatePosition() override;
    // The scroll bars must be children.
    void CutLoadedReferences(bool inTree) override;

    // The whole file (an engine path) as the text; a file that cannot be
    // read or is larger than kMaxFileBytes leaves the text unchanged.
    bool SetTextFromFile(const std::string& path);

    TextBreaker& GetTextBreaker() { return breaker_; }
    Core::Ref<ScrollBar> GetHorizontalScrollBar() const { return horizontal_; }
    Core::Ref<ScrollBar> GetVerticalScrollBar() const { return vertical_; }
    Core::Ref<Caret> GetCaret() const { return caret_; }
    Core::Ref<GuiImage> GetSkinImage() const { return skin_; }

protected:
    void LoadRecord(Core::File& file) override;

private:
    void HandleKey(int32_t key);
    void TextAreaLayout();
    void UpdateScrollBars();
    void ScrollToCaret();
    void PlaceCaret();
    // A bar's value when it is enabled, else 0.
    static float ValueOf(const ScrollBar* bar);
    void ShowBars();
    // The vertical bar along the right edge, the horizontal one along the bottom.
    void PlaceBars();
    // One line of the font high.
    void SizeCaret();

    TextBreaker breaker_;
    float repeatTimer_ = 0.0f;
    float holdTimer_ = 0.0f;
    float recordedWidth_ = 0.0f;
    float recordedHeight_ = 0.0f;
    Core::Ref<Caret> caret_;
    int32_t reserved_ = 0;
    Core::Ref<ScrollBar> horizontal_;
    Core::Ref<ScrollBar> vertical_;
    Core::Ref<GuiImage> skin_;
};

}  // namespace GUI
