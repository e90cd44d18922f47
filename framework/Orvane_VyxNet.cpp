// The session layer: sessions, hosting, discovery, joining, sending, the
// per-frame update and closing. The handlers, players and groups are in
// Orvane_VyxNetSession.cpp.
#include "Orvane_VyxNet.h"

#include <algorithm>
#include <atomic>

#include "PAL_Socket.h"

namespace Orvane {

namespace {

// The VyxNet that owns a session (the engine's handlers are plain functions).
VyxNet* g_active = nullptr;

// How long the network thread waits on its sockets before it looks at its
// requests again.
constexpr uint32_t kSelectTimeoutMs = 5;
// Ports of the system's choosing tried before hosting or joining gives up
// on one another program holds for datagrams.
constexpr int kPortBindAttempts = 8;

}  // namespace

// "All_Players" exists for the whole life of this object and is the first entry of groups_.
VyxNet::VyxNet() : allPlayers_(VyxGroup::NewAllPlayers()) {
    manager_.Startup();
    groups_.push_back(allPlayers_);
}

VyxNet::~VyxNet() {
    // No SessionClosed is raised here, unlike CloseNow; the engine session is destroyed directly,
    // without the busy check Shutdown makes.
    if (session_) {
        // Whatever the closing session still dispatches is dropped unseen.
        closing_ = true;
        manager_.DestroyAllSessions();
        session_ = nullptr;
    }
    // Releases the process-wide slot only when this object holds it, so another VyxNet's session
    // is left alone.
    if (g_active == this) g_active = nullptr;
    groups_.clear();
    pings_.clear();
    netObjects_.clear();
    templates_.clear();
    localPlayer_.Reset();
    allPlayers_->Clear();
}

VyxNet* VyxNet::GetActive() { return g_active; }

bool VyxNet::CreateSession(bool server, NetMessageCallback callback, const std::string& sessionName,
                           const std::string& password, int32_t eventMaxMs, int32_t eventMinMs, int32_t syncRate,
                           uint16_t discoveryPort, uint16_t streamPort) {
    // Only one session per process: the slot is claimed before the engine call and released on
    // every failure path below.
    if (g_active) return false;
    g_active = this;
    closing_ = false;
    closeDeferred_ = false;
    // Only a host passes its password to the engine, and the session is marked protected only when
    // that password is non-empty; a client sends its password later, in the JoinRequest.
    session_ = manager_.CreateSession(sessionName, server ? password : std::string(), server && !password.empty(),
                                      server ? &VyxNet::HostMessageHandler : &VyxNet::ClientMessageHandler, 0, false, 0,
                                      0, kSelectTimeoutMs);
    if (!session_) {
        g_active = nullptr;
        return false;
    }
    callback_ = std::move(callback);
    discoveryPort_ = discoveryPort;
    streamPort_ = streamPort;
    eventMaxMs_ = eventMaxMs;
    eventMinMs_ = eventMinMs;
    server_ = server ? 1 : 0;
    // A client needs its discovery socket; if that fails, the new engine session is destroyed with
    // closing_ set, so any events it dispatches while closing are dropped.
    if (!server && !OpenDiscoverySocket()) {
        closing_ = true;
        manager_.DestroySession(session_);
        session_ = nullptr;
        closing_ = false;
        g_active = nullptr;
        server_ = 0;
        return false;
    }
    // A rate of 0 becomes 1 sync per second; for example a rate of 20 gives an interval of 0.05 s.
    syncRate_ = syncRate != 0 ? syncRate : 1;
    syncInterval_ = 1.0f / static_cast<float>(static_cast<uint32_t>(syncRate_));
    syncAccumulator_ = 0.0f;
    return true;
}

bool VyxNet::OpenDiscoverySocket() {
    // The port goes into the address directly: ports from the system (32768
    // and above) are ports too.
    Network::Vyx_Address any;
    any.socketAddress.port = PAL::HostToNetwork16(discoveryPort_);
    return session_->OpenSocket(KeyDiscovery, Network::DatagramConnection, any, Network::ServiceReceive,
                                Network::OptBroadcast | Network::OptReuseAddress | Network::OptNonBlocking) != nullptr;
}

bool VyxNet::ReopenDiscoverySocket() {
    // Only a client that has not joined, and only while the session is acting, reopens discovery.
    if (!Acting() || server_ || joined_) return false;
    return OpenDiscoverySocket();
}

SessionRecord VyxNet::BuildSessionRecord() const {
    SessionRecord record;
    record.address = hostAddress_;
    record.maxPlayers = maxPlayers_;
    record.players = allPlayers_->GetMemberCount();
    record.password = session_ && session_->IsPasswordProtected() ? 1 : 0;
    record.name = session_ ? session_->GetSessionName() : std::string();
    record.networkId = networkId_;
    return record;
}

bool VyxNet::HostSession(const std::string& playerName, int32_t maxPlayers, int32_t broadcastScope,
                         float broadcastInterval) {
    if (!Acting() || !server_ || started_) return false;
    // For example 0 becomes 1 and 100 becomes 64.
    maxPlayers = std::clamp(maxPlayers, 1, kMaxPlayersLimit);
    Network::Vyx_Address listenAt(session_->GetLocalIPString().c_str(), 0);
    listenAt.socketAddress.port = PAL::HostToNetwork16(streamPort_);
    // The datagram socket takes the listener's address. On a port of the
    // system's choosing another program may hold that port for datagrams:
    // then the host listens again on another one.
    const int attempts = streamPort_ == 0 ? kPortBindAttempts : 1;
    bool bound = false;
    for (int attempt = 0; attempt < attempts && !bound; ++attempt) {
        if (!session_->Listen(listenAt, maxPlayers)) return false;
        // The listener's bound address, including a port the system chose, becomes the host
        // address that the datagram socket must share.
        session_->GetConnectionLocalAddress(KeyListen, hostAddress_);
        bound = session_->OpenSocket(KeyHostDatagram, Network::DatagramConnection, hostAddress_,
                                     Network::ServiceReceive, Network::OptNonBlocking);
        // Stopping the listener lets the next Listen receive a different system port.
        if (!bound) session_->StopListening(true);
    }
    if (!bound) return false;
    maxPlayers_ = maxPlayers;
    broadcastInterval_ = broadcastInterval;
    broadcastScope_ = broadcastScope;
    std::vector<uint8_t> bytes;
    WireWriter record(bytes);
    SessionRecord announced = BuildSessionRecord();
    // The record is built before the host's player is added, so the count is set by hand.
    announced.players = 1;  // the host's own player, added below
    announced.Write(record);
    if (!session_->StartBroadcast(discoveryPort_, broadcastScope_,
                                  static_cast<uint32_t>(static_cast<double>(broadcastInterval_) * 1000.0), SessionInfo,
                                  bytes.data(), record.Size(), 0)) {
        // A failed broadcast undoes both sockets, so a later HostSession can start afresh.
        session_->CloseSocket(KeyHostDatagram, true);
        session_->StopListening(true);
        return false;
    }
    {
        // Busy defers any Shutdown asked for from the SessionHosted callback; if that callback
        // closed the session, Acting is false and no host player is made.
        Busy busy(*this);
        RaiseSession(SessionHosted, hostAddress_);
        if (Acting()) {
            started_ = 1;
            Core::Ref<VyxPlayer> player(new (CORE_HERE) VyxPlayer(playerName, true, true, hostAddress_));
            player->SetId(NextPlayerId());
            localPlayer_ = player;
            AddPlayer(player.Get());
        }
    }
    // This runs after Busy has gone out of scope, so busy_ can be 0 and a deferred close completes
    // here.
    FinishDeferredClose();
    // Returns false when the SessionHosted callback closed the session.
    return started_ != 0;
}

bool VyxNet::JoinSession(const std::string& playerName, const Network::Vyx_Address& host, const std::string& password) {
    // A leftover local player from an earlier join blocks a new one until it is reset.
    if (!Acting() || server_ || joined_ || localPlayer_) return false;
    // The datagram socket takes the stream's local address, which is the
    // player's address. Another program may already hold that port for
    // datagrams: then the join connects again from another port.
    Network::Vyx_Address local;
    bool bound = false;
    for (int attempt = 0; attempt < kPortBindAttempts && !bound; ++attempt) {
        // Each attempt opens a new stream socket, so the connection gets a fresh local port.
        if (!session_->OpenSocket(KeyStream, Network::StreamConnection, Network::Vyx_Address(), 0, 0)) return false;
        if (!session_->Connect(KeyStream, host)) {
            session_->CloseSocket(KeyStream, true);
            return false;
        }
        session_->GetConnectionLocalAddress(KeyStream, local);
        bound = session_->OpenSocket(KeyClientDatagram, Network::DatagramConnection, local, Network::ServiceReceive,
                                     Network::OptNonBlocking);
        // Closing the stream makes the next attempt connect from another local port.
        if (!bound) session_->CloseSocket(KeyStream, true);
    }
    if (!bound) return false;
    // Datagrams on key 5 are taken from this address only.
    hostAddress_ = host;
    Core::Ref<VyxPlayer> player(new (CORE_HERE) VyxPlayer(playerName, true, false, local));
    {
        Busy busy(*this);
        localPlayer_ = player;
        AddPlayer(player.Get());

        std::vector<uint8_t> bytes;
        WireWriter request(bytes);
        request.CText(password);
        // The JoinRequest payload is the password text followed by the player's record.
        player->GetRecord().Write(request);
        if (Acting() && session_->Send(KeyStream, JoinRequest, request.Data(), request.Size(), host)) {
            Network::EventList events;
            awaitingReply_ = true;
            // The reply is dispatched synchronously inside the Busy scope; a Shutdown from its
            // handler or callback therefore only sets closeDeferred_.
            if (session_->WaitForData(KeyStream, events, joinWaitMs_)) Network::DispatchEventList(events);
            awaitingReply_ = false;
            Network::ClearEventList(events);
        }
    }
    // A close asked for during the wait is carried out here, and the join counts as failed.
    if (closeDeferred_) {
        FinishDeferredClose();
        return false;
    }
    // joined_ can only have changed while the reply was being dispatched above.
    if (joined_) {
        session_->SetConnectionServiceFlags(KeyStream, Network::ServiceReceive);
        // The players added during the join are put back in id order before the join is announced.
        allPlayers_->Sort();
        hostAddress_ = host;
        {
            Busy busy(*this);
            RaiseSession(SessionJoined, host);
        }
        FinishDeferredClose();
        // The SessionJoined callback may close the session, so joined_ is read again after
        // FinishDeferredClose.
        return joined_ != 0;
    }
    // No reply by the deadline, or a refusal: a later join starts afresh.
    session_->CloseSocket(KeyStream, true);
    session_->CloseSocket(KeyClientDatagram, true);
    // Removes the local player that was added before the request was sent.
    if (localPlayer_) allPlayers_->RemovePlayerById(localPlayer_->GetId());
    localPlayer_.Reset();
    return false;
}

bool VyxNet::Shutdown() {
    if (!session_) return false;
    closing_ = true;
    // Inside a handler or callback the engine is still running, so the close waits until the
    // outermost busy operation returns.
    if (busy_ > 0) {
        closeDeferred_ = true;
        return true;
    }
    CloseNow();
    return true;
}

void VyxNet::FinishDeferredClose() {
    if (closeDeferred_ && busy_ == 0 && session_) CloseNow();
}

void VyxNet::CloseNow() {
    closing_ = true;
    closeDeferred_ = false;
    // Captured before the fields are reset, so SessionClosed is raised only for a session that had
    // started or joined, and carries the old host address.
    const bool wasInSession = joined_ || started_;
    const Network::Vyx_Address host = hostAddress_;
    {
        // A Shutdown reached from events dispatched during destruction only sets closeDeferred_;
        // session_ is null afterwards, so FinishDeferredClose will not run a second close.
        Busy busy(*this);
        manager_.DestroySession(session_);
    }
    session_ = nullptr;
    if (g_active == this) g_active = nullptr;
    server_ = started_ = joined_ = 0;
    // The replicated objects stay in their layers; the templates go.
    netObjects_.clear();
    templates_.clear();
    localPlayer_.Reset();
    allPlayers_->Clear();
    DropSessionGroups();
    pings_.clear();
    closing_ = false;
    // Raised after the process-wide slot is released and closing_ is cleared, so the callback may
    // create a new session.
    if (wasInSession) RaiseSession(SessionClosed, host);
}

void VyxNet::AgeDiscovered(float dt) {
    for (VyxBroadcast& record : discovered_) record.age += dt;
    // With the default timeout of 0.5 s, a session is dropped once its age reaches 0.5 s.
    discovered_.erase(std::remove_if(discovered_.begin(), discovered_.end(),
                                     [this](const VyxBroadcast& r) { return r.age >= sessionTimeOut_; }),
                      discovered_.end());
}

bool VyxNet::TakeSync(float dt) {
    if (syncAccumulator_ < syncInterval_) return false;
    syncAccumulator_ -= syncInterval_;
    // The carry-over is capped at dt so a backlog cannot build up. With an interval of 0.05 and
    // 0.1 s frames, the accumulator goes 0.1→0.05, then 0.15→0.10, then 0.20→0.15, which is capped
    // to 0.10, so it stays bounded.
    if (syncAccumulator_ > dt) syncAccumulator_ = dt;
    return true;
}

void VyxNet::ProcessEvents() {
    Busy busy(*this);
    int32_t count = 0;
    int32_t remaining = 0;
    // Negative limits are clamped to 0 before the unsigned cast; the counts returned by the engine
    // are discarded.
    session_->ProcessEvents(static_cast<uint32_t>(std::max(eventMinMs_, 0)),
                            static_cast<uint32_t>(std::max(eventMaxMs_, 0)), count, remaining);
}

void VyxNet::Update(float dt) {
    if (g_active != this || !session_) return;
    // A close deferred by the previous update is finished first, and nothing else runs this frame.
    if (closeDeferred_) {
        FinishDeferredClose();
        return;
    }
    syncAccumulator_ += dt;
    AgeDiscovered(dt);
    // Object replication and remote input ride on the sync.
    if (TakeSync(dt)) {
        if (server_)
            SyncObjects();
        else
            SendRemoteInput();
    }
    if (server_) {
        SendPings();
        // The broadcast payload is rebuilt every update so that the announced player count stays
        // current.
        if (started_) {
            std::vector<uint8_t> bytes;
            WireWriter record(bytes);
            BuildSessionRecord().Write(record);
            session_->SetBroadcastData(record.Data(), record.Size());
        }
    }
    ProcessEvents();
    // Completes a Shutdown requested by a handler during ProcessEvents, now that its Busy scope
    // has ended.
    FinishDeferredClose();
}

bool VyxNet::IsNetworkGame() const {
    if (!localPlayer_) return false;
    return server_ ? started_ != 0 : joined_ != 0;
}

bool VyxNet::Send(int32_t kind, const void* data, int32_t size, VyxGroup* group, bool reliable) {
    if (!Acting()) return false;
    if (server_) {
        if (!started_) return false;
        // A null group means everyone.
        VyxGroup* to = group ? group : allPlayers_.Get();
        bool ok = true;
        for (const auto& member : to->CopyMembers()) {
            // The host's own player is local and is never sent to.
            if (member->IsLocal()) continue;
            // ok is combined after the send so that a failure does not skip the remaining members.
            ok = SendCounted(reliable ? KeyListen : KeyHostDatagram, kind, data, size, member->GetAddress()) && ok;
        }
        return ok;
    }
    if (!joined_) return false;
    // A client ignores the group argument; all of its traffic goes to the host.
    return SendCounted(reliable ? KeyStream : KeyClientDatagram, kind, data, size, hostAddress_);
}

bool VyxNet::SendToPlayer(int32_t kind, const void* data, int32_t size, VyxPlayer* player, bool reliable) {
    if (!Acting()) return false;
    if (server_) {
        if (!started_ || !player) return false;
        return SendCounted(reliable ? KeyListen : KeyHostDatagram, kind, data, size, player->GetAddress());
    }
    if (!joined_) return false;
    // A client ignores the player argument and always sends to the host address.
    return SendCounted(reliable ? KeyStream : KeyClientDatagram, kind, data, size, hostAddress_);
}

}  // namespace Orvane
