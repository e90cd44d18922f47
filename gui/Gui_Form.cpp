/*
 * Implements the skinned window. The constructor builds four frame images from the form skin's
 * records and a close-button child whose Click closes the form, and the geometry helpers size and
 * place them from the frame sizes and the absolute position. A press in the caption starts a drag
 * that Update follows. Draw tints the frame by active state and blink, then queues the picture and
 * the centred title. Save and LoadRecord share one field order.
 */
#include "Gui_Form.h"

#include <algorithm>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Gui_HUD.h"
#include "Internal_Mouse.h"
#include "Internal_TextureOGL.h"

namespace GUI {

CORE_REGISTER_CLASS("GUI::Form", [] { return new (CORE_HERE) Form(); })

const Renderer::Color Form::kModulationColor(2.0f / 255.0f, 106.0f / 255.0f, 254.0f / 255.0f, 1.0f);
const Renderer::Color Form::kInactiveModulationColor(129.0f / 255.0f, 169.0f / 255.0f, 232.0f / 255.0f, 1.0f);

namespace {

// Skin records of "DefaultFormSkin".
enum FormRecord : int32_t {
    // Record indices within the form skin: 0 to 3 are the frame parts, and 4 to 6 are the close
    // button's normal, pressed and hover looks.
    RecordCaption = 0,
    RecordLeft = 1,
    RecordRight = 2,
    RecordBottom = 3,
    RecordClose = 4,
    RecordClosePressed = 5,
    RecordCloseHover = 6,
};

// Each frame part is its own GuiImage of the default form skin, sized as asked and showing one
// record.
Core::Ref<GuiImage> FrameImage(float width, float height, int32_t record) {
    Core::Ref<GuiImage> image(new (CORE_HERE) GuiImage(GetSkinPath(kDefaultFormSkin), Math::Vector2D(width, height)));
    image->SelectRecord(record);
    return image;
}

}  // namespace

Form::Form() : Control(Math::Vector2D(), Math::Vector2D(64.0f, 64.0f)) {
    // While the HUD is loading, stop after the Control part: the frame images, close button and
    // picture stay null, and the fields keep their in-class values until LoadRecord reads them.
    if (IsHUDLoading()) return;
    captionHeight_ = 32.0f;
    bottomHeight_ = leftWidth_ = rightWidth_ = 8.0f;
    modal_ = false;
    width_ = height_ = 256.0f;
    const float sideHeight = height_ - captionHeight_ - bottomHeight_;
    caption_ = FrameImage(width_, captionHeight_, RecordCaption);
    bottom_ = FrameImage(width_, bottomHeight_, RecordBottom);
    left_ = FrameImage(leftWidth_, sideHeight, RecordLeft);
    right_ = FrameImage(rightWidth_, sideHeight, RecordRight);
    dragging_ = false;

    closeButton_ = new (CORE_HERE) Button();
    // Sizing comes first because placing reads the button's width and height.
    SizeCloseButton();
    PlaceCloseButton();
    closeButton_->SetSkin(kDefaultFormSkin);
    closeButton_->SetNormalRecord(RecordClose);
    closeButton_->SetPressedRecord(RecordClosePressed);
    closeButton_->SetHoverRecord(RecordCloseHover);
    closeButton_->SetDisabledRecord(RecordClose);
    closeButton_->SetFocusedRecord(RecordClose);
    closeButton_->ApplyStateRecord();
    closeButton_->SetTabStop(false);
    closeButton_->SetClipMode(ClipByParent);
    closeButton_->SetName(kCloseButtonName);
    closeButton_->SetClickOnEnter(false);
    // The callback is bound before the button becomes a child, and the destructor removes it
    // again.
    AddCallback(closeButton_->Click, this, &Form::OnCloseButtonClick);
    AddControl(closeButton_.Get());

    SetPicture(GetSkinFilePath(kGrayImage));
    SetPosition(Math::Vector2D());
    SetFont(kDefaultFont);
    blinkTimer_ = blinkTotal_ = 0.0f;
    closeButtonVisible_ = true;
    showOnlyControls_ = false;
    blinking_ = false;
    blinkPhase_ = true;
    modulationColor_ = kModulationColor;
    inactiveColor_ = kInactiveModulationColor;
}

Form::~Form() {
    pictureTexture_.Reset();
    pictureContext_.Reset();
    // The close button may outlive the form under another control that
    // adopted it: its clicks then close nothing.
    if (closeButton_) closeButton_->Click.RemoveBoundTo(this);
    closeButton_.Reset();
    right_.Reset();
    left_.Reset();
    bottom_.Reset();
    caption_.Reset();
}

void Form::PushToScript(lua_State* state) { PushAs(state, "Form"); }

// ---------------------------------------------------------------- frame geometry

void Form::UpdateClientRectangle() {
    // For a form at (100, 50) with the default 256 x 256 frame, this gives (108, 58, 240, 216):
    // the size minus both borders on each axis.
    clientRectangle_ = NRectangle(rectangle_.x + leftWidth_, rectangle_.y + bottomHeight_,
                                  width_ - rightWidth_ - leftWidth_, height_ - captionHeight_ - bottomHeight_);
}

void Form::PlaceImages() {
    // Positions are absolute and y grows upward, so the caption sits at the top of the form and
    // the side borders start above the bottom border.
    const Math::Vector2D a = GetAbsolutePosition();
    if (caption_) caption_->SetPosition(Math::Vector2D(a.x, a.y + height_ - captionHeight_));
    if (bottom_) bottom_->SetPosition(a);
    if (left_) left_->SetPosition(Math::Vector2D(a.x, a.y + bottomHeight_));
    if (right_) right_->SetPosition(Math::Vector2D(a.x + width_ - rightWidth_, a.y + bottomHeight_));
}

void Form::SizeImages() {
    const float sideHeight = height_ - captionHeight_ - bottomHeight_;
    if (caption_) caption_->SetSize(Math::Vector2D(width_, captionHeight_));
    if (bottom_) bottom_->SetSize(Math::Vector2D(width_, bottomHeight_));
    if (left_) left_->SetSize(Math::Vector2D(leftWidth_, sideHeight));
    if (right_) right_->SetSize(Math::Vector2D(rightWidth_, sideHeight));
}

void Form::SizeCloseButton() {
    if (!closeButton_) return;
    // A caption of 32 gives 30, clamped to 20; a caption of 10 gives an 8-pixel button; a caption
    // under 4 still gets 2.
    const float side = std::clamp(captionHeight_ - 2.0f, 2.0f, 20.0f);
    closeButton_->SetControlSize(Math::Vector2D(side, side));
}

void Form::PlaceCloseButton() {
    if (!closeButton_) return;
    // With the default 256 x 256 frame and a 20-pixel button, this gives (226, 226).
    closeButton_->SetPosition(Math::Vector2D(width_ - leftWidth_ - closeButton_->GetWidth() - 2.0f,
                                             height_ - bottomHeight_ - closeButton_->GetHeight() - 2.0f));
}

void Form::SetPosition(const Math::Vector2D& position) {
    Control::SetPosition(position);
    PlaceImages();
}

void Form::UpdatePosition() {
    PlaceImages();
    for (std::size_t i = 0; i < children_.size(); ++i) Core::Ref<Control>(children_[i])->UpdatePosition();
}

// Shared by the four border setters: the button must be resized before it is placed, and
// UpdatePosition runs last to re-place the images and children once every size is current.
void Form::FrameChanged() {
    SetPosition(position_);
    SizeImages();
    SizeCloseButton();
    PlaceCloseButton();
    UpdatePosition();
}

void Form::SetCaptionHeight(float height) {
    captionHeight_ = height;
    FrameChanged();
}

void Form::SetBottomBorderHeight(float height) {
    bottomHeight_ = height;
    FrameChanged();
}

void Form::SetLeftBorderWidth(float width) {
    leftWidth_ = width;
    FrameChanged();
}

void Form::SetRightBorderWidth(float width) {
    rightWidth_ = width;
    FrameChanged();
}

void Form::OnSizeChanged() {
    SizeImages();
    SizeCloseButton();
    PlaceCloseButton();
    SetPosition(position_);
    Control::OnSizeChanged();
}

void Form::ReloadSkin() {
    const std::string path = GetSkinPath(skinName_);
    // Each non-null frame part is swapped for a clone on the new skin's path, while null parts
    // stay null; SetPosition then places the clones.
    for (Core::Ref<GuiImage>* image : {&caption_, &bottom_, &left_, &right_})
        if (*image) *image = (*image)->CloneWithSkin(path);
    if (closeButton_) closeButton_->SetSkin(skinName_);
    SetPosition(position_);
}

void Form::OnOpacityChanged() {
    const float opacity = GetOpacity();
    for (GuiImage* image : {caption_.Get(), bottom_.Get(), left_.Get(), right_.Get()})
        if (image) image->SetOpacity(opacity);
    if (closeButton_) closeButton_->SetOpacity(opacity);
}

// ---------------------------------------------------------------- states

void Form::ApplyCloseButtonRule() {
    // The button shows only while the form is visible, not in show-only-controls mode and not
    // hidden by SetCloseButtonVisible; each of the three setters reapplies this rule.
    if (closeButton_) closeButton_->SetVisible(GetVisible() && !showOnlyControls_ && closeButtonVisible_);
}

void Form::SetVisible(bool visible) {
    Control::SetVisible(visible);
    ApplyCloseButtonRule();
}

void Form::SetCloseButtonVisible(bool visible) {
    closeButtonVisible_ = visible;
    ApplyCloseButtonRule();
}

void Form::SetShowOnlyControls(bool on) {
    showOnlyControls_ = on;
    ApplyCloseButtonRule();
}

void Form::SetModal(bool modal) {
    // modal_ is set even when there is no HUD, and the HUD is told only on a real change.
    if (modal == modal_ || IsDestroyed()) return;
    modal_ = modal;
    HUD* hud = HUD::GetInstance();
    if (!hud) return;
    if (modal) {
        // The previous modal form's flag is cleared directly, without calling its own SetModal, so
        // the HUD's modal state changes only once.
        if (Form* previous = hud->GetModal(); previous && previous != this) previous->modal_ = false;
        hud->SetModalState(this);
    } else if (hud->GetModal() == this) {
        hud->SetModalState(nullptr);
    }
}

void Form::SetPicture(const std::string& file) {
    pictureName_ = file;
    // An empty name gives no texture, so Draw skips the picture; each call also makes a fresh
    // render context.
    pictureTexture_ = file.empty() ? Core::Ref<Renderer::ITexture>() : Renderer::LoadTexture(file, true);
    pictureContext_ = new (CORE_HERE) Engine::TextRenderContext();
}

void Form::Close() {
    OnClosing();
    if (HUD* hud = HUD::GetInstance()) hud->RequestDestroy(this);
}

void Form::Unfocus() {
    if (!GetEnabled()) return;
    focusIndex_ = previousFocusIndex_ = -1;
    for (std::size_t i = 0; i < children_.size(); ++i) Core::Ref<Control>(children_[i])->Unfocus();
}

// ---------------------------------------------------------------- dragging

bool Form::IsMouseInCaption() const {
    const Math::Vector2D a = GetAbsolutePosition();
    NRectangle bar(a.x, a.y + height_ - captionHeight_, width_, captionHeight_);
    // The bar is cut to the parent's client clip rectangle, so a caption part hidden by the parent
    // does not start a drag; the copy keeps the input apart from the output.
    if (const Control* parent = GetParent())
        NRectangle::Intersect(bar, NRectangle(bar), parent->GetClientClipRectangle());
    const Math::Vector2D mouse = GUI::GetMousePosition();
    return bar.IsInside(mouse.x, mouse.y);
}

void Form::OnMouseDown(MouseEventArgs& args) {
    dragging_ = IsMouseInCaption() && !showOnlyControls_;
    // The offset from the form's position to the mouse stays fixed during the drag: a form at
    // (100, 200) pressed at (150, 440) gives (50, 240), and a later mouse at (160, 450) puts the
    // form at (110, 210).
    dragOffset_ = dragging_ ? GUI::GetMousePosition().Subtract(position_) : Math::Vector2D();
    Control::OnMouseDown(args);
}

void Form::OnMouseUp(MouseEventArgs& args) {
    if (dragging_) {
        dragging_ = false;
        dragOffset_ = Math::Vector2D();
    }
    Control::OnMouseUp(args);
}

void Form::Update(float) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (dragging_ && mouse && mouse->IsMoved()) SetPosition(GUI::GetMousePosition().Subtract(dragOffset_));
}

// ---------------------------------------------------------------- drawing

Renderer::Color Form::FrameColor(float dt) {
    HUD* hud = HUD::GetInstance();
    const bool active = hud && hud->IsActiveForm(this);
    Renderer::Color color = active ? modulationColor_ : inactiveColor_;
    // An inactive form returns its colour without advancing the blink, so a pending blink waits
    // until the form is active.
    if (!active || !blinking_) return color;
    blinkTimer_ += dt;
    // With dt 0.04, the colour is inactive for two frames and flips to active on the third, when
    // the step timer reaches 0.12 and resets. This repeats until the total passes 0.8, when the
    // active colour and phase true are restored.
    if (blinkTimer_ > kBlinkStep) {
        blinkTimer_ = 0.0f;
        blinkPhase_ = !blinkPhase_;
    }
    color = blinkPhase_ ? inactiveColor_ : modulationColor_;
    blinkTotal_ += dt;
    if (blinkTotal_ > kBlinkLength) {
        color = modulationColor_;
        blinkTimer_ = blinkTotal_ = 0.0f;
        blinking_ = false;
        blinkPhase_ = true;
    }
    return color;
}

void Form::Draw(float dt) {
    if (showOnlyControls_ || !GetVisible()) return;
    const float depth = updateOrder_;
    const Renderer::Color color = FrameColor(dt);
    const Control* parent = GetParent();
    const NRectangle clip = parent ? parent->GetClientRectangle() : GetScreenRectangle();
    for (GuiImage* image : {caption_.Get(), bottom_.Get(), left_.Get(), right_.Get()}) {
        if (!image) continue;
        image->SetDepth(depth);
        image->SetColor(color);
        image->Draw(clip);
    }

    GraphicElement* graphics = GetGraphicElement();
    if (!graphics) return;
    graphics->Begin(GetScreenRectangle(), depth, caption_ ? caption_->GetOpacity() : GetOpacity());
    graphics->SetSecondEffect(true);
    if (pictureTexture_ && pictureContext_) {
        graphics->DrawImageInto(*pictureContext_, TRectangle(clientClipRectangle_), pictureTexture_);
        graphics->QueueImage(pictureContext_);
    }
    graphics->SetSecondEffect(false);

    if (!caption_) return;
    const NRectangle& title = caption_->GetPart(GuiImage::Centre);
    graphics->SetClipRectangle(title);
    graphics->SetFont(font_);
    graphics->SetDepth(depth + 0.1f);
    graphics->SetColor(textModulationColor_);
    const float lineHeight = font_ ? font_->GetLineHeight() : 0.0f;
    // The title is centred vertically in the caption's centre part: a 32-pixel part and a 16-pixel
    // line give y = part.y + 8, while a taller line starts at part.y.
    const float y = lineHeight < title.height ? title.y + (title.height - lineHeight) / 2.0f : title.y;
    graphics->DrawText(*textContext_, title.x, y, text_, font_.Get());
    graphics->QueueText(textContext_);
}

// ---------------------------------------------------------------- persistence

void Form::Save(Core::File& file) {
    // LoadRecord reads these fields back in exactly this order, so any change here must be made
    // there too.
    Control::Save(file);
    for (GuiImage* image : {caption_.Get(), bottom_.Get(), left_.Get(), right_.Get()}) file.WriteObject(image);
    file.WriteObject(closeButton_.Get());
    Core::WriteString(file, pictureName_);
    for (bool b : {closeButtonVisible_, showOnlyControls_, blinking_, blinkPhase_, modal_}) file.WriteBool(b);
    for (float v : {blinkTimer_, blinkTotal_, captionHeight_, bottomHeight_, leftWidth_, rightWidth_})
        file.WriteFloat(v);
    for (float v : {inactiveColor_.r, inactiveColor_.g, inactiveColor_.b, inactiveColor_.a}) file.WriteFloat(v);
    file.WriteBool(dragging_);
    dragOffset_.Write(file);
}

void Form::LoadRecord(Core::File& file) {
    Control::LoadRecord(file);
    for (Core::Ref<GuiImage>* image : {&caption_, &bottom_, &left_, &right_}) Core::ReadCountedReference(file, *image);
    Core::ReadCountedReference(file, closeButton_);
    std::string stored;
    Core::ReadString(file, stored);
    for (bool* b : {&closeButtonVisible_, &showOnlyControls_, &blinking_, &blinkPhase_, &modal_}) *b = file.ReadBool();
    for (float* v : {&blinkTimer_, &blinkTotal_, &captionHeight_, &bottomHeight_, &leftWidth_, &rightWidth_})
        *v = file.ReadFloat();
    for (float* v : {&inactiveColor_.r, &inactiveColor_.g, &inactiveColor_.b, &inactiveColor_.a}) *v = file.ReadFloat();
    dragging_ = file.ReadBool();
    dragOffset_.Read(file);
    // The picture loads from the path rebuilt under this installation's Resources folder, but
    // pictureName_ keeps the stored string, so the next Save writes it unchanged.
    SetPicture(RebuildStoredPath(stored, "Resources"));
    pictureName_ = stored;
    // The close callback waits for the end of the read (Gui_ControlRead.h):
    // a button that is no child of this form must not call it.
}

void Form::CutLoadedReferences(bool inTree) {
    Control::CutLoadedReferences(inTree);
    // A loaded close button that is not a child is dropped; the callback is then added again, and
    // the list's duplicate check keeps repeated calls from binding it twice.
    if (closeButton_ && !IsChild(closeButton_.Get())) closeButton_.Reset();
    if (closeButton_) AddCallback(closeButton_->Click, this, &Form::OnCloseButtonClick);
}

}  // namespace GUI
