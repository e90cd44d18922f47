#pragma once
// The game objects' view of network replication: whether this is a network
// game and which side, the players and their input devices, and the
// registration of replicated objects. NullNetwork is the port of a game
// without a session: not a network game, no players, every registration
// refused.
//
// NetObjectID names a replicated object across peers (owner player id and
// the object's serial); VyxComponentManager is the holder a game object
// creates for its network components.
#include <cstdint>
#include <string>

#include "Core_Memory.h"
#include "Core_Object.h"

namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input

namespace Orvane {

class GameObject;

class NetObjectID : public Core::Object {
public:
    NetObjectID(int32_t owner, int32_t serial) : owner_(owner), serial_(serial) {}

    // The owner's player id (0: the local player) and the object's serial.
    int32_t GetOwner() const { return owner_; }
    int32_t GetSerial() const { return serial_; }

private:
    int32_t owner_;
    int32_t serial_;
};

class VyxComponentManager : public Core::Object {
public:
    VyxComponentManager() = default;

    Core::Vector<Core::Ref<Core::Object>>& GetComponents() { return components_; }

private:
    Core::Vector<Core::Ref<Core::Object>> components_;
};

// A participant of a session; scripts see it as "VyxPlayer".
class NetworkPlayer : public Core::Object {
public:
    virtual int32_t GetId() const = 0;
    virtual Input::Keyboard* GetKeyboard() = 0;
    virtual Input::Mouse* GetMouse() = 0;
};

class NetworkPort {
public:
    NetworkPort() = default;
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;
    virtual ~NetworkPort() = default;

    virtual bool IsNetworkGame() const = 0;
    virtual bool IsServer() const = 0;
    // Null for an unknown id.
    virtual NetworkPlayer* FindPlayer(int32_t id) = 0;
    virtual NetworkPlayer* GetLocalPlayer() = 0;
    // Replicates an object added to the layer of that index; false refuses it.
    virtual bool AddNetworkObject(GameObject* object, uint32_t layerIndex, NetObjectID* id) = 0;
    // Announces the removal of a replicated object; false refuses it.
    virtual bool RemoveNetworkObject(GameObject* object) = 0;
    // The template registered under a network template name, or null.
    virtual GameObject* FindNetworkTemplate(const std::string& name) = 0;
    // Forgets the templates of the level that ends.
    virtual void ClearTemplates() = 0;
    // On a client: asks the host for its replicated objects (after a level
    // switch).
    virtual void SendObjectListRequest() = 0;
    // Once a frame, after the physics post-collision step: every remote
    // player's keyboard is reset (the host's own excepted), then the
    // session's events, messages and synchronisation are served.
    virtual void UpdateRemoteKeyboards() = 0;
    virtual void Update(float dt) = 0;
    // The keyboard and mouse of an object whose owner is not in the session
    // (no key, no button, ever); only a port that serves a session has them.
    virtual Input::Keyboard* GetIdleKeyboard() { return nullptr; }
    virtual Input::Mouse* GetIdleMouse() { return nullptr; }
    // Closes the session (game shutdown); false when none was open.
    virtual bool Shutdown() = 0;
};

class NullNetwork : public NetworkPort {
public:
    bool IsNetworkGame() const override { return false; }
    bool IsServer() const override { return false; }
    NetworkPlayer* FindPlayer(int32_t) override { return nullptr; }
    NetworkPlayer* GetLocalPlayer() override { return nullptr; }
    bool AddNetworkObject(GameObject*, uint32_t, NetObjectID*) override { return false; }
    bool RemoveNetworkObject(GameObject*) override { return false; }
    GameObject* FindNetworkTemplate(const std::string&) override { return nullptr; }
    void ClearTemplates() override {}
    void SendObjectListRequest() override {}
    void UpdateRemoteKeyboards() override {}
    void Update(float) override {}
    bool Shutdown() override { return false; }
};

}  // namespace Orvane
