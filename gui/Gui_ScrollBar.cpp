/*
 * Implements the scroll bar. A value clamped to the range drives a thumb whose length is the
 * track's share for one large change and whose offset is the value's share of the free travel.
 * ComputeLayout runs at the start of Update, Draw and each mouse press; it refreshes the absolute
 * origin and the thumb, arrow and track-stretch positions that the hit tests and drawing read.
 * Presses set a held flag or start a drag, and Update turns held flags into timed repeats and
 * drags into proportional values, firing ValueChanged. Save and LoadRecord stream every field in
 * one fixed order.
 */
#include "Gui_ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Gui_Graphics.h"
#include "Gui_HUD.h"
#include "Internal_Mouse.h"
#include "Internal_TextureOGL.h"

namespace GUI {

// The factory is registered under the name GetClassName returns and always builds a horizontal
// bar.
CORE_REGISTER_CLASS("GUI::ScrollBar", [] { return new (CORE_HERE) ScrollBar(ScrollBar::Horizontal); })

namespace {

// Records of the parts, before the record base is added.
constexpr int32_t kFirstArrowRecords = 0;
// The second arrow's records are the first's plus 4. The state offsets below are added to either
// base.
constexpr int32_t kSecondArrowRecords = 4;
constexpr int32_t kArrowPressed = 1, kArrowHover = 2, kArrowDisabled = 3;
// The track has no hover record, and its pressed record sits below its normal one.
constexpr int32_t kTrackPressed = 8, kTrackNormal = 12, kTrackDisabled = 15;
constexpr int32_t kThumbNormal = 16, kThumbDragged = 17, kThumbHover = 18, kThumbDisabled = 19;

// Indexed by orientation_ and then by the arrowTextures_ slot: first, second, first disabled,
// second disabled.
const char* const kArrowFiles[2][4] = {
    {"Left.png", "Right.png", "LeftDisabled.png", "RightDisabled.png"},
    {"Up.png", "Down.png", "UpDisabled.png", "DownDisabled.png"},
};

// Returns false when there is no mouse instance.
bool LeftButtonHeld() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse && mouse->IsPressed(Input::MouseLeft);
}

}  // namespace

// Any orientation other than Vertical becomes Horizontal. While the HUD is loading, the
// constructor stops after that, leaving the images, arrow textures and thumb size at their
// defaults.
ScrollBar::ScrollBar(int32_t orientation) {
    orientation_ = orientation == Vertical ? Vertical : Horizontal;
    if (IsHUDLoading()) return;
    tabStop_ = false;
    barClip_ = GetScreenRectangle();
    const std::string skin =
        GetSkinPath(orientation_ == Vertical ? kDefaultVerticalScrollBarSkin : kDefaultHorizontalScrollBarSkin);
    // All five parts share one 128 by 128 skin image and differ only by the record DrawPart
    // selects.
    for (auto& image : images_) image = new (CORE_HERE) GuiImage(skin, Math::Vector2D(kImageSide, kImageSide));
    RecomputeThumbSize();
    PlaceThumb();
    LoadArrows();
}

// Releases the references in this order: arrow textures, render contexts, skin images.
ScrollBar::~ScrollBar() {
    for (auto& texture : arrowTextures_) texture.Reset();
    for (auto& context : arrowContexts_) context.Reset();
    for (auto& image : images_) image.Reset();
}

// Called by both the constructor and LoadRecord, because textures and render contexts are not part
// of the saved stream.
void ScrollBar::LoadArrows() {
    for (int i = 0; i < 4; ++i)
        arrowTextures_[i] = Renderer::LoadTexture(GetOverlayPath(kArrowFiles[orientation_][i]), true);
    for (auto& context : arrowContexts_) context = new (CORE_HERE) Engine::TextRenderContext();
}

void ScrollBar::PushToScript(lua_State* state) { PushAs(state, "ScrollBar"); }

// ---------------------------------------------------------------- range and thumb

bool ScrollBar::HasRange() const { return maximum_ - minimum_ > 0.0f && largeChange_ > 0.0f; }

// The thumb length is the track divided by the number of large changes in the range. For example,
// width 200 with 16-pixel arrows leaves a 168-pixel track; range 100 with large change 10 then
// gives 168 / 10 = 16.8. Without a range, the thumb fills the track.
void ScrollBar::RecomputeThumbSize() {
    const float track = Length() - 2.0f * arrowSize_;
    float along = HasRange() ? track / ((maximum_ - minimum_) / largeChange_) : track;
    // The negated test also catches NaN, so a NaN length or one at or under kMinimumThumb becomes
    // 8.
    if (!(along > kMinimumThumb)) along = kMinimumThumb;
    if (orientation_ == Vertical) {
        thumbHeight_ = along;
        // Across the bar, the thumb takes the bar's full breadth.
        thumbWidth_ = width_;
    } else {
        thumbWidth_ = along;
        thumbHeight_ = height_;
    }
    PlaceThumb();
}

void ScrollBar::PlaceThumb() {
    const float travel = Length() - 2.0f * arrowSize_ - GetThumbLength();
    const float offset = HasRange() ? (value_ - minimum_) / (maximum_ - minimum_) * travel : 0.0f;
    if (orientation_ == Vertical)
        thumbPosition_ = Math::Vector2D(origin_.x, origin_.y + height_ - arrowSize_ - offset - thumbHeight_);
    else
        thumbPosition_ = Math::Vector2D(origin_.x + arrowSize_ + offset, origin_.y);
}

void ScrollBar::SetValue(float value) {
    if (std::isnan(value)) return;
    if (value > maximum_)
        value = maximum_;
    else if (value < minimum_)
        value = minimum_;
    value_ = value;
    // No event is fired here; callers acting for the user call FireValueChanged afterwards.
    PlaceThumb();
}

// After a bound moves, this caps both changes at the new range, resizes the thumb and clamps the
// value again. A range of zero or less pulls both changes down to it, which HasRange then rejects.
void ScrollBar::LimitChanges() {
    const float range = maximum_ - minimum_;
    if (smallChange_ > range) smallChange_ = range;
    if (largeChange_ > range) largeChange_ = range;
    RecomputeThumbSize();
    SetValue(value_);
}

void ScrollBar::SetMinimum(float minimum) {
    if (std::isnan(minimum)) return;
    // Negative minimums are raised to 0.
    minimum_ = minimum < 0.0f ? 0.0f : minimum;
    LimitChanges();
}

void ScrollBar::SetMaximum(float maximum) {
    if (std::isnan(maximum)) return;
    // A maximum of zero or less becomes 1.
    maximum_ = maximum <= 0.0f ? 1.0f : maximum;
    LimitChanges();
}

// Non-positive requests become 1, then the result is capped by the large change and by the range.
// With large change 10 and range 100, a request of 25 gives 10.
void ScrollBar::SetSmallChange(float change) {
    if (std::isnan(change)) return;
    if (change <= 0.0f) change = 1.0f;
    change = std::min(change, largeChange_);
    smallChange_ = std::min(change, maximum_ - minimum_);
    RecomputeThumbSize();
    SetValue(value_);
}

// The request is raised to at least the small change and then capped by the range. With small
// change 5 and range 100, a request of 2 gives 5 and a request of 300 gives 100.
void ScrollBar::SetLargeChange(float change) {
    if (std::isnan(change)) return;
    if (change <= 0.0f) change = 1.0f;
    change = std::max(change, smallChange_);
    largeChange_ = std::min(change, maximum_ - minimum_);
    RecomputeThumbSize();
    SetValue(value_);
}

// The thumb size depends on width_ and height_, so it is recomputed before the base class handles
// the change.
void ScrollBar::OnSizeChanged() {
    RecomputeThumbSize();
    Control::OnSizeChanged();
}

// Refreshes the cached origin and the thumb, then passes the update down to each child.
void ScrollBar::UpdatePosition() {
    origin_ = GetAbsolutePosition();
    PlaceThumb();
    for (std::size_t i = 0; i < children_.size(); ++i) Core::Ref<Control>(children_[i])->UpdatePosition();
}

// With forwardFocus_ set and a parent present, the bar takes its parent's order plus 0.5, placing
// it just after the parent.
void ScrollBar::StampUpdateOrder() {
    if (forwardFocus_ && GetParent())
        updateOrder_ = GetParent()->GetUpdateOrder() + 0.5f;
    else
        Control::StampUpdateOrder();
}

// Horizontally, the parts run left to right: first arrow, track, second arrow. Vertically, the
// first arrow is at the top and the second at the bottom. The track is split at the thumb into a
// before stretch, toward the first arrow, and an after stretch.
void ScrollBar::ComputeLayout() {
    // The origin follows the control however it was moved.
    origin_ = GetAbsolutePosition();
    PlaceThumb();
    const float a = arrowSize_;
    const float ox = origin_.x, oy = origin_.y;
    const bool enabled = GetEnabled();
    trackLength_ = Length() - 2.0f * a;
    if (orientation_ == Vertical) {
        firstArrowPosition_ = Math::Vector2D(ox, oy + height_ - a);
        trackStart_ = Math::Vector2D(ox, oy + a);
        secondArrowPosition_ = origin_;
        const float thumbTop = thumbPosition_.y + thumbHeight_;
        trackBeforePosition_ = Math::Vector2D(ox, thumbTop);
        trackBeforeLength_ = firstArrowPosition_.y - thumbTop;
        trackAfterPosition_ = trackStart_;
        // When disabled, the stretch starting at trackStart_ spans the whole track: the after
        // stretch here, the before stretch for horizontal bars. That is the only stretch Draw
        // shows in that state.
        trackAfterLength_ = enabled ? thumbPosition_.y - (oy + a) : trackLength_;
    } else {
        firstArrowPosition_ = origin_;
        trackStart_ = Math::Vector2D(ox + a, oy);
        secondArrowPosition_ = Math::Vector2D(ox + a + trackLength_, oy);
        trackBeforePosition_ = trackStart_;
        trackBeforeLength_ = enabled ? thumbPosition_.x - (ox + a) : trackLength_;
        const float thumbRight = thumbPosition_.x + thumbWidth_;
        trackAfterPosition_ = Math::Vector2D(thumbRight, oy);
        trackAfterLength_ = secondArrowPosition_.x - thumbRight;
    }
}

// ---------------------------------------------------------------- hit tests and records

bool ScrollBar::IsOverRectangle(const Math::Vector2D& at, float along, float across) const {
    // along runs the bar's length and across its breadth, swapped into width and height by
    // orientation. The hover check makes every part test fail while the bar is not the hovered
    // control.
    HUD* hud = HUD::GetInstance();
    if (!hud || !hud->IsHovered(this)) return false;
    const NRectangle r =
        orientation_ == Vertical ? NRectangle(at.x, at.y, across, along) : NRectangle(at.x, at.y, along, across);
    const Math::Vector2D mouse = GUI::GetMousePosition();
    return r.IsInside(mouse.x, mouse.y);
}

bool ScrollBar::IsOverThumb() const {
    HUD* hud = HUD::GetInstance();
    if (!hud || !hud->IsHovered(this)) return false;
    const Math::Vector2D mouse = GUI::GetMousePosition();
    return NRectangle(thumbPosition_.x, thumbPosition_.y, thumbWidth_, thumbHeight_).IsInside(mouse.x, mouse.y);
}

bool ScrollBar::IsOverArrow(const Math::Vector2D& at) const { return IsOverRectangle(at, arrowSize_, Breadth()); }

bool ScrollBar::IsOverTrack(const Math::Vector2D& at, float length) const {
    return IsOverRectangle(at, length, Breadth());
}

// The bar is busy while blocked or while another control holds the capture; its parts then show
// their normal records.
bool ScrollBar::IsBusy() const {
    HUD* hud = HUD::GetInstance();
    return IsBlocked() || (hud && hud->GetCaptured() && !hud->IsCaptured(this));
}

// Disabled wins, then busy or dragging show normal, then pressed or hover. Pressed only needs the
// left button down while over the arrow, not a press that started there.
int32_t ScrollBar::ArrowRecord(const Math::Vector2D& at, int32_t base) const {
    if (!GetEnabled()) return base + kArrowDisabled;
    if (IsBusy() || dragging_) return base;
    if (IsOverArrow(at)) return base + (LeftButtonHeld() ? kArrowPressed : kArrowHover);
    return base;
}

// Whichever stretch lies under the held button shows pressed. Hovering the thumb keeps both
// stretches normal.
int32_t ScrollBar::TrackRecord(const Math::Vector2D& at, float length) const {
    if (!GetEnabled()) return kTrackDisabled;
    if (IsBusy() || IsOverThumb()) return kTrackNormal;
    if (LeftButtonHeld() && IsOverTrack(at, length)) return kTrackPressed;
    return kTrackNormal;
}

// Dragged outranks hover, and hover requires the button to be up.
int32_t ScrollBar::ThumbRecord() const {
    if (!GetEnabled()) return kThumbDisabled;
    if (IsBusy()) return kThumbNormal;
    if (dragging_) return kThumbDragged;
    if (IsOverThumb() && !LeftButtonHeld()) return kThumbHover;
    return kThumbNormal;
}

// ---------------------------------------------------------------- mouse

void ScrollBar::Step(float change) {
    // Fires ValueChanged even when clamping left the value unchanged. Setting the timer to
    // kRepeatDelay makes the first repeat wait 0.5 + 0.05 = 0.55 seconds; Update then resets it to
    // 0, so later repeats come every 0.05.
    SetValue(value_ + change);
    FireValueChanged();
    repeatTimer_ = kRepeatDelay;
}

// Layout is refreshed first so the hit tests use current positions. A press on the thumb starts a
// drag from the current mouse position and value. Otherwise the first part hit steps once and is
// marked held, checked in this order: first arrow, second arrow, before stretch, after stretch.
void ScrollBar::OnMouseDown(MouseEventArgs& args) {
    if (!GetEnabled()) return;
    ComputeLayout();
    if (IsOverThumb()) {
        dragging_ = true;
        dragStart_ = GUI::GetMousePosition();
        dragStartValue_ = value_;
        firstArrowHeld_ = secondArrowHeld_ = trackBeforeHeld_ = trackAfterHeld_ = false;
    } else {
        dragStart_ = Math::Vector2D();
        dragging_ = false;
        dragStartValue_ = 0.0f;
        if (IsOverArrow(firstArrowPosition_)) {
            firstArrowHeld_ = true;
            Step(-smallChange_);
        } else if (IsOverArrow(secondArrowPosition_)) {
            secondArrowHeld_ = true;
            Step(smallChange_);
        } else if (IsOverTrack(trackBeforePosition_, trackBeforeLength_)) {
            trackBeforeHeld_ = true;
            Step(-largeChange_);
        } else if (IsOverTrack(trackAfterPosition_, trackAfterLength_)) {
            trackAfterHeld_ = true;
            Step(largeChange_);
        }
    }
    // The base class sees the press after the bar's own handling.
    Control::OnMouseDown(args);
}

// Ends any drag and any repeat so the next press starts fresh.
void ScrollBar::OnMouseUp(MouseEventArgs& args) {
    if (!GetEnabled()) return;
    dragStart_ = Math::Vector2D();
    dragging_ = false;
    dragStartValue_ = 0.0f;
    firstArrowHeld_ = secondArrowHeld_ = trackBeforeHeld_ = trackAfterHeld_ = false;
    repeatTimer_ = 0.0f;
    Control::OnMouseUp(args);
}

// Runs only while visible and relays out every frame.
void ScrollBar::Update(float dt) {
    if (!GetVisible()) return;
    ComputeLayout();
    // Once the thumb comes under the mouse, the held flags are cleared, so a track repeat stops
    // where the thumb meets the pointer.
    if (IsOverThumb()) {
        firstArrowHeld_ = secondArrowHeld_ = trackBeforeHeld_ = trackAfterHeld_ = false;
        repeatTimer_ = 0.0f;
    }
    const bool held = firstArrowHeld_ || secondArrowHeld_ || trackBeforeHeld_ || trackAfterHeld_;
    // The timer only advances while a part is held.
    if (held) repeatTimer_ += dt;
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    if (dragging_) {
        // Pointer travel since the press maps onto the range as moved / travel * range added to
        // the start value. With 151.2 of travel and range 100, moving 30.24 pixels toward the
        // second arrow raises the value by 20. Vertically, moving down counts as positive because
        // the second arrow is at the bottom.
        if (mouse && mouse->IsMoved() && HasRange()) {
            const Math::Vector2D now = GUI::GetMousePosition();
            const float moved = orientation_ == Vertical ? dragStart_.y - now.y : now.x - dragStart_.x;
            const float travel = Length() - 2.0f * arrowSize_ - GetThumbLength();
            // A thumb that fills the track leaves no travel, and this guard keeps the share at 0
            // in that case.
            const float share = travel > 0.0f ? moved / travel : 0.0f;
            SetValue(dragStartValue_ + (maximum_ - minimum_) * share);
            FireValueChanged();
        }
    } else if (repeatTimer_ >= kRepeatPeriod) {
        if (firstArrowHeld_)
            Step(-smallChange_);
        else if (secondArrowHeld_)
            Step(smallChange_);
        else if (trackBeforeHeld_)
            Step(-largeChange_);
        else if (trackAfterHeld_)
            Step(largeChange_);
        repeatTimer_ = 0.0f;
    }
}

void ScrollBar::OnClick() {
    if (GetEnabled()) Control::OnClick();
}
void ScrollBar::OnMouseEnter() {
    if (GetEnabled()) Control::OnMouseEnter();
}
void ScrollBar::OnMouseLeave() {
    if (GetEnabled()) Control::OnMouseLeave();
}
void ScrollBar::Focus() {
    if (GetEnabled()) Control::Focus();
}
void ScrollBar::Unfocus() {
    if (GetEnabled()) Control::Unfocus();
}

// ---------------------------------------------------------------- skin and drawing

void ScrollBar::SetVisible(bool visible) {
    // Visibility is passed on to each skin image that exists.
    Control::SetVisible(visible);
    for (auto& image : images_)
        if (image) image->SetVisible(visible);
}

void ScrollBar::SetModulationColor(const Renderer::Color& color) {
    Control::SetModulationColor(color);
    for (auto& image : images_)
        if (image) image->SetColor(color);
}

// Each existing image is replaced by a clone using the skin named by skinName_; empty slots stay
// empty.
void ScrollBar::ReloadSkin() {
    const std::string path = GetSkinPath(skinName_);
    for (auto& image : images_)
        if (image) image = image->CloneWithSkin(path);
}

// along and across become height and width for vertical bars, and width and height for horizontal
// ones. The part's record is offset by recordBase_.
void ScrollBar::DrawPart(Image which, const Math::Vector2D& at, float along, float across, int32_t record, float depth,
                         const NRectangle& clip) {
    GuiImage* image = images_[which].Get();
    if (!image) return;
    image->SetDepth(depth);
    image->SetOpacity(GetOpacity());
    if (orientation_ == Vertical)
        image->SetSize(Math::Vector2D(across, along));
    else
        image->SetSize(Math::Vector2D(along, across));
    image->SelectRecord(recordBase_ + record);
    image->SetPosition(at);
    image->Draw(clip);
}

// The graphic element is reset every frame before the layout is refreshed and the parts are
// queued. The clip is barClip_ cut to the parent's clip rectangle.
void ScrollBar::Draw(float) {
    if (!GetVisible()) return;
    GraphicElement* graphics = GetGraphicElement();
    if (graphics) graphics->Reset();
    ComputeLayout();
    NRectangle clip;
    NRectangle::Intersect(clip, barClip_, GetParentClipRectangle());
    // The parts share this depth. The thumb is offset by 0.001 and the arrow symbols by 0.01,
    // giving each layer its own depth.
    const float d = updateOrder_;
    const float a = arrowSize_;
    const float breadth = Breadth();
    const bool enabled = GetEnabled();
    // Stretches under one pixel are skipped. When disabled, only the stretch that spans the whole
    // track passes these tests.
    const bool drawAfter = trackAfterLength_ >= 1.0f && (orientation_ == Vertical || enabled);
    const bool drawBefore = trackBeforeLength_ >= 1.0f && (orientation_ == Horizontal || enabled);

    DrawPart(FirstArrow, firstArrowPosition_, a, breadth, ArrowRecord(firstArrowPosition_, kFirstArrowRecords), d,
             clip);
    if (drawAfter)
        DrawPart(TrackAfter, trackAfterPosition_, trackAfterLength_, breadth,
                 TrackRecord(trackAfterPosition_, trackAfterLength_), d, clip);
    if (drawBefore)
        DrawPart(TrackBefore, trackBeforePosition_, trackBeforeLength_, breadth,
                 TrackRecord(trackBeforePosition_, trackBeforeLength_), d, clip);
    DrawPart(SecondArrow, secondArrowPosition_, a, breadth, ArrowRecord(secondArrowPosition_, kSecondArrowRecords), d,
             clip);
    // A disabled bar shows no thumb.
    if (enabled) {
        const float thumbBreadth = orientation_ == Vertical ? thumbWidth_ : thumbHeight_;
        DrawPart(Thumb, thumbPosition_, GetThumbLength(), thumbBreadth, ThumbRecord(), d + 0.001f, clip);
    }
    DrawArrowSymbols(clip);
}

// Does nothing unless the first arrow texture loaded. Each symbol is a square no larger than the
// arrow length, the breadth or the texture width, centred in its button. With arrow 16, breadth 20
// and texture 32, that is a 16-pixel square inset 2 pixels across the bar. A disabled bar uses
// textures 2 and 3.
void ScrollBar::DrawArrowSymbols(const NRectangle& clip) {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics || !arrowTextures_[0]) return;
    graphics->SetAlpha(GetOpacity());
    graphics->SetDepth(updateOrder_ + 0.01f);
    graphics->SetSecondEffect(true);
    graphics->SetColor(modulationColor_);
    graphics->SetClipRectangle(clip);
    const float a = arrowSize_;
    const float breadth = Breadth();
    const float side = std::min({a, breadth, static_cast<float>(arrowTextures_[0]->GetWidth())});
    const bool enabled = GetEnabled();
    const Math::Vector2D buttons[2] = {firstArrowPosition_, secondArrowPosition_};
    for (int i = 0; i < 2; ++i) {
        const float buttonWidth = orientation_ == Vertical ? breadth : a;
        const float buttonHeight = orientation_ == Vertical ? a : breadth;
        const TRectangle square(buttons[i].x + (buttonWidth - side) / 2.0f, buttons[i].y + (buttonHeight - side) / 2.0f,
                                side, side);
        // Each button has its own render context, filled here and then queued.
        graphics->DrawImageInto(*arrowContexts_[i], square, arrowTextures_[enabled ? i : i + 2]);
        graphics->QueueImage(arrowContexts_[i]);
    }
}

// ---------------------------------------------------------------- persistence

void ScrollBar::Save(Core::File& file) {
    // This order must match LoadRecord field for field: base record, clip, eight points, five
    // images, orientation, record base, thirteen floats, five flags.
    Control::Save(file);
    barClip_.Write(file);
    for (const Math::Vector2D* p : {&dragStart_, &origin_, &trackBeforePosition_, &trackAfterPosition_,
                                    &firstArrowPosition_, &secondArrowPosition_, &thumbPosition_, &trackStart_})
        p->Write(file);
    for (const auto& image : images_) file.WriteObject(image.Get());
    file.WriteInt32(orientation_);
    file.WriteInt32(recordBase_);
    for (float v : {minimum_, maximum_, value_, smallChange_, largeChange_, dragStartValue_, arrowSize_, trackLength_,
                    trackBeforeLength_, trackAfterLength_, thumbWidth_, thumbHeight_, repeatTimer_})
        file.WriteFloat(v);
    for (bool b : {dragging_, firstArrowHeld_, secondArrowHeld_, trackBeforeHeld_, trackAfterHeld_}) file.WriteBool(b);
}

// The arrow textures and contexts are not streamed, so they are rebuilt last.
void ScrollBar::LoadRecord(Core::File& file) {
    Control::LoadRecord(file);
    barClip_.Read(file);
    for (Math::Vector2D* p : {&dragStart_, &origin_, &trackBeforePosition_, &trackAfterPosition_, &firstArrowPosition_,
                              &secondArrowPosition_, &thumbPosition_, &trackStart_})
        p->Read(file);
    for (auto& image : images_) Core::ReadCountedReference(file, image);
    // Orientation is read back as only Vertical or Horizontal because LoadArrows uses it to index
    // kArrowFiles.
    orientation_ = file.ReadInt32() == Vertical ? Vertical : Horizontal;
    recordBase_ = file.ReadInt32();
    for (float* v :
         {&minimum_, &maximum_, &value_, &smallChange_, &largeChange_, &dragStartValue_, &arrowSize_, &trackLength_,
          &trackBeforeLength_, &trackAfterLength_, &thumbWidth_, &thumbHeight_, &repeatTimer_})
        *v = file.ReadFloat();
    for (bool* b : {&dragging_, &firstArrowHeld_, &secondArrowHeld_, &trackBeforeHeld_, &trackAfterHeld_})
        *b = file.ReadBool();
    LoadArrows();
}

}  // namespace GUI
