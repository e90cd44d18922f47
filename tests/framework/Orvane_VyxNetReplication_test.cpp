// Object replication over real loopback sockets. One session per process:
// host behaviour runs a real host against WirePeer clients, client
// behaviour a real client against a scripted WirePeer host, and the whole
// path runs against the helper `vyxnet_peer` in a second process. Every
// wait has a deadline.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "FakeInput.h"
#include "Lua_ScriptEngine.h"
#include "Orvane_NetworkFile.h"
#include "ReplicationWorld.h"
#include "ScriptedHost.h"
#include "WirePeer.h"

// Declared here so that posix_spawn in StartHelper can hand the test's own environment to the
// helper process.
extern char** environ;

namespace {

using namespace Orvane;
using nt::Bytes;
using nt::Entry;
using nt::EntryBytes;
using nt::WirePeer;

// Tests that wait for ObjectSync pump with this dt; tests that only wait for stream replies pump
// with 0.
constexpr float kSyncDt = 1.0f / 60.0f;  // one sync a frame at the rate of 60

// Both the FakeInput hold and the wire key record go through this table, so the host's local key
// and a client's sent key name the same virtual key.
int VirtualKey(int32_t key) { return Input::KeyToVirtualKey[key]; }

// One key's change record as a client's keyboard writes it: held, went down.
Bytes KeyRecord(Bytes bytes, int32_t key) {
    // Twelve bytes in all: eight single bytes, then the virtual key as an int32. Callers put the
    // sender's player id in front, as KeyRecord(Bytes().Int32(id), key) does.
    return bytes.Byte(1).Byte(1).Byte(1).Byte(1).Byte(0).Zeros(3).Int32(VirtualKey(key));
}

// A set makes comparisons ignore order and collapses duplicates. That is why the list test also
// compares the plain count of layer objects.
std::set<int32_t> Serials(const std::vector<Core::Ref<GameObject>>& objects) {
    std::set<int32_t> serials;
    for (const auto& o : objects) serials.insert(o->GetNetworkId()->GetSerial());
    return serials;
}

// Each test gets a fresh ReplicationWorld on "level-a" with the template "mover" registered on its
// VyxNet.
class ReplicationTest : public ::testing::Test {
protected:
    // The local host is pinned to loopback before any session exists, so announced and joined
    // addresses are 127.0.0.1. The Lua engine is shut down and the object id counter reset so the
    // first object of every test gets serial 1. The list test calls this again in the middle of a
    // test, right after TearDown.
    void SetUp() override {
        nt::PinLocalHostToLoopback();
        LuaScriptEngine::Shutdown();
        GameObject::ResetObjectIdCounter();
        // Fills discoveryPort with a free port, so each test discovers on a port of its own.
        ASSERT_TRUE(nt::AnyPortFree(discoveryPort));
        world = std::make_unique<rt::ReplicationWorld>("level-a");
        net().SetJoinWait(nt::kHostAnswerWaitMs);
        // model is held by a Ref for the whole test, so the registered template object stays
        // alive. TearDown lets go of it before the world.
        model = new GameObject();
        net().AddBaseNetObject(model.Get(), "mover");
    }
    // This undoes SetUp. Passing nullptr to SetLocalHostSource removes the loopback pin for the
    // next test.
    void TearDown() override {
        model.Reset();
        world.reset();
        LuaScriptEngine::Shutdown();
        PAL::SetLocalHostSource(nullptr);
    }

    // Valid only between SetUp and TearDown, since it goes through world.
    VyxNet& net() { return world->net(); }
    Network::Vyx_Address HostAddress() { return nt::Loopback(net().GetHostAddress().GetPort()); }

    // Short-circuit: if CreateSession fails, HostSession is never called. The session is named
    // "Lobby", has no password, and takes at most 8 players.
    bool Host() {
        return net().CreateSession(true, nullptr, "Lobby", "", 5, 3, 60, discoveryPort, 0) &&
               net().HostSession("Hosty", 8, 1, 0.25f);
    }
    // Runs frames of dt and polls the peers until `done` holds.
    bool Pump(std::initializer_list<WirePeer*> peers, const std::function<bool()>& done, float dt = 0.0f) {
        // The deadline is checked only after done() has been tried, so a condition met on the last
        // frame still counts.
        const double end = Core::GetTimeMilliseconds() + nt::kDeadlineMs;
        for (;;) {
            // The world runs its frame before the peers poll, so a reply sent in this frame can be
            // seen by done() in the same pass.
            world->Frame(dt);
            for (WirePeer* p : peers) p->Poll();
            if (done()) return true;
            if (Core::GetTimeMilliseconds() > end) return false;
        }
    }
    // A WirePeer joins the real host; its player id, or 0.
    int32_t Join(WirePeer& peer, const std::string& name) {
        if (!peer.Connect(HostAddress())) return 0;
        // A JoinRequest is an empty password text followed by a player record with id 0, 0, the
        // peer's own stream address and the name.
        peer.SendStream(JoinRequest, Bytes().Text("").Player(0, 0, peer.StreamAddress(), name));
        if (!Pump({&peer}, [&] { return peer.Last(JoinReply) != nullptr; })) return 0;
        // The reply's first int32 is either the new id or a refusal code. Anything not positive is
        // returned as 0, so callers can simply ASSERT_GT(id, 0).
        const int32_t id = peer.Last(JoinReply)->Int32At(0);
        return id > 0 ? id : 0;
    }
    // The host's object of template "mover" on a layer, owned by the player
    // of that id (0: the host's own).
    GameObject* AddMover(int32_t owner, int layer = 0) {
        // The serial is given as 0 here. The first test shows the host handing out serial 1 to the
        // first object of the process.
        Core::Ref<NetObjectID> id = new NetObjectID(owner, 0);
        return world->layer(layer)->AddNetworkGameObject("mover", id.Get());
    }
    // An ObjectSync payload has the owner at offset 4 and the serial at offset 8, which is how the
    // tests below read it.
    static int32_t SyncSerial(const nt::WireMessage& m) { return m.Int32At(8); }

    uint16_t discoveryPort = 0;
    std::unique_ptr<rt::ReplicationWorld> world;
    Core::Ref<GameObject> model;
};

}  // namespace

// ---------------------------------------------------------------------------
// Object lists

TEST_F(ReplicationTest, JoinBeforeAnyObjectStillSeesObjectsMadeLater) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer peer;
    const int32_t id = Join(peer, "Joe");
    ASSERT_GT(id, 0);
    // The answer comes with no object: a count of 0 and nothing else.
    peer.SendStream(ObjectListRequest, Bytes().Int32(id));
    ASSERT_TRUE(Pump({&peer}, [&] { return peer.Last(ObjectList) != nullptr; }));
    // Exactly four zero bytes make an int32 count of 0.
    EXPECT_EQ(peer.Last(ObjectList)->payload, std::vector<uint8_t>({0, 0, 0, 0}));

    // The object is added after the join, so it reaches the peer as a live ObjectCreate rather
    // than as part of a list.
    GameObject* mover = AddMover(id);
    ASSERT_NE(mover, nullptr);
    ASSERT_TRUE(Pump(
        {&peer}, [&] { return peer.Last(ObjectCreate) && peer.Last(ObjectSync); }, kSyncDt));
    // The first object of the process: serial 1, owned by the joined player.
    EXPECT_EQ(mover->GetNetworkId()->GetSerial(), 1);
    EXPECT_EQ(mover->GetNetworkId()->GetOwner(), id);
    EXPECT_EQ(peer.Last(ObjectSync)->Int32At(4), id);
    EXPECT_EQ(SyncSerial(*peer.Last(ObjectSync)), 1);
}

TEST_F(ReplicationTest, ListAfterAHostLevelSwitchHoldsOnlyTheNewLevelsObjects) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer peer;
    const int32_t id = Join(peer, "Joe");
    ASSERT_GT(id, 0);
    GameObject* old = AddMover(0);
    ASSERT_NE(old, nullptr);
    const int32_t oldSerial = old->GetNetworkId()->GetSerial();
    // One frame lets the old object be replicated before the level changes.
    world->Frame(0.0f);

    // The old level's layers go; the new level's template and object come.
    world->SwitchLevel("level-b");
    // Switching levels drops the registered templates, so "mover" has to be registered again with
    // a new model.
    EXPECT_EQ(net().FindBaseNetObject("mover"), nullptr);
    Core::Ref<GameObject> model2 = new GameObject();
    ASSERT_TRUE(net().AddBaseNetObject(model2.Get(), "mover"));
    GameObject* fresh = AddMover(0, 1);
    ASSERT_NE(fresh, nullptr);
    const int32_t freshSerial = fresh->GetNetworkId()->GetSerial();

    // Clearing the inbox keeps only the messages sent after the list request.
    peer.inbox.clear();
    peer.SendStream(ObjectListRequest, Bytes().Int32(id));
    ASSERT_TRUE(Pump(
        {&peer}, [&] { return peer.Last(ObjectList) && peer.Count(ObjectSync) >= 3; }, kSyncDt));
    NetworkFile list(peer.Last(ObjectList)->payload.data(), peer.Last(ObjectList)->payload.size());
    // The payload starts with the count, which is 1, and then the entry's layer index, which is 1
    // because fresh was put on layer 1.
    EXPECT_EQ(list.ReadInt32(), 1);
    EXPECT_EQ(list.ReadInt32(), 1);  // the new object's layer index
    ASSERT_EQ(net().GetNetObjects().size(), 1u);
    for (const auto& m : peer.inbox) {
        if (m.kind == ObjectSync) {
            EXPECT_EQ(SyncSerial(m), freshSerial) << "old serial " << oldSerial;
        }
        if (m.kind == LevelName) {
            // LevelName ends in a zero byte, which is dropped before the name is compared.
            EXPECT_EQ(std::string(m.payload.begin(), m.payload.end() - 1), "level-b");
        }
    }
}

TEST_F(ReplicationTest, ListsReplaceTheReplicasAndStopAtWhatCannotBeRead) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // Each Entry is read as layer, template name, owner, serial. The row with layer 5 and the
    // lookup FindNetObject(1, 99) for entry {0, "mover", 1, 99} bear this out.
    struct Row {
        const char* why;
        std::vector<Entry> first;   // a list
        std::vector<Entry> create;  // then ObjectCreates, one entry each
        std::vector<Entry> second;  // then a second list
        std::set<int32_t> serials;  // the replicas in the end
    };
    const Row rows[] = {
        {"two lists in a row: one copy of each object",
         {{0, "mover", 1, 7}, {1, "mover", 1, 8}},
         {},
         {{0, "mover", 1, 7}, {1, "mover", 1, 8}},
         {7, 8}},
        {"an object created between the lists goes when the list lacks it",
         {{0, "mover", 1, 7}},
         {{0, "mover", 1, 9}},
         {{0, "mover", 1, 7}},
         {7}},
        {"an unknown template stops the reading; what came before stays",
         {},
         {},
         {{0, "mover", 1, 7}, {0, "ghost", 1, 8}, {0, "mover", 1, 9}},
         {7}},
        {"a layer the level lacks drops that object only", {}, {}, {{5, "mover", 1, 7}, {0, "mover", 1, 8}}, {8}},
        {"a repeated identity is dropped", {}, {}, {{0, "mover", 1, 7}, {1, "mover", 1, 7}}, {7}},
    };
    // Each row starts from a fresh fixture, since only one session can exist per process. The
    // fixture's own TearDown still runs once more after the loop.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TearDown();
        SetUp();
        nt::ScriptedHost host;
        // The scripted host answers the join with player id 2.
        ASSERT_TRUE(host.Start(2));
        ASSERT_TRUE(net().CreateSession(false, nullptr, "", "", 5, 3, 60, discoveryPort, 0));
        ASSERT_TRUE(net().JoinSession("Joe", nt::Loopback(host.peer.ListenAddress().GetPort()), ""));
        host.Finish();
        // The level starts: the list is asked for.
        world->SwitchLevel("level-a");
        net().AddBaseNetObject(model.Get(), "mover");
        // The lists are sent only after the request has arrived, so they answer the level that has
        // just started.
        ASSERT_TRUE(host.peer.WaitFor(ObjectListRequest));
        const auto send = [&](int32_t kind, const std::string& bytes) {
            host.peer.SendStream(kind, Bytes().Raw(bytes));
        };
        if (!row.first.empty()) {
            // true makes EntryBytes write a whole list; false writes a single ObjectCreate entry.
            send(ObjectList, EntryBytes(row.first, true));
            ASSERT_TRUE(Pump({&host.peer}, [&] { return net().GetNetObjects().size() == row.first.size(); }));
        }
        for (const Entry& e : row.create) {
            const std::size_t before = net().GetNetObjects().size();
            send(ObjectCreate, EntryBytes({e}, false));
            ASSERT_TRUE(Pump({&host.peer}, [&] { return net().GetNetObjects().size() == before + 1; }));
        }
        // A marker object after the second list tells when it was read.
        std::vector<Entry> second = row.second;
        send(ObjectList, EntryBytes(second, true));
        // The marker create is sent after the second list on the same ordered stream. So once
        // serial 99 exists, the list has been fully handled.
        send(ObjectCreate, EntryBytes({{0, "mover", 1, 99}}, false));
        ASSERT_TRUE(Pump({&host.peer}, [&] { return net().FindNetObject(1, 99) != nullptr; }));
        // One more frame lets the layers catch up with the replica set before they are counted.
        world->Frame(0.0f);

        std::set<int32_t> expected = row.serials;
        expected.insert(99);
        EXPECT_EQ(Serials(net().GetNetObjects()), expected);
        // Every layer holds exactly the listed replicas, once each.
        std::vector<GameObject*> held, all;
        // Objects are collected from every layer of the level, so a replica left behind on any
        // layer would show up.
        for (int i = 0; i < world->level->GetLayersCount(); ++i) {
            world->layer(i)->GetHeldGameObjects(held);
            all.insert(all.end(), held.begin(), held.end());
        }
        std::set<int32_t> inLayers;
        for (GameObject* o : all) inLayers.insert(o->GetNetworkId()->GetSerial());
        EXPECT_EQ(inLayers, expected);
        // The sets already match; comparing sizes also catches a replica held twice, which the set
        // would hide.
        EXPECT_EQ(all.size(), expected.size());
        // The session ends here so that the next row's TearDown and SetUp start clean.
        net().Shutdown();
    }
}

// ---------------------------------------------------------------------------
// Removal and the owner's input

TEST_F(ReplicationTest, HostRemovalReachesTheClient) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer peer;
    const int32_t id = Join(peer, "Joe");
    ASSERT_GT(id, 0);
    GameObject* mover = AddMover(0);
    ASSERT_NE(mover, nullptr);
    const int32_t serial = mover->GetNetworkId()->GetSerial();
    // One frame replicates the object first, so the removal has something to undo on the client.
    world->Frame(0.0f);
    ASSERT_TRUE(world->layer()->RemoveGameObject(mover));
    ASSERT_TRUE(Pump({&peer}, [&] { return peer.Last(ObjectDestroy) != nullptr; }));
    // An ObjectDestroy names the object by owner (offset 0) and serial (offset 4). For a host
    // object the owner is the host's own player.
    EXPECT_EQ(peer.Last(ObjectDestroy)->Int32At(0), net().GetLocalPlayer()->GetId());
    EXPECT_EQ(peer.Last(ObjectDestroy)->Int32At(4), serial);
    EXPECT_TRUE(net().GetNetObjects().empty());
}

TEST_F(ReplicationTest, ClientRemovesOnlyWhatItOwns) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer a, b;
    const int32_t idA = Join(a, "Ann");
    const int32_t idB = Join(b, "Bob");
    ASSERT_GT(idA, 0);
    ASSERT_GT(idB, 0);
    GameObject* hosts = AddMover(0);
    GameObject* bobs = AddMover(idB);
    GameObject* anns = AddMover(idA);
    ASSERT_TRUE(hosts && bobs && anns);
    const int32_t annsSerial = anns->GetNetworkId()->GetSerial();
    // One frame replicates all three objects before Ann's requests.
    world->Frame(0.0f);
    const auto destroy = [](GameObject* o) {
        return Bytes().Int32(o->GetNetworkId()->GetOwner()).Int32(o->GetNetworkId()->GetSerial());
    };
    // Ann asks for the host's and Bob's objects to go: ignored. Her own goes,
    // and the host tells the others.
    a.SendStream(ObjectDestroy, destroy(hosts));
    a.SendStream(ObjectDestroy, destroy(bobs));
    a.SendStream(ObjectDestroy, destroy(anns));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.Last(ObjectDestroy) != nullptr; }));
    // One more frame gives any wrongly accepted destroy time to reach Bob before the count is
    // checked.
    world->Frame(0.0f);
    EXPECT_EQ(b.Count(ObjectDestroy), 1u);
    EXPECT_EQ(b.Last(ObjectDestroy)->Int32At(4), annsSerial);
    EXPECT_EQ(Serials(net().GetNetObjects()),
              std::set<int32_t>({hosts->GetNetworkId()->GetSerial(), bobs->GetNetworkId()->GetSerial()}));
    // The layer still holds both the host's object and Bob's.
    EXPECT_EQ(world->layer()->GetGameObjectsCount(), 2);
}

TEST_F(ReplicationTest, ObjectOfAPlayerWhoLeftReadsNoKeys) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // FakeInput plays the host machine's local keyboard.
    ft::FakeInput input;
    ASSERT_TRUE(Host());
    WirePeer peer;
    const int32_t id = Join(peer, "Joe");
    ASSERT_GT(id, 0);
    GameObject* mover = AddMover(id);
    GameObject* own = AddMover(0);
    ASSERT_TRUE(mover && own);
    // The client holds Right: its object sees it, the host's own does not.
    ASSERT_TRUE(Pump({&peer}, [&] {
        // The key record goes by datagram, so it is sent again on every pass until the object
        // reports Right as held.
        peer.SendDatagram(KeyboardState, KeyRecord(Bytes().Int32(id), Input::KeyRight), HostAddress());
        return mover->GetNetworkKeyboard()->IsPressed(Input::KeyRight);
    }));
    // The host's own object reads the host's keyboard, not the client's.
    EXPECT_FALSE(own->GetNetworkKeyboard()->IsPressed(Input::KeyRight));

    // The host's own player holds Right too; the client leaves.
    input.Hold(VirtualKey(Input::KeyRight));
    // Closing the stream is how the client leaves. The host then removes its player.
    peer.CloseStream();
    ASSERT_TRUE(Pump({}, [&] { return net().FindSessionPlayer(id) == nullptr; }));
    world->Frame(0.0f);
    // The host's own object now sees Right from the local FakeInput.
    EXPECT_TRUE(own->GetNetworkKeyboard()->IsPressed(Input::KeyRight));
    // The departed player's object keeps a keyboard and mouse of its own, apart from the world's
    // local ones, and they report nothing held.
    ASSERT_NE(mover->GetNetworkKeyboard(), nullptr);
    EXPECT_NE(mover->GetNetworkKeyboard(), world->keyboard.Get());
    EXPECT_FALSE(mover->GetNetworkKeyboard()->AnyKey());
    EXPECT_NE(mover->GetNetworkMouse(), world->mouse.Get());
    EXPECT_FALSE(mover->GetNetworkMouse()->IsPressed(0));
}

TEST_F(ReplicationTest, ChangedOwnerIsNoLongerSyncedUnderTheOldIdentity) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(Host());
    WirePeer peer;
    const int32_t id = Join(peer, "Joe");
    ASSERT_GT(id, 0);
    GameObject* mover = AddMover(0);
    ASSERT_NE(mover, nullptr);
    const int32_t serial = mover->GetNetworkId()->GetSerial();
    ASSERT_TRUE(Pump(
        {&peer}, [&] { return peer.Last(ObjectSync) != nullptr; }, kSyncDt));
    // Before the change, syncs name the host's own player as owner.
    EXPECT_EQ(peer.Last(ObjectSync)->Int32At(4), net().GetLocalPlayer()->GetId());

    ASSERT_TRUE(mover->ChangeNetworkOwner(net().FindSessionPlayer(id)));
    peer.inbox.clear();
    ASSERT_TRUE(Pump(
        {&peer}, [&] { return peer.Count(ObjectSync) >= 2; }, kSyncDt));
    for (const auto& m : peer.inbox) {
        if (m.kind != ObjectSync) continue;
        EXPECT_EQ(m.Int32At(4), id);
        EXPECT_EQ(SyncSerial(m), serial);
    }
    // After the change the object is found only under the new owner, with the same serial.
    EXPECT_EQ(net().FindNetObject(net().GetLocalPlayer()->GetId(), serial), nullptr);
    EXPECT_EQ(net().FindNetObject(id, serial), mover);
}

// ---------------------------------------------------------------------------
// Two processes

namespace {

// Adds a helper process, started from this test's binary directory. Its standard output is read
// through a non-blocking pipe.
class TwoProcessReplication : public ReplicationTest {
protected:
    void TearDown() override {
        // The helper ends by itself; one that has not is ended here.
        if (helper_ > 0 && waitpid(helper_, nullptr, WNOHANG) == 0) {
            kill(helper_, SIGKILL);
            waitpid(helper_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        ReplicationTest::TearDown();
    }

    bool StartHelper() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper writes to the pipe's write end as its standard output and does not keep the
        // read end.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string path = std::string(PAL::GetExecutableDirectory()) + "/vyxnet_peer";
        std::string port = std::to_string(discoveryPort);
        // The helper is given only the discovery port.
        char* argv[] = {path.data(), port.data(), nullptr};
        const bool started = posix_spawn(&helper_, path.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the write end at once, so only the helper's writes reach
        // out_. out_ is set even when the spawn fails, so TearDown still closes it.
        close(fds[1]);
        out_ = fds[0];
        // Non-blocking, so Line can drain what is there without stalling the frame loop.
        fcntl(out_, F_SETFL, O_NONBLOCK);
        return started;
    }
    // The helper's next line that starts with `word`, or "" (not yet).
    std::string Line(const std::string& word) {
        char buffer[512];
        ssize_t n;
        while ((n = read(out_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<std::size_t>(n));
        std::istringstream lines(output_);
        std::string line;
        // The search starts over from the beginning of everything read so far, so it returns the
        // first matching line. A line counts only once its newline has arrived. For example, with
        // "HOST 4000\nFIN" buffered, Line("FINAL") stays "" until "AL ...\n" comes in.
        while (std::getline(lines, line))
            if (line.rfind(word, 0) == 0 && output_.find(line + "\n") != std::string::npos) return line;
        return "";
    }
    // Returns -1 on a timeout or on an exit that is not normal. Setting helper_ to 0 keeps
    // TearDown from killing a process that is already reaped.
    int WaitForHelper() {
        int status = 0;
        if (!nt::WaitUntil([&] { return waitpid(helper_, &status, WNOHANG) == helper_; })) return -1;
        helper_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t helper_ = 0;
    int out_ = -1;
    std::string output_;
};

}  // namespace

TEST_F(TwoProcessReplication, ReplicaFollowsTheHostAndOnlyTheClientsKeysReachIt) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ft::FakeInput input;
    ASSERT_TRUE(StartHelper());
    ASSERT_TRUE(nt::WaitUntil([&] { return !Line("HOST").empty(); }));
    // substr(5) skips "HOST " to get the port the helper hosts on.
    const uint16_t port = static_cast<uint16_t>(std::stoi(Line("HOST").substr(5)));
    const Network::Vyx_Address host = nt::Loopback(port);

    ASSERT_TRUE(net().CreateSession(false, nullptr, "", "", 5, 3, 60, discoveryPort, 0));
    ASSERT_TRUE(net().JoinSession("Client", host, ""));
    const int32_t myId = net().GetLocalPlayer()->GetId();
    // There is no level switch here to ask for the list, so it is asked for directly.
    net().SendObjectListRequest();  // as the start of a level does

    // A raw socket claims the client's id with a Left key.
    nt::RawSocket spoofer(PAL::kDatagramSocket);
    ASSERT_TRUE(spoofer.Bind(nt::Loopback(0)));
    const std::vector<uint8_t> frame = nt::Frame(KeyboardState, KeyRecord(Bytes().Int32(myId), Input::KeyLeft).Str());

    GameObject* replica = nullptr;
    // lastX starts far below any position, so the first reading never counts as moving backwards.
    float lastX = -1e30f;
    bool backwards = false;
    int frames = 0;
    // On each step the spoofed frame is sent again, the world runs a frame, the first replica is
    // picked up when it appears, and any drop in x is recorded. From the tenth step on, the client
    // holds Right.
    const auto step = [&] {
        if (++frames == 10) input.Hold(VirtualKey(Input::KeyRight));
        spoofer.Write(frame, &host);
        world->Frame(kSyncDt);
        if (!replica && !net().GetNetObjects().empty()) replica = net().GetNetObjects()[0].Get();
        if (replica) {
            backwards = backwards || replica->GetPosition().x < lastX;
            lastX = replica->GetPosition().x;
        }
    };
    std::string final;
    ASSERT_TRUE(nt::WaitUntil([&] {
        step();
        final = Line("FINAL");
        return !final.empty();
    }));
    float hx = 0, hy = 0;
    int right = 0, left = 0;
    unsigned long long bytes = 0;
    // The helper reports its final position, how many times its object saw Right and Left, and a
    // byte count. All five fields must parse.
    ASSERT_EQ(std::sscanf(final.c_str(), "FINAL %f %f RIGHT %d LEFT %d BYTES %llu", &hx, &hy, &right, &left, &bytes),
              5);
    ASSERT_NE(replica, nullptr);
    // The last syncs close the remaining distance by halves.
    ASSERT_TRUE(nt::WaitUntil([&] {
        step();
        return std::abs(replica->GetPosition().x - hx) < 1e-3f && std::abs(replica->GetPosition().y - hy) < 1e-3f;
    }));
    // A reference of its own keeps replica usable for the checks after Shutdown.
    Core::Ref<GameObject> hold(replica);
    net().Shutdown();

    EXPECT_EQ(replica->GetNetworkId()->GetOwner(), myId);
    // This is the helper's first object, so it has serial 1.
    EXPECT_EQ(replica->GetNetworkId()->GetSerial(), 1);
    EXPECT_FALSE(backwards);
    EXPECT_NEAR(replica->GetPosition().x, hx, 1e-3);
    EXPECT_NEAR(replica->GetPosition().y, hy, 1e-3);
    EXPECT_EQ(right, 1) << "the client's held key reaches its object on the host";
    EXPECT_EQ(left, 0) << "a spoofed keyboard message does not";
    EXPECT_GT(bytes, 0u);
    // The helper exits with 0 once its own checks pass.
    EXPECT_EQ(WaitForHelper(), 0);
}
