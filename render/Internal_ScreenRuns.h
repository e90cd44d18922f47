#pragma once
// The order in which the render queue draws the screen objects of a frame:
// runs of objects that share effect, effect setting (what PrepareDraw puts
// into the effect), texture and primitive kind, each run drawn with its
// states applied once and its objects in one batch.
//
// Drawing one by one in depth order, a pixel sees the objects that cover it
// in depth order. A run keeps that for every pixel: an object joins the last
// run of its kind only when no object of a later run comes near it (their
// screen boxes, grown by a margin, stay apart); otherwise it starts a run of
// its own. Objects that cover no pixel in common may swap places, and a
// pixel's blending, depth and alpha tests are its own, so the frame is the
// one that drawing one by one gives. A button's skin and its label overlap
// and keep their order; the skins of a form's buttons become one run, their
// labels another.
//
// Only triangle objects drawn with the identity world matrix have a box of
// their own; any other object counts as covering the whole display, and an
// object that a batch cannot carry (not triangles, no texture coordinates or
// indices) is a run of one, drawn as the one-by-one path draws it. Objects
// with no vertex or no index draw nothing and are left out (their effect
// settings still count).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Core_Memory.h"
#include "Engine_ScreenObject.h"

namespace Engine {

class ScreenRuns {
public:
    struct Run {
        // Its objects are GetOrder()[first .. first + count - 1].
        int32_t first = 0;
        int32_t count = 0;
        // The object whose PrepareDraw gives the run's effect setting (-1:
        // the effect as the frame found it).
        int32_t preparer = -1;
        // False: one object that a batch cannot carry.
        bool batched = true;
    };

    // Plans the runs of the objects (indices into `objects`, which are in
    // depth order) on a display of width x height pixels.
    void Plan(const Core::Vector<Core::Ref<ScreenObject>>& objects, int32_t width, int32_t height);

    // In drawing order.
    const std::vector<Run>& GetRuns() const { return runs_; }
    const std::vector<int32_t>& GetOrder() const { return order_; }
    // For each effect that some object sets, the last such object in depth
    // order: its PrepareDraw after the runs leaves the effect as drawing one
    // by one leaves it.
    const std::vector<int32_t>& GetLastPreparers() const { return lastPreparers_; }

private:
    struct Key {
        const Renderer::Effect* effect = nullptr;
        const Renderer::ITexture* texture = nullptr;
        int32_t primitiveKind = 0;
        int32_t setting = ScreenObject::kEffectAsLeft;
        bool operator==(const Key& other) const {
            return effect == other.effect && texture == other.texture && primitiveKind == other.primitiveKind &&
                   setting == other.setting;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    // The last object with an effect setting of its own, per effect.
    struct Setting {
        int32_t value = ScreenObject::kEffectAsLeft;
        int32_t preparer = -1;
    };
    // Pixels, grown by the margin; the whole display when unknown.
    struct Box {
        float x0, y0, x1, y1;
        bool Meets(const Box& other) const {
            return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
        }
    };
    // A square of the display with the objects whose boxes reach it.
    struct Cell {
        int32_t latestRun = -1;
        std::vector<int32_t> objects;
    };

    // False when the object draws nothing.
    static bool Draws(const ScreenObject& object);
    static bool Batchable(const ScreenObject& object);
    Box BoxOf(const ScreenObject& object, bool batchable) const;
    // True when no object of a run after `run` comes near the box.
    bool StaysApart(const Box& box, int32_t run) const;
    void Enter(int32_t object, const Box& box);
    // The cells a box reaches: columns c0 .. c1, rows r0 .. r1.
    struct CellRange {
        int32_t c0, c1, r0, r1;
    };
    CellRange CellsOf(const Box& box) const;

    float cellWidth_ = 0.0f;
    float cellHeight_ = 0.0f;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<Cell> cells_;
    std::vector<Box> boxes_;
    std::vector<int32_t> runOf_;
    std::unordered_map<Key, int32_t, KeyHash> lastRun_;
    std::unordered_map<const Renderer::Effect*, Setting> settings_;
    std::vector<Run> runs_;
    std::vector<int32_t> order_;
    std::vector<int32_t> lastPreparers_;
};

}  // namespace Engine
