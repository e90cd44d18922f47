#pragma once
// Text for the generated images: outline text rasterised from a TrueType
// font (captions, the bitmap fonts' glyphs) and a small pixel font for the
// labels that name a sprite's animation and frame (capitals 3 x 5 pixels,
// which fit a name into a 32-pixel frame).
#include <string>
#include <vector>

#include "Resgen_Canvas.h"

struct stbtt_fontinfo;

namespace Resgen {

// One glyph rasterised at a pixel size: coverage 0..255, `width` x `height`
// (the ink's bounding box; empty for a blank), its top-left corner at (x, y)
// from the pen position on the baseline (y negative above the baseline).
struct GlyphBitmap {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

class FontFace {
public:
    // Reads a TrueType file; throws when it is not one.
    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Vertical metrics at a pixel height (ascent to descent): ascent above
    // the baseline and descent below it (both positive), and the gap between
    // lines, in pixels.
    struct Metrics {
        float ascent, descent, lineGap;
    };
    Metrics VerticalMetrics(float pixelHeight) const;
    // The pen advance of a character, in pixels (unrounded).
    float Advance(int codepoint, float pixelHeight) const;
    float Kerning(int first, int second, float pixelHeight) const;
    // The character at a whole-pixel pen position.
    GlyphBitmap Rasterise(int codepoint, float pixelHeight) const;

    // Width of one line of text in pixels.
    float Measure(const std::string& line, float pixelHeight) const;
    // One line with its baseline at y and its pen starting at x.
    void Draw(Canvas& canvas, float x, float baseline, const std::string& line, float pixelHeight,
              const Rgba& colour) const;
    // The largest whole pixel height up to `maxHeight` at which the lines
    // (split at '\n') fit a box of w x h; 0 when they do not fit even at 7.
    float FittingSize(float w, float h, const std::string& text, float maxHeight) const;
    // Lines (split at '\n') centred in the box, at the largest pixel height up
    // to `maxHeight` at which they fit. False, with nothing drawn, when they
    // do not fit even at 7.
    [[nodiscard]] bool DrawCentred(Canvas& canvas, float x, float y, float w, float h, const std::string& text,
                                   float maxHeight, const Rgba& colour) const;

private:
    float Scale(float pixelHeight) const;

    std::string data_;
    stbtt_fontinfo* info_;
};

// The pixel font: characters 4 pixels apart, 5 high, lines 6 apart, each
// drawn `scale` times larger; letters show as capitals.
constexpr int kPixelAdvance = 4;
constexpr int kPixelHeight = 5;
constexpr int kPixelLinePitch = 6;
int PixelTextWidth(const std::string& line, int scale);
// One line with its top-left at (x, y), each character ringed by `outline`.
void DrawPixelText(Canvas& canvas, int x, int y, const std::string& line, int scale, const Rgba& colour,
                   const Rgba& outline);

}  // namespace Resgen
