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

enum class LevelClass { Splash, Start, Play };

// A layer's collision grid: origin, width and height (cells of 100).
struct Grid {
    float x, y;
    int32_t width, height;
};
constexpr int32_t kGridCell = 100;
// Every grid the table below leaves empty ({0}).
constexpr Grid kDefaultGrid{-400.0f, -300.0f, 800, 600};

struct LevelRow {
    const char* name;
    LevelClass levelClass;
    // The grids of the HUD layer, "Background", "Main" and the top layer
    // ("layer2"); {} is kDefaultGrid.
    Grid hud, background, main, top;
};

// clang-format off
const LevelRow kLevels[kLevelCount] = {
    {"SplashScreen_Kelvaro", LevelClass::Splash, {}, {}, {}, {}},
    {"SplashScreen_Orvane",  LevelClass::Splash, {}, {}, {}, {}},
    {"Title",                LevelClass::Start,  {-408, -309, 808, 609}, {}, {}, {}},
    {"finalS1",  LevelClass::Play, {-429, -308, 829, 608}, {-400, -1792, 2192, 2092}, {-6532, -1792, 8814, 2469}, {-400, -1190, 1813, 1490}},
    {"finalS2a", LevelClass::Play, {}, {-768, -1792, 2560, 2560}, {-6532, -1450, 8324, 2127}, {}},
    {"finalS2b", LevelClass::Play, {}, {-1280, -1280, 2048, 2048}, {-6532, -1450, 7915, 2127}, {}},
    {"finalS3a", LevelClass::Play, {}, {-768, -768, 2048, 1536}, {-6532, -1280, 7572, 2048}, {}},
    {"finalS3b", LevelClass::Play, {}, {-768, -768, 2048, 1536}, {-6532, -1041, 7572, 1809}, {}},
    {"finalS3c", LevelClass::Play, {}, {-400, -300, 1680, 1580}, {-6532, -1041, 7813, 2358}, {}},
    {"finalS4a", LevelClass::Play, {}, {-400, -300, 1680, 1068}, {-6532, -1041, 7812, 2321}, {}},
    {"finalS4b", LevelClass::Play, {}, {-400, -300, 1680, 1068}, {-6532, -1041, 7812, 2147}, {}},
    {"finalS4c", LevelClass::Play, {}, {-400, -300, 1680, 1068}, {-6532, -1041, 7812, 1809}, {}},
    {"finalS5a", LevelClass::Play, {}, {-400, -1296, 1696, 1596}, {-6532, -1280, 7812, 1957}, {}},
    {"finalS5b", LevelClass::Play, {}, {-768, -1792, 2048, 2092}, {-6532, -1280, 7831, 1957}, {}},
    {"finalS6a", LevelClass::Play, {}, {-400, -1792, 2192, 2092}, {-6532, -1291, 8324, 1968}, {}},
    {"finalS6b", LevelClass::Play, {-429, -308, 829, 608}, {-400, -1792, 2192, 2092}, {-6532, -1382, 7812, 2059}, {}},
    {"finalS6c", LevelClass::Splash, {}, {-400, -1792, 2192, 2092}, {-6532, -1280, 7906, 1957}, {-400, -620, 932, 920}},
};
// clang-format on

// Levels from this index on have the five stage layers.
constexpr int32_t kFirstStage = 3;
// The title does not clear its back buffer.
constexpr int32_t kTitle = 2;
constexpr int32_t kEnding = 16;
// The shells that mount the jewel on its carrier.
constexpr int32_t kJewelLevels[] = {14, 15};

// The top layer's depth: about 300 / tan 22.5 degrees, so a 45-degree view
// shows 600 units at depth 0; the ending's is one unit nearer.
constexpr float kTopDepth = 724.264f;
constexpr float kEndingTopDepth = 723.264f;

const Renderer::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Renderer::Color kStageBlue(0.0f, 0.0f, 140.0f / 255.0f, 1.0f);

struct LayerShape {
    std::string name;
    float z;
    Grid grid;
};

Grid OrDefault(const Grid& grid) { return grid.width == 0 ? kDefaultGrid : grid; }

LayerShape ShapeOf(int32_t level, int32_t layer) {
    const LevelRow& row = kLevels[level];
    const float top = level == kEnding ? kEndingTopDepth : kTopDepth;
    if (layer == 0) return {std::string(row.name) + "_HUD", 0.0f, OrDefault(row.hud)};
    if (level < kFirstStage) {
        if (layer == 1) return {"layer1", 0.0f, kDefaultGrid};
        return {"layer2", top, OrDefault(row.top)};
    }
    switch (layer) {
    case 1: return {"Background", -1.0f, OrDefault(row.background)};
    case 2: return {"Main", 0.0f, OrDefault(row.main)};
    case 3: return {"Foreground", 1.0f, kDefaultGrid};
    default: return {"layer2", top, OrDefault(row.top)};
    }
}

Orvane::Level* MakeLevel(LevelClass levelClass) {
    switch (levelClass) {
    case LevelClass::Splash: return new (CORE_HERE) class_splashScreen();
    case LevelClass::Start: return new (CORE_HERE) class_startScreen();
    case LevelClass::Play: break;
    }
    return new (CORE_HERE) class_playMenu();
}

bool IsLevel(int32_t level) { return level >= 0 && level < kLevelCount; }

// The builder table.
using BuilderTable = std::array<std::array<LayerBuilder, kMaxLayers>, kLevelCount>;

BuilderTable DefaultBuilders() {
    BuilderTable table{};
    for (int32_t level = 0; level < kLevelCount; ++level) {
        for (int32_t layer = 0; layer < Ambleroot::GetLevelLayerCount(level); ++layer) {
            table[level][layer] = &Ambleroot::LoadLayerCollisionOnly;
        }
    }
    return table;
}

BuilderTable& Builders() {
    static BuilderTable table = DefaultBuilders();
    return table;
}

// The registered content slots.
std::vector<std::pair<int32_t*, std::size_t>>& ContentSlots() {
    static std::vector<std::pair<int32_t*, std::size_t>> slots;
    return slots;
}

// The collision actor sink: the game's collision assets own each actor.
void AdoptIntoGame(Collision2D::CollisionActor* actor, void* context) {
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
        if (level) Core::Ref<Orvane::Level> drop(level);
    }
};

}  // namespace

// ---------------------------------------------------------------- builders

namespace Ambleroot {

int32_t GetLevelLayerCount(int32_t level) {
    if (!IsLevel(level)) return 0;
    return level < kFirstStage ? 3 : kMaxLayers;
}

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

void LoadLayerCollision(Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Orvane::GameServices* services = Orvane::GetServices();
    if (!services) return;
    layer.ReadInformation_StaticCollision(services->GetDirectory() + "\\Resources\\Layers Collisions\\level" +
                                          std::to_string(level) + "_layer" + std::to_string(layerIndex) + ".txt");
}

}  // namespace Ambleroot

// ---------------------------------------------------------------- factory

const char* MyLevelFactory::GetLevelName(int32_t level) { return IsLevel(level) ? kLevels[level].name : nullptr; }

bool MyLevelFactory::GetLevelIndex(const std::string& name, uint32_t& index) {
    for (int32_t level = 0; level < kLevelCount; ++level) {
        if (name == kLevels[level].name) {
            index = static_cast<uint32_t>(level);
            return true;
        }
    }
    return false;
}

Orvane::Level* MyLevelFactory::CreateLevel(uint32_t index) {
    Orvane::Game* game = Orvane::GetGame();
    // Actor i must land at position i of the game's assets.
    assert(!game || game->GetCollisionAssetsCount() == 0);
    Ambleroot::BuildCollisionActors(actors_, &AdoptIntoGame, game);
    if (index >= static_cast<uint32_t>(kLevelCount)) return nullptr;
    return BuildLevel(static_cast<int32_t>(index));
}

Orvane::Level* MyLevelFactory::BuildLevel(int32_t index) {
    const LevelRow& row = kLevels[index];
    LevelUnderConstruction building{MakeLevel(row.levelClass)};
    Orvane::Level* level = building.level;
    levels_[index] = level->GetHandle();
    level->SetName(row.name);
    const Renderer::Color& color = index >= kFirstStage ? kStageBlue : kBlack;
    level->SetClearBackBuffer(index != kTitle);
    if (index != kTitle) level->SetClearColor(color);

    const int32_t layerCount = Ambleroot::GetLevelLayerCount(index);
    std::vector<Core::Ref<Orvane::Layer>> layers;
    for (int32_t k = 0; k < layerCount; ++k) {
        const LayerShape shape = ShapeOf(index, k);
        layers.emplace_back(new (CORE_HERE) Orvane::Layer(shape.z));
        Orvane::Layer& layer = *layers.back();
        layers_[k] = layer.GetHandle();
        layer.SetName(shape.name);
        if (k != 0) {
            layer.SetScale(1.0f, 1.0f);
            layer.SetRotation(0.0f);
        }
        layer.SetCollisionProperties(Math::Vector2D(shape.grid.x, shape.grid.y), shape.grid.width,
                                     shape.grid.height, kGridCell);
    }

    // The camera starts with the last layer's other pending objects, at the
    // layer's first update.
    Core::Ref<class_camera> camera = new (CORE_HERE) class_camera(45.0f);
    cameras_[index] = camera->GetHandle();
    camera->SetName("obj_mainCamera");
    camera->SetPosition(index == kEnding ? Math::Vector2D(516.0f, -604.0f) : Math::Vector2D(0.0f, 0.0f));
    layers.back()->AddGameObject(camera.Get());

    Core::Ref<Orvane::Viewport> viewport = new (CORE_HERE) Orvane::Viewport(0, 0, 800, 600);
    viewport_ = viewport->GetHandle();
    viewport->SetClearColor(color);
    viewport->SetCamera(camera.Get());

    for (const auto& layer : layers) level->AddLayer(layer.Get());
    level->AddViewport(viewport.Get());

    for (int32_t k = 0; k < layerCount; ++k) {
        if (LayerBuilder build = Builders()[index][k]) build(*this, *layers[k], index, k);
    }

    if (std::find(std::begin(kJewelLevels), std::end(kJewelLevels), index) != std::end(kJewelLevels)) {
        Orvane::GameObject* carrier = Ambleroot::Resolve<Orvane::GameObject>(jewelCarrier_);
        Orvane::GameObject* jewel = Ambleroot::Resolve<Orvane::GameObject>(jewel_);
        if (carrier && jewel) carrier->Mount(jewel);
    }

    FinishLevel(static_cast<uint32_t>(index));
    building.level = nullptr;
    return level;
}

void MyLevelFactory::FinishLevel(uint32_t index) {
    if (index >= static_cast<uint32_t>(kLevelCount)) return;
    GUI::HUD* hud = GUI::HUD::GetInstance();
    if (!hud) return;
    Core::Ref<DebugForm> form = new (CORE_HERE) DebugForm();
    form->SetName("theDebug");
    hud->AddForm(form.Get());
}

void MyLevelFactory::ResetLevelGlobals() {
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
    if (index < 0 || index >= Ambleroot::kCollisionActorCount) return nullptr;
    return actors_[index];
}

void MyLevelFactory::SetJewelRecord(int32_t carrier, int32_t jewel) {
    jewelCarrier_ = carrier;
    jewel_ = jewel;
}

void MyLevelFactory::RegisterContentSlots(int32_t* first, std::size_t count) {
    if (!first || count == 0) return;
    auto& slots = ContentSlots();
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
    slots.erase(std::remove_if(slots.begin(), slots.end(), [first](const auto& entry) { return entry.first == first; }),
                slots.end());
}
