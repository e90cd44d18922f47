// Sprite sheets: one PNG per animation, a grid of equal cells whose frame i
// sits at column i mod C and row i div C counted from the bottom of the image
// (the order the engine cuts frames in). Each frame shows the figure of its
// look and its caption or per-frame note; when asked (Inputs::labels), a
// label with the animation's name and the frame number too, so a
// screenshot tells which animation and frame is on screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "Resgen_Generators.h"
#include "Resgen_Looks.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

const Rgba kLabelColour = {255, 255, 255, 255};
const Rgba kLabelOutline = {0, 0, 0, 255};
const Rgba kWhite = {255, 255, 255, 255};
// Columns and rows of a sheet at most.
constexpr int kMaxGridSide = 256;

struct Sheet {
    std::string name;
    int columns, rows, frames, width, height;  // grid, frame count, cell size
    std::string look, variant;                 // "bridge:h:top": look "bridge", variant "h:top"
    Rgba colour;
    std::string caption;
    std::vector<std::string> notes;
    std::vector<Rgba> tints;
};

std::string Unescape(std::string_view text) {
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
    const auto grid = row.Size("grid", kMaxGridSide);
    const auto frame = row.Size("frame", Image::kMaxSide);
    s.columns = grid[0], s.rows = grid[1], s.width = frame[0], s.height = frame[1];
    s.frames = row.Int("frames", 1, kMaxGridSide * kMaxGridSide);
    if (s.frames > s.columns * s.rows) row.Fail("frames", "does not fit the grid");
    const int64_t sheetWidth = int64_t{s.columns} * s.width, sheetHeight = int64_t{s.rows} * s.height;
    if (!Image::Fits(sheetWidth, sheetHeight))
        row.Fail("frame", "a sheet of " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                              " pixels; at most " + std::to_string(Image::kMaxSide) + " a side");
    const std::string look = row.Text("look");
    const std::size_t colon = look.find(':');
    s.look = look.substr(0, colon);
    s.variant = colon == std::string::npos ? "" : look.substr(colon + 1);
    s.colour = row.Colour("colour");
    s.caption = Unescape(row.Text("caption"));
    if (!row.Text("notes").empty())
        for (std::string_view note : gen::Split(row.Text("notes"), "|")) s.notes.push_back(Unescape(note));
    if (!row.Text("tints").empty())
        for (std::string_view t : gen::Split(row.Text("tints"), "|"))
            s.tints.push_back(gen::HexColour<4>(t, row.Where(), "tints"));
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
        const std::vector<std::string_view> words = gen::Split(name, "_");
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::string token = std::string(words[i]) + (i + 1 < words.size() ? "_" : "");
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
        if (fits(lines.back() + " " + number))
            lines.back() += " " + number;
        else
            lines.push_back(number);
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
        DrawPixelText(f, w - 1 - numberWidth, h - 1 - kPixelHeight * scale, number, scale, kLabelColour, kLabelOutline);
    return 0;
}

}  // namespace

void Shaded(Canvas& canvas, const Shape& shape, const Rgba& c) {
    const Shape::Bounds box = shape.Box();
    canvas.Fill(shape, Paint::Linear({0, box.y0}, {0, box.y0 + (box.y1 - box.y0) * 0.7f}, Shade(c, 0.22f), c));
}

void Solid(Canvas& canvas, const Shape& shape, const Rgba& c, float outline) {
    Shaded(canvas, shape, c);
    canvas.Stroke(shape, outline, InkOf(c));
}

void GroundShadow(Canvas& canvas, float cx, float cy, float rx, float ry) {
    canvas.Fill(Shape::Ellipse(cx, cy, rx, ry),
                Paint::Radial({cx, cy}, std::max(rx, 0.1f), {0, 0, 0, 90}, {0, 0, 0, 0}));
}

namespace {

// The figure of one frame; false when the frame carries no label (plain
// fills such as the fade sheet, which must stay one colour).
bool DrawLook(Canvas& f, const Sheet& s, int frame, const Rgba& c, const FontFace& face) {
    if (s.look == "plain") {
        f.Clear(c);
        return false;
    }
    const LookFrame look{
        f, static_cast<float>(f.Width()), static_cast<float>(f.Height()), s.variant, frame, s.frames, c, face};
    if (!DrawFigureLook(s.look, look) && !DrawThingLook(s.look, look) && !DrawScreenLook(s.look, look))
        throw Error(s.name + ": unknown look \"" + s.look + "\"");
    return true;
}

// Where a look's caption goes: x, y, width, height, inside the look's border.
// A button's label keeps a margin at its sides of a fifth of its height.
std::array<float, 4> CaptionBox(const Sheet& s, const Canvas& f, int labelHeight) {
    const float w = f.Width(), h = f.Height(), top = static_cast<float>(labelHeight);
    const float m = std::max(2.0f, std::min(w, h) / 16);
    if (s.look == "sign") return {m, top, w - 2 * m, h * 0.65f - top - m};
    if (s.look == "bubble") return {1, top, w - 2, h * 0.75f - top - 1};
    if (s.look == "title") return {0, top, w, h * 0.35f - top};
    if (s.look == "logo") return {h * 1.05f, m, w - h * 1.05f - 2 * m, h - 2 * m};
    if (s.look == "crowd") return {m, top, w - 2 * m, h * 0.3f - top};
    if (s.look == "warning") return {w * 0.3f, h * 0.28f, w * 0.4f, h * 0.66f};
    if (s.look == "button") {
        const float side = std::max(m, h / 5);
        return {side, m, w - 2 * side, h * 0.92f - 2 * m};
    }
    return {m, std::max(top, m), w - 2 * m, h - std::max(top, m) - m};
}

// Text centred in a box: light text gets a dark shadow below and to the
// right of it so that it reads on any picture.
bool Caption(Canvas& f, const FontFace& face, const std::array<float, 4>& box, const std::string& text, float maxHeight,
             const Rgba& ink) {
    if (ink[0] > 128) {
        const float offset = std::max(1.0f, maxHeight / 28);
        // Measured on the shadow's box: it fits exactly when the text does.
        if (!face.DrawCentred(f, box[0] + offset, box[1] + offset, box[2], box[3], text, maxHeight, {0, 0, 0, 150}))
            return false;
    }
    return face.DrawCentred(f, box[0], box[1], box[2], box[3], text, maxHeight, ink);
}

// The text of one frame (its caption and its page), where it goes and at
// most how large.
struct FrameText {
    std::string text;  // empty: none
    std::array<float, 4> box;
    float maxHeight;
    Rgba ink;
};

// Draws one frame's picture, with its label when asked, and says where its
// text goes.
FrameText DrawPicture(Canvas& f, const Sheet& s, int frame, const Inputs& in, const Table::Row& row) {
    const FontFace& face = *in.face;
    const Rgba c = s.tints.empty() ? s.colour : s.tints[static_cast<std::size_t>(frame)];
    FrameText out{};
    if (!DrawLook(f, s, frame, c, face)) return out;
    out.text = s.caption;
    if (!s.notes.empty()) out.text += (out.text.empty() ? "" : "\n") + s.notes[static_cast<std::size_t>(frame)];
    // A caption keeps at least two thirds of the frame; the name gives way.
    const int labelHeight = in.labels ? DrawLabel(f, s.name, frame, out.text.empty() ? f.Height() : f.Height() / 3,
                                                  s.look == "crowd" || s.frames == 4)
                                      : 0;
    if (s.look == "title")
        if (!Caption(f, face, {f.Width() / 2.0f - 60, f.Height() / 2.0f - 25, 120, 108}, "Start", 32, kWhite))
            row.Fail("look", "the Start button's text does not fit");
    if (out.text.empty()) return out;
    out.box = CaptionBox(s, f, labelHeight);
    out.maxHeight = s.look == "title"     ? 110.0f
                    : s.look == "warning" ? out.box[3]
                    : s.look == "logo"    ? out.box[3] * 0.7f
                                          : std::min(160.0f, std::max(out.box[3] * 0.5f, 7.0f));
    out.ink = s.look == "title" || s.look == "logo" ? kWhite : TextColourOn(c);
    return out;
}

[[noreturn]] void FailText(const Sheet& s, int frame, const Table::Row& row) {
    if (s.notes.empty()) row.Fail("caption", "does not fit its frame");
    row.Fail("notes", "page " + std::to_string(frame + 1) + " does not fit its frame");
}

// The frames of a sheet drawn whole. The pages of a sheet share one type
// size, the largest at which every page fits: a note reads as one note as
// its pages turn. A caption or page that does not fit its frame even at the
// smallest size stops the run at the table row that holds it.
std::vector<std::unique_ptr<Canvas>> DrawFrames(const Sheet& s, const Inputs& in, const Table::Row& row) {
    std::vector<std::unique_ptr<Canvas>> frames;
    std::vector<FrameText> texts;
    for (int i = 0; i < s.frames; ++i) {
        frames.push_back(std::make_unique<Canvas>(s.width, s.height));
        texts.push_back(DrawPicture(*frames.back(), s, i, in, row));
    }
    if (!s.notes.empty()) {
        float shared = 0;
        for (int i = 0; i < s.frames; ++i) {
            const FrameText& t = texts[static_cast<std::size_t>(i)];
            if (t.text.empty()) continue;
            const float size = in.face->FittingSize(t.box[2], t.box[3], t.text, t.maxHeight);
            if (size == 0) FailText(s, i, row);
            shared = shared == 0 ? size : std::min(shared, size);
        }
        for (FrameText& t : texts) t.maxHeight = shared;
    }
    for (int i = 0; i < s.frames; ++i) {
        const FrameText& t = texts[static_cast<std::size_t>(i)];
        if (!t.text.empty() &&
            !Caption(*frames[static_cast<std::size_t>(i)], *in.face, t.box, t.text, t.maxHeight, t.ink))
            FailText(s, i, row);
    }
    return frames;
}

}  // namespace

int GenerateSprites(const Inputs& in, Output& out) {
    const Table table(in.dataFolder, "animations.tsv");
    for (const Table::Row& row : table.Rows()) {
        const Sheet s = ReadSheet(row);
        Image sheet(s.columns * s.width, s.rows * s.height);
        const std::vector<std::unique_ptr<Canvas>> frames = DrawFrames(s, in, row);
        for (int i = 0; i < s.frames; ++i) {
            const int column = i % s.columns, rowFromBottom = i / s.columns;
            sheet.Paste(frames[static_cast<std::size_t>(i)]->ToImage(), column * s.width,
                        sheet.FromBottom(rowFromBottom * s.height, s.height));
        }
        out.WritePng("Animations\\" + s.name + ".png", sheet);
    }
    return static_cast<int>(table.Rows().size());
}

}  // namespace Resgen
