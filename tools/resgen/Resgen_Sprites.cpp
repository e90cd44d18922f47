// Sprite sheets: one PNG per animation, a grid of equal cells whose frame i
// sits at column i mod C and row i div C counted from the bottom of the image
// (the order the engine cuts frames in). Each frame shows the figure of its
// look and its caption or per-frame note; when asked (Inputs::labels), a
// label with the animation's name and the frame number too, so a
// screenshot tells which animation and frame is on screen.
#include <algorithm>
#include <array>
#include <cmath>

#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

constexpr float kPi = 3.14159265358979f;
const Rgba kLabelColour = {255, 255, 255, 255};
const Rgba kLabelOutline = {0, 0, 0, 255};
const Rgba kDark = {30, 30, 34, 255};

struct Sheet {
    std::string name;
    int columns, rows, frames, width, height;  // grid, frame count, cell size
    std::string look, variant;                 // "door:h": look "door", variant "h"
    Rgba colour;
    std::string caption;
    std::vector<std::string> notes;
    std::vector<Rgba> tints;
};

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

Sheet ReadSheet(const Table::Row& row) {
    Sheet s;
    s.name = row.Text("name");
    const auto grid = row.Size("grid");
    const auto frame = row.Size("frame");
    s.columns = grid[0], s.rows = grid[1], s.width = frame[0], s.height = frame[1];
    s.frames = row.Int("frames");
    if (s.columns > 256 || s.rows > 256) row.Fail("grid", "more than 256 columns or rows");
    if (s.frames < 1 || s.frames > s.columns * s.rows) row.Fail("frames", "does not fit the grid");
    const int64_t sheetWidth = int64_t{s.columns} * s.width, sheetHeight = int64_t{s.rows} * s.height;
    if (!Image::Fits(sheetWidth, sheetHeight))
        row.Fail("frame", "a sheet of " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                              " pixels; at most " + std::to_string(Image::kMaxSide) + " a side");
    const std::vector<std::string> look = Split(row.Text("look"), ':');
    s.look = look[0];
    s.variant = look.size() > 1 ? look[1] : "";
    s.colour = row.Colour("colour");
    s.caption = Unescape(row.Text("caption"));
    if (!row.Text("notes").empty())
        for (const std::string& note : Split(row.Text("notes"), '|')) s.notes.push_back(Unescape(note));
    if (!row.Text("tints").empty())
        for (const std::string& t : Split(row.Text("tints"), '|')) {
            Rgba c;
            if (!ParseColour(t, c)) row.Fail("tints", "not a colour: \"" + t + "\"");
            s.tints.push_back(c);
        }
    if (!s.notes.empty() && static_cast<int>(s.notes.size()) != s.frames) row.Fail("notes", "one per frame");
    if (!s.tints.empty() && static_cast<int>(s.tints.size()) != s.frames) row.Fail("tints", "one per frame");
    return s;
}

// The label: the animation's name in lines that break after an underscore,
// followed by the frame number, from the top-left corner (from the
// bottom-left for figures, whose faces are near the top); when the name does
// not fit in `room` pixels of height, the frame number alone in the
// bottom-right corner. Returns the height the label takes from the top (0
// for the number alone or a label at the bottom).
int DrawLabel(Canvas& f, const std::string& name, int frame, int room, bool atBottom) {
    const int w = f.Width(), h = f.Height();
    const int scale = (w >= 200 && h >= 100) ? 2 : 1;
    const int lineHeight = kPixelLinePitch * scale;
    const std::string number = std::to_string(frame);
    const auto fits = [&](const std::string& line) { return PixelTextWidth(line, scale) <= w - 2; };
    {
        std::vector<std::string> lines(1);
        const std::vector<std::string> words = Split(name, '_');
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::string token = words[i] + (i + 1 < words.size() ? "_" : "");
            if (fits(lines.back() + token)) {
                lines.back() += token;
                continue;
            }
            while (!token.empty()) {  // a part wider than the frame breaks anywhere
                std::size_t take = token.size();
                while (take > 1 && !fits(token.substr(0, take))) --take;
                lines.push_back(token.substr(0, take));
                token.erase(0, take);
            }
        }
        if (lines.front().empty()) lines.erase(lines.begin());
        if (fits(lines.back() + " " + number)) lines.back() += " " + number;
        else lines.push_back(number);
        const int height = static_cast<int>(lines.size()) * lineHeight + 1;
        bool allFit = height <= std::min(room, h - 1);
        for (const std::string& line : lines) allFit = allFit && fits(line);
        if (allFit) {
            const int top = atBottom ? h - height : 1;
            for (std::size_t i = 0; i < lines.size(); ++i)
                DrawPixelText(f, 1, top + static_cast<int>(i) * lineHeight, lines[i], scale, kLabelColour,
                              kLabelOutline);
            return atBottom ? 0 : height;
        }
    }
    const int numberWidth = PixelTextWidth(number, scale);
    if (numberWidth + 2 <= w && kPixelHeight * scale + 2 <= h)
        DrawPixelText(f, w - 1 - numberWidth, h - 1 - kPixelHeight * scale, number, scale, kLabelColour,
                      kLabelOutline);
    return 0;
}

// A round-cornered panel with a darker border.
void Panel(Canvas& f, float x, float y, float w, float h, const Rgba& c) {
    const float r = std::max(2.0f, std::min(w, h) / 8);
    f.Fill(Shape::RoundRect(x, y, w, h, r), Shade(c, -0.4f));
    const float b = std::max(1.5f, std::min(w, h) / 24);
    f.Fill(Shape::RoundRect(x + b, y + b, w - 2 * b, h - 2 * b, r - b / 2), c);
}

void Figure(Canvas& f, const std::string& facing, const Rgba& c, int frame) {
    const float w = f.Width(), h = f.Height();
    const float bob = (frame % 2) * h / 32;
    const float cx = w / 2, cy = h * 0.55f + bob;
    const float rx = w * 0.36f, ry = h * 0.36f;
    // Feet, one lifted in every other frame.
    const float lift = (frame % 2 == 0 ? 1.0f : -1.0f) * h / 32;
    f.Fill(Shape::Ellipse(cx - rx * 0.5f, h * 0.9f - lift, rx * 0.35f, h * 0.07f), Shade(c, -0.6f));
    f.Fill(Shape::Ellipse(cx + rx * 0.5f, h * 0.9f + lift, rx * 0.35f, h * 0.07f), Shade(c, -0.6f));
    f.Fill(Shape::Ellipse(cx, cy, rx + 1, ry + 1), Shade(c, -0.55f));
    f.Fill(Shape::Ellipse(cx, cy, rx, ry), c);
    if (facing == "up") {  // seen from behind
        f.Fill(Shape::Ellipse(cx, cy - ry * 0.35f, rx * 0.6f, ry * 0.35f), Shade(c, -0.25f));
        return;
    }
    float look = 0;
    if (facing == "left") look = -1;
    if (facing == "right") look = 1;
    const float eyeY = cy - ry * 0.3f, eyeR = std::max(1.5f, w * 0.09f);
    for (int side = -1; side <= 1; side += 2) {
        if (look != 0 && side != look) continue;  // one eye shows in profile
        const float ex = cx + side * rx * 0.38f + look * rx * 0.3f;
        f.Fill(Shape::Ellipse(ex, eyeY, eyeR, eyeR * 1.2f), Rgba{255, 255, 255, 255});
        const float down = facing == "down" ? eyeR * 0.4f : 0.0f;
        f.Fill(Shape::Ellipse(ex + look * eyeR * 0.4f, eyeY + down, eyeR * 0.5f, eyeR * 0.6f), kDark);
    }
    if (facing == "alone")  // waiting to join: a raised hand
        f.Fill(Shape::Ellipse(cx + rx * 1.05f, cy - ry * 0.9f, rx * 0.22f, ry * 0.22f), c);
}

void Door(Canvas& f, bool horizontal, const Rgba& c, int frame) {
    const float w = f.Width(), h = f.Height();
    f.Fill(Shape::Rect(0, 0, w, h), Shade(c, -0.5f));
    const float open = frame == 0 ? 0.0f : frame == 1 ? 0.45f : 0.8f;  // share of each half pulled back
    const float inset = 2;
    if (horizontal) {
        const float half = (w - 2 * inset) / 2, leaf = half * (1 - open);
        f.Fill(Shape::Rect(inset, inset, leaf, h - 2 * inset), c);
        f.Fill(Shape::Rect(w - inset - leaf, inset, leaf, h - 2 * inset), c);
    } else {
        const float half = (h - 2 * inset) / 2, leaf = half * (1 - open);
        f.Fill(Shape::Rect(inset, inset, w - 2 * inset, leaf), c);
        f.Fill(Shape::Rect(inset, h - inset - leaf, w - 2 * inset, leaf), c);
    }
}

void Planks(Canvas& f, bool horizontal, const Rgba& c) {
    const int w = f.Width(), h = f.Height();
    f.Clear(c);
    const Rgba seam = Shade(c, -0.35f);
    const int step = 8;
    if (horizontal) {
        for (int y = step - 1; y < h; y += step) f.Fill(Shape::Rect(0, y, w, 1), seam);
    } else {
        for (int x = step - 1; x < w; x += step) f.Fill(Shape::Rect(x, 0, 1, h), seam);
    }
    f.Stroke(Shape::Rect(0 + 1 / 2, 0 + 1 / 2, static_cast<float>(w) - 1, static_cast<float>(h) - 1), 1, seam, Join::Miter);
}

void Shooter(Canvas& f, const std::string& direction, const Rgba& c, int frame) {
    const float w = f.Width(), h = f.Height();
    f.Fill(Shape::RoundRect(w * 0.15f, h * 0.15f, w * 0.7f, h * 0.7f, w * 0.1f), c);
    const Rgba barrel = frame == 2 ? Rgba{255, 200, 60, 255} : Shade(c, -0.5f);
    const float t = w * 0.22f;  // barrel thickness
    if (direction == "left") f.Fill(Shape::Rect(0, h / 2 - t / 2, w / 2, t), barrel);
    if (direction == "right") f.Fill(Shape::Rect(w / 2, h / 2 - t / 2, w / 2, t), barrel);
    if (direction == "up") f.Fill(Shape::Rect(w / 2 - t / 2, 0, t, h / 2), barrel);   // up is the image's top
    if (direction == "down") f.Fill(Shape::Rect(w / 2 - t / 2, h / 2, t, h / 2), barrel);
    if (frame == 1) f.Fill(Shape::Ellipse(w / 2, h / 2, w * 0.12f, h * 0.12f), Rgba{255, 120, 40, 255});
}

// The figure of one frame; false when the frame carries no label (plain
// fills such as the fade sheet, which must stay one colour).
bool DrawFigure(Canvas& f, const Sheet& s, int frame, const Rgba& c) {
    const float w = f.Width(), h = f.Height();
    const std::string& look = s.look;
    if (look == "plain") {
        f.Clear(c);
        return false;
    }
    if (look == "panel") Panel(f, 0, 0, w, h, c);
    else if (look == "button") Panel(f, 0, 0, w, h, frame == 0 && s.frames > 1 ? Shade(c, 0.3f) : c);
    else if (look == "box") {
        f.Clear(frame % 2 ? Shade(c, -0.15f) : c);
        f.Stroke(Shape::Rect(0 + 1 / 2, 0 + 1 / 2, w - 1, h - 1), 1, Shade(c, -0.45f), Join::Miter);
    } else if (look == "disc") {
        f.Fill(Shape::Ellipse(w / 2, h / 2, w / 2, h / 2), Shade(c, -0.45f));
        f.Fill(Shape::Ellipse(w / 2, h / 2, w / 2 - 1.2f, h / 2 - 1.2f), c);
        f.Fill(Shape::Ellipse(w * 0.38f, h * 0.35f, w * 0.14f, h * 0.12f), Shade(c, 0.5f));
    } else if (look == "figure") Figure(f, s.variant, c, frame);
    else if (look == "crowd") {
        for (int k = 0; k < 4; ++k) {
            Canvas one(f.Width() / 2, f.Height() / 2);
            Figure(one, "down", Shade(c, (k % 2) * -0.2f), frame + k);
            f.Draw(one.ToImage(), (k % 2) * f.Width() / 2, (k / 2) * f.Height() / 2);
        }
    } else if (look == "arrow") {  // points left (-x) when not rotated
        const float t = std::max(1.5f, h * 0.3f);
        f.Fill(Shape::Rect(w * 0.3f, h / 2 - t / 2, w * 0.7f, t), c);
        f.Fill(Shape::Polygon({{0, h / 2}, {w * 0.35f, 0}, {w * 0.35f, h}}), Shade(c, -0.3f));
        f.Fill(Shape::Rect(w - 3, 0, 3, h), Shade(c, 0.4f));
    } else if (look == "pointer") {
        const std::vector<Point> arrow = {{0, 0}, {0, h * 0.78f}, {w * 0.2f, h * 0.6f}, {w * 0.34f, h * 0.92f},
                                          {w * 0.46f, h * 0.86f}, {w * 0.32f, h * 0.55f}, {w * 0.56f, h * 0.55f}};
        f.Fill(Shape::Polygon(arrow), kDark);
        std::vector<Point> inner;
        for (const Point& p : arrow) inner.push_back({p.x * 0.8f + 1.2f, p.y * 0.8f + 2.2f});
        f.Fill(Shape::Polygon(inner), c);
    } else if (look == "probe") {
        f.Clear(WithAlpha(c, 0x50));
        f.Stroke(Shape::Rect(0 + 1 / 2, 0 + 1 / 2, w - 1, h - 1), 1, c, Join::Miter);
    } else if (look == "bar") {
        Panel(f, 0, 0, w, h, {40, 44, 52, 255});
        const float inner = w - 12, filled = s.frames > 1 ? inner * frame / (s.frames - 1) : inner;
        f.Fill(Shape::Rect(6, h * 0.55f, filled, h * 0.3f), c);
        for (int k = 0; k <= 4; ++k) f.Fill(Shape::Rect(static_cast<int>(6 + inner * k / 4), static_cast<int>(h * 0.5f), 1, 3), kLabelColour);
    } else if (look == "flag") {
        const float pole = std::max(2.0f, w * 0.1f), px = w * 0.2f;
        f.Fill(Shape::Ellipse(px + pole / 2, h - 3, w * 0.3f, 3), Shade(c, -0.6f));
        f.Fill(Shape::Rect(px, h * 0.06f, pole, h * 0.92f), Rgba{90, 90, 96, 255});
        const float wave = std::sin(frame * kPi / 3) * h * 0.03f;
        f.Fill(Shape::Polygon({{px + pole, h * 0.08f}, {w * 0.95f, h * 0.1f + wave}, {w * 0.95f, h * 0.3f + wave},
                       {px + pole, h * 0.32f}}), c);
    } else if (look == "water") {
        f.Fill(Shape::RoundRect(0, 0, w, h, 6), Shade(c, -0.3f));
        f.Fill(Shape::RoundRect(2, 2, w - 4, h - 4, 5), c);
        for (float y = 8; y < h - 4; y += 10)
            for (float x = 4; x < w - 8; x += 12) f.Stroke(Shape::Segment({x, y + 2}, {x + 4, y}), 1.2f, Shade(c, 0.45f)), f.Stroke(Shape::Segment({x + 4, y}, {x + 8, y + 2}), 1.2f, Shade(c, 0.45f));
    } else if (look == "hole") {
        f.Fill(Shape::RoundRect(0, 0, w, h, std::min(w, h) / 5), Rgba{93, 64, 55, 255});
        f.Fill(Shape::RoundRect(3, 3, w - 6, h - 6, std::min(w, h) / 6), c);
        if (frame == 1 && s.frames > 1) f.Fill(Shape::Ellipse(w / 2, h / 2, w * 0.2f, h * 0.2f), Rgba{200, 60, 60, 255});
    } else if (look == "planks") Planks(f, s.variant != "v", c);
    else if (look == "door") Door(f, s.variant == "h", c, frame);
    else if (look == "lever") {
        f.Fill(Shape::Rect(w * 0.2f, h * 0.7f, w * 0.6f, h * 0.25f), Shade(c, -0.4f));
        const float tipX = frame == 0 ? w * 0.25f : w * 0.75f;
        f.Stroke(Shape::Segment({w / 2, h * 0.75f}, {tipX, h * 0.2f}), std::max(2.0f, w * 0.1f), c);
        f.Fill(Shape::Ellipse(tipX, h * 0.2f, w * 0.12f, h * 0.12f), Rgba{211, 47, 47, 255});
    } else if (look == "sign") {
        f.Fill(Shape::Rect(w / 2 - 2, h * 0.5f, 4, h * 0.5f), Shade(c, -0.4f));
        Panel(f, 0, 0, w, h * 0.65f, c);
    } else if (look == "warning") {
        f.Fill(Shape::Polygon({{w / 2, 0}, {w, h}, {0, h}}), kDark);
        f.Fill(Shape::Polygon({{w / 2, 3}, {w - 2.5f, h - 1.5f}, {2.5f, h - 1.5f}}), c);
    } else if (look == "bubble") {
        f.Fill(Shape::Polygon({{w * 0.2f, h * 0.7f}, {w * 0.45f, h * 0.7f}, {w * 0.15f, h}}), c);
        f.Fill(Shape::RoundRect(0, 0, w, h * 0.75f, w * 0.2f), Shade(c, -0.5f));
        f.Fill(Shape::RoundRect(1, 1, w - 2, h * 0.75f - 2, w * 0.2f), c);
    } else if (look == "jewel") {
        f.Fill(Shape::Polygon({{w / 2, 0}, {w, h * 0.38f}, {w / 2, h}, {0, h * 0.38f}}), Shade(c, -0.4f));
        f.Fill(Shape::Polygon({{w / 2, 2}, {w - 2.5f, h * 0.38f}, {w / 2, h - 2.5f}, {2.5f, h * 0.38f}}), c);
        f.Fill(Shape::Polygon({{w / 2, 2}, {w * 0.7f, h * 0.38f}, {w * 0.3f, h * 0.38f}}), Shade(c, 0.5f));
    } else if (look == "shooter") Shooter(f, s.variant, c, frame);
    else if (look == "title") {
        f.Clear(c);
        for (int k = 0; k < 6; ++k)  // rolling hills
            f.Fill(Shape::Ellipse(w * (k + 0.5f) / 6, h * 1.02f, w / 8, h * 0.2f), Shade(c, 0.15f));
        // The Start button sits on the picture's hit area, 120 x 115 pixels
        // from 60 left to 60 right of the centre and from 25 above to 90
        // below it.
        Panel(f, w / 2 - 60, h / 2 - 25, 120, 115, frame == 0 ? Rgba{120, 170, 90, 255} : Rgba{80, 130, 60, 255});
    } else if (look == "icon") Panel(f, 0, 0, w, h, c);
    else throw Error(s.name + ": unknown look \"" + look + "\"");
    return true;
}

// Where a look's caption goes: x, y, width, height, inside the look's border.
std::array<float, 4> CaptionBox(const Sheet& s, const Canvas& f, int labelHeight) {
    const float w = f.Width(), h = f.Height(), top = static_cast<float>(labelHeight);
    const float m = std::max(2.0f, std::min(w, h) / 16);
    if (s.look == "sign") return {m, top, w - 2 * m, h * 0.65f - top - m};
    if (s.look == "bubble") return {1, top, w - 2, h * 0.75f - top - 1};
    if (s.look == "title") return {0, top, w, h * 0.35f - top};
    return {m, std::max(top, m), w - 2 * m, h - std::max(top, m) - m};
}

// Draws one frame; a caption or page that does not fit the frame even at the
// smallest size stops the run at the table row that holds it.
void DrawFrame(Canvas& f, const Sheet& s, int frame, const Inputs& in, const Table::Row& row) {
    const FontFace& face = *in.face;
    const Rgba c = s.tints.empty() ? s.colour : s.tints[static_cast<std::size_t>(frame)];
    if (!DrawFigure(f, s, frame, c)) return;
    std::string caption = s.caption;
    if (!s.notes.empty()) caption += (caption.empty() ? "" : "\n") + s.notes[static_cast<std::size_t>(frame)];
    // A caption keeps at least two thirds of the frame; the name gives way.
    const int labelHeight =
        in.labels ? DrawLabel(f, s.name, frame, caption.empty() ? f.Height() : f.Height() / 3,
                              s.look == "figure" || s.look == "crowd")
                  : 0;
    if (s.look == "title")
        if (!face.DrawCentred(f, f.Width() / 2.0f - 60, f.Height() / 2.0f - 25, 120, 115, "Start", 32,
                              {255, 255, 255, 255}))
            row.Fail("look", "the Start button's text does not fit");
    if (caption.empty()) return;
    const auto box = CaptionBox(s, f, labelHeight);
    const float maxHeight = s.look == "title" ? 96.0f : std::min(160.0f, std::max(box[3] * 0.5f, 7.0f));
    if (!face.DrawCentred(f, box[0], box[1], box[2], box[3], caption, maxHeight, TextColourOn(c))) {
        if (s.notes.empty()) row.Fail("caption", "does not fit its frame");
        row.Fail("notes", "page " + std::to_string(frame + 1) + " does not fit its frame");
    }
}

}  // namespace

int GenerateSprites(const Inputs& in, Output& out) {
    const Table table(in.dataFolder, "animations.tsv");
    for (const Table::Row& row : table.Rows()) {
        const Sheet s = ReadSheet(row);
        Image sheet(s.columns * s.width, s.rows * s.height);
        for (int i = 0; i < s.frames; ++i) {
            Canvas frame(s.width, s.height);
            DrawFrame(frame, s, i, in, row);
            const int column = i % s.columns, rowFromBottom = i / s.columns;
            sheet.Paste(frame.ToImage(), column * s.width, sheet.FromBottom(rowFromBottom * s.height, s.height));
        }
        out.WritePng("Animations\\" + s.name + ".png", sheet);
    }
    return static_cast<int>(table.Rows().size());
}

}  // namespace Resgen
