#pragma once
// What game objects, layers and levels need of the game around them: the
// resource folder, the collision and physics engines, the collision assets,
// the network replication, the local input devices, the scene graph, the
// current level, the sound engine and the sound listener. The game installs
// itself as the services; tests install their own. Every caller copes with
// no services installed (a destructor that runs after shutdown, an object
// made by the class registry in a tool).
#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine {
class SceneGraph;
}
namespace Math {
class Vector3D;
}
namespace Collision2D {
class CollisionActor;
class CollisionEngine;
}  // namespace Collision2D
namespace Physics2D {
class PhysicsEngine;
}
namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input
namespace Sound {
class SoundEngine;
}

namespace Orvane {

class Level;
class NetworkPort;

class GameServices {
public:
    GameServices() = default;
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;
    virtual ~GameServices() = default;

    // The executable's folder, without a trailing separator.
    virtual std::string GetDirectory() const = 0;
    virtual Collision2D::CollisionEngine* GetCollisionEngine() = 0;
    virtual Physics2D::PhysicsEngine* GetPhysicsEngine() = 0;
    // The collision actor at a position of the game's collision-asset list;
    // null outside the list.
    virtual Collision2D::CollisionActor* GetCollisionAsset(int32_t index) = 0;
    virtual NetworkPort& GetNetwork() = 0;
    virtual Input::Keyboard* GetLocalKeyboard() = 0;
    virtual Input::Mouse* GetLocalMouse() = 0;
    // The scene graph levels hang their layers on and draw through; null
    // when there is none (nothing is attached or drawn then).
    virtual Engine::SceneGraph* GetSceneGraph() = 0;
    // Null between levels.
    virtual Level* GetCurrentLevel() = 0;
    // Null without sound: every sound object then does nothing.
    virtual ::Sound::SoundEngine* GetSoundEngine() const = 0;
    // Places the sound listener; nothing without sound.
    virtual void SetListenerPosition(const Math::Vector3D& position) = 0;
};

// The installed services, or null. Not counted: the installer uninstalls
// (SetServices(nullptr)) before it goes.
GameServices* GetServices();
void SetServices(GameServices* services);

// A plain file name of a resource or saves folder, as saved files, peers
// and scripts may name one: 1 to `maxBytes` bytes, no folder, drive or
// parent part ('\\', '/', ':', ".."), no control byte (below 0x20, 0x7F) and
// no leading '.' (that covers "." and "..", and keeps the names of
// temporary files apart).
bool IsPlainFileName(const std::string& name, std::size_t maxBytes = 255);

// The engine path of a script of the game's scripts folder
// ("<directory>\Resources\Scripts\<name>"); false (path untouched) without
// services or for a name that is not plain.
bool GetScriptPath(const std::string& name, std::string& path);
// Whether an engine path names a regular file to compile as a script (a
// folder is none).
bool IsScriptFile(const std::string& path);

// The installed collision (physics) engine, or null.
Collision2D::CollisionEngine* GetCollisionEngine();
Physics2D::PhysicsEngine* GetPhysicsEngine();

}  // namespace Orvane
