/*
 * Wraps stb_truetype to measure, fit and draw text in a TrueType font, and draws a small built-in
 * pixel font of outlined squares. Every byte of a string is taken as its own codepoint.
 * FittingSize finds the largest whole pixel size at which all lines fit a box. DrawCentred uses
 * that size and places each line centred across the box, with the whole block centred down it.
 * Glyphs are rasterised again on every Draw, and their blank margins are trimmed, so each glyph's
 * offsets describe its ink alone.
 */
#include "Resgen_Text.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Resgen {

// stb_truetype keeps reading from the bytes in data_, so they must live as long as info_.
FontFace::FontFace(const std::string& path) : data_(ReadFile(path)), info_(new stbtt_fontinfo) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data());
    // Index 0 is the first font in a collection, or the only font in a plain font file. A negative
    // offset means stb cannot read the data as a font.
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(info_, bytes, offset)) {
        // A constructor that throws does not run the destructor, so info_ is freed here.
        delete info_;
        throw Error(path + ": not a TrueType font");
    }
}

FontFace::~FontFace() { delete info_; }

float FontFace::Scale(float pixelHeight) const { return stbtt_ScaleForPixelHeight(info_, pixelHeight); }

FontFace::Metrics FontFace::VerticalMetrics(float pixelHeight) const {
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(info_, &ascent, &descent, &gap);
    const float s = Scale(pixelHeight);
    // stb gives descent as a negative number below the baseline; negating it makes all three
    // metrics positive pixel distances.
    return {ascent * s, -descent * s, gap * s};
}

float FontFace::Advance(int codepoint, float pixelHeight) const {
    int advance, bearing;
    stbtt_GetCodepointHMetrics(info_, codepoint, &advance, &bearing);
    return advance * Scale(pixelHeight);
}

float FontFace::Kerning(int first, int second, float pixelHeight) const {
    return stbtt_GetCodepointKernAdvance(info_, first, second) * Scale(pixelHeight);
}

GlyphBitmap FontFace::Rasterise(int codepoint, float pixelHeight) const {
    const float s = Scale(pixelHeight);
    GlyphBitmap g;
    int x1, y1;
    // The box is measured from the pen on the baseline, with y growing downward, so g.y is
    // negative for ink above the baseline.
    stbtt_GetCodepointBitmapBox(info_, codepoint, s, s, &g.x, &g.y, &x1, &y1);
    g.width = std::max(0, x1 - g.x);
    g.height = std::max(0, y1 - g.y);
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    if (g.width > 0 && g.height > 0)
        stbtt_MakeCodepointBitmap(info_, g.coverage.data(), g.width, g.height, g.width, s, s, codepoint);
    // The box is conservative: trim rows and columns without coverage, so
    // the box is the ink's.
    int left = g.width, right = -1, top = g.height, bottom = -1;
    // Bounds start inverted (left at width, right at -1). When no pixel is covered, right stays -1
    // and an empty glyph is returned.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.coverage[static_cast<std::size_t>(y) * g.width + x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    GlyphBitmap ink;
    if (right < 0) return ink;
    // Example: covered pixels in columns 2..7 and rows 1..11 of a 10x12 box give a 6x11 ink
    // bitmap, moved 2 right and 1 down.
    ink.x = g.x + left, ink.y = g.y + top, ink.width = right - left + 1, ink.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ink.coverage.push_back(g.coverage[static_cast<std::size_t>(y) * g.width + x]);
    return ink;
}

float FontFace::Measure(const std::string& line, float pixelHeight) const {
    float width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The unsigned char cast keeps bytes above 127 from becoming negative codepoints.
        width += Advance(static_cast<unsigned char>(line[i]), pixelHeight);
        if (i + 1 < line.size())
            width += Kerning(static_cast<unsigned char>(line[i]), static_cast<unsigned char>(line[i + 1]), pixelHeight);
    }
    return width;
}

void FontFace::Draw(Canvas& canvas, float x, float baseline, const std::string& line, float pixelHeight,
                    const Rgba& colour) const {
    float pen = x;
    // The baseline is rounded once, and each glyph's left edge is rounded from the fractional pen.
    // Glyphs land on whole pixels while spacing still adds up without drift.
    const int base = static_cast<int>(std::lround(baseline));
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int c = static_cast<unsigned char>(line[i]);
        const GlyphBitmap g = Rasterise(c, pixelHeight);
        const int left = static_cast<int>(std::lround(pen)) + g.x;
        canvas.Mask(g.coverage, g.width, g.height, static_cast<float>(left), static_cast<float>(base + g.y), colour);
        // The pen moves by the same advances and kerning that Measure adds, so the drawn width
        // matches the measured one.
        pen += Advance(c, pixelHeight);
        if (i + 1 < line.size()) pen += Kerning(c, static_cast<unsigned char>(line[i + 1]), pixelHeight);
    }
}

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string_view line : gen::Split(text, "\n")) lines.emplace_back(line);
    return lines;
}

}  // namespace

float FontFace::FittingSize(float w, float h, const std::string& text, float maxHeight) const {
    const std::vector<std::string> lines = LinesOf(text);
    // Sizes are tried from floor(maxHeight) down to 7 in whole pixels, and the first that fits is
    // the largest. For example, maxHeight 12.6 tries 12, 11 … 7. Returns 0 when none fits, which
    // callers treat as failure.
    for (float size = std::floor(maxHeight); size >= 7.0f; size -= 1.0f) {
        const Metrics m = VerticalMetrics(size);
        // The pitch is rounded up so successive baselines step by whole pixels.
        const float pitch = std::ceil(m.ascent + m.descent + m.lineGap);
        float widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, Measure(line, size));
        // The block height is one pitch between each pair of baselines plus one line's ascent and
        // descent; the last line's gap is not counted. For example, 3 lines with ascent 9, descent
        // 3 and gap 1 give pitch 13 and a total of 13×2+12 = 38.
        const float total = pitch * (lines.size() - 1) + m.ascent + m.descent;
        if (widest <= w && total <= h) return size;
    }
    return 0;
}

bool FontFace::DrawCentred(Canvas& canvas, float x, float y, float w, float h, const std::string& text, float maxHeight,
                           const Rgba& colour) const {
    const float size = FittingSize(w, h, text, maxHeight);
    if (size == 0) return false;
    const std::vector<std::string> lines = LinesOf(text);
    const Metrics m = VerticalMetrics(size);
    const float pitch = std::ceil(m.ascent + m.descent + m.lineGap);
    const float total = pitch * (lines.size() - 1) + m.ascent + m.descent;
    // Half the spare height goes above the block. With the numbers above, y 0 and h 50, the first
    // baseline is (50−38)/2+9 = 15.
    float baseline = y + (h - total) / 2 + m.ascent;
    for (const std::string& line : lines) {
        Draw(canvas, std::floor(x + (w - Measure(line, size)) / 2), baseline, line, size, colour);
        baseline += pitch;
    }
    return true;
}

namespace {

// The pixel font: 3 x 5 capitals, digits and a few signs; five rows of
// three bits each, the top row first and the leftmost pixel the highest bit.
struct PixelGlyph {
    char c;
    uint8_t rows[5];
};
// Glyphs are found by linear search; any character not listed draws as kUnknownGlyph.
constexpr PixelGlyph kPixelGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'_', {0, 0, 0, 0, 7}}, {'-', {0, 0, 7, 0, 0}}, {'#', {5, 7, 5, 7, 5}}, {'.', {0, 0, 0, 0, 2}},
    {' ', {0, 0, 0, 0, 0}},
};
constexpr PixelGlyph kUnknownGlyph = {'?', {6, 1, 2, 0, 2}};

const PixelGlyph& FindPixelGlyph(char c) {
    // Lower-case ASCII letters are mapped to capitals, so text in either case draws the same.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const PixelGlyph& g : kPixelGlyphs)
        if (g.c == upper) return g;
    return kUnknownGlyph;
}

}  // namespace

int PixelTextWidth(const std::string& line, int scale) {
    // Each character takes kPixelAdvance columns, minus one trailing column for the last, all
    // times scale. Three characters at scale 2 give (3×kPixelAdvance−1)×2.
    return line.empty() ? 0 : (static_cast<int>(line.size()) * kPixelAdvance - 1) * scale;
}

void DrawPixelText(Canvas& canvas, int x, int y, const std::string& line, int scale, const Rgba& colour,
                   const Rgba& outline) {
    // The first pass fills each lit pixel grown by one pixel on every side, in the outline colour.
    // The second pass draws the exact pixels in the text colour over it, so the outline shows only
    // as a one-pixel rim around the text.
    for (int pass = 0; pass < 2; ++pass) {
        const int grow = pass == 0 ? 1 : 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const PixelGlyph& g = FindPixelGlyph(line[i]);
            const int left = x + static_cast<int>(i) * kPixelAdvance * scale;
            for (int row = 0; row < kPixelHeight; ++row)
                for (int column = 0; column < 3; ++column)
                    if (g.rows[row] & (4 >> column))
                        canvas.Fill(
                            Shape::Rect(static_cast<float>(left + column * scale - grow),
                                        static_cast<float>(y + row * scale - grow),
                                        static_cast<float>(scale + 2 * grow), static_cast<float>(scale + 2 * grow)),
                            pass == 0 ? outline : colour);
        }
    }
}

}  // namespace Resgen
