// The session layer's event handlers, players, groups, text messages and
// pings.
#include <algorithm>
#include <atomic>

#include "Core_Clock.h"
#include "Orvane_VyxNet.h"

namespace Orvane {

namespace {

// Runs the session from engine events to game messages. The two static handlers pass events of the
// active instance's own session to host or client dispatch, which checks the socket key, payload
// size and sender before a message is acted on. The host admits players by JoinRequest, relays
// text and data to groups, applies remote input and measures pings; a client mirrors the player
// list from PlayerAdded and PlayerRemoved and answers pings. Everything the game hears goes
// through Raise, and since its callback may end the session, callers test Acting() again after a
// raise before they touch session state.
std::atomic<int32_t> g_lastPlayerId{0};

}  // namespace

// Pre-increment on the shared atomic: the first player id issued is 1.
int32_t VyxNet::NextPlayerId() { return ++g_lastPlayerId; }

// ---------------------------------------------------------------------------
// Messages to the game

bool VyxNet::Raise(NetMessage* message) {
    Core::Ref<NetMessage> hold(message);
    // With no callback every raise counts as accepted, so a join request is then always let in.
    if (!callback_) return true;
    Busy busy(*this);
    // The copy keeps the callback alive while it runs, even if the callback installs another one.
    NetMessageCallback callback = callback_;  // the callback may replace it
    return callback(message);
}

bool VyxNet::RaiseSession(int32_t kind, const Network::Vyx_Address& address) {
    return Raise(new (CORE_HERE) NetSessionMessage(kind, address));
}

bool VyxNet::RaisePlayer(int32_t kind, VyxPlayer* player) {
    return Raise(new (CORE_HERE) NetPlayerMessage(kind, player));
}

// ---------------------------------------------------------------------------
// Event handlers

bool VyxNet::HostMessageHandler(Network::Vyx_Event* event) {
    // Always true: the engine then frees the message.
    VyxNet* net = GetActive();
    // Events of another session or of an inactive instance are dropped unhandled.
    if (!net || !event || !net->Acting() || event->session != net->session_) return true;
    Busy busy(*net);
    net->HandleHostEvent(*event);
    return true;
}

bool VyxNet::ClientMessageHandler(Network::Vyx_Event* event) {
    VyxNet* net = GetActive();
    if (!net || !event || !net->Acting() || event->session != net->session_) return true;
    Busy busy(*net);
    net->HandleClientEvent(*event);
    return true;
}

void VyxNet::HandleHostEvent(Network::Vyx_Event& event) {
    switch (event.kind) {
        case Network::DataReceived: HandleHostMessage(event); break;
        case Network::ConnectionClosed:
            // The listening socket closed: the host closes.
            if (event.key == KeyListen && localPlayer_) RemovePlayer(localPlayer_.Get());
            break;
        case Network::AcceptedConnectionClosed: {
            // The reference keeps the player alive through removal; the host's own local player is
            // never removed this way.
            Core::Ref<VyxPlayer> gone(allPlayers_->FindPlayerByAddress(event.address));
            if (gone && !gone->IsLocal()) RemovePlayer(gone.Get());
            break;
        }
        default: break;
    }
}

void VyxNet::HandleClientEvent(Network::Vyx_Event& event) {
    switch (event.kind) {
        case Network::DataReceived: HandleClientMessage(event); break;
        case Network::ConnectionClosed:
            // Losing the stream to the host removes the local player, which leaves the session.
            if (event.key == KeyStream && localPlayer_) RemovePlayer(localPlayer_.Get());
            break;
        default: break;
    }
}

VyxPlayer* VyxNet::SenderByConnection(const Network::Vyx_Event& event, int32_t statedId) const {
    VyxPlayer* sender = allPlayers_->FindPlayerByAddress(event.address);
    // For example, a connection whose player has id 4 but whose message states 7 gets null, as
    // does an unknown address or the local player.
    if (!sender || sender->IsLocal() || sender->GetId() != statedId) return nullptr;
    return sender;
}

void VyxNet::HandleHostMessage(Network::Vyx_Event& event) {
    const int32_t kind = event.messageKind;
    const uint8_t* data = event.payload;
    const std::size_t size = static_cast<std::size_t>(event.payloadLength);
    const bool stream = event.key == KeyListen;
    // Host messages need a started session, a payload size allowed for the kind, and the listening
    // stream or the host datagram socket.
    if (!started_ || !PayloadSizeFits(kind, size) || (!stream && event.key != KeyHostDatagram)) return;
    if (IsStreamOnlyKind(kind) && !stream) return;
    switch (kind) {
        // Join requests have no sender check: the connection has no player yet.
        case JoinRequest: HandleJoinRequest(event); break;
        case GroupCreate: {
            GroupCreatePayload message;
            if (!message.Read(data, size)) return;
            VyxPlayer* sender = SenderByConnection(event, message.creator);
            if (!sender) return;
            // A player may own at most kMaxGroupsPerPlayer groups; further requests are ignored.
            const auto owned = std::count_if(groups_.begin(), groups_.end(), [sender](const Core::Ref<VyxGroup>& g) {
                return g->GetOwner() == sender;
            });
            if (static_cast<std::size_t>(owned) >= kMaxGroupsPerPlayer) return;
            Core::Ref<VyxGroup> group(new (CORE_HERE) VyxGroup(message.name, sender));
            // The group keeps the id the client chose, so both sides can name it by that id.
            group->SetId(message.groupId);
            for (int32_t id : message.members) group->AddPlayer(allPlayers_->FindPlayerById(id));
            CreateGroup(group.Get());
            break;
        }
        case GroupDestroy: {
            WireReader in(data, size);
            const int32_t senderId = in.Int32();
            const int32_t groupId = in.Int32();
            VyxPlayer* sender = SenderByConnection(event, senderId);
            if (!sender) return;
            // Only a group the sender made: "All_Players" and other
            // players' groups stay.
            VyxGroup* group = FindGroupById(groupId, sender);
            if (group && group->GetOwner() == sender) DestroyGroup(group);
            break;
        }
        case TextMessage: {
            TextPayload message;
            if (!message.Read(data, size)) return;
            Core::Ref<VyxPlayer> sender(SenderByConnection(event, message.sender));
            // The text reaches the host's game only if the group was found and the host's local
            // player belongs to it.
            if (sender && RelayToGroup(message.addressee, sender.Get(), event))
                Raise(new (CORE_HERE) NetTextMessage(TextReceived, message.text, sender.Get()));
            break;
        }
        case DataMessage: {
            DataPayload message;
            if (!message.Read(data, size)) return;
            Core::Ref<VyxPlayer> sender(SenderByConnection(event, message.sender));
            if (sender && RelayToGroup(message.group, sender.Get(), event))
                Raise(new (CORE_HERE) NetDataMessage(DataReceived, message.value, message.size,
                                                     message.size > 0 ? message.bytes : nullptr, sender.Get()));
            break;
        }
        case KeyboardState: {
            KeyboardPayload message;
            if (!message.Read(data, size)) return;
            VyxPlayer* sender = SenderByConnection(event, message.sender);
            if (sender && sender->GetKeyboard())
                sender->GetKeyboard()->ApplyChanges(message.records, message.byteCount);
            break;
        }
        case MouseState: {
            VyxPlayer* sender = SenderByConnection(event, ReadLeadingId(data));
            // The mouse record starts after the 4-byte sender id.
            if (sender && sender->GetMouse()) sender->GetMouse()->ApplyRemoteRecord(data + 4, kMouseRecordBytes);
            break;
        }
        case PingReply: {
            VyxPlayer* sender = SenderByConnection(event, ReadLeadingId(data));
            // Sets the round-trip time from the matching entry of the last ping round.
            if (sender) SetPlayerPing(sender);
            break;
        }
        case ObjectDestroy: HandleHostObjectDestroy(event); break;
        case ObjectListRequest: HandleObjectListRequest(event); break;
        default:
            // Every other kind is not the host's.
            break;
    }
}

void VyxNet::Reply(const Network::Vyx_Event& event, int32_t code) {
    std::vector<uint8_t> bytes;
    WireWriter reply(bytes);
    reply.Int32(code);
    // Sent straight on the event's own key and address, so it is not counted in bytesSent_.
    session_->Send(event.key, JoinReply, reply.Data(), reply.Size(), event.address);
}

// Checks run in order: connection already has a player, full session, wrong password, id clash,
// then the game's decision. The client treats any negative code as refusal and a non-negative one
// as its new id.
void VyxNet::HandleJoinRequest(Network::Vyx_Event& event) {
    JoinRequestPayload request;
    if (!request.Read(event.payload, static_cast<std::size_t>(event.payloadLength))) return;
    // One player per connection.
    if (allPlayers_->FindPlayerByAddress(event.address)) return Reply(event, JoinIdPresent);
    if (allPlayers_->GetMemberCount() >= maxPlayers_) return Reply(event, JoinFull);
    if (session_->IsPasswordProtected() && request.password != session_->GetPassword())
        return Reply(event, JoinWrongPassword);
    // The player is reached where its connection comes from, whatever its
    // record states, and only this side's own player is the host.
    Network::Vyx_Address address = event.address;
    address.UpdateHostString();
    Core::Ref<VyxPlayer> player(new (CORE_HERE) VyxPlayer(request.player.name, false, false, address));
    player->SetId(NextPlayerId());
    if (allPlayers_->FindPlayerById(player->GetId())) return Reply(event, JoinIdPresent);
    // The game may refuse the newcomer or end the session here, hence the test of Acting() before
    // any reply.
    const bool accepted = RaisePlayer(JoinRequested, player.Get());
    if (!Acting()) return;
    if (!accepted) return Reply(event, JoinRefusedByGame);
    Reply(event, player->GetId());
    // The newcomer gets the existing players before it is added and announced itself.
    SendPlayersToNewcomer(player.Get());
    AddPlayer(player.Get());
}

void VyxNet::HandleClientMessage(Network::Vyx_Event& event) {
    const int32_t kind = event.messageKind;
    const uint8_t* data = event.payload;
    const std::size_t size = static_cast<std::size_t>(event.payloadLength);
    if (!PayloadSizeFits(kind, size)) return;
    switch (event.key) {
        case KeyDiscovery:
            if (kind == SessionInfo) HandleSessionInfo(event);
            return;
        case KeyStream: break;
        case KeyClientDatagram:
            // Only the host speaks to a client.
            if (!event.address.Equals(hostAddress_) || IsStreamOnlyKind(kind)) return;
            break;
        default: return;
    }
    switch (kind) {
        case JoinReply:
            // Only the first stream reply while a join is pending is used.
            if (event.key == KeyStream && awaitingReply_) HandleJoinReply(event);
            break;
        case PlayerAdded: {
            WireReader in(data, size);
            PlayerRecord record;
            if (!joined_ || !record.Read(in)) return;
            Core::Ref<VyxPlayer> player(new (CORE_HERE) VyxPlayer(record));
            AddPlayer(player.Get());
            break;
        }
        case PlayerRemoved: {
            WireReader in(data, size);
            PlayerRecord record;
            if (!joined_ || !record.Read(in)) return;
            // A fresh player built from the record is enough: removal matches by id.
            Core::Ref<VyxPlayer> player(new (CORE_HERE) VyxPlayer(record));
            RemovePlayer(player.Get());
            break;
        }
        case TextMessage: {
            TextPayload message;
            if (!joined_ || !message.Read(data, size)) return;
            VyxPlayer* sender = FindSessionPlayer(message.sender);
            // The local player's own messages, sent back by the host, are not raised again.
            if (sender && !sender->IsLocal()) Raise(new (CORE_HERE) NetTextMessage(TextReceived, message.text, sender));
            break;
        }
        case DataMessage: {
            DataPayload message;
            if (!joined_ || !message.Read(data, size)) return;
            VyxPlayer* sender = FindSessionPlayer(message.sender);
            if (sender && !sender->IsLocal())
                Raise(new (CORE_HERE) NetDataMessage(DataReceived, message.value, message.size,
                                                     message.size > 0 ? message.bytes : nullptr, sender));
            break;
        }
        case Ping:
            if (joined_ && localPlayer_) {
                std::vector<uint8_t> bytes;
                WireWriter reply(bytes);
                reply.Int32(localPlayer_->GetId());
                // Unreliable answer with the local id, which the host checks against the
                // connection.
                SendToPlayer(PingReply, reply.Data(), reply.Size(), nullptr, false);
            }
            break;
        case ObjectCreate: HandleObjectCreate(event); break;
        case ObjectDestroy: HandleClientObjectDestroy(event); break;
        case ObjectSync: HandleObjectSync(event); break;
        case LevelName: HandleLevelName(event); break;
        case ObjectList: HandleObjectList(event); break;
        default:
            // The rest are not the client's.
            break;
    }
}

void VyxNet::HandleSessionInfo(const Network::Vyx_Event& event) {
    if (joined_) return;
    SessionRecord record;
    if (!record.Read(event.payload, static_cast<std::size_t>(event.payloadLength))) return;
    VyxBroadcast heard;
    heard.hostName = record.name;
    heard.networkId = record.networkId;
    heard.hostAddress = record.address;
    heard.maxPlayers = record.maxPlayers;
    heard.players = record.players;
    heard.password = record.password;
    // A host already heard at the same address is overwritten with the newer record; a new host is
    // kept only while fewer than kMaxDiscovered are listed.
    for (VyxBroadcast& known : discovered_) {
        if (known.hostAddress.Equals(heard.hostAddress)) {
            known = heard;
            return;
        }
    }
    if (discovered_.size() < kMaxDiscovered) discovered_.push_back(heard);
}

void VyxNet::HandleJoinReply(const Network::Vyx_Event& event) {
    awaitingReply_ = false;
    const int32_t code = ReadLeadingId(event.payload);
    // The game hears every reply, refusals included, with the raw payload.
    Raise(new (CORE_HERE) NetDataMessage(JoinAnswered, 0, 0, event.payload, nullptr));
    if (!Acting() || code < 0 || !localPlayer_) return;
    joined_ = 1;
    // After joining, discovery replies are no longer wanted.
    session_->CloseSocket(KeyDiscovery, false);
    localPlayer_->SetId(code);
}

// ---------------------------------------------------------------------------
// Players

bool VyxNet::AddPlayer(VyxPlayer* player) {
    if (!Acting() || !player) return false;
    Core::Ref<VyxPlayer> hold(player);
    // A started host creates the player's remote input devices and announces its record reliably
    // to everyone before adding it.
    if (server_ && started_) {
        player->CreateRemoteDevices();
        std::vector<uint8_t> bytes;
        WireWriter record(bytes);
        player->GetRecord().Write(record);
        Send(PlayerAdded, record.Data(), record.Size(), nullptr, true);
    } else if (!server_ && player->IsHost()) {
        Network::Vyx_Address peer;
        // A client reaches the host at the stream's peer address, whatever the record stated.
        if (session_->GetConnectionPeerAddress(KeyStream, peer)) player->SetAddress(peer);
    }
    if (!allPlayers_->AddPlayer(player)) return false;
    // PlayerJoined is raised only when the list took the player.
    RaisePlayer(PlayerJoined, player);
    return true;
}

bool VyxNet::SendPlayersToNewcomer(VyxPlayer* player) {
    if (!Acting() || !started_ || !player) return false;
    std::vector<uint8_t> bytes;
    for (const auto& member : allPlayers_->CopyMembers()) {
        // The same buffer serves every record: one reliable PlayerAdded per member, sent only to
        // the newcomer.
        WireWriter record(bytes);
        member->GetRecord().Write(record);
        SendToPlayer(PlayerAdded, record.Data(), record.Size(), player, true);
    }
    return true;
}

bool VyxNet::RemovePlayer(VyxPlayer* player) {
    if (!session_) return false;
    // While closing, or for null, removal is a no-op that still reports success; false means there
    // is no session at all.
    if (closing_ || !player) return true;
    Core::Ref<VyxPlayer> hold(player);
    // The game hears of the departure before the player leaves the list, and may end the session
    // then.
    RaisePlayer(PlayerLeft, player);
    if (!Acting()) return true;
    allPlayers_->RemovePlayerById(player->GetId());
    if (server_ && started_) {
        std::vector<uint8_t> bytes;
        WireWriter record(bytes);
        player->GetRecord().Write(record);
        Send(PlayerRemoved, record.Data(), record.Size(), nullptr, true);
        // A remote player's groups go with it; the host's own groups stay.
        if (!player->IsLocal()) RemoveGroupsOwnedBy(player);
    }
    // Compared by id too, because clients remove players through fresh copies built from records.
    const bool local = localPlayer_ && (player == localPlayer_.Get() || player->GetId() == localPlayer_->GetId());
    if (local || player->IsHost()) LeaveSession(player, local);
    return true;
}

void VyxNet::LeaveSession(VyxPlayer* removed, bool local) {
    // A joined client that loses its local player or the host closes its sockets, forgets players
    // and groups and tells the game.
    if (joined_) {
        joined_ = 0;
        session_->CloseSocket(KeyStream, false);
        session_->CloseSocket(KeyClientDatagram, false);
        allPlayers_->Clear();
        DropSessionGroups();
        localPlayer_.Reset();
        RaiseSession(SessionClosed, hostAddress_);
        return;
    }
    // A started host closes only when its own host player is removed.
    if (started_ && removed->IsHost()) {
        started_ = 0;
        session_->StopListening(false);
        session_->CloseSocket(KeyHostDatagram, false);
        allPlayers_->Clear();
        DropSessionGroups();
        localPlayer_.Reset();
        RaiseSession(SessionClosed, hostAddress_);
        return;
    }
    // Any other removal of the local player just forgets it.
    if (local) localPlayer_.Reset();
}

// ---------------------------------------------------------------------------
// Groups

VyxGroup* VyxNet::FindGroup(const std::function<bool(const VyxGroup&)>& matches, VyxPlayer* owner) const {
    // A null owner means the local player; a group with no owner matches for every player.
    if (!owner) owner = localPlayer_.Get();
    for (const auto& group : groups_)
        if (matches(*group) && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
    return nullptr;
}

VyxGroup* VyxNet::FindGroupById(int32_t id, VyxPlayer* owner) const {
    return FindGroup([id](const VyxGroup& g) { return g.GetId() == id; }, owner);
}

VyxGroup* VyxNet::FindGroupByName(const std::string& name, VyxPlayer* owner) const {
    return FindGroup([&name](const VyxGroup& g) { return g.GetName() == name; }, owner);
}

bool VyxNet::CreateGroup(VyxGroup* group) {
    if (!localPlayer_ || !group || !Acting()) return false;
    // The host stores the group as given; this is also how GroupCreate requests from clients are
    // kept.
    if (server_) {
        if (!started_) return false;
        groups_.emplace_back(group);
        return true;
    }
    if (!joined_) return false;
    group->SetOwner(localPlayer_.Get());
    // The client becomes the owner, and an empty group is refused before anything is sent.
    if (group->GetMemberCount() == 0) return false;
    WireWriter message(sendBuffer_);
    message.Int32(localPlayer_->GetId());
    message.Int32(group->GetId());
    message.CText(group->GetName());
    // Layout: own id, group id, name, then one id per member.
    for (const auto& member : group->CopyMembers()) message.Int32(member->GetId());
    if (!Send(GroupCreate, message.Data(), message.Size(), nullptr, true)) return false;
    // Stored only once the host has been told.
    groups_.emplace_back(group);
    return true;
}

bool VyxNet::DestroyGroup(VyxGroup* group) {
    // The all-players group can never be destroyed.
    if (!localPlayer_ || !group || group == allPlayers_.Get() || !Acting()) return false;
    Core::Ref<VyxGroup> hold(group);
    if (server_) {
        if (!started_) return false;
    } else {
        if (!joined_) return false;
        WireWriter message(sendBuffer_);
        message.Int32(localPlayer_->GetId());
        message.Int32(group->GetId());
        if (!Send(GroupDestroy, message.Data(), message.Size(), nullptr, true)) return false;
    }
    // The host only drops its own copy; a client drops it after the request was sent.
    groups_.erase(std::remove(groups_.begin(), groups_.end(), hold), groups_.end());
    return true;
}

void VyxNet::RemoveGroupsOwnedBy(VyxPlayer* owner) {
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [owner](const Core::Ref<VyxGroup>& g) { return g->GetOwner() == owner; }),
                  groups_.end());
}

void VyxNet::DropSessionGroups() {
    std::vector<Core::Ref<VyxGroup>> dropped;
    // Every group is dropped except allPlayers_, which goes back into the list.
    dropped.swap(groups_);
    groups_.push_back(allPlayers_);
    for (const auto& group : dropped) {
        // Dropped groups lose their members and owner, so held references no longer point at
        // players.
        group->Clear();
        group->SetOwner(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Text and data

bool VyxNet::SendText(bool reliable, const std::string& text, int32_t addressee, VyxGroup* group, VyxPlayer* player,
                      bool echo) {
    if (!localPlayer_ || !Acting()) return false;
    // Layout: sender id, addressee id, text.
    WireWriter message(sendBuffer_);
    message.Int32(localPlayer_->GetId());
    message.Int32(addressee);
    message.CText(text);
    const bool sent = player ? SendToPlayer(TextMessage, message.Data(), message.Size(), player, reliable)
                             : Send(TextMessage, message.Data(), message.Size(), group, reliable);
    // The sender's own game hears an echoed text only when it was sent.
    if (sent && echo && localPlayer_) Raise(new (CORE_HERE) NetTextMessage(TextReceived, text, localPlayer_.Get()));
    return sent;
}

bool VyxNet::SendTextMessage(bool reliable, const std::string& text, bool echo) {
    // Addressed to the all-players group id, sent to everyone.
    return SendText(reliable, text, VyxGroup::kAllPlayersId, nullptr, nullptr, echo);
}

bool VyxNet::SendTextMessageToGroup(bool reliable, const std::string& text, VyxGroup* group, bool echo) {
    if (!group) return false;
    return SendText(reliable, text, group->GetId(), group, nullptr, echo);
}

bool VyxNet::SendTextMessageToPlayer(bool reliable, const std::string& text, VyxPlayer* player, bool echo) {
    if (!player) return false;
    return SendText(reliable, text, player->GetId(), nullptr, player, echo);
}

bool VyxNet::RelayToGroup(int32_t groupId, VyxPlayer* sender, const Network::Vyx_Event& event) {
    // Groups are looked up as the sender sees them: its own or unowned.
    Core::Ref<VyxGroup> group(FindGroupById(groupId, sender));
    if (!group) return false;
    for (const auto& member : group->CopyMembers()) {
        if (!member->IsLocal())
            SendCounted(KeyListen, event.messageKind, event.payload, event.payloadLength, member->GetAddress());
    }
    // Tells the caller whether the host's own player is in the group.
    return localPlayer_ && group->ContainsPlayerId(localPlayer_.Get());
}

// ---------------------------------------------------------------------------
// Pings

void VyxNet::SendPings() {
    // The previous round is cleared even when no pings can be sent, so late replies to it then
    // read 0.
    pings_.clear();
    if (!localPlayer_ || !started_ || !Acting()) return;
    WireWriter message(sendBuffer_);
    message.Int32(localPlayer_->GetId());
    for (const auto& member : allPlayers_->CopyMembers()) {
        if (member->IsLocal()) continue;
        // One send time per remote member, recorded before its unreliable ping.
        pings_.push_back({member->GetId(), Core::GetTimeMilliseconds()});
        SendCounted(KeyHostDatagram, Ping, message.Data(), message.Size(), member->GetAddress());
    }
}

void VyxNet::SetPlayerPing(VyxPlayer* player) {
    const double now = Core::GetTimeMilliseconds();
    for (const PingRecord& record : pings_) {
        if (record.id == player->GetId()) {
            // The round trip in milliseconds: a ping sent at 1000 and answered at 1046 gives 46.
            player->SetPing(now - record.sentMs);
            return;
        }
    }
    // A reply with no entry in the current round sets 0.
    player->SetPing(0.0);
}

}  // namespace Orvane
