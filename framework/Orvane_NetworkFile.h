#pragma once
// The memory file that object records cross the wire in. An object is
// written in full each time (byte 1, its class name as a length-prefixed
// string, its creation record) or as byte 0 for none; nothing is shared
// between references. Reading makes an object only of a class in the
// network-creatable set (ORVANE_REGISTER_GAME_OBJECT), checked before
// anything is constructed: a peer's bytes cannot reach levels, forms or any
// other registered class. Any other name, or a record cut short, gives none
// and fails the file, so the caller drops the whole message.
#include "Core_File.h"

namespace Orvane {

class GameObject;

class NetworkFile : public Core::MemoryFile {
public:
    NetworkFile() = default;
    NetworkFile(const void* bytes, std::size_t count) : Core::MemoryFile(bytes, count) {}

    void WriteNetworkObject(GameObject* object);
    // A new object (count 0: the caller takes it), or null.
    GameObject* ReadNetworkObject();
};

}  // namespace Orvane
