#pragma once
// Fixed-size bitmap fonts: a square texture with the glyphs of the characters
// 32 to 127 in cells of ten to a row, and the ".fbf" metrics file beside it.
#include <cstdint>
#include <map>
#include <string>

#include "Core_Object.h"
#include "Math_Vector2D.h"
#include "Renderer_ITexture.h"

namespace Engine {

struct Glyph {
    uint16_t code = 0;
    int32_t width = 0;
    int32_t advance = 0;
    int32_t height = 0;
    int32_t unused0 = 0;
    int32_t unused1 = 0;
    float bearing = 0.0f;  // shifts the character's quad to the left
    int32_t spacing = 0;   // inserted before a character that does not start a line
    int32_t verticalOffset = 0;
};

// The four corners (u, v) of a glyph's cell: bottom-left, bottom-right,
// top-right, top-left.
struct GlyphTexCoords {
    float uv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

struct Rectangle {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The smallest rectangle that contains both.
Rectangle UniteRectangles(const Rectangle& a, const Rectangle& b);

class BitmapFont : public Core::Object {
public:
    static constexpr int kFirstCharacter = 32;
    static constexpr int kGlyphCount = 96;
    static constexpr int kCellsPerRow = 10;

    using Cache = std::map<std::string, Core::Ref<BitmapFont>>;

    // `name` is the font's path without extension (engine path); the empty
    // name is the default font under the executable's folder. A missing
    // ".fbf", or one with a metric beyond 65536 pixels either way, leaves
    // every metric 0; a missing ".png" gives the texture cache's placeholder.
    explicit BitmapFont(const std::string& name);

    // The cached font of that name, loaded on a miss. Without a published
    // cache the font is loaded and not kept.
    static Core::Ref<BitmapFont> Get(const std::string& name);
    // The engine-wide cache (owned by the rendering application); null
    // unpublishes it.
    static void SetCache(Cache* cache);
    static Cache* GetCache();

    const std::string& GetName() const { return name_; }
    float GetLineHeight() const { return static_cast<float>(header_[6]); }
    int32_t GetCellSize() const { return header_[3]; }
    int32_t GetBaselineOffset() const { return header_[1]; }
    int32_t GetGlyphOffset() const { return header_[5]; }
    int32_t GetHeader(int index) const { return index >= 0 && index < 8 ? header_[index] : 0; }
    // A code outside 32..127 gives the space's record.
    Glyph GetGlyph(int32_t code) const;
    GlyphTexCoords GetGlyphTexCoords(int32_t code) const;
    Core::Ref<Renderer::ITexture> GetTexture() const { return texture_; }
    // Width and height of the text's character rectangles (x and y); (0, 0)
    // for an empty text.
    Math::Vector2D MeasureText(const std::string& text) const;

private:
    void ReadMetrics(const std::string& fileName);
    void ReadMetricsFile(const std::string& fileName);
    void ComputeTexCoords();

    Glyph glyphs_[kGlyphCount];
    GlyphTexCoords texCoords_[kGlyphCount];
    std::string name_;
    int32_t header_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    Core::Ref<Renderer::ITexture> texture_;
};

}  // namespace Engine
