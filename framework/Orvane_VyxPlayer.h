#pragma once
// A participant of a network session. The host gives every remote player a
// remote keyboard and mouse fed by its input messages; the host's own player
// uses the game's devices. Scripts hold players by object handle, so a
// player that left is an error there, never freed memory.
#include <cstdint>
#include <string>

#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Network_Engine.h"
#include "Orvane_NetMessages.h"
#include "Orvane_NetworkPort.h"

namespace Orvane {

class VyxPlayer : public NetworkPlayer {
public:
    VyxPlayer();
    VyxPlayer(const std::string& name, bool local, bool host, const Network::Vyx_Address& address);
    // From a player record: id, host flag, address and name; not local.
    explicit VyxPlayer(const PlayerRecord& record);
    ~VyxPlayer() override;

    void PushToScript(lua_State* state) override;

    int32_t GetId() const override { return id_; }
    void SetId(int32_t id) { id_ = id; }
    // The game's own devices for the host's local player, else the remote ones.
    Input::Keyboard* GetKeyboard() override;
    Input::Mouse* GetMouse() override;
    // Replaces the remote devices with new ones.
    void CreateRemoteDevices();

    const std::string& GetName() const { return name_; }
    bool IsLocal() const { return local_ != 0; }
    bool IsHost() const { return host_ != 0; }
    const Network::Vyx_Address& GetAddress() const { return address_; }
    void SetAddress(const Network::Vyx_Address& address) { address_ = address; }
    bool HasWorld() const { return worldReceived_ != 0; }
    void SetWorldReceived(bool received) { worldReceived_ = received ? 1 : 0; }
    double GetPing() const { return pingMs_; }
    void SetPing(double ms) { pingMs_ = ms; }
    int32_t GetHandle() const { return handle_; }

    PlayerRecord GetRecord() const;

private:
    int32_t handle_;
    Core::Ref<Input::Keyboard> keyboard_;
    Core::Ref<Input::Mouse> mouse_;
    std::string name_;
    int32_t id_ = 0;
    uint8_t local_ = 0;
    uint8_t host_ = 0;
    Network::Vyx_Address address_;
    uint8_t worldReceived_ = 0;
    double pingMs_ = 0.0;
};

}  // namespace Orvane
