/*
 * Maps class names to factories so that objects read from streams can be re-created by name. Each
 * ClassRecord built at static initialisation enters its name through Register, and Create and
 * IsRegistered look names up later.
 */
#include "Core_ClassRegistry.h"

#include "Core_Object.h"

namespace Core {

ClassRecord::ClassRecord(const char* className, ClassFactory classFactory) {
    ClassRegistry::Register(*this, className, classFactory);
}

void ClassRegistry::Register(ClassRecord& record, const char* name, ClassFactory factory) {
    record.name = name;
    record.factory = factory;
    Get().emplace(name, factory);
}

ClassRegistry::Map& ClassRegistry::Get() {
    // The function-local static is built on first use, so records registering from other files
    // during static initialisation never find the map unconstructed.
    static Map map;
    return map;
}

Object* ClassRegistry::Create(const std::string& name) {
    auto& map = Get();
    auto it = map.find(name);
    if (it == map.end() || !it->second) return nullptr;
    return it->second();
}

bool ClassRegistry::IsRegistered(const std::string& name) { return Get().count(name) != 0; }

}  // namespace Core
