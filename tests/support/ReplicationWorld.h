#pragma once
// A headless world of network play: installed test services whose network
// is a real VyxNet, a level of two layers, local input devices read from the
// installed input source, and one frame as the game runs it (input, the
// level's pass, remote keyboards reset, the network update). The two-process
// test, its helper and the replication benchmark share it.
#include <memory>
#include <string>

#include "FrameworkServices.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_VyxNet.h"

namespace rt {

// Services whose network is a real session layer (the fake one before it is
// made and after it is gone).
class NetServices : public ft::TestServices {
public:
    Orvane::NetworkPort& GetNetwork() override {
        if (net) return *net;
        return network;
    }
    std::unique_ptr<Orvane::VyxNet> net;
};

class ReplicationWorld {
public:
    explicit ReplicationWorld(const std::string& levelName, int layers = 2) {
        services.net = std::make_unique<Orvane::VyxNet>();
        Input::Keyboard::CreateLocal(keyboard);
        Input::Mouse::CreateLocal(mouse);
        services.keyboard = keyboard.Get();
        services.mouse = mouse.Get();
        MakeLevel(levelName, layers);
    }
    ~ReplicationWorld() {
        // The objects go before the session layer that may still list them,
        // the session layer before the services it reaches.
        DropLevel();
        net().Shutdown();
        services.net.reset();
    }
    ReplicationWorld(const ReplicationWorld&) = delete;
    ReplicationWorld& operator=(const ReplicationWorld&) = delete;

    Orvane::VyxNet& net() { return *services.net; }
    Orvane::Layer* layer(int index = 0) { return level ? level->GetLayer(index) : nullptr; }

    // The current level ends: every layer releases its objects.
    void DropLevel() {
        if (!level) return;
        for (int i = 0; i < level->GetLayersCount(); ++i) level->GetLayer(i)->ReleaseAll();
        services.currentLevel = nullptr;
        level.Reset();
    }
    void MakeLevel(const std::string& name, int layers = 2) {
        level = new Orvane::Level();
        level->SetName(name);
        for (int i = 0; i < layers; ++i) level->AddLayer(new Orvane::Layer());
        services.currentLevel = level.Get();
    }
    // A level switch as the game runs it in a network game: the old level
    // released, the templates cleared, the new level made and, on a client,
    // the object list asked for.
    void SwitchLevel(const std::string& name) {
        DropLevel();
        net().ClearTemplates();
        MakeLevel(name);
        if (!net().IsServer()) net().SendObjectListRequest();
    }

    // One frame of the game's order: input, the level's pass, the remote
    // keyboards reset, the network update.
    void Frame(float dt) {
        keyboard->Update();
        mouse->Update();
        if (level) level->UpdatePass(dt);
        net().UpdateRemoteKeyboards();
        net().Update(dt);
    }

    NetServices services;
    Core::Ref<Input::Keyboard> keyboard;
    Core::Ref<Input::Mouse> mouse;
    Core::Ref<Orvane::Level> level;
};

}  // namespace rt
