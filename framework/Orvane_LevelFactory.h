#pragma once
// Orvane::LevelFactory: what a game gives its Orvane::Game to make levels.
// Levels are known by their index; names are turned into indices here.
#include <cstdint>
#include <string>

#include "Core_Object.h"

namespace Orvane {

class Level;

class LevelFactory : public Core::Object {
public:
    virtual uint32_t GetLevelsCount() = 0;
    // A new level (its count not yet raised), or null when the index names
    // none.
    virtual Level* CreateLevel(uint32_t index) = 0;
    // The last step of every level's building.
    virtual void FinishLevel(uint32_t index) = 0;
    // Forgets whatever the factory kept of the previous level.
    virtual void ResetLevelGlobals() = 0;
    // True, with the index, for a known level name.
    virtual bool GetLevelIndex(const std::string& name, uint32_t& index) = 0;
};

}  // namespace Orvane
