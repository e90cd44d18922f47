#pragma once
// MyGame: the game's application object, the one Orvane::Game the program
// runs (made by CreateApplication, Ambleroot_Application.cpp, with
// MyLevelFactory). It configures the
// engine when it is built (60 frames a second with the frame limiter, master
// volume 1.0, physics scale 15 and 150 solver iterations, title "Ambleroot"
// and the icon), and implements three hooks of Orvane::Game: the game start
// (HUD cursor hidden, full screen, volume 0.5), the pre-level hook of every
// frame (title "Amble Root!", the pending level change, the master volume)
// and the contact properties (every contact accepted as preset).
//
// While a level runs, the pictures of the level the player meets next (a
// stage's: the next stage; a splash screen's: the title, until the title's
// textures are held) are decoded on a thread of the game's own
// (PAL::ImagePreload), and their textures' levels made there
// (Renderer::PrepareTexture); the thread is waited for when the game ends.
// Then the textures are loaded (uploaded) a few each frame and held until
// the next level is built, so that its switch loads none of them.
//
// Game-wide services for the game's classes, which reach them through the
// interface Ambleroot::GameShell (Ambleroot::GetShell()):
//   - the level change with fade: RequestLevelChange asks the registered
//     camera to fade out; once its fade machine is in "State_Black" the
//     pre-level hook requests the level from the framework, which switches
//     at the start of the next frame; the new level's camera registers at
//     its start and fades in. The registration is a handle: the camera's
//     OnEnd and destructor give it up, so a request made while no camera
//     of the current level has started is refused (false), and the asker
//     may ask again;
//   - IsGameplayActive: false while a change is pending or while paused;
//   - PlaySound and PlayMusic: "sound1" (1.5 s) and "music1" (looping)
//     Orvane::Sound objects in layer 1 of the current level;
//   - the shared state of the menus (paused, volume, gameWon) and debug
//     output into the level's form "theDebug" (debug mode only; nothing in
//     the game turns debug mode on).
//
// None of these fields is part of a saved game: Save and Load forward to
// Orvane::Game, and a load relinks the loaded level's objects.
//
// Every switch between full screen and window goes through the protected
// pair IsDisplayFullScreen / SetDisplayFullScreen, which tests replace.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelContent.h"
#include "Internal_TextureOGL.h"
#include "Orvane_Game.h"
#include "PAL_Image.h"

class MyGame : public Orvane::Game, public Ambleroot::GameShell {
public:
    MyGame(Orvane::LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startingLevel,
           Renderer::IRenderer* sceneRenderer = nullptr);
    // Shutdown while the hooks are still this class's.
    ~MyGame() override;

    void Save(Core::File& file) override;
    // The framework's load, then Relink when it read.
    void Load(Core::File& file) override;
    // Every Relinkable object of the current level, then the level, finds
    // its links again (a loaded level's links were not saved).
    virtual void Relink();

    // ---- Hooks
    void OnGameStart() override;
    void PreLevelUpdate(float dt) override;
    bool GetContactProperties(Orvane::GameObject* a, Orvane::GameObject* b, float* restitution,
                              float* friction) override;

    // ---- Level change with fade
    // Takes the request (true) unless a change is pending already, no camera
    // is registered, or the name resolves to no level: "NextStage" needs a
    // level after the current one, any other name must be the factory's.
    bool RequestLevelChange(const std::string& name) override;
    // The registered camera's fade machine is in "State_Black" (false
    // without a registered camera).
    bool IsScreenBlack() const override;
    // The fade request (not Orvane::Game::IsLevelChangePending, the
    // framework's switch request).
    bool IsFadeChangePending() const override { return fadeChangePending_; }
    void ClearFadeChangePending() { fadeChangePending_ = false; }
    const std::string& GetPendingLevelName() const { return pendingLevelName_; }
    bool IsGameplayActive() const override { return !fadeChangePending_ && !paused_; }
    void RestartLevel() override { Orvane::Game::RestartLevel(); }

    // ---- The registered camera (the current level's, from its start)
    // Registers the camera and clears the fade request.
    void RegisterCamera(class_camera* camera) override;
    // Clears the registration when it names this camera.
    void UnregisterCamera(const class_camera* camera) override;
    class_camera* GetRegisteredCamera() const;

    // ---- Sounds
    // A "sound1" object playing "\Resources\Sounds\<file>" once, destroyed
    // after 1.5 s, in layer 1 of the current level; nothing without one.
    void PlaySound(const std::string& file) override;
    // The looping "music1" object (intensity 10, no lifetime) in layer 1;
    // null when none was made. The layer owns it.
    Orvane::Sound* PlayMusic(const std::string& file) override;

    // ---- Debug output (debug mode only): the text and a line break
    // appended to the form "theDebug".
    void DebugPrint(const char* text);
    void DebugPrintString(const std::string& text) override;

    // ---- Shared state
    bool IsPaused() const override { return paused_; }
    void SetPaused(bool paused) override { paused_ = paused; }
    // The master volume applied every frame (0.5 from the game start).
    float GetVolume() const override { return volume_; }
    void SetVolume(float volume) override { volume_ = volume; }
    bool IsGameWon() const override { return gameWon_; }
    void SetGameWon(bool won) override { gameWon_ = won; }
    bool IsDebugMode() const { return debugMode_; }
    void SetDebugMode(bool on) { debugMode_ = on; }

    // ---- Display (menus and the debug key use these)
    bool IsFullScreenDisplay() override { return IsDisplayFullScreen(); }
    void ToggleFullScreenDisplay() override { SetDisplayFullScreen(!IsDisplayFullScreen()); }

    // ---- The program, as Orvane::Game gives it
    Input::Keyboard* GetLocalKeyboard() override { return Orvane::Game::GetLocalKeyboard(); }
    Input::Mouse* GetLocalMouse() override { return Orvane::Game::GetLocalMouse(); }
    Orvane::Level* GetCurrentLevel() override { return Orvane::Game::GetCurrentLevel(); }
    void SetTitle(const std::string& title) override { Orvane::Game::SetTitle(title); }
    void Quit() override { Orvane::Game::Quit(); }

    // The next level's pictures being made ahead: a batch listed (it starts
    // at a frame once the last one has ended) or running, or textures left
    // to load (at frames).
    bool IsLoadingAhead() const { return !preloadNext_.empty() || preload_.IsRunning() || !loadAhead_.empty(); }
    bool IsPreloadRunning() const { return preload_.IsRunning(); }
    // Off: nothing is made ahead from the next frame on (what was is
    // dropped, a running batch asked to stop), so that a switch meets its
    // pictures as at a start that goes on at once; on by default.
    void SetMakingAhead(bool on);

    // The frame's end: once, in a splash screen's frame after its first, the
    // driver is readied for the draws the first stage brings (tile maps)
    // before the frame is shown.
    void EndFrame() override;

protected:
    // The one place the game reads and switches the display mode.
    virtual bool IsDisplayFullScreen();
    virtual void SetDisplayFullScreen(bool on);

private:
    // Sets the window title unless it reads so already.
    void ShowTitle(const std::string& title);
    // The debug keys; the first one triggered acts.
    void HandleDebugKeys();
    // Step 3 of the pre-level hook: a pending change goes to the framework
    // once the screen is black.
    void CarryOutPendingChange();
    // Holds the title's textures from its first frame on (titleTextures_).
    void KeepTitleTextures();
    // Every frame: at a level's first, the next level's pictures are listed
    // (the last level's batch asked to stop); they are decoded once no batch
    // runs.
    void PreloadNextLevel();
    // Loads textures of loadAhead_ into texturesAhead_.
    void LoadTexturesAhead();
    // Drops the texture levels made ahead (Renderer::PrepareTexture) once
    // they are not wanted (forgetPrepared_) and no batch runs that makes more.
    void ForgetPreparedWhenIdle();
    bool IsKnownLevelTarget(const std::string& name);
    // A sound object of the current level's layer 1, made and added as
    // PlaySound and PlayMusic make them; null when there is no such layer.
    Orvane::Sound* AddSound(const std::string& file, const char* name, float intensity, bool looping, float lifetime);

    bool paused_ = false;
    int32_t camera_ = 0;  // handle of the registered class_camera
    bool fadeChangePending_ = false;
    std::string pendingLevelName_;
    float volume_ = 0.5f;
    bool debugMode_ = false;
    bool gameWon_ = false;
    // The title's pictures are the largest the game shows, and loading them
    // again made the way back from the ending the slowest level switch: once
    // the title has been built, its textures (with those every level shares)
    // stay loaded for the rest of the game. One fixed set, taken once.
    std::unique_ptr<Renderer::TextureHold> titleTextures_;
    uint32_t preloadedFor_ = UINT32_MAX;    // the level whose next level is listed
    std::vector<std::string> preloadNext_;  // file names, until the batch starts
    // Those whose textures are made ahead too, with their mipmap setting,
    // under these limits.
    std::map<std::string, bool> preloadMipmaps_;
    Renderer::TextureLimits preloadLimits_;
    // Their textures, loaded once the batch is done, up to this many bytes a
    // frame (one at least); held until the next level's first frame.
    static constexpr std::size_t kTextureBytesAheadPerFrame = std::size_t{1} << 20;
    std::deque<Ambleroot::LevelImage> loadAhead_;
    std::vector<Core::Ref<Renderer::ITexture>> texturesAhead_;
    PAL::ImagePreload preload_;
    bool driverReadied_ = false;  // DrawUnseen done (or not needed: another renderer)
    bool readyDriver_ = false;    // due at this frame's end
    bool makingAhead_ = true;
    bool forgetPrepared_ = false;
};

namespace Ambleroot {

// The running game as a MyGame, or null. The game's classes use
// GetShell() instead.
MyGame* GetMyGame();

}  // namespace Ambleroot
