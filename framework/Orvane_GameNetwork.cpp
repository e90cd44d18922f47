// The game's network sessions: starting, hosting, joining and closing a
// session of its own session layer, the online sessions of its network ID,
// and the session layer's messages as calls of the game's network hooks.
#include "Orvane_Game.h"

namespace Orvane {

namespace {

// Every session the game makes: events waited for 5 ms at most and 3 at
// least, 60 syncs a second, a stream port from the system.
constexpr int32_t kEventMaxMs = 5;
constexpr int32_t kEventMinMs = 3;
constexpr int32_t kSyncRate = 60;
constexpr uint16_t kStreamPort = 0;
// Hosting announces to the local network four times a second.
constexpr int32_t kBroadcastScope = 1;
constexpr float kBroadcastInterval = 0.25f;

}  // namespace

bool Game::NetworkStart(const std::string& networkId) {
    vyxNet_->Shutdown();
    if (!vyxNet_->CreateSession(false, &Game::OnNetworkMessage, "", "", kEventMaxMs, kEventMinMs, kSyncRate,
                                discoveryPort_, kStreamPort))
        return false;
    vyxNet_->SetNetworkId(networkId);
    return true;
}

bool Game::HostNetworkGame(const std::string& sessionName, const std::string& playerName, const std::string& password,
                           int32_t maxPlayers) {
    if (!vyxNet_->Shutdown()) return false;
    if (!vyxNet_->CreateSession(true, &Game::OnNetworkMessage, sessionName, password, kEventMaxMs, kEventMinMs,
                                kSyncRate, discoveryPort_, kStreamPort))
        return false;
    return vyxNet_->HostSession(playerName, maxPlayers, kBroadcastScope, kBroadcastInterval);
}

bool Game::JoinNetworkGame(const std::string& playerName, const VyxBroadcast& session, const std::string& password) {
    return vyxNet_->JoinSession(playerName, session.hostAddress, password);
}

bool Game::NetworkShutdown() { return vyxNet_->Shutdown(); }

void Game::RefreshOnlineSessions() {
    onlineSessions_.clear();
    for (const VyxBroadcast& record : vyxNet_->GetDiscoveredSessions())
        if (record.networkId == vyxNet_->GetNetworkId()) onlineSessions_.push_back(record);
}

bool Game::OnNetworkMessage(NetMessage* message) {
    Game* game = GetInstance();
    if (!game || !message) return false;
    VyxNet& net = *game->vyxNet_;
    switch (message->GetKind()) {
        case SessionHosted: game->OnSessionHosted(); return true;
        case SessionJoined: game->OnSessionJoined(); return true;
        case JoinRequested: return game->OnPlayerJoinRequest(static_cast<NetPlayerMessage*>(message)->player);
        case JoinAnswered: {
            auto* answer = static_cast<NetDataMessage*>(message);
            WireReader in(answer->data, 4);
            const int32_t reply = in.Int32();
            game->OnJoinReply(reply <= 0 ? reply : 0);
            return true;
        }
        case PlayerJoined: game->OnPlayerAdded(static_cast<NetPlayerMessage*>(message)->player); return true;
        case PlayerLeft: game->OnPlayerRemoved(static_cast<NetPlayerMessage*>(message)->player); return true;
        case TextReceived: {
            auto* text = static_cast<NetTextMessage*>(message);
            game->OnTextMessage(text->sender, &text->text);
            return true;
        }
        case DataReceived: {
            auto* data = static_cast<NetDataMessage*>(message);
            game->OnDataMessage(data->sender, data->value, data->size, const_cast<uint8_t*>(data->data));
            return true;
        }
        case SessionClosed: {
            const bool client = !net.IsServer();
            if (client) net.RemoveAllNetObjects();
            game->OnSessionClosed();
            if (client) net.ReopenDiscoverySocket();
            return true;
        }
        default: return true;
    }
}

}  // namespace Orvane
