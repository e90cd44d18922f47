// One full level switch of the real MyGame (its window open, its scene drawn
// into a recording renderer that keeps no log) into a level shaped like the
// largest level, finalS5a (level 12), built through the factory's builder
// table from the generated resources:
//   - the stage HUD: 24 sprites (fade screen, cursor, pause-menu pieces,
//     portraits), 12 of them with collision bodies;
//   - "Main": 124 objects: the level's nine 512 x 512 tile-map chunks (tile
//     bank, rendering file, collision tile map), 65 sprites with collision
//     bodies on the level's real actors and 50 without.
// 77 bodies in all; every sprite's animations are the images its actor
// serves, cut by the grid of the resource tables.
//
// A timed iteration is the frame that carries out a restart: the old level
// ended and emptied, ResetLevelGlobals, the 116 collision actors, the shell,
// the content, the level's start and its first frame. The texture cache is
// cold (the old level's textures go with it; the image files stay in the
// OS cache) or, in the warm case, held by the benchmark. Counters split the
// switch: teardown, actors (with the shell's level, layers, camera and
// viewport), content (builders, jewel, debug form), start and first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Ambleroot_CollisionActors.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"
#include "GameFixtures.h"
#include "Internal_TextureOGL.h"
#include "MiniLevel.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Sprite.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_TileBank.h"
#include "Orvane_TileMap.h"

namespace {

using Clock = std::chrono::steady_clock;
using Math::Vector2D;

constexpr int32_t kFinalS5a = 12;
constexpr int kHudSprites = 24;
constexpr int kMainObjects = 124;
constexpr int kTileMaps = 9;
constexpr int kMainBodies = 65;

// ---------------------------------------------------------------- resources

struct Strip {
    int32_t columns = 1, rows = 1, frames = 1;
};

// The sprite sheets of the resource tables, by animation name.
const std::map<std::string, Strip>& Strips() {
    static const std::map<std::string, Strip> strips = [] {
        std::map<std::string, Strip> table;
        std::ifstream in(AMBLE_ANIMATIONS_TABLE);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string name, grid, frames;
            std::getline(fields, name, '\t');
            std::getline(fields, grid, '\t');
            std::getline(fields, frames, '\t');
            const std::size_t x = grid.find('x');
            if (x == std::string::npos) continue;
            table[name] = Strip{std::stoi(grid.substr(0, x)), std::stoi(grid.substr(x + 1)), std::stoi(frames)};
        }
        return table;
    }();
    return strips;
}

struct Chunk {
    std::string folder, k;
    float x, y;
};

std::vector<Chunk> FinalS5aChunks() {
    std::vector<Chunk> chunks;
    std::ifstream in(AMBLE_TILEMAPS_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Chunk chunk;
        std::string level;
        if (!(fields >> level >> chunk.folder >> chunk.k >> chunk.x >> chunk.y) || level != "finalS5a") continue;
        chunks.push_back(chunk);
    }
    return chunks;
}

std::string Directory() { return AMBLE_GAME_FOLDER; }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
std::string AnimationPath(const std::string& name) { return Directory() + "\\Resources\\Animations\\" + name + ".png"; }
std::string ChunkFolder(const Chunk& chunk) {
    return Directory() + "\\Resources\\TileMaps\\finalS5a\\" + chunk.folder + "\\";
}

// ---------------------------------------------------------------- content

// What one placed sprite is made of.
struct Placement {
    int32_t actor;
    const char* name;
    bool body;
};

// The HUD: fade screen, cursor, overlay and pause-menu pieces, portraits.
const Placement kHud[kHudSprites] = {
    {1, "obj_fadeScreen", false}, {20, "cursor", true},      {8, "overlayB", false},    {23, "resumeB", true},
    {27, "resetB", true},         {25, "controlsB", true},   {24, "optionsB", true},    {26, "exitB", true},
    {10, "controlsSB", false},    {12, "exitMSG", false},    {9, "yesB", true},         {11, "noB", true},
    {19, "backB", true},          {13, "volumeB", false},    {16, "volIncB", true},     {15, "volDecB", true},
    {18, "volBar", false},        {14, "fullScreenB", true}, {21, "ui_bottomBar", false}, {22, "ui_icons", false},
    {65, "ui_colBox", false},     {66, "hud_gob", false},    {67, "hud_lep", false},    {68, "hud_golem", false},
};

// Main's sprites cycle through the actors finalS5a places.
const int32_t kBodyActors[] = {66, 67, 68, 70, 69, 83, 47, 59, 102, 105, 103, 61, 49, 52,
                               53, 54, 55, 56, 57, 60, 29, 100, 101, 104, 72, 62, 63, 64};
const int32_t kDecorActors[] = {32, 34, 35, 36, 37, 38, 45, 29, 104, 100};

// Every animation the level's sprites play.
std::set<std::string> LevelAnimations() {
    std::set<std::string> names;
    auto add = [&names](int32_t actor) {
        const Ambleroot::CollisionActorData& data = Ambleroot::GetCollisionActorData(actor);
        for (int32_t a = 0; a < data.animationCount; ++a) names.insert(data.animations[a].name);
    };
    for (const Placement& p : kHud) add(p.actor);
    for (int32_t actor : kBodyActors) add(actor);
    for (int32_t actor : kDecorActors) add(actor);
    return names;
}

// The creator recipe of the level content for one sprite.
void PlaceSprite(MyLevelFactory& factory, Orvane::Layer& layer, int32_t actor, const std::string& name, bool body,
                 const Vector2D& position) {
    const Ambleroot::CollisionActorData& data = Ambleroot::GetCollisionActorData(actor);
    std::vector<Core::Ref<Orvane::SpriteAnimation>> held;
    std::vector<Orvane::SpriteAnimation*> animations;
    for (int32_t a = 0; a < data.animationCount; ++a) {
        const std::string animation = data.animations[a].name;
        const Strip strip = Strips().count(animation) ? Strips().at(animation) : Strip{};
        held.emplace_back(new Orvane::SpriteAnimation(AnimationPath(animation), strip.columns, strip.rows,
                                                      std::vector<float>(static_cast<std::size_t>(strip.frames), 0.1f)));
        held.back()->SetName(animation);
        animations.push_back(held.back().Get());
    }
    Core::Ref<Orvane::Sprite> sprite = new Orvane::Sprite(animations);
    if (body) {
        auto* object = new Collision2D::DynamicObject();
        object->SetCollisionActor(factory.GetCollisionActor(actor), 0, 0);
        object->SetCollisionType(1);
        object->SetCollisionThickness(8.0f);
        object->SetBoundingRectangleCheckingTileMap(1);
        object->SetZCollision(0);
        object->SetCanCollid(0, 1);
        object->SetUpdateOnIdle(1);
        sprite->AddCollision(object, layer.GetCollisionLayerIndex());
    }
    ml::ApplyContentSettings(*sprite, ml::SpritePlacement{name, position, 0.0f, actor, body});
    if (layer.GetIndex() == 0) sprite->SetHUDObject(true);
    layer.AddGameObject(sprite.Get());
}

// The moments of the last switch.
struct Moments {
    Clock::time_point reset, create, content, created;
} g_moments;

void BuildHud(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    g_moments.content = Clock::now();
    for (int i = 0; i < kHudSprites; ++i) {
        const Placement& p = kHud[i];
        PlaceSprite(factory, layer, p.actor, p.name, p.body, Vector2D(-380.0f + 32.0f * static_cast<float>(i % 24), 250.0f));
    }
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

void BuildMain(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    int objects = 0;
    for (const Chunk& chunk : FinalS5aChunks()) {
        const std::string folder = ChunkFolder(chunk);
        Core::Ref<Orvane::TileBank> bank = new Orvane::TileBank(folder + "tileBank_tileMap" + chunk.k + ".png");
        Core::Ref<Orvane::TileMap> map =
            new Orvane::TileMap(32, 32, bank, folder + "rendering_tileMap" + chunk.k + ".txt");
        auto* collision = new Collision2D::TileMap();
        collision->ReadInformation(folder + "collision_tileMap" + chunk.k + ".txt");
        map->SetName(chunk.folder);
        map->SetPosition(Vector2D(chunk.x, chunk.y));
        map->AddCollision(collision, layer.GetCollisionLayerIndex());
        layer.AddGameObject(map.Get());
        ++objects;
    }
    for (int i = 0; objects < kMainObjects; ++i, ++objects) {
        const bool body = i < kMainBodies;
        const int32_t actor = body ? kBodyActors[i % std::size(kBodyActors)]
                                   : kDecorActors[i % std::size(kDecorActors)];
        const Vector2D position(-200.0f + 40.0f * static_cast<float>(i % 30), -1000.0f + 60.0f * static_cast<float>(i / 30));
        PlaceSprite(factory, layer, actor, "obj_" + std::to_string(i), body, position);
    }
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

// The factory with the moments of its part of a switch.
class TimedFactory : public MyLevelFactory {
public:
    Orvane::Level* CreateLevel(uint32_t index) override {
        g_moments.create = Clock::now();
        Orvane::Level* level = MyLevelFactory::CreateLevel(index);
        g_moments.created = Clock::now();
        return level;
    }
    void ResetLevelGlobals() override {
        g_moments.reset = Clock::now();
        MyLevelFactory::ResetLevelGlobals();
    }
};

class SwitchGame : public gt::TestMyGame {
public:
    SwitchGame(Renderer::IRenderer* renderer) : gt::TestMyGame(new TimedFactory(), renderer, kFinalS5a) {}
    std::string GetDirectory() const override { return Directory(); }
};

void BM_LevelSwitch(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    if (FinalS5aChunks().size() != static_cast<std::size_t>(kTileMaps)) {
        state.SkipWithError("finalS5a's nine tile-map chunks are not in the resource table");
        return;
    }
    rt::RecordingRenderer renderer;
    renderer.logging = false;
    gt::BuilderTable builders;
    builders.Set(kFinalS5a, 0, &BuildHud);
    builders.Set(kFinalS5a, 2, &BuildMain);
    Core::Ref<SwitchGame> game = new SwitchGame(&renderer);
    gt::StepFrame(*game, gt::kFrame);
    for (int i = 0; i < 5; ++i) gt::StepFrame(*game, gt::kFrame);

    // The warm case keeps every texture the level loads.
    std::vector<Core::Ref<Renderer::ITexture>> textures;
    if (warm) {
        for (const std::string& name : LevelAnimations()) textures.push_back(Renderer::LoadTexture(AnimationPath(name), true));
        for (const Chunk& chunk : FinalS5aChunks()) {
            textures.push_back(Renderer::LoadTexture(ChunkFolder(chunk) + "tileBank_tileMap" + chunk.k + ".png", true));
        }
    }

    double teardown = 0.0, actors = 0.0, content = 0.0, start = 0.0;
    std::size_t objects = 0;
    for (auto _ : state) {
        game->RestartLevel();
        const Clock::time_point begin = Clock::now();
        game->Tick(gt::kFrame);
        const Clock::time_point end = Clock::now();
        teardown += Ms(g_moments.reset - begin);
        actors += Ms(g_moments.content - g_moments.create);
        content += Ms(g_moments.created - g_moments.content);
        start += Ms(end - g_moments.created);
        state.PauseTiming();
        std::vector<Orvane::GameObject*> all;
        game->GetCurrentLevel()->GetGameObjects(all);
        objects = all.size();
        if (game->GetCollisionAssetsCount() != Ambleroot::kCollisionActorCount) state.SkipWithError("116 actors");
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["teardown_ms"] = teardown / n;
    state.counters["actors_ms"] = actors / n;
    state.counters["content_ms"] = content / n;
    state.counters["start_frame_ms"] = start / n;
    state.counters["objects"] = static_cast<double>(objects);
    state.SetLabel(warm ? "texture cache warm" : "texture cache cold");
    textures.clear();
    game.Reset();
}
BENCHMARK(BM_LevelSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
