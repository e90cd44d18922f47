// The game object: construction of the services, the frame, level requests
// and the level switch, the collision assets, settings and shutdown.
#include "Orvane_Game.h"

#include <algorithm>

#include "Collision_CollisionActor.h"
#include "Collision_Engine.h"
#include "Core_Clock.h"
#include "Engine_SceneGraph.h"
#include "Gui_HUD.h"
#include "Internal_TextureOGL.h"
#include "Math_Vector3D.h"
#include "Orvane_GameObject.h"
#include "Orvane_Jukebox.h"
#include "Orvane_Level.h"
#include "Orvane_LevelFactory.h"
#include "PAL_System.h"
#include "Physics_Engine.h"
#include "Sound_Engine.h"

namespace Orvane {

namespace {
// The game that GetGame and GetInstance return. It is set by the constructor and cleared by the
// destructor of that same game.
Game* g_game = nullptr;
}  // namespace

Game* GetGame() { return g_game; }
Game* Game::GetInstance() { return g_game; }

// ---------------------------------------------------------------- construction

Game::Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startingLevel)
    : Game(factory, settings, startingLevel, nullptr) {}

// The constructor sets g_game and the services to this object before making the engines, so code
// they run can already reach the game.
Game::Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startingLevel,
           Renderer::IRenderer* sceneRenderer)
    : RenderingApplication(settings), resolutionWidth_(settings.width), resolutionHeight_(settings.height) {
    hud_ = std::make_unique<GUI::HUD>();
    g_game = this;
    SetServices(this);
    factory_ = factory;
    frameEndTime_ = GetTime();
    // The scene graph draws with the renderer passed in when there is one, and otherwise with the
    // application's own renderer.
    sceneGraph_ = new (CORE_HERE) Engine::SceneGraph(sceneRenderer ? sceneRenderer : GetRenderer());
    // A starting index past the factory's levels falls back to 0. For example, 7 with 5 levels
    // starts at level 0.
    startingLevelIndex_ = startingLevel < GetLevelsCount() ? startingLevel : 0;
    currentLevelIndex_ = startingLevelIndex_;
    collision_ = std::make_unique<Collision2D::CollisionEngine>();
    physics_ = new (CORE_HERE) Physics2D::PhysicsEngine();
    // ContactCallback casts the data set on the next line back to Game, so both must point at this
    // object.
    physics_->SetContactListUpdate(&Game::ContactCallback);
    physics_->SetContactListUpdateData(reinterpret_cast<uintptr_t>(this));
    sound_ = std::make_unique<::Sound::SoundEngine>();
    sound_->Init(-1, 30);
    sound_->SetDistanceModel(2);
    // Juke boxes are made by the class registry too: they find the engine
    // and the game's folder here.
    JukeBox::SetSoundEngine(sound_.get());
    JukeBox::SetGameDirectory(GetDirectory());
    vyxNet_ = std::make_unique<VyxNet>();
    // Network level requests go through GoToLevelByName, so a name the factory does not know is
    // ignored.
    vyxNet_->SetLevelRequestHandler([this](const std::string& name) { GoToLevelByName(name); });
    SetNetworkPort(vyxNet_.get());
}

// Shutdown returns at once if it has already run. The globals are cleared only if they still point
// at this game.
Game::~Game() {
    Shutdown();
    sceneGraph_.Reset();
    if (GetServices() == this) SetServices(nullptr);
    if (g_game == this) g_game = nullptr;
}

double Game::GetTime() const { return Core::GetTimeMilliseconds(); }

uint32_t Game::GetLevelsCount() const { return factory_ ? factory_->GetLevelsCount() : 0; }

bool Game::HasLevelNamed(const std::string& name) const {
    uint32_t index = 0;
    // A name counts only if the factory also maps it to an index below the level count.
    return factory_ && factory_->GetLevelIndex(name, index) && index < GetLevelsCount();
}

LevelFactory* Game::GetLevelFactory() const { return factory_.Get(); }

// ---------------------------------------------------------------- the frame

void Game::Update() {
    // The first Update, or one after UnloadLevel, builds the level at currentLevelIndex_. The end
    // time is then reset so the build time is not counted as frame time.
    if (!currentLevel_) {
        CreateCurrentLevel();
        frameEndTime_ = GetTime();
    }
    // dt is the previous frame's length in seconds; for example, 16 ms gives 0.016. A dt of 0
    // skips the tick but still measures this frame.
    const float dt = static_cast<float>(lastFrameDuration_ / 1000.0);
    if (dt != 0.0f) Tick(dt);
    const double now = GetTime();
    lastFrameDuration_ = now - frameEndTime_;
    frameEndTime_ = now;
}

void Game::CreateCurrentLevel() {
    // The factory is asked only for the levels it has; without one the
    // frames run on no level.
    Level* level = currentLevelIndex_ < GetLevelsCount() ? factory_->CreateLevel(currentLevelIndex_) : nullptr;
    // currentLevel_ is set before OnGameStart, so that hook can already see the level. OnGameStart
    // runs only on the first creation.
    currentLevel_ = level;
    if (!gameStarted_) {
        gameStarted_ = true;
        OnGameStart();
    }
    // A temporary reference keeps the level alive for the length of OnStart.
    if (currentLevel_) Core::Ref<Level>(currentLevel_)->OnStart();
}

void Game::Tick(float dt) {
    ProcessWriteReplayRequest();  // 1.
    ProcessReplayStartRequest();  // 2.
    ProcessSaveLoadRequest();     // 3.
    // The request kind is cleared after all three request steps have handled it.
    requestKind_ = 0;             // 4.
    // A pending level change is applied here, before input and updates, so the rest of the frame
    // runs on the new level.
    SwitchLevel();                // 5.
    if (!replaying_) {
        if (Input::Mouse* mouse = GetMouse()) mouse->Update();  // 6.
    }
    if (Input::Keyboard* keyboard = GetKeyboard()) keyboard->Update();  // 7.
    if (replaying_) dt = ReplayStep(dt);                                // 8.: every later step takes the recorded dt
    if (hud_) hud_->Update(dt);                                         // 9.
    RecordInput(dt);                                                    // 10.
    PreLevelUpdate(dt);                                                 // 11.
    // The level is held for the whole frame, so the passes and drawing below use one level even if
    // a hook changes currentLevel_.
    const Core::Ref<Level> level = currentLevel_;
    if (level) {
        level->UpdatePass(dt);      // 12.
        level->PreUpdatePass(dt);   // 13.
        level->PostUpdatePass(dt);  // 14.
    }
    // Physics runs first, then collision detection fills the buffers. PostCollisionUpdate then
    // calls ContactCallback, which turns those results into contacts.
    physics_->Update(dt);                       // 15.
    collision_->Update(dt);                     // 16.
    PostCollision(dt);                          // 17.
    physics_->PostCollisionUpdate(dt);          // 18.
    network_->UpdateRemoteKeyboards();          // 19.
    network_->Update(dt);                       // 20.
    RefreshOnlineSessions();                    // 21.
    if (level) level->SyncTransformsPass();     // 22.
    sceneGraph_->MakeCurrentAndUpdate(dt);      // 23.
    if (level) ClearScreenBeforeViews(*level);  // 24.
    if (level) level->RenderViewports(dt);      // 25.
    if (hud_) hud_->Draw();                     // 26.
}

// The screen is cleared only when the level says its views need it at the renderer's current size.
void Game::ClearScreenBeforeViews(const Level& level) {
    Renderer::IRenderer* renderer = sceneGraph_->GetRenderer();
    if (!renderer) return;
    const Renderer::DisplaySettings display = renderer->GetDisplaySettings();
    if (level.NeedsScreenClear(display.width, display.height)) sceneGraph_->ClearScreen(level.GetClearColor());
}

// ---------------------------------------------------------------- hooks

void Game::OnGameStart() {}
void Game::OnGameEnd() {}
void Game::PreLevelUpdate(float) {}

// These defaults are the same values MakeContacts sets before calling. Returning false refuses the
// contact point.
bool Game::GetContactProperties(GameObject*, GameObject*, float* restitution, float* friction) {
    *restitution = 0.3f;
    *friction = 0.5f;
    return true;
}

void Game::PostCollision(float) {}
bool Game::OnPlayerJoinRequest(NetworkPlayer*) { return true; }
void Game::OnJoinReply(int32_t) {}
void Game::OnSessionJoined() {}
void Game::OnSessionHosted() {}
void Game::OnSessionClosed() {}
void Game::OnPlayerAdded(NetworkPlayer*) {}
void Game::OnPlayerRemoved(NetworkPlayer*) {}
void Game::OnTextMessage(NetworkPlayer*, std::string*) {}
void Game::OnDataMessage(NetworkPlayer*, int32_t, int32_t, uint8_t*) {}

// ---------------------------------------------------------------- services

std::string Game::GetDirectory() const { return PAL::GetExecutableDirectory(); }

Physics2D::PhysicsEngine* Game::GetPhysicsEngine() { return physics_.Get(); }

Collision2D::CollisionActor* Game::GetCollisionAsset(int32_t index) {
    // A negative index or one past the list gives null. The list is emptied by each level switch.
    if (index < 0 || static_cast<std::size_t>(index) >= collisionAssets_.size()) return nullptr;
    return collisionAssets_[static_cast<std::size_t>(index)];
}

Level* Game::GetCurrentLevel() { return currentLevel_.Get(); }

void Game::SetListenerPosition(const Math::Vector3D& position) {
    if (sound_) sound_->SetListenerPosition(position);
}

std::string Game::GetExecutableName() const { return PAL::GetExecutableName(); }

std::string Game::GetExecutableNameNoExtension() const {
    std::string name = GetExecutableName();
    // Only a lower-case ".exe" suffix is removed. For example, "game.exe" gives "game", while
    // "GAME.EXE" and "exe" stay as they are.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

void Game::SetTitle(const std::string& title) { GetWindow().SetTitle(title); }
const std::string& Game::GetTitle() { return GetWindow().GetTitle(); }
void Game::SetIcon(const std::string& path) { GetWindow().SetIcon(path); }
const std::string& Game::GetIcon() { return GetWindow().GetIcon(); }

void Game::SetMasterVolume(float volume) {
    // NaN compares false both ways and is taken as 0.
    const float clamped = volume > 10.0f ? 10.0f : (volume > 0.0f ? volume : 0.0f);
    if (sound_) sound_->SetListenerGain(clamped);
}

float Game::GetMasterVolume() const { return sound_ ? sound_->GetListenerGain() : 0.0f; }

// ---------------------------------------------------------------- level requests

void Game::RequestLevel(uint32_t index) {
    // An out-of-range index is ignored. Otherwise the change waits for step 5 of the next Tick,
    // and a later request in the same frame replaces it.
    if (index >= GetLevelsCount()) return;
    requestedLevelIndex_ = index;
    levelChangePending_ = true;
}

// At the last level the next index equals the count, so RequestLevel ignores it.
void Game::GoToNextLevel() { RequestLevel(currentLevelIndex_ + 1); }

void Game::GoToPreviousLevel() {
    // This guard keeps the unsigned index from wrapping below 0.
    if (currentLevelIndex_ > 0) RequestLevel(currentLevelIndex_ - 1);
}

void Game::RestartLevel() { RequestLevel(currentLevelIndex_); }

void Game::GoToLevelByName(const std::string& name) {
    uint32_t index = 0;
    if (factory_ && factory_->GetLevelIndex(name, index)) RequestLevel(index);
}

void Game::GoToLevel(uint32_t index) { RequestLevel(index); }
void Game::GoToFirstLevel() { RequestLevel(0); }

// With no levels, count - 1 would wrap, so nothing is requested.
void Game::GoToLastLevel() {
    if (GetLevelsCount() > 0) RequestLevel(GetLevelsCount() - 1);
}

void Game::GoToStartingLevel() { RequestLevel(startingLevelIndex_); }

// ---------------------------------------------------------------- level switch

void Game::ClearWorld() {
    // The level ends and unloads before the engines are cleared, so its end hooks still see the
    // collision, physics and sound state.
    if (hud_) hud_->Clear();
    if (currentLevel_) {
        const Core::Ref<Level> level = currentLevel_;
        level->EndPass();
        level->OnEnd();
        level->Unload();
        currentLevel_.Reset();
    }
    if (collision_) collision_->Clear();
    if (physics_) physics_->Reset();
    if (sound_) sound_->StopAllSounds();
    if (Input::Keyboard* keyboard = GetKeyboard()) keyboard->Reset();
    if (Input::Mouse* mouse = GetMouse()) mouse->Reset();
    // Collision assets are released last, after the collision engine has been cleared.
    ReleaseCollisionAssets();
}

void Game::SwitchLevel() {
    if (!levelChangePending_) return;
    // This keeps the textures that both levels use loaded while the old level unloads, so they are
    // not loaded again.
    const Renderer::TextureHold shared;  // what both levels show is not loaded again
    ClearWorld();
    currentLevelIndex_ = requestedLevelIndex_;
    if (factory_) factory_->ResetLevelGlobals();
    if (network_->IsNetworkGame()) network_->ClearTemplates();
    // Object ids restart for the new level. A client then asks the server for the object list once
    // the level exists.
    GameObject::ResetObjectIdCounter();
    CreateCurrentLevel();
    // Requests made while the new level started are dropped.
    levelChangePending_ = false;
    if (network_->IsNetworkGame() && !network_->IsServer()) network_->SendObjectListRequest();
    // The end time is reset so the load time is not counted in the next frame's dt.
    frameEndTime_ = GetTime();
}

void Game::UnloadLevel() {
    // No level is created here: currentLevel_ stays null until the next Update builds the level at
    // currentLevelIndex_.
    ClearWorld();
    if (factory_) factory_->ResetLevelGlobals();
    GameObject::ResetObjectIdCounter();
    levelChangePending_ = false;
    frameEndTime_ = GetTime();
}

// ---------------------------------------------------------------- collision assets

void Game::AddCollisionAsset(Collision2D::CollisionActor* actor) {
    if (actor) collisionAssets_.push_back(actor);
}

bool Game::AddManagedObject(Core::Object* object, const std::string& name) {
    return managedObjects_.Add(object, name, this);
}

void Game::ReleaseCollisionAssets() {
    std::vector<Collision2D::CollisionActor*> assets;
    // The member list is empty before any Destroy runs, so GetCollisionAsset finds none of the
    // assets while they are torn down.
    assets.swap(collisionAssets_);
    for (Collision2D::CollisionActor* actor : assets) Collision2D::CollisionActor::Destroy(actor);
}

// ---------------------------------------------------------------- shutdown

void Game::Shutdown() {
    // Shutdown runs only once, so the destructor's later call does nothing.
    if (shutDown_) return;
    shutDown_ = true;
    hud_.reset();
    // After this the network calls go to nullNetwork_ (set below), so a Tick after Shutdown has a
    // network object to call.
    network_->Shutdown();
    vyxNet_->Shutdown();
    onlineSessions_.clear();
    if (currentLevel_) {
        const Core::Ref<Level> level = currentLevel_;
        level->EndPass();
        level->OnEnd();
        // OnGameEnd runs only when a level exists, after that level's end pass and OnEnd, and
        // before it unloads.
        OnGameEnd();
        level->Unload();
        currentLevel_.Reset();
    }
    ReleaseCollisionAssets();
    managedObjects_.Clear();
    factory_.Reset();
    network_ = &nullNetwork_;
    // The juke boxes lose the engine only if it is this game's engine, just before that engine is
    // freed.
    if (JukeBox::GetSoundEngine() == sound_.get()) JukeBox::SetSoundEngine(nullptr);
    sound_.reset();
    physics_.Reset();
    collision_.reset();
    replayFrames_.clear();
}

}  // namespace Orvane
