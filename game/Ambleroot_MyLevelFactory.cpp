// MyLevelFactory: the level table, the shells, the layer builders and the
// content slots.
#include "Ambleroot_MyLevelFactory.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "Ambleroot_DebugForm_FORM.h"
#include "Ambleroot_Link.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_playMenu.h"
#include "Ambleroot_class_splashScreen.h"
#include "Ambleroot_class_startScreen.h"
#include "Collision_CollisionActor.h"
#include "Gui_HUD.h"
#include "Orvane_Game.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Viewport.h"

namespace {

using Ambleroot::kLevelCount;
using Ambleroot::kMaxLayers;
using Ambleroot::LayerBuilder;
using Ambleroot::LevelEntry;
using Ambleroot::LevelGrid;
using Ambleroot::LevelShell;

// The cell size every layer's collision grid is given in SetCollisionProperties; the grid's
// position, width and height come from the level entry.
constexpr int32_t kGridCell = 100;

// The layers between the HUD ("<name>_HUD", depth 0) and the top layer
// ("layer2", at the level's top depth): a screen's and a stage's.
struct LayerPlace {
    const char* name;
    float z;
};
// A screen's one middle layer is index 1. A stage's three middle layers take indices 1 to 3, at
// depths -1, 0 and 1 around "Main".
constexpr LayerPlace kScreenMiddle[] = {{"layer1", 0.0f}};
constexpr LayerPlace kStageMiddle[] = {{"Background", -1.0f}, {"Main", 0.0f}, {"Foreground", 1.0f}};
// A level with exactly this many layers is named as a screen. Any other count takes the stage
// names.
constexpr int32_t kScreenLayerCount = 3;

struct LayerShape {
    std::string name;
    float z;
    LevelGrid grid;
};

// Layer 0 is always the HUD and the last layer is always "layer2"; the middle layers index the
// place table by layer - 1. For example, a 5-layer stage entry "X" gives X_HUD, Background (-1),
// Main (0), Foreground (1), then layer2 at entry.topDepth.
LayerShape ShapeOf(const LevelEntry& entry, int32_t layer) {
    const LevelGrid& grid = entry.grids[layer];
    if (layer == 0) return {std::string(entry.name) + "_HUD", 0.0f, grid};
    if (layer == entry.layerCount - 1) return {"layer2", entry.topDepth, grid};
    const LayerPlace& place = (entry.layerCount == kScreenLayerCount ? kScreenMiddle : kStageMiddle)[layer - 1];
    return {place.name, place.z, grid};
}

// Any shell value other than the two screens falls out of the switch and gets a class_playMenu, so
// every value yields a level.
Orvane::Level* MakeLevel(LevelShell shell) {
    switch (shell) {
        case LevelShell::SplashScreen: return new (CORE_HERE) class_splashScreen();
        case LevelShell::StartScreen: return new (CORE_HERE) class_startScreen();
        case LevelShell::PlayMenu: break;
    }
    return new (CORE_HERE) class_playMenu();
}

// clearRgb holds components from 0 to 255, each scaled to the range 0 to 1 with opaque alpha. For
// example, 255, 128, 0 gives 1.0, about 0.502, 0.
Renderer::Color ClearColorOf(const LevelEntry& entry) {
    constexpr float kFull = 255.0f;
    return Renderer::Color(entry.clearRgb[0] / kFull, entry.clearRgb[1] / kFull, entry.clearRgb[2] / kFull, 1.0f);
}

// Guards the per-level arrays: GetCamera and GetLevel index cameras_ and levels_ only for a level
// the list has.
bool IsLevel(int32_t level) { return Ambleroot::LevelAt(level) != nullptr; }

// The builder table.
using BuilderTable = std::array<std::array<LayerBuilder, kMaxLayers>, kLevelCount>;

// Each level's layers up to its own count get the collision-only builder. Entries past the count
// stay null, which BuildLevel never reaches and GetLayerBuilder refuses.
BuilderTable DefaultBuilders() {
    BuilderTable table{};
    for (int32_t level = 0; level < kLevelCount; ++level) {
        for (int32_t layer = 0; layer < Ambleroot::GetLevelLayerCount(level); ++layer) {
            table[level][layer] = &Ambleroot::LoadLayerCollisionOnly;
        }
    }
    return table;
}

// A function-local static is built on first use, so a call from another file's static
// initialisation still finds the table ready.
BuilderTable& Builders() {
    static BuilderTable table = DefaultBuilders();
    return table;
}

// The registered content slots.
std::vector<std::pair<int32_t*, std::size_t>>& ContentSlots() {
    // A function-local static for the same reason, since content may register slots during static
    // initialisation.
    static std::vector<std::pair<int32_t*, std::size_t>> slots;
    return slots;
}

// The collision actor sink: the game's collision assets own each actor.
void AdoptIntoGame(Collision2D::CollisionActor* actor, void* context) {
    // The context is the game CreateLevel passes. With no game, nothing would own the actor, so it
    // is destroyed at once.
    if (auto* game = static_cast<Orvane::Game*>(context)) {
        game->AddCollisionAsset(actor);
    } else {
        Collision2D::CollisionActor::Destroy(actor);
    }
}

// Frees a level whose build did not finish.
struct LevelUnderConstruction {
    Orvane::Level* level;
    ~LevelUnderConstruction() {
        // The Ref that leaves scope at once is how an unfinished level is given up. BuildLevel
        // nulls level after a finished build, so a returned level is never released here.
        if (level) Core::Ref<Orvane::Level> drop(level);
    }
};

}  // namespace

// ---------------------------------------------------------------- builders

namespace Ambleroot {

// An index outside the list gives 0, so SetLayerBuilder and GetLayerBuilder refuse every layer of
// it.
int32_t GetLevelLayerCount(int32_t level) {
    const LevelEntry* entry = LevelAt(level);
    return entry ? entry->layerCount : 0;
}

// Checking against the level's own count also rejects bad level indexes (count 0) before
// Builders() is indexed.
bool SetLayerBuilder(int32_t level, int32_t layerIndex, LayerBuilder builder) {
    if (layerIndex < 0 || layerIndex >= GetLevelLayerCount(level)) return false;
    Builders()[level][layerIndex] = builder ? builder : &LoadLayerCollisionOnly;
    return true;
}

LayerBuilder GetLayerBuilder(int32_t level, int32_t layerIndex) {
    if (layerIndex < 0 || layerIndex >= GetLevelLayerCount(level)) return nullptr;
    return Builders()[level][layerIndex];
}

void RestoreDefaultLayerBuilders() { Builders() = DefaultBuilders(); }

void LoadLayerCollisionOnly(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    LoadLayerCollision(layer, level, layerIndex);
}

// Without game services no path can be formed, and the layer gets no static collision. For
// example, level 3, layer 2 reads "...\Layers Collisions\level3_layer2.txt".
void LoadLayerCollision(Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Orvane::GameServices* services = Orvane::GetServices();
    if (!services) return;
    layer.ReadInformation_StaticCollision(services->GetDirectory() + "\\Resources\\Layers Collisions\\level" +
                                          std::to_string(level) + "_layer" + std::to_string(layerIndex) + ".txt");
}

}  // namespace Ambleroot

// ---------------------------------------------------------------- factory

const char* MyLevelFactory::GetLevelName(int32_t level) {
    const LevelEntry* entry = Ambleroot::LevelAt(level);
    return entry ? entry->name : nullptr;
}

bool MyLevelFactory::GetLevelIndex(const std::string& name, uint32_t& index) {
    const LevelEntry* entry = Ambleroot::FindLevel(name);
    if (!entry) return false;
    // The index is the entry's offset in kLevelList, so it matches the index CreateLevel takes.
    index = static_cast<uint32_t>(entry - Ambleroot::kLevelList);
    return true;
}

Orvane::Level* MyLevelFactory::CreateLevel(uint32_t index) {
    Orvane::Game* game = Orvane::GetGame();
    // Actor i must land at position i of the game's assets.
    assert(!game || game->GetCollisionAssetsCount() == 0);
    // The actors are built before the index check, so a call past the last level still rewrites
    // actors_ and adds them to the game.
    Ambleroot::BuildCollisionActors(actors_, &AdoptIntoGame, game);
    if (index >= static_cast<uint32_t>(kLevelCount)) return nullptr;
    return BuildLevel(static_cast<int32_t>(index));
}

Orvane::Level* MyLevelFactory::BuildLevel(int32_t index) {
    const LevelEntry& entry = Ambleroot::kLevelList[index];
    // The guard holds the new level until the build ends, so an early exit from a builder leaves
    // no level behind.
    LevelUnderConstruction building{MakeLevel(entry.shell)};
    Orvane::Level* level = building.level;
    // Handles are kept rather than pointers; the accessors resolve them on each call.
    levels_[index] = level->GetHandle();
    level->SetName(entry.name);
    const Renderer::Color color = ClearColorOf(entry);
    level->SetClearBackBuffer(entry.clearsBackBuffer);
    // The level's clear colour is set only when it clears its back buffer; the viewport gets the
    // colour either way.
    if (entry.clearsBackBuffer) level->SetClearColor(color);

    const int32_t layerCount = Ambleroot::GetLevelLayerCount(index);
    std::vector<Core::Ref<Orvane::Layer>> layers;
    for (int32_t k = 0; k < layerCount; ++k) {
        const LayerShape shape = ShapeOf(entry, k);
        layers.emplace_back(new (CORE_HERE) Orvane::Layer(shape.z));
        Orvane::Layer& layer = *layers.back();
        // layers_ is indexed by layer position and overwritten on every build, so GetLayer names
        // the layers of the level built last.
        layers_[k] = layer.GetHandle();
        layer.SetName(shape.name);
        // The HUD layer keeps its own scale and rotation; every other layer is set to scale 1 and
        // no rotation.
        if (k != 0) {
            layer.SetScale(1.0f, 1.0f);
            layer.SetRotation(0.0f);
        }
        layer.SetCollisionProperties(Math::Vector2D(shape.grid.x, shape.grid.y), shape.grid.width, shape.grid.height,
                                     kGridCell);
    }

    // The camera starts with the last layer's other pending objects, at the
    // layer's first update.
    Core::Ref<class_camera> camera = new (CORE_HERE) class_camera(45.0f);
    cameras_[index] = camera->GetHandle();
    camera->SetName("obj_mainCamera");
    camera->SetPosition(Math::Vector2D(entry.cameraX, entry.cameraY));
    layers.back()->AddGameObject(camera.Get());

    Core::Ref<Orvane::Viewport> viewport = new (CORE_HERE) Orvane::Viewport(0, 0, 800, 600);
    viewport_ = viewport->GetHandle();
    viewport->SetClearColor(color);
    viewport->SetCamera(camera.Get());

    // Everything is attached before any builder runs, so a builder sees the layers, camera and
    // viewport in place.
    for (const auto& layer : layers) level->AddLayer(layer.Get());
    level->AddViewport(viewport.Get());

    for (int32_t k = 0; k < layerCount; ++k) {
        // The builders run in layer order, HUD first.
        if (LayerBuilder build = Builders()[index][k]) build(*this, *layers[k], index, k);
    }

    // Mounting waits until every builder has run, since the carrier and the jewel may come from
    // different layers' builders. A record whose handles do not resolve is ignored.
    if (entry.mountsJewel) {
        Orvane::GameObject* carrier = Ambleroot::Resolve<Orvane::GameObject>(jewelCarrier_);
        Orvane::GameObject* jewel = Ambleroot::Resolve<Orvane::GameObject>(jewel_);
        if (carrier && jewel) carrier->Mount(jewel);
    }

    FinishLevel(static_cast<uint32_t>(index));
    // Clearing the guard hands the finished level to the caller.
    building.level = nullptr;
    return level;
}

void MyLevelFactory::FinishLevel(uint32_t index) {
    // An index past the list, or having no HUD, adds no form.
    if (index >= static_cast<uint32_t>(kLevelCount)) return;
    GUI::HUD* hud = GUI::HUD::GetInstance();
    if (!hud) return;
    Core::Ref<DebugForm> form = new (CORE_HERE) DebugForm();
    form->SetName("theDebug");
    hud->AddForm(form.Get());
}

void MyLevelFactory::ResetLevelGlobals() {
    // Each span is zeroed over its recorded count, the largest ever registered for that start.
    for (const auto& [first, count] : ContentSlots()) std::fill(first, first + count, 0);
    jewelCarrier_ = 0;
    jewel_ = 0;
    cameras_.fill(0);
    viewport_ = 0;
    layers_.fill(0);
    levels_.fill(0);
}

// ---------------------------------------------------------------- access

Orvane::Layer* MyLevelFactory::GetLayer(int32_t layerIndex) const {
    if (layerIndex < 0 || layerIndex >= kMaxLayers) return nullptr;
    return Ambleroot::Resolve<Orvane::Layer>(layers_[layerIndex]);
}

Orvane::Viewport* MyLevelFactory::GetViewport() const { return Ambleroot::Resolve<Orvane::Viewport>(viewport_); }

class_camera* MyLevelFactory::GetCamera(int32_t level) const {
    return IsLevel(level) ? Ambleroot::Resolve<class_camera>(cameras_[level]) : nullptr;
}

Orvane::Level* MyLevelFactory::GetLevel(int32_t level) const {
    return IsLevel(level) ? Ambleroot::Resolve<Orvane::Level>(levels_[level]) : nullptr;
}

Collision2D::CollisionActor* MyLevelFactory::GetCollisionActor(int32_t index) const {
    // Indexes outside 0 to kCollisionActorCount - 1 give null.
    if (index < 0 || index >= Ambleroot::kCollisionActorCount) return nullptr;
    return actors_[index];
}

void MyLevelFactory::SetJewelRecord(int32_t carrier, int32_t jewel) {
    // This only stores the handles; BuildLevel does the mounting for an entry that asks for it.
    jewelCarrier_ = carrier;
    jewel_ = jewel;
}

void MyLevelFactory::RegisterContentSlots(int32_t* first, std::size_t count) {
    // A null start or an empty span is not recorded.
    if (!first || count == 0) return;
    auto& slots = ContentSlots();
    // Registering the same start again widens the one entry to the larger count. For example, 4
    // then 8 slots, or 8 then 4, leaves 8 zeroed on each reset.
    for (auto& entry : slots) {
        if (entry.first == first) {
            entry.second = std::max(entry.second, count);
            return;
        }
    }
    slots.emplace_back(first, count);
}

void MyLevelFactory::UnregisterContentSlots(int32_t* first) {
    auto& slots = ContentSlots();
    // Every entry with that start is removed; an unknown start changes nothing.
    slots.erase(std::remove_if(slots.begin(), slots.end(), [first](const auto& entry) { return entry.first == first; }),
                slots.end());
}
