// Saved games on a real Orvane::Game: a round trip of a level holding every
// kind of object, save-load-save byte identity, crashes at any byte of a
// save, damaged files rolled back, names and the Saves listing.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "Collision_Engine.h"
#include "Orvane_Camera.h"
#include "Orvane_Random.h"
#include "Orvane_Sprite.h"
#include "PAL_File.h"
#include "Physics_Engine.h"
#include "Physics_RigidBody.h"
#include "SavedGameFixture.h"

extern char** environ;

using namespace Orvane;
using Math::Vector2D;
using sg::kDt;

namespace {

class SavedGameTest : public sg::SavedGameTest {
protected:
    // Level 0 holds every kind (BuildEveryKind), the runner moving right,
    // with the shell's camera. `ownerless` adds a body no object owns.
    void AddEveryKindLevel(bool ownerless = false) {
        levels_->Add("every", [this, ownerless](uint32_t) -> Level* {
            gt::Shell shell("every");
            EXPECT_TRUE(BuildEveryKind(shell)->SetVelocity({60.0f, 0.0f}));
            if (ownerless) {
                auto* body = new (CORE_HERE)
                    Physics2D::RigidBody(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0, nullptr, nullptr, 0);
                game_->GetPhysicsEngine()->AddRigidBody(body);
            }
            return shell.level;
        });
        FillLevels();
    }

    gt::TestGame& OpenEveryKind(bool ownerless = false) {
        AddEveryKindLevel(ownerless);
        gt::TestGame& game = Open();
        game.SetTitle("Amble Root!");
        for (int i = 0; i < 3; ++i) game.Tick(kDt);
        return game;
    }

    Sprite* Named(const std::string& name) {
        std::vector<GameObject*> found;
        game_->GetCurrentLevel()->GetGameObjectsByName(name, found);
        return found.empty() ? nullptr : dynamic_cast<Sprite*>(found[0]);
    }
};

}  // namespace

// ---------------------------------------------------------------- round trip

TEST_F(SavedGameTest, ALevelOfEveryKindComesBackWholeAndSavesToTheSameBytes) {
    gt::TestGame& game = OpenEveryKind();
    // Held, so that a new engine cannot take its address.
    const Core::Ref<Physics2D::PhysicsEngine> engineBefore = game.GetPhysicsEngine();
    ASSERT_NE(Camera::GetActiveListener(), nullptr);
    const std::string before = Digest();
    const int32_t collisionLayers = game.GetCollisionEngine()->GetLayerCount();

    game.RequestSave("slot");
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Saved);
    const std::vector<uint8_t> file = ReadBytes("slot");
    ASSERT_FALSE(file.empty());

    // Save, unload, load, save again with no frame between: the same bytes,
    // the random state (the last field) included.
    Random::SetState(12345);
    const std::vector<uint8_t> first = SaveBytes();
    game.UnloadLevel();
    Random::SetState(1);
    {
        Core::MemoryFile in(first.data(), first.size());
        game.Load(in);
        ASSERT_FALSE(in.HasFailed());
    }
    EXPECT_EQ(Random::GetState(), 12345u);
    {
        const std::vector<uint8_t> second = SaveBytes();
        const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
        EXPECT_TRUE(second == first) << "sizes " << first.size() << " and " << second.size() << ", first difference at "
                                     << (diff.first - first.begin());
    }

    // The request path: another world first (moved, renamed, on level 1).
    game.SetTitle("elsewhere");
    game.GoToNextLevel();
    game.Tick(kDt);
    ASSERT_EQ(game.GetCurrentLevelIndex(), 1u);
    game.RequestLoad("slot");
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);
    EXPECT_EQ(game.GetCurrentLevelIndex(), 0u);
    EXPECT_EQ(game.GetTitle(), "Amble Root!");
    EXPECT_EQ(game.GetHUD()->GetForms().size(), 1u);
    EXPECT_EQ(game.GetCollisionEngine()->GetLayerCount(), collisionLayers);
    EXPECT_NE(game.GetPhysicsEngine(), engineBefore.Get()) << "the engine read from the file";
    ASSERT_NE(Camera::GetActiveListener(), nullptr);
    EXPECT_EQ(Camera::GetActiveListener()->GetName(), "obj_mainCamera");
    Sprite* runner = Named("runner");
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(runner->GetRigidBody(), nullptr) << "the body has its owner again";
    EXPECT_NE(runner->GetCollisionObject(), nullptr);
    for (const char* name : {"ground", "label", "quiet", "ring", "stroke"}) {
        std::vector<GameObject*> found;
        game.GetCurrentLevel()->GetGameObjectsByName(name, found);
        EXPECT_EQ(found.size(), 1u) << name;
    }
    // The frame of the load ran one step on from the saved world: the
    // runner moves on from where it was saved.
    EXPECT_NE(Digest(), before);
    const float x = runner->GetPositionX();
    game.Tick(kDt);
    EXPECT_GT(runner->GetPositionX(), x) << "the body drives its owner";
}

TEST_F(SavedGameTest, AFileWithoutTheRandomStateStillLoads) {
    gt::TestGame& game = OpenEveryKind();
    Random::SetState(777);
    std::vector<uint8_t> bytes = SaveBytes();
    bytes.resize(bytes.size() - 4);
    WriteBytes("old", bytes);
    Random::SetState(99);
    game.RequestLoad("old");
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);
    EXPECT_NE(Named("runner"), nullptr);
}

// ---------------------------------------------------------------- damaged files

TEST_F(SavedGameTest, DamagedFilesFailAndLeaveTheWorldAsItWas) {
    gt::TestGame& game = OpenEveryKind();
    Named("runner")->SetVelocity({0.0f, 0.0f});  // a world at rest: a frame changes nothing
    game.Tick(kDt);
    const std::vector<uint8_t> good = SaveBytes();

    // Where the game's fields start: the bytes of the assets, the collision
    // engine and the level, written the same way.
    std::size_t fields = 0;
    {
        Core::MemoryFile head;
        head.WriteInt32(game.GetCollisionAssetsCount());
        game.GetCollisionAsset(0)->Save(head);
        game.GetCollisionEngine()->Save(head);
        head.WriteObject(game.GetCurrentLevel());
        fields = head.GetSize();
        ASSERT_TRUE(std::equal(head.Bytes().begin(), head.Bytes().end(), good.begin()));
    }
    const auto patched = [&](const std::function<void(std::vector<uint8_t>&)>& patch) {
        std::vector<uint8_t> bytes = good;
        patch(bytes);
        return bytes;
    };
    const auto put32 = [](std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    const std::string engineClass = "Physics2D::PhysicsEngine";
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        // A count no file can hold.
        {"asset count 2^31-1", patched([&](auto& b) { put32(b, 0, 0x7FFFFFFF); })},
        // Same length, another registered class: the level must be a level.
        {"level renamed Orvane::Layer", patched([&](auto& b) {
             const std::string from = "Orvane::Level", to = "Orvane::Layer";
             auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
             ASSERT_NE(at, b.end());
             std::copy(to.begin(), to.end(), at);
         })},
        // Requested level 99 of 3, pending: the next switch would make none.
        // Fields: duration 8, width 4, height 4, current 4, starting 4.
        {"requested level 99, pending", patched([&](auto& b) {
             put32(b, fields + 24, 99);
             b[fields + 28] = 1;
         })},
        {"current level 3 of 3", patched([&](auto& b) { put32(b, fields + 16, 3); })},
        // The physics reference absent (presence byte 0), then the random state.
        {"no physics engine", patched([&](auto& b) {
             auto at = std::find_end(b.begin(), b.end(), engineClass.begin(), engineClass.end());
             ASSERT_NE(at, b.end());
             const std::size_t presence = static_cast<std::size_t>(at - b.begin()) - 5;
             b.resize(presence);
             b.push_back(0);
             for (int i = 0; i < 4; ++i) b.push_back(0);
         })},
        {"empty file", {}},
        {"foreign bytes", std::vector<uint8_t>(300, 0xAB)},
    };
    for (std::size_t cut = 1; cut < good.size(); cut += 997) {
        cases.push_back(
            {"truncated at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut)});
    }
    // The random state is the last field: without it the file is an older
    // one and loads; a part of it is a cut file, whose replay would draw
    // other numbers.
    for (std::size_t kept = 1; kept < 4; ++kept) {
        cases.push_back({std::to_string(kept) + " of the random state's 4 bytes",
                         std::vector<uint8_t>(good.begin(), good.end() - static_cast<std::ptrdiff_t>(4 - kept))});
    }

    const std::string before = Digest();
    const uint32_t randomBefore = Random::GetState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("bad", c.bytes);
        logLines_.clear();
        game.RequestLoad("bad");
        game.Tick(kDt);
        EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Damaged);
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find("bad"), std::string::npos) << logLines_[0];
        EXPECT_NE(logLines_[0].find("damaged"), std::string::npos) << logLines_[0];
        EXPECT_EQ(Digest(), before);
        EXPECT_EQ(Random::GetState(), randomBefore);
        ASSERT_NE(Named("runner"), nullptr);
        EXPECT_NE(Named("runner")->GetRigidBody(), nullptr);
        EXPECT_NE(game.GetPhysicsEngine(), nullptr);
    }
    // A missing file changes nothing and says so.
    logLines_.clear();
    game.RequestLoad("missing");
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::NotFound);
    EXPECT_EQ(logLines_.size(), 1u);
    EXPECT_EQ(Digest(), before);
}

TEST_F(SavedGameTest, AnOwnerlessBodyLoadsAndKeepsStepping) {
    gt::TestGame& game = OpenEveryKind(true);
    game.RequestSave("orphan");
    game.Tick(kDt);
    game.RequestLoad("orphan");
    game.Tick(kDt);
    ASSERT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);
    const auto& bodies = game.GetPhysicsEngine()->GetRigidBodies();
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(), [](const auto& b) { return b.Get() != nullptr; }), 2);
    for (int i = 0; i < 60; ++i) game.Tick(kDt);
    EXPECT_NE(Named("runner")->GetRigidBody(), nullptr);
}

// ---------------------------------------------------------------- names and listing

TEST_F(SavedGameTest, NamesArePlainFileNamesOfTheSavesFolder) {
    gt::TestGame& game = OpenEveryKind();
    struct Row {
        std::string name;
        bool accepted;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"a", true, "the shortest name"},
        {"slot 1", true, "spaces are plain"},
        {std::string(200, 'n'), true,
         "the longest name (200 + \"_replayData\" and a temporary file's 22 bytes fit 255)"},
        {"", false, "no name"},
        {".", false, "the folder itself"},
        {"..", false, "the parent folder"},
        {"..\\x", false, "out of Saves through the parent"},
        {"a/b", false, "a folder part"},
        {"a\\b", false, "an engine folder part"},
        {"C:x", false, "a drive"},
        {".hidden", false, "hidden, and the temporary files' prefix"},
        {"a\x01"
         "b",
         false, "a control byte"},
        {"a\x7F", false, "DEL"},
        {std::string(201, 'n'), false, "one byte too long"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        logLines_.clear();
        game.RequestSave(row.name);
        game.Tick(kDt);
        EXPECT_EQ(game.GetLastFileResult(), row.accepted ? Game::FileResult::Saved : Game::FileResult::Refused);
        EXPECT_EQ(logLines_.size(), row.accepted ? 0u : 1u);
        game.RequestLoad(row.name);
        game.Tick(kDt);
        EXPECT_EQ(game.GetLastFileResult(), row.accepted ? Game::FileResult::Loaded : Game::FileResult::Refused);
    }
    // Nothing outside Saves: only the accepted names are there.
    std::vector<std::string> inScratch;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_)) {
        inScratch.push_back(std::filesystem::relative(entry.path(), scratch_).string());
    }
    std::sort(inScratch.begin(), inScratch.end());
    std::vector<std::string> expected = {"Saves", "Saves/" + std::string(200, 'n'), "Saves/a", "Saves/slot 1"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(inScratch, expected);
}

TEST_F(SavedGameTest, TheListingSplitsSavedGamesAndReplays) {
    FillLevels();
    gt::TestGame& game = Open();
    EXPECT_TRUE(game.GetSavedGameNames().empty()) << "an empty folder";
    EXPECT_TRUE(game.GetReplayNames().empty());
    const auto touch = [&](const std::string& name) { std::ofstream(SavesFile(name)) << "x"; };
    touch("slot");                                             // a saved game
    touch("run_replayData");                                   // replay "run"
    touch("run_gameSaved");                                    // its start state: in neither list
    touch("Mixed_REPLAYDATA");                                 // suffixes compare in upper case
    touch(".slot.tmp");                                        // a leftover temporary file: in neither list
    std::filesystem::create_directories(SavesFile("folder"));  // in neither list
    std::vector<std::string> saved = game.GetSavedGameNames();
    std::vector<std::string> replays = game.GetReplayNames();
    std::sort(saved.begin(), saved.end());
    std::sort(replays.begin(), replays.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"slot"}));
    EXPECT_EQ(replays, (std::vector<std::string>{"Mixed", "run"}));
}

namespace {
// A network game: saves and loads are refused there.
class NetworkGame : public NullNetwork {
public:
    bool IsNetworkGame() const override { return true; }
};
}  // namespace

TEST_F(SavedGameTest, RequestsAreRefusedInANetworkGameAndTheLastOneWins) {
    gt::TestGame& game = OpenEveryKind();
    game.RequestSave("first");
    game.RequestSave("second");
    game.Tick(kDt);
    EXPECT_FALSE(std::filesystem::exists(SavesFile("first")));
    EXPECT_TRUE(std::filesystem::exists(SavesFile("second")));

    NetworkGame network;
    game.SetNetworkPort(&network);
    game.RequestSave("networked");
    game.Tick(kDt);
    game.SetNetworkPort(nullptr);
    EXPECT_FALSE(std::filesystem::exists(SavesFile("networked")));
}

// ---------------------------------------------------------------- crashes mid-write

namespace {

// The game's saves at state A, then state B being written by a process that
// dies at a byte of it.
class CrashTest : public SavedGameTest {
protected:
    void SetUp() override {
        SavedGameTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    std::string RunnerX() { return std::to_string(Named("runner")->GetPositionX()); }
};

}  // namespace

TEST_F(CrashTest, ASaveCutAtAnyByteLeavesThePreviousOneWhole) {
    gt::TestGame& game = OpenEveryKind();
    game.RequestSave("slot");
    game.Tick(kDt);
    const std::vector<uint8_t> stateA = ReadBytes("slot");
    ASSERT_FALSE(stateA.empty());
    for (int i = 0; i < 10; ++i) game.Tick(kDt);  // state B: the runner moved on
    const std::size_t size = SaveBytes().size();
    for (const std::size_t cut : {std::size_t(0), std::size_t(1), size / 2, size - 1}) {
        SCOPED_TRACE(cut);
        // The child writes "slot" from its own copy of the game and dies at
        // that byte of the file.
        EXPECT_EXIT(
            {
                PAL::SetWriteFaultForTest(static_cast<int64_t>(cut));
                game.RequestSave("slot");
                game.Tick(kDt);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(PAL::kWriteFaultExitCode), "");
        EXPECT_EQ(ReadBytes("slot"), stateA);
        EXPECT_EQ(game.GetSavedGameNames(), (std::vector<std::string>{"slot"})) << "no temporary file listed";
    }
    game.RequestLoad("slot");
    game.Tick(kDt);
    EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);
}

TEST_F(CrashTest, AWriterKilledAtRandomMomentsAlwaysLeavesAWholeSave) {
    gt::TestGame& game = OpenEveryKind();
    game.RequestSave("slot");
    game.Tick(kDt);
    const std::vector<uint8_t> stateA = ReadBytes("slot");
    for (int i = 0; i < 10; ++i) game.Tick(kDt);
    const std::vector<uint8_t> stateB = SaveBytes();
    ASSERT_NE(stateA, stateB);
    WriteBytes("stateB.source", stateB);

    const std::string helper = std::string(PAL::GetExecutableDirectory()) + "/save_writer";
    ASSERT_EQ(::access(helper.c_str(), X_OK), 0) << helper;
    std::mt19937 random(2718);
    // From before the writer starts to well into its loop of writes.
    std::uniform_int_distribution<int> delay(0, 200000);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::string target = SavesFile("slot");
        std::string source = SavesFile("stateB.source");
        char* argv[] = {const_cast<char*>(helper.c_str()), target.data(), source.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::vector<uint8_t> now = ReadBytes("slot");
        EXPECT_TRUE(now == stateA || now == stateB) << now.size() << " bytes";
        game.RequestLoad("slot");
        game.Tick(kDt);
        EXPECT_EQ(game.GetLastFileResult(), Game::FileResult::Loaded);
    }
}
