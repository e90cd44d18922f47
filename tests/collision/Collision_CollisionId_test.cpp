/*
 * Checks the 32-bit collision id. Pack puts the layer in the top byte, the z level in the next
 * byte and a 16-bit index in the low half, and Unpack and the ...Of accessors read these back.
 * Decode splits the index into a kind and a slot by fixed ranges. TryPack builds an id from a kind
 * and a slot only when the slot stays inside that kind's range.
 */
#include <gtest/gtest.h>

#include "Collision_CollisionId.h"

using namespace Collision2D;

TEST(CollisionId, PacksIndexZAndLayer) {
    uint32_t id = CollisionId::Pack(9536, 2, 3);
    // 9536 is 0x2540 in the low half. Layer 2 goes to bits 24 to 31 and z 3 to bits 16 to 23,
    // which gives 0x02032540.
    EXPECT_EQ(id, 0x02032540u);
    EXPECT_EQ(id, 2u * (1u << 24) + 3u * (1u << 16) + 9536u);
    uint32_t index;
    uint8_t layer, z;
    CollisionId::Unpack(id, index, layer, z);
    EXPECT_EQ(index, 9536u);
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(z, 3);
}

TEST(CollisionId, UnpackKeepsHighBytesApart) {
    // With all three fields at or near their maximum (layer 0xFF, z 0xFE, index 0xFFFF), each
    // accessor still reads back only its own field, so no byte bleeds into its neighbour.
    uint32_t id = CollisionId::Pack(0xFFFF, 0xFF, 0xFE);
    EXPECT_EQ(id, 0xFFFEFFFFu);
    EXPECT_EQ(CollisionId::IndexOf(id), 0xFFFFu);
    EXPECT_EQ(CollisionId::LayerOf(id), 0xFF);
    EXPECT_EQ(CollisionId::ZOf(id), 0xFE);
}

TEST(CollisionId, DecodesKindAndSlotByRange) {
    // Each kind owns a run of indexes starting at a base, and the slot is the index minus that
    // base. Circles start at 535, line segments at 3535 and dynamic objects at 9535, so 9536 is
    // dynamic slot 1. Indexes below 535 set kind to kKindNone and slot to 0, and Decode returns
    // false.
    struct Case {
        uint32_t index;
        bool named;
        int32_t kind;
        int32_t slot;
    } cases[] = {
        {0, false, kKindNone, 0},
        {534, false, kKindNone, 0},
        {535, true, kKindStaticCircle, 0},
        {536, true, kKindStaticCircle, 1},
        {3534, true, kKindStaticCircle, 2999},
        {3535, true, kKindStaticLineSegment, 0},
        {3536, true, kKindStaticLineSegment, 1},
        {6535, true, kKindReserved4, 0},
        {7536, true, kKindReserved5, 1},
        {8536, true, kKindTileMap, 1},
        {9535, true, kKindDynamicObject, 0},
        {9536, true, kKindDynamicObject, 1},
        {65535, true, kKindDynamicObject, 56000},
    };
    for (const Case& c : cases) {
        // Seeded with 99 so the test sees that Decode writes both outputs even when it returns
        // false.
        int32_t kind = 99, slot = 99;
        EXPECT_EQ(CollisionId::Decode(c.index, kind, slot), c.named) << c.index;
        EXPECT_EQ(kind, c.kind) << c.index;
        EXPECT_EQ(slot, c.slot) << c.index;
    }
}

TEST(CollisionId, TryPackRefusesSlotsOutsideSixteenBits) {
    uint32_t id = 123;
    // Slot 1 of each kind lands one past the kind's base index, as in 9535 + 1 = 9536.
    EXPECT_TRUE(CollisionId::TryPack(kKindDynamicObject, 1, 0, 0, id));
    EXPECT_EQ(id, 9536u);
    EXPECT_TRUE(CollisionId::TryPack(kKindStaticCircle, 1, 0, 0, id));
    EXPECT_EQ(id, 536u);
    EXPECT_TRUE(CollisionId::TryPack(kKindStaticLineSegment, 1, 0, 0, id));
    EXPECT_EQ(id, 3536u);
    EXPECT_TRUE(CollisionId::TryPack(kKindTileMap, 1, 0, 0, id));
    EXPECT_EQ(id, 8536u);

    // 9535 + 56000 = 65535, the largest index that fits in the low 16 bits.
    EXPECT_TRUE(CollisionId::TryPack(kKindDynamicObject, 56000, 1, 2, id));
    EXPECT_EQ(id, CollisionId::Pack(65535, 1, 2));
    // One more would spill into the z byte.
    EXPECT_FALSE(CollisionId::TryPack(kKindDynamicObject, 56001, 1, 2, id));
    // A refused pack also sets the output id to 0, overwriting the value left by the previous
    // call.
    EXPECT_EQ(id, 0u);
    // Slot 0 and negative slots are refused for the dynamic kind, and kind value 1 is refused
    // outright.
    EXPECT_FALSE(CollisionId::TryPack(kKindDynamicObject, 0, 0, 0, id));
    EXPECT_FALSE(CollisionId::TryPack(kKindDynamicObject, -1, 0, 0, id));
    EXPECT_FALSE(CollisionId::TryPack(1, 1, 0, 0, id));
}

// A packed slot decodes back to its kind and slot: slots past the kind's
// range (which would name the next kind) are refused.
TEST(CollisionId, TryPackKeepsEachSlotInItsKindsRange) {
    struct Case {
        int32_t kind;
        int32_t maxSlot;
    } cases[] = {
        {kKindStaticCircle, 2999}, {kKindStaticLineSegment, 2999}, {kKindReserved4, 999}, {kKindReserved5, 999},
        {kKindTileMap, 999},       {kKindDynamicObject, 56000},
    };
    // For every kind the largest slot round-trips through IndexOf and Decode, and the next slot up
    // is refused with the id set to 0.
    for (const Case& c : cases) {
        EXPECT_EQ(CollisionId::MaxSlot(c.kind), c.maxSlot) << c.kind;
        uint32_t id = 0;
        ASSERT_TRUE(CollisionId::TryPack(c.kind, c.maxSlot, 4, 5, id)) << c.kind;
        int32_t kind = -1, slot = -1;
        EXPECT_TRUE(CollisionId::Decode(CollisionId::IndexOf(id), kind, slot));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(slot, c.maxSlot);
        EXPECT_FALSE(CollisionId::TryPack(c.kind, c.maxSlot + 1, 4, 5, id)) << c.kind;
        EXPECT_EQ(id, 0u);
    }
    // Kinds without a range report a maximum slot of 0.
    EXPECT_EQ(CollisionId::MaxSlot(kKindNone), 0);
    EXPECT_EQ(CollisionId::MaxSlot(1), 0);
}
