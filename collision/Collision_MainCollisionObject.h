#pragma once
// The header every collision object starts with: its kind (see
// Collision_CollisionId.h) and the user id of its owner.
#include <cstdint>

#include "Core_File.h"

namespace Collision2D {

class MainCollisionObject {
public:
    int32_t kind = -1;
    int32_t userId = 0;

    MainCollisionObject() = default;
    explicit MainCollisionObject(int32_t objectKind) : kind(objectKind) {}
    MainCollisionObject(const MainCollisionObject&) = default;
    MainCollisionObject& operator=(const MainCollisionObject&) = default;

    void SetUserId(int32_t id) { userId = id; }
    int32_t GetUserId() const { return userId; }
    int32_t GetKind() const { return kind; }

    // The kind alone; reading it back clears the user id.
    void WriteHeader(Core::File& file) const { file.WriteInt32(kind); }
    void ReadHeader(Core::File& file) {
        kind = file.ReadInt32();
        userId = 0;
    }
};

}  // namespace Collision2D
