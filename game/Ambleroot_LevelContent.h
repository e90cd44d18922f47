#pragma once
// The level content: every object the levels create in their layers
// (sprites of 18 classes, the stages' frame-rate texts, the tile-map chunks
// and the stages' margin maps), as constant tables generated at build time
// from the level tables in game/levels/ (never committed), and the walker
// that makes them.
//
// InstallLevelContent() fills MyLevelFactory's table of layer builders: each
// entry, one per layer of every level, creates its layer's rows in table
// order (most layers have none) and then loads the layer's collision file,
// as the default builder does. CreateApplication makes that call; tests that want the real levels
// make it too. Nothing installs it behind a caller's back.
//
// Every object is made by one of three recipes:
//   sprite  animations (one Orvane::SpriteAnimation each, from the image
//           "\Resources\Animations\<name>.png"), the class from the list, a
//           collision body for a profile unless this side is a network
//           client, the setters in a fixed order, the HUD flag in layer 0,
//           AddGameObject;
//   text    class_FPSText("MyText", font), its setters, the HUD flag, add;
//   chunk   Orvane::TileBank, class_tilemap(32, 32, bank, rendering file),
//           its setters, a Collision2D::TileMap from the collision file in
//           layer 2's collision layer (in every network role), add;
//   margin  a stage's wall art around its chunks in its Background layer
//           (tools/gen_support/Margin.h): Orvane::TileBank,
//           class_tilemap(columns, rows, bank, rendering file) from the
//           folder "margin", its setters, add; no collision.
// Each made object's handle goes into its row's content slot (registered
// with the factory, so ResetLevelGlobals zeroes them); the carrier and the
// jewel of the levels whose row mounts the jewel (finalS6a and finalS6b) go
// into the factory's jewel record.
#include <cstdint>
#include <string>
#include <vector>

class MyLevelFactory;

namespace Orvane {
class GameObject;
class Layer;
}  // namespace Orvane

namespace Ambleroot {

enum class LevelObjectKind : uint8_t { Sprite, Text, Chunk, Margin };

// The classes a row constructs: 18 sprite classes, the text and the chunk.
enum class LevelClass : uint8_t {
    Sprite,  // Orvane::Sprite
    cursor_Class,
    class_arrowBlock,
    class_movableObject,
    class_switch,
    class_rock,
    class_groundGold,
    class_controller,
    class_arrow,
    class_airGold,
    class_character_gob,
    class_character_lep,
    class_character_golem,
    class_character_monkey,
    class_trap,
    class_lever,
    class_enemy,
    class_endObject,
    class_FPSText,
    class_tilemap,
};

// A sprite's collision body: (type, thickness, tile-map rectangle check,
// update on idle).
enum class BodyProfile : uint8_t {
    None,
    R,   // 0, 4, 1, 0
    RI,  // 0, 4, 1, 1
    G,   // 1, 8, 1, 1
    GN,  // 1, 8, 0, 1
    R8,  // 0, 8, 1, 0
};

enum class LevelRecord : uint8_t { None, Carrier, Jewel };

struct LevelAnimationData {
    const char* name;  // the image's name without ".png"
    int32_t columns, rows, frames;
    float delay;  // every frame's
};

struct LevelObjectData {
    LevelObjectKind kind;
    LevelClass objectClass;
    const char* name;
    float x, y, z;
    int32_t firstAnimation, animationCount;  // in kLevelAnimationData; sprites only
    int32_t actor;                           // collision actor index; sprites only
    BodyProfile body;
    float opacity;
    bool play;
    int32_t anim, frame;
    bool loop, visible;
    float rotation, scaleX, scaleY;
    bool flipHorizontal;
    bool coloured;
    float colour[4];
    const char* resource;   // a chunk's folder, a text's font path from "\Resources\" on
    int32_t chunk;          // a chunk's digit k
    int32_t columns, rows;  // a tile map's cells (a chunk's 32 x 32)
    LevelRecord record;
};

struct LevelLayerData {
    int32_t level, layer;
    const char* levelName;
    int32_t firstObject, count;
    const char* sourceTag;  // the allocation tag of the layer's objects
};

// The generated tables.
int32_t GetLevelObjectCount();
const LevelObjectData& GetLevelObject(int32_t index);
const LevelAnimationData& GetLevelAnimation(int32_t index);
// Null outside the levels' layers.
const LevelLayerData* GetLevelLayer(int32_t level, int32_t layer);

// Fills MyLevelFactory's layer-builder table with the content and registers
// the content slots. Calling it again changes nothing.
void InstallLevelContent();

// The builder of every layer: its rows, then its collision file.
void BuildLayerContent(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex);

// The images the level's rows load (their sprite sheets and chunk tile
// banks), each once, in build order: file names as the builders name them,
// under the game's folder, with the mipmap setting their textures load with.
struct LevelImage {
    std::string file;
    bool mipmaps = false;
};
std::vector<LevelImage> ListLevelImages(int32_t level);

// The object row `index` made in the last build, while it lives.
Orvane::GameObject* GetContentObject(int32_t index);

}  // namespace Ambleroot
