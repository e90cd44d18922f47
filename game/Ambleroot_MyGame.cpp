// MyGame: construction, the three hooks, the level change with fade, the
// one-shot sounds and music, and debug output.
#include "Ambleroot_MyGame.h"

#include <vector>

#include "Ambleroot_DebugForm_FORM.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_LevelList.h"
#include "Ambleroot_Relinkable.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_splashScreen.h"
#include "Ambleroot_class_startScreen.h"
#include "Core_String.h"
#include "Engine_SceneGraph.h"
#include "Engine_TileMap.h"
#include "Gui_Form.h"
#include "Gui_HUD.h"
#include "Internal_Keyboard.h"
#include "Internal_TextureOGL.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_LevelFactory.h"
#include "Orvane_Sound.h"
#include "Physics_Engine.h"

namespace {

const char* const kTitle = "Amble Root!";
const char* const kDebugTitle = "Debug Mode: ";
const char* const kDebugFormName = "theDebug";

// PlaySound and PlayMusic.
constexpr float kSoundLifetime = 1.5f;
constexpr float kSoundIntensity = 1.0f;
constexpr float kMusicIntensity = 10.0f;

}  // namespace

// ---------------------------------------------------------------- construction

MyGame::MyGame(Orvane::LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startingLevel,
               Renderer::IRenderer* sceneRenderer)
    : Orvane::Game(factory, settings, startingLevel, sceneRenderer) {
    SetTargetFPS(60.0);
    SetFrameLimiterEnabled(true);
    SetMasterVolume(1.0f);
    // The world scale is process-wide; the solver's accuracy is the game's
    // engine's.
    GetPhysicsEngine()->SetScale(15.0f);
    GetPhysicsEngine()->SetAccuracy(150);
    SetTitle("Ambleroot");
    SetIcon(GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
}

MyGame::~MyGame() {
    preload_.Stop();
    forgetPrepared_ = true;
    ForgetPreparedWhenIdle();
    Shutdown();
}

void MyGame::Save(Core::File& file) { Orvane::Game::Save(file); }
void MyGame::Load(Core::File& file) {
    Orvane::Game::Load(file);
    if (!file.HasFailed()) Relink();
}

void MyGame::Relink() {
    Orvane::Level* level = GetCurrentLevel();
    if (!level) return;
    // Layers in index order, objects in id order: the camera (last layer)
    // finds the controller after the controller found its party. The level
    // comes last.
    std::vector<Orvane::GameObject*> objects;
    level->GetGameObjects(objects);
    for (Orvane::GameObject* object : objects) {
        if (auto* relinkable = dynamic_cast<Ambleroot::Relinkable*>(object)) relinkable->Relink();
    }
    if (auto* relinkable = dynamic_cast<Ambleroot::Relinkable*>(level)) relinkable->Relink();
}

// ---------------------------------------------------------------- hooks

void MyGame::OnGameStart() {
    // The game draws its own cursor objects.
    if (GUI::HUD* hud = GetHUD()) hud->ShowCursor(false);
    SetDisplayFullScreen(true);
    paused_ = false;
    fadeChangePending_ = false;
    debugMode_ = false;
    gameWon_ = false;
    volume_ = 0.5f;
}

void MyGame::PreLevelUpdate(float) {
    if (!debugMode_) {
        ShowTitle(kTitle);
    } else {
        ShowTitle(kDebugTitle + Core::DoubleToString(GetFPS()));
        HandleDebugKeys();
    }
    CarryOutPendingChange();
    SetMasterVolume(volume_);
    KeepTitleTextures();
    PreloadNextLevel();
    // A splash screen's frames after its first have time to spare.
    readyDriver_ = !driverReadied_ && dynamic_cast<class_splashScreen*>(GetCurrentLevel());
}

void MyGame::EndFrame() {
    if (readyDriver_) {
        readyDriver_ = false;
        driverReadied_ = true;
        // Only the game's own renderer draws through the driver.
        Engine::SceneGraph* scene = GetSceneGraph();
        if (scene && scene->GetRenderer() == GetRenderer()) Engine::TileMap::DrawUnseen();
    }
    Orvane::Game::EndFrame();
}

void MyGame::SetMakingAhead(bool on) {
    makingAhead_ = on;
    if (on) return;
    preload_.RequestStop();
    preloadNext_.clear();
    preloadMipmaps_.clear();
    loadAhead_.clear();
    texturesAhead_.clear();
    preloadedFor_ = UINT32_MAX;
    forgetPrepared_ = true;
    ForgetPreparedWhenIdle();
}

void MyGame::ForgetPreparedWhenIdle() {
    if (!forgetPrepared_ || preload_.IsRunning()) return;
    Renderer::ForgetPreparedTextures();
    forgetPrepared_ = false;
}

void MyGame::PreloadNextLevel() {
    ForgetPreparedWhenIdle();
    if (!makingAhead_) return;
    // A batch for the level before goes on to its end unless asked to stop;
    // the next starts once it has.
    const uint32_t index = GetCurrentLevelIndex();
    if (GetCurrentLevel() && index != preloadedFor_) {
        preloadedFor_ = index;
        preloadNext_.clear();
        preload_.RequestStop();
        // The level is built: it holds what it took of them. What it did not
        // take is not wanted any more, whether the level was the one they
        // were made for or another (a saved game, a level chosen).
        texturesAhead_.clear();
        loadAhead_.clear();
        forgetPrepared_ = true;
        uint32_t next = index + 1;
        if (dynamic_cast<class_splashScreen*>(GetCurrentLevel())) {
            // The title comes after the splash screens (at once on a key) and
            // after the ending; once built, its textures stay.
            Orvane::LevelFactory* factory = GetLevelFactory();
            if (titleTextures_ || !factory || !factory->GetLevelIndex(Ambleroot::kTitleLevel, next)) next = index;
        }
        preloadMipmaps_.clear();
        if (next != index && next < GetLevelsCount()) {
            // Textures made ahead under this device's limits (none without a
            // context). A texture loaded now is held across the switch, and
            // so loaded again by nobody.
            const bool prepare = Renderer::ReadTextureLimits(preloadLimits_);
            for (const Ambleroot::LevelImage& image : Ambleroot::ListLevelImages(static_cast<int32_t>(next))) {
                preloadNext_.push_back(image.file);  // the thread finds the host path
                if (!prepare || Renderer::IsTextureLoaded(image.file)) continue;
                preloadMipmaps_[image.file] = image.mipmaps;
                loadAhead_.push_back(image);
            }
        }
    }
    ForgetPreparedWhenIdle();
    if (!preloadNext_.empty() && !preload_.IsRunning()) {
        preload_.Start(std::move(preloadNext_),
                       [limits = preloadLimits_, mipmaps = std::move(preloadMipmaps_)](
                           const std::string& file, const std::shared_ptr<const PAL::Image>& image) {
                           const auto made = mipmaps.find(file);
                           if (made != mipmaps.end()) Renderer::PrepareTexture(image, made->second, limits);
                       });
        preloadNext_.clear();
        preloadMipmaps_.clear();
    }
    LoadTexturesAhead();
}

void MyGame::LoadTexturesAhead() {
    // Once the batch is done: a texture at least each frame, up to the
    // frame's share of bytes.
    if (!preloadNext_.empty() || preload_.IsRunning()) return;
    std::size_t bytes = 0;
    while (!loadAhead_.empty() && bytes < kTextureBytesAheadPerFrame) {
        const Ambleroot::LevelImage& image = loadAhead_.front();
        texturesAhead_.push_back(Renderer::LoadTexture(image.file, image.mipmaps));
        bytes += static_cast<std::size_t>(texturesAhead_.back()->GetWidth()) *
                 static_cast<std::size_t>(texturesAhead_.back()->GetHeight()) * 4;
        loadAhead_.pop_front();
    }
}

void MyGame::KeepTitleTextures() {
    if (!titleTextures_ && dynamic_cast<class_startScreen*>(GetCurrentLevel()))
        titleTextures_ = std::make_unique<Renderer::TextureHold>();
}

bool MyGame::GetContactProperties(Orvane::GameObject*, Orvane::GameObject*, float*, float*) {
    // The contact callback presets restitution 0.3 and friction 0.5.
    return true;
}

void MyGame::ShowTitle(const std::string& title) {
    if (GetTitle() != title) SetTitle(title);
}

void MyGame::HandleDebugKeys() {
    Input::Keyboard* keyboard = GetKeyboard();
    if (!keyboard) return;
    GUI::HUD* hud = GetHUD();
    GUI::Form* form = hud ? hud->FindForm(kDebugFormName) : nullptr;
    if (keyboard->IsTriggered(Input::KeyTab)) {
        debugMode_ = false;
        if (form) {
            form->SetVisible(false);
            hud->ShowCursor(false);
        }
    } else if (keyboard->IsTriggered(Input::KeyInsert)) {
        ToggleFullScreenDisplay();
    } else if (keyboard->IsTriggered(Input::KeyDelete)) {
        RestartLevel();
    } else if (keyboard->IsTriggered(Input::KeyP)) {
        RequestLevelChange(kNextStage);
    } else if (keyboard->IsTriggered(Input::KeyO)) {
        GoToPreviousLevel();
    } else if (keyboard->IsTriggered(Input::KeyHome)) {
        if (form) {
            const bool show = !form->GetVisible();
            form->SetVisible(show);
            hud->ShowCursor(show);
        }
    }
}

bool MyGame::IsDisplayFullScreen() { return IsFullScreen(); }
void MyGame::SetDisplayFullScreen(bool on) { SetFullScreen(on); }

// ---------------------------------------------------------------- level change with fade

bool MyGame::IsKnownLevelTarget(const std::string& name) {
    if (name == kNextStage) return GetCurrentLevelIndex() + 1 < GetLevelsCount();
    return HasLevelNamed(name);
}

bool MyGame::RequestLevelChange(const std::string& name) {
    if (fadeChangePending_) return false;
    class_camera* camera = GetRegisteredCamera();
    if (!camera) return false;
    // Checked now: a target that leads nowhere must not leave the screen
    // black.
    if (!IsKnownLevelTarget(name)) return false;
    camera->RequestFadeOut();
    fadeChangePending_ = true;
    pendingLevelName_ = name;
    return true;
}

bool MyGame::IsScreenBlack() const {
    const class_camera* camera = GetRegisteredCamera();
    return camera && camera->IsFadeBlack();
}

void MyGame::CarryOutPendingChange() {
    if (!fadeChangePending_ || !IsScreenBlack()) return;
    if (pendingLevelName_ != kNextStage) {
        GoToLevelByName(pendingLevelName_);
    } else {
        GoToNextLevel();
    }
    fadeChangePending_ = false;
    pendingLevelName_.clear();
}

void MyGame::RegisterCamera(class_camera* camera) {
    camera_ = camera ? camera->GetHandle() : 0;
    fadeChangePending_ = false;
}

void MyGame::UnregisterCamera(const class_camera* camera) {
    if (camera && camera_ == camera->GetHandle()) camera_ = 0;
}

class_camera* MyGame::GetRegisteredCamera() const { return Ambleroot::Resolve<class_camera>(camera_); }

// ---------------------------------------------------------------- sounds

Orvane::Sound* MyGame::AddSound(const std::string& file, const char* name, float intensity, bool looping,
                                float lifetime) {
    Orvane::Level* level = GetCurrentLevel();
    Orvane::Layer* layer = level ? level->GetLayer(1) : nullptr;
    if (!layer) return nullptr;
    Core::Ref<Orvane::Sound> sound =
        new (CORE_HERE) Orvane::Sound(GetDirectory() + "\\Resources\\Sounds\\" + file, Orvane::Sound::kListenerRelative,
                                      intensity, false, 0.0f, false);
    sound->SetName(name);
    sound->SetPosition(Math::Vector2D(0.0f, 0.0f));
    sound->Play(true);
    if (looping) sound->SetLooping(true);
    sound->SetVolume(1.0f);
    sound->SetPitch(1.0f);
    sound->SetLifeTime(lifetime);
    if (!layer->AddGameObject(sound.Get())) return nullptr;
    return sound.Get();
}

void MyGame::PlaySound(const std::string& file) { AddSound(file, "sound1", kSoundIntensity, false, kSoundLifetime); }

Orvane::Sound* MyGame::PlayMusic(const std::string& file) {
    return AddSound(file, "music1", kMusicIntensity, true, 0.0f);
}

// ---------------------------------------------------------------- debug output

void MyGame::DebugPrint(const char* text) {
    if (!debugMode_ || !text) return;
    DebugPrintString(text);
}

void MyGame::DebugPrintString(const std::string& text) {
    if (!debugMode_) return;
    GUI::HUD* hud = GetHUD();
    if (auto* form = dynamic_cast<DebugForm*>(hud ? hud->FindForm(kDebugFormName) : nullptr)) {
        form->AppendTextString(text);
    }
}

// ---------------------------------------------------------------- access

namespace Ambleroot {

MyGame* GetMyGame() { return dynamic_cast<MyGame*>(Orvane::GetGame()); }

}  // namespace Ambleroot
