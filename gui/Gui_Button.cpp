/*
 * Builds, draws and saves push buttons. Outside a HUD load, construction sets the default font,
 * skin and overlay textures; a load instead reads the fields back through LoadRecord, which loads
 * the overlays again. Each Draw draws the skin first, then the text queued at the update order
 * plus 0.1, then, for forward-focus buttons, the overlay at the update order plus 0.01. Save and
 * LoadRecord share one field order after the Control part.
 */
#include "Gui_Button.h"

#include <algorithm>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Gui_HUD.h"
#include "Internal_Mouse.h"
#include "Internal_TextureOGL.h"

namespace GUI {

CORE_REGISTER_CLASS("GUI::Button", [] { return new (CORE_HERE) Button(); })

const Renderer::Color Button::kDisabledTextColor(0.6745098f, 0.6588235f, 0.6f, 1.0f);

Button::Button() {
    // During a HUD load the fields come from LoadRecord, so no defaults or overlay textures are
    // made here.
    if (IsHUDLoading()) return;
    SetFont(kDefaultFont);
    skinName_ = kDefaultButtonSkin;
    skin_ = new (CORE_HERE) GuiImage(GetSkinPath(skinName_), Math::Vector2D(75.0f, 25.0f));
    look_ = focused_ ? StateFocused : StateNormal;
    LoadOverlays();
}

Button::~Button() {
    overlayDisabled_.Reset();
    overlay_.Reset();
    overlayContext_.Reset();
}

void Button::LoadOverlays() {
    overlay_ = Renderer::LoadTexture(GetOverlayPath("ComboDown.png"), true);
    overlayDisabled_ = Renderer::LoadTexture(GetOverlayPath("ComboDownDisabled.png"), true);
    overlayContext_ = new (CORE_HERE) Engine::TextRenderContext();
}

void Button::PushToScript(lua_State* state) { PushAs(state, "Button"); }

// A click on a button that is disabled, itself or through an ancestor, raises no event.
void Button::OnClick() {
    if (GetEnabled()) Control::OnClick();
}

void Button::Focus() {
    if (!GetEnabled()) return;
    Control::Focus();
    HUD* hud = HUD::GetInstance();
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // While the pointer is over this button with the left mouse button held, the focused look is
    // not applied and the current look stays.
    const bool heldDown = hud && hud->IsHovered(this) && mouse && mouse->IsPressed(Input::MouseLeft);
    if (!heldDown) SetLook(StateFocused);
}

void Button::Draw(float) {
    if (!GetVisible()) return;
    DrawSkin();
    const NRectangle clip = GetParentClipRectangle();
    // Text is drawn only when there is some.
    if (!text_.empty()) DrawText(clip);
    if (forwardFocus_) DrawOverlay(clip);
}

void Button::DrawText(const NRectangle& clip) {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics || !skin_) return;
    // The text is centred in the skin's centre part. With a centre 60 wide and text 40 wide, the
    // spare width is 20, so x = centre.x + 10 + 2. Text wider than the centre starts at its left
    // edge plus 2 and is cut by textClip.
    const NRectangle& centre = skin_->GetPart(GuiImage::Centre);
    NRectangle textClip;
    NRectangle::Intersect(textClip, centre, clip);
    graphics->Begin(textClip, updateOrder_ + 0.1f, GetOpacity());
    graphics->SetColor(GetEnabled() ? textModulationColor_ : kDisabledTextColor);
    const float textWidth = font_ ? font_->MeasureText(text_).x : 0.0f;
    const float lineHeight = font_ ? font_->GetLineHeight() : 0.0f;
    const float spareWidth = centre.width - textWidth;
    const float spareHeight = centre.height - lineHeight;
    const float x = (spareWidth > 0.0f ? centre.x + spareWidth / 2.0f : centre.x) + kTextOffset;
    const float y = spareHeight > 0.0f ? centre.y + spareHeight / 2.0f : centre.y;
    graphics->DrawText(*textContext_, x, y, text_, font_.Get());
    graphics->QueueText(textContext_);
}

void Button::DrawOverlay(const NRectangle& clip) {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics || !overlay_) return;
    graphics->Begin(clip, updateOrder_ + 0.01f, GetOpacity());
    graphics->SetSecondEffect(true);
    graphics->SetColor(modulationColor_);
    // The overlay is a square no larger than the button's shorter side or the texture's width. A
    // 20 x 16 button with a 32 px texture gets a 16 px square, placed 2 px in from the left and 0
    // from the bottom.
    const float side = std::min({width_, height_, static_cast<float>(overlay_->GetWidth())});
    const Math::Vector2D at = GetAbsolutePosition();
    const TRectangle square(at.x + (width_ - side) / 2.0f, at.y + (height_ - side) / 2.0f, side, side);
    // The disabled texture is used when the button or an ancestor is disabled.
    graphics->DrawImageInto(*overlayContext_, square, GetEnabled() ? overlay_ : overlayDisabled_);
    graphics->QueueImage(overlayContext_);
}

void Button::Save(Core::File& file) {
    Control::Save(file);
    // Five records in state order, then the look, then the skin. LoadRecord reads them back in the
    // same order.
    for (int32_t record : records_) file.WriteInt32(record);
    file.WriteInt32(look_);
    file.WriteObject(skin_.Get());
}

void Button::LoadRecord(Core::File& file) {
    Control::LoadRecord(file);
    for (int32_t& record : records_) record = file.ReadInt32();
    const int32_t state = file.ReadInt32();
    // A stored value outside normal..focused falls back to normal, which keeps records_[look] in
    // bounds.
    look_ = state >= StateNormal && state <= StateFocused ? static_cast<Look>(state) : StateNormal;
    Core::ReadCountedReference(file, skin_);
    // The overlays are not saved, so they are loaded again from their files.
    LoadOverlays();
}

}  // namespace GUI
