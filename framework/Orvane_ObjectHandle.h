#pragma once
// Object handles: checked names of game objects, layers and levels for
// everything that may outlive them (collision user ids, rigid-body user
// words, script userdata, mount links).
//
// A handle is a positive int32: bits 0-19 a slot of the process-wide handle
// table (from 1), bits 20-30 the slot's generation. An object takes a handle
// in every constructor and gives it back in its destructor; the slot's
// generation then moves on, so an old handle finds nothing even after the
// slot is reused (freed slots are reused oldest first). 0 is no handle, and
// no handle equals Collision2D::kNoUserId.
//
//   int32_t h = ObjectHandles::Register(this);      // constructor
//   GameObject* o = ObjectHandles::Lookup<GameObject>(h);  // null once gone
//   ObjectHandles::Unregister(h);                     // destructor
#include <cstdint>

struct lua_State;

namespace Core {
class Object;
}

namespace Orvane {

class ObjectHandles {
public:
    static constexpr int kSlotBits = 20;
    static constexpr int kGenerationBits = 11;
    static constexpr uint32_t kMaxSlot = (1u << kSlotBits) - 1;

    // A new handle for the object; 0 when every slot is taken.
    static int32_t Register(Core::Object* object);
    // Frees the handle's slot; an unknown handle is ignored.
    static void Unregister(int32_t handle);
    // The object the handle names, or null (0, freed, or never handed out).
    static Core::Object* Find(int32_t handle);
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

}  // namespace Orvane
