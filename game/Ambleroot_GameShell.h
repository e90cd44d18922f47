#pragma once
// GameShell: the part of the running game the game's classes use, and all
// they know of it. MyGame implements it; a class reaches it through
// GetShell(), which is null without a game of this game's own (no game, or
// a plain Orvane::Game): the classes then stand still, as if gameplay were
// inactive. MyGame.h describes the level change with fade, the sounds and
// the shared menu state.
#include <string>

class class_camera;

namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input

namespace Orvane {
class Level;
class Sound;
}  // namespace Orvane

namespace Ambleroot {

class GameShell {
public:
    // The level name RequestLevelChange knows besides the factory's.
    static constexpr const char* kNextStage = "NextStage";

    // ---- Level change with fade
    virtual bool RequestLevelChange(const std::string& name) = 0;
    virtual bool IsScreenBlack() const = 0;
    virtual bool IsFadeChangePending() const = 0;
    // False while a change is pending or while paused.
    virtual bool IsGameplayActive() const = 0;
    virtual void RegisterCamera(class_camera* camera) = 0;
    virtual void UnregisterCamera(const class_camera* camera) = 0;
    virtual void RestartLevel() = 0;

    // ---- Sounds in layer 1 of the current level
    virtual void PlaySound(const std::string& file) = 0;
    virtual Orvane::Sound* PlayMusic(const std::string& file) = 0;

    // ---- The menus' shared state and the display
    virtual bool IsPaused() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual float GetVolume() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual bool IsGameWon() const = 0;
    virtual void SetGameWon(bool won) = 0;
    virtual bool IsFullScreenDisplay() = 0;
    virtual void ToggleFullScreenDisplay() = 0;

    // ---- The program: input, level, window title, quitting, debug text
    virtual Input::Keyboard* GetLocalKeyboard() = 0;
    virtual Input::Mouse* GetLocalMouse() = 0;
    virtual Orvane::Level* GetCurrentLevel() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void Quit() = 0;
    virtual void DebugPrintString(const std::string& text) = 0;

protected:
    ~GameShell() = default;
};

// The running game's shell, or null.
GameShell* GetShell();

}  // namespace Ambleroot
