#pragma once
// GUI::GatedControl: a control whose click, hover and move events (the
// reserved ones too) run only while it is enabled, its own flag and every
// ancestor's. Buttons, radio buttons and scroll bars are gated controls.
//
// GUI::SkinnedControl: what buttons and radio buttons share. One skin image
// follows the control (position, size, visibility, colour, opacity), and the
// pointer, focus and enabled changes set the control's look, which each
// class maps to a skin record:
//   enter, release -> hover; press -> pressed; leave -> focused or normal;
//   focus -> focused; unfocus -> normal; enabled change -> normal or disabled.
#include <cstdint>

#include "Gui_Control.h"
#include "Gui_GuiImage.h"

namespace GUI {

class GatedControl : public Control {
public:
    void OnReservedEvent() override;
    void OnMouseClick() override;
    void OnMouseDoubleClick() override;
    void OnMouseHover() override;
    void OnMouseMove(MouseEventArgs& args) override;

protected:
    GatedControl() : Control(Math::Vector2D(), Math::Vector2D(64.0f, 64.0f)) {}
};

class SkinnedControl : public GatedControl {
public:
    // In the order of the button's states.
    enum Look : int32_t { LookNormal = 0, LookPressed = 1, LookHover = 2, LookDisabled = 3, LookFocused = 4 };

    void SetPosition(const Math::Vector2D& position) override;
    using Control::SetPosition;
    void SetVisible(bool visible) override;
    void SetModulationColor(const Renderer::Color& color) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseUp(MouseEventArgs& args) override;
    void OnMouseDown(MouseEventArgs& args) override;
    void OnSizeChanged() override;
    // The skin image becomes a copy of the control's skin, in place.
    void ReloadSkin() override;
    void UpdatePosition() override;
    void OnEnabledChanged() override;
    void OnOpacityChanged() override;
    void Focus() override;
    void Unfocus() override;

    Look GetLook() const { return look_; }
    Core::Ref<GuiImage> GetSkinImage() const { return skin_; }

protected:
    SkinnedControl() = default;
    ~SkinnedControl() override;

    // Stores the look and shows its record.
    void SetLook(Look look);
    // The skin record of a look.
    virtual int32_t RecordOf(Look look) const = 0;
    // Selects the look's record, takes the update order as depth and draws
    // the skin clipped to the parent's clip rectangle.
    void DrawSkin();

    Core::Ref<GuiImage> skin_;
    Look look_ = LookNormal;
};

}  // namespace GUI
