#pragma once
// The tile-map rendering file: which bank tiles animate and which tile each
// cell of a tile map shows. Text with fixed-width labels (Core_FixedText.h):
//
//   w: 32             3, a number (ignored)         all numbers run to the
//   h: 32             3, a number (ignored)         ending shown and hold at
//   dim: 16           5, a number (ignored)         most 11 characters
//   numOfTiles: 2     12, D definitions
//                     1
//   tile 0 wall       per definition k = 0..D-1: a line (not read)
//   pos:1 0           4, its bank Column (to a space) and Row
//   num: 1            5, F frames
//   durations: 0      11, F delays in seconds (each to a space or line feed)
//   frames:      0    13, F frames: numbers of definitions 0..k
//   ids:1             4, F numbers (ignored)
//                     1
//   placements: 1024  12, P placements
//   (0,0,1,0)         1, column, row, bank Column (each to a comma), bank
//                     Row (to ")"), 1
//
// A definition with two or more frames animates the tile at its own
// position through the positions of the definitions its frames name.
//
// The file is outside data: a carriage return before a line feed is dropped
// (a text-mode read), and reading stops, keeping what was complete, at the
// end of the text, at a number longer than 11 characters, at D above 4,096,
// F above 256 or P above 2^20, and at a placement without its commas or
// parenthesis. A frame naming a definition past the current one (or a
// position outside the bank) drops that definition's animation; a placement
// of a bank Column or Row above 15 is skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane_TileBank.h"

namespace Orvane {

struct TileMapRendering {
    static constexpr int32_t kMaxDefinitions = 4096;
    static constexpr int32_t kMaxFrames = 256;
    static constexpr int32_t kMaxPlacements = 1 << 20;

    struct Animation {
        TileBankEntry tile;
        std::vector<TileBankEntry> frames;
        std::vector<float> delays;
    };
    struct Placement {
        int32_t column = 0;
        int32_t row = 0;
        TileBankEntry tile;
    };

    std::vector<Animation> animations;  // in definition order
    std::vector<Placement> placements;  // in file order
};

// Reads the text; true when the whole of it read. `out` keeps every complete
// animation and placement either way.
bool ParseTileMapRendering(std::string_view text, TileMapRendering& out);
// Reads the file at an engine path; false (and `out` empty) when it cannot
// be read, else as ParseTileMapRendering.
bool ReadTileMapRenderingFile(const std::string& path, TileMapRendering& out);

}  // namespace Orvane
