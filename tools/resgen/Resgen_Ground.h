#pragma once
// The ground of the stages, from the level folder's ground.tsv: what each
// cell inside a level's wall ring is, floor, wall or water.
//
//   level     op         x0   y0     x1   y1
//   finalS1   water      256  -1040  544  -944
//   finalS2b  fill-wall  -    -      -    -
//
// Rows apply in file order to the cells inside the ring (the cells of the
// level's chunks that have no neighbour outside them): "fill-wall" makes
// every such cell wall, "floor", "wall" and "water" make the cells of their
// rectangle so. Coordinates are world pixels, multiples of the 16-pixel
// cell, x0 < x1 and y0 < y1; a rectangle may reach over the ring, which no
// row changes, but not beyond the level's chunks. A cell no row touches is
// floor, so a level without rows is open floor inside its ring. Only stages
// (levels of five layers) have ground, and the file must be there: without
// it every stage would silently become open floor.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Resgen_Levels.h"

namespace Resgen {

enum class CellKind : uint8_t { Floor, Wall, Water };

struct GroundRow {
    enum class Op { FillWall, Floor, Wall, Water };
    std::string level;  // the level's name
    std::string place;  // "ground.tsv:7", for messages
    Op op;
    int x0, y0, x1, y1;  // pixels; unused by FillWall
};

// The rows of `folder`/ground.tsv, checked: a stage with a table in
// `levels`, a known op, and coordinates as above.
std::vector<GroundRow> ReadGround(const std::string& folder, const std::vector<LevelTable>& levels);

// One level's cells, by world cell (pixels divided by 16, rounded down).
class LevelGround {
public:
    using AreaTest = std::function<bool(int cellX, int cellY)>;

    // `inArea` tells the cells of the level's chunks; `rows` may hold other
    // levels' rows, which are skipped. Fails at a rectangle of the level
    // that reaches outside its chunks.
    LevelGround(const std::string& level, const std::vector<GroundRow>& rows, AreaTest inArea);

    bool InArea(int cellX, int cellY) const { return inArea_(cellX, cellY); }
    // The cell lies in the area and has a neighbour (of four) outside it.
    bool IsRing(int cellX, int cellY) const;
    // What a cell inside the ring is (Floor outside the area too).
    CellKind At(int cellX, int cellY) const;
    // The row that last made the cell what it is ("" for untouched floor).
    std::string PlaceOf(int cellX, int cellY) const;

private:
    // The last of the level's rows that covers the cell; null for none.
    const GroundRow* LastRowOver(int cellX, int cellY) const;

    AreaTest inArea_;
    std::vector<const GroundRow*> rows_;  // the level's, in file order
};

}  // namespace Resgen
