#pragma once
// A named, numbered set of session players, kept in ascending id order.
// Group ids come from one process-wide counter; id 1 is reserved for
// "All_Players", the group of every player that each session layer keeps, so
// addressee 1 always means everyone.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Network_Engine.h"
#include "Orvane_VyxPlayer.h"

namespace Orvane {

class VyxGroup : public Core::Object {
public:
    static constexpr int32_t kAllPlayersId = 1;
    static constexpr const char* kAllPlayersName = "All_Players";

    // A group with the next group id (2 and up).
    VyxGroup(const std::string& name, VyxPlayer* owner);
    ~VyxGroup() override;
    // A new "All_Players" group (id 1, no owner).
    static VyxGroup* NewAllPlayers();

    void PushToScript(lua_State* state) override;

    // False for none and for a player whose id is present already.
    bool AddPlayer(VyxPlayer* player);
    // Remove the first member (in list order) that matches; false when none.
    bool RemovePlayerById(int32_t id);
    bool RemovePlayerByName(const std::string& name);
    VyxPlayer* FindPlayerById(int32_t id) const;
    VyxPlayer* FindPlayerByName(const std::string& name) const;
    // Same IPv4 address and port.
    VyxPlayer* FindPlayerByAddress(const Network::Vyx_Address& address) const;
    bool ContainsPlayerId(const VyxPlayer* player) const;
    // A copy of the members, for walks that send or call out.
    std::vector<Core::Ref<VyxPlayer>> CopyMembers() const { return members_; }
    void Clear() { members_.clear(); }
    void Sort();

    int32_t GetMemberCount() const { return static_cast<int32_t>(members_.size()); }
    const std::string& GetName() const { return name_; }
    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    VyxPlayer* GetOwner() const { return owner_.Get(); }
    void SetOwner(VyxPlayer* owner) { owner_ = owner; }
    int32_t GetHandle() const { return handle_; }

private:
    VyxGroup(const std::string& name, VyxPlayer* owner, int32_t id);

    int32_t handle_;
    std::string name_;
    int32_t id_;
    Core::Ref<VyxPlayer> owner_;
    std::vector<Core::Ref<VyxPlayer>> members_;
};

}  // namespace Orvane
