// Player groups.
#include "Orvane_VyxGroup.h"

#include <algorithm>
#include <atomic>

#include "Orvane_ObjectHandle.h"

namespace Orvane {

namespace {

// Incremented before use; 1 is "All_Players".
std::atomic<int32_t> g_lastGroupId{VyxGroup::kAllPlayersId};

}  // namespace

// The counter starts at kAllPlayersId and is incremented before its value is used, so the first
// group made here gets id 2, the next 3, and id 1 is never handed out; the atomic increment keeps
// ids distinct even when groups are made on several threads.
VyxGroup::VyxGroup(const std::string& name, VyxPlayer* owner) : VyxGroup(name, owner, ++g_lastGroupId) {}

VyxGroup::VyxGroup(const std::string& name, VyxPlayer* owner, int32_t id)
    : handle_(ObjectHandles::RegisterNew(this)), name_(name), id_(id), owner_(owner) {}

VyxGroup::~VyxGroup() { ObjectHandles::Unregister(handle_); }

// Goes through the private constructor with id 1 and no owner, so the counter is not advanced.
VyxGroup* VyxGroup::NewAllPlayers() { return new (CORE_HERE) VyxGroup(kAllPlayersName, nullptr, kAllPlayersId); }

void VyxGroup::PushToScript(lua_State* state) { PushHandle(state, handle_, "VyxGroup"); }

void VyxGroup::Sort() {
    // Members are kept in ascending id order after every add or remove; stable_sort leaves members
    // whose ids compare equal in their insertion order.
    std::stable_sort(
        members_.begin(), members_.end(),
        [](const Core::Ref<VyxPlayer>& a, const Core::Ref<VyxPlayer>& b) { return a->GetId() < b->GetId(); });
}

bool VyxGroup::AddPlayer(VyxPlayer* player) {
    // Duplicates are judged by id, so a different player object carrying an id already present is
    // refused, as is null.
    if (!player || FindPlayerById(player->GetId())) return false;
    members_.emplace_back(player);
    Sort();
    return true;
}

bool VyxGroup::RemovePlayerById(int32_t id) {
    // Only the first member with that id is erased; erasing keeps the remaining order, and the
    // sort afterwards re-establishes id order.
    auto it = std::find_if(members_.begin(), members_.end(),
                           [id](const Core::Ref<VyxPlayer>& p) { return p->GetId() == id; });
    if (it == members_.end()) return false;
    members_.erase(it);
    Sort();
    return true;
}

bool VyxGroup::RemovePlayerByName(const std::string& name) {
    // When several members share a name, only the first in id order goes and the others stay.
    auto it = std::find_if(members_.begin(), members_.end(),
                           [&name](const Core::Ref<VyxPlayer>& p) { return p->GetName() == name; });
    if (it == members_.end()) return false;
    members_.erase(it);
    Sort();
    return true;
}

VyxPlayer* VyxGroup::FindPlayerById(int32_t id) const {
    for (const auto& p : members_)
        if (p->GetId() == id) return p.Get();
    return nullptr;
}

VyxPlayer* VyxGroup::FindPlayerByName(const std::string& name) const {
    for (const auto& p : members_)
        if (p->GetName() == name) return p.Get();
    return nullptr;
}

// Each lookup is a linear scan over the id-sorted list, so the first match in ascending id order
// is returned.
VyxPlayer* VyxGroup::FindPlayerByAddress(const Network::Vyx_Address& address) const {
    for (const auto& p : members_)
        if (p->GetAddress().Equals(address)) return p.Get();
    return nullptr;
}

bool VyxGroup::ContainsPlayerId(const VyxPlayer* player) const {
    // Membership is tested by id, not by pointer: a different player object with the same id
    // counts as contained.
    return player && FindPlayerById(player->GetId()) != nullptr;
}

}  // namespace Orvane
