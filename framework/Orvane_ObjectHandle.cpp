// The handle table: slots with generations and a queue of freed slots.
#include "Orvane_ObjectHandle.h"

#include <deque>
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "Core_Object.h"

namespace Orvane {

namespace {

// Hands out int32 handles whose low kSlotBits bits index a slot and whose higher bits hold that
// slot's generation. Register reuses the oldest freed slot before growing the table. Unregister
// empties the slot and bumps its generation, so earlier handles to it stop resolving. Find
// resolves a handle only while its slot holds an object and the generations match. Register gives
// 0 for null or when every slot up to kMaxSlot is taken.
constexpr uint32_t kGenerationMask = (1u << ObjectHandles::kGenerationBits) - 1;

struct Slot {
    Core::Object* object = nullptr;
    uint32_t generation = 0;
};

struct Table {
    // Because slot 0 is never filled, a handle whose index bits are 0 never resolves.
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used
    std::deque<uint32_t> freed;
    int32_t live = 0;
};

// Never destroyed: objects of static lifetime may give their handles back
// after the other statics are gone.
Table& Handles() {
    static Table& table = *new Table;
    return table;
}

int32_t Compose(uint32_t slot, uint32_t generation) {
    return static_cast<int32_t>((generation << ObjectHandles::kSlotBits) | slot);
}

// The slot a handle names while it is in use, else null.
Slot* SlotOf(int32_t handle) {
    if (handle <= 0) return nullptr;
    Table& table = Handles();
    const uint32_t index = static_cast<uint32_t>(handle) & ObjectHandles::kMaxSlot;
    if (index == 0 || index >= table.slots.size()) return nullptr;
    Slot& slot = table.slots[index];
    // A stale handle fails here. For example, slot 5 at generation 0 gives handle 5. After
    // Unregister the generation is 1, the new handle is (1 << kSlotBits) | 5, and handle 5 no
    // longer matches.
    if (!slot.object || Compose(index, slot.generation) != handle) return nullptr;
    return &slot;
}

}  // namespace

int32_t ObjectHandles::Register(Core::Object* object) {
    if (!object) return 0;
    Table& table = Handles();
    uint32_t index;
    if (!table.freed.empty()) {
        index = table.freed.front();
        table.freed.pop_front();
    } else {
        // A size above kMaxSlot means indexes 1 to kMaxSlot are all in use.
        if (table.slots.size() > kMaxSlot) return 0;
        index = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    Slot& slot = table.slots[index];
    // Steps past the one generation whose handle equals the collision buffer's no-user id, so that
    // value is never handed out.
    if (Compose(index, slot.generation) == Collision2D::kNoUserId)
        slot.generation = (slot.generation + 1) & kGenerationMask;
    slot.object = object;
    ++table.live;
    return Compose(index, slot.generation);
}

void ObjectHandles::Unregister(int32_t handle) {
    Slot* slot = SlotOf(handle);
    if (!slot) return;
    Table& table = Handles();
    slot->object = nullptr;
    // Masking wraps the generation back to 0 after its largest value.
    slot->generation = (slot->generation + 1) & kGenerationMask;
    // The queue reuses freed slots first in, first out, which spreads reuse over all freed slots.
    table.freed.push_back(static_cast<uint32_t>(handle) & kMaxSlot);
    --table.live;
}

Core::Object* ObjectHandles::Find(int32_t handle) {
    Slot* slot = SlotOf(handle);
    return slot ? slot->object : nullptr;
}

int32_t ObjectHandles::GetLiveCount() { return Handles().live; }

void PushHandle(lua_State* state, int32_t handle, const char* className) {
    // The handle's bits travel as the pointer value, widened through uint32_t so a negative handle
    // is not sign-extended.
    Core::PushUserdata(state, reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle))),
                       className);
}

}  // namespace Orvane
