#pragma once
// Collision ids: the 32-bit name of a collision object outside its layer.
//   bits 0-15  index = kind base + slot
//   bits 16-23 z level at insertion
//   bits 24-31 layer index
#include <cstdint>

namespace Collision2D {

// Header kinds of collision objects.
enum CollisionKind : int32_t {
    kKindNone = -1,
    kKindDynamicObject = 0,
    kKindStaticCircle = 2,
    kKindStaticLineSegment = 3,
    kKindReserved4 = 4,
    kKindReserved5 = 5,
    kKindTileMap = 6,
};

// Index bases: index = base + slot. Slots count from 1.
constexpr uint32_t kStaticCircleBase = 535;
constexpr uint32_t kStaticLineSegmentBase = 3535;
constexpr uint32_t kReserved4Base = 6535;
constexpr uint32_t kReserved5Base = 7535;
constexpr uint32_t kTileMapBase = 8535;
constexpr uint32_t kDynamicObjectBase = 9535;
constexpr uint32_t kMaxIndex = 0xFFFF;

class CollisionId {
public:
    // index | (z << 16) | (layer << 24). The index is ORed in whole.
    static uint32_t Pack(uint32_t index, uint8_t layer, uint8_t z) {
        return index | (static_cast<uint32_t>(z) << 16) | (static_cast<uint32_t>(layer) << 24);
    }
    static void Unpack(uint32_t id, uint32_t& index, uint8_t& layer, uint8_t& z) {
        index = id & 0xFFFF;
        layer = static_cast<uint8_t>(id >> 24);
        z = static_cast<uint8_t>(id >> 16);
    }
    static uint32_t IndexOf(uint32_t id) { return id & 0xFFFF; }
    static uint8_t LayerOf(uint32_t id) { return static_cast<uint8_t>(id >> 24); }
    static uint8_t ZOf(uint32_t id) { return static_cast<uint8_t>(id >> 16); }

    // The index base of a header kind; false for kinds that have none.
    static bool BaseOfKind(int32_t kind, uint32_t& base);

    // Classifies an index, from the lowest range upward. False below 535.
    // A slot of 0 (the index equals its base) names no object: callers
    // treat it as nothing.
    static bool Decode(uint32_t index, int32_t& kind, int32_t& slot);

    // Highest slot of a kind whose index stays in the kind's range (below the
    // next kind's base, or within 16 bits); 0 for a kind without a base.
    static int32_t MaxSlot(int32_t kind);

    // Packs the id of `slot` of `kind`. Refuses (false, id 0) a slot below 1,
    // a kind without a base, and a slot above MaxSlot(kind), whose index
    // would name another kind or not fit in 16 bits.
    static bool TryPack(int32_t kind, int32_t slot, uint8_t layer, uint8_t z, uint32_t& id);
};

}  // namespace Collision2D
