#pragma once
// GUI::ScrollBar: a value between a minimum and a maximum, shown as a thumb
// that slides along a track between two arrow buttons. The first arrow is at
// the left end (horizontal) or the top end (vertical); the value grows
// towards the second. An arrow press moves the value by the small change, a
// track press beside the thumb by the large change, both repeat while held
// (first after 0.55 s, then every 0.05 s, until the thumb comes under the
// mouse), and dragging the thumb sets the value in proportion. Every change
// the user makes raises ValueChanged.
//
// A range (maximum - minimum) or large change of zero or less gives a thumb
// that fills the track, at offset 0, which dragging does not move.
//
// Skin records, added to the record base:
//   first arrow    normal 0, pressed 1, hover 2, disabled 3
//   second arrow   normal 4, pressed 5, hover 6, disabled 7
//   track          normal 12, pressed 8, disabled 15
//   thumb          normal 16, dragged 17, hover 18, disabled 19
#include <cstdint>

#include "Gui_GuiImage.h"
#include "Gui_SkinnedControl.h"

namespace GUI {

class ScrollBar : public GatedControl {
public:
    enum Orientation : int32_t { Horizontal = 0, Vertical = 1 };
    static constexpr float kMinimumThumb = 8.0f;
    static constexpr float kRepeatDelay = -0.5f;
    static constexpr float kRepeatPeriod = 0.05f;
    static constexpr float kImageSide = 128.0f;

    // Called with the bar after every change the user makes.
    Event ValueChanged;

    explicit ScrollBar(int32_t orientation);
    ~ScrollBar() override;

    void PushToScript(lua_State* state) override;
    void Save(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::ScrollBar"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(ScrollBar)); }

    void SetVisible(bool visible) override;
    void SetModulationColor(const Renderer::Color& color) override;
    // Click, enter, leave, focus and unfocus only while enabled, like the
    // gated events.
    void OnClick() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseUp(MouseEventArgs& args) override;
    void OnMouseDown(MouseEventArgs& args) override;
    void OnSizeChanged() override;
    void ReloadSkin() override;
    void Update(float dt) override;
    void Draw(float dt) override;
    void UpdatePosition() override;
    void StampUpdateOrder() override;
    void Focus() override;
    void Unfocus() override;

    // Clamped to the range; raises nothing (NaN is ignored).
    void SetValue(float value);
    void SetMinimum(float minimum);
    void SetMaximum(float maximum);
    void SetSmallChange(float change);
    void SetLargeChange(float change);
    float GetValue() const { return value_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    float GetSmallChange() const { return smallChange_; }
    float GetLargeChange() const { return largeChange_; }
    void FireValueChanged() { ValueChanged.Fire(this); }

    int32_t GetOrientation() const { return orientation_; }
    float GetThumbLength() const { return orientation_ == Vertical ? thumbHeight_ : thumbWidth_; }
    const Math::Vector2D& GetThumbPosition() const { return thumbPosition_; }
    float GetThumbWidth() const { return thumbWidth_; }
    float GetThumbHeight() const { return thumbHeight_; }
    bool IsDragging() const { return dragging_; }
    float GetRepeatTimer() const { return repeatTimer_; }
    // The skin images: track before and after the thumb, arrows, thumb.
    enum Image { TrackBefore, TrackAfter, FirstArrow, SecondArrow, Thumb, kImageCount };
    Core::Ref<GuiImage> GetImage(Image image) const { return images_[image]; }

protected:
    void LoadRecord(Core::File& file) override;

private:
    bool HasRange() const;
    float Length() const { return orientation_ == Vertical ? height_ : width_; }
    float Breadth() const { return orientation_ == Vertical ? width_ : height_; }
    void RecomputeThumbSize();
    void PlaceThumb();
    void LimitChanges();
    void ComputeLayout();
    // Hit tests of the parts, each also needing the bar to be hovered.
    bool IsOverRectangle(const Math::Vector2D& at, float along, float across) const;
    bool IsOverThumb() const;
    bool IsOverArrow(const Math::Vector2D& at) const;
    bool IsOverTrack(const Math::Vector2D& at, float length) const;
    // Moves the value for a press or a repeat of the part held.
    void Step(float change);
    bool IsBusy() const;
    int32_t ArrowRecord(const Math::Vector2D& at, int32_t base) const;
    int32_t TrackRecord(const Math::Vector2D& at, float length) const;
    int32_t ThumbRecord() const;
    void DrawPart(Image image, const Math::Vector2D& at, float along, float across, int32_t record, float depth,
                  const NRectangle& clip);
    void DrawArrowSymbols(const NRectangle& clip);
    void LoadArrows();

    NRectangle barClip_;
    Math::Vector2D dragStart_;
    Math::Vector2D origin_;
    Math::Vector2D trackBeforePosition_;
    Math::Vector2D trackAfterPosition_;
    Math::Vector2D firstArrowPosition_;
    Math::Vector2D secondArrowPosition_;
    Math::Vector2D thumbPosition_;
    Math::Vector2D trackStart_;
    Core::Ref<GuiImage> images_[kImageCount];
    int32_t orientation_ = Horizontal;
    int32_t recordBase_ = 0;
    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    float value_ = 0.0f;
    float smallChange_ = 1.0f;
    float largeChange_ = 10.0f;
    float dragStartValue_ = 0.0f;
    float arrowSize_ = 16.0f;
    float trackLength_ = 0.0f;
    float trackBeforeLength_ = 0.0f;
    float trackAfterLength_ = 0.0f;
    float thumbWidth_ = 0.0f;
    float thumbHeight_ = 0.0f;
    float repeatTimer_ = 0.0f;
    bool dragging_ = false;
    bool firstArrowHeld_ = false;
    bool secondArrowHeld_ = false;
    bool trackBeforeHeld_ = false;
    bool trackAfterHeld_ = false;
    Core::Ref<Engine::TextRenderContext> arrowContexts_[2];
    // First, second, first disabled, second disabled.
    Core::Ref<Renderer::ITexture> arrowTextures_[4];
};

}  // namespace GUI
