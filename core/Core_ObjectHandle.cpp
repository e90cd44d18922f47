// The handle table: slots with generations, a queue of freed slots, and the
// lazily taken handles of script values.
#include "Core_ObjectHandle.h"

#include <lua.hpp>

#include <deque>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "PAL_System.h"

namespace Core {

namespace {

struct Slot {
    Base* object = nullptr;
    uint32_t generation = 0;
};

struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used
    std::deque<uint32_t> freed;
    int32_t live = 0;
    bool refusing = false;  // the last registration was refused (logged once)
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
    if (!slot.object || Compose(index, slot.generation) != handle) return nullptr;
    return &slot;
}

// The next slot to hand out, or 0 when none is left.
uint32_t TakeSlot(Table& table) {
    if (!table.freed.empty()) {
        const uint32_t index = table.freed.front();
        table.freed.pop_front();
        return index;
    }
    if (table.slots.size() > ObjectHandles::kMaxSlot) return 0;
    table.slots.emplace_back();
    return static_cast<uint32_t>(table.slots.size() - 1);
}

}  // namespace

int32_t ObjectHandles::Register(Base* object) {
    if (!object) return 0;
    Table& table = Handles();
    const uint32_t index = TakeSlot(table);
    if (index == 0) {
        if (!table.refusing)
            PAL::WriteLog("Object handles: all " + std::to_string(kMaxSlot) +
                          " are in use or retired; a new object is refused");
        table.refusing = true;
        return 0;
    }
    Slot& slot = table.slots[index];
    // Skipping the reserved value never reaches the last generation: the
    // reserved value's generation is far below it.
    if (Compose(index, slot.generation) == kNeverHandedOut) ++slot.generation;
    slot.object = object;
    ++table.live;
    return Compose(index, slot.generation);
}

int32_t ObjectHandles::RegisterNew(Base* object) {
    const int32_t handle = Register(object);
    if (handle == 0 && object) throw BadAllocation();
    return handle;
}

void ObjectHandles::Unregister(int32_t handle) {
    Slot* slot = SlotOf(handle);
    if (!slot) return;
    Table& table = Handles();
    slot->object = nullptr;
    --table.live;
    table.refusing = false;
    // A slot whose generation would wrap is retired: an old handle of it
    // must never find a new object.
    if (slot->generation == kLastGeneration) return;
    ++slot->generation;
    table.freed.push_back(static_cast<uint32_t>(handle) & kMaxSlot);
}

Base* ObjectHandles::Find(int32_t handle) {
    Slot* slot = SlotOf(handle);
    return slot ? slot->object : nullptr;
}

int32_t ObjectHandles::GetLiveCount() { return Handles().live; }

void PushHandle(lua_State* state, int32_t handle, const char* className) {
    PushUserdata(state, reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle))),
                 className);
}

int32_t LazyHandle::Of(Base* owner) {
    if (handle_ == 0) handle_ = ObjectHandles::Register(owner);
    return handle_;
}

void LazyHandle::Push(lua_State* state, Base* owner, const char* className) {
    if (const int32_t handle = Of(owner)) {
        PushHandle(state, handle, className);
    } else {
        lua_pushnil(state);
    }
}

}  // namespace Core
