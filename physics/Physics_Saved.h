#pragma once
// Reading and writing the saved forms of the physics classes. Saved data is
// outside input: every reader here fails the file (File::SetFailed) on a
// value the simulation cannot use, and the caller stops at the first failure.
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

// A float that must be finite.
inline bool ReadFinite(Core::File& file, float& value) {
    value = file.ReadFloat();
    if (!std::isfinite(value)) file.SetFailed();
    return !file.HasFailed();
}

inline bool ReadFinite(Core::File& file, Math::Vector2D& value) {
    return ReadFinite(file, value.x) && ReadFinite(file, value.y);
}

inline bool ReadFinite(Core::File& file, Math::Matrix3x3& value) {
    for (float& v : value.m)
        if (!ReadFinite(file, v)) return false;
    return true;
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
// Reads a float vector of at most `limit` finite values.
bool ReadFloats(Core::File& file, Core::Vector<float>& values, int32_t limit);

}  // namespace Physics2D
