#pragma once
// Reading and writing the saved forms of the physics classes. Saved data is
// outside input: every reader here fails the file (File::SetFailed) on a
// value the simulation cannot use, and the caller stops at the first failure.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "Core_File.h"
#include "Core_Memory.h"
#include "Core_Object.h"
#include "Math_Matrix3x3.h"
#include "Math_Vector2D.h"

namespace Physics2D {

// Ids of empty slots, reused last-freed first (the back of the queue).
using IdQueue = std::deque<uint32_t, Core::Allocator<uint32_t>>;

// Reads an object reference of class T into `ref` (Core::ReadCountedReference,
// which fails the file on an object of another class). A reference that
// named no object the file could make (an unknown class), or a null where
// `required` is set, fails the file too.
template <class T>
bool ReadReference(Core::File& file, Core::Ref<T>& ref, bool required) {
    const std::size_t before = file.BytesLeft();
    Core::ReadCountedReference(file, ref);
    // A null reference is the presence byte alone.
    const bool readNull = !ref && before - file.BytesLeft() == 1;
    if (file.HasFailed() || (!ref && !readNull) || (required && !ref)) {
        ref.Reset();
        file.SetFailed();
        return false;
    }
    return true;
}

// Reads an int32 count and that many references of class T (null allowed
// only when `nullable`); each element takes at least one byte.
template <class T>
bool ReadReferences(Core::File& file, Core::Vector<Core::Ref<T>>& list, bool nullable) {
    int32_t count = 0;
    if (!file.ReadCount(count, 1)) return false;
    list.resize(static_cast<std::size_t>(count));
    for (Core::Ref<T>& ref : list)
        if (!ReadReference(file, ref, !nullable)) return false;
    return true;
}

// Ranges of saved values: far beyond any world the game makes, and far
// enough below the float range that a minute of frames on such values stays
// finite.
//   coordinates (positions, anchors, offsets, points, arms, the entries of
//     world matrices) and velocities: at most kMaxSavedCoordinate either way;
//   other quantities (forces, torques, angles, times, masses, stiffness):
//     at most kMaxSavedMagnitude either way;
//   directions that the classes normalise: unit vectors, or 0.
// Joints pull bodies by levers as long as their separation, so coordinates
// have the tighter bound.
constexpr float kMaxSavedCoordinate = 1e6f;
constexpr float kMaxSavedMagnitude = 1e9f;

// A float within [low, high] (NaN never is).
inline bool ReadInRange(Core::File& file, float& value, float low, float high) {
    value = file.ReadFloat();
    if (!(value >= low && value <= high)) file.SetFailed();
    return !file.HasFailed();
}

// A finite float (the plus infinity of the world settings).
inline bool ReadFinite(Core::File& file, float& value) { return ReadInRange(file, value, -FLT_MAX, FLT_MAX); }

// A quantity: at most kMaxSavedMagnitude either way.
inline bool ReadQuantity(Core::File& file, float& value) {
    return ReadInRange(file, value, -kMaxSavedMagnitude, kMaxSavedMagnitude);
}

inline bool ReadQuantity(Core::File& file, Math::Vector2D& value) {
    return ReadQuantity(file, value.x) && ReadQuantity(file, value.y);
}

// A coordinate or a velocity: at most kMaxSavedCoordinate either way.
inline bool ReadCoordinate(Core::File& file, float& value) {
    return ReadInRange(file, value, -kMaxSavedCoordinate, kMaxSavedCoordinate);
}

inline bool ReadCoordinate(Core::File& file, Math::Vector2D& value) {
    return ReadCoordinate(file, value.x) && ReadCoordinate(file, value.y);
}

inline bool ReadCoordinate(Core::File& file, Math::Matrix3x3& value) {
    for (float& v : value.m)
        if (!ReadCoordinate(file, v)) return false;
    return true;
}

// A unit vector (within float rounding) or 0: what normalising leaves of a
// direction that was not too short. A short direction gives rows of a
// vanishing diagonal, whose multipliers grow without bound.
inline bool ReadDirection(Core::File& file, Math::Vector2D& value) {
    if (!ReadQuantity(file, value)) return false;
    const bool unit = std::fabs(value.Length() - 1.0f) <= 1e-3f || (value.x == 0.0f && value.y == 0.0f);
    if (!unit) file.SetFailed();
    return unit;
}

// A quantity that is not negative.
inline bool ReadAmount(Core::File& file, float& value) { return ReadInRange(file, value, 0.0f, kMaxSavedMagnitude); }

// An amount that is 0 or at least the inverse of the largest quantity: a
// mass, an inertia, a stiffness or a damping, whose inverse the engine takes.
inline bool ReadAmountOrZero(Core::File& file, float& value) {
    if (!ReadAmount(file, value)) return false;
    const bool usable = value == 0.0f || value >= 1.0f / kMaxSavedMagnitude;
    if (!usable) file.SetFailed();
    return usable;
}

// int32 count, then the ids as int32 from the back of the queue to the front.
void WriteIdQueue(Core::File& file, const IdQueue& ids);
// Reads the form above. Each id is pushed at the front, so the queue comes
// back as it was saved.
bool ReadIdQueue(Core::File& file, IdQueue& ids);
// The ids of a queue lie in [first, first + slots), name slots for which
// isEmpty(id - first) is true, and appear once.
template <class IsEmpty>
bool AreFreeIds(const IdQueue& ids, uint32_t first, std::size_t slots, IsEmpty isEmpty) {
    Core::Vector<bool> seen(slots, false);
    for (uint32_t id : ids) {
        const uint32_t slot = id - first;
        if (id < first || slot >= slots || seen[slot] || !isEmpty(slot)) return false;
        seen[slot] = true;
    }
    return true;
}

// A float vector: int32 count, then the floats.
void WriteFloats(Core::File& file, const Core::Vector<float>& values);
// Reads a float vector of at most `limit` quantities.
bool ReadFloats(Core::File& file, Core::Vector<float>& values, int32_t limit);

}  // namespace Physics2D
