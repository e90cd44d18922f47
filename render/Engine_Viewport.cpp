/*
 * Brackets drawing with a window rectangle: Begin records the renderer's viewport and scissor box
 * and replaces both with the rectangle, and End hands the recorded values back. Calls must pair,
 * since a second Begin before End overwrites the first record. DrawBackground queues the
 * background texture as a quad covering the rectangle.
 */
#include "Engine_Viewport.h"

#include "Engine_ScreenObject.h"
#include "Internal_RenderQueue.h"
#include "Internal_TextureOGL.h"

namespace Engine {

// savedViewport_ starts as the rectangle with depth range 0 to 1, so an End without a Begin
// restores that rectangle's viewport.
Viewport::Viewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t value)
    : x_(x), y_(y), width_(width), height_(height), value_(value), savedViewport_{x, y, width, height, 0.0f, 1.0f} {}

Viewport::~Viewport() { background_.Reset(); }

void Viewport::SetBackground(const std::string& fileName) { background_ = Renderer::LoadTexture(fileName, false); }

void Viewport::Begin(Renderer::IRenderer& renderer) {
    savedViewport_ = renderer.GetViewport();
    renderer.GetScissorState(savedScissor_);
    renderer.SetViewport({x_, y_, width_, height_, 0.0f, 1.0f});
    renderer.SetScissorState(Renderer::ScissorState(x_, y_, width_, height_, true));
}

void Viewport::End(Renderer::IRenderer& renderer) {
    renderer.SetViewport(savedViewport_);
    renderer.SetScissorState(savedScissor_);
}

void Viewport::Clear(Renderer::IRenderer& renderer) { renderer.ClearBuffers(clearColor_, 1.0f, 0); }

void Viewport::ClearColorOnly(Renderer::IRenderer& renderer) { renderer.ClearColorBuffer(clearColor_); }

void Viewport::DrawBackground() {
    if (!background_) return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    const float x0 = static_cast<float>(x_);
    const float y0 = static_cast<float>(y_);
    // Example: x 10, y 20, width 100, height 50 gives corners (10,20), (110,20), (110,70),
    // (10,70), counter-clockwise from the lower left, with texture coordinate (0,0) on the first
    // corner.
    const float x1 = static_cast<float>(x_ + width_);
    const float y1 = static_cast<float>(y_ + height_);
    TextRenderContext context;
    context.SetCorner(0, Math::Vector3D(x0, y0, 0.0f));
    context.SetCorner(1, Math::Vector3D(x1, y0, 0.0f));
    context.SetCorner(2, Math::Vector3D(x1, y1, 0.0f));
    context.SetCorner(3, Math::Vector3D(x0, y1, 0.0f));
    context.SetTexCoord(0, 0.0f, 0.0f);
    context.SetTexCoord(1, 1.0f, 0.0f);
    context.SetTexCoord(2, 1.0f, 1.0f);
    context.SetTexCoord(3, 0.0f, 1.0f);
    context.SetColor(Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f));
    context.SetTexture(background_);
    queue->AddText(context);
}

}  // namespace Engine
