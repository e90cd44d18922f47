/*
 * Maps each header kind that has an index base to its half-open index range through one table;
 * BaseOfKind, MaxSlot and TryPack look a kind up in it, and Decode scans it upward to classify an
 * index.
 */
#include "Collision_CollisionId.h"

namespace Collision2D {

namespace {
// The index range of each kind with a base: [base, end), in index order.
struct KindRange {
    int32_t kind;
    uint32_t base;
    uint32_t end;
};

constexpr KindRange kRanges[] = {
    {kKindStaticCircle, kStaticCircleBase, kStaticLineSegmentBase},
    {kKindStaticLineSegment, kStaticLineSegmentBase, kReserved4Base},
    {kKindReserved4, kReserved4Base, kReserved5Base},
    {kKindReserved5, kReserved5Base, kTileMapBase},
    {kKindTileMap, kTileMapBase, kDynamicObjectBase},
    {kKindDynamicObject, kDynamicObjectBase, kMaxIndex + 1},
};

const KindRange* RangeOfKind(int32_t kind) {
    for (const KindRange& r : kRanges)
        if (r.kind == kind) return &r;
    return nullptr;
}
}  // namespace

bool CollisionId::BaseOfKind(int32_t kind, uint32_t& base) {
    const KindRange* r = RangeOfKind(kind);
    if (!r) return false;
    base = r->base;
    return true;
}

int32_t CollisionId::MaxSlot(int32_t kind) {
    const KindRange* r = RangeOfKind(kind);
    // For a static circle this gives 3535 - 535 - 1 = 2999, so its last index is 535 + 2999 =
    // 3534, just below the line-segment base.
    return r ? static_cast<int32_t>(r->end - r->base - 1) : 0;
}

bool CollisionId::Decode(uint32_t index, int32_t& kind, int32_t& slot) {
    // Only the low 16 bits are classified, so a whole packed id may be passed; its layer and z
    // bits are dropped.
    index &= 0xFFFF;
    for (const KindRange& r : kRanges) {
        if (index >= r.base && index < r.end) {
            kind = r.kind;
            slot = static_cast<int32_t>(index - r.base);
            return true;
        }
    }
    kind = kKindNone;
    slot = 0;
    return false;
}

bool CollisionId::TryPack(int32_t kind, int32_t slot, uint8_t layer, uint8_t z, uint32_t& id) {
    id = 0;
    const KindRange* r = RangeOfKind(kind);
    if (!r || slot < 1 || slot > MaxSlot(kind)) return false;
    id = Pack(r->base + static_cast<uint32_t>(slot), layer, z);
    return true;
}

}  // namespace Collision2D
