// GetShell: the running Orvane::Game, when it is the game's own.
#include "Ambleroot_GameShell.h"

#include "Orvane_Game.h"

namespace Ambleroot {

GameShell* GetShell() { return dynamic_cast<GameShell*>(Orvane::GetGame()); }

}  // namespace Ambleroot
