#pragma once
// What a script hands its owner (a game object or a level): objects the
// owner keeps counted until it lets them go, saves and clones with itself,
// and whose names the script knows them by. Also the owner's script
// removal, which both owners do the same way.
#include <algorithm>
#include <cstddef>
#include <string>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Lua_Script.h"

namespace Orvane {

class ManagedObjects {
public:
    // Refuses null, the owner itself and an object already held.
    bool Add(Core::Object* object, const std::string& name, const Core::Object* owner) {
        if (!object || object == owner) return false;
        if (std::any_of(objects_.begin(), objects_.end(),
                        [object](const Core::Ref<Core::Object>& entry) { return entry.Get() == object; })) {
            return false;
        }
        objects_.emplace_back(object);
        names_.push_back(name);
        return true;
    }
    // Lets go of every object. Dropping one may end it, and its end may
    // reach back into the owner: the lists are emptied first.
    void Clear() {
        Core::Vector<Core::Ref<Core::Object>> objects;
        objects.swap(objects_);
        names_.clear();
    }
    std::size_t Size() const { return objects_.size(); }
    const Core::Vector<Core::Ref<Core::Object>>& Objects() const { return objects_; }
    const std::string& NameAt(std::size_t index) const { return names_[index]; }

private:
    Core::Vector<Core::Ref<Core::Object>> objects_;
    Core::Vector<std::string> names_;
};

// Removes the script and clears the owner's pointer first: removing it may
// reach back into the owner.
inline void RemoveScript(LuaScript*& script) {
    if (!script) return;
    LuaScript* removed = script;
    script = nullptr;
    LuaScript::Remove(removed);
}

}  // namespace Orvane
