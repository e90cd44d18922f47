#pragma once
// Registration of game-object kinds: ORVANE_REGISTER_GAME_OBJECT enters a
// class in the class registry (CORE_REGISTER_CLASS) and in the set of
// classes a peer may ask this side to create. A network file reader makes an
// object from a peer's class name only when IsNetworkCreatable(name) holds;
// levels, layers, forms and the other registered classes stay out of reach.
//
//   ORVANE_REGISTER_GAME_OBJECT("Orvane::Sound", Sound, []() { return new (CORE_HERE) Sound(); })
#include <string>
#include <type_traits>
#include <vector>

#include "Core_ClassRegistry.h"

namespace Orvane {

class GameObject;

// Enters a name in the network-creatable set at static initialisation.
struct NetworkCreatableRecord {
    explicit NetworkCreatableRecord(const char* name);
};

// The class was registered through ORVANE_REGISTER_GAME_OBJECT.
bool IsNetworkCreatable(const std::string& name);
// Every such name, in name order.
std::vector<std::string> GetNetworkCreatableNames();

}  // namespace Orvane

#define ORVANE_REGISTER_GAME_OBJECT(Name, Class, Factory)                                \
    static_assert(std::is_base_of_v<::Orvane::GameObject, Class>, "a game-object kind"); \
    CORE_REGISTER_CLASS(Name, Factory)                                                   \
    static const ::Orvane::NetworkCreatableRecord CORE_CONCAT(s_networkCreatable_, __LINE__)(Name);
