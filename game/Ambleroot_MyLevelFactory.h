#pragma once
// MyLevelFactory: the game's levels, as the level list (Ambleroot_LevelList.h,
// generated from game/levels/levels.tsv) describes them.
//
// CreateLevel(i) first builds the 116 collision actors into the actor table
// (the game's collision assets adopt them, so actor i is asset i; the asset
// list must be empty), then runs the shell of level i from its entry: the
// level object of its class, its clear colour, its layers (a screen's
// "<name>_HUD", "layer1", "layer2" or a stage's "<name>_HUD", "Background",
// "Main", "Foreground", "layer2", with their collision grids), the camera
// "obj_mainCamera" (a class_camera) at its start in the last layer, the
// 800 x 600 viewport through it, the layer builders in layer order, the
// jewel mount where the entry asks for it, and FinishLevel (the hidden
// "theDebug" form). Past the last level it builds the actors and returns
// null.
//
// Level content enters through the table of layer builders, one per level
// and layer (SetLayerBuilder); the default builder only loads the layer's
// collision file. Content keeps what it made as object handles in
// slots it registers (RegisterContentSlots); ResetLevelGlobals zeroes every
// registered slot, the jewel record, and the factory's own links to the
// cameras, viewport, layers and levels. Nothing here owns a game object:
// the levels and layers do.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Ambleroot_CollisionActors.h"
#include "Ambleroot_LevelList.h"
#include "Orvane_LevelFactory.h"

namespace Orvane {
class Layer;
class Level;
class Viewport;
}  // namespace Orvane

class class_camera;
class MyLevelFactory;

namespace Ambleroot {

// Builds the objects of one layer of a level being built, then loads the
// layer's collision (LoadLayerCollision, or a file of its own).
using LayerBuilder = void (*)(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex);

// The layers of a level: 3 or 5 (0 for a level the game does not have).
int32_t GetLevelLayerCount(int32_t level);
// Installs a builder for a level's layer (null: the default builder); false
// for a level or layer the game does not have.
bool SetLayerBuilder(int32_t level, int32_t layerIndex, LayerBuilder builder);
// The builder in force (null outside the table).
LayerBuilder GetLayerBuilder(int32_t level, int32_t layerIndex);
// Every entry back to the default builder.
void RestoreDefaultLayerBuilders();
// The default builder: LoadLayerCollision only.
void LoadLayerCollisionOnly(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex);
// Reads "<game folder>\Resources\Layers Collisions\level<level>_layer<layerIndex>.txt"
// into the layer.
void LoadLayerCollision(Orvane::Layer& layer, int32_t level, int32_t layerIndex);

}  // namespace Ambleroot

class MyLevelFactory : public Orvane::LevelFactory {
public:
    MyLevelFactory() = default;

    uint32_t GetLevelsCount() override { return Ambleroot::kLevelCount; }
    Orvane::Level* CreateLevel(uint32_t index) override;
    // Every level: a DebugForm named "theDebug" joins the HUD.
    void FinishLevel(uint32_t index) override;
    void ResetLevelGlobals() override;
    // Exact, case-sensitive, in index order; `index` is left alone on a miss.
    bool GetLevelIndex(const std::string& name, uint32_t& index) override;

    // The level names in index order.
    static const char* GetLevelName(int32_t level);

    // ---- What the content uses while a level is built
    // The layer with that index of the level being built (null outside it).
    Orvane::Layer* GetLayer(int32_t layerIndex) const;
    Orvane::Viewport* GetViewport() const;
    class_camera* GetCamera(int32_t level) const;
    Orvane::Level* GetLevel(int32_t level) const;
    // Entry i of the collision actor table (made by the last CreateLevel).
    Collision2D::CollisionActor* GetCollisionActor(int32_t index) const;
    const Ambleroot::CollisionActorTable& GetCollisionActorTable() const { return actors_; }

    // The jewel and the character that carries it (object handles); the
    // shell of a level whose entry mounts the jewel mounts it once the
    // builders ran.
    void SetJewelRecord(int32_t carrier, int32_t jewel);
    int32_t GetJewelCarrier() const { return jewelCarrier_; }
    int32_t GetJewel() const { return jewel_; }

    // ---- Content slots: object handles the level content keeps, zeroed by
    // every ResetLevelGlobals. Process-wide, so content may register its
    // slots during static initialisation; registering a span twice keeps
    // one entry.
    static void RegisterContentSlots(int32_t* first, std::size_t count);
    static void UnregisterContentSlots(int32_t* first);

private:
    Orvane::Level* BuildLevel(int32_t index);

    Ambleroot::CollisionActorTable actors_{};
    std::array<int32_t, Ambleroot::kLevelCount> cameras_{};
    int32_t viewport_ = 0;
    std::array<int32_t, Ambleroot::kMaxLayers> layers_{};
    std::array<int32_t, Ambleroot::kLevelCount> levels_{};
    int32_t jewelCarrier_ = 0;
    int32_t jewel_ = 0;
};
