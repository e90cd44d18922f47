// Building a level as the level content does: 150 sprites through the
// content's sequence of constructor and setters into a layer, and a layer
// collision file of 400 shapes; and the collision file alone per 1,000
// shapes, parsed and read into a layer's collision layer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FrameworkServices.h"
#include "MiniLevel.h"
#include "Orvane_LayerCollisionFile.h"

namespace {

constexpr int kSprites = 150;
constexpr int kFileShapes = 400;  // 4 walls, 394 inner segments, 2 circles

// Counts what it is given.
class CountingSink : public Orvane::LayerCollisionSink {
public:
    bool AddSegment(const Math::Vector2D&, const Math::Vector2D&, uint8_t, uint32_t) override {
        ++shapes;
        return true;
    }
    bool AddCircle(const Math::Vector2D&, float, uint8_t, uint32_t) override {
        ++shapes;
        return true;
    }
    int64_t shapes = 0;
};

void BM_LevelBuild(benchmark::State& state) {
    ft::TestServices services;
    ml::Resources resources;
    services.assets.push_back(resources.actor.actor);
    const std::string file = ml::WriteRoomFile(services.directory, 5, 1, kFileShapes - 6);
    for (auto _ : state) {
        std::vector<Core::Ref<Orvane::Sprite>> sprites;
        sprites.reserve(kSprites);
        Core::Ref<Orvane::Layer> layer = new Orvane::Layer(0.0f);
        layer->SetCollisionProperties(Math::Vector2D(-100, -100), 600, 500, 100);
        for (int i = 0; i < kSprites; ++i) {
            const ml::SpritePlacement placement{
                "spr_" + std::to_string(i % 20),
                {static_cast<float>(i % 15) * 25.0f, static_cast<float>(i / 15) * 25.0f}};
            sprites.push_back(ml::BuildSprite(resources, *layer, placement));
        }
        layer->ReadInformation_StaticCollision(file);
        benchmark::DoNotOptimize(layer.Get());

        state.PauseTiming();
        layer->ReleaseAll();
        sprites.clear();
        layer.Reset();
        services.collision.Clear();
        state.ResumeTiming();
    }
    state.SetLabel("150 sprites + 400-shape file");
}
BENCHMARK(BM_LevelBuild)->Unit(benchmark::kMillisecond);

// The text alone: items are shapes.
void BM_LayerFileParse(benchmark::State& state) {
    const std::string text = ml::RoomCollisionText(static_cast<int>(state.range(0)) - 6);
    int64_t shapes = 0;
    for (auto _ : state) {
        CountingSink sink;
        Orvane::ReadLayerCollisionText(text, sink);
        shapes += sink.shapes;
    }
    state.SetItemsProcessed(shapes);
}
BENCHMARK(BM_LayerFileParse)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The file read from disk into a layer's collision layer (the shapes made
// and registered in the partition grid).
void BM_LayerFileRead(benchmark::State& state) {
    ft::TestServices services;
    const int shapes = static_cast<int>(state.range(0));
    const std::string file = ml::WriteRoomFile(services.directory, 0, 0, shapes - 6);
    for (auto _ : state) {
        Core::Ref<Orvane::Layer> layer = new Orvane::Layer(0.0f);
        layer->SetCollisionProperties(Math::Vector2D(-100, -100), 600, 500, 100);
        layer->ReadInformation_StaticCollision(file);
        state.PauseTiming();
        layer->ReleaseAll();
        layer.Reset();
        services.collision.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * shapes);
}
BENCHMARK(BM_LayerFileRead)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
