/*
 * Keeps a control's skin image in step with the control and picks the skin record from the
 * control's look. Setters call the Control base first and then copy the result to the skin, so the
 * skin reads the updated absolute position, visibility or colour. Pointer and focus handlers
 * return at once while the control is disabled, so the disabled look stays until the enabled state
 * changes. Every method checks skin_ for null, so a control without a skin still tracks its look.
 */
#include "Gui_SkinnedControl.h"

#include "Gui_Folders.h"

namespace GUI {

SkinnedControl::~SkinnedControl() { skin_.Reset(); }

void SkinnedControl::SetLook(Look look) {
    look_ = look;
    // Without a skin only look_ is stored; DrawSkin selects its record once there is a skin to
    // draw.
    if (skin_) skin_->SelectRecord(RecordOf(look));
}

void SkinnedControl::DrawSkin() {
    if (!skin_) return;
    // Reselected on each draw, so the drawn record matches look_ even when SetLook ran while there
    // was no skin.
    skin_->SelectRecord(RecordOf(look_));
    skin_->SetDepth(updateOrder_);
    skin_->Draw(GetParentClipRectangle());
}

void SkinnedControl::SetPosition(const Math::Vector2D& position) {
    Control::SetPosition(position);
    // The base call comes first so GetAbsolutePosition already includes the new position.
    if (skin_) skin_->SetPosition(GetAbsolutePosition());
}

void SkinnedControl::UpdatePosition() {
    if (skin_) skin_->SetPosition(GetAbsolutePosition());
    for (std::size_t i = 0; i < children_.size(); ++i) Core::Ref<Control>(children_[i])->UpdatePosition();
}

void SkinnedControl::SetVisible(bool visible) {
    Control::SetVisible(visible);
    if (skin_) skin_->SetVisible(visible);
}

void SkinnedControl::SetModulationColor(const Renderer::Color& color) {
    Control::SetModulationColor(color);
    if (skin_) skin_->SetColor(color);
}

void SkinnedControl::OnSizeChanged() {
    if (skin_) skin_->SetSize(GetControlSize());
    Control::OnSizeChanged();
}

void SkinnedControl::ReloadSkin() {
    if (!skin_) return;
    // The clone replaces the old image, and its look record is reselected at the next DrawSkin.
    skin_ = skin_->CloneWithSkin(GetSkinPath(skinName_));
    // The copy starts at (0, 0): it moves to the control at once.
    skin_->SetPosition(GetAbsolutePosition());
}

void SkinnedControl::OnOpacityChanged() {
    if (skin_) skin_->SetOpacity(GetOpacity());
}

// Becoming enabled shows the normal look even if the control is focused or hovered.
void SkinnedControl::OnEnabledChanged() { SetLook(GetEnabled() ? LookNormal : LookDisabled); }

void SkinnedControl::Focus() {
    // A disabled control neither takes focus nor leaves its disabled look.
    if (!GetEnabled()) return;
    Control::Focus();
    SetLook(LookFocused);
}

void SkinnedControl::Unfocus() {
    if (!GetEnabled()) return;
    Control::Unfocus();
    SetLook(LookNormal);
}

void SkinnedControl::OnMouseEnter() {
    if (!GetEnabled()) return;
    SetLook(LookHover);
    Control::OnMouseEnter();
}

void SkinnedControl::OnMouseLeave() {
    if (!GetEnabled()) return;
    // Leaving restores the focused look if the control still has focus.
    SetLook(focused_ ? LookFocused : LookNormal);
    Control::OnMouseLeave();
}

void SkinnedControl::OnMouseUp(MouseEventArgs& args) {
    if (!GetEnabled()) return;
    SetLook(LookHover);
    Control::OnMouseUp(args);
}

void SkinnedControl::OnMouseDown(MouseEventArgs& args) {
    if (!GetEnabled()) return;
    SetLook(LookPressed);
    Control::OnMouseDown(args);
}

void GatedControl::OnReservedEvent() {
    if (GetEnabled()) Control::OnReservedEvent();
}

void GatedControl::OnMouseClick() {
    if (GetEnabled()) Control::OnMouseClick();
}

void GatedControl::OnMouseDoubleClick() {
    if (GetEnabled()) Control::OnMouseDoubleClick();
}

void GatedControl::OnMouseHover() {
    if (GetEnabled()) Control::OnMouseHover();
}

void GatedControl::OnMouseMove(MouseEventArgs& args) {
    if (GetEnabled()) Control::OnMouseMove(args);
}

}  // namespace GUI
