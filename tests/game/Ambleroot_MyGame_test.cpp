// MyGame on its own level factory (scene drawn into a recording renderer,
// display switches recorded): what construction and the game start set, the
// title and master volume of every frame, the gameplay test, the debug keys
// and debug output, the one-shot sounds and the music, the debug form, the
// frame-rate text, and a camera made by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Ambleroot_DebugForm_FORM.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_class_FPSText.h"
#include "Ambleroot_class_camera.h"
#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Core_String.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Gui_HUD.h"
#include "HangBound.h"
#include "Internal_Keyboard.h"
#include "Internal_TextureOGL.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Sound.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_TileMap.h"
#include "PAL_Image.h"
#include "PAL_Path.h"
#include "Physics_Engine.h"
#include "Scratch.h"
#include "TestFiles.h"

namespace {

using gt::kFrame;

// The levels by their names in the level list.
const uint32_t kTitle = gt::LevelNamed(Ambleroot::kTitleLevel);
const uint32_t kFinalS1 = gt::LevelNamed(Ambleroot::kFirstStageLevel);
const uint32_t kEnding = gt::LevelNamed(Ambleroot::kEndingLevel);

class MyGameTest : public ::testing::Test {
protected:
    void Start(uint32_t level) { game = gt::MakeMyGame(&renderer, level); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) gt::StepFrame(*game, kFrame);
    }
    // A frame with the engine keys held (the keyboard must be past its wait:
    // a frame without keys did that), and one with every key released.
    void Press(const std::vector<int32_t>& keys) {
        for (int32_t key : keys) input.Hold(Input::KeyToVirtualKey[key]);
        Step();
    }
    void Release() {
        input.ReleaseAll();
        Step();
    }
    Orvane::Layer* Layer(int32_t index) const { return game->GetCurrentLevel()->GetLayer(index); }
    template <class T>
    T* Named(int32_t layer, const std::string& name) const {
        std::vector<Orvane::GameObject*> found;
        Layer(layer)->GetGameObjectsByName(name, found);
        return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
    }
    DebugForm* Form() const { return dynamic_cast<DebugForm*>(game->GetHUD()->FindForm("theDebug")); }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Core::Ref<gt::TestMyGame> game;
};

TEST_F(MyGameTest, ConstructionAndStartSetTheEngineUpAndEveryFrameSetsTitleAndVolume) {
    Start(kFinalS1);
    // Construction.
    EXPECT_EQ(game->GetTargetFPS(), 60.0);
    EXPECT_TRUE(game->IsFrameLimiterEnabled());
    EXPECT_FLOAT_EQ(game->GetMasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(game->GetPhysicsEngine()->GetScale(), 15.0f);
    EXPECT_EQ(game->GetPhysicsEngine()->GetAccuracy(), 150u);
    EXPECT_EQ(game->GetTitle(), "Ambleroot");
    EXPECT_EQ(game->GetIcon(), game->GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
    EXPECT_TRUE(game->displayRequests.empty());

    // Frame 1 makes and starts the level and runs no tick.
    game->SetVolume(0.9f);
    Step();
    EXPECT_FALSE(game->GetHUD()->IsCursorVisible());
    EXPECT_EQ(game->displayRequests, std::vector<bool>{true});
    EXPECT_EQ(game->GetTitle(), "Ambleroot");
    EXPECT_FLOAT_EQ(game->GetMasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(game->GetVolume(), 0.5f);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsGameWon());
    EXPECT_FALSE(game->IsDebugMode());

    // From frame 2: the title and the game's volume, every frame.
    for (float volume : {0.5f, 0.8f, 0.0f}) {
        game->SetVolume(volume);
        Step();
        EXPECT_EQ(game->GetTitle(), "Amble Root!");
        EXPECT_FLOAT_EQ(game->GetMasterVolume(), volume);
    }
}

TEST_F(MyGameTest, GameplayIsActiveOnlyWithoutPendingChangeAndWithoutPause) {
    Start(kFinalS1);
    Step(2);  // the camera registers in frame 2
    ASSERT_NE(game->GetRegisteredCamera(), nullptr);
    struct Row {
        bool pending, paused, active;
    };
    for (const Row& row :
         {Row{false, false, true}, Row{false, true, false}, Row{true, false, false}, Row{true, true, false}}) {
        game->ClearFadeChangePending();
        game->SetPaused(row.paused);
        if (row.pending) {
            ASSERT_TRUE(game->RequestLevelChange("finalS2a"));
        }
        EXPECT_EQ(game->IsFadeChangePending(), row.pending);
        EXPECT_EQ(game->IsGameplayActive(), row.active) << row.pending << row.paused;
    }
}

TEST_F(MyGameTest, DebugKeysActOnlyInDebugModeAndTheFirstFoundWins) {
    Start(kFinalS1);
    Step(3);  // frame 2 took the keyboard out of its wait
    GUI::HUD* hud = game->GetHUD();
    ASSERT_NE(Form(), nullptr);

    // Outside debug mode no key acts and the title stays.
    Press({Input::KeyDelete});
    EXPECT_FALSE(game->IsLevelChangePending());
    EXPECT_EQ(game->GetTitle(), "Amble Root!");
    Release();

    game->SetDebugMode(true);
    Step();
    EXPECT_EQ(game->GetTitle(), "Debug Mode: " + Core::DoubleToString(game->GetFPS()));

    // Home shows the form and the HUD cursor, and hides both again.
    Press({Input::KeyHome});
    EXPECT_TRUE(Form()->GetVisible());
    EXPECT_TRUE(hud->IsCursorVisible());
    Release();
    Press({Input::KeyHome});
    EXPECT_FALSE(Form()->GetVisible());
    EXPECT_FALSE(hud->IsCursorVisible());
    Release();

    // Insert switches the display (full since the game start).
    Press({Input::KeyInsert});
    EXPECT_EQ(game->displayRequests, (std::vector<bool>{true, false}));
    Release();

    // Tab with Delete: Tab comes first and leaves debug mode, hiding the
    // form and the cursor; Delete is not seen.
    Form()->SetVisible(true);
    hud->ShowCursor(true);
    Press({Input::KeyTab, Input::KeyDelete});
    EXPECT_FALSE(game->IsDebugMode());
    EXPECT_FALSE(Form()->GetVisible());
    EXPECT_FALSE(hud->IsCursorVisible());
    EXPECT_FALSE(game->IsLevelChangePending());
    Release();

    // P asks for the next stage with a fade; without a fade screen the
    // screen is black at once and the same hook hands the level over.
    game->SetDebugMode(true);
    Press({Input::KeyP});
    EXPECT_FALSE(game->IsFadeChangePending());
    EXPECT_TRUE(game->IsLevelChangePending());
    EXPECT_EQ(game->GetRequestedLevelIndex(), kFinalS1 + 1);
    Release();  // the switch
    ASSERT_EQ(game->GetCurrentLevelIndex(), kFinalS1 + 1);

    // O asks for the previous level, Delete for the current one again.
    Press({Input::KeyO});
    EXPECT_TRUE(game->IsLevelChangePending());
    EXPECT_EQ(game->GetRequestedLevelIndex(), kFinalS1);
    Release();
    ASSERT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    const int32_t level = game->GetCurrentLevel()->GetHandle();
    Press({Input::KeyDelete});
    EXPECT_TRUE(game->IsLevelChangePending());
    EXPECT_EQ(game->GetRequestedLevelIndex(), kFinalS1);
    Release();  // the restart
    EXPECT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    EXPECT_NE(game->GetCurrentLevel()->GetHandle(), level);
}

TEST_F(MyGameTest, DebugOutputReachesTheDebugFormOnlyInDebugMode) {
    Start(kFinalS1);
    Step(2);
    ASSERT_NE(Form(), nullptr);
    game->DebugPrint("hidden");
    EXPECT_EQ(Form()->GetTextBox()->GetText(), "");
    game->SetDebugMode(true);
    game->DebugPrint("tile 17");
    game->DebugPrintString(std::string("code 105"));
    EXPECT_EQ(Form()->GetTextBox()->GetText(), "tile 17\ncode 105\n");
}

TEST_F(MyGameTest, PlaySoundMakesAShortLivedSoundAndPlayMusicALoopingOneInLayerOne) {
    // Before any level nothing is made.
    Start(kFinalS1);
    game->PlaySound("Pickup_Coins05.wav");
    EXPECT_EQ(game->PlayMusic("title.ogg"), nullptr);

    Step(2);
    game->PlaySound("Pickup_Coins05.wav");
    auto* sound = Named<Orvane::Sound>(1, "sound1");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(Layer(1)->GetName(), "Background");
    EXPECT_EQ(sound->GetFileName(), game->GetDirectory() + "\\Resources\\Sounds\\Pickup_Coins05.wav");
    EXPECT_FLOAT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetPitch(), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetIntensity(), 1.0f);
    EXPECT_FALSE(sound->GetLooping());
    EXPECT_EQ(sound->GetPositioningMode(), Orvane::Sound::kListenerRelative);
    EXPECT_FLOAT_EQ(sound->GetLifeTime(), 1.5f);
    EXPECT_EQ(sound->GetPosition(), Math::Vector2D(0.0f, 0.0f));

    Orvane::Sound* music = game->PlayMusic("castle_edit.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetName(), "music1");
    EXPECT_EQ(music->GetLayer(), Layer(1));
    EXPECT_TRUE(music->GetLooping());
    EXPECT_FLOAT_EQ(music->GetIntensity(), 10.0f);
    EXPECT_FLOAT_EQ(music->GetLifeTime(), 0.0f);

    // The sound ages from its first tick (the frame after it was added) and
    // is destroyed in the first tick its age passes 1.5 s.
    float age = 0.0f;
    int frames = 0;
    const Core::Ref<Orvane::Sound> held = sound;
    while (age <= 1.5f) {
        EXPECT_NE(Named<Orvane::Sound>(1, "sound1"), nullptr) << frames;
        Step();
        age += kFrame;
        ++frames;
    }
    EXPECT_EQ(Named<Orvane::Sound>(1, "sound1"), nullptr) << frames;
    EXPECT_TRUE(held->IsDestroyRequested());
    // The music stays until the level goes.
    EXPECT_EQ(music->GetLayer(), Layer(1));
    EXPECT_TRUE(music->IsAlive());
}

TEST_F(MyGameTest, AStageWithoutLayerOneGetsNoSound) {
    // A level of one layer: PlaySound and PlayMusic make nothing.
    Core::Ref<gt::LevelList> levels = new gt::LevelList();
    levels->Add("bare", [](uint32_t) {
        auto* level = new Orvane::Level();
        level->AddLayer(new Orvane::Layer(0.0f));
        return level;
    });
    game = new gt::TestMyGame(levels.Get(), &renderer, 0);
    Step(2);
    game->PlaySound("Pickup_Coins05.wav");
    EXPECT_EQ(game->PlayMusic("title.ogg"), nullptr);
    std::vector<Orvane::GameObject*> held;
    game->GetCurrentLevel()->GetLayer(0)->GetHeldGameObjects(held);
    EXPECT_TRUE(held.empty());
}

TEST_F(MyGameTest, AFreshLevelsDebugFormIsHiddenAndEmptyAndAppendsLines) {
    Start(kFinalS1);
    Step();
    DebugForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->GetClassName(), std::string("DebugForm"));
    ASSERT_NE(form->GetTextBox(), nullptr);
    EXPECT_EQ(form->GetTextBox()->GetName(), "debugText");
    EXPECT_EQ(form->GetTextBox()->GetText(), "");
    EXPECT_FALSE(form->GetTextBox()->GetOwnEnabled());
    EXPECT_EQ(form->GetControlSize(), Math::Vector2D(316.0f, 340.0f));
    form->AppendText("a");
    form->AppendTextString("b");
    EXPECT_EQ(form->GetTextBox()->GetText(), "a\nb\n");
}

TEST_F(MyGameTest, ADebugFormTheHUDRecreatesFromSavedDataHasNoTextBoxAndAppendsNothing) {
    Start(kFinalS1);
    Step();
    GUI::HUD* hud = game->GetHUD();
    Core::MemoryFile state;
    hud->Save(state);
    hud->Clear();
    Core::MemoryFile in(state.GetData(), state.GetSize());
    hud->Load(in);
    ASSERT_FALSE(in.HasFailed());
    DebugForm* loaded = Form();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTextBox(), nullptr);
    loaded->AppendText("line");
    loaded->AppendTextString("line");
    // The saved text box is the form's child again, untouched.
    bool textBox = false;
    for (int32_t i = 0; i < loaded->GetControlsCount(); ++i) textBox |= loaded->GetControl(i)->GetName() == "debugText";
    EXPECT_TRUE(textBox);
}

// ---------------------------------------------------------------- the title's pictures, decoded ahead

// True once `done` holds, false only for a hang.
template <class Done>
bool Eventually(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> HostPaths(const std::vector<Ambleroot::LevelImage>& images) {
    std::vector<std::string> paths;
    for (const Ambleroot::LevelImage& image : images) paths.push_back(PAL::ToHostPath(image.file));
    return paths;
}

// While a level runs, the pictures (its content's sheets and banks) of the
// level the player meets next are decoded on a thread of the game's own
// into the kept images, once: a splash screen's and the ending's next is
// the title (until the title was built), the title's the first stage, a
// stage's the level after it in the level list.
TEST_F(MyGameTest, TheNextLevelsPicturesAreDecodedAheadOnAThreadOfTheGamesOwn) {
    const struct {
        uint32_t level, next;
    } rows[] = {{gt::LevelNamed("SplashScreen_Kelvaro"), kTitle},
                {gt::LevelNamed("SplashScreen_Orvane"), kTitle},
                {kTitle, kFinalS1},
                {kFinalS1, kFinalS1 + 1},
                {kEnding - 1, kEnding},
                {kEnding, kTitle}};
    for (const auto& row : rows) {
        SCOPED_TRACE(MyLevelFactory::GetLevelName(static_cast<int32_t>(row.level)));
        PAL::ForgetDecodedImages();
        std::mutex mutex;
        std::vector<std::string> seen;
        std::vector<std::thread::id> threads;
        PAL::ImagePreload::SetObserver([&](const std::string& path) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(path);
            threads.push_back(std::this_thread::get_id());
        });
        Start(row.level);
        Step(2);  // frame 1 builds the level, frame 2 is its first update
        const std::vector<std::string> next = HostPaths(Ambleroot::ListLevelImages(static_cast<int32_t>(row.next)));
        ASSERT_FALSE(next.empty());
        EXPECT_TRUE(Eventually([&] {
            return std::all_of(next.begin(), next.end(), [](const std::string& f) { return PAL::IsImageKept(f); });
        }));
        Step(30);
        game.Reset();
        PAL::ImagePreload::SetObserver(nullptr);
        EXPECT_EQ(seen, next) << "every picture of the next level, once";
        for (std::thread::id thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
    }
}

// While the title shows, the first stage's textures are made ahead: their
// levels on the game's thread, then loaded a few each frame and held. The
// switch into the stage loads none (each is the texture made ahead, none is
// left prepared), and its chunks, whose tile banks are one picture in as
// many files, draw from one texture object.
TEST_F(MyGameTest, TheFirstStagesTexturesAreMadeWhileTheTitleShowsAndTheSwitchLoadsNone) {
    Ambleroot::InstallLevelContent();  // the builders go back to the defaults with the fixture
    PAL::ForgetDecodedImages();
    Start(kTitle);
    Step(2);
    ASSERT_TRUE(Eventually([&] {
        Step();
        return !game->IsLoadingAhead();
    }));
    Renderer::TextureLimits limits;
    ASSERT_TRUE(Renderer::ReadTextureLimits(limits));
    const std::vector<Ambleroot::LevelImage> images = Ambleroot::ListLevelImages(static_cast<int32_t>(kFinalS1));
    std::vector<const Renderer::ITexture*> ahead;
    for (const Ambleroot::LevelImage& image : images) {
        EXPECT_TRUE(Renderer::IsTextureLoaded(image.file)) << image.file;
        EXPECT_FALSE(
            Renderer::IsTexturePrepared(PAL::LoadSharedImageFile(PAL::ToHostPath(image.file)), image.mipmaps, limits))
            << image.file << ": taken by its texture";
        ahead.push_back(Renderer::LoadTexture(image.file, image.mipmaps).Get());
    }

    game->GoToLevel(kFinalS1);
    Step(2);
    ASSERT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    for (std::size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(Renderer::LoadTexture(images[i].file, images[i].mipmaps).Get(), ahead[i]) << images[i].file;
    std::set<uint32_t> bankObjects;
    std::vector<Orvane::GameObject*> objects;
    game->GetCurrentLevel()->GetGameObjects(objects);
    int chunks = 0;
    for (Orvane::GameObject* object : objects) {
        auto* map = dynamic_cast<Orvane::TileMap*>(object);
        if (!map || !map->GetEngineMap() || object->GetName().rfind("tileMap", 0) != 0) continue;
        ++chunks;
        bankObjects.insert(map->GetEngineMap()->GetTileBank()->GetTexture()->GetGLName());
    }
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(bankObjects.size(), 1u) << "one texture object for the chunks' one picture";
    EXPECT_NE(*bankObjects.begin(), 0u);
}

// A start that goes on at once: the first stage's switch comes while the
// game's thread is still at the stage's first picture. The stage is built
// whole all the same (its loads decode what the thread has not), the thread
// is let go, and the stage's own batch (the next stage's) starts after it.
TEST_F(MyGameTest, AStartThatGoesOnAtOnceBuildsTheStageWhileTheThreadIsAtItsPictures) {
    Ambleroot::InstallLevelContent();
    PAL::ForgetDecodedImages();
    std::atomic<bool> held{true}, heldToTheBound{false};
    std::atomic<int> calls{0};
    PAL::ImagePreload::SetObserver([&](const std::string&) {
        // The first picture waits; a hold that runs to the bound was waited for.
        if (++calls == 1 && !Eventually([&] { return !held.load(); })) heldToTheBound = true;
    });
    Start(kTitle);
    Step(2);
    ASSERT_TRUE(Eventually([&] {
        Step();
        return calls > 0;
    }));
    game->GoToLevel(kFinalS1);
    Step(2);
    ASSERT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    EXPECT_FALSE(heldToTheBound) << "the switch waited for the thread";
    for (const Ambleroot::LevelImage& image : Ambleroot::ListLevelImages(static_cast<int32_t>(kFinalS1))) {
        EXPECT_TRUE(Renderer::IsTextureLoaded(image.file)) << image.file;
        EXPECT_NE(Renderer::LoadTexture(image.file, image.mipmaps)->GetGLName(), 0u) << image.file;
    }
    held = false;
    EXPECT_TRUE(Eventually([&] {
        Step();
        return !game->IsLoadingAhead();
    })) << "the stage's own batch, after the title's";
    PAL::ImagePreload::SetObserver(nullptr);
}

// The first stage's pictures made ahead while the title shows are let go
// when the stage is never built: the player goes elsewhere (a saved game
// of the last stage, which makes nothing ahead of its own) or quits. The
// game's thread is held at the stage's last picture, the ones before it
// made ahead and none loaded yet.
TEST_F(MyGameTest, PicturesMadeAheadForALevelNeverBuiltAreLetGo) {
    Ambleroot::InstallLevelContent();
    Renderer::TextureLimits limits;
    // File names as a running game names them, and their host paths.
    std::vector<Ambleroot::LevelImage> images = Ambleroot::ListLevelImages(static_cast<int32_t>(kFinalS1)), ending;
    ASSERT_GT(images.size(), 1u);
    std::vector<std::string> paths;
    const auto preparedCount = [&] {
        int prepared = 0;
        for (std::size_t i = 0; i < images.size(); ++i)
            prepared += Renderer::IsTexturePrepared(PAL::LoadSharedImageFile(paths[i]), images[i].mipmaps, limits);
        return prepared;
    };
    for (const bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "the game ends" : "the last stage is entered instead");
        PAL::ForgetDecodedImages();
        // The stage's last picture, by the end of its host path.
        std::string last = images.back().file;
        std::replace(last.begin(), last.end(), '\\', '/');
        // Shared with the thread, which may outlive a failed case.
        struct Gate {
            std::atomic<bool> held{true}, atLast{false}, heldToTheBound{false};
        };
        const auto gate = std::make_shared<Gate>();
        PAL::ImagePreload::SetObserver([gate, last](const std::string& path) {
            if (path.size() < last.size() || path.compare(path.size() - last.size(), last.size(), last) != 0) return;
            gate->atLast = true;
            if (!Eventually([&] { return !gate->held.load(); })) gate->heldToTheBound = true;
        });
        Start(kTitle);
        Step(2);
        images = Ambleroot::ListLevelImages(static_cast<int32_t>(kFinalS1));
        ending = Ambleroot::ListLevelImages(static_cast<int32_t>(kEnding));
        paths = HostPaths(images);
        ASSERT_TRUE(Renderer::ReadTextureLimits(limits));
        ASSERT_TRUE(Eventually([&] {
            Step();
            return gate->atLast.load();
        }));
        ASSERT_GT(preparedCount(), 0) << "made ahead, waiting for their loads";
        if (quits) {
            gate->held = false;
            game.Reset();
            EXPECT_EQ(preparedCount(), 0);
            PAL::ImagePreload::SetObserver(nullptr);
            continue;
        }
        game->GoToLevel(kEnding);
        Step(2);
        ASSERT_EQ(game->GetCurrentLevelIndex(), kEnding);
        EXPECT_FALSE(gate->heldToTheBound) << "the switch waited for the thread";
        gate->held = false;
        EXPECT_TRUE(Eventually([&] {
            Step();
            return !game->IsLoadingAhead() && !game->IsPreloadRunning();
        }));
        Step();
        EXPECT_EQ(preparedCount(), 0);
        for (const Ambleroot::LevelImage& image : images) {
            const auto same = [&](const Ambleroot::LevelImage& e) { return e.file == image.file; };
            if (std::none_of(ending.begin(), ending.end(), same))
                EXPECT_FALSE(Renderer::IsTextureLoaded(image.file)) << image.file << ": held for the first stage";
        }
        game.Reset();
        PAL::ImagePreload::SetObserver(nullptr);
    }
}

// A game that ends while the title's pictures are being decoded waits for
// that thread: none is left running.
TEST_F(MyGameTest, AGameThatEndsDuringTheTitlesDecodingWaitsForItsThread) {
    PAL::ForgetDecodedImages();
    std::atomic<int> calls{0};
    std::atomic<bool> ending{false};
    PAL::ImagePreload::SetObserver([&](const std::string&) {
        ++calls;
        Eventually([&] { return ending.load(); });  // held at its first picture until the game ends
    });
    const int before = PAL::ImagePreload::RunningCount();
    Start(0);
    Step(2);
    ASSERT_TRUE(Eventually([&] { return calls > 0; }));
    EXPECT_EQ(PAL::ImagePreload::RunningCount(), before + 1);
    ending = true;
    game.Reset();
    EXPECT_EQ(PAL::ImagePreload::RunningCount(), before) << "the thread was waited for";
    PAL::ImagePreload::SetObserver(nullptr);
}

// ---------------------------------------------------------------- the title's textures

// A layer builder placing one sprite on a real image file, loaded through
// the texture cache as the level content loads its sheets.
template <const std::string& kFile>
void PlacePicture(MyLevelFactory&, Orvane::Layer& layer, int32_t, int32_t) {
    Core::Ref<Orvane::SpriteAnimation> strip = new Orvane::SpriteAnimation(kFile, 1, 1, {1.0f});
    Core::Ref<Orvane::Sprite> sprite = new Orvane::Sprite(std::vector<Orvane::SpriteAnimation*>{strip.Get()});
    layer.AddGameObject(sprite.Get());
}
// In the process's own folder.
std::string g_titlePicture, g_stagePicture;

// The title's textures stay loaded while the stages run, so coming back to
// the title loads nothing again; a stage's textures go with the stage, and
// the held set is taken once: a second round trip holds no more.
TEST_F(MyGameTest, TheTitlesTexturesOutlastTheStagesAndNothingElseDoes) {
    g_titlePicture = TestSupport::Scratch("mygame_title_picture.png");
    g_stagePicture = TestSupport::Scratch("mygame_stage_picture.png");
    ASSERT_TRUE(TestSupport::WritePng(g_titlePicture, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 200)));
    ASSERT_TRUE(TestSupport::WritePng(g_stagePicture, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 100)));
    builders.Set(kTitle, 0, &PlacePicture<g_titlePicture>);
    builders.Set(kFinalS1, 0, &PlacePicture<g_stagePicture>);
    Start(kTitle);
    Step(2);
    const Renderer::TextureRegistry* registry = Renderer::GetTextureRegistry();
    ASSERT_NE(registry, nullptr);
    auto loaded = [&](const std::string& file) {
        const auto it = registry->byName.find(file);
        return it == registry->byName.end() ? nullptr : it->second;
    };
    const Renderer::TextureOGL* title = loaded(g_titlePicture);
    ASSERT_NE(title, nullptr);

    game->GoToLevel(kFinalS1);
    Step(2);
    ASSERT_EQ(game->GetCurrentLevelIndex(), kFinalS1);
    EXPECT_EQ(loaded(g_titlePicture), title) << "held through the stage";
    ASSERT_NE(loaded(g_stagePicture), nullptr);
    const std::size_t inStage = registry->textures.size();
    // A picture of another size in the file: a texture loaded again shows it.
    ASSERT_TRUE(TestSupport::WritePng(g_titlePicture, 8, 8, std::vector<uint8_t>(8 * 8 * 4, 200)));

    game->GoToLevel(kTitle);
    Step(2);
    ASSERT_NE(loaded(g_titlePicture), nullptr);
    EXPECT_EQ(loaded(g_titlePicture)->GetWidth(), 4) << "the title's texture was not loaded again";
    EXPECT_EQ(loaded(g_stagePicture), nullptr) << "the stage's texture went with the stage";

    game->GoToLevel(kFinalS1);
    Step(2);
    EXPECT_EQ(registry->textures.size(), inStage) << "a second round trip holds no more";
    game.Reset();
    std::remove(g_titlePicture.c_str());
    std::remove(g_stagePicture.c_str());
}

TEST(FrameRateTextTest, ShowsFiveCharactersWithoutPadding) {
    struct Row {
        double fps;
        const char* text;
    };
    for (const Row& row : {Row{60.0, "60.00"}, Row{9.5, "9.500"}, Row{123.4, "123.4"}, Row{1000.0, "1000."},
                           Row{std::numeric_limits<double>::infinity(), "inf"}}) {
        const std::string text = Ambleroot::FormatFrameRate(row.fps);
        EXPECT_EQ(text, row.text) << row.fps;
        EXPECT_EQ(text.find('\0'), std::string::npos) << row.fps;
    }
}

TEST_F(MyGameTest, TheFrameRateTextHidesItselfAndRewritesItsTextEveryFrame) {
    Start(kFinalS1);
    Step();
    Core::Ref<class_FPSText> text =
        new class_FPSText("MyText", game->GetDirectory() + "\\Resources\\Fonts\\Font0\\Font0");
    text->SetName("text_FPS");
    ASSERT_TRUE(Layer(0)->AddGameObject(text.Get()));
    Step();
    EXPECT_FALSE(text->GetVisible());
    EXPECT_EQ(text->GetText(), Ambleroot::FormatFrameRate(game->GetFPS()));
    text->SetText("MyText");
    Step();
    EXPECT_EQ(text->GetText(), Ambleroot::FormatFrameRate(game->GetFPS()));
}

// ---------------------------------------------------------------- the camera by name

std::vector<uint8_t> SavedBytes(Core::Object* object) {
    Core::MemoryFile file;
    file.WriteObject(object);
    return file.Bytes();
}

// The game's classes made by name, typed and read back to the same bytes are
// GameRegistry_test's; here, what the camera keeps of its own: its fade
// machine, copied by a clone and kept by a save and load, and its field of
// view.
TEST_F(MyGameTest, ACameraMadeByNameKeepsItsFadeStateThroughACloneAndASaveAndLoad) {
    Start(kFinalS1);
    Step();
    Core::Ref<Core::Object> made = Core::ClassRegistry::Create("class_camera");
    auto* camera = dynamic_cast<class_camera*>(made.Get());
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetFOV(), 45.0f);

    // The machine moves on from its start state to "State_Visible".
    class_camera::FadeMachine& fade = *camera->GetFadeMachine();
    fade.Update(camera, kFrame);
    ASSERT_TRUE(fade.RequestState(class_camera::kStateVisible));
    fade.Update(camera, kFrame);
    ASSERT_EQ(fade.GetCurrentStateName(), "State_Visible");
    // A clone's machine is a copy in the same state, driving the clone.
    Core::Ref<class_camera> clone = camera->Clone();
    EXPECT_NE(clone->GetFadeMachine(), &fade);
    EXPECT_EQ(clone->GetFadeMachine()->GetOwner(), clone.Get());
    EXPECT_EQ(clone->GetFadeMachine()->GetCurrentStateName(), "State_Visible");
    EXPECT_STREQ(clone->GetClassName(), "class_camera");

    const std::vector<uint8_t> saved = SavedBytes(camera);
    Core::MemoryFile in(saved.data(), saved.size());
    Core::Ref<Core::Object> loaded = in.ReadObject();
    EXPECT_FALSE(in.HasFailed());
    auto* loadedCamera = dynamic_cast<class_camera*>(loaded.Get());
    ASSERT_NE(loadedCamera, nullptr);
    EXPECT_EQ(loadedCamera->GetFadeMachine()->GetCurrentStateName(), "State_Visible");
    EXPECT_FLOAT_EQ(loadedCamera->GetFOV(), 45.0f);
}

}  // namespace
