#pragma once
// The game's levels in index order, generated at build time from the level
// table game/levels/levels.tsv (never committed): per level its name, the
// class of its level object, its layers' collision grids, the top layer's
// depth, its clear colour, where its camera starts, its music and whether
// it mounts the jewel. The table's comment says what each column means;
// MyLevelFactory builds each level's shell from its entry and the camera
// plays its music. Also the names of the levels the game asks for by name.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace Ambleroot {

// The class of a level's object.
enum class LevelShell : uint8_t { SplashScreen, StartScreen, PlayMenu };

// A screen has 3 layers ("<name>_HUD", "layer1", "layer2"), a stage 5
// ("<name>_HUD", "Background", "Main", "Foreground", "layer2").
constexpr int32_t kMaxLayers = 5;

// A layer's collision grid: origin, width and height (cells of 100).
struct LevelGrid {
    float x, y;
    int32_t width, height;
};

struct LevelEntry {
    const char* name;
    LevelShell shell;
    int32_t layerCount;  // 3 or 5
    LevelGrid grids[kMaxLayers];
    float topDepth;         // of the last layer, "layer2"
    uint8_t clearRgb[3];    // of the level and its viewport
    bool clearsBackBuffer;  // false: draws over the last picture
    float cameraX, cameraY;
    const char* music;     // null: none
    const char* musicWon;  // once the game is won; null: music
    bool mountsJewel;      // the jewel record is mounted once the level is built
};

#include "Ambleroot_LevelListData.inc"

constexpr int32_t kLevelCount = static_cast<int32_t>(std::size(kLevelList));

constexpr int32_t CountLayers() {
    int32_t layers = 0;
    for (const LevelEntry& level : kLevelList) layers += level.layerCount;
    return layers;
}
// One layer builder per layer of every level.
constexpr int32_t kLayerBuilderCount = CountLayers();

// The level of that index, or null.
inline const LevelEntry* LevelAt(int32_t index) {
    return index >= 0 && index < kLevelCount ? &kLevelList[index] : nullptr;
}

// The level of that exact, case-sensitive name, or null.
inline const LevelEntry* FindLevel(std::string_view name) {
    for (const LevelEntry& level : kLevelList)
        if (name == level.name) return &level;
    return nullptr;
}

// The index of the level of that exact, case-sensitive name, or -1.
inline int32_t LevelIndex(std::string_view name) {
    const LevelEntry* level = FindLevel(name);
    return level ? static_cast<int32_t>(level - kLevelList) : -1;
}

// The levels the game asks for by name; every other level it reaches by the
// order of the level table (a stage's exit asks for the next one).
// The splash screens, the pause menu and the ending go back to the title.
inline constexpr char kTitleLevel[] = "Title";
// The title's start.
inline constexpr char kFirstStageLevel[] = "finalS1";
// The ending: its camera eases onto "obj_target" instead of following a
// party, and running out its 5 s (not skipping them) wins the game.
inline constexpr char kEndingLevel[] = "finalS6c";
// A fall in a level whose name starts with one of these plays the river's
// sound; anywhere else the hole's.
inline constexpr const char* kRiverLevelPrefixes[] = {"finalS1", "finalS2"};

}  // namespace Ambleroot
