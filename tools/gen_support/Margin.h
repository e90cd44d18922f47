// A stage's margin map: wall art around the stage's chunks, so that the
// camera never shows the clear colour beyond them. At rest the camera keeps
// its view inside the chunks, but a stage starts with the camera where the
// party starts, and it eases from there: its view then reaches up to its
// half view (404 x 303 pixels at the stages' depth of 724.264) beyond the
// chunks. The margin map is a tile map in the stage's Background layer
// (depth -1, behind the chunks) over the chunks' bounding box grown by
// kMarginCells cells on every side, more than that reach; its wall shows on
// every cell outside the chunks and on none under them, whose tiles are
// opaque and drawn above it. One unit farther, its edge along the chunks'
// meets the view nearer its middle than theirs, so it lies under their
// edge while the camera's middle lies inside the chunks' bounding box,
// which every stage's chunks fill. gen_level_content checks each stage's
// margin row against this shape and resgen draws the map. Header only,
// standard library only.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace gen {

constexpr int kCellSide = 16;
constexpr int kChunkCells = 32;
constexpr int kChunkSide = kChunkCells * kCellSide;
// 416 pixels: more than the half view (404 x 303), also at the Background
// layer's depth, one unit farther.
constexpr int kMarginCells = 26;

// Its lower-left corner in world pixels and its size in cells.
struct MarginMap {
    int x, y;
    int columns, rows;
};

// The margin map around chunks whose lower-left corners are `corners`
// (at least one).
inline MarginMap MarginAround(const std::vector<std::pair<int, int>>& corners) {
    int x0 = corners.front().first, y0 = corners.front().second, x1 = x0, y1 = y0;
    for (const auto& [x, y] : corners) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    const int margin = kMarginCells * kCellSide;
    return {x0 - margin, y0 - margin, (x1 - x0) / kCellSide + kChunkCells + 2 * kMarginCells,
            (y1 - y0) / kCellSide + kChunkCells + 2 * kMarginCells};
}

}  // namespace gen
