#pragma once
// The saved-game and replay tests' world: a real Orvane::Game with a
// recording renderer, three levels, a scratch folder with a "Saves"
// subfolder as the game's folder, a scene of every kind of object, and a
// digest of the world (level index, title, and every object's name and
// pose bits) to compare worlds with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CollisionActors.h"
#include "Collision_CollisionActor.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"
#include "Core_File.h"
#include "GameHarness.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"
#include "Lua_ScriptEngine.h"
#include "MiniLevel.h"
#include "Orvane_Circle.h"
#include "Orvane_Game.h"
#include "Orvane_GameObject.h"
#include "Orvane_Level.h"
#include "Orvane_Line.h"
#include "Orvane_Sound.h"
#include "Orvane_Sprite.h"
#include "Orvane_Text.h"
#include "Orvane_TileBank.h"
#include "Orvane_TileMap.h"
#include "PAL_System.h"
#include "Physics_Engine.h"
#include "RecordingRenderer.h"

namespace sg {

constexpr float kDt = 1.0f / 60.0f;

// The collision file of a 4 x 4 tile map of 16-unit cells with two tiles
// (tile k shows image k with id k) and no cell used.
inline std::string CollisionMapText() {
    std::string text = "w: 4\nh: 4\ndim: 16\nnumOfTiles: 2\n\n";
    for (int k = 0; k < 2; ++k) {
        const std::string n = std::to_string(k);
        text += "tile " + n + "\nnum: 1\ndurations: 0\nimageIds:    " + n + "\nids:" + n + "\n\n";
    }
    return text + "usedCells:  0\n";
}

class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        Orvane::GameObject::ResetObjectIdCounter();
        char pattern[] = "/tmp/amble-saves-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        std::filesystem::create_directories(scratch_ + "/Saves");
        PAL::SetLogHandler([this](const std::string& line) { logLines_.push_back(line); });
    }
    void TearDown() override {
        PAL::SetLogHandler(nullptr);
        game_.Reset();
        levels_.Reset();
        LuaScriptEngine::Shutdown();
        std::filesystem::remove_all(scratch_);
    }

    // The game on the levels added so far, its first frame run.
    gt::TestGame& Open() {
        renderer_.logging = false;
        game_ = new gt::TestGame(levels_.Get(), &renderer_);
        game_->directory = scratch_;
        game_->Update();
        return *game_;
    }

    // Every kind of object in the first layer of `shell`: "runner", a sprite
    // on the game's collision asset 0 (a box whose frames each have a hot
    // spot) with a rigid body of mass 1; "ground", a 4 x 4 tile map with its
    // collision map, every tile placed and shown as a rendering file places
    // them (so the collision cells hold what a load mirrors into them); the
    // text "label", the sound "quiet", the circle "ring", the line "stroke",
    // and a HUD form. The runner, for what a test adds to it.
    Core::Ref<Orvane::Sprite> BuildEveryKind(gt::Shell& shell) {
        Collision2D::CollisionActor* actor = ca::NewBoxActor();
        for (Collision2D::CollisionFrame* frame : actor->GetAnimation(0)->frames) frame->AddHotSpot({5, 5}, true);
        game_->AddCollisionAsset(actor);
        Orvane::Layer& main = *shell.layers[0];
        ml::SpritePlacement placement{"runner", {100, 100}};
        placement.collision = false;
        Core::Ref<Orvane::Sprite> runner = ml::BuildSprite(resources_, main, placement);
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->SetCollisionActor(actor, 0, 0);
        dynamic->SetCollisionType(1);
        for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) dynamic->SetCanCollid(z, 1);
        EXPECT_TRUE(runner->AddCollision(dynamic, main.GetCollisionLayerIndex()));
        EXPECT_TRUE(runner->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Math::Vector2D()), 0));
        Core::Ref<Orvane::TileMap> map = new Orvane::TileMap(4, 4, bank_, "");
        map->SetName("ground");
        auto* collisionMap = new Collision2D::TileMap();
        EXPECT_TRUE(collisionMap->ReadInformationText(CollisionMapText()));
        main.AddGameObject(map.Get());
        EXPECT_TRUE(map->AddCollision(collisionMap, main.GetCollisionLayerIndex()));
        for (int32_t column = 0; column < 4; ++column) {
            for (int32_t row = 0; row < 4; ++row) {
                map->SetTile(column, row, Orvane::TileBankEntry(static_cast<uint8_t>((column + row) % 2), 0));
                map->SetVisibleTile(column, row, true);
            }
        }
        Core::Ref<Orvane::Text> text = new Orvane::Text();
        text->SetName("label");
        text->SetText("hello");
        main.AddGameObject(text.Get());
        Core::Ref<Orvane::Sound> sound = new Orvane::Sound();
        sound->SetName("quiet");
        main.AddGameObject(sound.Get());
        Core::Ref<Orvane::Circle> circle = new Orvane::Circle(12.0f);
        circle->SetName("ring");
        circle->SetPosition({300, 200});
        main.AddGameObject(circle.Get());
        Core::Ref<Orvane::Line> line = new Orvane::Line({10, 10}, {50, 40});
        line->SetName("stroke");
        main.AddGameObject(line.Get());
        game_->GetHUD()->AddForm(new GUI::Form());
        return runner;
    }

    // Plain levels named "shell<i>" until there are three.
    void FillLevels() {
        while (levels_->GetLevelsCount() < 3) {
            const std::string name = "shell" + std::to_string(levels_->GetLevelsCount());
            levels_->Add(name, [name](uint32_t) { return gt::Shell(name).level; });
        }
    }

    std::string SavesFile(const std::string& name) const { return scratch_ + "/Saves/" + name; }

    std::vector<uint8_t> ReadBytes(const std::string& name) const {
        std::ifstream in(SavesFile(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(SavesFile(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The game's record, written directly.
    std::vector<uint8_t> SaveBytes() {
        Core::MemoryFile file;
        game_->Save(file);
        return file.Bytes();
    }

    // Level index, title, HUD forms and every object's name, position and
    // rotation (as bits).
    std::string Digest() {
        std::string text = std::to_string(game_->GetCurrentLevelIndex()) + "|" + game_->GetTitle() + "|" +
                           std::to_string(game_->GetHUD()->GetForms().size());
        Orvane::Level* level = game_->GetCurrentLevel();
        if (!level) return text + "|no level";
        std::vector<Orvane::GameObject*> objects;
        level->GetGameObjects(objects);
        for (Orvane::GameObject* object : objects) {
            uint32_t bits[3];
            const float values[3] = {object->GetPositionX(), object->GetPosition().y, object->GetRotationAngle()};
            std::memcpy(bits, values, sizeof bits);
            text += "|" + object->GetName() + ":" + std::to_string(bits[0]) + "," + std::to_string(bits[1]) + "," +
                    std::to_string(bits[2]);
        }
        return text;
    }

    rt::RecordingRenderer renderer_;
    ml::Resources resources_;
    // Named as a bank of this installation, so the name a load rebuilds is
    // the one saved.
    Core::Ref<Orvane::TileBank> bank_ = new Orvane::TileBank(new rt::FakeTexture(
        std::string(PAL::GetExecutableDirectory()) + "\\Resources\\TileMaps\\saves\\bank.png", 256, 256));
    Core::Ref<gt::LevelList> levels_ = new gt::LevelList();
    Core::Ref<gt::TestGame> game_;
    std::string scratch_;
    std::vector<std::string> logLines_;
};

}  // namespace sg
