// GUI assets: the default skins (".gui" records and their image), the plain
// images, overlay symbols, cursors, the debug form's picture and the window
// icon.
//
// ".gui": int32 record count, then per record eight float32: x, y, width,
// height of its rectangle in the image (y from the image's bottom edge) and
// its slice lines left, right, bottom, top (from the rectangle's lower-left
// corner). The generator packs a skin's records into rows from the image's
// bottom edge, one pixel apart, and rounds the image up to powers of two.
//
// ".ico": the icon directory (reserved 0, type 1, count), one 16-byte entry
// per image (width, height, colours 0, reserved 0, planes 1, 32 bits, byte
// size, offset), then each image as a PNG.
#include <cmath>
#include <map>

#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

// A skin's image is 128 pixels wide, its records placed in rows; a skin
// has at most 64 records.
constexpr int kRowWidth = 128;
constexpr int kMaxRecords = 64;
// Cursors, icons and overlays are at most 256 pixels a side.
constexpr int kMaxImageSide = 256;

const Rgba kInk = {28, 30, 36, 255};
const Rgba kFocus = {52, 97, 168, 255};

int PowerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// A box whose edges catch the light from the top-left (raised) or from the
// bottom-right (sunken), inside a one-pixel dark outline.
void Bevel(Canvas& c, const Rgba& colour, bool raised) {
    const int w = c.Width(), h = c.Height();
    c.Clear(Shade(colour, -0.6f));
    c.Fill(Shape::Rect(1, 1, w - 2, h - 2), colour);
    const Rgba light = Shade(colour, 0.55f), dark = Shade(colour, -0.3f);
    const Rgba& first = raised ? light : dark;
    const Rgba& second = raised ? dark : light;
    c.Fill(Shape::Rect(1, 1, w - 2, 1), first);
    c.Fill(Shape::Rect(1, 1, 1, h - 2), first);
    c.Fill(Shape::Rect(1, h - 2, w - 2, 1), second);
    c.Fill(Shape::Rect(w - 2, 1, 1, h - 2), second);
}

void Cross(Canvas& c) {
    const float w = c.Width(), h = c.Height();
    c.Stroke(Shape::Segment({w * 0.3f, h * 0.3f}, {w * 0.7f, h * 0.7f}), 1.8f, kInk);
    c.Stroke(Shape::Segment({w * 0.7f, h * 0.3f}, {w * 0.3f, h * 0.7f}), 1.8f, kInk);
}

// One skin record's pixels.
Image DrawRecord(const Table::Row& row, int width, int height) {
    Canvas c(width, height);
    const std::string look = row.Text("look");
    const Rgba colour = row.Colour("colour");
    const float w = width, h = height;
    if (look == "raised" || look == "focused" || look == "close" || look == "grip-v" || look == "grip-h") {
        Bevel(c, colour, true);
    } else if (look == "sunken" || look == "close-sunken") {
        Bevel(c, colour, false);
    } else if (look == "track") {
        c.Clear(Shade(colour, -0.25f));
        c.Fill(Shape::Rect(1, 1, width - 2, height - 2), colour);
    } else if (look == "caption") {
        for (int x = 0; x < width; ++x) c.Fill(Shape::Rect(x, 0, 1, height), Shade(colour, 0.35f * x / width));
        c.Stroke(Shape::Rect(0 + 1 / 2, 0 + 1 / 2, w - 1, h - 1), 1, Shade(colour, -0.5f), Join::Miter);
    } else if (look.rfind("radio", 0) == 0) {
        c.Fill(Shape::Ellipse(w / 2, h / 2, w / 2, h / 2), Shade(colour, -0.6f));
        c.Fill(Shape::Ellipse(w / 2, h / 2, w / 2 - 1.2f, h / 2 - 1.2f), colour);
        if (look.find("focused") != std::string::npos)
            c.Fill(Shape::Ellipse(w / 2, h / 2, w / 2 - 1.2f, h / 2 - 1.2f), WithAlpha(kFocus, 90));
        if (look.find("checked") != std::string::npos) c.Fill(Shape::Ellipse(w / 2, h / 2, w * 0.2f, h * 0.2f), kInk);
    } else {
        row.Fail("look", "unknown look \"" + look + "\"");
    }
    if (look == "focused") c.Stroke(Shape::Rect(3 + 1 / 2, 3 + 1 / 2, w - 6 - 1, h - 6 - 1), 1, kFocus, Join::Miter);
    if (look == "close" || look == "close-sunken") Cross(c);
    if (look == "grip-v")  // the thumb of a horizontal bar: lines across it
        for (int k = -1; k <= 1; ++k) c.Fill(Shape::Rect(width / 2 + 3 * k, 4, 1, height - 8), Shade(colour, -0.4f));
    if (look == "grip-h")
        for (int k = -1; k <= 1; ++k) c.Fill(Shape::Rect(4, height / 2 + 3 * k, width - 8, 1), Shade(colour, -0.4f));
    return c.ToImage();
}

int WriteSkins(const Inputs& in, Output& out) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Table::Row*>> skins;
    const Table table(in.dataFolder, "skins.tsv");
    for (const Table::Row& row : table.Rows()) {
        const std::string& skin = row.Text("skin");
        if (!skins.count(skin)) order.push_back(skin);
        if (row.Int("record", 0, kMaxRecords - 1) != static_cast<int>(skins[skin].size()))
            row.Fail("record", "records must count up from 0");
        skins[skin].push_back(&row);
    }
    for (const std::string& skin : order) {
        const std::vector<const Table::Row*>& records = skins[skin];
        struct Placed {
            int x, y, w, h;  // y from the bottom
        };
        std::vector<Placed> placed;
        int x = 0, y = 0, rowHeight = 0;
        for (const Table::Row* r : records) {
            const int w = r->Int("width", 1, kRowWidth), h = r->Int("height", 1, Image::kMaxSide);
            const int left = r->Int("left", 0, w), right = r->Int("right", 0, w), bottom = r->Int("bottom", 0, h),
                      top = r->Int("top", 0, h);
            if (!(left <= right && bottom <= top)) r->Fail("left", "slice lines outside the record");
            if (x + w > kRowWidth) x = 0, y += rowHeight + 1, rowHeight = 0;
            if (y + h > Image::kMaxSide) r->Fail("height", "the skin's records do not fit one image");
            placed.push_back({x, y, w, h});
            x += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        Image image(kRowWidth, PowerOfTwoAtLeast(y + rowHeight));
        std::string gui;
        PutU32(gui, static_cast<uint32_t>(records.size()));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Table::Row& r = *records[i];
            const Placed& p = placed[i];
            image.Paste(DrawRecord(r, p.w, p.h), p.x, image.FromBottom(p.y, p.h));
            for (int v : {p.x, p.y, p.w, p.h, r.Int("left", 0, p.w), r.Int("right", 0, p.w), r.Int("bottom", 0, p.h),
                          r.Int("top", 0, p.h)})
                PutF32(gui, static_cast<float>(v));
        }
        out.Write("Skins\\" + skin + "\\" + skin + ".gui", gui);
        out.WritePng("Skins\\" + skin + "\\" + skin + ".png", image);
    }
    return static_cast<int>(order.size()) * 2;
}

void Triangle(Canvas& c, const std::string& direction, const Rgba& colour) {
    const float w = c.Width(), h = c.Height(), m = w * 0.25f;
    if (direction == "down")
        c.Fill(Shape::Polygon({{m, h * 0.35f}, {w - m, h * 0.35f}, {w / 2, h * 0.7f}}), colour);
    else if (direction == "up")
        c.Fill(Shape::Polygon({{m, h * 0.65f}, {w - m, h * 0.65f}, {w / 2, h * 0.3f}}), colour);
    else if (direction == "left")
        c.Fill(Shape::Polygon({{w * 0.65f, m}, {w * 0.65f, h - m}, {w * 0.3f, h / 2}}), colour);
    else if (direction == "right")
        c.Fill(Shape::Polygon({{w * 0.35f, m}, {w * 0.35f, h - m}, {w * 0.7f, h / 2}}), colour);
    else
        throw Error("unknown triangle direction \"" + direction + "\"");
}

// A tree with roots: the game's emblem.
void Emblem(Canvas& c, const Rgba& leaves, const Rgba& wood) {
    const float s = c.Width() / 64.0f;
    c.Fill(Shape::Polygon({{28 * s, 30 * s}, {36 * s, 30 * s}, {38 * s, 50 * s}, {26 * s, 50 * s}}), wood);
    for (int k = -2; k <= 2; ++k)
        c.Stroke(Shape::Segment({32 * s, 48 * s}, {(32 + 9 * k) * s, 60 * s}), 3.0f * s, wood);
    c.Fill(Shape::Ellipse(32 * s, 20 * s, 24 * s, 17 * s), Shade(leaves, -0.4f));
    c.Fill(Shape::Ellipse(32 * s, 19 * s, 22 * s, 15 * s), leaves);
    c.Fill(Shape::Ellipse(25 * s, 14 * s, 7 * s, 5 * s), Shade(leaves, 0.35f));
}

Image DrawImage(const Table::Row& row, int width, int height) {
    const std::vector<std::string_view> look = gen::Split(row.Text("look"), ":");
    const Rgba colour = row.Colour("colour");
    Canvas c(width, height);
    const float w = width, h = height;
    if (look[0] == "plain") {
        c.Clear(colour);
    } else if (look[0] == "triangle" && look.size() == 2) {
        Triangle(c, std::string(look[1]), colour);
    } else if (look[0] == "pointer") {  // tip on the top-left pixel, where the hot spot is
        const std::vector<Point> arrow = {{0, 0},      {0, 22}, {5.5f, 17}, {9.5f, 26},
                                          {13, 24.5f}, {9, 16}, {16, 16},   {1.5f, 0}};
        c.Fill(Shape::Polygon(arrow), row.Colour("detail"));
        std::vector<Point> inner;
        for (const Point& p : arrow) inner.push_back({p.x * 0.78f + 1.3f, p.y * 0.78f + 2.6f});
        c.Fill(Shape::Polygon(inner), colour);
    } else if (look[0] == "ibeam") {  // centred on the hot spot's corner area
        const Rgba halo = row.Colour("detail");
        for (int pass = 0; pass < 2; ++pass) {
            const float g = pass == 0 ? 1.0f : 0.0f;
            const Rgba& ink = pass == 0 ? halo : colour;
            c.Fill(Shape::Rect(3 - g, 0, 1 + 2 * g, 16 + g), ink);
            c.Fill(Shape::Rect(0 - g, 0, 7 + 2 * g, 1 + 2 * g), ink);
            c.Fill(Shape::Rect(0 - g, 15 - g, 7 + 2 * g, 1 + 2 * g), ink);
        }
    } else if (look[0] == "panel") {
        c.Fill(Shape::RoundRect(0, 0, w, h, 8), Shade(colour, -0.4f));
        c.Fill(Shape::RoundRect(2, 2, w - 4, h - 4, 7), colour);
    } else if (look[0] == "icon") {
        Emblem(c, colour, row.Colour("detail"));
    } else {
        row.Fail("look", "unknown look " + gen::Quote(row.Text("look")));
    }
    return c.ToImage();
}

std::string IconFile(const std::vector<Image>& images) {
    std::vector<std::string> pngs;
    for (const Image& image : images) pngs.push_back(EncodePng(image));
    std::string ico;
    PutU16(ico, 0);
    PutU16(ico, 1);
    PutU16(ico, static_cast<uint16_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ico += static_cast<char>(images[i].Width() >= 256 ? 0 : images[i].Width());
        ico += static_cast<char>(images[i].Height() >= 256 ? 0 : images[i].Height());
        ico += '\0';
        ico += '\0';
        PutU16(ico, 1);
        PutU16(ico, 32);
        PutU32(ico, static_cast<uint32_t>(pngs[i].size()));
        PutU32(ico, offset);
        offset += static_cast<uint32_t>(pngs[i].size());
    }
    for (const std::string& png : pngs) ico += png;
    return ico;
}

int WriteImages(const Inputs& in, Output& out) {
    const Table table(in.dataFolder, "images.tsv");
    for (const Table::Row& row : table.Rows()) {
        const std::string& path = row.Text("path");
        const int width = row.Int("width", 1, kMaxImageSide), height = row.Int("height", 1, kMaxImageSide);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ico") == 0) {
            // The large image and a half-size one for small icon slots.
            out.Write(path, IconFile({DrawImage(row, width, height), DrawImage(row, width / 2, height / 2)}));
        } else {
            out.WritePng(path, DrawImage(row, width, height));
        }
    }
    return static_cast<int>(table.Rows().size());
}

}  // namespace

int GenerateGui(const Inputs& in, Output& out) { return WriteSkins(in, out) + WriteImages(in, out); }

}  // namespace Resgen
