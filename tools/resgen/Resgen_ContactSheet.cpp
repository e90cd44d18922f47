// The contact sheet: every sprite sheet of a generated tree on one picture,
// in the order of animations.tsv, each scaled to fit its cell (small sheets
// shown twice their size) over a checkerboard that shows what is
// transparent, its name below it.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "Resgen_Generators.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

// Sheets fill eight per row, so rows = ceil(count / 8); for example, 17 sheets give 3 rows.
constexpr int kColumns = 8;
constexpr int kPictureWidth = 200, kPictureHeight = 160;
constexpr int kNameHeight = 18, kGap = 8;
// Each cell is the picture area, then the name strip, then a gap. The whole sheet is 8 * 208 + 8 =
// 1672 pixels wide.
constexpr int kCellWidth = kPictureWidth + kGap, kCellHeight = kPictureHeight + kNameHeight + kGap;
constexpr float kLargest = 2.0f;  // the most a small sheet is scaled up
constexpr int kCheck = 8;         // the checkerboard's squares
const Rgba kBackground = {236, 232, 222, 255};
const Rgba kLightCheck = {205, 205, 205, 255}, kDarkCheck = {160, 160, 160, 255};
const Rgba kInk = {30, 30, 34, 255};

// Squares at the right and bottom edges can overrun w and h when those are not multiples of 8, so
// the clip trims them. Saved removes the clip again on return.
void Checkerboard(Canvas& c, float x, float y, float w, float h) {
    Canvas::Saved saved(c);
    c.Clip(Shape::Rect(x, y, w, h));
    c.Fill(Shape::Rect(x, y, w, h), kLightCheck);
    Shape dark;
    // Starting each row at column `row % 2` staggers the dark squares. They are all gathered into
    // one shape and filled once.
    for (int row = 0; row * kCheck < h; ++row)
        for (int column = row % 2; column * kCheck < w; column += 2)
            dark.Add(Shape::Rect(x + column * kCheck, y + row * kCheck, kCheck, kCheck));
    c.Fill(dark, kDarkCheck);
}

}  // namespace

void WriteContactSheet(const std::string& dataFolder, const std::string& resourcesFolder, const FontFace& face,
                       const std::string& outPath) {
    const Table table(dataFolder, "animations.tsv");
    const int count = static_cast<int>(table.Rows().size());
    // With no rows this is 0, and the canvas is just the gap high.
    const int rows = (count + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * kCellWidth + kGap, rows * kCellHeight + kGap);
    sheet.Clear(kBackground);
    for (int i = 0; i < count; ++i) {
        const std::string name = table.Rows()[static_cast<std::size_t>(i)].Text("name");
        const Image image = DecodePng(ReadFile(resourcesFolder + "/Animations/" + name + ".png"), name);
        // The scale is the smallest of 2 and the two fits. A 64 x 32 sheet gives min(2, 3.125, 5)
        // = 2, drawn at 128 x 64; a 400 x 100 sheet gives 0.5.
        const float scale = std::min({kLargest, static_cast<float>(kPictureWidth) / image.Width(),
                                      static_cast<float>(kPictureHeight) / image.Height()});
        const float w = std::floor(image.Width() * scale), h = std::floor(image.Height() * scale);
        const float left = static_cast<float>(kGap + (i % kColumns) * kCellWidth);
        const float top = static_cast<float>(kGap + (i / kColumns) * kCellHeight);
        // Centred in the picture area, floored to whole pixels.
        const float x = left + std::floor((kPictureWidth - w) / 2), y = top + std::floor((kPictureHeight - h) / 2);
        Checkerboard(sheet, x, y, w, h);
        {
            // The scope undoes Translate and Scale before the next cell is drawn.
            Canvas::Saved saved(sheet);
            sheet.Translate(x, y);
            sheet.Scale(scale, scale);
            sheet.Draw(image, 0, 0, Filter::Nearest);
        }
        // When DrawCentred returns false, the name is drawn instead with Draw at size 7, from the
        // cell's left edge and 13 pixels below the picture area.
        if (!face.DrawCentred(sheet, left, top + kPictureHeight, kPictureWidth, kNameHeight, name, 13, kInk))
            face.Draw(sheet, left, top + kPictureHeight + 13, name, 7, kInk);
    }
    const std::string png = EncodePng(sheet.ToImage());
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    file.close();
    // The stream state is checked after close, so a failed write or close throws.
    if (!file) throw Error("cannot write " + outPath);
}

}  // namespace Resgen
