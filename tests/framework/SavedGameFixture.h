#pragma once
// The saved-game and replay tests' world: a real Orvane::Game with a
// recording renderer, three levels, a scratch folder with a "Saves"
// subfolder as the game's folder, and a digest of the world (level index,
// title, and every object's name and pose bits) to compare worlds with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Core_File.h"
#include "GameHarness.h"
#include "Gui_HUD.h"
#include "Lua_ScriptEngine.h"
#include "Orvane_Game.h"
#include "Orvane_GameObject.h"
#include "Orvane_Level.h"
#include "PAL_System.h"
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
    Core::Ref<gt::LevelList> levels_ = new gt::LevelList();
    Core::Ref<gt::TestGame> game_;
    std::string scratch_;
    std::vector<std::string> logLines_;
};

}  // namespace sg
