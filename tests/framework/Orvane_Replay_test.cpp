// Replays on a real Orvane::Game: 300 recorded frames of a key-driven body
// and a randomly wandering object played back bit for bit, the world from
// before the playback restored after it, the edges of recording and
// playback, and damaged input files that start nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "CollisionActors.h"
#include "FakeInput.h"
#include "MiniLevel.h"
#include "Orvane_Random.h"
#include "Orvane_Registration.h"
#include "Orvane_Sprite.h"
#include "PAL_Input.h"
#include "Physics_Engine.h"
#include "SameFloats.h"
#include "SavedGameFixture.h"

using namespace Orvane;
using Math::Vector2D;
using sg::kDt;

namespace {

// A sprite whose body the arrow keys drive: 120 units a second per key.
class KeySprite : public Sprite {
public:
    KeySprite() = default;
    explicit KeySprite(const std::vector<SpriteAnimation*>& animations) : Sprite(animations) {}
    const char* GetClassName() const override { return "ReplayTest::KeySprite"; }
    void Update(float dt) override {
        Sprite::Update(dt);
        Input::Keyboard* keys = GetGame()->GetLocalKeyboard();
        Vector2D velocity;
        if (keys->IsDown(Input::KeyRight)) velocity.x += 120.0f;
        if (keys->IsDown(Input::KeyLeft)) velocity.x -= 120.0f;
        if (keys->IsDown(Input::KeyUp)) velocity.y += 120.0f;
        if (keys->IsDown(Input::KeyDown)) velocity.y -= 120.0f;
        SetVelocity(velocity);
    }
};
ORVANE_REGISTER_GAME_OBJECT("ReplayTest::KeySprite", KeySprite, []() { return new (CORE_HERE) KeySprite(); })

// An object that steps by RandomInteger(3) in x and y every frame.
class Wanderer : public GameObject {
public:
    const char* GetClassName() const override { return "ReplayTest::Wanderer"; }
    void Update(float) override {
        const float dx = static_cast<float>(RandomInteger(3)) - 1.5f;
        const float dy = static_cast<float>(RandomInteger(3)) - 1.5f;
        SetPosition(GetPosition() + Vector2D(dx, dy));
    }
};
ORVANE_REGISTER_GAME_OBJECT("ReplayTest::Wanderer", Wanderer, []() { return new (CORE_HERE) Wanderer(); })

int Vk(int key) { return Input::KeyToVirtualKey[key]; }

class ReplayTest : public sg::SavedGameTest {
protected:
    void SetUp() override {
        sg::SavedGameTest::SetUp();
        input_.clientWidth = 800;
        input_.clientHeight = 600;
        levels_->Add("replay", [this](uint32_t) -> Level* {
            gt::Shell shell("replay");
            game_->AddCollisionAsset(ca::NewBoxActor());
            Layer& main = *shell.layers[0];
            Core::Ref<KeySprite> runner = ml::BuildSprite<KeySprite>(resources_, main, {"runner", {200, 150}});
            EXPECT_TRUE(runner->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0));
            Core::Ref<Wanderer> wanderer = new Wanderer();
            wanderer->SetName("wanderer");
            wanderer->SetPosition({100, 100});
            main.AddGameObject(wanderer.Get());
            return shell.level;
        });
        FillLevels();
    }

    // The runner's and the wanderer's positions.
    std::vector<float> Positions() {
        std::vector<float> values;
        for (const char* name : {"runner", "wanderer"}) {
            std::vector<GameObject*> found;
            game_->GetCurrentLevel()->GetGameObjectsByName(name, found);
            EXPECT_EQ(found.size(), 1u) << name;
            if (found.empty()) return values;
            values.push_back(found[0]->GetPositionX());
            values.push_back(found[0]->GetPosition().y);
        }
        return values;
    }

    std::string World() { return Digest() + "|random " + std::to_string(Random::GetState()); }

    // Records `frames` frames as "run" with the keys of a varied pattern
    // and a varied dt; returns each frame's positions.
    std::vector<std::vector<float>> Record(int frames) {
        game_->StartReplayRecording("run");
        std::vector<std::vector<float>> positions;
        for (int i = 0; i < frames; ++i) {
            input_.Hold(Vk(Input::KeyRight), (i / 40) % 2 == 0);
            input_.Hold(Vk(Input::KeyUp), (i / 25) % 3 == 1);
            input_.cursorX = 10 + i % 50;
            game_->Tick(kDt * (1.0f + 0.25f * static_cast<float>(i % 5)));
            positions.push_back(Positions());
        }
        input_.ReleaseAll();
        game_->StopReplayRecording();
        game_->Tick(kDt);  // writes the input file
        return positions;
    }

    ft::FakeInput input_;  // before the game: its devices read it
};

}  // namespace

TEST_F(ReplayTest, ThreeHundredFramesPlayBackBitForBitAndTheWorldComesBack) {
    gt::TestGame& game = Open();
    game.Tick(kDt);
    const std::vector<std::vector<float>> recorded = Record(300);
    ASSERT_EQ(game.GetLastFileResult(), Game::FileResult::Saved);
    ASSERT_TRUE(std::filesystem::exists(SavesFile("run_gameSaved")));
    ASSERT_TRUE(std::filesystem::exists(SavesFile("run_replayData")));
    EXPECT_EQ(game.GetReplayNames(), (std::vector<std::string>{"run"}));
    for (int i = 0; i < 5; ++i) game.Tick(kDt);  // the world moves on

    const std::string before = World();
    std::string reloaded;
    std::vector<float> dts;
    game.preLevel = [&](float dt) {
        dts.push_back(dt);
        // The frame after the last played one loads the world back at its
        // start: seen here before that frame moves anything.
        if (dts.size() == recorded.size()) reloaded = World();
    };
    game.StartReplay("run");
    // The last recorded frame (the one of the stop) is not in the file.
    for (std::size_t i = 0; i + 1 < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        game.Tick(1.0f);  // the real dt: replaced by the recorded one
        ASSERT_TRUE(game.IsReplaying() || i + 2 == recorded.size());
        const std::vector<float> now = Positions();
        ASSERT_EQ(now.size(), recorded[i].size());
        ASSERT_TRUE(rt::SameFloats(now.data(), recorded[i].data(), static_cast<int>(now.size())));
        EXPECT_EQ(dts.back(), kDt * (1.0f + 0.25f * static_cast<float>(i % 5)));
    }
    EXPECT_FALSE(game.IsReplaying());
    game.Tick(kDt);  // the pre-playback world is loaded at its start
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);
    EXPECT_EQ(reloaded, before);
}

TEST_F(ReplayTest, RecordingEdges) {
    gt::TestGame& game = Open();
    game.Tick(kDt);
    const auto frameCount = [&](const std::string& name) -> int32_t {
        const std::vector<uint8_t> bytes = ReadBytes(name);
        if (bytes.size() < 4) return -1;
        return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
    };
    struct Row {
        int frames;
        int32_t written;  // -1: no input file
        const char* reason;
    };
    const Row rows[] = {
        {5, 4, "the frame of the stop is not written"},
        {1, 0, "a stop in the frame that wrote the start state: F = 0"},
        {0, -1, "a stop before the start state was written: nothing to play from"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        std::filesystem::remove(SavesFile("edge_replayData"));
        game.StartReplayRecording("edge");
        for (int i = 0; i < row.frames; ++i) game.Tick(kDt);
        game.StopReplayRecording();
        game.Tick(kDt);
        EXPECT_FALSE(game.IsRecording());
        EXPECT_EQ(frameCount("edge_replayData"), row.written);
    }

    // A start-state save replaced by a load in the same frame records nothing.
    game.RequestSave("slot");
    game.Tick(kDt);
    game.StartReplayRecording("lost");
    game.RequestLoad("slot");
    game.Tick(kDt);
    EXPECT_FALSE(game.IsRecording());
    EXPECT_TRUE(game.GetReplayFrames().empty());
    EXPECT_FALSE(std::filesystem::exists(SavesFile("lost_gameSaved")));

    // Starting a replay while recording drops the recording: no input file.
    Record(10);
    game.StartReplayRecording("dropped");
    for (int i = 0; i < 3; ++i) game.Tick(kDt);
    game.StartReplay("run");
    game.Tick(kDt);
    EXPECT_TRUE(game.IsReplaying());
    EXPECT_FALSE(game.IsRecording());
    game.StopReplayRecording();
    game.Tick(kDt);
    EXPECT_FALSE(std::filesystem::exists(SavesFile("dropped_replayData")));
}

TEST_F(ReplayTest, PlaybackEdges) {
    gt::TestGame& game = Open();
    game.Tick(kDt);
    Record(30);
    const std::vector<uint8_t> input = ReadBytes("run_replayData");

    // A second start while replaying is ignored: the saved world stays the
    // player's, and the playback goes on.
    game.StartReplay("run");
    game.Tick(kDt);
    ASSERT_TRUE(game.IsReplaying());
    const std::vector<uint8_t> playerWorld = ReadBytes("gameSaved_OnReplayStart");
    const uint32_t position = game.GetReplayPosition();
    game.StartReplay("run");
    game.Tick(kDt);
    EXPECT_EQ(game.GetReplayPosition(), position + 1);
    EXPECT_EQ(ReadBytes("gameSaved_OnReplayStart"), playerWorld);

    // The stop key ends the playback at once; that frame keeps its own dt.
    float lastDt = 0.0f;
    game.preLevel = [&](float dt) { lastDt = dt; };
    input_.Tap(Vk(Input::KeyEscape));
    game.Tick(0.5f);
    EXPECT_FALSE(game.IsReplaying());
    EXPECT_EQ(lastDt, 0.5f);
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);

    // F = 0: the playback ends at its first step and the world is loaded back.
    WriteBytes("run_replayData", {0, 0, 0, 0});
    game.StartReplay("run");
    game.Tick(kDt);
    EXPECT_FALSE(game.IsReplaying());
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);

    // The world cannot be saved first (a folder is in the way): no playback,
    // nothing torn down.
    WriteBytes("run_replayData", input);
    std::filesystem::remove(SavesFile("gameSaved_OnReplayStart"));
    std::filesystem::create_directories(SavesFile("gameSaved_OnReplayStart"));
    Level* level = game.GetCurrentLevel();
    game.StartReplay("run");
    game.Tick(kDt);
    EXPECT_FALSE(game.IsReplaying());
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::WriteFailed);
    EXPECT_EQ(game.GetCurrentLevel(), level) << "the level was never unloaded";
}

TEST_F(ReplayTest, ADamagedInputFileStartsNothing) {
    gt::TestGame& game = Open();
    game.Tick(kDt);
    Record(3);
    const std::vector<uint8_t> good = ReadBytes("run_replayData");
    // Two entries (the frame of the stop is not written), each with the
    // keyboard (one key: Right) and the mouse (it moved; no button).
    const std::size_t entry = (good.size() - 4) / 2;
    ASSERT_EQ(good.size(), 4 + 2 * entry);
    ASSERT_EQ(entry, 36u) << "byte, n, code, m, state; byte, b, c; x, y, dt";
    const auto with = [&](const std::function<void(std::vector<uint8_t>&)>& patch) {
        std::vector<uint8_t> bytes = good;
        patch(bytes);
        return bytes;
    };
    const auto put32 = [](std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const auto putFloat = [&](std::vector<uint8_t>& b, std::size_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(b, at, v);
    };
    const std::size_t firstDt = 4 + entry - 4;  // the last field of entry 0
    const std::size_t firstX = firstDt - 8, firstY = firstDt - 4;
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"F = 2^31 - 1", with([&](auto& b) { put32(b, 0, 0x7FFFFFFF); })},
        {"n = 10^6 key codes", with([&](auto& b) { put32(b, 5, 1000000); })},
        {"a NaN dt", with([&](auto& b) { putFloat(b, firstDt, std::numeric_limits<float>::quiet_NaN()); })},
        {"a negative dt", with([&](auto& b) { putFloat(b, firstDt, -kDt); })},
        // Playback hands recorded positions to the mouse, which subtracts the
        // window's corner from them: near INT32_MIN that overflows.
        {"a recorded x with its sign bit flipped", with([&](auto& b) { b[firstX + 3] ^= 0x80; })},
        {"a recorded y of INT32_MAX", with([&](auto& b) { put32(b, firstY, 0x7FFFFFFF); })},
        {"cut in the second entry", std::vector<uint8_t>(good.begin(), good.end() - 6)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes("run_replayData", row.bytes);
        std::filesystem::remove(SavesFile("gameSaved_OnReplayStart"));
        Level* level = game.GetCurrentLevel();
        logLines_.clear();
        game.StartReplay("run");
        game.Tick(kDt);
        EXPECT_FALSE(game.IsReplaying());
        EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Damaged);
        EXPECT_EQ(logLines_.size(), 1u);
        EXPECT_EQ(game.GetCurrentLevel(), level);
        EXPECT_FALSE(std::filesystem::exists(SavesFile("gameSaved_OnReplayStart")));
    }
}

TEST(ReplayInputTest, RecordedMousePositionsStayWithinTheScreenBound) {
    constexpr int32_t kBound = Input::MouseMotion::kMaxScreenPosition;
    const struct {
        int32_t x, y;
        bool reads;
        const char* why;
    } rows[] = {
        {0, 0, true, "the screen's corner"},
        {-1920, 1080, true, "a display left of the main one"},
        {kBound, -kBound, true, "both ends of the bound"},
        {kBound + 1, 0, false, "x one past the bound"},
        {0, -kBound - 1, false, "y one past the bound"},
        {INT32_MIN, 0, false, "x at INT32_MIN"},
        {0, INT32_MAX, false, "y at INT32_MAX"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // The last frame is the one the recording stopped in: not written.
        std::vector<Game::ReplayFrame> frames(2);
        frames[0].motion.x = row.x;
        frames[0].motion.y = row.y;
        frames[0].dt = kDt;
        Core::MemoryFile file;
        Game::WriteReplayInput(file, frames);
        const std::vector<uint8_t> bytes = file.Bytes();
        Core::MemoryFile in(bytes.data(), bytes.size());
        std::vector<Game::ReplayFrame> read;
        EXPECT_EQ(Game::ReadReplayInput(in, read), row.reads);
        ASSERT_EQ(read.size(), row.reads ? 1u : 0u);
        if (row.reads) {
            EXPECT_EQ(read[0].motion.x, row.x);
            EXPECT_EQ(read[0].motion.y, row.y);
        }
    }
}
