/*
 * Reads and checks ground.tsv, then answers per-cell questions for one level. ReadGround turns
 * each row into a GroundRow, checking it against the level tables: a known level that is a stage,
 * a known op, and coordinates by the header's rules. LevelGround keeps pointers to one level's
 * rows in file order, after checking that every rectangle cell lies in the area. At and PlaceOf
 * both go through LastRowOver, which scans those rows from the last back, so the latest covering
 * row decides a cell. The caller's row vector must outlive the LevelGround and must not be
 * reallocated while it is in use.
 */
#include "Resgen_Ground.h"

#include <filesystem>
#include <map>

#include "../gen_support/LevelList.h"
#include "Resgen_Table.h"

namespace Resgen {

namespace {

// Pixels per cell side. Every coordinate must be a multiple of it, and pixels divide by it into
// cell indices.
constexpr int kCell = 16;
const char* const kGroundFile = "ground.tsv";
const char* const kHeader = "level\top\tx0\ty0\tx1\ty1";
constexpr std::size_t kColumns = 6;
const char* const kColumnNames[kColumns] = {"level", "op", "x0", "y0", "x1", "y1"};
// What a fill-wall row writes in each of its four coordinate columns.
const char* const kNoCoordinate = "-";

struct OpName {
    const char* name;
    GroundRow::Op op;
};
constexpr OpName kOps[] = {{"fill-wall", GroundRow::Op::FillWall},
                           {"floor", GroundRow::Op::Floor},
                           {"wall", GroundRow::Op::Wall},
                           {"water", GroundRow::Op::Water}};

// "ground.tsv" and the line, as messages name a row.
gen::Where PlaceOf(const gen::Where& where) {
    // Strips the directory so that messages name just the file and its line.
    return {std::filesystem::path(where.file).filename().string(), where.line};
}

[[noreturn]] void FailAt(const gen::Where& where, std::size_t column, const std::string& what) {
    gen::Fail(PlaceOf(where), std::string(kColumnNames[column]) + ": " + what);
}

GroundRow::Op OpOf(const gen::Row& row) {
    const std::string text(row.second[1]);
    for (const OpName& o : kOps)
        if (text == o.name) return o.op;
    FailAt(row.first, 1, gen::Quote(text) + " is not fill-wall, floor, wall or water");
}

// The four coordinates of a rectangle row: whole cells, not empty.
void ReadRectangle(const gen::Row& row, GroundRow& out) {
    int* const values[4] = {&out.x0, &out.y0, &out.x1, &out.y1};
    for (std::size_t i = 0; i < 4; ++i) {
        *values[i] = gen::Whole(row.second[2 + i], PlaceOf(row.first), kColumnNames[2 + i],
                                -gen::kMaxCollisionGridOrigin, gen::kMaxCollisionGridOrigin);
        // The remainder test also works for negative values: -1040 is -65 × 16 and passes, while
        // -1036 leaves -12 and fails.
        if (*values[i] % kCell) FailAt(row.first, 2 + i, std::to_string(*values[i]) + " is not a multiple of 16");
    }
    // Equal edges are rejected too, so every rectangle covers at least one whole cell.
    if (out.x0 >= out.x1) FailAt(row.first, 4, "x1 must lie right of x0");
    if (out.y0 >= out.y1) FailAt(row.first, 5, "y1 must lie above y0");
}

}  // namespace

std::vector<GroundRow> ReadGround(const std::string& folder, const std::vector<LevelTable>& levels) {
    const std::string path = folder + "/" + kGroundFile;
    std::vector<GroundRow> ground;
    // Levels are looked up by name. If two levels share a name, the later one's stage flag wins.
    std::map<std::string, bool> stages;  // name -> a stage
    for (const LevelTable& level : levels) stages[level.name] = level.stage;
    // Checked before reading so that a missing file fails with the reason, not with a read error.
    if (!std::filesystem::exists(path))
        throw Error(std::string(kGroundFile) +
                    ": missing: it holds the walls and water of every stage, which would all be open floor");
    const gen::Lines file = gen::ReadLines(path, kGroundFile);
    for (const gen::Row& row : gen::Rows(file, kHeader, kColumns)) {
        GroundRow g{
            std::string(row.second[0]), kGroundFile + (":" + std::to_string(row.first.line)), OpOf(row), 0, 0, 0, 0};
        const auto level = stages.find(g.level);
        if (level == stages.end()) FailAt(row.first, 0, "no level table for " + gen::Quote(g.level));
        if (!level->second) FailAt(row.first, 0, g.level + " is a screen, which has no ground");
        // A fill-wall row must write "-" in each of x0, y0, x1 and y1, not leave them empty or
        // give numbers.
        if (g.op == GroundRow::Op::FillWall) {
            for (std::size_t i = 2; i < kColumns; ++i)
                if (row.second[i] != kNoCoordinate) FailAt(row.first, i, "fill-wall takes no rectangle: write -");
        } else {
            ReadRectangle(row, g);
        }
        ground.push_back(std::move(g));
    }
    return ground;
}

LevelGround::LevelGround(const std::string& level, const std::vector<GroundRow>& rows, AreaTest inArea)
    : inArea_(std::move(inArea)) {
    for (const GroundRow& row : rows) {
        if (row.level != level) continue;
        // Every cell visited is in the area or ends the search, so a large
        // rectangle costs no more than the area.
        if (row.op != GroundRow::Op::FillWall)
            for (int y = row.y0; y < row.y1; y += kCell)
                for (int x = row.x0; x < row.x1; x += kCell)
                    if (!inArea_(x / kCell, y / kCell))
                        throw Error(row.place + ": x0: the rectangle reaches outside the tile maps of " + level +
                                    ", at (" + std::to_string(x) + "," + std::to_string(y) + ")");
        // Keeps a pointer into `rows`, not a copy, so that vector must stay alive and unchanged
        // for this object's lifetime.
        rows_.push_back(&row);
    }
}

bool LevelGround::IsRing(int cellX, int cellY) const {
    // A cell of the area is ring unless all four neighbours are in the area too. If (5,5) is in
    // the area but (6,5) is not, (5,5) is ring.
    return inArea_(cellX, cellY) && !(inArea_(cellX - 1, cellY) && inArea_(cellX + 1, cellY) &&
                                      inArea_(cellX, cellY - 1) && inArea_(cellX, cellY + 1));
}

const GroundRow* LevelGround::LastRowOver(int cellX, int cellY) const {
    // Ring cells and cells outside the area never take a row, so At reports them as Floor and
    // PlaceOf as "".
    if (!inArea_(cellX, cellY) || IsRing(cellX, cellY)) return nullptr;
    // A cell's lower-left pixel is tested. Cell (16,-65) gives (256,-1040), which lies inside a
    // rectangle of x 256 to 544 and y -1040 to -944.
    const int x = cellX * kCell, y = cellY * kCell;
    // Walking backwards makes the last matching row in file order win. A fill-wall row matches
    // every cell without any coordinate test.
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
        const GroundRow& r = **row;
        if (r.op == GroundRow::Op::FillWall || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)) return &r;
    }
    return nullptr;
}

CellKind LevelGround::At(int cellX, int cellY) const {
    const GroundRow* row = LastRowOver(cellX, cellY);
    if (!row) return CellKind::Floor;
    switch (row->op) {
        case GroundRow::Op::FillWall:
        case GroundRow::Op::Wall: return CellKind::Wall;
        case GroundRow::Op::Water: return CellKind::Water;
        // A floor row ends as Floor, so a later floor rectangle reopens cells that an earlier wall
        // or fill-wall closed.
        case GroundRow::Op::Floor: break;
    }
    return CellKind::Floor;
}

std::string LevelGround::PlaceOf(int cellX, int cellY) const {
    const GroundRow* row = LastRowOver(cellX, cellY);
    return row ? row->place : std::string();
}

}  // namespace Resgen
