/*
 * Turns GUI drawing into screen objects for the render queue. One shared GraphicElement holds the
 * drawing state: clip, depth, alpha, colour, flips and which image effect to use. DrawImage and
 * FillRectangle clip a textured rectangle, fill a fresh ImageRenderContext and queue it.
 * DrawImageInto and DrawText instead fill contexts the caller keeps, which QueueImage and
 * QueueText later queue only when their draw flag is set. Begin resets the state before setting
 * clip, depth and alpha, so colour, flips and effect choice must be set after it.
 */
#include "Gui_Graphics.h"

#include <cmath>

#include "Core_File.h"
#include "Gui_Folders.h"
#include "Internal_RenderQueue.h"
#include "Internal_TextureOGL.h"
#include "Renderer_IRenderer.h"

namespace GUI {

namespace {

// Not owned here; SetGraphicElement sets it, and the pointed-to element's destructor clears it.
GraphicElement* g_graphicElement = nullptr;

// Which corner of the clipped rectangle's texture coordinates each drawn
// corner takes, by (horizontal flip, vertical flip).
constexpr int kFlipCorners[2][2][4] = {
    {{0, 1, 2, 3}, {3, 2, 1, 0}},  // no horizontal flip: none, vertical
    {{1, 0, 3, 2}, {2, 3, 0, 1}},  // horizontal flip: horizontal, both
};

// Corners run lower-left, lower-right, upper-right, upper-left with y up, the order kFlipCorners
// indexes; (10, 20, 30, 40) gives (10,20), (40,20), (40,60), (10,60).
void CornersOf(const NRectangle& r, Math::Vector3D corners[4]) {
    corners[0] = Math::Vector3D(r.x, r.y, 0.0f);
    corners[1] = Math::Vector3D(r.x + r.width, r.y, 0.0f);
    corners[2] = Math::Vector3D(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Math::Vector3D(r.x, r.y + r.height, 0.0f);
}

// With no render queue instance the object is dropped silently.
void AddToQueue(const Core::Ref<Engine::ScreenObject>& object) {
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance()) queue->AddScreenObject(object);
}

}  // namespace

// ---------------------------------------------------------------- image render context

void ImageRenderContext::Reset() {
    mode = 0;
    Engine::TextRenderContext::Reset();
}

void ImageRenderContext::PrepareDraw() {
    Core::Ref<Renderer::Effect> effect = GetEffect();
    // The filter mode is written only when the effect really is an ImageEffect; any other non-null
    // effect still gets its parameters applied.
    if (auto* image = dynamic_cast<ImageEffect*>(effect.Get())) image->filterMode = mode;
    if (effect) effect->ApplyParameters();
}

// ---------------------------------------------------------------- screen

int32_t GetScreenWidth() {
    Core::Ref<Renderer::IRenderer> renderer = Renderer::IRenderer::GetInstance();
    return renderer ? renderer->GetDisplaySettings().width : 0;
}

int32_t GetScreenHeight() {
    Core::Ref<Renderer::IRenderer> renderer = Renderer::IRenderer::GetInstance();
    return renderer ? renderer->GetDisplaySettings().height : 0;
}

NRectangle GetScreenRectangle() {
    Core::Ref<Renderer::IRenderer> renderer = Renderer::IRenderer::GetInstance();
    // Without a renderer the clip becomes a default rectangle, which Reset then uses.
    if (!renderer) return NRectangle();
    const Renderer::DisplaySettings display = renderer->GetDisplaySettings();
    return NRectangle(0.0f, 0.0f, static_cast<float>(display.width), static_cast<float>(display.height));
}

GraphicElement* GetGraphicElement() { return g_graphicElement; }
void SetGraphicElement(GraphicElement* element) { g_graphicElement = element; }

// ---------------------------------------------------------------- graphic element

GraphicElement::GraphicElement() {
    // The second effect gets linear filtering applied once here. Reset comes last so the clip
    // starts as the current screen rectangle.
    effect_ = new (CORE_HERE) ImageEffect();
    secondImageEffect_ = new (CORE_HERE) ImageEffect();
    secondImageEffect_->filterMode = Renderer::FilterLinear;
    secondImageEffect_->ApplyParameters();
    blendedEffect_ = Renderer::Effect::CreateTexturedBlendedEffect();
    whiteTexture_ = Renderer::LoadTexture(GetSkinFilePath(kWhiteImage), true);
    Reset();
}

GraphicElement::~GraphicElement() {
    // Clears the shared pointer only when it points at this instance, so destroying another
    // element leaves the HUD's in place.
    if (g_graphicElement == this) g_graphicElement = nullptr;
    whiteTexture_.Reset();
    font_.Reset();
    blendedEffect_.Reset();
    secondImageEffect_.Reset();
    effect_.Reset();
}

void GraphicElement::Reset() {
    clip_ = GetScreenRectangle();
    flipHorizontal_ = flipVertical_ = false;
    depth_ = 0.0f;
    alpha_ = 1.0f;
    color_ = Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f);
    // These fields are touched only here and by Save and Load, which keep their values in the
    // stream.
    reservedByte_ = 0;
    reservedInt_ = 1;
    reservedPattern_ = 0xAAAA;
    secondEffect_ = false;
}

void GraphicElement::Begin(const NRectangle& clip, float depth, float alpha) {
    // Reset has to come first, or it would overwrite the clip, depth and alpha set next.
    Reset();
    SetClipRectangle(clip);
    SetDepth(depth);
    SetAlpha(alpha);
}

void GraphicElement::Fill(Engine::TextRenderContext& context, const TRectangle& clipped,
                          Core::Ref<Renderer::ITexture> texture) {
    context.SetEffect(secondEffect_ ? secondImageEffect_ : effect_);
    context.SetTexture(texture);
    // The colour's own alpha is replaced by alpha_.
    context.SetColor(Renderer::Color(color_.r, color_.g, color_.b, alpha_));
    Math::Vector3D corners[4];
    CornersOf(clipped, corners);
    // With only a horizontal flip, from is {1, 0, 3, 2}: the lower-left corner takes the
    // lower-right texture coordinate and so on, mirroring the image left to right.
    const int* from = kFlipCorners[flipHorizontal_ ? 1 : 0][flipVertical_ ? 1 : 0];
    for (int i = 0; i < 4; ++i) {
        context.SetCorner(i, corners[i]);
        const Math::Vector2D& uv = clipped.texCoords[from[i]];
        context.SetTexCoord(i, uv.x, uv.y);
    }
    context.SetDepth(depth_);
}

void GraphicElement::DrawImage(const TRectangle& rectangle, Core::Ref<Renderer::ITexture> texture) {
    TRectangle clipped;
    // A rectangle that lies wholly outside the clip allocates and queues nothing; otherwise every
    // call queues a new context.
    if (!TRectangle::Clip(clipped, rectangle, clip_)) return;
    Core::Ref<ImageRenderContext> context(new (CORE_HERE) ImageRenderContext());
    Fill(*context, clipped, texture);
    AddToQueue(context);
}

void GraphicElement::DrawImageInto(Engine::TextRenderContext& context, const TRectangle& rectangle,
                                   Core::Ref<Renderer::ITexture> texture) {
    TRectangle clipped;
    // The caller's context is reused, so a fully clipped rectangle only clears the draw flag and
    // leaves the old contents, which QueueImage then skips.
    if (!TRectangle::Clip(clipped, rectangle, clip_)) {
        context.SetDrawFlag(false);
        return;
    }
    context.SetDrawFlag(true);
    Fill(context, clipped, texture);
}

void GraphicElement::QueueImage(const Core::Ref<Engine::TextRenderContext>& context) {
    // A null context or one whose draw flag is off is not queued.
    if (context && context->GetDrawFlag()) AddToQueue(context);
}

// The white texture, tinted by the colour and alpha, gives a solid fill.
void GraphicElement::FillRectangle(const NRectangle& rectangle) { DrawImage(TRectangle(rectangle), whiteTexture_); }

void GraphicElement::DrawText(Engine::StringRenderContext& context, float x, float y, const std::string& text,
                              const Engine::BitmapFont* font) {
    // Emptying the glyphs first means every early return leaves nothing to draw.
    context.ClearGlyphs(0);
    NRectangle overlap;
    if (!font) {
        context.SetVisible(false);
        return;
    }
    const Math::Vector2D size = font->MeasureText(text);
    // The whole measured box is tested against the clip first; glyphs that pass are clipped one by
    // one below.
    if (!NRectangle::Intersect(overlap, NRectangle(x, y, size.x, size.y), clip_)) {
        context.SetVisible(false);
        return;
    }
    context.SetVisible(true);
    // The byte count bounds the glyph count, since spaces, tabs, newlines and carriage returns add
    // no glyph.
    context.ClearGlyphs(text.size());

    const float space = static_cast<float>(font->GetGlyph(' ').advance);
    const float lineHeight = font->GetLineHeight();
    const float cell = static_cast<float>(font->GetCellSize());
    const Renderer::Color color(color_.r, color_.g, color_.b, alpha_);
    float penX = x;
    float penY = y;
    for (char byte : text) {
        // Casting through unsigned char keeps bytes above 127 as 128–255 rather than negative
        // codes.
        const int32_t c = static_cast<unsigned char>(byte);
        if (c == '\t') {
            // A tab is four space advances; carriage returns are skipped entirely.
            penX += 4.0f * space;
        } else if (c == ' ') {
            penX += space;
        } else if (c == '\n') {
            // y points up, so each new line lies lineHeight below the last, and the pen returns to
            // x.
            penY -= lineHeight;
            penX = x;
        } else if (c != '\r') {
            const Engine::Glyph glyph = font->GetGlyph(c);
            const float advance = static_cast<float>(glyph.advance);
            const float spacing = static_cast<float>(glyph.spacing);
            float left, next;
            // Pen at 10, spacing 1, bearing 2.5, advance 8: left = 10 + 1 − 3 = 8 and next = 19,
            // then 18 once spacing is taken off; a pen at exactly 0 gives left −2.5 and next 7.
            if (penX != 0.0f) {
                left = penX + spacing - std::ceil(glyph.bearing);
                next = penX + spacing + advance;
            } else {
                left = -glyph.bearing;
                next = advance;
            }
            if (glyph.spacing != 0) next -= spacing;

            // Every glyph is a cell-by-cell square with the pen's y as its bottom edge, and its
            // texture coordinates come from the font's uv pairs.
            TRectangle quad(left, penY, cell, cell);
            const Engine::GlyphTexCoords uv = font->GetGlyphTexCoords(c);
            for (int i = 0; i < 4; ++i) quad.texCoords[i] = Math::Vector2D(uv.uv[2 * i], uv.uv[2 * i + 1]);
            TRectangle clipped;
            // Glyphs outside the clip add nothing, but the pen still moves past them.
            if (TRectangle::Clip(clipped, quad, clip_)) {
                context.SetEffect(effect_);
                context.SetTexture(font->GetTexture());
                context.SetColor(color);
                context.SetDepth(depth_);
                Math::Vector3D corners[4];
                CornersOf(clipped, corners);
                float texCoords[8];
                for (int i = 0; i < 4; ++i) {
                    texCoords[2 * i] = clipped.texCoords[i].x;
                    texCoords[2 * i + 1] = clipped.texCoords[i].y;
                }
                context.AddGlyph(corners, texCoords);
            }
            penX = next;
        }
    }
}

void GraphicElement::QueueText(const Core::Ref<Engine::StringRenderContext>& context) {
    if (context && context->GetDrawFlag()) AddToQueue(context);
}

void GraphicElement::Save(Core::File& file) {
    // The write order must match Load exactly. The font goes last, by name only, as an empty
    // string when there is none.
    for (float v : {color_.r, color_.g, color_.b, color_.a}) file.WriteFloat(v);
    clip_.Write(file);
    file.WriteFloat(depth_);
    file.WriteFloat(alpha_);
    file.WriteInt32(reservedInt_);
    file.WriteUInt16(reservedPattern_);
    file.WriteUInt8(reservedByte_);
    file.WriteBool(flipHorizontal_);
    file.WriteBool(flipVertical_);
    file.WriteBool(secondEffect_);
    Core::WriteString(file, font_ ? font_->GetName() : std::string());
}

void GraphicElement::Load(Core::File& file) {
    // The effects and the white texture are not in the stream and stay as built.
    color_.r = file.ReadFloat();
    color_.g = file.ReadFloat();
    color_.b = file.ReadFloat();
    color_.a = file.ReadFloat();
    clip_.Read(file);
    depth_ = file.ReadFloat();
    alpha_ = file.ReadFloat();
    reservedInt_ = file.ReadInt32();
    reservedPattern_ = file.ReadUInt16();
    reservedByte_ = file.ReadUInt8();
    flipHorizontal_ = file.ReadBool();
    flipVertical_ = file.ReadBool();
    secondEffect_ = file.ReadBool();
    std::string name;
    Core::ReadString(file, name);
    // The stored font name is rebuilt under the fonts folder; an empty result leaves the element
    // without a font.
    const std::string path = RebuildStoredPath(name, "Fonts");
    font_ = path.empty() ? Core::Ref<Engine::BitmapFont>() : Engine::BitmapFont::Get(path);
}

}  // namespace GUI
