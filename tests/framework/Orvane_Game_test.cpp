// The game frame on a real Orvane::Game (its window open, its scene drawn
// through a recording renderer): the first update starts the level, turns
// measured at 0 ms do not tick, level requests switch at the start of the
// next frame (the last one made wins, one made while the new level starts
// is dropped), a switch leaves nothing of the old level in any service, a
// key held across it is not pressed, the 26 steps run in order, clients ask
// for the host's objects once per switch, and shutdown ends everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CollisionActors.h"
#include "Collision_CollisionActor.h"
#include "Collision_Engine.h"
#include "Collision_Layer.h"
#include "Engine_SceneGraph.h"
#include "FakeInput.h"
#include "FrameworkServices.h"
#include "GameHarness.h"
#include "GuiAssets.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"
#include "Internal_Keyboard.h"
#include "Internal_TextureOGL.h"
#include "Lua_ScriptEngine.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"
#include "MiniLevel.h"
#include "Orvane_SpriteAnimation.h"
#include "Physics_Engine.h"
#include "Physics_Force.h"
#include "RecordingRenderer.h"
#include "RenderTestSupport.h"
#include "SoundFixtures.h"
#include "Sound_Engine.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

// The frame length every Tick in these tests uses, one sixtieth of a second.
constexpr float kDt = 1.0f / 60.0f;

// A level whose hooks log themselves as "<name> start", "<name> end" and
// "<name> update".
class LogLevel : public Level {
public:
    // Keeps a reference to the log, so the log must outlive the level; the levels made below log
    // into the game's log.
    LogLevel(std::vector<std::string>& log, const std::string& name) : log_(log) { SetName(name); }
    // onStart runs after the start entry, so anything it does is logged after "<name> start".
    void OnStart() override {
        log_.push_back(GetName() + " start");
        if (onStart) onStart();
    }
    void OnEnd() override { log_.push_back(GetName() + " end"); }
    void Update(float dt) override {
        log_.push_back(GetName() + " update");
        if (onUpdate) onUpdate(dt);
    }

    std::function<void()> onStart;
    std::function<void(float)> onUpdate;

private:
    std::vector<std::string>& log_;
};

// A game object whose hooks log themselves.
class LogObject : public GameObject {
public:
    explicit LogObject(std::vector<std::string>& log) : log_(log) {}
    void OnStart() override { log_.push_back("object start"); }
    void OnEnd() override { log_.push_back("object end"); }
    void Update(float) override { log_.push_back("object update"); }
    void PreUpdate(float) override { log_.push_back("object pre-update"); }
    void PostUpdate(float) override { log_.push_back("object post-update"); }

private:
    std::vector<std::string>& log_;
};

// Input whose keyboard and mouse reads are logged.
class LogInput : public ft::FakeInput {
public:
    // Logs once per key read and then reads as the fake does, so the frame's input step shows in
    // the log.
    void ReadKeys(uint8_t out[256]) override {
        if (log) log->push_back("keyboard");
        ft::FakeInput::ReadKeys(out);
    }
    // Logs each button query; a frame may query several buttons, and the order test folds repeats
    // into one entry.
    bool IsButtonHeld(int virtualKey) override {
        if (log) log->push_back("mouse");
        return ft::FakeInput::IsButtonHeld(virtualKey);
    }
    // Null until Open points it at the game's log; it is cleared before the game goes so no read
    // logs into a freed log.
    std::vector<std::string>* log = nullptr;
};

// A form whose HUD update is logged.
class LogForm : public GUI::Form {
public:
    explicit LogForm(std::vector<std::string>& log) : log_(log) {}
    // The base form's update is not called; only the entry is logged.
    void Update(float) override { log_.push_back("hud update"); }

private:
    std::vector<std::string>& log_;
};

// A force whose evaluation (the physics step) is logged.
class LogForce : public Physics2D::ConstantForce {
public:
    explicit LogForce(std::vector<std::string>& log) : log_(log) {}
    // Logs and then evaluates as a ConstantForce, so the body still feels the force.
    void Evaluate(float dt) override {
        log_.push_back("physics update");
        Physics2D::ConstantForce::Evaluate(dt);
    }

private:
    std::vector<std::string>& log_;
};

// The log entries from index from onward; from must not be past the end.
std::vector<std::string> Since(const std::vector<std::string>& log, std::size_t from) {
    return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script engine is shut down at both ends of each test, so every test starts with a
        // fresh Lua state.
        LuaScriptEngine::Shutdown();
        // Object ids start over in each test, which the restart test relies on when it compares
        // ids.
        GameObject::ResetObjectIdCounter();
        // mkdtemp fills in the XXXXXX; the folder is removed again in TearDown.
        char pattern[] = "/tmp/amble-game-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override {
        // The input's log pointer points into the game's log, so it is cleared before the game is
        // released.
        input_.log = nullptr;
        // The game is released before the level list it was made with.
        game_.Reset();
        levels_.Reset();
        LuaScriptEngine::Shutdown();
        std::filesystem::remove_all(scratch_);
    }

    // Levels "level0".."level<n-1>", logging into the game's log.
    void AddLogLevels(int n) {
        for (int i = 0; i < n; ++i) {
            // The captured this lets the factory reach game_ and onLevel at the time a level is
            // made, not when the entry was added.
            levels_->Add("level" + std::to_string(i), [this](uint32_t index) -> Level* {
                auto* level = new LogLevel(game_->log, "level" + std::to_string(index));
                if (onLevel) onLevel(*level);
                return level;
            });
        }
    }

    // Sets the 800 x 600 client size before the game is made. Recording is off, so only draws
    // logged after a test turns it on count. The game gets the test's level list and renderer.
    gt::TestGame& Open(uint32_t startingLevel = 0) {
        input_.clientWidth = 800;
        input_.clientHeight = 600;
        renderer_.logging = false;
        game_ = new gt::TestGame(levels_.Get(), &renderer_, startingLevel);
        input_.log = &game_->log;
        return *game_;
    }

    // The current level must be a LogLevel; the dynamic_cast gives null otherwise, and this
    // dereference would then fail.
    LogLevel& Current() { return *dynamic_cast<LogLevel*>(game_->GetCurrentLevel()); }

    LogInput input_;  // before the game: its devices read it
    rt::RecordingRenderer renderer_;
    Core::Ref<gt::LevelList> levels_ = new gt::LevelList();
    Core::Ref<gt::TestGame> game_;
    std::function<void(LogLevel&)> onLevel;  // runs on every level made
    std::string scratch_;
};

}  // namespace

TEST_F(GameTest, TheFirstUpdateStartsTheLevelAndOnlyMeasuredTurnsTick) {
    AddLogLevels(3);
    gt::TestGame& game = Open();
    // With the clock held, time moves only through game.now, so the test decides how long each
    // turn measures.
    game.holdClock = true;
    game.now = 1000.0;
    std::vector<float> ticks;
    // preLevel runs once per ticked frame with its step, so the vector records exactly the ticks
    // that ran.
    game.preLevel = [&](float dt) { ticks.push_back(dt); };

    game.Update();
    EXPECT_EQ(game.log, (std::vector<std::string>{"game start", "level0 start"}));
    EXPECT_EQ(levels_->created, (std::vector<uint32_t>{0}));
    EXPECT_EQ(game.GetCurrentLevel()->GetName(), "level0");
    game.Update();  // the turn before took 0 ms
    game.now += 16.0;
    game.Update();  // the turn before took 0 ms again (the clock moved during this one)
    EXPECT_TRUE(ticks.empty());
    game.Update();  // now the 16 ms turn is ticked
    game.Update();  // and the last turn took 0 ms
    ASSERT_EQ(ticks.size(), 1u);
    // The 16 ms turn arrives as a step of 0.016 seconds.
    EXPECT_FLOAT_EQ(ticks[0], 0.016f);
    EXPECT_EQ(std::count(game.log.begin(), game.log.end(), "game start"), 1);
    // The level's update ran once, in the one turn that was ticked.
    EXPECT_EQ(std::count(game.log.begin(), game.log.end(), "level0 update"), 1);
}

TEST_F(GameTest, LevelRequestsSwitchAtTheStartOfTheNextFrame) {
    // Each case builds three fresh levels, opens at start and makes its request in the first level
    // update. For example, "two requests": GoToLevel(2) then GoToNextLevel, which counts from the
    // current level 0, so 1 is made; "a refused request": GoToLevel(3) is past the last level, so
    // the earlier 2 stays.
    const struct {
        const char* what;
        uint32_t start;
        std::function<void(Game&)> request;  // made during the level's update
        int switchedTo;                      // -1: no switch
    } cases[] = {
        {"next", 0, [](Game& g) { g.GoToNextLevel(); }, 1},
        {"next on the last level", 2, [](Game& g) { g.GoToNextLevel(); }, -1},
        {"previous on level 0", 0, [](Game& g) { g.GoToPreviousLevel(); }, -1},
        {"previous", 2, [](Game& g) { g.GoToPreviousLevel(); }, 1},
        {"restart makes a new instance", 1, [](Game& g) { g.RestartLevel(); }, 1},
        {"two requests: the last wins", 0,
         [](Game& g) {
             g.GoToLevel(2);
             g.GoToNextLevel();
         },
         1},
        {"a refused request keeps the one before", 0,
         [](Game& g) {
             g.GoToLevel(2);
             g.GoToLevel(3);
         },
         2},
        {"by name", 0, [](Game& g) { g.GoToLevelByName("level2"); }, 2},
        {"unknown name", 0, [](Game& g) { g.GoToLevelByName("level9"); }, -1},
        {"first", 2, [](Game& g) { g.GoToFirstLevel(); }, 0},
        {"last", 0, [](Game& g) { g.GoToLastLevel(); }, 2},
        {"starting", 1, [](Game& g) { g.GoToStartingLevel(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list per case, so created records only this case's levels.
        levels_ = new gt::LevelList();
        AddLogLevels(3);
        // Only the first level update makes the request; later updates, including those of the
        // level switched to, do nothing.
        bool requested = false;
        // The hook is set on every level made, so the level switched to also carries it.
        onLevel = [&](LogLevel& level) {
            level.onUpdate = [&](float) {
                if (!requested) c.request(*game_);
                requested = true;
            };
        };
        gt::TestGame& game = Open(c.start);
        // The first Update starts the game and the start level; the Tick then runs the level
        // update that makes the request.
        game.Update();
        game.Tick(kDt);  // the request is made in step 12 ...
        EXPECT_EQ(game.GetCurrentLevelIndex(), c.start) << "... and waits for the next frame";
        EXPECT_EQ(game.IsLevelChangePending(), c.switchedTo >= 0);
        const std::size_t before = game.log.size();
        game.Tick(kDt);
        const std::vector<std::string> frame = Since(game.log, before);
        if (c.switchedTo < 0) {
            // No switch: only the start level was ever made.
            EXPECT_EQ(levels_->created.size(), 1u);
            EXPECT_EQ(game.GetCurrentLevelIndex(), c.start);
        } else {
            EXPECT_EQ(game.GetCurrentLevelIndex(), static_cast<uint32_t>(c.switchedTo));
            // A switch makes exactly one more level, the target; a restart makes the same index
            // again.
            EXPECT_EQ(levels_->created, (std::vector<uint32_t>{c.start, static_cast<uint32_t>(c.switchedTo)}));
            const std::string started = "level" + std::to_string(c.switchedTo) + " start";
            ASSERT_GE(frame.size(), 3u);
            // At step 5: before the input is read and the frame's hooks run.
            EXPECT_EQ(frame[0], "level" + std::to_string(c.start) + " end");
            EXPECT_EQ(frame[1], started);
            // The input read comes right after the new level's start, so the switch ran before the
            // frame read input.
            EXPECT_EQ(frame[2], "mouse");
            EXPECT_EQ(game.GetCurrentLevel()->GetName(), "level" + std::to_string(c.switchedTo));
            EXPECT_FALSE(game.IsLevelChangePending());
        }
        // As in TearDown, the log pointer is cleared before the game of this case goes.
        input_.log = nullptr;
        game_.Reset();
    }
}

TEST_F(GameTest, ARequestMadeWhileTheNewLevelStartsIsDropped) {
    AddLogLevels(3);
    onLevel = [&](LogLevel& level) {
        // level1 asks for the next level from its own start; that request must be dropped, not
        // kept for a later frame.
        if (level.GetName() == "level1") level.onStart = [&] { game_->GoToNextLevel(); };
    };
    gt::TestGame& game = Open();
    game.Update();
    // A request made between frames is carried out at the start of the next Tick.
    game.GoToNextLevel();  // between frames
    game.Tick(kDt);
    EXPECT_EQ(game.GetCurrentLevelIndex(), 1u);
    // The switch went to 1, and the request level1 made while starting left nothing pending.
    EXPECT_FALSE(game.IsLevelChangePending());
    game.Tick(kDt);
    EXPECT_EQ(game.GetCurrentLevelIndex(), 1u);
    // level2 was never made, even a frame later.
    EXPECT_EQ(levels_->created, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(levels_->resets, 1);
}

TEST_F(GameTest, ARestartLeavesNothingOfTheOldInstance) {
    ml::Resources resources;
    std::vector<Core::Ref<Sprite>> sprites;  // of every instance made
    // The room file gives the level its static collision; the silent clip below gives it a sound
    // source.
    const std::string room = ml::WriteRoomFile(scratch_, 0, 0);
    std::filesystem::create_directories(scratch_ + "/sounds");
    TestSupport::WavSpec wav;
    // Zeroed sample data, so the clip is silent.
    wav.data.assign(4410 * 4, 0);
    std::ofstream(scratch_ + "/sounds/beep.wav", std::ios::binary) << std::string(
        reinterpret_cast<const char*>(TestSupport::WavBytes(wav).data()), TestSupport::WavBytes(wav).size());
    // Runs once per instance: it adds a collision asset, reads the room, builds three boxes with
    // bodies, and loads and plays the clip. A restart runs it again, so sprites grows by three
    // each time.
    levels_->Add("room", [&](uint32_t) -> Level* {
        gt::Shell shell("room");
        game_->AddCollisionAsset(ca::NewBoxActor());
        Layer& main = *shell.layers[0];
        main.ReadInformation_StaticCollision(room);
        for (int i = 0; i < 3; ++i) {
            ml::SpritePlacement placement{"box" + std::to_string(i), {50.0f + 60.0f * i, 50.0f}};
            Core::Ref<Sprite> sprite = ml::BuildSprite(resources, main, placement);
            EXPECT_TRUE(sprite->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0));
            sprites.push_back(sprite);
        }
        Sound::SoundEngine& sound = *game_->GetSoundEngine();
        Sound::SoundFile* beep = sound.LoadStaticSound(scratch_ + "/sounds/beep.wav", 0.0f);
        EXPECT_NE(beep, nullptr);
        sound.PlaySource(sound.Play(beep, false, true));
        return shell.level;
    });
    gt::TestGame& game = Open();
    ASSERT_TRUE(game.GetSoundEngine()->IsInitialized()) << "the null output device";
    const std::size_t idleSources = game.GetSoundEngine()->GetSourceCount();  // the engine's own
    game.Update();
    game.Tick(kDt);
    // Counts only non-null entries of the body list, so emptied slots left by removed bodies are
    // not counted.
    const auto countBodies = [&] {
        const auto& bodies = game.GetPhysicsEngine()->GetRigidBodies();
        return std::count_if(bodies.begin(), bodies.end(), [](const auto& body) { return body.Get() != nullptr; });
    };
    // Counts occupied dynamic slots on every collision layer, from slot 1 up; with the three boxes
    // this gives 3.
    const auto countDynamic = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < game.GetCollisionEngine()->GetLayerCount(); ++i) {
            const Collision2D::CollisionLayer& layer = *game.GetCollisionEngine()->GetLayer(static_cast<uint32_t>(i));
            for (int32_t slot = 1; slot < layer.GetDynamicCount(); ++slot) n += layer.GetDynamicObject(slot) ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(countBodies(), 3);
    ASSERT_EQ(countDynamic(), 3);
    // Playing the clip adds one source to those the engine had when idle.
    ASSERT_EQ(game.GetSoundEngine()->GetSourceCount(), idleSources + 1);
    const int32_t layers = game.GetCollisionEngine()->GetLayerCount();

    // The restart is only a request; the Tick carries it out.
    game.RestartLevel();
    game.Tick(kDt);
    ASSERT_EQ(sprites.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        // Each sprite of the first instance is released and detached from its layer, body and
        // collision object.
        EXPECT_TRUE(sprites[i]->IsReleased());
        EXPECT_EQ(sprites[i]->GetLayer(), nullptr);
        EXPECT_EQ(sprites[i]->GetRigidBody(), nullptr);
        EXPECT_EQ(sprites[i]->GetCollisionObject(), nullptr);
        EXPECT_EQ(sprites[i + 3]->GetID(), sprites[i]->GetID()) << "the id counter restarted";
    }
    EXPECT_EQ(countBodies(), 3) << "the new instance's bodies only";
    EXPECT_EQ(countDynamic(), 3);
    // The new instance ends up with as many collision layers as the old one had.
    EXPECT_EQ(game.GetCollisionEngine()->GetLayerCount(), layers);
    EXPECT_EQ(game.GetCollisionAssetsCount(), 1);
    EXPECT_EQ(game.GetSoundEngine()->GetSourceCount(), 1u) << "every source went; the new instance's plays";
    EXPECT_EQ(game.GetSoundEngine()->GetSoundFileCount(), 1u);

    // Unloading takes effect at once, with no tick: every service is emptied of what the level
    // brought.
    game.UnloadLevel();
    EXPECT_EQ(game.GetCurrentLevel(), nullptr);
    EXPECT_EQ(countBodies(), 0);
    EXPECT_EQ(game.GetCollisionEngine()->GetLayerCount(), 0);
    EXPECT_EQ(game.GetCollisionAssetsCount(), 0);
    EXPECT_EQ(game.GetSoundEngine()->GetSourceCount(), 0u);
    EXPECT_EQ(game.GetSoundEngine()->GetSoundFileCount(), 0u);
    EXPECT_EQ(game.GetSceneGraph()->GetChildCount(), 0);
    // The test's references go after the level does.
    sprites.clear();
}

// A level switch keeps the images both levels show: the new level gets the
// texture the old one had (the file, changed in between, is not decoded
// again), and what only the old level showed is released with it.
TEST_F(GameTest, ASwitchReusesTheTexturesBothLevelsShowAndReleasesTheRest) {
    // A logging level that also holds the textures it loaded, so the test can read their sizes.
    struct ImageLevel : LogLevel {
        using LogLevel::LogLevel;
        std::vector<Core::Ref<Renderer::ITexture>> images;
    };
    const std::string shared = scratch_ + "/shared.png", oldOnly = scratch_ + "/old.png";
    // Two 1 x 1 images, written before the levels load them.
    ASSERT_TRUE(TestSupport::WritePngAtomically(shared, 1, 1, TestSupport::SolidImage(1, 1, {255, 0, 0, 255})));
    ASSERT_TRUE(TestSupport::WritePngAtomically(oldOnly, 1, 1, TestSupport::SolidImage(1, 1, {0, 255, 0, 255})));
    levels_->Add("old", [&](uint32_t) -> Level* {
        auto* level = new ImageLevel(game_->log, "old");
        level->images = {Renderer::LoadTexture(shared, false), Renderer::LoadTexture(oldOnly, false)};
        return level;
    });
    levels_->Add("new", [&](uint32_t) -> Level* {
        auto* level = new ImageLevel(game_->log, "new");
        level->images = {Renderer::LoadTexture(shared, false)};
        return level;
    });
    gt::TestGame& game = Open();
    game.Update();
    ASSERT_NE(Renderer::GetTextureRegistry(), nullptr);
    ASSERT_EQ(dynamic_cast<ImageLevel&>(Current()).images[0]->GetWidth(), 1) << "decoded from the file";
    // The shared file now holds a 2 x 2 image; a width of 1 after the switch shows the new level
    // got the old texture instead of decoding the file again.
    ASSERT_TRUE(TestSupport::WritePngAtomically(shared, 2, 2, TestSupport::SolidImage(2, 2, {0, 0, 255, 255})));

    game.GoToLevel(1);
    // One whole frame carries out the switch and releases what only the old level used.
    gt::StepFrame(game, 1.0f / 60.0f);
    ASSERT_EQ(game.GetCurrentLevel()->GetName(), "new");
    EXPECT_EQ(dynamic_cast<ImageLevel&>(Current()).images[0]->GetWidth(), 1) << "the old level's texture";
    EXPECT_EQ(Renderer::GetTextureRegistry()->byName.count(shared), 1u);
    EXPECT_EQ(Renderer::GetTextureRegistry()->byName.count(oldOnly), 0u) << "released after the switch";
}

TEST_F(GameTest, AKeyHeldAcrossASwitchIsNotPressedUntilItIsReleased) {
    // The engine's key code, as the keyboard reports it; the fake input is driven by the virtual
    // key below.
    constexpr int32_t kSpace = Input::KeySpace;
    constexpr int kVirtualSpace = 32;  // its virtual key
    AddLogLevels(2);
    std::vector<bool> pressed;
    onLevel = [&](LogLevel& level) {
        // Each level update records whether space counts as pressed in that frame.
        level.onUpdate = [&](float) { pressed.push_back(game_->GetKeyboard()->IsPressed(kSpace)); };
    };
    gt::TestGame& game = Open();
    game.Update();
    game.Tick(kDt);  // a new keyboard waits until nothing is held
    input_.Hold(kVirtualSpace);
    game.Tick(kDt);
    game.GoToNextLevel();
    game.Tick(kDt);  // switched, the key still held
    game.Tick(kDt);
    input_.Hold(kVirtualSpace, false);
    game.Tick(kDt);
    input_.Hold(kVirtualSpace);
    game.Tick(kDt);
    // One entry per tick: nothing held (false), held (true), switched while held (false), still
    // held (false), released (false), held again (true).
    EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, false, false, true}));
}

TEST_F(GameTest, OneFrameRunsItsStepsInOrder) {
    ASSERT_TRUE(TestSupport::WriteDefaultGuiAssets());
    AddLogLevels(2);
    // The room whose floor the falling body meets during the frame.
    const std::string room = ml::WriteRoomFile(scratch_, 1, 0);
    ml::Resources resources;
    std::vector<Core::Ref<GameObject>> objects;
    ft::FakeNetwork network;
    onLevel = [&](LogLevel& level) {
        if (level.GetName() != "level1") return;
        // The level gets a view and one layer at z 0.
        gt::Shell shell(&level, {0.0f});
        // The view leaves the display's top row: the screen clear covers it.
        shell.viewport->Set(0, 0, 800, 599);
        Layer& main = *shell.layers[0];
        main.ReadInformation_StaticCollision(room);
        game_->AddCollisionAsset(ca::NewBoxActor());
        // Kept in objects so the test holds it for the whole frame.
        Core::Ref<GameObject> logger = new LogObject(game_->log);
        main.AddGameObject(logger.Get());
        objects.push_back(logger);
        // A body that falls through the floor of the room during the frame.
        Core::Ref<Sprite> faller = ml::BuildSprite(resources, main, {"faller", {150.0f, 1.0f}});
        faller->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0);
        faller->SetVelocity({0.0f, -120.0f});
        faller->AddForce(new LogForce(game_->log));
        objects.push_back(faller);
        // The form joins the HUD when level1 starts, so its update shows in the same frame.
        level.onStart = [&] { GUI::HUD::GetInstance()->AddForm(new LogForm(game_->log)); };
    };
    gt::TestGame& game = Open();
    // The fake network records the frame's network calls in its own log.
    game.SetNetworkPort(&network);
    // Logs a second entry when the falling body is in collision, which shows the collision results
    // are ready by this step; objects[1] exists only once level1 was made.
    game.postCollision = [&](float) {
        if (objects.size() > 1 && objects[1]->ObjectInCollision()) game.log.push_back("collision results");
    };
    // Logs each contact and returns true.
    game.contactProperties = [&](GameObject*, GameObject*, float*, float*) {
        game.log.push_back("contact");
        return true;
    };
    // The fake's log is cleared before the first update and again before the frame that is
    // checked.
    network.log.clear();
    game.Update();
    game.Tick(kDt);
    // The request made here is carried out at the start of the logged frame.
    game.GoToNextLevel();
    renderer_.logging = true;
    renderer_.ClearLog();
    const std::size_t before = game.log.size();
    network.log.clear();
    game.Tick(kDt);
    // The fake is local to the test, so the game is detached from it before it goes.
    game.SetNetworkPort(nullptr);

    std::vector<std::string> frame;
    for (const std::string& entry : Since(game.log, before)) {
        if (frame.empty() || frame.back() != entry) frame.push_back(entry);  // repeated calls once
    }
    const std::vector<std::string> steps = {
        "level0 end",
        "level1 start",  //  5. switch
        "mouse",
        "keyboard",    //  6., 7.
        "hud update",  //  9.
        "pre-level",   // 11.
        "level1 update",
        "object start",        // 12. the level's hook, then its layers
        "object update",       //     (the first update starts the object)
        "object pre-update",   // 13.
        "object post-update",  // 14.
        "physics update",      // 15.
        "post-collision",      // 17.
        "collision results",   //     the results of 16.
        "contact",             // 18. the contact callback
    };
    EXPECT_EQ(frame, steps);
    EXPECT_EQ(network.log, (std::vector<std::string>{"remote keyboards", "network update"}));  // 19., 20.

    // 24. the screen cleared, 25. the viewport cleared and the level drawn
    // through the camera, 26. the HUD drawn over it on the whole display.
    const auto at = [&](const std::string& call) {
        return std::find(renderer_.calls.begin(), renderer_.calls.end(), call) - renderer_.calls.begin();
    };
    EXPECT_LT(at("ClearColorBuffer"), at("ClearBuffers"));
    ASSERT_GE(renderer_.draws.size(), 2u);
    // The screen-space projection over the 800 x 600 display; a draw with exactly this matrix was
    // made on the whole display, not through the camera.
    Math::Matrix4x4 ortho;
    Math::Matrix4x4::MakeOrtho2D(ortho, 0.0f, 800.0f, 0.0f, 600.0f);
    const auto onScreen = [&](const rt::DrawRecord& draw) {
        return std::equal(std::begin(ortho.m), std::end(ortho.m), std::begin(draw.projection.m));
    };
    EXPECT_FALSE(onScreen(renderer_.draws.front())) << "the level is drawn through the camera first";
    EXPECT_TRUE(onScreen(renderer_.draws.back())) << "the HUD comes last";

    // Without the level's flag the screen is not cleared with its colour.
    game.GetCurrentLevel()->SetClearBackBuffer(false);
    renderer_.ClearLog();
    game.Tick(kDt);
    EXPECT_EQ(renderer_.Count("ClearColorBuffer"), 0);
    EXPECT_EQ(renderer_.Count("ClearBuffers"), 1) << "the viewport still clears its rectangle";
}

namespace {

// A leaf that keeps the depth its world matrix gives the origin at each
// scene graph update.
class DepthProbe : public Engine::Node {
public:
    // The base update runs first so the world matrix is current; the origin is then transformed
    // and its z kept.
    void Update(float dt) override {
        Engine::Node::Update(dt);
        Math::Vector3D origin;
        Math::Matrix4x4::TransformPoint(origin, GetWorldMatrix(), Math::Vector3D(0.0f, 0.0f, 0.0f));
        depth = origin.z;
    }
    // -1 until the first scene graph update.
    float depth = -1.0f;
};

// Shows the object's node.
struct NodeObject : GameObject {
    using GameObject::GetNode;
};

}  // namespace

// The level's screen clear runs only where it can show: a view that clears
// the whole display (a viewport with a camera over all of it) clears it
// anyway, and one clear of the surface a frame is enough.
TEST_F(GameTest, TheScreenIsClearedOnlyWhenNoViewClearsTheWholeDisplay) {
    struct Row {
        const char* why;
        int32_t x, y, width, height;
        bool camera;
        int screenClears, viewClears;
    };
    // For example, a 0, 0, 800, 599 view misses the display's top row, so the screen is cleared
    // once; a viewport without a camera clears nothing itself, so the screen clear runs.
    const Row rows[] = {
        {"the view covers the 800 x 600 display", 0, 0, 800, 600, true, 0, 1},
        {"a view larger than the display covers it too", -10, -10, 820, 620, true, 0, 1},
        {"the view leaves the top row", 0, 0, 800, 599, true, 1, 1},
        {"the view leaves the left column", 1, 0, 799, 600, true, 1, 1},
        {"a viewport without a camera draws and clears nothing", 0, 0, 800, 600, false, 1, 0},
    };
    AddLogLevels(1);
    // The shell is kept alive beyond the factory, so each row can change its viewport and camera
    // between frames.
    gt::Shell* shell = nullptr;
    std::unique_ptr<gt::Shell> built;
    onLevel = [&](LogLevel& level) {
        // Made on the one level the factory creates, with one layer at z 0.
        built = std::make_unique<gt::Shell>(&level, std::vector<float>{0.0f});
        shell = built.get();
    };
    gt::TestGame& game = Open();
    game.Update();
    ASSERT_NE(shell, nullptr);
    renderer_.logging = true;
    for (const Row& row : rows) {
        shell->viewport->Set(row.x, row.y, row.width, row.height);
        // Each row sets the camera or takes it away again.
        shell->viewport->SetCamera(row.camera ? shell->camera : nullptr);
        renderer_.ClearLog();
        game.Tick(kDt);
        EXPECT_EQ(renderer_.Count("ClearColorBuffer"), row.screenClears) << row.why;
        EXPECT_EQ(renderer_.Count("ClearBuffers"), row.viewClears) << row.why;
    }
}

TEST_F(GameTest, TheTransformPassRunsAfterTheNetworkUpdateAndBeforeTheSceneGraph) {
    // The z order is stored only (as a replica's sync record stores its
    // centre and scale): the frame's transform pass (22.) takes what the
    // network update (20.) left to the node before the scene graph's update
    // (23.) makes the world matrices that are drawn.
    Core::Ref<NodeObject> object = new NodeObject();
    // The probe hangs under the object's node, so its world matrix follows the object's z order.
    Core::Ref<DepthProbe> probe = new DepthProbe();
    object->GetNode()->AddChild(probe.Get());
    levels_->Add("level0", [&](uint32_t) -> Level* {
        gt::Shell shell("level0", {0.0f});
        shell.layers[0]->AddGameObject(object.Get());
        return shell.level;
    });
    ft::FakeNetwork network;
    gt::TestGame& game = Open();
    game.SetNetworkPort(&network);
    game.Update();
    game.Tick(kDt);
    // With no z order set, the origin is drawn at depth 0.
    EXPECT_EQ(probe->depth, 0.0f);
    // The z order is set during the network update; the probe sees it in the same frame.
    network.onUpdate = [&](float) { object->SetZOrder(7.0f); };
    game.Tick(kDt);
    EXPECT_EQ(probe->depth, 7.0f) << "the frame draws the z order the network update set";
    game.SetNetworkPort(nullptr);
}

TEST_F(GameTest, OnlyClientsAskForTheHostsObjectsAfterASwitch) {
    const struct {
        const char* what;
        bool networkGame;
        bool server;
        std::vector<std::string> switchCalls;
    } cases[] = {
        {"no session", false, false, {}},
        {"host", true, true, {"clear templates"}},
        {"client", true, false, {"clear templates", "object list request"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        levels_ = new gt::LevelList();
        AddLogLevels(2);
        ft::FakeNetwork network;
        network.networkGame = c.networkGame;
        network.server = c.server;
        gt::TestGame& game = Open();
        game.SetNetworkPort(&network);
        game.Update();
        game.Tick(kDt);
        // Each frame makes the same two network calls, in this order, in every case.
        EXPECT_EQ(network.log, (std::vector<std::string>{"remote keyboards", "network update"}));
        network.log.clear();
        game.GoToNextLevel();
        game.Tick(kDt);
        std::vector<std::string> expected = c.switchCalls;
        expected.insert(expected.end(), {"remote keyboards", "network update"});
        EXPECT_EQ(network.log, expected);
        network.log.clear();
        game.Shutdown();
        // Shutdown reaches the network in every case, with a session or without.
        EXPECT_EQ(network.log, (std::vector<std::string>{"network shutdown"}));
        input_.log = nullptr;
        game_.Reset();
    }
}

TEST_F(GameTest, SettingsAndTheirBounds) {
    AddLogLevels(3);
    // Starting index 3 with three levels (0 to 2) falls back to 0.
    gt::TestGame& game = Open(3);
    EXPECT_EQ(game.GetStartingLevelIndex(), 0u) << "an index the factory does not have";
    EXPECT_EQ(game.GetCurrentLevelIndex(), 0u);
    EXPECT_EQ(game.GetResolutionWidth(), 800);
    EXPECT_EQ(game.GetResolutionHeight(), 600);
    ASSERT_TRUE(game.GetSoundEngine()->IsInitialized());
    const struct {
        float set;
        float kept;
    } volumes[] = {{12.5f, 10.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {std::nanf(""), 0.0f}, {10.0f, 10.0f}};
    for (const auto& v : volumes) {
        game.SetMasterVolume(v.set);
        EXPECT_EQ(game.GetMasterVolume(), v.kept) << v.set;
    }
    EXPECT_EQ(game.GetExecutableNameNoExtension(), game.GetExecutableName()) << "no \".exe\" to drop";
    game.SetTitle("Ambleroot test");
    EXPECT_EQ(game.GetTitle(), "Ambleroot test");
    EXPECT_EQ(game.GetCollisionAsset(0), nullptr);
    Collision2D::CollisionActor* actor = ca::NewBoxActor();
    game.AddCollisionAsset(actor);
    EXPECT_EQ(game.GetCollisionAsset(0), actor);
    // Indices outside the assets added, below 0 or past the last, give null.
    EXPECT_EQ(game.GetCollisionAsset(-1), nullptr);
    EXPECT_EQ(game.GetCollisionAsset(1), nullptr);
    // While it lives, the game is both the services and the game these globals return.
    EXPECT_EQ(GetServices(), &game);
    EXPECT_EQ(GetGame(), &game);
}

TEST_F(GameTest, AFactoryWithoutALevelLeavesTheFramesRunningOnNone) {
    // No level was added, so the factory has none.
    gt::TestGame& game = Open();
    game.holdClock = true;  // the updates measure 0 ms: only the ticks below run
    game.Update();
    game.Update();
    game.Tick(kDt);
    game.GoToFirstLevel();
    game.Tick(kDt);
    EXPECT_EQ(game.GetCurrentLevel(), nullptr);
    EXPECT_TRUE(levels_->created.empty()) << "the factory is asked only for levels it has";
    EXPECT_EQ(std::count(game.log.begin(), game.log.end(), "game start"), 1);
    // pre-level ran once in each of the two ticked frames, even with no level.
    EXPECT_EQ(std::count(game.log.begin(), game.log.end(), "pre-level"), 2);
}

TEST_F(GameTest, ShutdownEndsTheLevelThenTheGameAndLetsGoOfEverything) {
    AddLogLevels(1);
    Core::Ref<GameObject> object;
    Core::Ref<Layer> layer;
    onLevel = [&](LogLevel& level) {
        // One layer, holding an object with a dynamic collision and a body, so shutdown has
        // something to release in each engine.
        gt::Shell shell(&level, {0.0f});
        layer = shell.layers[0];
        object = new LogObject(game_->log);
        object->AddCollision(new Collision2D::DynamicObject(), layer->GetCollisionLayerIndex());
        object->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Vector2D()), 0);
        layer->AddGameObject(object.Get());
    };
    gt::TestGame& game = Open();
    game.Update();
    game.Tick(kDt);
    const std::size_t before = game.log.size();
    game.Shutdown();
    // The object ends first, then its level, then the game.
    EXPECT_EQ(Since(game.log, before), (std::vector<std::string>{"object end", "level0 end", "game end"}));
    EXPECT_TRUE(object->IsReleased());
    EXPECT_EQ(game.GetCurrentLevel(), nullptr);
    EXPECT_EQ(game.GetCollisionEngine(), nullptr);
    EXPECT_EQ(game.GetPhysicsEngine(), nullptr);
    EXPECT_EQ(game.GetSoundEngine(), nullptr);
    EXPECT_EQ(game.GetHUD(), nullptr);
    game.Shutdown();  // once
    input_.log = nullptr;
    game_.Reset();
    // Once the game is gone, both globals return null.
    EXPECT_EQ(GetServices(), nullptr);
    EXPECT_EQ(GetGame(), nullptr);
    // What the test still holds goes after the game without reaching it.
    object.Reset();
    layer.Reset();
}

TEST_F(GameTest, ABodyPushedAgainstAWallStaysOutThroughTheContactCallback) {
    // The mini level: two layers (z 0 and 10), six sprites on the box actor,
    // the room's walls; the runner rides a body pushed toward the right
    // wall, and the game's own contact callback keeps it out.
    ml::Resources resources;
    const std::string room = ml::WriteRoomFile(scratch_, 0, 0);
    Core::Ref<Sprite> runner;
    std::vector<Core::Ref<Sprite>> others;
    levels_->Add("mini", [&](uint32_t) -> Level* {
        // Two layers, at z 0 and 10, with a 200 x 150 view.
        gt::Shell shell("mini", {0.0f, 10.0f}, 200.0f, 150.0f);
        game_->AddCollisionAsset(ca::NewBoxActor());
        Layer& main = *shell.layers[0];
        Layer& above = *shell.layers[1];
        main.ReadInformation_StaticCollision(room);
        runner = ml::BuildSprite(resources, main, {"runner", {300, 100}});
        for (const ml::SpritePlacement& p :
             {ml::SpritePlacement{"faller", {290, 260}}, {"rock", {50, 50}}, {"tree", {150, 150}}}) {
            others.push_back(ml::BuildSprite(resources, main, p));
        }
        for (const ml::SpritePlacement& p :
             {ml::SpritePlacement{"bird", {390, 100}, 1.0f}, {"cloud", {10, 10}, 1.0f}}) {
            others.push_back(ml::BuildSprite(resources, above, p));
        }
        EXPECT_TRUE(runner->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0));
        // The runner starts at 3 units a frame toward the right wall, with a constant force of 600
        // pushing the same way.
        EXPECT_TRUE(runner->SetVelocity({3.0f / kDt, 0.0f}));
        EXPECT_TRUE(runner->AddForce(new Physics2D::ConstantForce({}, {600.0f, 0.0f}, 0.0f, 0)));
        return shell.level;
    });
    gt::TestGame& game = Open();
    int wallContacts = 0;
    // Only the runner meets anything, and only the walls, where the game passes restitution 0.3
    // and friction 0.5 in.
    game.contactProperties = [&](GameObject* a, GameObject* b, float* restitution, float* friction) {
        EXPECT_EQ(a, runner.Get());
        EXPECT_EQ(b, nullptr) << "only the walls are met";
        EXPECT_EQ(*restitution, 0.3f);
        EXPECT_EQ(*friction, 0.5f);
        ++wallContacts;
        return true;
    };
    game.Update();
    float deepest = 0.0f;
    // 120 frames, two seconds, record the deepest reach of the runner's right edge, taken as x +
    // 20, past the room's width.
    for (int frame = 0; frame < 120; ++frame) {
        game.Tick(kDt);
        deepest = std::max(deepest, runner->GetPositionX() + 20.0f - ml::kRoomWidth);
    }
    EXPECT_GT(wallContacts, 20);
    EXPECT_LE(deepest, 0.5f) << "penetration stays within tolerance";
    EXPECT_GE(runner->GetPositionX() + 20.0f, ml::kRoomWidth - 1.0f) << "pressed against the wall";
    // The runner and three sprites are on the lower layer, and the two sprites placed on the layer
    // above are there.
    EXPECT_EQ(game.GetCurrentLevel()->GetLayer(0)->GetGameObjectsCount(), 4);
    EXPECT_EQ(game.GetCurrentLevel()->GetLayer(1)->GetGameObjectsCount(), 2);
    game.Shutdown();
    runner.Reset();
    others.clear();
}

TEST_F(GameTest, TheHigherLayerCoversTheLowerOneOnScreen) {
    // Drawn through the window's OpenGL renderer: the layer of index 0 lies
    // above (z 1) the layer of index 1 (z 0), so the order of the layers in
    // the level does not decide what covers what.
    const std::vector<uint8_t> red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    std::vector<uint8_t> redImage, greenImage;
    // 32 x 32 pixels in four bytes each, all of one colour.
    for (int i = 0; i < 32 * 32; ++i) {
        redImage.insert(redImage.end(), red.begin(), red.end());
        greenImage.insert(greenImage.end(), green.begin(), green.end());
    }
    ASSERT_TRUE(TestSupport::WritePng(scratch_ + "/red.png", 32, 32, redImage));
    ASSERT_TRUE(TestSupport::WritePng(scratch_ + "/green.png", 32, 32, greenImage));
    std::vector<Core::Ref<Sprite>> sprites;
    levels_->Add("colours", [&](uint32_t) -> Level* {
        // Layer index 0 is at z 1 and index 1 at z 0.
        gt::Shell shell("colours", {1.0f, 0.0f});
        const auto place = [&](const std::string& image, Layer& layer, float x) {
            Core::Ref<SpriteAnimation> animation = new SpriteAnimation(scratch_ + "/" + image, 1, 1, {1.0f});
            Core::Ref<Sprite> sprite = new Sprite({animation.Get()});
            sprite->SetPosition({x, 300.0f});
            layer.AddGameObject(sprite.Get());
            sprites.push_back(sprite);
        };
        place("green.png", *shell.layers[1], 420.0f);  // x 404 to 436, below
        place("red.png", *shell.layers[0], 400.0f);    // x 384 to 416, above
        return shell.level;
    });
    input_.clientWidth = 800;
    input_.clientHeight = 600;
    // No recording renderer is passed, so the window's own renderer draws and the back buffer can
    // be read.
    game_ = new gt::TestGame(levels_.Get(), nullptr);
    game_->Update();
    game_->Tick(kDt);
    const struct {
        int x, y;
        rt::Rgba colour;
        const char* what;
    } pixels[] = {
        {410, 300, rt::Rgb(255, 0, 0), "both: the higher layer's"},
        {390, 300, rt::Rgb(255, 0, 0), "the higher layer only"},
        {430, 300, rt::Rgb(0, 255, 0), "the lower layer only"},
        {100, 100, rt::Rgb(0, 0, 0), "neither: the viewport's clear colour"},
    };
    for (const auto& p : pixels) EXPECT_EQ(rt::BackPixel(p.x, p.y), p.colour) << p.what;
    game_->Shutdown();
    sprites.clear();
}
