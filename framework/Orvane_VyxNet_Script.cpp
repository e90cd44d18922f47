// The network script tables: "VyxNet" (14 entries), "VyxBroadcast" (5),
// "VyxPlayer" (5) and "VyxGroup" (7). Players and groups are pushed as
// handles, so one that left is a script error, never freed memory; so is the
// session layer, which lives as long as its game; a broadcast is a copy the
// script owns. An argument that must be an object and is not,
// or too few arguments, makes an entry return nothing. Where an id or a name
// is accepted, a number (truncated to an integer) is an id. Ids and counts
// are returned as unsigned numbers.
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_Game.h"
#include "Orvane_GameObject.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Orvane_VyxNet.h"

namespace Orvane {

namespace {

using namespace ScriptArguments;
using Script::HasArguments;
using Script::ToFlag;

// The signed id is cast to unsigned before pushing, so an id of -1 reaches the script as
// 4294967295 and an id of 7 stays 7.
int PushId(lua_State* state, int32_t id) { return PushNumber(state, static_cast<uint32_t>(id)); }

// Only a value of Lua number type counts as an id. A numeric string such as "3" has type
// LUA_TSTRING, so it is looked up as a name.
bool IsId(lua_State* state, int index) { return lua_type(state, index) == LUA_TNUMBER; }

// Callers reach this only after IsId has seen a number in the same slot, so the check cannot fail
// on type.
int32_t IdArgument(lua_State* state, int index) { return Script::CheckInteger(state, index); }

// When the call has fewer than index arguments, this gives null without looking at the slot.
// Callers treat that null as "no player given".
VyxPlayer* PlayerArgument(lua_State* state, int index) {
    return HasArguments(state, index) ? Script::ToObjectArgument<VyxPlayer>(state, index, "VyxPlayer") : nullptr;
}

// Same as PlayerArgument, but for the "VyxGroup" type name. Callers use the null to push no
// result.
VyxGroup* GroupArgument(lua_State* state, int index) {
    return HasArguments(state, index) ? Script::ToObjectArgument<VyxGroup>(state, index, "VyxGroup") : nullptr;
}

// A member of the group by id or name, pushed, or nil.
int QueryMember(const VyxGroup& group, lua_State* state) {
    // A call with no arguments pushes nothing, so the script gets no result rather than nil.
    if (!HasArguments(state, 1)) return 0;
    // The type of the first argument picks the lookup: QueryPlayer(3) searches for id 3, and
    // QueryPlayer("3") searches for the name "3".
    VyxPlayer* found =
        IsId(state, 1) ? group.FindPlayerById(IdArgument(state, 1)) : group.FindPlayerByName(CheckString(state, 1));
    return PushObjectOrNil(state, found);
}

// ---------------------------------------------------------------- "VyxNet"

int AddBaseNetObject(VyxNet& net, lua_State* state) {
    // Both the object and its name must be present before either is read.
    if (!HasArguments(state, 2)) return 0;
    // A core object that is not a GameObject fails the cast and yields no result, the same as a
    // missing argument.
    auto* object = dynamic_cast<GameObject*>(Script::ToCoreObjectArgument(state, 1));
    if (!object) return 0;
    return PushBoolean(state, net.AddBaseNetObject(object, CheckString(state, 2)));
}

int RemoveNetObjectsControlledBy(VyxNet& net, lua_State* state) {
    // Returns no value whether or not a player was given. The script cannot tell if anything was
    // removed.
    if (VyxPlayer* player = PlayerArgument(state, 1)) net.RemoveNetObjectsControlledBy(player);
    return 0;
}

int CreateGroup(VyxNet& net, lua_State* state) {
    // A missing group pushes nothing; otherwise the script gets the success flag of the session
    // call.
    VyxGroup* group = GroupArgument(state, 1);
    return group ? PushBoolean(state, net.CreateGroup(group)) : 0;
}

int DestroyGroup(VyxNet& net, lua_State* state) {
    VyxGroup* group = GroupArgument(state, 1);
    return group ? PushBoolean(state, net.DestroyGroup(group)) : 0;
}

// reliable, text; then an echo flag, or a group and an echo flag.
int SendTextMessage(VyxNet& net, lua_State* state) {
    // The reliability flag and the text are required; the remaining arguments choose the target.
    if (!HasArguments(state, 2)) return 0;
    const bool reliable = ToFlag(state, 1);
    const std::string text = CheckString(state, 2);
    // With two or three arguments, the third is the echo flag and the message goes to the whole
    // session, e.g. SendTextMessage(true, "hi", false). With four, SendTextMessage(true, "hi", g,
    // true) sends to group g with echo on.
    if (!HasArguments(state, 4)) return PushBoolean(state, net.SendTextMessage(reliable, text, ToFlag(state, 3)));
    return PushBoolean(state, net.SendTextMessageToGroup(reliable, text, GroupArgument(state, 3), ToFlag(state, 4)));
}

int SendTextMessageToPlayer(VyxNet& net, lua_State* state) {
    // The player is required as the third argument. The echo flag in slot 4 is passed through
    // ToFlag whether or not it was given.
    if (!HasArguments(state, 3)) return 0;
    const bool reliable = ToFlag(state, 1);
    const std::string text = CheckString(state, 2);
    return PushBoolean(state, net.SendTextMessageToPlayer(reliable, text, PlayerArgument(state, 3), ToFlag(state, 4)));
}

// Data messages are not offered to scripts.
int SendDataMessage(VyxNet&, lua_State*) { return 0; }

// Searches the group returned by GetAllPlayers, so it finds any session member by id or name.
int QueryPlayer(VyxNet& net, lua_State* state) { return QueryMember(*net.GetAllPlayers(), state); }

int QueryGroup(VyxNet& net, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The optional second argument is passed as the owner to whichever lookup runs; without it,
    // null is passed.
    VyxPlayer* owner = PlayerArgument(state, 2);
    VyxGroup* found = IsId(state, 1) ? net.FindGroupById(IdArgument(state, 1), owner)
                                     : net.FindGroupByName(CheckString(state, 1), owner);
    return PushObjectOrNil(state, found);
}

int GetSessionPlayers(VyxNet& net, lua_State* state) {
    // Copies the refs, which keeps every player alive until the list has been pushed.
    const std::vector<Core::Ref<VyxPlayer>> players = net.GetSessionPlayersList();
    // An empty session gives nil, not an empty table.
    if (players.empty()) {
        lua_pushnil(state);
        return 1;
    }
    // PushObjectList takes raw base pointers; they stay valid because players still holds the
    // refs.
    std::vector<Core::Base*> list;
    for (const auto& player : players) list.push_back(player.Get());
    return PushObjectList(state, list);
}

int GetSessionPlayersNumber(VyxNet& net, lua_State* state) {
    // Counts the members of the same all-players group that QueryPlayer searches.
    return PushNumber(state, net.GetAllPlayers()->GetMemberCount());
}

int GetLocalPlayer(VyxNet& net, lua_State* state) { return PushObjectOrNil(state, net.GetLocalPlayer()); }

int GetBroadcastTimeOut(VyxNet& net, lua_State* state) { return PushNumber(state, net.GetBroadcastTimeOut()); }

// Both data-message names map to the stub, so each returns nothing to the script.
const Script::Method kVyxNetMethods[] = {
    {"AddBaseNetObject", Script::Call<&AddBaseNetObject>},
    {"RemoveNetObjectsControlledBy", Script::Call<&RemoveNetObjectsControlledBy>},
    {"CreateGroup", Script::Call<&CreateGroup>},
    {"DestroyGroup", Script::Call<&DestroyGroup>},
    {"SendTextMessage", Script::Call<&SendTextMessage>},
    {"SendTextMessageToPlayer", Script::Call<&SendTextMessageToPlayer>},
    {"SendDataMessage", Script::Call<&SendDataMessage>},
    {"SendDataMessageToPlayer", Script::Call<&SendDataMessage>},
    {"QueryPlayer", Script::Call<&QueryPlayer>},
    {"QueryGroup", Script::Call<&QueryGroup>},
    {"GetSessionPlayers", Script::Call<&GetSessionPlayers>},
    {"GetSessionPlayersNumber", Script::Call<&GetSessionPlayersNumber>},
    {"GetLocalPlayer", Script::Call<&GetLocalPlayer>},
    {"GetBroadcastTimeOut", Script::Call<&GetBroadcastTimeOut>},
};

// Scripts hold the session layer by handle, resolved on each call through ResolveHandle.
const Script::MethodTable<VyxNet> kVyxNetTable("VyxNet", kVyxNetMethods, &ResolveHandle<VyxNet>);

// ---------------------------------------------------------------- "VyxBroadcast"

int GetNetworkID(VyxBroadcast& session, lua_State* state) { return PushString(state, session.networkId); }
int GetHostName(VyxBroadcast& session, lua_State* state) { return PushString(state, session.hostName); }
int GetSessionMaxPlayers(VyxBroadcast& session, lua_State* state) { return PushNumber(state, session.maxPlayers); }
int GetBroadcastPlayers(VyxBroadcast& session, lua_State* state) { return PushNumber(state, session.players); }
// Any nonzero password field reports the session as protected.
int IsPasswordProtected(VyxBroadcast& session, lua_State* state) { return PushBoolean(state, session.password != 0); }

// This table's "GetSessionPlayersNumber" reads the player count copied into the broadcast, not the
// live session.
const Script::Method kVyxBroadcastMethods[] = {
    {"GetNetworkID", Script::Call<&GetNetworkID>},
    {"GetHostName", Script::Call<&GetHostName>},
    {"GetSessionMaxPlayers", Script::Call<&GetSessionMaxPlayers>},
    {"GetSessionPlayersNumber", Script::Call<&GetBroadcastPlayers>},
    {"IsPasswordProtected", Script::Call<&IsPasswordProtected>},
};

// Registered by copy, so calls read the script's own copy of the broadcast.
const Script::MethodTable<VyxBroadcast> kVyxBroadcastTable("VyxBroadcast", kVyxBroadcastMethods, Script::kByCopy);

// ---------------------------------------------------------------- "VyxPlayer"

int PlayerName(VyxPlayer& player, lua_State* state) { return PushString(state, player.GetName()); }
int IsLocal(VyxPlayer& player, lua_State* state) { return PushBoolean(state, player.IsLocal()); }
int IsHost(VyxPlayer& player, lua_State* state) { return PushBoolean(state, player.IsHost()); }
int PlayerId(VyxPlayer& player, lua_State* state) { return PushId(state, player.GetId()); }
// The ping is pushed as the double held by the player, in milliseconds.
int GetPingTime(VyxPlayer& player, lua_State* state) { return PushNumber(state, player.GetPing()); }

const Script::Method kVyxPlayerMethods[] = {
    {"GetName", Script::Call<&PlayerName>},      {"IsLocal", Script::Call<&IsLocal>},
    {"IsHost", Script::Call<&IsHost>},           {"GetID", Script::Call<&PlayerId>},
    {"GetPingTime", Script::Call<&GetPingTime>},
};

const Script::MethodTable<VyxPlayer> kVyxPlayerTable("VyxPlayer", kVyxPlayerMethods, &ResolveHandle<VyxPlayer>);

// ---------------------------------------------------------------- "VyxGroup"

int GroupName(VyxGroup& group, lua_State* state) { return PushString(state, group.GetName()); }
int GroupId(VyxGroup& group, lua_State* state) { return PushId(state, group.GetId()); }
// Pushes nil when the group has no owner.
int GetOwner(VyxGroup& group, lua_State* state) { return PushObjectOrNil(state, group.GetOwner()); }

int AddPlayer(VyxGroup& group, lua_State* state) {
    VyxPlayer* player = PlayerArgument(state, 1);
    // A missing player pushes nothing; otherwise the script gets the group's success flag.
    return player ? PushBoolean(state, group.AddPlayer(player)) : 0;
}

int RemovePlayer(VyxGroup& group, lua_State* state) {
    // The type of the argument picks the removal, as in QueryMember: a number removes by id,
    // anything else by name.
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, IsId(state, 1) ? group.RemovePlayerById(IdArgument(state, 1))
                                             : group.RemovePlayerByName(CheckString(state, 1)));
}

// Uses the same id-or-name lookup as VyxNet's QueryPlayer, limited to this group.
int QueryGroupPlayer(VyxGroup& group, lua_State* state) { return QueryMember(group, state); }
int GetSize(VyxGroup& group, lua_State* state) { return PushNumber(state, group.GetMemberCount()); }

const Script::Method kVyxGroupMethods[] = {
    {"GetName", Script::Call<&GroupName>},         {"GetID", Script::Call<&GroupId>},
    {"GetOwner", Script::Call<&GetOwner>},         {"AddPlayer", Script::Call<&AddPlayer>},
    {"RemovePlayer", Script::Call<&RemovePlayer>}, {"QueryPlayer", Script::Call<&QueryGroupPlayer>},
    {"GetSize", Script::Call<&GetSize>},
};

const Script::MethodTable<VyxGroup> kVyxGroupTable("VyxGroup", kVyxGroupMethods, &ResolveHandle<VyxGroup>);

}  // namespace

// Pushes through the handle member, so a script that outlives the session layer gets an error on
// call.
void VyxNet::PushToScript(lua_State* state) { handle_.Push(state, this, "VyxNet"); }

}  // namespace Orvane
