#pragma once
// A rectangle of the window into which one camera's view is drawn, with its
// clear colour and an optional background image. Between Begin and End the
// renderer's viewport and scissor box are the rectangle.
#include <cstdint>
#include <string>

#include "Core_Object.h"
#include "Renderer_Color.h"
#include "Renderer_IRenderer.h"
#include "Renderer_ITexture.h"
#include "Renderer_ScissorState.h"

namespace Engine {

class Viewport : public Core::Object {
public:
    // x, y: lower-left corner in window pixels.
    Viewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t value);
    ~Viewport() override;

    void SetClearColor(const Renderer::Color& color) { clearColor_ = color; }
    const Renderer::Color* GetClearColor() const { return &clearColor_; }
    // Loads the image (no mipmaps) in place of any earlier one.
    void SetBackground(const std::string& fileName);
    void SetBackgroundTexture(Core::Ref<Renderer::ITexture> texture) { background_ = texture; }
    Core::Ref<Renderer::ITexture> GetBackground() const { return background_; }

    // Saves the renderer's viewport and scissor state, then confines drawing
    // to the rectangle.
    void Begin(Renderer::IRenderer& renderer);
    // Puts the saved viewport and scissor state back.
    void End(Renderer::IRenderer& renderer);
    // Colour, depth 1.0 and stencil 0.
    void Clear(Renderer::IRenderer& renderer);
    void ClearColorOnly(Renderer::IRenderer& renderer);
    // Queues the background picture over the rectangle (nothing without one).
    void DrawBackground();

    // Moves and sizes the rectangle (from the next Begin on).
    void SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
        x_ = x;
        y_ = y;
        width_ = width;
        height_ = height;
    }

    int32_t GetX() const { return x_; }
    int32_t GetY() const { return y_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

private:
    int32_t x_;
    int32_t y_;
    int32_t width_;
    int32_t height_;
    int32_t value_;
    Renderer::Color clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
    Renderer::ViewportRecord savedViewport_;
    Renderer::ScissorState savedScissor_;
    Core::Ref<Renderer::ITexture> background_;
};

}  // namespace Engine
