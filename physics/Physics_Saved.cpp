// Helpers of the physics saved forms (see Physics_Saved.h).
#include "Physics_Saved.h"

namespace Physics2D {

// The queue is written back to front so that ReadIdQueue's push_front restores it. For example,
// [3, 7, 9] is written as 3, 9, 7, 3; reading then builds [9], [7, 9], [3, 7, 9].
void WriteIdQueue(Core::File& file, const IdQueue& ids) {
    file.WriteInt32(static_cast<int32_t>(ids.size()));
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) file.WriteInt32(static_cast<int32_t>(*it));
}

bool ReadIdQueue(Core::File& file, IdQueue& ids) {
    int32_t count = 0;
    if (!file.ReadCount(count, 4)) return false;
    IdQueue read;
    for (int32_t i = 0; i < count; ++i) read.push_front(static_cast<uint32_t>(file.ReadInt32()));
    // Failure is checked once after the loop; the local queue is then dropped, so `ids` keeps its
    // old contents.
    if (file.HasFailed()) return false;
    ids.swap(read);
    return true;
}

void WriteFloats(Core::File& file, const Core::Vector<float>& values) {
    file.WriteInt32(static_cast<int32_t>(values.size()));
    for (float v : values) file.WriteFloat(v);
}

bool ReadFloats(Core::File& file, Core::Vector<float>& values, int32_t limit) {
    int32_t count = 0;
    if (!file.ReadCount(count, 4, limit)) return false;
    // The values are read into a local vector and swapped in only when all of them pass.
    Core::Vector<float> read(static_cast<std::size_t>(count));
    for (float& v : read)
        if (!ReadQuantity(file, v)) return false;
    values.swap(read);
    return true;
}

}  // namespace Physics2D
