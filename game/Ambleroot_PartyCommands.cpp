// The party's directions and commands: parsing their names, and one step
// each way.
#include "Ambleroot_PartyCommands.h"

namespace Ambleroot {

namespace {

// In Direction order.
const char* const kDirectionNames[] = {"Up", "Down", "Left", "Right"};

// In PartyCommand order.
const char* const kCommandNames[] = {"Move", "Attack", "ChangeFormation", "Animate", "ChangeDirection", "Reset"};

// The index of the name in the list, or -1.
template <std::size_t N>
int32_t IndexOf(const char* const (&names)[N], const std::string& text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

bool ParseDirection(const std::string& text, Direction& direction) {
    const int32_t index = IndexOf(kDirectionNames, text);
    if (index < 0) return false;
    direction = static_cast<Direction>(index);
    return true;
}

bool ParsePartyCommand(const std::string& text, PartyCommand& command) {
    const int32_t index = IndexOf(kCommandNames, text);
    if (index < 0) return false;
    command = static_cast<PartyCommand>(index);
    return true;
}

Math::Vector2D Moved(const Math::Vector2D& from, Direction direction, float distance) {
    switch (direction) {
        case kUp: return Math::Vector2D(from.x, from.y + distance);
        case kDown: return Math::Vector2D(from.x, from.y - distance);
        case kLeft: return Math::Vector2D(from.x - distance, from.y);
        case kRight: return Math::Vector2D(from.x + distance, from.y);
    }
    return from;
}

}  // namespace Ambleroot
