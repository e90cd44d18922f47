/*
 * Loads a font's texture and its ".fbf" metrics, rejects metrics out of bounds, and computes each
 * glyph's texture coordinates from its cell in the grid. The constructor's order matters:
 * ComputeTexCoords needs both the texture's width and the cell size (header_[3]) that ReadMetrics
 * has just read. Get shares fonts through one cache pointer that SetCache publishes, and loads an
 * unkept font when none is published. MeasureText lays text out with the same header and glyph
 * metrics and returns only the size of the area it covers.
 */
#include "Engine_BitmapFont.h"

#include <algorithm>

#include "Core_File.h"
#include "Internal_TextureOGL.h"
#include "PAL_System.h"

namespace Engine {

namespace {

// Null until SetCache is called; Get then builds a new, uncached font on every call.
BitmapFont::Cache* g_cache = nullptr;

int GlyphIndex(int32_t code) {
    // Maps 32..127 to 0..95 and any other code to 0, the space. For example, 'A' (65) gives 33,
    // and 200 or -3 gives 0.
    return (code < BitmapFont::kFirstCharacter || code >= BitmapFont::kFirstCharacter + BitmapFont::kGlyphCount)
               ? 0
               : code - BitmapFont::kFirstCharacter;
}

}  // namespace

// Takes the smaller left and top edges and the larger right and bottom edges. For example,
// {0,0,2,2} and {3,1,1,4} give x 0, y 0, width max(2,4) - 0 = 4 and height max(2,5) - 0 = 5.
Rectangle UniteRectangles(const Rectangle& a, const Rectangle& b) {
    Rectangle r;
    r.x = std::min(a.x, b.x);
    r.y = std::min(a.y, b.y);
    r.width = std::max(a.x + a.width, b.x + b.width) - r.x;
    r.height = std::max(a.y + a.height, b.y + b.height) - r.y;
    return r;
}

BitmapFont::BitmapFont(const std::string& name) {
    name_ = name.empty() ? std::string(PAL::GetExecutableDirectory()) + "\\Resources\\Fonts\\DefaultFont\\DefaultFont"
                         : name;
    // Loaded before the metrics are read, because ComputeTexCoords reads the texture's width.
    texture_ = Renderer::LoadTexture(name_ + ".png", true);
    ReadMetrics(name_ + ".fbf");
    ComputeTexCoords();
}

namespace {

// No metric of a real font comes near this many pixels; bounding them keeps
// the sums and differences of layout within int32.
constexpr int32_t kMaxMetric = 1 << 16;

bool InBounds(int32_t value) { return value >= -kMaxMetric && value <= kMaxMetric; }

}  // namespace

// ".fbf": uint32 n, n uint16 values (skipped), eight int32 header values, then
// 96 glyph records of 34 bytes. A short file leaves the rest 0; a file with a
// metric out of bounds leaves every metric 0, as a missing one does.
void BitmapFont::ReadMetrics(const std::string& fileName) {
    ReadMetricsFile(fileName);
    // Only the header values that layout reads are checked: baseline (1), cell (3), glyph offset
    // (5) and line height (6).
    bool inBounds = InBounds(header_[1]) && InBounds(header_[3]) && InBounds(header_[5]) && InBounds(header_[6]);
    for (const Glyph& g : glyphs_) {
        inBounds = inBounds && InBounds(g.width) && InBounds(g.advance) && InBounds(g.height) && InBounds(g.spacing) &&
                   InBounds(g.verticalOffset);
    }
    if (inBounds) return;
    std::fill(std::begin(header_), std::end(header_), 0);
    std::fill(std::begin(glyphs_), std::end(glyphs_), Glyph());
}

void BitmapFont::ReadMetricsFile(const std::string& fileName) {
    Core::DiskFile file(fileName, Core::DiskFile::ReadMode);
    // On a failed open, the header and glyphs keep their zero initial values.
    if (file.Failed()) return;
    // Passed over by a seek: a count near 2^32 reads nothing more than 0 does.
    const uint64_t skipBytes = static_cast<uint64_t>(file.ReadUInt32()) * 2;
    // When the skip fails, nothing more is read, so every metric stays 0.
    if (!file.Skip(static_cast<std::size_t>(skipBytes))) return;
    for (int32_t& h : header_) h = file.ReadInt32();
    for (Glyph& g : glyphs_) {
        g.code = file.ReadUInt16();
        g.width = file.ReadInt32();
        g.advance = file.ReadInt32();
        g.height = file.ReadInt32();
        g.unused0 = file.ReadInt32();
        g.unused1 = file.ReadInt32();
        g.bearing = file.ReadFloat();
        g.spacing = file.ReadInt32();
        g.verticalOffset = file.ReadInt32();
    }
}

void BitmapFont::ComputeTexCoords() {
    const float cell = static_cast<float>(header_[3]);
    const float width = texture_ ? static_cast<float>(texture_->GetWidth()) : 0.0f;
    // With no texture or a zero width, every glyph's coordinates stay 0. Both u and v are divided
    // by the width, since the texture is square.
    if (width <= 0.0f) return;
    for (int k = 0; k < kGlyphCount; ++k) {
        const float col = static_cast<float>(k % kCellsPerRow);
        // Rows count from the top of the image, so v is flipped. For example, with width 256 and
        // cell 25, glyph 13 lies in column 3, row 1: u from 75/256 to 100/256, and v from 206/256
        // (bottom) to 231/256 (top).
        const float row = static_cast<float>(k / kCellsPerRow);
        const float u0 = col * cell / width;
        const float u1 = (col * cell + cell) / width;
        const float vTop = (width - row * cell) / width;
        const float vBottom = (width - row * cell - cell) / width;
        float* uv = texCoords_[k].uv;
        uv[0] = u0;
        uv[1] = vBottom;
        uv[2] = u1;
        uv[3] = vBottom;
        uv[4] = u1;
        uv[5] = vTop;
        uv[6] = u0;
        uv[7] = vTop;
    }
}

// Keyed by the exact name string, so two different spellings of one path load and cache two fonts.
Core::Ref<BitmapFont> BitmapFont::Get(const std::string& name) {
    if (!g_cache) return Core::Ref<BitmapFont>(new (CORE_HERE) BitmapFont(name));
    auto it = g_cache->find(name);
    if (it != g_cache->end()) return it->second;
    Core::Ref<BitmapFont> font(new (CORE_HERE) BitmapFont(name));
    g_cache->emplace(name, font);
    return font;
}

// Neither clears nor takes ownership of the map; the pointer is only stored.
void BitmapFont::SetCache(Cache* cache) { g_cache = cache; }

BitmapFont::Cache* BitmapFont::GetCache() { return g_cache; }

Glyph BitmapFont::GetGlyph(int32_t code) const { return glyphs_[GlyphIndex(code)]; }

GlyphTexCoords BitmapFont::GetGlyphTexCoords(int32_t code) const { return texCoords_[GlyphIndex(code)]; }

// The layout starts at y = cell size. Only '\r' returns x to 0; '\n' moves down a line but keeps
// x.
Math::Vector2D BitmapFont::MeasureText(const std::string& text) const {
    if (text.empty()) return {0.0f, 0.0f};
    float x = 0.0f;
    float y = static_cast<float>(header_[3]);
    Rectangle bounds;
    const float lineHeight = GetLineHeight();
    const float spaceAdvance = static_cast<float>(GetGlyph(' ').advance);
    const float tabAdvance = 4.0f * spaceAdvance;
    const float baseline = static_cast<float>(header_[1]);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Through int8_t, bytes of 128 and above become negative, so they measure as a space.
        const int32_t ch = static_cast<int8_t>(text[i]);
        Rectangle r;
        if (ch == '\r') {
            x = 0.0f;
            continue;
        }
        if (ch == '\n') {
            r = {x, y, 1.0f, lineHeight};
            y += lineHeight;
        } else {
            const Glyph g = GetGlyph(ch);
            // Spacing is added before every character except one that starts at x = 0.
            if (x != 0.0f) x += static_cast<float>(g.spacing);
            if (ch == ' ') {
                r = {x, y - baseline, spaceAdvance, 1.0f};
                x += spaceAdvance;
            } else if (ch == '\t') {
                r = {x, y - baseline, tabAdvance, 1.0f};
                x += tabAdvance;
            } else {
                // The top comes from the line's y less (glyph offset + baseline), plus the glyph's
                // own offset. For example, y 32, offset 4, baseline 20 and verticalOffset 3 give a
                // top of 11.
                r = {x, y - static_cast<float>(header_[5] + header_[1]) + static_cast<float>(g.verticalOffset),
                     static_cast<float>(g.width), static_cast<float>(g.height)};
                // Subtracting spacing makes the glyph's net move its advance. For example, spacing
                // 2 and advance 10 take x from 10 to 12, then to 20.
                x += static_cast<float>(g.advance - g.spacing);
            }
        }
        if (i == 0) bounds = r;
        bounds = UniteRectangles(bounds, r);
    }
    // The union's position is dropped; only its extent is returned.
    return {bounds.width, bounds.height};
}

}  // namespace Engine
