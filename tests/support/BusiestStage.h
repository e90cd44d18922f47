#pragma once
// A synthetic level shaped like the busiest stage ("finalS5a"), for the
// frame and saved-game benchmarks: 148 objects (124 in "Main", 24 in the HUD
// layer), 100 walking sprites with collision objects (10 of them on rigid
// bodies), about 400 static segments, 10 objects with an optional Lua
// "Update", 2 mount pairs; and a real game running it (the window opens; the
// scene draws into a recording renderer that keeps no log).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CollisionActors.h"
#include "GameHarness.h"
#include "Lua_ScriptEngine.h"
#include "MiniLevel.h"
#include "Physics_RigidBody.h"
#include "RecordingRenderer.h"

namespace bs {

using Math::Vector2D;
using Orvane::GameObject;
using Orvane::Layer;
using Orvane::Level;
using Orvane::Sprite;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHudObjects = 24;
constexpr int kSprites = 100;
constexpr int kBodies = 10;
constexpr int kScripted = 10;
constexpr int kMountPairs = 2;
constexpr int kMainObjects = 124;
constexpr int kStaticShapes = 400;

// Walkers that met a wall, summed over frames.
inline int64_t g_wallMeetings = 0;

// A sprite that walks back and forth along x, as guards and party members
// do, and reads its collision results every frame.
class Walker : public Sprite {
public:
    using Sprite::Sprite;
    void Update(float dt) override {
        clock_ += dt;
        if (GetCollisionData().GetLineSegmentCount() > 0) ++g_wallMeetings;
        SetPositionX(home.x + 40.0f * std::sin(clock_ * 2.0f + home.y));
    }
    Vector2D home;

private:
    float clock_ = 0.0f;
};

// A support that sways and carries its mount along.
class Swayer : public GameObject {
public:
    void Update(float dt) override {
        clock_ += dt;
        SetPositionY(200.0f + 10.0f * std::sin(clock_));
        SetRotationAngle(5.0f * std::sin(clock_));
    }

private:
    float clock_ = 0.0f;
};

// The stage's static shapes: 400 wall segments 60 units long, horizontal and
// vertical in turn, on a grid of 20 x 20 cells of 100 x 75 over a world of
// 2000 x 1500 (user ids 101 to 104).
std::string StageCollisionText() {
    std::string text = "segs " + std::to_string(kStaticShapes) + "\n";
    for (int i = 0; i < kStaticShapes; ++i) {
        const float x = 100.0f * static_cast<float>(i % 20);
        const float y = 75.0f * static_cast<float>(i / 20);
        const bool horizontal = (i + i / 20) % 2 == 0;
        const float x2 = horizontal ? x + 60.0f : x;
        const float y2 = horizontal ? y : y + 60.0f;
        text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x2) + "," + std::to_string(y2) +
                ",0," + std::to_string(101 + i % 4) + "\n";
    }
    return text + "circles 0\n";
}

// The level's content, built into a level shell.
struct Stage {
    std::string directory;
    ml::Resources resources;
    std::string room;

    // dense: the shapes and movers packed into one room of 400 x 300 (a
    // stress case: every mover meets walls all the time).
    Stage(const std::string& dir, bool dense) : directory(dir), dense(dense) {
        std::filesystem::create_directories(directory + "/Resources/Scripts");
        std::filesystem::create_directories(directory + "/Resources/Layers Collisions");
        std::ofstream(directory + "/Resources/Layers Collisions/level5_layer2.txt")
            << (dense ? ml::RoomCollisionText(kStaticShapes - 6) : StageCollisionText());
        room = directory + "\\Resources\\Layers Collisions\\level5_layer2.txt";
    }
    bool dense;

    // scripted: the objects with a Lua "Update" run it; bodies: the rigid
    // bodies are made.
    Level* Build(Orvane::Game& game, bool scripted, bool bodies) const {
        gt::Shell shell("finalS5a", {0.0f, -1.0f, 0.0f, 1.0f}, 1000.0f, 750.0f);
        shell.layers[0]->SetName("finalS5a_HUD");
        Layer& main = *shell.layers[2];
        main.SetName("Main");
        main.SetCollisionProperties(Vector2D(-100.0f, -100.0f), 2200, 1700, 100);
        main.ReadInformation_StaticCollision(room);
        Collision2D::CollisionActor* actor = ca::NewBoxActor();
        game.AddCollisionAsset(actor);

        int objects = 0;
        for (int i = 0; i < kSprites; ++i, ++objects) {
            const float column = static_cast<float>(i % 10), row = static_cast<float>(i / 10);
            const Vector2D home = dense ? Vector2D(60.0f + column * 28.0f, 40.0f + row * 24.0f)
                                        : Vector2D(70.0f + column * 190.0f, 30.0f + row * 145.0f);
            Core::Ref<Walker> walker = ml::BuildSprite<Walker>(resources, main, {"obj_walker", home});
            walker->GetCollisionObject()->SetCollisionActor(actor, 0, 0);
            walker->home = home;
            if (bodies && i < kBodies) {
                walker->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0);
            }
        }
        for (int i = 0; i < kScripted; ++i, ++objects) {
            Core::Ref<GameObject> object = new GameObject();
            object->SetName("obj_scripted");
            object->SetPositionXY(20.0f + 150.0f * static_cast<float>(i), 1400.0f);
            if (scripted) {
                object->SetScriptFileName("drift.lua");
                object->SetScriptFile(false);
                object->SetScriptHooksEnabled(true);
            }
            main.AddGameObject(object.Get());
        }
        for (int i = 0; i < kMountPairs; ++i, objects += 2) {
            Core::Ref<Swayer> support = new Swayer();
            support->SetPositionXY(100.0f + 200.0f * static_cast<float>(i), 200.0f);
            Core::Ref<GameObject> mounted = new GameObject();
            mounted->SetPositionXY(support->GetPositionX() + 16.0f, 200.0f);
            support->Mount(mounted.Get());
            main.AddGameObject(support.Get());
            main.AddGameObject(mounted.Get());
        }
        for (; objects < kMainObjects; ++objects) {
            Core::Ref<GameObject> object = new GameObject();
            object->SetName("obj_trigger");
            main.AddGameObject(object.Get());
        }
        for (int i = 0; i < kHudObjects; ++i) {
            ml::SpritePlacement placement{"hud", {-380.0f + 30.0f * static_cast<float>(i), 270.0f}};
            placement.collision = false;
            Core::Ref<Sprite> sprite = ml::BuildSprite(resources, *shell.layers[0], placement);
            sprite->SetHUDObject(true);
        }
        return shell.level;
    }
};

// A game on the stage (the window opens; the scene draws into a recording
// renderer that keeps no log).
struct StageGame {
    rt::RecordingRenderer renderer;
    Core::Ref<gt::LevelList> levels = new gt::LevelList();
    Core::Ref<gt::TestGame> game;
    Stage stage;

    StageGame(bool scripted, bool bodies, bool dense = false) : stage(ScratchFolder(), dense) {
        LuaScriptEngine::Shutdown();
        renderer.logging = false;
        std::ofstream(stage.directory + "/Resources/Scripts/drift.lua")
            << "t = 0\nfunction Update(dt) t = t + dt self:SetPositionX(self:GetPositionX() + 0.01 * math.sin(t)) end\n";
        levels->Add("finalS5a", [this, scripted, bodies](uint32_t) { return stage.Build(*game, scripted, bodies); });
        game = new gt::TestGame(levels.Get(), &renderer);
        game->directory = stage.directory;
        game->Update();
        for (int i = 0; i < 10; ++i) game->Tick(kDt);  // everything started and moving
    }
    ~StageGame() {
        game->Shutdown();
        game.Reset();
        LuaScriptEngine::Shutdown();
        std::filesystem::remove_all(stage.directory);
    }

    static std::string ScratchFolder() {
        char pattern[] = "/tmp/amble-bench-XXXXXX";
        return ::mkdtemp(pattern) ? pattern : "/tmp";
    }
};

}  // namespace bs
