#pragma once
// What game objects, layers and levels need of the game around them: the
// resource folder, the collision engine, the network replication and the
// local input devices. The game installs itself as the services; tests
// install their own. Every caller copes with no services installed (a
// destructor that runs after shutdown, an object made by the class
// registry in a tool).
#include <string>

namespace Collision2D {
class CollisionEngine;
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
    virtual NetworkPort& GetNetwork() = 0;
    virtual Input::Keyboard* GetLocalKeyboard() = 0;
    virtual Input::Mouse* GetLocalMouse() = 0;
};

// The installed services, or null. Not counted: the installer uninstalls
// (SetServices(nullptr)) before it goes.
GameServices* GetServices();
void SetServices(GameServices* services);

// The installed collision engine, or null.
Collision2D::CollisionEngine* GetCollisionEngine();

}  // namespace Orvane
