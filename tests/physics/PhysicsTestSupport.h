#pragma once
// Helpers of the physics tests: saving and reading objects through a
// memory stream, and a guard that puts the process-wide world settings back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core_File.h"
#include "Core_Object.h"
#include "Physics_World.h"

namespace physics_test {

// The object reference form of `object` (WriteObject framing).
inline std::vector<uint8_t> SaveObject(Core::Object* object) {
    Core::MemoryFile file;
    file.WriteObject(object);
    return file.Bytes();
}

struct Loaded {
    Core::Ref<Core::Object> object;
    bool failed;
};

// Reads one object reference; the object is held at once.
inline Loaded LoadObject(const std::vector<uint8_t>& bytes) {
    Core::MemoryFile file(bytes.data(), bytes.size());
    Core::Ref<Core::Object> object(file.ReadObject());
    return {object, file.HasFailed()};
}

// Offset of an object's own data in its first reference: presence byte,
// class name string, id.
inline std::size_t DataOffset(const char* className) { return 1 + 4 + std::strlen(className) + 4; }

inline void PutFloat(std::vector<uint8_t>& bytes, std::size_t offset, float value) {
    std::memcpy(&bytes[offset], &value, 4);
}
inline void PutInt32(std::vector<uint8_t>& bytes, std::size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Replaces the first class name `from` of an object reference (its int32
// length and bytes) by `to`: the reference then names an object of another
// class. False when `from` is not there.
inline bool ReplaceClassName(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    std::vector<uint8_t> pattern(4), replacement(4);
    PutInt32(pattern, 0, static_cast<int32_t>(from.size()));
    PutInt32(replacement, 0, static_cast<int32_t>(to.size()));
    pattern.insert(pattern.end(), from.begin(), from.end());
    replacement.insert(replacement.end(), to.begin(), to.end());
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end()) return false;
    at = bytes.erase(at, at + static_cast<std::ptrdiff_t>(pattern.size()));
    bytes.insert(at, replacement.begin(), replacement.end());
    return true;
}

// Puts every world setting back at the end of a test.
class WorldGuard {
public:
    WorldGuard() = default;
    WorldGuard(const WorldGuard&) = delete;
    WorldGuard& operator=(const WorldGuard&) = delete;
    ~WorldGuard() {
        using Physics2D::World;
        World::plusInfinity = plusInfinity_;
        World::step = step_;
        World::inverseStep = inverseStep_;
        World::maximumStep = maximumStep_;
        World::scale = scale_;
        World::epsilon = epsilon_;
        World::angularClamp = angularClamp_;
        World::staticBody = staticBody_;
        World::biasOnly = biasOnly_;
    }

private:
    float plusInfinity_ = Physics2D::World::plusInfinity;
    float step_ = Physics2D::World::step;
    float inverseStep_ = Physics2D::World::inverseStep;
    float maximumStep_ = Physics2D::World::maximumStep;
    float scale_ = Physics2D::World::scale;
    float epsilon_ = Physics2D::World::epsilon;
    float angularClamp_ = Physics2D::World::angularClamp;
    Physics2D::RigidBody* staticBody_ = Physics2D::World::staticBody;
    uint8_t biasOnly_ = Physics2D::World::biasOnly;
};

}  // namespace physics_test
