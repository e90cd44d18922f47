#pragma once
// How the GUI draws: everything becomes 2D screen objects that the render
// queue sorts by depth (later on top) and draws once a frame after the scene.
//
// GraphicElement is the drawing state every GUI drawing goes through: colour
// (its alpha is not used), alpha, depth, clip rectangle, flips, the image
// effects, the font and a white texture. Its operations turn a textured
// rectangle or a text into filled screen objects clipped to the clip
// rectangle. The HUD owns the one instance all GUI code shares
// (GetGraphicElement).
//
// ImageRenderContext is a textured quad whose filter mode goes into its image
// effect just before it is drawn.
#include <cstdint>
#include <string>

#include "Core_Object.h"
#include "Engine_BitmapFont.h"
#include "Engine_ScreenObject.h"
#include "Engine_StringRenderContext.h"
#include "Gui_ImageEffect.h"
#include "Gui_Rectangle.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"
#include "Renderer_ITexture.h"

namespace Core {
class File;
}

namespace GUI {

class ImageRenderContext : public Engine::TextRenderContext {
public:
    ImageRenderContext() = default;
    // Mode 0, then the text render context's reset.
    void Reset() override;
    // Copies the mode into its image effect and applies the effect's
    // parameters.
    void PrepareDraw() override;
    int32_t GetEffectSetting() const override { return mode; }

    int32_t mode = 0;
};

class GraphicElement {
public:
    // The effects, the white texture of the skins folder and the state of
    // Reset (needs a renderer for the texture).
    GraphicElement();
    ~GraphicElement();
    GraphicElement(const GraphicElement&) = delete;
    GraphicElement& operator=(const GraphicElement&) = delete;

    // Clip to the screen, no flips, depth 0, alpha 1, white, first effect;
    // the font and the effects stay.
    void Reset();
    // Reset, then the clip rectangle, depth and alpha of what follows.
    void Begin(const NRectangle& clip, float depth, float alpha);

    void SetColor(const Renderer::Color& color) { color_ = color; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    void SetDepth(float depth) { depth_ = depth; }
    void SetClipRectangle(const NRectangle& clip) { clip_ = clip; }
    void SetFont(Core::Ref<Engine::BitmapFont> font) { font_ = font; }
    void SetSecondEffect(bool on) { secondEffect_ = on; }
    void SetFlips(bool horizontal, bool vertical) {
        flipHorizontal_ = horizontal;
        flipVertical_ = vertical;
    }

    const Renderer::Color& GetColor() const { return color_; }
    float GetAlpha() const { return alpha_; }
    float GetDepth() const { return depth_; }
    const NRectangle& GetClipRectangle() const { return clip_; }
    Core::Ref<Engine::BitmapFont> GetFont() const { return font_; }
    bool GetSecondEffect() const { return secondEffect_; }
    Core::Ref<ImageEffect> GetEffect() const { return effect_; }
    Core::Ref<ImageEffect> GetSecondImageEffect() const { return secondImageEffect_; }
    Core::Ref<Renderer::ITexture> GetWhiteTexture() const { return whiteTexture_; }

    // Fills a new image render context (mode 0) and queues it; nothing when
    // the rectangle lies outside the clip rectangle.
    void DrawImage(const TRectangle& rectangle, Core::Ref<Renderer::ITexture> texture);
    // Fills the given context without queueing it; its draw flag tells
    // whether anything is left after clipping.
    void DrawImageInto(Engine::TextRenderContext& context, const TRectangle& rectangle,
                       Core::Ref<Renderer::ITexture> texture);
    // Queues the context when its draw flag is set.
    void QueueImage(const Core::Ref<Engine::TextRenderContext>& context);
    // The rectangle in the colour and alpha (the white texture).
    void FillRectangle(const NRectangle& rectangle);

    // Fills the context with the glyph quads of the text, starting with the
    // pen at (x, y) (the lower-left corner of the first line); the context is
    // left empty and invisible when the measured text misses the clip
    // rectangle or there is no font.
    void DrawText(Engine::StringRenderContext& context, float x, float y, const std::string& text,
                  const Engine::BitmapFont* font);
    // Queues the context when it is visible.
    void QueueText(const Core::Ref<Engine::StringRenderContext>& context);

    // The drawing state (the font by its name).
    void Save(Core::File& file);
    void Load(Core::File& file);

private:
    void Fill(Engine::TextRenderContext& context, const TRectangle& clipped, Core::Ref<Renderer::ITexture> texture);

    Renderer::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    Core::Ref<ImageEffect> effect_;
    Core::Ref<ImageEffect> secondImageEffect_;
    Core::Ref<Renderer::Effect> blendedEffect_;  // made at construction, drawn by nothing
    Core::Ref<Engine::BitmapFont> font_;
    Core::Ref<Renderer::ITexture> whiteTexture_;
    NRectangle clip_;
    float depth_ = 0.0f;
    float alpha_ = 1.0f;
    int32_t reservedInt_ = 1;
    uint16_t reservedPattern_ = 0xAAAA;
    uint8_t reservedByte_ = 0;
    bool flipHorizontal_ = false;
    bool flipVertical_ = false;
    bool secondEffect_ = false;
};

// The shared graphic element (the HUD's), or null while there is no HUD.
GraphicElement* GetGraphicElement();
void SetGraphicElement(GraphicElement* element);

// The display size from the renderer's display settings (0 without a renderer).
int32_t GetScreenWidth();
int32_t GetScreenHeight();
// (0, 0, screen width, screen height).
NRectangle GetScreenRectangle();

}  // namespace GUI
