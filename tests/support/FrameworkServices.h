#pragma once
// Game services for framework tests and benchmarks: real collision and
// physics engines, collision assets and a sound engine the test lends, a network port the test sets up (session kind, players,
// templates, consent), and a scratch folder as the executable's folder.
// Constructing TestServices installs them; destroying them uninstalls them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Collision_CollisionActor.h"
#include "Collision_Engine.h"
#include "Math_Vector3D.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_NetworkPort.h"
#include "Physics_Engine.h"

namespace ft {

// A player with devices of its own (or none).
class FakePlayer : public Orvane::NetworkPlayer {
public:
    explicit FakePlayer(int32_t id) : id_(id) {}
    int32_t GetId() const override { return id_; }
    Input::Keyboard* GetKeyboard() override { return keyboard; }
    Input::Mouse* GetMouse() override { return mouse; }

    Input::Keyboard* keyboard = nullptr;
    Input::Mouse* mouse = nullptr;

private:
    int32_t id_;
};

// A session as the test sets it up.
class FakeNetwork : public Orvane::NetworkPort {
public:
    bool IsNetworkGame() const override { return networkGame; }
    bool IsServer() const override { return server; }
    Orvane::NetworkPlayer* FindPlayer(int32_t id) override {
        for (auto& player : players) {
            if (player->GetId() == id) return player.Get();
        }
        return nullptr;
    }
    Orvane::NetworkPlayer* GetLocalPlayer() override { return localPlayer; }
    bool AddNetworkObject(Orvane::GameObject* object, uint32_t, Orvane::NetObjectID*) override {
        added.push_back(object);
        return acceptObjects;
    }
    bool RemoveNetworkObject(Orvane::GameObject* object) override {
        removed.push_back(object);
        return acceptObjects;
    }
    Orvane::GameObject* FindNetworkTemplate(const std::string& name) override {
        auto it = templates.find(name);
        return it == templates.end() ? nullptr : it->second.Get();
    }
    void ClearTemplates() override {
        templates.clear();
        log.push_back("clear templates");
    }
    void SendObjectListRequest() override { log.push_back("object list request"); }
    void UpdateRemoteKeyboards() override { log.push_back("remote keyboards"); }
    void Update(float dt) override {
        log.push_back("network update");
        if (onUpdate) onUpdate(dt);
    }
    bool Shutdown() override {
        log.push_back("network shutdown");
        return networkGame;
    }

    bool networkGame = false;
    bool server = false;
    bool acceptObjects = true;
    std::vector<Core::Ref<FakePlayer>> players;
    Orvane::NetworkPlayer* localPlayer = nullptr;
    std::map<std::string, Core::Ref<Orvane::GameObject>> templates;
    std::vector<Orvane::GameObject*> added;
    std::vector<Orvane::GameObject*> removed;
    std::vector<std::string> log;         // the calls of the game's frame and level switch
    std::function<void(float)> onUpdate;  // runs inside the network update
};

// Installed services over real collision and physics engines and the fake
// network, with a scratch folder as the executable's folder
// (Resources/Scripts inside).
class TestServices : public Orvane::GameServices {
public:
    TestServices() {
        char pattern[] = "/tmp/amble-framework-XXXXXX";
        if (::mkdtemp(pattern)) directory = pattern;
        std::filesystem::create_directories(directory + "/Resources/Scripts");
        Orvane::SetServices(this);
    }
    ~TestServices() override {
        Orvane::SetServices(nullptr);
        std::filesystem::remove_all(directory);
    }

    // Writes Resources/Scripts/<name>.
    void WriteScript(const std::string& name, const std::string& text) const {
        std::ofstream(directory + "/Resources/Scripts/" + name, std::ios::binary) << text;
    }

    std::string GetDirectory() const override { return directory; }
    Collision2D::CollisionEngine* GetCollisionEngine() override { return &collision; }
    Physics2D::PhysicsEngine* GetPhysicsEngine() override { return physics.Get(); }
    Collision2D::CollisionActor* GetCollisionAsset(int32_t index) override {
        return index >= 0 && static_cast<std::size_t>(index) < assets.size() ? assets[static_cast<std::size_t>(index)]
                                                                             : nullptr;
    }
    Orvane::NetworkPort& GetNetwork() override { return network; }
    Input::Keyboard* GetLocalKeyboard() override { return keyboard; }
    Input::Mouse* GetLocalMouse() override { return mouse; }
    Engine::SceneGraph* GetSceneGraph() override { return sceneGraph; }
    Orvane::Level* GetCurrentLevel() override { return currentLevel; }
    Sound::SoundEngine* GetSoundEngine() const override { return sound; }
    void SetListenerPosition(const Math::Vector3D& position) override {
        listener = position;
        ++listenerMoves;
    }

    std::string directory;
    Collision2D::CollisionEngine collision;
    Core::Ref<Physics2D::PhysicsEngine> physics = new Physics2D::PhysicsEngine();
    std::vector<Collision2D::CollisionActor*> assets;  // lent by the test
    FakeNetwork network;
    Input::Keyboard* keyboard = nullptr;
    Input::Mouse* mouse = nullptr;
    Engine::SceneGraph* sceneGraph = nullptr;  // lent by the test
    Orvane::Level* currentLevel = nullptr;     // lent by the test
    Sound::SoundEngine* sound = nullptr;       // lent by the test
    Math::Vector3D listener;
    int listenerMoves = 0;
};

}  // namespace ft
