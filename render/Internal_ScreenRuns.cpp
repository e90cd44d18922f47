/*
 * Splits a frame's screen objects, given in depth order, into runs that can each be drawn as one
 * batch without changing any pixel. Plan lays a grid of cells over the display, then walks the
 * objects once: it tracks each effect's current setting, gives each drawable object a box, and
 * lets a batchable object join the last run of its key only when StaysApart finds no object of a
 * later run meeting that box. Enter files each placed object in the cells its box reaches. Run
 * sizes then become offsets into order_, and the last preparer of each effect is collected.
 */
#include "Internal_ScreenRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Renderer_IRenderer.h"

namespace Engine {

namespace {

// Pixels between two boxes that count as apart: more than the driver's
// rounding of a vertex to its pixel grid.
constexpr float kMargin = 1.0f;
// Side of a cell, in pixels, and the most cells along one side of the
// display (larger displays get larger cells).
constexpr float kCellSide = 32.0f;
// For example, a 8000-pixel-wide display would need 250 cells of 32 pixels; it gets 128 cells of
// 62.5 pixels each.
constexpr int32_t kMostCells = 128;
// Objects of later runs an object looks at before it gives up joining and
// starts a run (a crowded spot costs a draw, never a quadratic search).
constexpr int32_t kLookLimit = 256;

// Compares bytes with a default-constructed matrix, so any bit difference (even -0.0 against 0.0)
// makes the object count as covering the whole display.
bool IsIdentity(const Math::Matrix4x4& m) {
    static const Math::Matrix4x4 identity;
    return std::memcmp(m.m, identity.m, sizeof m.m) == 0;
}

}  // namespace

// Collisions only cost lookups; Key's operator== decides whether two keys match.
std::size_t ScreenRuns::KeyHash::operator()(const Key& key) const {
    const std::size_t a = std::hash<const void*>()(key.effect);
    const std::size_t b = std::hash<const void*>()(key.texture);
    return a ^ (b * 31u) ^ (static_cast<std::size_t>(static_cast<uint32_t>(key.setting)) * 131u) ^
           static_cast<std::size_t>(key.primitiveKind);
}

bool ScreenRuns::Draws(const ScreenObject& object) {
    return object.GetVertices() != nullptr && object.GetIndexCount() > 0;
}

bool ScreenRuns::Batchable(const ScreenObject& object) {
    return object.GetPrimitiveType() == Renderer::PrimitiveTriangles && object.GetIndices() != nullptr &&
           object.GetTexCoords() != nullptr && object.GetVertexCount() > 0;
}

// Vertices x 10..20 and y 5..8 give the box 9..21 by 4..9; a non-finite coordinate gives the whole
// display.
ScreenRuns::Box ScreenRuns::BoxOf(const ScreenObject& object, bool batchable) const {
    const float inf = std::numeric_limits<float>::infinity();
    const Box whole{-inf, -inf, inf, inf};
    if (!batchable || !IsIdentity(*object.GetWorldMatrix())) return whole;
    const Math::Vector3D* vertices = object.GetVertices();
    Box box{inf, inf, -inf, -inf};
    for (int32_t v = 0; v < object.GetVertexCount(); ++v) {
        const float x = vertices[v].x, y = vertices[v].y;
        if (!std::isfinite(x) || !std::isfinite(y)) return whole;
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
    }
    return Box{box.x0 - kMargin, box.y0 - kMargin, box.x1 + kMargin, box.y1 + kMargin};
}

// Clamps to the grid: a non-positive or NaN coordinate maps to cell 0 and +infinity to the last
// cell, so the whole-display box reaches every cell. With 32-pixel cells, x = 70 maps to column 2.
ScreenRuns::CellRange ScreenRuns::CellsOf(const Box& box) const {
    auto cell = [](float at, float side, int32_t count) {
        if (!(at > 0.0f)) return 0;
        const float index = std::floor(at / side);
        return index >= static_cast<float>(count - 1) ? count - 1 : static_cast<int32_t>(index);
    };
    return CellRange{cell(box.x0, cellWidth_, columns_), cell(box.x1, cellWidth_, columns_),
                     cell(box.y0, cellHeight_, rows_), cell(box.y1, cellHeight_, rows_)};
}

// Only objects of later runs matter: they come earlier in depth but would be drawn after the
// object. Once more than kLookLimit of them have been checked, the answer is false and the object
// starts its own run.
bool ScreenRuns::StaysApart(const Box& box, int32_t run) const {
    const CellRange range = CellsOf(box);
    int32_t looks = 0;
    for (int32_t r = range.r0; r <= range.r1; ++r) {
        for (int32_t c = range.c0; c <= range.c1; ++c) {
            const Cell& cell = cells_[static_cast<std::size_t>(r * columns_ + c)];
            // No object in this cell belongs to a run after `run`, so the cell can be skipped
            // whole.
            if (cell.latestRun <= run) continue;
            // The latest entries are the likeliest to be of later runs.
            for (auto it = cell.objects.rbegin(); it != cell.objects.rend(); ++it) {
                if (runOf_[static_cast<std::size_t>(*it)] <= run) continue;
                if (++looks > kLookLimit || box.Meets(boxes_[static_cast<std::size_t>(*it)])) return false;
            }
        }
    }
    return true;
}

// Reads runOf_ for the object, so the object's run must be set before this call.
void ScreenRuns::Enter(int32_t object, const Box& box) {
    const CellRange range = CellsOf(box);
    const int32_t run = runOf_[static_cast<std::size_t>(object)];
    for (int32_t r = range.r0; r <= range.r1; ++r) {
        for (int32_t c = range.c0; c <= range.c1; ++c) {
            Cell& cell = cells_[static_cast<std::size_t>(r * columns_ + c)];
            cell.objects.push_back(object);
            cell.latestRun = std::max(cell.latestRun, run);
        }
    }
}

void ScreenRuns::Plan(const Core::Vector<Core::Ref<ScreenObject>>& objects, int32_t width, int32_t height) {
    // Cells are never narrower than kCellSide. For example, 1000 pixels give 32 cells of 32
    // pixels; a width of 0 counts as 1 pixel and gives one cell.
    auto divide = [](int32_t pixels, int32_t& cells, float& side) {
        const float length = static_cast<float>(std::max(pixels, 1));
        cells = std::min(kMostCells, static_cast<int32_t>(std::ceil(length / kCellSide)));
        side = std::max(kCellSide, length / static_cast<float>(cells));
    };
    divide(width, columns_, cellWidth_);
    divide(height, rows_, cellHeight_);
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (Cell& cell : cells_) {
        cell.latestRun = -1;
        cell.objects.clear();
    }
    const std::size_t count = objects.size();
    boxes_.resize(count);
    // -1 marks an object that draws nothing; the order pass below skips it.
    runOf_.assign(count, -1);
    lastRun_.clear();
    settings_.clear();
    runs_.clear();

    for (std::size_t i = 0; i < count; ++i) {
        const ScreenObject& object = *objects[i];
        const auto index = static_cast<int32_t>(i);
        Key key;
        key.effect = object.GetEffect().Get();
        key.texture = object.GetTexture().Get();
        key.primitiveKind = object.GetPrimitiveType();
        int32_t preparer = -1;
        const int32_t own = object.GetEffectSetting();
        // An own setting becomes the effect's setting for every later object that leaves the
        // effect as it is.
        if (own != ScreenObject::kEffectAsLeft) {
            settings_[key.effect] = Setting{own, index};
            key.setting = own;
            preparer = index;
        } else {
            const auto found = settings_.find(key.effect);
            if (found != settings_.end()) {
                key.setting = found->second.value;
                preparer = found->second.preparer;
            }
        }
        // The effect-setting bookkeeping runs before this test, so objects that draw nothing still
        // pass their settings on.
        if (!Draws(object)) continue;

        const bool batchable = Batchable(object);
        const Box box = BoxOf(object, batchable);
        boxes_[i] = box;
        int32_t run = -1;
        if (batchable) {
            const auto last = lastRun_.find(key);
            if (last != lastRun_.end() && StaysApart(box, last->second)) run = last->second;
        }
        // A non-batchable object never enters lastRun_, so nothing can join it and it stays a run
        // of one.
        if (run < 0) {
            run = static_cast<int32_t>(runs_.size());
            Run made;
            made.preparer = preparer;
            made.batched = batchable;
            runs_.push_back(made);
            if (batchable) lastRun_[key] = run;
        }
        runOf_[i] = run;
        ++runs_[static_cast<std::size_t>(run)].count;
        Enter(index, box);
    }

    // The objects run after run, each run in depth order.
    int32_t next = 0;
    // Turns counts into start offsets, then resets each count so it can serve as the run's fill
    // cursor below.
    for (Run& run : runs_) {
        run.first = next;
        next += run.count;
        run.count = 0;
    }
    order_.assign(static_cast<std::size_t>(next), 0);
    // Ascending i keeps each run's objects in depth order.
    for (std::size_t i = 0; i < count; ++i) {
        if (runOf_[i] < 0) continue;
        Run& run = runs_[static_cast<std::size_t>(runOf_[i])];
        order_[static_cast<std::size_t>(run.first + run.count++)] = static_cast<int32_t>(i);
    }

    // Preparers come out in the hash map's iteration order, which is unspecified.
    lastPreparers_.clear();
    for (const auto& setting : settings_) lastPreparers_.push_back(setting.second.preparer);
}

}  // namespace Engine
