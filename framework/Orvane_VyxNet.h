#pragma once
// The session layer of network play: hosts a session and announces it,
// lists the sessions it hears of, joins one with a password and the host
// game's consent, keeps the players ("All_Players", id 1) and the groups,
// relays text messages and measures pings.
//
// Connection keys of the engine session:
//   1 client discovery datagram socket (SessionInfo only)
//   2 host listening stream (reliable messages go out on the peer's
//     accepted connection)
//   3 client stream to the host
//   4 host datagram socket on the host address
//   5 client datagram socket on key 3's local address (datagrams from the
//     host address only)
//
// Peers are identified by their connection: the host finds a message's
// sender by the event's peer address and ignores a message whose payload
// names another player. Every payload passes the bounds of
// Orvane_NetMessages.h before anything is done with it.
//
// One session per process: the engine's handlers are plain functions, so
// one process-wide pointer names the VyxNet that owns a session.
//
// Object replication (Orvane_VyxNetReplication.cpp): the host registers
// the objects every peer shares (identity: owner player id and a serial from
// one process-wide counter), announces their creation and removal reliably
// and sends their poses at each sync; a client builds replicas from the
// named templates of its current level, follows the syncs, and after every
// level switch asks for the whole list again. Clients send their keyboard
// and mouse at each sync; the host feeds them to the sender's remote
// devices. A client may remove only objects it owns, an object list always
// answers (a count of 0 included) and replaces the replicas it finds, and
// objects whose layer went with the old level are dropped at the switch.
//
// Closing: Shutdown sets a closing flag first, so the events the engine
// dispatches while the session closes are dropped unseen. Asked for inside
// a handler or a message callback, Shutdown only sets the flag; the
// operation that ran the handler (Update, JoinSession, HostSession) finishes
// the close once the engine has returned.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Network_Engine.h"
#include "Orvane_GameObject.h"
#include "Orvane_NetMessages.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_VyxGroup.h"
#include "Orvane_VyxPlayer.h"

namespace Core {
class File;
}

namespace Orvane {

// A session heard of by its broadcast.
struct VyxBroadcast {
    std::string hostName;  // the session name
    std::string networkId;
    Network::Vyx_Address hostAddress;
    int32_t maxPlayers = 0;
    int32_t players = 0;
    float age = 0.0f;  // seconds since it was last heard
    uint8_t password = 0;
};

using NetMessageCallback = std::function<bool(NetMessage*)>;

class VyxNet : public NetworkPort, public Core::Base {
public:
    enum Key : int32_t {
        KeyDiscovery = 1,
        KeyListen = 2,
        KeyStream = 3,
        KeyHostDatagram = 4,
        KeyClientDatagram = 5,
    };
    // How long JoinSession waits for the host's reply, unless SetJoinWait
    // says otherwise.
    static constexpr uint32_t kJoinWaitMs = 5000;
    static constexpr std::size_t kMaxDiscovered = 64;
    static constexpr std::size_t kMaxGroupsPerPlayer = 32;
    static constexpr int32_t kMaxPlayersLimit = 64;

    VyxNet();
    ~VyxNet() override;

    // How long the next JoinSession waits for the host's reply. A test whose
    // host answers from a thread of its own waits for the answer as long as
    // it bounds a hang, so that a machine that holds that thread off does not
    // turn the answer into a give-up.
    void SetJoinWait(uint32_t ms) { joinWaitMs_ = ms; }

    // The VyxNet that owns a session, or null.
    static VyxNet* GetActive();
    // "VyxNet" by handle: the game's session layer, valid while that game
    // lives; a script value of a freed one is a script error.
    void PushToScript(lua_State* state) override;

    bool CreateSession(bool server, NetMessageCallback callback, const std::string& sessionName,
                       const std::string& password, int32_t eventMaxMs, int32_t eventMinMs, int32_t syncRate,
                       uint16_t discoveryPort, uint16_t streamPort);
    bool HostSession(const std::string& playerName, int32_t maxPlayers, int32_t broadcastScope,
                     float broadcastInterval);
    bool JoinSession(const std::string& playerName, const Network::Vyx_Address& host, const std::string& password);
    // False when no session is open.
    bool Shutdown() override;
    void Update(float dt) override;
    // Opens the discovery socket again (a client that left); nothing without
    // a session.
    bool ReopenDiscoverySocket();

    // NetworkPort.
    bool IsNetworkGame() const override;
    bool IsServer() const override { return server_ != 0; }
    NetworkPlayer* FindPlayer(int32_t id) override { return FindSessionPlayer(id); }
    NetworkPlayer* GetLocalPlayer() override { return localPlayer_.Get(); }
    // AddNetObject with the session player the id's owner names (none or
    // unknown: the local player).
    bool AddNetworkObject(GameObject* object, uint32_t layerIndex, NetObjectID* id) override;
    bool RemoveNetworkObject(GameObject* object) override { return RemoveNetObject(object); }
    GameObject* FindNetworkTemplate(const std::string& name) override { return FindBaseNetObject(name); }
    // ClearBaseNetObjects; the host also drops, without messages, the
    // replicated objects whose layer went with the old level.
    void ClearTemplates() override;
    // Client: ObjectListRequest; the world counts as received again only
    // once the answer is read.
    void SendObjectListRequest() override;
    void UpdateRemoteKeyboards() override;
    Input::Keyboard* GetIdleKeyboard() override;
    Input::Mouse* GetIdleMouse() override;

    // ---- Object replication
    // Templates of the current level, by unique template name.
    bool AddBaseNetObject(GameObject* object, const std::string& name);
    GameObject* FindBaseNetObject(const std::string& name) const;
    void ClearBaseNetObjects() { templates_.clear(); }
    // Host: gives the object a new identity (the owner's id, none: the
    // local player's), announces it to every client and appends it to the
    // replicated objects. False on a client, before hosting started and for
    // an object that has an identity already.
    bool AddNetObject(GameObject* object, uint32_t layerIndex, VyxPlayer* owner);
    // Appends without sending; needs a local player and a started host or a
    // joined client.
    bool RegisterNetObject(GameObject* object);
    // Removes every occurrence; same needs as RegisterNetObject.
    bool UnregisterNetObject(GameObject* object);
    // The replicated object with that identity that is not destroyed.
    GameObject* FindNetObject(int32_t owner, int32_t serial) const;
    // Announces the removal (ObjectDestroy) and, on the host, unregisters;
    // false without an identity, a local player or a session, and on a
    // client after the send.
    bool RemoveNetObject(GameObject* object);
    // Every replicated object the player owns leaves its layer (on the host
    // with ObjectDestroy).
    void RemoveNetObjectsControlledBy(VyxPlayer* player);
    // Every replicated object leaves its layer without messages; the list
    // is emptied (a client whose session closed).
    void RemoveAllNetObjects();
    // Host: the replicated objects that still have a layer, to one player,
    // reliable; always sent, with a count of 0 when there is none.
    bool SendObjectList(VyxPlayer* player);
    const std::vector<Core::Ref<GameObject>>& GetNetObjects() const { return netObjects_; }
    // The messages of one sync as the host sends them: LevelName, then one
    // ObjectSync per object that has an identity and a layer.
    using MessageSink = std::function<void(int32_t kind, const uint8_t* data, int32_t size)>;
    static void BuildSyncMessages(const std::string& levelName, const std::vector<Core::Ref<GameObject>>& objects,
                                  std::vector<uint8_t>& scratch, const MessageSink& sink);
    // The ObjectList payload of the objects that have an identity and a
    // layer (a count of 0 when none has).
    static void BuildObjectList(const std::vector<Core::Ref<GameObject>>& objects, Core::File& file);
    // What a client does with the host's level name when it differs from
    // the current level's (the game: GoToLevelByName).
    void SetLevelRequestHandler(std::function<void(const std::string&)> handler) { levelRequest_ = std::move(handler); }
    // Bytes this side handed to the engine for sending since the session was
    // made (frames included).
    uint64_t GetBytesSent() const { return bytesSent_; }

    // Sending. Host: to every non-local member of the group ("All_Players"
    // by default), key 2 reliable or key 4; true when every send succeeded.
    // Client: to the host on key 3 or key 5.
    bool Send(int32_t kind, const void* data, int32_t size, VyxGroup* group, bool reliable);
    bool SendToPlayer(int32_t kind, const void* data, int32_t size, VyxPlayer* player, bool reliable);

    // Players and groups.
    bool AddPlayer(VyxPlayer* player);
    bool RemovePlayer(VyxPlayer* player);
    bool SendPlayersToNewcomer(VyxPlayer* player);
    VyxPlayer* FindSessionPlayer(int32_t id) const { return allPlayers_->FindPlayerById(id); }
    VyxPlayer* FindSessionPlayerByName(const std::string& name) const { return allPlayers_->FindPlayerByName(name); }
    std::vector<Core::Ref<VyxPlayer>> GetSessionPlayersList() const { return allPlayers_->CopyMembers(); }
    // Owner none means the local player; a group matches when it has no
    // owner or that owner.
    VyxGroup* FindGroupById(int32_t id, VyxPlayer* owner) const;
    VyxGroup* FindGroupByName(const std::string& name, VyxPlayer* owner) const;
    bool CreateGroup(VyxGroup* group);
    bool DestroyGroup(VyxGroup* group);
    VyxGroup* GetAllPlayers() const { return allPlayers_.Get(); }
    const std::vector<Core::Ref<VyxGroup>>& GetGroups() const { return groups_; }

    // Text messages; echo raises the text locally once sent.
    bool SendTextMessage(bool reliable, const std::string& text, bool echo);
    bool SendTextMessageToGroup(bool reliable, const std::string& text, VyxGroup* group, bool echo);
    bool SendTextMessageToPlayer(bool reliable, const std::string& text, VyxPlayer* player, bool echo);

    // Pings (host): records rebuilt, one Ping per remote member.
    void SendPings();

    const std::vector<VyxBroadcast>& GetDiscoveredSessions() const { return discovered_; }
    float GetBroadcastTimeOut() const { return sessionTimeOut_; }
    const std::string& GetNetworkId() const { return networkId_; }
    void SetNetworkId(const std::string& id) { networkId_ = id; }
    const Network::Vyx_Address& GetHostAddress() const { return hostAddress_; }
    bool IsStarted() const { return started_ != 0; }
    bool IsJoined() const { return joined_ != 0; }
    Network::Vyx_Session* GetSession() const { return session_; }

    // The engine's event handlers.
    static bool HostMessageHandler(Network::Vyx_Event* event);
    static bool ClientMessageHandler(Network::Vyx_Event* event);

private:
    struct PingRecord {
        int32_t id;
        double sentMs;
    };
    // Counts nested handlers and callbacks, during which a close is deferred.
    class Busy {
    public:
        explicit Busy(VyxNet& net) : net_(net) { ++net_.busy_; }
        ~Busy() { --net_.busy_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        VyxNet& net_;
    };

    // Player ids come from one process-wide counter: the first is 1.
    static int32_t NextPlayerId();
    // So do object serials.
    static int32_t NextObjectSerial();

    // Replication (Orvane_VyxNetReplication.cpp).
    bool Replicating() const;
    // Host at each sync: LevelName, then one ObjectSync per object.
    void SyncObjects();
    // Client at each sync: its keyboard (while a key is down) and mouse.
    void SendRemoteInput();
    void HandleObjectCreate(const Network::Vyx_Event& event);
    void HandleObjectSync(const Network::Vyx_Event& event);
    void HandleClientObjectDestroy(const Network::Vyx_Event& event);
    void HandleHostObjectDestroy(const Network::Vyx_Event& event);
    void HandleObjectList(const Network::Vyx_Event& event);
    void HandleLevelName(const Network::Vyx_Event& event);
    void HandleObjectListRequest(const Network::Vyx_Event& event);
    // Clones the template and reads its creation record from the file into
    // the layer of that index; the clone, or null when the template is
    // unknown (stop reading: the record cannot be skipped).
    enum class BuildResult { Built, Dropped, Stop };
    BuildResult BuildReplica(Core::File& file);
    // Detaches an object from its layer (when it still has one) and
    // unregisters it.
    void DetachNetObject(GameObject* object);
    // The engine session's send with the bytes counted.
    bool SendCounted(int32_t key, int32_t kind, const void* data, int32_t size, const Network::Vyx_Address& to);

    bool Raise(NetMessage* message);
    bool RaiseSession(int32_t kind, const Network::Vyx_Address& address);
    bool RaisePlayer(int32_t kind, VyxPlayer* player);
    // Ends the session now: engine session destroyed, bookkeeping once.
    void CloseNow();
    // Finishes a close asked for inside a handler or callback.
    void FinishDeferredClose();
    bool Acting() const { return session_ && !closing_; }

    bool OpenDiscoverySocket();
    bool StartDiscoveryBroadcast();
    SessionRecord BuildSessionRecord() const;
    void AgeDiscovered(float dt);
    void ProcessEvents();
    // True when a sync falls due this update (at most one per update).
    bool TakeSync(float dt);
    // The local side leaves (client) or closes (host) after its own or the
    // host's player was removed.
    void LeaveSession(VyxPlayer* removed, bool local);
    void RemoveGroupsOwnedBy(VyxPlayer* owner);
    // A session's end: every group but "All_Players" goes, emptied first so
    // that no one still holding a group holds the session's players.
    void DropSessionGroups();

    void HandleHostEvent(Network::Vyx_Event& event);
    void HandleClientEvent(Network::Vyx_Event& event);
    void HandleHostMessage(Network::Vyx_Event& event);
    void HandleClientMessage(Network::Vyx_Event& event);
    void HandleJoinRequest(Network::Vyx_Event& event);
    void Reply(const Network::Vyx_Event& event, int32_t code);
    // The sender of a message to the host: the remote member whose address
    // is the event's peer address, and only when the payload names it.
    VyxPlayer* SenderByConnection(const Network::Vyx_Event& event, int32_t statedId) const;
    // The first group of the list that matches, owned by none or by owner
    // (none: the local player).
    VyxGroup* FindGroup(const std::function<bool(const VyxGroup&)>& matches, VyxPlayer* owner) const;
    // Sends a text or data message on, unchanged, to the remote members of
    // the group the sender addressed; true when this side's player is one.
    bool RelayToGroup(int32_t groupId, VyxPlayer* sender, const Network::Vyx_Event& event);
    void HandleSessionInfo(const Network::Vyx_Event& event);
    void HandleJoinReply(const Network::Vyx_Event& event);
    void SetPlayerPing(VyxPlayer* player);
    bool SendText(bool reliable, const std::string& text, int32_t addressee, VyxGroup* group, VyxPlayer* player,
                  bool echo);

    Network::Vyx_Network_Manager manager_;
    Network::Vyx_Session* session_ = nullptr;
    NetMessageCallback callback_;
    int32_t eventMinMs_ = 0;
    int32_t eventMaxMs_ = 0;
    uint8_t server_ = 0;
    uint8_t started_ = 0;
    uint8_t joined_ = 0;
    uint16_t discoveryPort_ = 0;
    uint16_t streamPort_ = 0;
    int32_t broadcastScope_ = 0;
    float broadcastInterval_ = 0.0f;
    int32_t maxPlayers_ = 0;
    int32_t syncRate_ = 1;
    float syncInterval_ = 1.0f;
    float syncAccumulator_ = 0.0f;
    std::vector<uint8_t> sendBuffer_;
    std::vector<VyxBroadcast> discovered_;
    float sessionTimeOut_ = 0.5f;
    Core::Ref<VyxGroup> allPlayers_;
    std::vector<Core::Ref<VyxGroup>> groups_;
    Core::Ref<VyxPlayer> localPlayer_;
    Network::Vyx_Address hostAddress_;
    std::string networkId_;
    std::vector<PingRecord> pings_;
    // Closing (events are dropped), a close waiting for the busy operations
    // to return, their depth, and JoinSession waiting for its reply.
    bool closing_ = false;
    bool closeDeferred_ = false;
    int32_t busy_ = 0;
    bool awaitingReply_ = false;
    uint32_t joinWaitMs_ = kJoinWaitMs;

    std::vector<Core::Ref<GameObject>> templates_;
    std::vector<Core::Ref<GameObject>> netObjects_;
    // The devices of an object whose owner left: never fed.
    Core::Ref<Input::Keyboard> idleKeyboard_;
    Core::Ref<Input::Mouse> idleMouse_;
    std::function<void(const std::string&)> levelRequest_;
    uint64_t bytesSent_ = 0;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Orvane
