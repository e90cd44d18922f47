#include "Collision_CollisionId.h"

namespace Collision2D {

bool CollisionId::BaseOfKind(int32_t kind, uint32_t& base) {
    switch (kind) {
    case kKindStaticCircle: base = kStaticCircleBase; return true;
    case kKindStaticLineSegment: base = kStaticLineSegmentBase; return true;
    case kKindReserved4: base = kReserved4Base; return true;
    case kKindReserved5: base = kReserved5Base; return true;
    case kKindTileMap: base = kTileMapBase; return true;
    case kKindDynamicObject: base = kDynamicObjectBase; return true;
    default: return false;
    }
}

bool CollisionId::Decode(uint32_t index, int32_t& kind, int32_t& slot) {
    index &= 0xFFFF;
    uint32_t base;
    if (index < kStaticCircleBase) {
        kind = kKindNone;
        slot = 0;
        return false;
    }
    if (index < kStaticLineSegmentBase) {
        kind = kKindStaticCircle;
        base = kStaticCircleBase;
    } else if (index < kReserved4Base) {
        kind = kKindStaticLineSegment;
        base = kStaticLineSegmentBase;
    } else if (index < kReserved5Base) {
        kind = kKindReserved4;
        base = kReserved4Base;
    } else if (index < kTileMapBase) {
        kind = kKindReserved5;
        base = kReserved5Base;
    } else if (index < kDynamicObjectBase) {
        kind = kKindTileMap;
        base = kTileMapBase;
    } else {
        kind = kKindDynamicObject;
        base = kDynamicObjectBase;
    }
    slot = static_cast<int32_t>(index - base);
    return true;
}

bool CollisionId::TryPack(int32_t kind, int32_t slot, uint8_t layer, uint8_t z, uint32_t& id) {
    id = 0;
    uint32_t base;
    if (!BaseOfKind(kind, base) || slot < 1) return false;
    if (static_cast<uint32_t>(slot) > kMaxIndex - base) return false;
    id = Pack(base + static_cast<uint32_t>(slot), layer, z);
    return true;
}

}  // namespace Collision2D
