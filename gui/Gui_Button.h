#pragma once
// GUI::Button: a push button that shows one skin record per state and draws
// its text centred on the skin's centre part. It raises the control events
// only while it is enabled (its own flag and every ancestor's); its state
// follows the pointer, focus and enabled changes (Gui_SkinnedControl.h). With
// the forward-focus flag it is a combo-box arrow and draws the overlay symbol
// "ComboDown.png" over its centre.
#include <cstdint>

#include "Gui_SkinnedControl.h"

namespace GUI {

class Button : public SkinnedControl {
public:
    using State = Look;
    static constexpr State StateNormal = LookNormal;
    static constexpr State StatePressed = LookPressed;
    static constexpr State StateHover = LookHover;
    static constexpr State StateDisabled = LookDisabled;
    static constexpr State StateFocused = LookFocused;

    // Text colour of a disabled button.
    static const Renderer::Color kDisabledTextColor;
    // The text starts this far right of its centred place.
    static constexpr float kTextOffset = 2.0f;

    // At (0, 0), 64 x 64; outside a load, the default skin (a 75 x 25 image
    // until the first size change), the "DefaultFont" and the overlays.
    Button();
    ~Button() override;

    void PushToScript(lua_State* state) override;
    void Save(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::Button"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Button)); }

    // Only while enabled.
    void OnClick() override;
    // Keeps the pressed state while the left button holds the hovered button.
    void Focus() override;
    void Draw(float dt) override;

    // The skin record of each state (no redraw).
    void SetNormalRecord(int32_t record) { records_[StateNormal] = record; }
    void SetPressedRecord(int32_t record) { records_[StatePressed] = record; }
    void SetHoverRecord(int32_t record) { records_[StateHover] = record; }
    void SetDisabledRecord(int32_t record) { records_[StateDisabled] = record; }
    void SetFocusedRecord(int32_t record) { records_[StateFocused] = record; }
    // Shows the current state's record.
    void ApplyStateRecord() { SetLook(look_); }

    State GetState() const { return look_; }
    Core::Ref<Engine::TextRenderContext> GetOverlayRenderContext() const { return overlayContext_; }

protected:
    void LoadRecord(Core::File& file) override;
    int32_t RecordOf(Look look) const override { return records_[look]; }

private:
    void LoadOverlays();
    void DrawText(const NRectangle& clip);
    void DrawOverlay(const NRectangle& clip);

    // Indexed by state: normal, pressed, hover, disabled, focused.
    int32_t records_[5] = {0, 1, 2, 4, 3};
    Core::Ref<Engine::TextRenderContext> overlayContext_;
    Core::Ref<Renderer::ITexture> overlay_;
    Core::Ref<Renderer::ITexture> overlayDisabled_;
};

}  // namespace GUI
