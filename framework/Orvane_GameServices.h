#pragma once
// What game objects, layers and levels need of the game around them: the
// resource folder, the collision and physics engines, the collision assets,
// the network replication and the local input devices. The game installs
// itself as the services; tests install their own. Every caller copes with
// no services installed (a destructor that runs after shutdown, an object
// made by the class registry in a tool).
#include <cstdint>
#include <string>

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

namespace Orvane {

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
};

// The installed services, or null. Not counted: the installer uninstalls
// (SetServices(nullptr)) before it goes.
GameServices* GetServices();
void SetServices(GameServices* services);

// The installed collision (physics) engine, or null.
Collision2D::CollisionEngine* GetCollisionEngine();
Physics2D::PhysicsEngine* GetPhysicsEngine();

}  // namespace Orvane
