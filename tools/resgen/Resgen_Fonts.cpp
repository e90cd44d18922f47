// Bitmap fonts: for each font a square PNG of glyph cells (ten to a row, the
// characters 32 to 127 from the top-left cell on, white with the glyph's
// coverage as alpha) and the ".fbf" metrics file the engine reads with it:
//
//   uint32 0 (no skipped values), eight int32 header values, then per
//   character: uint16 code; int32 width, advance, height, ink left, ink
//   width; float32 bearing; int32 spacing, vertical offset.
//
// In a cell the pen starts kPad pixels from the left edge (the bearing moves
// the cell back by as much when text is laid out) and the baseline lies
// `baseline` pixels below the top edge, the font's line centred in the cell.
// Header: pixel size, cell height below the baseline (the baseline offset),
// ascent, cell size, descent, baseline from the top (the glyph offset), line
// height, 0. A glyph's vertical offset is its ink's top below the cell's top.
#include <cmath>

#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

constexpr int kPad = 1;
constexpr int kCellsPerRow = 10;
constexpr int kFirst = 32, kCount = 96;
// Pixel heights of a font, and of its cells.
constexpr int kMinSize = 6, kMaxSize = 200, kMaxCell = 400;

}  // namespace

int GenerateFonts(const Inputs& in, Output& out) {
    const Table table(in.dataFolder, "fonts.tsv");
    for (const Table::Row& row : table.Rows()) {
        const std::string name = row.Text("name");
        const int size = row.Int("size", kMinSize, kMaxSize), cell = row.Int("cell", size, kMaxCell);
        const int side = row.Int("image", 1, Image::kMaxSide);
        if (side < cell * kCellsPerRow) row.Fail("image", "cells do not fit");
        const FontFace::Metrics m = in.face->VerticalMetrics(static_cast<float>(size));
        const int baseline = static_cast<int>(std::lround((cell - (m.ascent + m.descent)) / 2 + m.ascent));

        Image image(side, side, {255, 255, 255, 0});
        std::string fbf;
        PutI32(fbf, 0);
        for (int32_t h : {size, cell - baseline, static_cast<int>(std::lround(m.ascent)), cell,
                          static_cast<int>(std::lround(m.descent)), baseline,
                          static_cast<int>(std::lround(m.ascent + m.descent + m.lineGap)), 0})
            PutI32(fbf, h);
        for (int k = 0; k < kCount; ++k) {
            const int code = kFirst + k;
            // 127 is a control character: drawn and advanced as a space.
            const int shown = code == 127 ? ' ' : code;
            const GlyphBitmap g = in.face->Rasterise(shown, static_cast<float>(size));
            const int left = kPad + g.x, top = baseline + g.y;
            if (g.width > 0 && (left < 0 || top < 0 || left + g.width > cell || top + g.height > cell))
                row.Fail("cell", "character " + std::to_string(code) + " does not fit its cell");
            const int cellX = (k % kCellsPerRow) * cell, cellY = (k / kCellsPerRow) * cell;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    image.Set(cellX + left + x, cellY + top + y,
                              {255, 255, 255, g.coverage[static_cast<std::size_t>(y) * g.width + x]});
            const int advance = static_cast<int>(std::lround(in.face->Advance(shown, static_cast<float>(size))));
            PutU16(fbf, static_cast<uint16_t>(code));
            PutI32(fbf, advance);                   // width
            PutI32(fbf, advance);                   // advance
            PutI32(fbf, g.height);                  // height
            PutI32(fbf, g.x);                       // ink left of the pen
            PutI32(fbf, g.width);                   // ink width
            PutF32(fbf, static_cast<float>(kPad));  // bearing
            PutI32(fbf, 0);                         // spacing
            PutI32(fbf, g.height > 0 ? top : 0);    // vertical offset
        }
        const std::string base = "Fonts\\" + name + "\\" + name;
        out.Write(base + ".fbf", fbf);
        out.WritePng(base + ".png", image);
    }
    return static_cast<int>(table.Rows().size()) * 2;
}

}  // namespace Resgen
