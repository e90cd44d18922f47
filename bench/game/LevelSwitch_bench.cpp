// One full level switch of the real MyGame (its window open, its scene drawn
// into a recording renderer that keeps no log) into the largest level,
// finalS5a (level 12), with the level content installed: 148 objects (nine
// tile-map chunks with their files, 138 sprites, the frame-rate text), 77 of
// them with collision bodies, built from the generated resources.
//
// A timed iteration is the frame that carries out a restart: the old level
// ended and emptied, ResetLevelGlobals, the 116 collision actors, the shell,
// the content, the level's start and its first frame. The texture cache is
// cold (the old level's textures go with it, to be uploaded again; their
// decoded pixels stay in the image cache after the first iteration), or,
// in the warm case, held by the benchmark, as a real switch holds what the
// two levels share. Counters split the switch: teardown, actors (with the shell's
// level, layers, camera and viewport), content (builders, jewel, debug
// form), the content walk's own time (walk_ms, within content), the level
// build (build_ms: actors and content), start and first frame, and the
// whole switch; and what the level holds after its first frame (objects
// besides the camera, chunks, bodies: the level's start adds its own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Ambleroot_CollisionActors.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "GameFixtures.h"
#include "Internal_TextureOGL.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kFinalS5a = 12;

std::string Directory() { return AMBLE_GAME_FOLDER; }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The moments of the last switch, and the time spent in the content's
// layer builders.
struct Moments {
    Clock::time_point reset, create, content, created;
    double walk = 0.0;
    bool firstBuilder = true;
} g_moments;

// The content's own builder, timed.
void TimedBuilder(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    const Clock::time_point begin = Clock::now();
    if (g_moments.firstBuilder) {
        g_moments.content = begin;
        g_moments.firstBuilder = false;
    }
    Ambleroot::BuildLayerContent(factory, layer, level, layerIndex);
    g_moments.walk += Ms(Clock::now() - begin);
}

// The textures of finalS5a's sprites and chunks, for the warm case.
std::vector<std::string> LevelImages() {
    std::vector<std::string> paths;
    for (int32_t layer = 0; layer < Ambleroot::GetLevelLayerCount(kFinalS5a); ++layer) {
        const Ambleroot::LevelLayerData* data = Ambleroot::GetLevelLayer(kFinalS5a, layer);
        for (int32_t i = 0; data && i < data->count; ++i) {
            const Ambleroot::LevelObjectData& row = Ambleroot::GetLevelObject(data->firstObject + i);
            for (int32_t a = 0; a < row.animationCount; ++a) {
                paths.push_back(Directory() + "\\Resources\\Animations\\" +
                                Ambleroot::GetLevelAnimation(row.firstAnimation + a).name + ".png");
            }
            if (row.kind == Ambleroot::LevelObjectKind::Chunk) {
                paths.push_back(Directory() + "\\Resources\\TileMaps\\finalS5a\\" + row.resource +
                                "\\tileBank_tileMap" + std::to_string(row.chunk) + ".png");
            }
        }
    }
    return paths;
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
        g_moments.walk = 0.0;
        g_moments.firstBuilder = true;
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
    rt::RecordingRenderer renderer;
    renderer.logging = false;
    gt::BuilderTable builders;
    Ambleroot::InstallLevelContent();
    for (int32_t layer = 0; layer < Ambleroot::GetLevelLayerCount(kFinalS5a); ++layer)
        builders.Set(kFinalS5a, layer, &TimedBuilder);
    Core::Ref<SwitchGame> game = new SwitchGame(&renderer);
    gt::StepFrame(*game, gt::kFrame);
    for (int i = 0; i < 5; ++i) gt::StepFrame(*game, gt::kFrame);

    // The warm case keeps every texture the level loads.
    std::vector<Core::Ref<Renderer::ITexture>> textures;
    if (warm) {
        for (const std::string& path : LevelImages()) textures.push_back(Renderer::LoadTexture(path, true));
    }

    double teardown = 0.0, actors = 0.0, content = 0.0, walk = 0.0, start = 0.0, whole = 0.0;
    std::size_t objects = 0, chunks = 0, bodies = 0;
    for (auto _ : state) {
        game->RestartLevel();
        const Clock::time_point begin = Clock::now();
        game->Tick(gt::kFrame);
        const Clock::time_point end = Clock::now();
        teardown += Ms(g_moments.reset - begin);
        actors += Ms(g_moments.content - g_moments.create);
        content += Ms(g_moments.created - g_moments.content);
        walk += g_moments.walk;
        start += Ms(end - g_moments.created);
        whole += Ms(end - begin);
        state.PauseTiming();
        std::vector<Orvane::GameObject*> all;
        game->GetCurrentLevel()->GetGameObjects(all);
        objects = chunks = bodies = 0;
        for (Orvane::GameObject* object : all) {
            if (dynamic_cast<class_camera*>(object)) continue;
            ++objects;
            chunks += object->GetTileMapCollisionObject() != nullptr;
            bodies += object->GetCollisionObject() != nullptr;
        }
        if (game->GetCollisionAssetsCount() != Ambleroot::kCollisionActorCount) state.SkipWithError("116 actors");
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["teardown_ms"] = teardown / n;
    state.counters["actors_ms"] = actors / n;
    state.counters["content_ms"] = content / n;
    state.counters["walk_ms"] = walk / n;
    state.counters["build_ms"] = (actors + content) / n;
    state.counters["start_frame_ms"] = start / n;
    state.counters["switch_ms"] = whole / n;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["bodies"] = static_cast<double>(bodies);
    state.SetLabel(warm ? "texture cache warm" : "texture cache cold");
    textures.clear();
    game.Reset();
}
BENCHMARK(BM_LevelSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
