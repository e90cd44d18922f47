#pragma once
// Orvane::Game: the application object of a game on the engine. Besides
// the window, renderer, input devices and frame timing of the rendering
// application it owns every engine service (scene graph, collision engine,
// physics engine, sound engine, network port, GUI HUD), the level factory,
// the current level, the level-change request and the game's collision
// assets, and it is the GameServices every game object sees.
//
// The main loop calls Update once a turn. The first call creates and
// starts the level of the starting index (OnGameStart, then the level's
// OnStart) and draws nothing; every later call runs one frame, Tick(dt),
// with the duration of the previous turn of the loop (none when it
// measured 0 ms). One frame, in this order:
//
//    1. replay input written (request 3)   14. the level's PostUpdatePass
//    2. replay input read (request 4)      15. physics Update
//    3. save, load or replay start         16. collision Update
//    4. the request cleared                17. PostCollision hook
//    5. a pending level switch             18. physics PostCollisionUpdate
//    6. mouse update (not while replaying)     (the contact callback)
//    7. keyboard update
//    8. replay step (recorded input and dt)
//    9. HUD Update
//   10. input recording
//   11. PreLevelUpdate hook                19. network: remote keyboards
//   12. the level's UpdatePass             20. network Update
//   13. the level's PreUpdatePass          21. online sessions refreshed
//                                          22. the level's SyncTransformsPass
//   23. scene graph update; 24. screen cleared with the level's colour when
//   the level asks; 25. the level's viewports; 26. HUD Draw.
//
// Level changes are requests (the last one made wins); the switch runs at
// step 5 of the next frame: the old level ends (EndPass, OnEnd, Unload),
// every service is emptied (HUD cleared, collision engine cleared, physics
// reset, sounds stopped, input reset, collision assets released), the id
// counter restarts and the factory makes the new level, whose OnStart runs;
// a request made during that OnStart is dropped.
//
// Saved games and replays (Orvane_SavedGame.cpp, Orvane_Replay.cpp) are
// requests too, carried out at steps 1-3 of the next frame. A save is
// written to memory, then to disk through PAL::WriteFileAtomically, so the
// previous file stays whole until the new one is. A load reads the whole
// file, snapshots the world, loads, and on any failure loads the snapshot
// back: the world after the frame is the one before it. Failures are silent
// to the player: one log line and GetLastFileResult.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_ObjectHandle.h"
#include "Engine_RenderingApplication.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Orvane_GameServices.h"
#include "Orvane_ManagedObjects.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_VyxNet.h"

namespace Core {
class File;
}
namespace Collision2D {
class CollisionActor;
class CollisionEngine;
}  // namespace Collision2D
namespace Engine {
class SceneGraph;
}
namespace GUI {
class HUD;
}
namespace Physics2D {
class PhysicsEngine;
}
namespace Sound {
class SoundEngine;
}

namespace Orvane {

class GameObject;
class Level;
class LevelFactory;

class Game : public Engine::RenderingApplication, public GameServices {
public:
    // The window and renderer of the settings; the game takes a count on the
    // factory. A starting index the factory does not have gives 0.
    Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startingLevel);
    // The same, but the scene graph (and the HUD) draw through
    // `sceneRenderer`, which must outlive the game, instead of the window's
    // renderer (null: the window's): tests and benchmarks run frames without
    // OpenGL this way.
    Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startingLevel,
         Renderer::IRenderer* sceneRenderer);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    // Shutdown when it has not run.
    ~Game() override;

    // The game (null before it is made and after it is gone).
    static Game* GetInstance();

    LuaScript* GetScript() override { return script_; }
    // By handle: a script value of a freed game is a script error.
    void PushToScript(lua_State* state) override;  // "Game"
    // The saved game: collision assets, collision engine, the level, the
    // game's fields, the HUD, the title, the active camera, the id counter,
    // the contact callback flags, the physics engine and the random state.
    // A derived game relinks its own objects after the base Load.
    void Save(Core::File& file) override;
    // Reads a saved game into an unloaded game. A damaged or foreign record
    // fails the file (nothing is made current then); the caller rolls back.
    void Load(Core::File& file) override;

    // ---- The frame
    void Update() override;
    // Once: the HUD, the network session, the level (EndPass, OnEnd,
    // OnGameEnd, Unload), the collision assets, the factory, then the
    // network, sound, physics and collision engines.
    void Shutdown() override;
    // One frame of dt seconds (the 26 steps above).
    void Tick(float dt);

    // ---- Hooks of concrete games
    // Once, before the first level's OnStart.
    virtual void OnGameStart();
    // At shutdown, after the level ended.
    virtual void OnGameEnd();
    // Every frame, before the level's passes.
    virtual void PreLevelUpdate(float dt);
    // For every contact point the contact callback makes: restitution and
    // friction arrive as 0.3 and 0.5 and may be changed; false makes no
    // contact. `b` is null for static geometry. Writes 0.3 and 0.5 and
    // accepts.
    virtual bool GetContactProperties(GameObject* a, GameObject* b, float* restitution, float* friction);
    // Every frame, between the collision step and the physics post-collision
    // step.
    virtual void PostCollision(float dt);
    // Network session events (OnNetworkMessage calls them).
    virtual bool OnPlayerJoinRequest(NetworkPlayer* player);
    virtual void OnJoinReply(int32_t code);
    virtual void OnSessionJoined();
    virtual void OnSessionHosted();
    virtual void OnSessionClosed();
    virtual void OnPlayerAdded(NetworkPlayer* player);
    virtual void OnPlayerRemoved(NetworkPlayer* player);
    virtual void OnTextMessage(NetworkPlayer* sender, std::string* text);
    virtual void OnDataMessage(NetworkPlayer* sender, int32_t value, int32_t size, uint8_t* data);

    // ---- GameServices
    std::string GetDirectory() const override;
    Collision2D::CollisionEngine* GetCollisionEngine() override { return collision_.get(); }
    Physics2D::PhysicsEngine* GetPhysicsEngine() override;
    Collision2D::CollisionActor* GetCollisionAsset(int32_t index) override;
    NetworkPort& GetNetwork() override { return *network_; }
    Input::Keyboard* GetLocalKeyboard() override { return GetKeyboard(); }
    Input::Mouse* GetLocalMouse() override { return GetMouse(); }
    Engine::SceneGraph* GetSceneGraph() override { return sceneGraph_.Get(); }
    Level* GetCurrentLevel() override;
    ::Sound::SoundEngine* GetSoundEngine() const override { return sound_.get(); }
    void SetListenerPosition(const Math::Vector3D& position) override;

    // ---- Services and state
    NetworkPort& GetNetworkEngine() { return *network_; }
    // The port in place of the game's own session layer (null: back to the
    // null network), for tests; the game's own VyxNet then stays closed.
    // The port must outlive its use.
    void SetNetworkPort(NetworkPort* port) { network_ = port ? port : &nullNetwork_; }

    // ---- Network sessions (Orvane_GameNetwork.cpp). The game owns one
    // session layer, its port from construction to Shutdown; every session
    // it makes reports to OnNetworkMessage, waits 5 ms at most and 3 ms at
    // least for events, syncs 60 times a second and hears announcements on
    // the discovery port (3000).
    static constexpr uint16_t kDiscoveryPort = 3000;
    VyxNet& GetVyxNet() { return *vyxNet_; }
    // Closes any session, then opens a client session that lists the hosts
    // announcing this network ID; false when it could not be opened.
    bool NetworkStart(const std::string& networkId);
    // Needs a session opened by NetworkStart (false otherwise): closes it,
    // opens a host session and hosts; the result of hosting.
    bool HostNetworkGame(const std::string& sessionName, const std::string& playerName, const std::string& password,
                         int32_t maxPlayers);
    bool JoinNetworkGame(const std::string& playerName, const VyxBroadcast& session, const std::string& password);
    // True when a session was open; asked for inside a network hook, the
    // close finishes at the end of the network update.
    bool NetworkShutdown();
    // Step 21: the discovered sessions whose network ID is the game's.
    void RefreshOnlineSessions();
    const std::vector<VyxBroadcast>& GetOnlineSessions() const { return onlineSessions_; }
    // The session layer's callback: the message as a call of the network
    // hooks of the game (false without one).
    static bool OnNetworkMessage(NetMessage* message);
    // Tests give each session a discovery port of its own.
    void SetDiscoveryPort(uint16_t port) { discoveryPort_ = port; }
    GUI::HUD* GetHUD() const { return hud_.get(); }
    LevelFactory* GetLevelFactory() const;
    uint32_t GetCurrentLevelIndex() const { return currentLevelIndex_; }
    uint32_t GetStartingLevelIndex() const { return startingLevelIndex_; }
    int32_t GetResolutionWidth() const { return resolutionWidth_; }
    int32_t GetResolutionHeight() const { return resolutionHeight_; }

    std::string GetExecutableName() const;
    // Without a final ".exe".
    std::string GetExecutableNameNoExtension() const;
    void SetTitle(const std::string& title);
    const std::string& GetTitle();
    void SetIcon(const std::string& path);
    const std::string& GetIcon();
    // Clamped to 0..10; the sound engine's listener gain.
    void SetMasterVolume(float volume);
    float GetMasterVolume() const;

    // ---- Level requests: each checks its target against the factory's
    // level count and, when it is there, asks for the switch (the last
    // request before the switch wins); otherwise nothing happens.
    void GoToNextLevel();
    void GoToPreviousLevel();
    void RestartLevel();
    void GoToLevelByName(const std::string& name);
    void GoToLevel(uint32_t index);
    void GoToFirstLevel();
    void GoToLastLevel();
    void GoToStartingLevel();
    bool IsLevelChangePending() const { return levelChangePending_; }
    uint32_t GetRequestedLevelIndex() const { return requestedLevelIndex_; }
    // Ends the current level and empties every service without making
    // another level (a saved game is read next).
    void UnloadLevel();

    // ---- Saved games. Names are plain file names of at most
    // kMaxSaveNameBytes in the "Saves" folder; other names, and any request
    // in a network game, are refused. The last request of a frame wins.
    static constexpr std::size_t kMaxSaveNameBytes = 200;
    // Saved games and replay input files are read whole, up to this size.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    enum class FileResult { None, Saved, Loaded, NotFound, Damaged, WriteFailed, Refused };
    void RequestSave(const std::string& name);
    void RequestLoad(const std::string& name);
    // What the last save, load or replay request came to.
    FileResult GetLastFileResult() const { return lastFileResult_; }
    // The entries of the Saves folder: saved games (not the "_gameSaved" and
    // "_replayData" files of replays) and replays (by base name).
    std::vector<std::string> GetSavedGameNames() const;
    std::vector<std::string> GetReplayNames() const;

    // ---- Replays. A recording is armed by StartReplayRecording and records
    // from the frame after its start state "<name>_gameSaved" was written;
    // StopReplayRecording writes "<name>_replayData" at the next frame.
    // StartReplay saves the world as "gameSaved_OnReplayStart", loads the
    // start state and feeds the recorded input frame by frame; EndReplay (or
    // the keyboard's stop key, or the last frame) loads the saved world back.
    struct ReplayFrame {
        bool keyboard = false;
        bool mouse = false;
        Input::MouseMotion motion;
        Core::Vector<uint8_t> keys;
        Core::Vector<Input::KeyState> keyStates;
        Core::Vector<uint8_t> buttons;
        Core::Vector<Input::KeyState> buttonStates;
        float dt = 0.0f;
    };
    void StartReplayRecording(const std::string& name);
    void StopReplayRecording();
    void StartReplay(const std::string& name);
    void EndReplay();
    bool IsRecording() const { return recording_; }
    // Input is being appended (the recording's start state was written).
    bool IsRecordingActive() const { return recordingActive_; }
    bool IsReplaying() const { return replaying_; }
    const std::vector<ReplayFrame>& GetReplayFrames() const { return replayFrames_; }
    uint32_t GetReplayPosition() const { return replayPosition_; }
    // Step 10: appends this frame's input while a recording is active and
    // no replay runs.
    void RecordInput(float dt);
    // The input file's bytes for a list of frames (count frames - 1), and
    // its reading with every count and time bounded; false for a damaged
    // file (frames emptied).
    static void WriteReplayInput(Core::File& file, const std::vector<ReplayFrame>& frames);
    static bool ReadReplayInput(Core::File& file, std::vector<ReplayFrame>& frames);

    // ---- Collision assets: the actors of the current level's sprites,
    // owned by the game; a sprite's collision actor index is a position in
    // this list.
    void AddCollisionAsset(Collision2D::CollisionActor* actor);
    void ReleaseCollisionAssets();
    int32_t GetCollisionAssetsCount() const { return static_cast<int32_t>(collisionAssets_.size()); }

    // ---- Contacts
    // The physics engine's contact-list callback (`game` is the Game): turns
    // the collision results of every body's owner into contacts.
    static void ContactCallback(Physics2D::PhysicsEngine* engine, uintptr_t game);
    // Set by the contact-properties hook: the contact being made leaves the
    // other object's body alone. Cleared before every hook call.
    static void SetOneWayCollision(bool oneWay);
    static bool GetOneWayCollision();

    // The factory's level count (0 without a factory).
    uint32_t GetLevelsCount() const;
    // A level of the factory has the name (and an index below the count).
    bool HasLevelNamed(const std::string& name) const;
    // Objects a script hands the game: held counted under their names and
    // let go at shutdown (others may hold them too). Refuses null, the game
    // and an object already held.
    bool AddManagedObject(Core::Object* object, const std::string& name);
    std::size_t GetManagedObjectsCount() const { return managedObjects_.Size(); }

protected:
    // Milliseconds of the engine clock (tests give the game a clock of
    // their own).
    virtual double GetTime() const;

private:
    void RequestLevel(uint32_t index);
    // Makes the level of the current index the current level (none when the
    // factory has no level there) and starts it.
    void CreateCurrentLevel();
    // The level switch's first steps: the HUD cleared, the current level
    // ended and released, every engine service emptied, input reset, the
    // collision assets released.
    void ClearWorld();
    void SwitchLevel();
    // Step 24: the level's clear colour over the display, unless a view
    // clears all of it anyway.
    void ClearScreenBeforeViews(const Level& level);
    void MakeContacts(Physics2D::PhysicsEngine& engine);

    // Saved games and replays.
    std::string SavePath(const std::string& name) const;
    void ProcessWriteReplayRequest();  // step 1
    void ProcessReplayStartRequest();  // step 2
    void ProcessSaveLoadRequest();     // step 3
    // The world as a saved game, written atomically; false (logged) when it
    // could not be written.
    bool SaveToFile(const std::string& path);
    // The guarded load: true when the file loaded, else the world is the
    // one before (logged). `bytes` null: the file is read here.
    bool LoadFromFile(const std::string& path, const std::vector<uint8_t>* bytes = nullptr);
    // Loads `bytes` into an unloaded game; false when the file failed.
    bool LoadBytes(const std::vector<uint8_t>& bytes);
    void NoteFileResult(FileResult result, const std::string& path, const std::string& reason);
    // Step 8: the frame's input and time step from the replay; returns the
    // dt the frame runs with (the recorded one, or `dt` at the stop key).
    float ReplayStep(float dt);
    // Marks the load as failed at `field` (the first one named is logged).
    void FailLoad(Core::File& file, const char* field);

    LuaScript* script_ = nullptr;  // the game makes no script of its own
    Core::Ref<LevelFactory> factory_;
    Core::Ref<Engine::SceneGraph> sceneGraph_;
    std::unique_ptr<Collision2D::CollisionEngine> collision_;
    Core::Ref<Physics2D::PhysicsEngine> physics_;
    std::unique_ptr<::Sound::SoundEngine> sound_;
    NullNetwork nullNetwork_;
    NetworkPort* network_ = &nullNetwork_;
    std::unique_ptr<VyxNet> vyxNet_;
    std::vector<VyxBroadcast> onlineSessions_;
    ManagedObjects managedObjects_;
    uint16_t discoveryPort_ = kDiscoveryPort;
    Core::Ref<Level> currentLevel_;
    double frameEndTime_ = 0.0;
    double lastFrameDuration_ = 0.0;
    int32_t resolutionWidth_ = 0;
    int32_t resolutionHeight_ = 0;
    uint32_t currentLevelIndex_ = 0;
    uint32_t startingLevelIndex_ = 0;
    uint32_t requestedLevelIndex_ = 0;
    bool levelChangePending_ = false;
    std::vector<Collision2D::CollisionActor*> collisionAssets_;  // owned
    std::unique_ptr<GUI::HUD> hud_;
    // Requests: 0 none, 1 save, 2 load, 3 write replay data, 4 start replay.
    int32_t requestKind_ = 0;
    std::string savePath_;
    std::string loadPath_;
    FileResult lastFileResult_ = FileResult::None;
    std::string loadFailure_;  // the first field a load found damaged
    bool recording_ = false;
    bool recordingActive_ = false;
    std::string recordingStartPath_;  // the start-state save not yet written
    bool replaying_ = false;
    std::vector<ReplayFrame> replayFrames_;
    std::string replayPath_;
    uint32_t replayPosition_ = 0;
    bool gameStarted_ = false;
    bool shutDown_ = false;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

// The game (Game::GetInstance).
Game* GetGame();

}  // namespace Orvane
