#pragma once
// GUI::Form, the window of the GUI and the HUD's top-level control: a
// skinned frame of four images (caption bar, bottom, left and right
// borders), a close button, a picture filling the client area, a title in
// the caption bar, dragging by the caption, a colour that tells whether it
// is the active form, and an optional modal state whose form blinks when
// the user presses elsewhere.
//
// Geometry, with A the absolute position, W x H the size and c, b, l, r the
// caption height and the bottom, left and right border sizes:
//   caption (A.x, A.y + H - c, W, c)    bottom (A.x, A.y, W, b)
//   left (A.x, A.y + b, l, H - c - b)   right (A.x + W - r, A.y + b, r, H - c - b)
//   client area (A.x + l, A.y + b, W - l - r, H - c - b)
// The close button is a square of c - 2 (2 to 20) pixels, 2 pixels from the
// top and right edges.
#include <cstdint>
#include <string>

#include "Gui_Button.h"
#include "Gui_Control.h"
#include "Gui_GuiImage.h"

namespace GUI {

class Form : public Control {
public:
    static const Renderer::Color kModulationColor;
    static const Renderer::Color kInactiveModulationColor;
    // The blink switches colour each time more than kBlinkStep seconds have
    // gathered and ends once more than kBlinkLength seconds have passed.
    static constexpr float kBlinkStep = 0.1f;
    static constexpr float kBlinkLength = 0.8f;
    static constexpr const char* kCloseButtonName = "CloseCloseClose";

    // 256 x 256 at (0, 0) with the default frame (only the control part while
    // the HUD is loading).
    Form();
    ~Form() override;

    void PushToScript(lua_State* state) override;
    void Save(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::Form"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Form)); }

    void SetPosition(const Math::Vector2D& position) override;
    using Control::SetPosition;
    void SetVisible(bool visible) override;
    void OnMouseUp(MouseEventArgs& args) override;
    // Starts a drag when the press lies in the caption bar.
    void OnMouseDown(MouseEventArgs& args) override;
    void OnSizeChanged() override;
    void ReloadSkin() override;
    // Follows the mouse while dragging.
    void Update(float dt) override;
    void Draw(float dt) override;
    Math::Vector2D GetClientOffset() const override { return Math::Vector2D(leftWidth_, bottomHeight_); }
    void UpdatePosition() override;
    void OnOpacityChanged() override;
    // Clears the focus indices and unfocuses every child; the form's own
    // focus stays.
    void Unfocus() override;
    void UpdateClientRectangle() override;

    // Called by the HUD's AddForm, and by Close before the destruction request.
    virtual void OnAddedToHUD() {}
    virtual void OnClosing() {}

    void SetCaptionHeight(float height);
    void SetBottomBorderHeight(float height);
    void SetLeftBorderWidth(float width);
    void SetRightBorderWidth(float width);
    float GetCaptionHeight() const { return captionHeight_; }
    float GetBottomBorderHeight() const { return bottomHeight_; }
    float GetLeftBorderWidth() const { return leftWidth_; }
    float GetRightBorderWidth() const { return rightWidth_; }
    void SetCloseButtonVisible(bool visible);
    bool GetCloseButtonVisible() const { return closeButtonVisible_; }
    // Draws only the children: no frame, picture, title or close button, and
    // the caption does not drag.
    void SetShowOnlyControls(bool on);
    bool GetShowOnlyControls() const { return showOnlyControls_; }
    // A modal form blocks the input of every other form. Nothing for a
    // destroyed form.
    void SetModal(bool modal);
    bool GetModal() const { return modal_; }
    void SetInactiveModulationColor(const Renderer::Color& color) { inactiveColor_ = color; }
    const Renderer::Color& GetInactiveModulationColor() const { return inactiveColor_; }
    // The image file of the client area, as given.
    void SetPicture(const std::string& file);
    const std::string& GetPicture() const { return pictureName_; }
    // OnClosing, then destruction at the end of this frame's HUD update.
    void Close();
    // The close button must be a child; its Click closes the form.
    void CutLoadedReferences(bool inTree) override;

    bool IsBlinking() const { return blinking_; }
    void StartBlink() { blinking_ = true; }
    bool GetBlinkPhase() const { return blinkPhase_; }
    bool IsDragging() const { return dragging_; }
    bool IsMouseInCaption() const;
    Core::Ref<Button> GetCloseButton() const { return closeButton_; }
    Core::Ref<GuiImage> GetCaptionImage() const { return caption_; }
    Core::Ref<GuiImage> GetBottomImage() const { return bottom_; }
    Core::Ref<GuiImage> GetLeftImage() const { return left_; }
    Core::Ref<GuiImage> GetRightImage() const { return right_; }
    Core::Ref<Engine::TextRenderContext> GetPictureRenderContext() const { return pictureContext_; }

protected:
    void LoadRecord(Core::File& file) override;

private:
    void SizeImages();
    void PlaceImages();
    void SizeCloseButton();
    void PlaceCloseButton();
    void ApplyCloseButtonRule();
    void FrameChanged();
    void OnCloseButtonClick(Control*) { Close(); }
    // The frame colour of this frame, with the blink applied.
    Renderer::Color FrameColor(float dt);

    Core::Ref<GuiImage> caption_;
    Core::Ref<GuiImage> bottom_;
    Core::Ref<GuiImage> left_;
    Core::Ref<GuiImage> right_;
    Core::Ref<Button> closeButton_;
    std::string pictureName_;
    Core::Ref<Engine::TextRenderContext> pictureContext_;
    Core::Ref<Renderer::ITexture> pictureTexture_;
    bool closeButtonVisible_ = true;
    bool showOnlyControls_ = false;
    bool blinking_ = false;
    bool blinkPhase_ = true;
    bool modal_ = false;
    float blinkTimer_ = 0.0f;
    float blinkTotal_ = 0.0f;
    float captionHeight_ = 32.0f;
    float bottomHeight_ = 8.0f;
    float leftWidth_ = 8.0f;
    float rightWidth_ = 8.0f;
    Renderer::Color inactiveColor_{0.0f, 0.0f, 0.0f, 1.0f};
    bool dragging_ = false;
    Math::Vector2D dragOffset_;
};

}  // namespace GUI
