#pragma once
// FindObject<T>(name): the game's look-up of an object of the current level
// by name. Each layer of the current level, in index order, is asked for the
// objects its name index holds under the name (objects accepted and not yet
// removed: queued additions and objects renamed this frame included); the
// first whose dynamic type is T or derives from T is returned. Null without
// a current level or without such an object.
//
// Menus and HUD pieces call it many times a frame: it reuses one buffer and
// allocates nothing per call once the buffer has grown.
#include <string>

#include "Orvane_GameObject.h"

namespace Ambleroot {

// The first object of the name that `accept` takes, as above.
Orvane::GameObject* FindFirstObject(const std::string& name, bool (*accept)(Orvane::GameObject*));

template <class T>
T* FindObject(const std::string& name) {
    return static_cast<T*>(
        FindFirstObject(name, [](Orvane::GameObject* object) { return dynamic_cast<T*>(object) != nullptr; }));
}

}  // namespace Ambleroot
