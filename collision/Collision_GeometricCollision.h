#pragma once
// Geometric collision objects: the static circles and line segments of a
// collision layer, and the shapes of a collision frame, each kept in four
// flip variants (no flip, both axes, horizontal, vertical).
#include <cstdint>

#include "Collision_CollisionId.h"
#include "Collision_MainCollisionObject.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Circle2D.h"
#include "Math_LineSegment2D.h"

namespace Collision2D {

// Index of a flip variant, in the order the variants are stored and saved.
enum FlipVariant : int { kNoFlip = 0, kHVFlip = 1, kHFlip = 2, kVFlip = 3, kFlipVariantCount = 4 };

// The variant a sprite's flags choose.
inline FlipVariant FlipVariantOf(bool horizontalFlip, bool verticalFlip) {
    if (horizontalFlip && verticalFlip) return kHVFlip;
    if (horizontalFlip) return kHFlip;
    if (verticalFlip) return kVFlip;
    return kNoFlip;
}

// A static shape of a collision layer, in world coordinates: the geometry
// (a Math::Circle2D or a Math::LineSegment2D) and what the layer's tests
// read beside it. Each kind numbers its shapes with a counter of its own.
template <class Geometry, int32_t Kind>
class StaticCollisionShape : public MainCollisionObject, public Core::Base {
public:
    Geometry* geometry = nullptr;  // owned
    int32_t serial;                // from the kind's counter
    int32_t shapeUserId = 0;       // the owner's id, reported in results
    uint8_t z = 0;
    uint8_t tested = 0;

    StaticCollisionShape() : MainCollisionObject(Kind), serial(serialCounter_++) {}
    // The next serial and a geometry of its own.
    StaticCollisionShape(const StaticCollisionShape& source);
    StaticCollisionShape& operator=(const StaticCollisionShape&) = delete;
    ~StaticCollisionShape() override { delete geometry; }

    void SetZ(uint8_t value) { z = value; }
    uint8_t GetZ() const { return z; }
    void SetShapeUserId(int32_t id) { shapeUserId = id; }
    int32_t GetShapeUserId() const { return shapeUserId; }
    // Replaces the geometry's values (creates it when there is none).
    void SetGeometry(const Geometry& value);

    // Header kind, geometry, serial counter, serial, user id, z, tested.
    void Save(Core::File& file) const;
    // Stores the saved counter back into the kind's counter.
    void Load(Core::File& file);

    // The kind's serial counter (1 after a collision engine clear).
    static int32_t GetSerialCounter() { return serialCounter_; }
    static void SetSerialCounter(int32_t value) { serialCounter_ = value; }

protected:
    // Pushes the shape by handle under its kind's table.
    void PushAs(lua_State* state, const char* table) { handle_.Push(state, this, table); }

private:
    static inline int32_t serialCounter_ = 1;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// Static shapes, frame shapes, frames, animations and actors reach scripts
// by handle: a script value of a freed one is a script error. Their
// geometry reaches scripts as copies.
class StaticCollisionCircle final : public StaticCollisionShape<Math::Circle2D, kKindStaticCircle> {
public:
    void PushToScript(lua_State* state) override { PushAs(state, "StaticCollisionCircle"); }
};

class StaticCollisionLineSegment final : public StaticCollisionShape<Math::LineSegment2D, kKindStaticLineSegment> {
public:
    void PushToScript(lua_State* state) override { PushAs(state, "StaticCollisionLineSegment"); }
};

// A line segment of a collision frame in its four flip variants.
class DynamicCollisionLineSegment : public Core::Base {
public:
    Math::LineSegment2D* lineSegmentNoFlip = nullptr;  // all four owned
    Math::LineSegment2D* lineSegmentHVFlip = nullptr;
    Math::LineSegment2D* lineSegmentHFlip = nullptr;
    Math::LineSegment2D* lineSegmentVFlip = nullptr;
    int32_t userId = 0;

    DynamicCollisionLineSegment() = default;
    DynamicCollisionLineSegment(const DynamicCollisionLineSegment&) = delete;
    DynamicCollisionLineSegment& operator=(const DynamicCollisionLineSegment&) = delete;
    ~DynamicCollisionLineSegment() override;

    void PushToScript(lua_State* state) override;  // "DynamicCollisionLineSegment"
    Math::LineSegment2D* Variant(int flipVariant) const;

    // The four variants (16 bytes each), then the user id.
    void Write(Core::File& file) const;
    // Creates four new variants and reads them, then the user id.
    void Read(Core::File& file);
    void DestroyVariants();

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// A circle of a collision frame in its four flip variants.
class DynamicCollisionCircle : public Core::Base {
public:
    Math::Circle2D* circleNoFlip = nullptr;
    Math::Circle2D* circleHVFlip = nullptr;
    Math::Circle2D* circleHFlip = nullptr;
    Math::Circle2D* circleVFlip = nullptr;
    int32_t userId = 0;

    DynamicCollisionCircle() = default;
    DynamicCollisionCircle(const DynamicCollisionCircle&) = delete;
    DynamicCollisionCircle& operator=(const DynamicCollisionCircle&) = delete;
    ~DynamicCollisionCircle() override;

    void PushToScript(lua_State* state) override;  // "DynamicCollisionCircle"
    Math::Circle2D* Variant(int flipVariant) const;

    void Write(Core::File& file) const;  // four circles (12 bytes each), user id
    void Read(Core::File& file);
    void DestroyVariants();

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// A hot spot of a collision frame in its four flip variants (no user id).
class DynamicCollisionHotSpot : public Core::Base {
public:
    Math::Vector2D* hotSpotNoFlip = nullptr;
    Math::Vector2D* hotSpotHVFlip = nullptr;
    Math::Vector2D* hotSpotHFlip = nullptr;
    Math::Vector2D* hotSpotVFlip = nullptr;

    DynamicCollisionHotSpot() = default;
    DynamicCollisionHotSpot(const DynamicCollisionHotSpot&) = delete;
    DynamicCollisionHotSpot& operator=(const DynamicCollisionHotSpot&) = delete;
    ~DynamicCollisionHotSpot() override;

    void PushToScript(lua_State* state) override;  // "DynamicCollisionHotSpot"
    Math::Vector2D* Variant(int flipVariant) const;

    void Write(Core::File& file) const;  // four points (8 bytes each)
    void Read(Core::File& file);
    void DestroyVariants();

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// Saved sizes of the frame shapes.
constexpr std::size_t kDynamicLineSegmentSavedSize = 4 * 16 + 4;
constexpr std::size_t kDynamicCircleSavedSize = 4 * 12 + 4;
constexpr std::size_t kDynamicHotSpotSavedSize = 4 * 8;

}  // namespace Collision2D
