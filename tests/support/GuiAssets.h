#pragma once
// The GUI's default assets as small generated files: solid-colour skin cells,
// cursors, overlay symbols, plain images and a bitmap font, written under
// <executable folder>/Resources. Tests and benchmarks call
// WriteDefaultGuiAssets() before they make a HUD.
//
// Every default skin holds its records as 16 x 16 cells of one colour each
// (SkinCellColor(k) for record k), eight to a row from the image's
// lower-left corner, with 4-pixel borders; so the record a control shows is
// visible in its pixels. The default font has 16 x 16 cells, line height 16
// and 8-pixel advances; every glyph but the space is a solid white cell.
//
// Test processes run in parallel and share the folder: each file is written
// to a temporary name and renamed into place, so no reader sees it half
// written.
//
// The assets go only into a real folder beside the executable, never through
// a link: a Resources link leads to files that are not the tests' own (the
// game benchmarks link the game's Resources beside them), and test skins
// there would replace the game's.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PAL_System.h"
#include "TestFiles.h"

namespace TestSupport {

struct GuiSkinRecord {
    float x, y, width, height, left, right, bottom, top;
};

inline std::vector<uint8_t> SkinFileBytes(const std::vector<GuiSkinRecord>& records) {
    std::vector<uint8_t> bytes;
    PutInt32(bytes, static_cast<int32_t>(records.size()));
    for (const GuiSkinRecord& r : records) {
        for (float v : {r.x, r.y, r.width, r.height, r.left, r.right, r.bottom, r.top}) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            PutUInt32(bytes, bits);
        }
    }
    return bytes;
}

// An image of one colour (RGBA).
inline std::vector<uint8_t> SolidImage(int width, int height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], rgba.data(), 4);
    return pixels;
}

inline bool WritePngAtomically(const std::string& hostPath, int width, int height, const std::vector<uint8_t>& rgba) {
    return WriteFileAtomically(hostPath, EncodePng(width, height, rgba));
}

// Where the GUI looks for its assets, as a host path.
inline std::string GuiResourcesFolder() { return std::string(PAL::GetExecutableDirectory()) + "/Resources"; }

// Whether assets may be written under `root` (see the file's comment). A
// refusal is said on the standard error stream: the test or benchmark that
// meets it fails, and this says why.
inline bool MayWriteAssetsUnder(const std::string& root) {
    std::error_code error;
    if (!std::filesystem::is_symlink(root, error)) return true;
    std::fprintf(stderr, "test assets are not written through the link %s: give the program a folder of its own\n",
                 root.c_str());
    return false;
}

// The default skins' cell layout.
constexpr int kSkinCell = 16;
constexpr int kSkinCellsPerRow = 8;
constexpr int kSkinImageWidth = kSkinCell * kSkinCellsPerRow;
constexpr int kSkinImageHeight = 64;
constexpr int kSkinBorder = 4;

// The colour of record k's cell in every default skin: record 0 is white,
// the others differ from each other in every channel.
inline std::array<uint8_t, 4> SkinCellColor(int record) {
    if (record == 0) return {255, 255, 255, 255};
    return {static_cast<uint8_t>(40 + 10 * record), static_cast<uint8_t>(230 - 9 * record),
            static_cast<uint8_t>(60 + (record * 47) % 180), 255};
}

// The records and pixels of a default skin of `count` records.
inline void DefaultSkin(int count, std::vector<GuiSkinRecord>& records, std::vector<uint8_t>& pixels) {
    records.clear();
    pixels.assign(static_cast<std::size_t>(kSkinImageWidth) * kSkinImageHeight * 4, 0);
    for (int k = 0; k < count; ++k) {
        const int cellX = kSkinCell * (k % kSkinCellsPerRow);
        const int cellY = kSkinCell * (k / kSkinCellsPerRow);  // from the bottom
        const float c = static_cast<float>(kSkinCell), b = static_cast<float>(kSkinBorder);
        records.push_back({static_cast<float>(cellX), static_cast<float>(cellY), c, c, b, c - b, b, c - b});
        const auto color = SkinCellColor(k);
        for (int y = cellY; y < cellY + kSkinCell; ++y) {
            const int row = kSkinImageHeight - 1 - y;  // PNG rows run top first
            for (int x = cellX; x < cellX + kSkinCell; ++x)
                std::memcpy(&pixels[(static_cast<std::size_t>(row) * kSkinImageWidth + x) * 4], color.data(), 4);
        }
    }
}

// A skin under <root>/Skins/<name>: <name>.gui and <name>.png.
inline bool WriteGuiSkinUnder(const std::string& root, const std::string& name,
                              const std::vector<GuiSkinRecord>& records, int width, int height,
                              const std::vector<uint8_t>& rgba) {
    const std::string base = root + "/Skins/" + name + "/" + name;
    return MayWriteAssetsUnder(root) && WriteFileAtomically(base + ".gui", SkinFileBytes(records)) &&
           WritePngAtomically(base + ".png", width, height, rgba);
}

inline bool WriteGuiSkin(const std::string& name, const std::vector<GuiSkinRecord>& records, int width, int height,
                         const std::vector<uint8_t>& rgba) {
    return WriteGuiSkinUnder(GuiResourcesFolder(), name, records, width, height, rgba);
}

// The default font's metrics.
constexpr int kFontCell = 16;
constexpr int kFontLineHeight = 16;
constexpr int kFontAdvance = 8;

inline std::vector<uint8_t> DefaultFontMetrics() {
    std::vector<uint8_t> b;
    PutInt32(b, 0);  // no skipped values
    for (int32_t h : {0, 2, 0, kFontCell, 0, 0, kFontLineHeight, 0}) PutInt32(b, h);
    for (int ch = 32; ch < 128; ++ch) {
        PutUInt16(b, static_cast<uint16_t>(ch));
        const float bearing = 0.0f;
        uint32_t bearingBits;
        std::memcpy(&bearingBits, &bearing, 4);
        for (int32_t v : {8, kFontAdvance, 12, 0, 0, static_cast<int32_t>(bearingBits), 0, 0}) PutInt32(b, v);
    }
    return b;
}

inline std::vector<uint8_t> DefaultFontImage() {
    const int side = kFontCell * 10;
    std::vector<uint8_t> pixels = SolidImage(side, side, {255, 255, 255, 255});
    // The space (cell 0, top-left) is transparent.
    for (int y = 0; y < kFontCell; ++y)
        std::memset(&pixels[static_cast<std::size_t>(y) * side * 4], 0, static_cast<std::size_t>(kFontCell) * 4);
    return pixels;
}

// The default font (<root>/Fonts/DefaultFont), also the one the empty font
// name loads: every test that needs the default font writes it through here,
// so parallel tests never see two versions of it.
inline bool WriteDefaultFontUnder(const std::string& root) {
    const std::string font = root + "/Fonts/DefaultFont/DefaultFont";
    return MayWriteAssetsUnder(root) && WriteFileAtomically(font + ".fbf", DefaultFontMetrics()) &&
           WritePngAtomically(font + ".png", kFontCell * 10, kFontCell * 10, DefaultFontImage());
}

inline bool WriteDefaultFont() { return WriteDefaultFontUnder(GuiResourcesFolder()); }

// Colours of the cursors and images.
constexpr std::array<uint8_t, 4> kArrowCursorColor = {255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kEditCursorColor = {0, 255, 0, 255};
constexpr std::array<uint8_t, 4> kCaretColor = {255, 255, 0, 255};
constexpr std::array<uint8_t, 4> kGrayColor = {128, 128, 128, 255};
constexpr std::array<uint8_t, 4> kOverlayColor = {0, 0, 0, 255};

// The records each default skin holds.
struct DefaultSkinCount {
    const char* name;
    int records;
};
constexpr DefaultSkinCount kDefaultSkins[] = {
    {"DefaultFormSkin", 7},
    {"DefaultButtonSkin", 5},
    {"DefaultRadioButtonSkin", 10},
    {"DefaultTextEditSkin", 1},
    {"DefaultHorizontalScroolbarSkin", 20},
    {"DefaultVerticalScroolbarSkin", 20},
};

// Every default asset under `root`.
inline bool WriteDefaultGuiAssetsUnder(const std::string& root) {
    bool ok = MayWriteAssetsUnder(root);
    for (const DefaultSkinCount& skin : kDefaultSkins) {
        std::vector<GuiSkinRecord> records;
        std::vector<uint8_t> pixels;
        DefaultSkin(skin.records, records, pixels);
        ok = ok && WriteGuiSkinUnder(root, skin.name, records, kSkinImageWidth, kSkinImageHeight, pixels);
    }
    ok = ok && WritePngAtomically(root + "/Skins/White.png", 2, 2, SolidImage(2, 2, {255, 255, 255, 255}));
    ok = ok && WritePngAtomically(root + "/Skins/Gray.png", 2, 2, SolidImage(2, 2, kGrayColor));
    for (const char* overlay : {"ComboDown.png", "ComboDownDisabled.png", "Left.png", "Right.png", "LeftDisabled.png",
                                "RightDisabled.png", "Up.png", "Down.png", "UpDisabled.png", "DownDisabled.png"})
        ok = ok && WritePngAtomically(root + "/Skins/Overlays/" + overlay, 8, 8, SolidImage(8, 8, kOverlayColor));
    ok = ok && WritePngAtomically(root + "/Cursors/Arrow.png", 32, 32, SolidImage(32, 32, kArrowCursorColor));
    ok = ok && WritePngAtomically(root + "/Cursors/EditCursor.png", 32, 32, SolidImage(32, 32, kEditCursorColor));
    ok = ok && WritePngAtomically(root + "/Cursors/Caret.png", 4, 4, SolidImage(4, 4, kCaretColor));
    return ok && WriteDefaultFontUnder(root);
}

// Writes every default asset beside the executable, once per process.
inline bool WriteDefaultGuiAssets() {
    static bool written = false;
    if (!written) written = WriteDefaultGuiAssetsUnder(GuiResourcesFolder());
    return written;
}

}  // namespace TestSupport
