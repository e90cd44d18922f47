#pragma once
// Class registry: class name -> factory, filled by static initialisation of
// every serialisable class, used to re-create objects read from streams.
#include <map>
#include <string>

namespace Core {

class Object;
using ClassFactory = Object* (*)();

struct ClassRecord {
    const char* name;
    ClassFactory factory;
    // Registers the class (ClassRegistry::Register).
    ClassRecord(const char* className, ClassFactory classFactory);
};

class ClassRegistry {
public:
    using Map = std::map<std::string, ClassFactory>;
    static Map& Get();
    // Fills the record and enters name -> factory; an existing name keeps
    // its first entry.
    static void Register(ClassRecord& record, const char* name, ClassFactory factory);
    // A new object of the named class (count 0), or null for an unknown name.
    // Unknown names are never inserted.
    static Object* Create(const std::string& name);
    static bool IsRegistered(const std::string& name);
};

}  // namespace Core

#define CORE_CONCAT_(a, b) a##b
#define CORE_CONCAT(a, b) CORE_CONCAT_(a, b)
// Registers a class under `Name` with `Factory` (a callable returning a new
// object with count 0), at static initialisation.
#define CORE_REGISTER_CLASS(Name, Factory)                                  \
    static const ::Core::ClassRecord CORE_CONCAT(s_classRecord_, __LINE__)( \
        Name, []() -> ::Core::Object* { return Factory(); });
