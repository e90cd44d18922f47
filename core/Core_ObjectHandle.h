#pragma once
// Object handles: checked names of engine objects for everything that may
// outlive them (collision user ids, rigid-body user words, script userdata,
// mount links, a force's body).
//
// A handle is a positive int32: bits 0-19 a slot of the process-wide handle
// table (from 1), bits 20-30 the slot's generation. An object takes a handle
// and gives it back when it goes; the slot's generation then moves on, so an
// old handle finds nothing even after the slot is reused (freed slots are
// reused oldest first). A slot whose generation has run through all 2,048
// values is retired, never handed out again: no handle ever comes back.
// 0 is no handle, and no handle equals kNeverHandedOut.
//
//   int32_t h = ObjectHandles::RegisterNew(this);          // constructor
//   GameObject* o = ObjectHandles::Lookup<GameObject>(h);   // null once gone
//   ObjectHandles::Unregister(h);                            // destructor
//
// Objects that are named by handle only now and then (bodies, forces,
// joints, collision objects) keep a LazyHandle instead, which takes a handle
// the first time the object is pushed to a script or otherwise named.
//
// The table belongs to the main thread.
#include <cstdint>

struct lua_State;

namespace Core {

class Base;

class ObjectHandles {
public:
    static constexpr int kSlotBits = 20;
    static constexpr int kGenerationBits = 11;
    static constexpr uint32_t kMaxSlot = (1u << kSlotBits) - 1;
    static constexpr uint32_t kLastGeneration = (1u << kGenerationBits) - 1;
    // The collision engine's "no user" id (Collision2D::kNoUserId), which
    // collision user ids are compared against: never a handle.
    static constexpr int32_t kNeverHandedOut = 192038273;

    // A new handle for the object; 0, with a line in the engine log, when
    // every slot is live or retired (or for null).
    static int32_t Register(Base* object);
    // Register for a constructor: a full table refuses the new object the
    // way exhausted memory does (Core::BadAllocation), after the log line.
    static int32_t RegisterNew(Base* object);
    // Frees the handle's slot; an unknown handle is ignored.
    static void Unregister(int32_t handle);
    // The object the handle names, or null (0, freed, or never handed out).
    static Base* Find(int32_t handle);
    template <class T>
    static T* Lookup(int32_t handle) {
        return dynamic_cast<T*>(Find(handle));
    }
    // Handles in use.
    static int32_t GetLiveCount();
};

// Script userdata of handle classes carry the handle in their pointer word.
void PushHandle(lua_State* state, int32_t handle, const char* className);
inline int32_t HandleOfWord(const void* word) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(word)); }
// A resolver of the script bridge for tables of class T.
template <class T>
void* ResolveHandle(void* word) {
    return ObjectHandles::Lookup<T>(HandleOfWord(word));
}

// The handle an object takes the first time it is named by one, given back
// with the object. Hold it as the last member, so that it goes first, before
// the other members are destroyed. A copy is another object: it starts
// without a handle.
class LazyHandle {
public:
    LazyHandle() = default;
    LazyHandle(const LazyHandle&) {}
    LazyHandle& operator=(const LazyHandle&) { return *this; }
    ~LazyHandle() {
        if (handle_ != 0) ObjectHandles::Unregister(handle_);
    }

    // The owner's handle, taken now when it has none (0 when the table is full).
    int32_t Of(Base* owner);
    // Pushes the owner by its handle under a class's table; nil when the
    // table is full.
    void Push(lua_State* state, Base* owner, const char* className);

private:
    int32_t handle_ = 0;
};

}  // namespace Core
