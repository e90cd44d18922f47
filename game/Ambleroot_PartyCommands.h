#pragma once
// The party's words: the four directions and the commands the controller
// gives its members (class_controller::SendCommand, class_character). Both
// are enums in the game; their text (the names below) is used only where
// text is read or written: a member's animation names and the controller's
// text form of a command.
#include <cstdint>
#include <string>

#include "Math_Vector2D.h"

namespace Ambleroot {

// Numbered as the party's facing and the thrown objects' flight.
enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

// What the controller tells every member, with its argument:
//   kMove             a Direction; the value is the distance (truncated to px)
//   kAttack           -; the member acts toward the controller's facing
//   kChangeFormation  a formation (class_controller::Formation); the value
//                     the party's count
//   kAnimate          1 plays, 0 stops
//   kChangeDirection  a Direction
//   kReset            -
enum class PartyCommand : int32_t { kMove, kAttack, kChangeFormation, kAnimate, kChangeDirection, kReset };

// The direction a text names exactly ("Up", "Down", "Left", "Right");
// false for any other text.
bool ParseDirection(const std::string& text, Direction& direction);
// The command a text names exactly ("Move", "Attack", "ChangeFormation",
// "Animate", "ChangeDirection", "Reset"); false for any other text.
bool ParsePartyCommand(const std::string& text, PartyCommand& command);
// The point `distance` from `from` that way (y up).
Math::Vector2D Moved(const Math::Vector2D& from, Direction direction, float distance);

}  // namespace Ambleroot
