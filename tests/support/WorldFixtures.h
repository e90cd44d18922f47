#pragma once
// A stage for the game's level objects: level "finalS1" built through the
// factory's builder table, whose Main layer (2) the test fills through one
// placing function, with real collision: sprites carry dynamic objects on
// the game's own collision actors (their animations named and counted as
// the actor's), and chunks are class_tilemap objects over a collision map
// whose tile record t is tagged t, so a cell of tile number 103 reports
// code 103 and floor (17) reports 17.
//
//   wt::WorldTest fixture:
//     Place([](wt::Placer& p) {
//         p.Chunk("tileMap0", {0, 0}, {{5, 5, 103}});      // cell (5, 5) tile 103
//         p.Sprite<class_arrow>(63, "obj_arrow", {40, 88});
//     });
//     Start();                                             // frames 1 and 2: made, started
//     Step(10);
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Ambleroot_CollisionActors.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_tilemap.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"
#include "Core_File.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Sound.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_TileBank.h"
#include "RecordingRenderer.h"

namespace wt {

inline const uint32_t kStage = gt::LevelNamed(Ambleroot::kFirstStageLevel);
constexpr int32_t kMainLayer = 2;

// One cell of a chunk that is not floor.
struct TileAt {
    int column, row, tile;  // tile number Column + 16 x Row
};

// The collision map text: 32 x 32 cells of 16 px, 256 tile records, record
// t tagged t, no cell used (SetTile marks the placed ones).
inline std::string TaggedCollisionText() {
    std::string text = "w: 32\nh: 32\ndim: 16\nnumOfTiles: 256\n\n";
    for (int k = 0; k < 256; ++k) {
        const std::string n = std::to_string(k);
        text += "tile " + n + "\nnum: 1\ndurations: 0\nimageIds:    " + n + "\nids:" + n + "\n\n";
    }
    return text + "usedCells:  0\n";
}

// Builds what a test places, while the factory builds the layer.
class Placer {
public:
    // Places into the layer, also after the level started; the actors are
    // the game's collision assets.
    explicit Placer(Orvane::Layer& layer) : layer_(layer) {}

    Orvane::Layer& GetLayer() const { return layer_; }

    // A sprite of class T with the actor's animations (a fake 32 px frame
    // each, not playing; `names` renames them in order) and a dynamic object
    // on the actor (geometry collision, every z level, tested while idle;
    // tile maps by hot spots, or by the bounding rectangle for actors without
    // hot spots), visible, added to the layer.
    template <class T>
    T* Sprite(int32_t actor, const std::string& name, const Math::Vector2D& position,
              const std::vector<std::string>& names = {}) {
        const Ambleroot::CollisionActorData& data = Ambleroot::GetCollisionActorData(actor);
        std::vector<Core::Ref<Orvane::SpriteAnimation>> held;
        std::vector<Orvane::SpriteAnimation*> animations;
        bool hotSpots = false;
        for (int32_t a = 0; a < data.animationCount; ++a) {
            const Ambleroot::CollisionAnimationData& animation = data.animations[a];
            const std::string animationName =
                static_cast<std::size_t>(a) < names.size() ? names[static_cast<std::size_t>(a)] : animation.name;
            held.emplace_back(new Orvane::SpriteAnimation(
                new rt::FakeTexture(animationName + ".png", 32 * animation.frameCount, 32), animation.frameCount, 1,
                std::vector<float>(static_cast<std::size_t>(animation.frameCount), 0.1f)));
            held.back()->SetName(animationName);
            animations.push_back(held.back().Get());
            for (int32_t f = 0; f < animation.frameCount; ++f) {
                const Ambleroot::CollisionFrameData& frame = animation.frames[f];
                for (int32_t s = 0; s < frame.shapeCount; ++s) {
                    hotSpots = hotSpots || frame.shapes[s].kind == Ambleroot::CollisionShapeKind::HotSpot;
                }
            }
        }
        Core::Ref<T> sprite = Made<T>(animations);
        auto* object = new Collision2D::DynamicObject();
        object->SetCollisionActor(Orvane::GetServices()->GetCollisionAsset(actor), 0, 0);
        object->SetCollisionType(1);
        object->SetUpdateOnIdle(1);
        object->SetBoundingRectangleCheckingTileMap(hotSpots ? 0 : 1);
        for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) object->SetCanCollid(z, 1);
        sprite->AddCollision(object, layer_.GetCollisionLayerIndex());
        sprite->SetName(name);
        sprite->SetCollisionActorIndex(actor);
        sprite->SetOpacity(1.0f);
        sprite->SetPosition(position);
        sprite->SetVisible(true);
        layer_.AddGameObject(sprite.Get());
        return sprite.Get();
    }

    // A 32 x 32 chunk at the corner, floor (17) but for the listed cells,
    // with its collision map.
    class_tilemap* Chunk(const std::string& name, const Math::Vector2D& corner, const std::vector<TileAt>& tiles = {}) {
        Core::Ref<class_tilemap> map = new class_tilemap(32, 32, bank_, "\\no\\rendering.txt");
        auto* collision = new Collision2D::TileMap();
        collision->ReadInformationText(TaggedCollisionText());
        collision->SetBoundingRectangle(512.0f, 0.0f, 512.0f, 0.0f);  // the chunk's square from its corner
        map->SetName(name);
        map->SetPosition(corner);
        map->AddCollision(collision, layer_.GetCollisionLayerIndex());
        for (int column = 0; column < 32; ++column) {
            for (int row = 0; row < 32; ++row) map->SetTile(column, row, Orvane::TileBankEntry(1, 1));
        }
        for (const TileAt& t : tiles) {
            map->SetTile(t.column, t.row,
                         Orvane::TileBankEntry(static_cast<uint8_t>(t.tile % 16), static_cast<uint8_t>(t.tile / 16)));
        }
        map->SetVisible(true);
        layer_.AddGameObject(map.Get());
        return map.Get();
    }

    // A T playing the animations: through its animation constructor, or,
    // for the classes that have only the copy and default constructors, as
    // a saved game makes one (the registry's object loads a sprite's
    // record).
    template <class T>
    static Core::Ref<T> Made(const std::vector<Orvane::SpriteAnimation*>& animations) {
        if constexpr (std::is_constructible_v<T, const std::vector<Orvane::SpriteAnimation*>&>) {
            return new T(animations);
        } else {
            Core::Ref<Orvane::Sprite> source = new Orvane::Sprite(animations);
            Core::MemoryFile out;
            source->Save(out);
            Core::MemoryFile in(out.GetData(), out.GetSize());
            Core::Ref<T> made = new T();
            made->Load(in);
            return made;
        }
    }

private:
    Orvane::Layer& layer_;
    Core::Ref<Orvane::TileBank> bank_ = new Orvane::TileBank(new rt::FakeTexture("bank.png", 256, 256));
};

using PlaceFunction = std::function<void(Placer&)>;

inline PlaceFunction& CurrentPlacing() {
    static PlaceFunction placing;
    return placing;
}

// The builder of the Main layer: the test's placing, then the layer's file.
inline void PlaceWorld(MyLevelFactory&, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Placer placer(layer);
    if (CurrentPlacing()) CurrentPlacing()(placer);
    Ambleroot::LoadLayerCollision(layer, level, layerIndex);
}

class WorldTest : public ::testing::Test {
protected:
    WorldTest() { builders.Set(kStage, kMainLayer, &PlaceWorld); }
    ~WorldTest() override {
        game.Reset();
        CurrentPlacing() = nullptr;
    }

    void Place(PlaceFunction placing) { CurrentPlacing() = std::move(placing); }
    // Frame 1 makes the stage; in frame 2 each layer starts its objects
    // as it comes to them (the camera, in the last layer, after the Main
    // layer's objects had their first update).
    void Start() {
        game = gt::MakeMyGame(&renderer, kStage);
        Step(2);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) gt::StepFrame(*game, gt::kFrame);
    }
    Orvane::Layer* Main() const { return game->GetCurrentLevel()->GetLayer(kMainLayer); }
    // Places into the running stage's Main layer.
    Placer Later() const { return Placer(*Main()); }
    template <class T>
    T* Find(const std::string& name) const {
        return Ambleroot::FindObject<T>(name);
    }
    // The objects of the level under the name that are alive.
    int Count(const std::string& name) const {
        std::vector<Orvane::GameObject*> list;
        Orvane::GetCurrentLevelObjectsByName(name, list);
        int alive = 0;
        for (Orvane::GameObject* object : list) alive += object->IsAlive() ? 1 : 0;
        return alive;
    }
    // The files of the sounds MyGame::PlaySound made in the stage (their
    // names after the last backslash), in order.
    std::vector<std::string> Sounds() const {
        std::vector<Orvane::GameObject*> list;
        game->GetCurrentLevel()->GetLayer(1)->GetGameObjectsByName("sound1", list);
        std::vector<std::string> files;
        for (Orvane::GameObject* object : list) {
            if (const auto* sound = dynamic_cast<Orvane::Sound*>(object)) {
                const std::string& file = sound->GetFileName();
                files.push_back(file.substr(file.find_last_of('\\') + 1));
            }
        }
        return files;
    }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Core::Ref<gt::TestMyGame> game;
};

}  // namespace wt
