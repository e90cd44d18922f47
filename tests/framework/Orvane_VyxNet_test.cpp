// The session layer over real loopback sockets: a real VyxNet on one side,
// scripted WirePeers on the other (one session per process). Ports come from
// the system, the discovery port is each test's own, and every wait has a
// deadline.
#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <thread>

#include "Core_ObjectHandle.h"
#include "Internal_Keyboard.h"
#include "Orvane_VyxNet.h"
#include "ScriptedHost.h"
#include "WirePeer.h"

namespace {

using namespace Orvane;
using nt::Bytes;
using nt::ScriptedHost;
using nt::WirePeer;

// One entry per callback message, in the order they were heard.
struct Heard {
    int32_t kind;
    std::string text;
    int32_t sender;  // player id, or the join code for JoinAnswered
};

// Entries in /proc/self/fd also include "." and ".." and the descriptor opendir itself holds, so
// only the difference between two counts means anything. Where the directory cannot be opened, the
// count is 0.
int CountOpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class VyxNetTest : public ::testing::Test {
protected:
    // As in the replication fixture, loopback is pinned and a private discovery port is chosen
    // before the VyxNet exists.
    void SetUp() override {
        nt::PinLocalHostToLoopback();
        ASSERT_TRUE(nt::AnyPortFree(discoveryPort));
        net = std::make_unique<VyxNet>();
        net->SetJoinWait(nt::kHostAnswerWaitMs);
    }
    // The VyxNet is destroyed before the local-host pin is removed.
    void TearDown() override {
        net.reset();
        PAL::SetLocalHostSource(nullptr);
    }

    // Text messages give their text and sender. Data messages give the sender, except
    // JoinAnswered, whose data begins with the join code as a little-endian int32. A missing
    // sender is recorded as -1.
    NetMessageCallback Callback() {
        return [this](NetMessage* m) {
            Heard h{m->GetKind(), "", 0};
            if (auto* t = dynamic_cast<NetTextMessage*>(m)) {
                h.text = t->text;
                h.sender = t->sender ? t->sender->GetId() : -1;
            } else if (auto* d = dynamic_cast<NetDataMessage*>(m)) {
                h.sender = m->GetKind() == JoinAnswered ? nt::LE32(d->data) : (d->sender ? d->sender->GetId() : -1);
            } else if (auto* p = dynamic_cast<NetPlayerMessage*>(m)) {
                h.sender = p->player ? p->player->GetId() : -1;
            }
            heard.push_back(h);
            // The optional hook runs after the message is recorded, so a hook that shuts the
            // session down still leaves its message counted.
            if (onMessage) onMessage(m);
            // The return value is the game's answer to JoinRequested: consent decides it, and
            // every other kind gets true.
            return m->GetKind() == JoinRequested ? consent : true;
        };
    }
    std::size_t HeardCount(int32_t kind) const {
        std::size_t n = 0;
        for (const Heard& h : heard) n += h.kind == kind;
        return n;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            if (h.kind == TextReceived) out.push_back(h.text);
        return out;
    }

    // As in the replication fixture, but the player limit and password can be chosen.
    bool Host(int32_t maxPlayers = 8, const std::string& password = "") {
        return net->CreateSession(true, Callback(), "Lobby", password, 5, 3, 60, discoveryPort, 0) &&
               net->HostSession("Hosty", maxPlayers, 1, 0.25f);
    }
    // A non-hosting session that only listens for session records on the discovery port.
    bool Browse() { return net->CreateSession(false, Callback(), "", "", 5, 3, 60, discoveryPort, 0); }
    Network::Vyx_Address HostAddress() const { return nt::Loopback(net->GetHostAddress().GetPort()); }

    // Updates the session and polls the peers until `done` holds.
    bool Pump(std::initializer_list<WirePeer*> peers, const std::function<bool()>& done,
              double deadlineMs = nt::kDeadlineMs) {
        double end = Core::GetTimeMilliseconds() + deadlineMs;
        for (;;) {
            net->Update(0.0f);
            for (WirePeer* p : peers) p->Poll();
            if (done()) return true;
            if (Core::GetTimeMilliseconds() > end) return false;
        }
    }

    // A peer that joins the real host; returns the host's reply.
    int32_t Join(WirePeer& peer, const std::string& name, const std::string& password = "",
                 const Network::Vyx_Address* claimed = nullptr) {
        if (!peer.Connect(HostAddress())) return INT32_MIN;
        peer.SendStream(JoinRequest,
                        Bytes().Text(password).Player(0, 0, claimed ? *claimed : peer.StreamAddress(), name));
        if (!Pump({&peer}, [&] { return peer.Last(JoinReply) != nullptr; })) return INT32_MIN;
        return peer.Last(JoinReply)->Int32At(0);
    }

    // Hosts, then A joins as player 2 and B as player 3.
    bool HostWithTwoPlayers(WirePeer& a, WirePeer& b) { return Host() && Join(a, "A") == 2 && Join(b, "B") == 3; }

    uint16_t discoveryPort = 0;
    std::unique_ptr<VyxNet> net;
    std::vector<Heard> heard;
    std::function<void(NetMessage*)> onMessage;
    // This is what the callback answers to JoinRequested, so a test can make the game refuse
    // joins.
    bool consent = true;
};

// ---------------------------------------------------------------------------
// Joining

TEST_F(VyxNetTest, FullSessionRefusesTheThirdPlayer) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // With room for 2, the host's own player and one client fill the session.
    ASSERT_TRUE(Host(2));
    EXPECT_EQ(net->GetLocalPlayer()->GetId(), 1);
    WirePeer a, b;
    // The host's own player counts: the first client takes the second place.
    EXPECT_EQ(Join(a, "A"), 2);
    EXPECT_EQ(Join(b, "B"), JoinFull);
    // The newcomer heard of the host, the host of the newcomer.
    ASSERT_TRUE(Pump({&a}, [&] { return a.Count(PlayerAdded) >= 1; }));
    EXPECT_EQ(a.Last(PlayerAdded)->Int32At(0), 1);
    EXPECT_EQ(net->GetAllPlayers()->GetMemberCount(), 2);
    // One PlayerJoined for each member, the host's own player among them. The refused B adds none.
    EXPECT_EQ(HeardCount(PlayerJoined), 2u);
}

TEST_F(VyxNetTest, PasswordsDecideJoins) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host(8, "secret"));
    WirePeer wrong, right;
    // A wrong password is refused with its own code, and the right one gets the next id.
    EXPECT_EQ(Join(wrong, "W", "nope"), JoinWrongPassword);
    EXPECT_EQ(Join(right, "R", "secret"), 2);
}

TEST_F(VyxNetTest, EmptyPasswordAcceptsAnything) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host(8, ""));
    WirePeer a;
    // A session without a password accepts any password text.
    EXPECT_EQ(Join(a, "A", "whatever"), 2);
}

TEST_F(VyxNetTest, GameRefusalReachesTheJoiningPeer) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    consent = false;
    ASSERT_TRUE(Host());
    WirePeer a;
    // With consent false, the callback turns down the request, and the peer is told the game
    // refused it.
    EXPECT_EQ(Join(a, "A"), JoinRefusedByGame);
    EXPECT_EQ(HeardCount(JoinRequested), 1u);
    EXPECT_EQ(net->GetAllPlayers()->GetMemberCount(), 1);
}

TEST_F(VyxNetTest, JoiningSideHearsTheRefusalCode) {
    ScriptedHost host;
    // The scripted host answers the join with the refusal code instead of an id.
    ASSERT_TRUE(host.Start(JoinRefusedByGame));
    ASSERT_TRUE(Browse());
    EXPECT_FALSE(net->JoinSession("Me", host.peer.ListenAddress(), ""));
    host.Finish();
    ASSERT_EQ(HeardCount(JoinAnswered), 1u);
    for (const Heard& h : heard) {
        if (h.kind == JoinAnswered) {
            // Heard stores a JoinAnswered's code in sender, so here it must be the refusal code.
            EXPECT_EQ(h.sender, JoinRefusedByGame);
        }
    }
    EXPECT_FALSE(net->IsNetworkGame());
    EXPECT_EQ(net->GetLocalPlayer(), nullptr);
}

TEST_F(VyxNetTest, PlayerIsKnownByItsConnectionNotItsClaim) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer a;
    // The claimed address uses port 1, which is not the peer's address.
    const Network::Vyx_Address elsewhere = nt::Loopback(1);
    ASSERT_EQ(Join(a, "A", "", &elsewhere), 2);
    VyxPlayer* player = net->FindSessionPlayer(2);
    ASSERT_NE(player, nullptr);
    // The host registers the address of the connection, not the one claimed in the record.
    EXPECT_TRUE(player->GetAddress().Equals(a.StreamAddress()));
    EXPECT_FALSE(player->IsHost());
    // A second request on the same connection finds its player there.
    a.SendStream(JoinRequest, Bytes().Text("").Player(0, 0, a.StreamAddress(), "A2"));
    ASSERT_TRUE(Pump({&a}, [&] { return a.Count(JoinReply) == 2; }));
    // The connection already has a player, so the second request is refused with JoinIdPresent.
    EXPECT_EQ(a.Last(JoinReply)->Int32At(0), JoinIdPresent);
    // Closing the connection removes the player it registered.
    a.CloseStream();
    ASSERT_TRUE(Pump({}, [&] { return net->FindSessionPlayer(2) == nullptr; }));
    EXPECT_EQ(HeardCount(PlayerLeft), 1u);
    // A client leaving does not end the host's session.
    EXPECT_TRUE(net->IsNetworkGame());
}

// A host that never answers the request: the join gives up by its
// own deadline, as a refusal would leave it (no answer heard, nothing joined,
// no connection, no local player), hangs up on the host, and a later join
// starts afresh.
TEST_F(VyxNetTest, SilentHostMakesTheJoinGiveUp) {
    WirePeer silent;
    // The listening socket completes the connection in the system's backlog, but nothing reads
    // from it.
    ASSERT_TRUE(silent.Listen());  // the system completes the connection; nobody answers
    ASSERT_TRUE(Browse());
    net->SetJoinWait(VyxNet::kJoinWaitMs);  // the game's own give-up
    EXPECT_FALSE(net->JoinSession("Me", silent.ListenAddress(), ""));
    EXPECT_EQ(HeardCount(JoinAnswered), 0u);
    EXPECT_EQ(HeardCount(SessionJoined), 0u);
    EXPECT_FALSE(net->IsJoined());
    EXPECT_FALSE(net->IsNetworkGame());
    Network::Vyx_Address unused;
    // A failed join leaves neither its datagram connection nor its stream connection open.
    EXPECT_FALSE(net->GetSession()->GetConnectionLocalAddress(VyxNet::KeyClientDatagram, unused));
    EXPECT_EQ(net->GetAllPlayers()->GetMemberCount(), 0);
    // Either left would refuse the join below before it connects.
    ASSERT_FALSE(net->GetSession()->GetConnectionLocalAddress(VyxNet::KeyStream, unused));
    ASSERT_EQ(net->GetLocalPlayer(), nullptr);
    // The request reached the host before the join gave up, and the join
    // closed its end.
    ASSERT_TRUE(silent.Accept());
    EXPECT_NE(silent.WaitFor(JoinRequest), nullptr);
    // The peer sees the close only after polling, so it polls until Closed holds or the deadline
    // passes.
    ASSERT_TRUE(nt::WaitUntil([&] {
        silent.Poll();
        return silent.Closed();
    })) << "the join kept its connection";

    ScriptedHost host;
    ASSERT_TRUE(host.Start(2));
    net->SetJoinWait(nt::kHostAnswerWaitMs);
    // A second join then succeeds with the shorter test wait.
    ASSERT_TRUE(net->JoinSession("Me", host.peer.ListenAddress(), ""));
    host.Finish();
    EXPECT_EQ(net->GetLocalPlayer()->GetId(), 2);
    EXPECT_EQ(HeardCount(SessionJoined), 1u);
}

// ---------------------------------------------------------------------------
// Identity

TEST_F(VyxNetTest, MessagesCountOnlyFromTheirOwnPlayersConnection) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    WirePeer a, b;
    ASSERT_TRUE(HostWithTwoPlayers(a, b));
    // B makes a group of its own.
    b.SendStream(GroupCreate, Bytes().Int32(3).Int32(77).Text("team").Int32(3).Int32(2));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return net->GetGroups().size() == 2; }));

    // A speaks, types and destroys B's group under B's id: all ignored.
    const int vk = Input::KeyToVirtualKey[Input::KeyA];
    // The same twelve-byte key record layout as KeyRecord in the replication test, here for KeyA.
    Bytes keyDown = Bytes().Byte(1).Byte(1).Byte(0).Byte(1).Byte(0).Zeros(3).Int32(vk);
    // These three messages come on A's connection but carry B's id, 3.
    a.SendStream(TextMessage, Bytes().Int32(3).Int32(1).Text("forged"));
    a.SendStream(KeyboardState, Bytes().Int32(3).Raw(keyDown.Str()));
    a.SendStream(GroupDestroy, Bytes().Int32(3).Int32(77));
    // A's own id on B's group: the group is B's.
    a.SendStream(GroupDestroy, Bytes().Int32(2).Int32(77));
    // Then under its own id: works, and a text to group 1 reaches B and the host.
    a.SendStream(KeyboardState, Bytes().Int32(2).Raw(keyDown.Str()));
    a.SendStream(TextMessage, Bytes().Int32(2).Int32(1).Text("hello"));
    // It waits both for the host's callback and for B to get the relayed text.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return !Texts().empty() && b.Count(TextMessage) >= 1; }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"hello"});
    EXPECT_EQ(heard.back().sender, 2);
    EXPECT_EQ(b.Count(TextMessage), 1u);
    // The relayed text names A as sender.
    EXPECT_EQ(b.Last(TextMessage)->Int32At(0), 2);
    EXPECT_TRUE(net->FindSessionPlayer(2)->GetKeyboard()->IsPressed(Input::KeyA));
    EXPECT_FALSE(net->FindSessionPlayer(3)->GetKeyboard()->IsPressed(Input::KeyA));
    EXPECT_EQ(net->GetGroups().size(), 2u);
    // B destroys its own group.
    b.SendStream(GroupDestroy, Bytes().Int32(3).Int32(77));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return net->GetGroups().size() == 1; }));
    // Only the all-players group is left, and it comes first in the list.
    EXPECT_EQ(net->GetGroups()[0].Get(), net->GetAllPlayers());
}

TEST_F(VyxNetTest, ClientTakesDatagramsOnlyFromItsHost) {
    ScriptedHost host;
    ASSERT_TRUE(host.Start(2));
    ASSERT_TRUE(Browse());
    ASSERT_TRUE(net->JoinSession("Me", host.peer.ListenAddress(), ""));
    host.Finish();
    EXPECT_EQ(net->GetLocalPlayer()->GetId(), 2);
    // The host's PlayerAdded may come after the reply the join waited for.
    ASSERT_TRUE(Pump({}, [&] { return net->FindSessionPlayer(1) != nullptr; }));
    Network::Vyx_Address key5;
    ASSERT_TRUE(net->GetSession()->GetConnectionLocalAddress(VyxNet::KeyClientDatagram, key5));
    // The client's datagram port, reached through loopback.
    const Network::Vyx_Address to = nt::Loopback(key5.GetPort());

    nt::RawSocket third(PAL::kDatagramSocket);
    ASSERT_TRUE(third.Bind(nt::Loopback(0)));
    // A third party sends a text by datagram to the client's datagram port.
    third.Write(nt::Frame(TextMessage, Bytes().Int32(1).Int32(1).Text("spoofed").Str()), &to);
    host.peer.SendDatagram(TextMessage, Bytes().Int32(1).Int32(1).Text("real"), to);
    ASSERT_TRUE(Pump({}, [&] { return !Texts().empty(); }));
    // The host's datagram may overtake the third party's: pump a little more
    // by a second message from the host before looking.
    host.peer.SendDatagram(TextMessage, Bytes().Int32(1).Int32(1).Text("again"), to);
    // A second datagram from the host is sent after the first, and the client pumps until both
    // have arrived. By then the third party's datagram has had time to arrive and be dropped too.
    ASSERT_TRUE(Pump({}, [&] { return Texts().size() == 2; }));
    // Only the host's two texts are heard, and in the order sent.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"real", "again"}));
}

// ---------------------------------------------------------------------------
// Hostile payloads

// Each row breaks one bound of its kind; a marker text sent after it on the
// same stream shows that the row was handled, and ignored.
struct HostileRow {
    int32_t kind;
    Bytes payload;
    const char* why;
};

TEST_F(VyxNetTest, HostIgnoresDamagedPayloads) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer a;
    ASSERT_EQ(Join(a, "A"), 2);
    // A valid address for the rows that need a well-formed player record.
    const Network::Vyx_Address addr = a.StreamAddress();
    const HostileRow rows[] = {
        {JoinRequest, Bytes().Text("").Int32(0).Byte(0), "short: no room for the player record"},
        {JoinRequest, Bytes().Text("").Int32(0).Byte(0).Address(addr).Raw("A"), "player name without its zero byte"},
        {JoinRequest, Bytes().Raw(std::string(300, 'p')).Zeros(1).Player(0, 0, addr, "A"), "password over 255 bytes"},
        {TextMessage, Bytes().Int32(2).Int32(1), "short: no text at all"},
        {TextMessage, Bytes().Int32(2).Int32(1).Raw("no zero"), "text without its zero byte"},
        {TextMessage, Bytes().Int32(2).Int32(1).Text("hi").Zeros(1 << 20), "a mebibyte past the text's zero byte"},
        {GroupCreate, Bytes().Int32(2).Int32(9).Raw("name"), "group name without its zero byte"},
        {GroupCreate, Bytes().Int32(2).Int32(9).Text("g").Int32(2).Byte(1), "member ids not whole int32s"},
        {GroupCreate, Bytes().Int32(2).Int32(9).Text("g").Zeros(4 * 300), "300 member ids"},
        {DataMessage, Bytes().Int32(2).Int32(1).Int32(5).Int32(100).Int32(0), "data size past the end"},
        {DataMessage, Bytes().Int32(2).Int32(1).Int32(5).Int32(-4).Int32(0), "negative data size"},
        {DataMessage, Bytes().Int32(2).Int32(1).Int32(5).Int32(0).Zeros(1 << 20), "a mebibyte past the data"},
        {KeyboardState, Bytes().Int32(2).Zeros(13), "key records of 17 bytes in all"},
        {KeyboardState, Bytes().Int32(2).Zeros(12 * 257), "257 key records"},
        {MouseState, Bytes().Int32(2).Zeros(27), "mouse record one byte short"},
        {PingReply, Bytes().Int32(2).Byte(0), "ping reply of 5 bytes"},
        {GroupDestroy, Bytes().Int32(2), "group destroy of 4 bytes"},
        {ObjectListRequest, Bytes().Byte(2), "object list request of 1 byte"},
        {99, Bytes().Int32(2), "unknown kind"},
    };
    int marker = 0;
    for (const HostileRow& row : rows) {
        // A damaged JoinRequest must not even get a refusal reply.
        const std::size_t repliesBefore = a.Count(JoinReply);
        ASSERT_TRUE(a.SendStream(row.kind, row.payload));
        const std::string text = "marker " + std::to_string(++marker);
        // The stream keeps order, so once the marker is heard, the row before it has been handled.
        // Each row adds exactly one text, its marker: for example, the row holding "hi" followed
        // by a mebibyte of zeros must not make "hi" heard.
        ASSERT_TRUE(a.SendStream(TextMessage, Bytes().Int32(2).Int32(1).Text(text)));
        ASSERT_TRUE(Pump({&a}, [&] { return !Texts().empty() && Texts().back() == text; })) << row.why;
        EXPECT_EQ(Texts().size(), static_cast<std::size_t>(marker)) << row.why;
        EXPECT_EQ(a.Count(JoinReply), repliesBefore) << row.why;
        EXPECT_EQ(HeardCount(DataReceived), 0u) << row.why;
        EXPECT_EQ(net->GetGroups().size(), 1u) << row.why;
        EXPECT_EQ(net->GetAllPlayers()->GetMemberCount(), 2) << row.why;
        EXPECT_TRUE(net->IsNetworkGame()) << row.why;
    }
}

// The host sends a copy of a group's message to every member: one carries
// no more data than a text.
TEST_F(VyxNetTest, HostRelaysDataMessagesOfAtMostATextsBytes) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    WirePeer a, b;
    ASSERT_TRUE(HostWithTwoPlayers(a, b));
    // Rows give the data size and whether the host is expected to relay the message to B and
    // report it.
    const struct {
        std::size_t bytes;
        bool relayed;
        const char* why;
    } rows[] = {
        {0, true, "no data"},
        {kMaxDataBytes, true, "as many bytes as the longest text"},
        {kMaxDataBytes + 1, false, "one byte more"},
        // Its frame (8 bytes) and the data message's fields (16) around it.
        {static_cast<std::size_t>(Network::kMaxMessageLength) - Network::kMessageHeaderLength - 16, false,
         "the most a stream message carries"},
    };
    // A relayed text has 8 bytes (sender and group) before it and a zero byte after it. An empty
    // string means no text yet.
    const auto markerAt = [](const WirePeer& peer) {
        const nt::WireMessage* m = peer.Last(TextMessage);
        return m && m->payload.size() > 8 ? std::string(m->payload.begin() + 8, m->payload.end() - 1) : std::string();
    };
    int marker = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const std::size_t relayedBefore = b.Count(DataMessage);
        const std::size_t heardBefore = HeardCount(DataReceived);
        // The fields are A's id, group 1, the value 7 and the size, followed by that many zero
        // bytes.
        ASSERT_TRUE(a.SendStream(
            DataMessage, Bytes().Int32(2).Int32(1).Int32(7).Int32(static_cast<int32_t>(row.bytes)).Zeros(row.bytes)));
        // A text after it on the same stream: its relay reaches B after the
        // data's would.
        const std::string text = "marker " + std::to_string(++marker);
        ASSERT_TRUE(a.SendStream(TextMessage, Bytes().Int32(2).Int32(1).Text(text)));
        // Both must have arrived: B's marker, which follows any relay of the data, and the host's
        // own marker text.
        ASSERT_TRUE(Pump({&a, &b}, [&] { return markerAt(b) == text && !Texts().empty() && Texts().back() == text; }));
        EXPECT_EQ(b.Count(DataMessage) - relayedBefore, row.relayed ? 1u : 0u);
        EXPECT_EQ(HeardCount(DataReceived) - heardBefore, row.relayed ? 1u : 0u);
        if (row.relayed) {
            // A relay keeps the 16 bytes of fields, so the kMaxDataBytes row arrives as 16 +
            // kMaxDataBytes bytes.
            EXPECT_EQ(b.Last(DataMessage)->payload.size(), 16 + row.bytes);
        }
    }
}

TEST_F(VyxNetTest, ClientIgnoresDamagedPayloads) {
    ScriptedHost host;
    ASSERT_TRUE(host.Start(2));
    ASSERT_TRUE(Browse());
    ASSERT_TRUE(net->JoinSession("Me", host.peer.ListenAddress(), ""));
    host.Finish();
    // A well-formed address for the player records below.
    const Network::Vyx_Address addr = host.peer.ListenAddress();
    const HostileRow rows[] = {
        {PlayerAdded, Bytes().Int32(5).Byte(0).Address(addr), "short: no name"},
        {PlayerAdded, Bytes().Int32(5).Byte(0).Address(addr).Raw("Zed"), "player name without its zero byte"},
        {PlayerRemoved, Bytes().Int32(1).Byte(1).Address(addr).Raw("Hosty"), "removal record without its zero byte"},
        {TextMessage, Bytes().Int32(1).Int32(1).Raw("no zero"), "text without its zero byte"},
        {DataMessage, Bytes().Int32(1).Int32(1).Int32(5).Int32(1000).Int32(0), "data size past the end"},
        {ObjectList, Bytes().Int32(INT32_MIN), "object count 2^31 (negative as int32)"},
        {ObjectList, Bytes().Int32(0x7fffffff), "object count far past the payload"},
        {JoinReply, Bytes().Byte(9).Byte(0), "join reply of 2 bytes (and no join waits)"},
        {Ping, Bytes().Byte(1), "ping of 1 byte"},
        {LevelName, Bytes().Raw("Level"), "level name without its zero byte"},
        {SessionInfo, Bytes().Zeros(40), "session record on the stream"},
    };
    int marker = 0;
    for (const HostileRow& row : rows) {
        ASSERT_TRUE(host.peer.SendStream(row.kind, row.payload));
        const std::string text = "marker " + std::to_string(++marker);
        // The same marker scheme as on the host side, with the host's id 1 as sender.
        ASSERT_TRUE(host.peer.SendStream(TextMessage, Bytes().Int32(1).Int32(1).Text(text)));
        ASSERT_TRUE(Pump({&host.peer}, [&] { return !Texts().empty() && Texts().back() == text; })) << row.why;
        EXPECT_EQ(Texts().size(), static_cast<std::size_t>(marker)) << row.why;
        EXPECT_EQ(HeardCount(DataReceived), 0u) << row.why;
        // Two members: the host, player 1, and this client, player 2.
        EXPECT_EQ(net->GetAllPlayers()->GetMemberCount(), 2) << row.why;
        EXPECT_TRUE(net->IsNetworkGame()) << row.why;
    }
}

TEST_F(VyxNetTest, DiscoveryIgnoresDamagedSessionRecords) {
    ASSERT_TRUE(Browse());
    nt::RawSocket sender(PAL::kDatagramSocket);
    ASSERT_TRUE(sender.Bind(nt::Loopback(0)));
    const Network::Vyx_Address to = nt::Loopback(discoveryPort);
    // A session record: address, two int32s, a byte, the stated length of the name, then the name
    // and network ID texts.
    auto record = [](int32_t stated, const std::string& tail) {
        return Bytes().Address(nt::Loopback(4000)).Int32(4).Int32(1).Byte(0).Int32(stated).Raw(tail);
    };
    const HostileRow rows[] = {
        {SessionInfo, record(-5, std::string("Lobby\0Id\0", 9)), "L = -5"},
        {SessionInfo, record(1000, std::string("Lobby\0Id\0", 9)), "L = 1000"},
        {SessionInfo, record(6, std::string("Lobby\0Id", 8)), "network ID without its zero byte"},
        {SessionInfo, Bytes().Zeros(28), "short"},
        {TextMessage, Bytes().Int32(1).Int32(1).Text("hi"), "not a session record"},
    };
    // All damaged records go first and the valid one last, so once any session is listed, every
    // damaged one has already been read.
    for (const HostileRow& row : rows) sender.Write(nt::Frame(row.kind, row.payload.Str()), &to);
    sender.Write(nt::Frame(SessionInfo, record(6, std::string("Lobby\0Id\0", 9)).Str()), &to);
    ASSERT_TRUE(Pump({}, [&] { return !net->GetDiscoveredSessions().empty(); }));
    ASSERT_EQ(net->GetDiscoveredSessions().size(), 1u);
    EXPECT_EQ(net->GetDiscoveredSessions()[0].hostName, "Lobby");
    // A text message on the discovery port is not taken as a message.
    EXPECT_TRUE(Texts().empty());
}

// ---------------------------------------------------------------------------
// Discovery and teardown

TEST_F(VyxNetTest, BroadcastsListOneRecordPerAddressAndAge) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Browse());
    nt::RawSocket sender(PAL::kDatagramSocket);
    ASSERT_TRUE(sender.Bind(nt::Loopback(0)));
    // Sending to the broadcast address needs the broadcast option.
    ASSERT_TRUE(PAL::SetSocketOption(sender.Handle(), PAL::kOptionBroadcast, true));
    // Scope 3 from 127.0.0.1: 127.255.255.255.
    Network::Vyx_Address to = Network::MakeBroadcastDestination(nt::Loopback(0), 3, discoveryPort);
    // The stated length includes the name's zero byte.
    auto announce = [&](uint16_t port, const std::string& name) {
        Bytes b = Bytes()
                      .Address(nt::Loopback(port))
                      .Int32(4)
                      .Int32(1)
                      .Byte(0)
                      .Int32(static_cast<int32_t>(name.size() + 1))
                      .Text(name)
                      .Text("Ambleroot");
        return sender.Write(nt::Frame(SessionInfo, b.Str()), &to);
    };
    ASSERT_TRUE(announce(4000, "first"));
    ASSERT_TRUE(Pump({}, [&] { return net->GetDiscoveredSessions().size() == 1; }));
    // The same address and port again replaces the record.
    ASSERT_TRUE(announce(4000, "renamed"));
    // The record keeps its place in the list; only its name changes.
    ASSERT_TRUE(Pump({}, [&] { return net->GetDiscoveredSessions()[0].hostName == "renamed"; }));
    EXPECT_EQ(net->GetDiscoveredSessions().size(), 1u);
    // Another port is another session.
    ASSERT_TRUE(announce(4001, "second"));
    ASSERT_TRUE(Pump({}, [&] { return net->GetDiscoveredSessions().size() == 2; }));
    // Records are listed in the order they were first seen.
    EXPECT_EQ(net->GetDiscoveredSessions()[1].networkId, "Ambleroot");
    // The broadcasts stop: after 0.25 s both remain, at 0.5 s both are gone.
    net->Update(0.25f);
    EXPECT_EQ(net->GetDiscoveredSessions().size(), 2u);
    net->Update(0.25f);
    EXPECT_TRUE(net->GetDiscoveredSessions().empty());
}

TEST_F(VyxNetTest, HostAnnouncesItsListeningAddress) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    nt::RawSocket listener(PAL::kDatagramSocket);
    // Address reuse lets this socket share the discovery port the host announces on.
    ASSERT_TRUE(PAL::SetSocketOption(listener.Handle(), PAL::kOptionReuseAddress, true));
    Network::Vyx_Address any;
    // An address left as default except for the port, which is written in network byte order.
    any.socketAddress.port = PAL::HostToNetwork16(discoveryPort);
    ASSERT_TRUE(listener.Bind(any));
    net->SetNetworkId("Ambleroot");
    ASSERT_TRUE(Host(4, "pw"));
    // 8 bytes for the frame header, 16 for the address, 13 for the two int32s, byte and length
    // that the record lambda above also writes, then "Lobby" and "Ambleroot" with their zero
    // bytes.
    std::vector<uint8_t> datagram = listener.Read(8 + 16 + 13 + 6 + 10);
    ASSERT_EQ(datagram.size(), 53u);
    // The frame starts with the message kind as a little-endian int32.
    EXPECT_EQ(nt::LE32(datagram.data()), SessionInfo);
    SessionRecord record;
    ASSERT_TRUE(record.Read(datagram.data() + 8, datagram.size() - 8));
    EXPECT_TRUE(record.address.Equals(HostAddress()));
    EXPECT_EQ(record.maxPlayers, 4);
    EXPECT_EQ(record.players, 1);
    // The host has the password "pw", so the record's password flag is 1.
    EXPECT_EQ(record.password, 1);
    EXPECT_EQ(record.name, "Lobby");
    EXPECT_EQ(record.networkId, "Ambleroot");
}

TEST_F(VyxNetTest, HostMeasuresPings) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer a;
    ASSERT_EQ(Join(a, "A"), 2);
    ASSERT_TRUE(Pump({&a}, [&] { return a.Count(Ping) > 0; }));
    // Pings travel by datagram and carry the host's id, 1.
    EXPECT_TRUE(a.Last(Ping)->datagram);
    EXPECT_EQ(a.Last(Ping)->Int32At(0), 1);
    // The ping stays 0 until a reply is measured.
    EXPECT_EQ(net->FindSessionPlayer(2)->GetPing(), 0.0);
    // A reply under another id does not count; under its own it is measured
    // against this update's ping (0 or more).
    a.Datagram().Write(nt::Frame(PingReply, Bytes().Int32(1).Str()), &a.Last(Ping)->from);
    a.Datagram().Write(nt::Frame(PingReply, Bytes().Int32(2).Str()), &a.Last(Ping)->from);
    // Set to -1 so that any measured value, even 0, shows the reply counted.
    net->FindSessionPlayer(2)->SetPing(-1.0);
    ASSERT_TRUE(Pump({&a}, [&] { return net->FindSessionPlayer(2)->GetPing() >= 0.0; }));
}

TEST_F(VyxNetTest, ShutdownOfJoinedClientLeavesNothingOpen) {
    // Taken before the scripted host exists, so its sockets are counted only once it has gone out
    // of scope.
    const int before = CountOpenDescriptors();
    {
        ScriptedHost host;
        ASSERT_TRUE(host.Start(2));
        ASSERT_TRUE(Browse());
        ASSERT_TRUE(net->JoinSession("Me", host.peer.ListenAddress(), ""));
        host.Finish();
        ASSERT_TRUE(net->IsNetworkGame());
        EXPECT_TRUE(net->Shutdown());
        // A second Shutdown with no session returns false.
        EXPECT_FALSE(net->Shutdown());
        EXPECT_FALSE(net->IsNetworkGame());
        EXPECT_EQ(HeardCount(SessionClosed), 1u);
        // Without a session the game's reopening does nothing.
        EXPECT_FALSE(net->ReopenDiscoverySocket());
    }
    // With the host gone too, every descriptor opened during the test has been closed.
    EXPECT_EQ(CountOpenDescriptors(), before);
    EXPECT_EQ(HeardCount(SessionClosed), 1u);
}

// A session's groups end with it: a group the host made and one a client
// made are gone after the host shuts down, and a new session finds neither.
TEST_F(VyxNetTest, AHostsGroupsEndWithItsSession) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    WirePeer a, b;
    ASSERT_TRUE(HostWithTwoPlayers(a, b));
    int32_t hostsGroup = 0;
    {
        // The Ref ends with the block, so afterwards only the session keeps the group.
        Core::Ref<VyxGroup> team(new VyxGroup("team", nullptr));
        ASSERT_TRUE(team->AddPlayer(net->FindSessionPlayer(2)));
        ASSERT_TRUE(net->CreateGroup(team.Get()));
        hostsGroup = team->GetHandle();
    }
    b.SendStream(GroupCreate, Bytes().Int32(3).Int32(77).Text("mates").Int32(2));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return net->GetGroups().size() == 3; }));
    // The group B made is the last one created.
    const int32_t clientsGroup = net->GetGroups().back()->GetHandle();
    ASSERT_NE(net->FindGroupByName("team", nullptr), nullptr);

    ASSERT_TRUE(net->Shutdown());
    ASSERT_EQ(net->GetGroups().size(), 1u);
    EXPECT_EQ(net->GetGroups()[0].Get(), net->GetAllPlayers());
    // The handles of both groups no longer resolve.
    EXPECT_EQ(Core::ObjectHandles::Find(hostsGroup), nullptr);
    EXPECT_EQ(Core::ObjectHandles::Find(clientsGroup), nullptr);
    EXPECT_EQ(net->FindGroupByName("team", nullptr), nullptr);

    // Hosting again starts with only the all-players group and the host's own player.
    ASSERT_TRUE(Host());
    EXPECT_EQ(net->FindGroupByName("team", nullptr), nullptr);
    EXPECT_EQ(net->GetGroups().size(), 1u);
    EXPECT_EQ(net->GetAllPlayers()->GetMemberCount(), 1);
}

// A client's own group ends when its session does: when it shuts down, and
// when the host leaves.
TEST_F(VyxNetTest, AClientsGroupsEndWithItsSession) {
    for (const bool hostLeaves : {false, true}) {
        SCOPED_TRACE(hostLeaves ? "the host leaves" : "the client shuts down");
        // Each pass gets its own VyxNet, since a session is only joined once.
        net.reset();
        net = std::make_unique<VyxNet>();
        net->SetJoinWait(nt::kHostAnswerWaitMs);
        ScriptedHost host;
        ASSERT_TRUE(host.Start(2));
        ASSERT_TRUE(Browse());
        ASSERT_TRUE(net->JoinSession("Me", host.peer.ListenAddress(), ""));
        host.Finish();
        ASSERT_TRUE(Pump({}, [&] { return net->FindSessionPlayer(1) != nullptr; }));
        int32_t handle = 0;
        {
            Core::Ref<VyxGroup> team(new VyxGroup("team", nullptr));
            ASSERT_TRUE(team->AddPlayer(net->FindSessionPlayer(1)));
            ASSERT_TRUE(net->CreateGroup(team.Get()));
            handle = team->GetHandle();
        }
        ASSERT_NE(net->FindGroupByName("team", nullptr), nullptr);
        if (hostLeaves) {
            // The host removes its own player, id 1, which ends the client's session.
            host.peer.SendStream(PlayerRemoved, Bytes().Player(1, 1, host.peer.ListenAddress(), "Hosty"));
            ASSERT_TRUE(Pump({}, [&] { return net->GetLocalPlayer() == nullptr; }));
        } else {
            ASSERT_TRUE(net->Shutdown());
        }
        ASSERT_EQ(net->GetGroups().size(), 1u);
        EXPECT_EQ(net->GetGroups()[0].Get(), net->GetAllPlayers());
        EXPECT_EQ(Core::ObjectHandles::Find(handle), nullptr);
        EXPECT_EQ(net->FindGroupByName("team", nullptr), nullptr);
    }
}

TEST_F(VyxNetTest, ShutdownFromAHookFinishesAfterTheUpdate) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    bool calledInside = false;
    // Shutdown is called from inside the callback, while an update is still delivering messages.
    onMessage = [&](NetMessage* m) {
        if (m->GetKind() == TextReceived) calledInside = net->Shutdown();
    };
    WirePeer a;
    ASSERT_EQ(Join(a, "A"), 2);
    a.SendStream(TextMessage, Bytes().Int32(2).Int32(1).Text("bye"));
    // More events queue behind it; the closing session drops them unseen.
    a.SendStream(TextMessage, Bytes().Int32(2).Int32(1).Text("after"));
    ASSERT_TRUE(Pump({&a}, [&] { return calledInside; }));
    // Once that update returns, the session is gone and no VyxNet is active.
    EXPECT_EQ(net->GetSession(), nullptr);
    EXPECT_EQ(VyxNet::GetActive(), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"bye"});
    EXPECT_EQ(HeardCount(SessionClosed), 1u);
    // A later update on the closed VyxNet does not report the closing again.
    net->Update(0.1f);
    EXPECT_EQ(HeardCount(SessionClosed), 1u);
}

}  // namespace
