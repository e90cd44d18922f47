// Sessions of one process talking over loopback: opening keys, listening,
// connecting, sending, the blocking receive, closing and the manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "NetworkTestSupport.h"

using namespace Network;
using nt::Frame;
using nt::Loopback;
using nt::Matching;
using nt::RawSocket;
using nt::Recorded;

namespace {

class Sessions : public nt::NetworkTest {
protected:
    // Key 3 of a new session, a stream with `options` that the network
    // thread does not serve (WaitForData reads it), connected to
    // `listener`, and the accepted end of the tests' own.
    struct WaitedStream {
        Vyx_Session* session = nullptr;
        Vyx_Connection* connection = nullptr;
        PAL::SocketHandle peer = PAL::kInvalidSocket;
    };
    ::testing::AssertionResult OpenWaitedStream(RawSocket& listener, uint32_t options, WaitedStream& out) {
        out.session = NewSession();
        out.connection = out.session->OpenSocket(3, StreamConnection, Vyx_Address(), 0, options);
        if (!out.connection) return ::testing::AssertionFailure() << "no key 3";
        if (!out.session->Connect(3, Loopback(listener.Port()))) return ::testing::AssertionFailure() << "no connect";
        if ((options & OptNonBlocking) && !PumpUntilEvent({out.session}, out.session, ConnectFinished, 3))
            return ::testing::AssertionFailure() << "the connect did not finish";
        PAL::SocketAddressV4 from;
        out.peer = PAL::AcceptSocket(listener.Handle(), from, false);
        if (out.peer == PAL::kInvalidSocket) return ::testing::AssertionFailure() << "nothing to accept";
        return ::testing::AssertionSuccess();
    }
};

std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return s;
}

}  // namespace

TEST_F(Sessions, TwoSessionsExchangeMessagesOverStreamAndDatagram) {
    Vyx_Session* host = NewSession("host");
    Vyx_Session* client = NewSession("client");
    ASSERT_TRUE(host && client);
    Vyx_Address hostAddress = StartHost(host);
    ASSERT_TRUE(ConnectClient(client, hostAddress));
    ASSERT_TRUE(PumpUntilEvent({host, client}, host, ConnectionAccepted, 2));
    Recorded accepted = Matching(Events(host), ConnectionAccepted)[0];
    EXPECT_EQ(accepted.flag, 0);
    EXPECT_NE(accepted.connection, nullptr);
    Vyx_Address clientAddress = accepted.address;
    EXPECT_TRUE(clientAddress.Equals(BoundAddress(client, 3)));

    // Client to host (an empty payload is a whole message too), host back through its listening key.
    int32_t sent = 0;
    EXPECT_TRUE(client->Send(3, 11, "hello", 5, hostAddress, &sent));
    EXPECT_EQ(sent, 13);
    EXPECT_TRUE(client->Send(3, 12, nullptr, 0, hostAddress, &sent));
    EXPECT_EQ(sent, 8);
    EXPECT_TRUE(host->Send(2, 21, "world", 5, clientAddress));
    // A stream sends only to its own peer.
    EXPECT_FALSE(client->Send(3, 11, "x", 1, Loopback(1)));
    EXPECT_FALSE(host->Send(2, 21, "x", 1, Loopback(1)));

    ASSERT_TRUE(PumpUntilEvent({host, client}, host, DataReceived, 2, 2));
    ASSERT_TRUE(PumpUntilEvent({host, client}, client, DataReceived, 3));
    auto atHost = Matching(Events(host), DataReceived);
    EXPECT_EQ(atHost[0].messageKind, 11);
    EXPECT_EQ(atHost[0].Text(), "hello");
    EXPECT_TRUE(atHost[0].address.Equals(clientAddress));
    EXPECT_EQ(atHost[1].messageKind, 12);
    EXPECT_TRUE(atHost[1].payload.empty());
    auto atClient = Matching(Events(client), DataReceived);
    EXPECT_EQ(atClient[0].messageKind, 21);
    EXPECT_EQ(atClient[0].Text(), "world");
    EXPECT_EQ(atHost.size() + atClient.size(), 3u);

    // Datagrams: each session on a port of its own.
    ASSERT_TRUE(host->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
    ASSERT_TRUE(client->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
    Vyx_Address hostDatagram = BoundAddress(host, 5);
    Vyx_Address clientDatagram = BoundAddress(client, 5);
    EXPECT_TRUE(client->Send(5, 31, "ping", 4, hostDatagram, &sent));
    EXPECT_EQ(sent, 12);
    ASSERT_TRUE(PumpUntilEvent({host, client}, host, DataReceived, 5));
    Recorded ping = Matching(Events(host), DataReceived, 5)[0];
    EXPECT_EQ(ping.Text(), "ping");
    EXPECT_TRUE(ping.address.Equals(clientDatagram));  // the sender's address
    EXPECT_EQ(ping.address.host, "127.0.0.1");
    EXPECT_TRUE(host->Send(5, 32, "pong", 4, ping.address));
    ASSERT_TRUE(PumpUntilEvent({host, client}, client, DataReceived, 5));
    EXPECT_EQ(Matching(Events(client), DataReceived, 5)[0].Text(), "pong");
}

TEST_F(Sessions, KeysOpenOnceUntilTheirCloseIsAsked) {
    Vyx_Session* s = NewSession();
    ASSERT_NE(s, nullptr);
    // Dispatched at once, on the caller's thread.
    ASSERT_EQ(Events(s).size(), 1u);
    EXPECT_EQ(Events(s)[0].kind, SessionCreated);

    Vyx_Connection* first = s->OpenSocket(7, DatagramConnection, Loopback(0), 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Matching(Events(s), SocketOpened, 7).size(), 1u);
    EXPECT_EQ(s->OpenSocket(7, DatagramConnection, Loopback(0), 0, 0), nullptr);
    EXPECT_EQ(Matching(Events(s), SocketOpened, 7).size(), 1u);

    // A closing record no longer holds its key: a second record opens under it.
    first->AddUse();  // keeps the first record from being served meanwhile
    ASSERT_TRUE(s->CloseSocket(7, false));
    EXPECT_FALSE(s->CloseSocket(7, false));
    Vyx_Connection* second = s->OpenSocket(7, DatagramConnection, Loopback(0), 0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    first->ReleaseUse();
    EXPECT_TRUE(s->CloseSocket(7, true));
    ASSERT_TRUE(PumpUntilEvent({s}, s, ConnectionClosed, 7, 2));

    // Listening twice fails; so does a port another listener holds, until it lets go.
    Vyx_Session* other = NewSession();
    Vyx_Address address = StartHost(s);
    EXPECT_FALSE(s->Listen(Loopback(0), 8));
    EXPECT_FALSE(other->Listen(address, 8));
    EXPECT_TRUE(s->StopListening(true));
    EXPECT_FALSE(s->IsListening());
    EXPECT_TRUE(other->Listen(address, 8));
    // A socket that cannot be bound takes no key with it.
    EXPECT_EQ(s->OpenSocket(9, StreamConnection, address, 0, 0), nullptr);
    EXPECT_NE(s->OpenSocket(9, StreamConnection, Loopback(0), 0, 0), nullptr);
}

TEST_F(Sessions, CloseWithWaitReturnsOnceTheKeyIsFree) {
    Vyx_Session* s = NewSession();
    Vyx_Session* busy = NewSession();
    ASSERT_TRUE(s->OpenDatagramSocket(0));
    Vyx_Address target = BoundAddress(s, 1);
    ASSERT_TRUE(busy->OpenSocket(4, DatagramConnection, Loopback(0), 0, 0));
    for (int i = 0; i < 1000; ++i) {
        // The thread is kept busy with datagrams while keys come and go.
        ASSERT_TRUE(busy->Send(4, 1, "load", 4, target));
        ASSERT_NE(s->OpenSocket(9, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking), nullptr) << i;
        ASSERT_TRUE(s->CloseSocket(9, true)) << i;
        int32_t count = 0, remaining = 0;
        s->ProcessEvents(0, 0, count, remaining);
    }
    // With the wait, the closed event is queued before CloseSocket returns.
    ASSERT_NE(s->OpenSocket(9, DatagramConnection, Loopback(0), 0, 0), nullptr);
    ASSERT_TRUE(s->CloseSocket(9, true));
    EXPECT_GE(s->GetDispatcher().GetQueuedCount(), 1u);
    EXPECT_FALSE(s->CloseSocket(9, true));
}

TEST_F(Sessions, CloseWaitsForTheLastUseAndKeepsTheDescriptorMeanwhile) {
    Vyx_Session* s = NewSession();
    Vyx_Connection* held = s->OpenSocket(7, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking);
    ASSERT_NE(held, nullptr);
    PAL::SocketHandle number = held->socket;
    held->AddUse();
    ASSERT_TRUE(s->CloseSocket(7, false));
    // A close with wait on another key is served after key 7's request has
    // been seen at least once: key 7 is still waiting for its use.
    ASSERT_TRUE(s->OpenSocket(8, DatagramConnection, Loopback(0), 0, 0));
    ASSERT_TRUE(s->CloseSocket(8, true));
    ASSERT_TRUE(PumpUntilEvent({s}, s, ConnectionClosed, 8));
    EXPECT_EQ(Matching(Events(s), ConnectionClosed, 7).size(), 0u);
    EXPECT_EQ(Matching(Events(s), ConnectionClosed, 8).size(), 1u);
    // The number stays taken: new sockets never get it while the use lasts.
    std::vector<std::unique_ptr<RawSocket>> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(std::make_unique<RawSocket>(PAL::kDatagramSocket));
        EXPECT_NE(others.back()->Handle(), number);
    }
    EXPECT_EQ(held->socket, number);
    held->ReleaseUse();
    ASSERT_TRUE(PumpUntilEvent({s}, s, ConnectionClosed, 7));
}

TEST_F(Sessions, LargeMessageToASlowReaderArrivesWhole) {
    Vyx_Session* host = NewSession("host");
    Vyx_Address hostAddress = StartHost(host);
    RawSocket reader;
    Vyx_Address readerAddress = ConnectRawPeer(host, hostAddress, reader);

    // Accepted connections are non-blocking: what the socket does not take goes
    // out from the network thread while the reader trickles.
    const std::string payload = Pattern(4 * 1024 * 1024);
    std::vector<uint8_t> received;
    std::thread trickle([&] {
        PAL::SleepMilliseconds(50);
        while (received.size() < payload.size() + 8) {
            std::vector<uint8_t> part =
                reader.Read(std::min<std::size_t>(16 * 1024, payload.size() + 8 - received.size()));
            if (part.empty()) break;
            received.insert(received.end(), part.begin(), part.end());
            PAL::SleepMilliseconds(1);
        }
    });
    int32_t sent = 0;
    bool ok = host->Send(2, 77, payload.data(), static_cast<int32_t>(payload.size()), readerAddress, &sent);
    trickle.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(sent, static_cast<int32_t>(payload.size()) + 8);
    ASSERT_EQ(received.size(), payload.size() + 8);
    EXPECT_TRUE(received == Frame(77, payload));

    // Beyond the largest message nothing is sent.
    EXPECT_FALSE(host->Send(2, 77, payload.data(), kMaxMessageLength - 7, readerAddress));
    EXPECT_FALSE(host->Send(2, 77, payload.data(), -1, readerAddress));
}

TEST_F(Sessions, AStreamSendCutOffPartWayClosesItsConnection) {
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    // More than the socket buffers of both ends hold while the peer reads nothing.
    const std::string payload = Pattern(kMaxMessageLength - 8);
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued send" : "direct send");
        Vyx_Session* s = NewSession();
        // Not served for receiving: only the failed send can close it.
        ASSERT_TRUE(s->OpenSocket(3, StreamConnection, Vyx_Address(), queued ? uint32_t{ServiceQueueSends} : 0u, 0));
        Vyx_Address peer = Loopback(listener.Port());
        ASSERT_TRUE(s->Connect(3, peer));
        PAL::SocketAddressV4 from;
        PAL::SocketHandle accepted = PAL::AcceptSocket(listener.Handle(), from, false);
        ASSERT_NE(accepted, PAL::kInvalidSocket);
        std::thread reset([&] {
            PAL::SleepMilliseconds(100);
            PAL::CloseSocket(accepted);  // unread data: the connection is reset
        });
        bool sent = s->Send(3, 1, payload.data(), static_cast<int32_t>(payload.size()), peer);
        if (queued) {
            EXPECT_TRUE(sent);
            ASSERT_TRUE(PumpUntilEvent({s}, s, SendFinished, 3));
            EXPECT_EQ(Matching(Events(s), SendFinished)[0].flag, 1);
        } else {
            EXPECT_FALSE(sent);
        }
        reset.join();
        ASSERT_TRUE(PumpUntilEvent({s}, s, ConnectionClosed, 3));
        ASSERT_TRUE(manager.DestroySession(s));
    }
}

// The network thread reads a stream of long and short messages straight
// from its socket, a long message's end and the next header in one read:
// every message arrives whole and in order, however the writes and reads
// fall.
TEST_F(Sessions, RunsOfLongAndShortMessagesArriveWholeAndInOrder) {
    Vyx_Session* host = NewSession("host");
    Vyx_Address hostAddress = StartHost(host);
    RawSocket peer;
    ConnectRawPeer(host, hostAddress, peer);

    // Payload sizes: long ones back to back, short ones between them, the
    // shortest long message and one byte below it, an empty payload.
    const std::size_t direct = Vyx_StreamAssembler::kDirectLength;
    const std::size_t sizes[] = {65528, 65528, 3, 100000, direct - 8, direct - 9, 0, 65528, 1, 1, 300000, 7};
    std::vector<uint8_t> stream;
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            auto m = Frame(static_cast<int32_t>(round * 100 + i), Pattern(sizes[i] + static_cast<std::size_t>(round)));
            stream.insert(stream.end(), m.begin(), m.end());
        }
    }
    ASSERT_TRUE(peer.Write(stream));
    const std::size_t total = 4 * std::size(sizes);
    ASSERT_TRUE(PumpUntil({host}, [&] { return Matching(Events(host), DataReceived, 2).size() >= total; }));
    auto got = Matching(Events(host), DataReceived, 2);
    ASSERT_EQ(got.size(), total);
    for (std::size_t n = 0; n < total; ++n) {
        const std::size_t round = n / std::size(sizes), i = n % std::size(sizes);
        EXPECT_EQ(got[n].messageKind, static_cast<int32_t>(round * 100 + i)) << n;
        EXPECT_TRUE(got[n].Text() == Pattern(sizes[i] + round)) << n;
    }
}

TEST_F(Sessions, ListeningKeySendsToTheAcceptedConnectionOfEachPeer) {
    Vyx_Session* host = NewSession("host");
    Vyx_Session* one = NewSession("one");
    Vyx_Session* two = NewSession("two");
    Vyx_Address hostAddress = StartHost(host);
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued sends" : "direct sends");
        nt::EventLog::Get().Clear();
        // Queued sends: accepted connections take the listener's flags when accepted.
        ASSERT_TRUE(host->SetConnectionServiceFlags(2, queued ? ServiceReceive | ServiceQueueSends : ServiceReceive));
        ASSERT_TRUE(ConnectClient(one, hostAddress));
        ASSERT_TRUE(ConnectClient(two, hostAddress));
        ASSERT_TRUE(PumpUntilEvent({host, one, two}, host, ConnectionAccepted, 2, 2));
        Vyx_Address peerOne = BoundAddress(one, 3), peerTwo = BoundAddress(two, 3);
        for (const char* text : {"a", "b"}) {
            ASSERT_TRUE(host->Send(2, 1, (std::string("1") + text).c_str(), 2, peerOne));
            ASSERT_TRUE(host->Send(2, 2, (std::string("2") + text).c_str(), 2, peerTwo));
        }
        ASSERT_TRUE(PumpUntilEvent({host, one, two}, one, DataReceived, 3, 2));
        ASSERT_TRUE(PumpUntilEvent({host, one, two}, two, DataReceived, 3, 2));
        auto atOne = Matching(Events(one), DataReceived);
        auto atTwo = Matching(Events(two), DataReceived);
        ASSERT_EQ(atOne.size(), 2u);
        ASSERT_EQ(atTwo.size(), 2u);
        EXPECT_EQ(atOne[0].Text() + atOne[1].Text(), "1a1b");
        EXPECT_EQ(atTwo[0].Text() + atTwo[1].Text(), "2a2b");
        if (queued) {
            ASSERT_TRUE(PumpUntilEvent({host}, host, SendFinished, 2, 4));
            for (const Recorded& r : Matching(Events(host), SendFinished)) EXPECT_EQ(r.flag, 0);
        } else {
            EXPECT_TRUE(Matching(Events(host), SendFinished).empty());
        }
        EXPECT_TRUE(one->CloseSocket(3, true));
        EXPECT_TRUE(two->CloseSocket(3, true));
        ASSERT_TRUE(PumpUntilEvent({host}, host, AcceptedConnectionClosed, 2, 2));
    }
}

TEST_F(Sessions, QueuedSendsGoOutInOrderEachWithItsOwnResult) {
    Vyx_Session* host = NewSession("host");
    Vyx_Session* client = NewSession("client");
    Vyx_Address hostAddress = StartHost(host);
    ASSERT_TRUE(client->OpenSocket(3, StreamConnection, Vyx_Address(), ServiceReceive | ServiceQueueSends, 0));
    ASSERT_TRUE(client->Connect(3, hostAddress));
    const std::string big = Pattern(3 * 1024 * 1024);  // more than one pass takes
    ASSERT_TRUE(client->Send(3, 1, "first", 5, hostAddress));
    ASSERT_TRUE(client->Send(3, 2, big.data(), static_cast<int32_t>(big.size()), hostAddress));
    ASSERT_TRUE(client->Send(3, 3, "third", 5, hostAddress));
    // A queued send to another address fails on its own, with flag 1.
    ASSERT_TRUE(client->Send(3, 4, "lost", 4, Loopback(1)));
    ASSERT_TRUE(PumpUntilEvent({host, client}, host, DataReceived, 2, 3));
    ASSERT_TRUE(PumpUntilEvent({host, client}, client, SendFinished, 3, 4));
    auto data = Matching(Events(host), DataReceived);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].Text(), "first");
    EXPECT_TRUE(data[1].Text() == big);
    EXPECT_EQ(data[2].Text(), "third");
    int failures = 0;
    for (const Recorded& r : Matching(Events(client), SendFinished)) {
        failures += r.flag;
        EXPECT_EQ(r.flag == 1, r.address.Equals(Loopback(1)));
    }
    EXPECT_EQ(failures, 1);
}

TEST_F(Sessions, NonBlockingConnectReportsItsOutcomeOnce) {
    Vyx_Session* host = NewSession("host");
    Vyx_Session* client = NewSession("client");
    Vyx_Address hostAddress = StartHost(host);
    uint16_t closedPort;
    {
        RawSocket probe;
        ASSERT_TRUE(probe.Bind(Loopback(0)));
        closedPort = probe.Port();
    }  // nothing listens there any more
    struct Case {
        Vyx_Address to;
        uint8_t flag;
    } cases[] = {{Loopback(closedPort), 1}, {hostAddress, 0}};
    int key = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag ? "refused" : "accepted");
        ASSERT_TRUE(client->OpenSocket(key, StreamConnection, Vyx_Address(), ServiceReceive, OptNonBlocking));
        ASSERT_TRUE(client->Connect(key, c.to));
        ASSERT_TRUE(PumpUntilEvent({host, client}, client, ConnectFinished, key));
        PumpFor({host, client}, 30);
        auto finished = Matching(Events(client), ConnectFinished, key);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].flag, c.flag);
        EXPECT_TRUE(finished[0].address.Equals(c.to));
        EXPECT_EQ(finished[0].connection == nullptr, c.flag == 1);
        Vyx_Address peer;
        ASSERT_TRUE(client->GetConnectionPeerAddress(key, peer));
        if (c.flag == 0) {
            EXPECT_TRUE(peer.Equals(hostAddress));
            ASSERT_TRUE(client->Send(key, 5, "after", 5, hostAddress));
            ASSERT_TRUE(PumpUntilEvent({host, client}, host, DataReceived, 2));
        }
        ++key;
    }
}

namespace {

// A wait's limit that only a hang reaches. A wait that times out lasts its
// whole limit, so one that ends before it ended by what came.
constexpr uint32_t kWaitLimitMs = TestSupport::kHangSeconds * 1000;

// The two ways a wait's deadline is now.
struct DeadlineNowCase {
    const char* what;
    uint32_t options;
    uint32_t timeoutMs;
};
constexpr DeadlineNowCase kDeadlineNowCases[] = {
    {"a time-out of 0", 0, 0}, {"a non-blocking key", OptNonBlocking, kWaitLimitMs},  // whatever the time-out
};

// How long `wait` took, in milliseconds.
template <class Wait>
double TimeOf(Wait wait) {
    const double start = Core::GetTimeMilliseconds();
    wait();
    return Core::GetTimeMilliseconds() - start;
}

}  // namespace

TEST_F(Sessions, WaitForDataReturnsCompleteMessagesOrFalse) {
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    const auto one = Frame(1, "one");
    const auto two = Frame(2, std::string(5000, 't'));
    struct Case {
        const char* what;
        std::vector<uint8_t> before;  // written before the wait
        std::vector<uint8_t> later;   // written by a thread a little later
        bool closeAfter;
        std::vector<std::string> expected;
    } cases[] = {
        {"two whole messages", nt::Concat({one, two}), {}, false, {"one", std::string(5000, 't')}},
        {"the header cut",
         {two.begin(), two.begin() + 3},
         {two.begin() + 3, two.end()},
         false,
         {std::string(5000, 't')}},
        {"the body cut after a whole message",
         nt::Concat({one, {two.begin(), two.begin() + 100}}),
         {two.begin() + 100, two.end()},
         false,
         {"one", std::string(5000, 't')}},
        {"the peer closes", {}, {}, true, {}},
        {"the peer closes mid-message", {two.begin(), two.begin() + 20}, {}, true, {}},
    };
    int key = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vyx_Session* s = NewSession();
        // Not served by the network thread: the caller reads by itself.
        ASSERT_TRUE(s->OpenSocket(key, StreamConnection, Vyx_Address(), 0, 0));
        ASSERT_TRUE(s->Connect(key, Loopback(listener.Port())));
        PAL::SocketAddressV4 from;
        PAL::SocketHandle accepted = PAL::AcceptSocket(listener.Handle(), from, false);
        ASSERT_NE(accepted, PAL::kInvalidSocket);
        auto write = [&](const std::vector<uint8_t>& bytes) {
            return bytes.empty() ||
                   PAL::SendSocket(accepted, bytes.data(), bytes.size(), nullptr) == static_cast<int64_t>(bytes.size());
        };
        ASSERT_TRUE(write(c.before));
        std::thread later([&] {
            PAL::SleepMilliseconds(30);
            write(c.later);
            if (c.closeAfter) PAL::ShutdownSocket(accepted);
        });
        EventList events;
        // Every row ends the wait before its limit: by whole messages or the peer's close.
        bool got = false;
        const double waited = TimeOf([&] { got = s->WaitForData(key, events, kWaitLimitMs); });
        later.join();
        // A row that waits to the limit has hung: the rows after it would too.
        ASSERT_LT(waited, kWaitLimitMs) << "the wait ran to its limit";
        PAL::CloseSocket(accepted);
        EXPECT_EQ(got, !c.expected.empty());
        ASSERT_EQ(events.size(), c.expected.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, DataReceived);
            EXPECT_EQ(events[i].key, key);
            EXPECT_EQ(std::string(events[i].payload, events[i].payload + events[i].payloadLength), c.expected[i]);
        }
        ClearEventList(events);
        ++key;
    }

    // Nothing arrives: false once the limit passes. A served connection: false at once.
    Vyx_Session* s = NewSession();
    ASSERT_TRUE(s->OpenSocket(30, StreamConnection, Vyx_Address(), 0, 0));
    ASSERT_TRUE(s->Connect(30, Loopback(listener.Port())));
    EventList events;
    EXPECT_FALSE(s->WaitForData(30, events, 20));
    ASSERT_TRUE(s->SetConnectionServiceFlags(30, ServiceReceive));
    bool got = true;
    EXPECT_LT(TimeOf([&] { got = s->WaitForData(30, events, kWaitLimitMs); }), kWaitLimitMs) << "a served key waited";
    EXPECT_FALSE(got);
    EXPECT_FALSE(s->WaitForData(31, events));
    EXPECT_TRUE(events.empty());
}

TEST_F(Sessions, WaitForDataClosesAStreamWithABadLengthWord) {
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    Vyx_Session* s = NewSession();
    ASSERT_TRUE(s->OpenSocket(3, StreamConnection, Vyx_Address(), 0, 0));
    ASSERT_TRUE(s->Connect(3, Loopback(listener.Port())));
    PAL::SocketAddressV4 from;
    PAL::SocketHandle accepted = PAL::AcceptSocket(listener.Handle(), from, false);
    const auto bad = nt::Header(1, 0x7fffffff);
    ASSERT_EQ(PAL::SendSocket(accepted, bad.data(), bad.size(), nullptr), 8);
    EventList events;
    bool got = true;
    EXPECT_LT(TimeOf([&] { got = s->WaitForData(3, events, kWaitLimitMs); }), kWaitLimitMs) << "the word was waited on";
    EXPECT_FALSE(got);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(PumpUntilEvent({s}, s, ConnectionClosed, 3));
    PAL::CloseSocket(accepted);
}

TEST_F(Sessions, WaitForDataOnDatagramsSkipsBrokenOnes) {
    Vyx_Session* s = NewSession();
    ASSERT_TRUE(s->OpenSocket(5, DatagramConnection, Loopback(0), 0, 0));
    Vyx_Address to = BoundAddress(s, 5);
    RawSocket sender(PAL::kDatagramSocket);
    ASSERT_TRUE(sender.Write({}, &to));  // an empty datagram
    ASSERT_TRUE(sender.Write(nt::Header(1, 99), &to));
    ASSERT_TRUE(sender.Write(Frame(4, "good"), &to));
    EventList events;
    ASSERT_TRUE(s->WaitForData(5, events, kWaitLimitMs));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].messageKind, 4);
    EXPECT_EQ(events[0].address.GetPort(), sender.Port());
    ClearEventList(events);
}

TEST_F(Sessions, DispatchedEventListsNeverFreeAKeptMessageTwice) {
    static std::vector<uint8_t*> kept;
    kept.clear();
    auto keepOdd = [](Vyx_Event* e) {
        if (e->messageKind % 2 == 0) return true;
        kept.push_back(e->message);
        return false;
    };
    EventList events;
    for (int kind = 0; kind < 4; ++kind)
        events.emplace_back(DataReceived, nullptr, +keepOdd, 3, nullptr, Vyx_Address(), NewMessage(kind, "m", 1), 0);
    events.emplace_back(DataReceived, nullptr, nullptr, 3, nullptr, Vyx_Address(), NewMessage(9, "n", 1), 0);
    events.emplace_back(DataReceived, nullptr, +keepOdd, 3, nullptr, Vyx_Address(), NewMessage(6, "x", 1), 0);
    DispatchEventList(events);
    for (const Vyx_Event& e : events) {
        EXPECT_EQ(e.message, nullptr);
        EXPECT_EQ(e.payload, nullptr);
        EXPECT_EQ(e.payloadLength, 0);
    }
    ClearEventList(events);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ReadInt32(kept[0]), 1);
    EXPECT_EQ(ReadInt32(kept[1]), 3);
    for (uint8_t* m : kept) FreeMessage(m);

    // Events never dispatched still hold their messages: the list frees them.
    EventList undelivered;
    undelivered.emplace_back(DataReceived, nullptr, nullptr, 3, nullptr, Vyx_Address(), NewMessage(1, "u", 1), 0);
    ClearEventList(undelivered);
}

TEST_F(Sessions, ManagerOwnsSessionsWithRisingIds) {
    Vyx_Network_Manager other;
    EXPECT_TRUE(other.Startup());
    EXPECT_FALSE(other.Startup());
    Vyx_Session* a = other.CreateSession("a", "secret", true, &nt::RecordEvent, 0, false, 0, 0, 1);
    Vyx_Session* b = NewSession("b");
    Vyx_Session* c = other.CreateSession("c", "", false, &nt::RecordEvent, 0, false, 0, 0, 1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->GetSessionId(), a->GetSessionId() + 1);
    EXPECT_EQ(c->GetSessionId(), a->GetSessionId() + 2);
    EXPECT_EQ(a->GetSessionName(), "a");
    EXPECT_EQ(a->GetPassword(), "secret");
    EXPECT_TRUE(a->IsPasswordProtected());
    EXPECT_FALSE(c->IsPasswordProtected());
    EXPECT_EQ(a->GetLocalIPString(), "127.0.0.1");
    EXPECT_EQ(a->GetLocalHostName(), "test-host");

    EXPECT_FALSE(other.DestroySession(nullptr));
    EXPECT_FALSE(other.DestroySession(b));  // another manager's
    // A session closed already cannot be destroyed by name; it stays listed.
    EXPECT_TRUE(c->Close());
    EXPECT_FALSE(c->Close());
    EXPECT_FALSE(other.DestroySession(c));
    EXPECT_EQ(other.GetSessions().size(), 2u);
    EXPECT_TRUE(other.DestroySession(a));
    EXPECT_EQ(other.GetSessions().size(), 1u);
}

// One blocking Send has one deadline in all: a peer that reads a little now
// and then keeps it no longer.
TEST_F(Sessions, ABlockingSendGivesUpAtItsDeadlineWhileThePeerTrickles) {
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    Vyx_Session* s = NewSession();
    Vyx_Connection* c = s->OpenSocket(3, StreamConnection, Vyx_Address(), 0, 0);
    ASSERT_NE(c, nullptr);
    c->sendTimeoutMs = 300;
    Vyx_Address peer = Loopback(listener.Port());
    ASSERT_TRUE(s->Connect(3, peer));
    PAL::SocketAddressV4 from;
    PAL::SocketHandle accepted = PAL::AcceptSocket(listener.Handle(), from, false);
    ASSERT_NE(accepted, PAL::kInvalidSocket);
    // 4 KiB every few milliseconds: the sender always gains some room soon.
    std::atomic<bool> stop{false};
    std::size_t read = 0;
    std::thread trickle([&] {
        std::vector<uint8_t> buffer(4096);
        while (!stop) {
            if (PAL::WaitSocket(accepted, PAL::kSocketReadable, 5) & PAL::kSocketReadable) {
                int64_t n = PAL::ReceiveSocket(accepted, buffer.data(), buffer.size(), nullptr);
                if (n <= 0) break;
                read += static_cast<std::size_t>(n);
            }
            PAL::SleepMilliseconds(5);
        }
    });
    const std::string payload = Pattern(kMaxMessageLength - 8);
    bool sent = s->Send(3, 1, payload.data(), static_cast<int32_t>(payload.size()), peer);
    stop = true;
    trickle.join();
    PAL::CloseSocket(accepted);
    EXPECT_FALSE(sent);
    EXPECT_LT(read, payload.size());
    // Part of the message went out: the connection closes.
    ASSERT_TRUE(PumpUntilEvent({s}, s, ConnectionClosed, 3));
}

// The host's accepted connections are non-blocking: a Send there never waits.
// What the socket does not take goes out from the network thread, up to a
// bound; past it the connection closes and reports the lost bytes.
TEST_F(Sessions, NonBlockingSendsKeepWhatTheSocketDoesNotTakeUpToABound) {
    Vyx_Session* host = NewSession("host");
    Vyx_Address hostAddress = StartHost(host);
    RawSocket reader;
    Vyx_Address readerAddress = ConnectRawPeer(host, hostAddress, reader);

    // 3.5 MiB while the reader reads nothing: more than the sockets take,
    // less than the bound beyond them. The reader then gets every byte.
    const std::string payload = Pattern(256 * 1024);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 14; ++i) {
        ASSERT_TRUE(host->Send(2, i, payload.data(), static_cast<int32_t>(payload.size()), readerAddress)) << i;
        auto frame = Frame(i, payload);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_TRUE(reader.Read(expected.size()) == expected);

    // A reader that stops for good: once more than the bound would wait, the
    // send fails, and the connection closes with a failed SendFinished first.
    bool refused = false;
    for (int i = 0; i < 128 && !refused; ++i)
        refused = !host->Send(2, 1, payload.data(), static_cast<int32_t>(payload.size()), readerAddress);
    EXPECT_TRUE(refused);
    ASSERT_TRUE(PumpUntilEvent({host}, host, AcceptedConnectionClosed, 2));
    std::vector<std::pair<int32_t, int32_t>> tail;  // kind, flag
    for (const Recorded& r : Events(host))
        if (r.kind == SendFinished || r.kind == AcceptedConnectionClosed) tail.emplace_back(r.kind, r.flag);
    EXPECT_EQ(tail, (std::vector<std::pair<int32_t, int32_t>>{{SendFinished, 1}, {AcceptedConnectionClosed, 0}}));
    EXPECT_FALSE(host->Send(2, 1, "x", 1, readerAddress));
}

// Queued sends to a peer that never reads: past the bound the send is
// refused, the connection closes, and every message still queued reports its
// failure.
TEST_F(Sessions, QueuedSendsToAPeerThatNeverReadsFailPastTheBound) {
    const std::string payload = Pattern(1024 * 1024);
    for (bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "through a listening key" : "on a connected key");
        Vyx_Session* s = NewSession();
        RawSocket listener;
        RawSocket client;
        PAL::SocketHandle accepted = PAL::kInvalidSocket;
        int32_t key = 3;
        Vyx_Address to;
        if (listening) {
            key = 2;
            Vyx_Address hostAddress = StartHost(s);
            ASSERT_TRUE(s->SetConnectionServiceFlags(2, ServiceReceive | ServiceQueueSends));
            to = ConnectRawPeer(s, hostAddress, client);
        } else {
            ASSERT_TRUE(listener.Bind(Loopback(0)));
            ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
            ASSERT_TRUE(s->OpenSocket(3, StreamConnection, Vyx_Address(), ServiceQueueSends, 0));
            to = Loopback(listener.Port());
            ASSERT_TRUE(s->Connect(3, to));
            PAL::SocketAddressV4 from;
            accepted = PAL::AcceptSocket(listener.Handle(), from, false);
            ASSERT_NE(accepted, PAL::kInvalidSocket);
        }
        int queued = 0;
        while (queued < 64 && s->Send(key, 1, payload.data(), static_cast<int32_t>(payload.size()), to)) ++queued;
        EXPECT_LT(queued, 64);
        ASSERT_TRUE(PumpUntilEvent({s}, s, listening ? AcceptedConnectionClosed : ConnectionClosed, key));
        ASSERT_TRUE(PumpUntilEvent({s}, s, SendFinished, key, static_cast<std::size_t>(queued)));
        int failed = 0;
        for (const Recorded& r : Matching(Events(s), SendFinished, key)) failed += r.flag;
        EXPECT_GE(failed, 1);
        PAL::CloseSocket(accepted);
        ASSERT_TRUE(manager.DestroySession(s));
        nt::EventLog::Get().Clear();
    }
}

// A wait that ends with only part of a message keeps that part: the next
// call completes the message, and the stream stays open.
TEST_F(Sessions, WaitForDataKeepsAMessageThatHasArrivedInPart) {
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    const std::string body = Pattern(3000);
    const auto message = Frame(5, body);
    for (const DeadlineNowCase& c : kDeadlineNowCases) {
        SCOPED_TRACE(c.what);
        nt::EventLog::Get().Clear();
        WaitedStream stream;
        ASSERT_TRUE(OpenWaitedStream(listener, c.options, stream));
        Vyx_Session* s = stream.session;
        // Cut inside the header, inside the body, then the rest and one more whole message.
        const std::size_t cuts[] = {0, 3, 100, message.size()};
        for (std::size_t i = 1; i < 4; ++i) {
            std::vector<uint8_t> part(message.begin() + cuts[i - 1], message.begin() + cuts[i]);
            if (i == 3) part.insert(part.end(), message.begin(), message.end());
            ASSERT_EQ(PAL::SendSocket(stream.peer, part.data(), part.size(), nullptr),
                      static_cast<int64_t>(part.size()));
            ASSERT_TRUE(nt::WaitUntil([&] {
                return PAL::SocketBytesWaiting(stream.connection->socket) == static_cast<int32_t>(part.size());
            }));
            EventList events;
            bool got = false;
            const double waited = TimeOf([&] { got = s->WaitForData(3, events, c.timeoutMs); });
            if (c.timeoutMs > 0) {
                ASSERT_LT(waited, c.timeoutMs) << "a non-blocking key waited; part " << i;
            }
            EXPECT_EQ(got, i == 3) << i;
            ASSERT_EQ(events.size(), i == 3 ? 2u : 0u) << i;
            for (const Vyx_Event& e : events) EXPECT_EQ(std::string(e.payload, e.payload + e.payloadLength), body);
            ClearEventList(events);
        }
        PumpFor({s}, 20);
        EXPECT_TRUE(Matching(Events(s), ConnectionClosed).empty());
        PAL::CloseSocket(stream.peer);
        ASSERT_TRUE(manager.DestroySession(s));
    }
}

// A wait whose deadline is now takes one read of what has come, even while
// the socket stays readable and no message completes: here the peer has
// queued most of a message as long as a message may be, which reaches the
// socket as fast as the wait reads it. Reading on while the socket had
// bytes, a wait held its caller for as long as the peer kept writing.
TEST_F(Sessions, WaitForDataEndsAtItsDeadlineWhileThePeerKeepsTheSocketReadable) {
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    constexpr int32_t kReadLimit = Vyx_StreamAssembler::kReadLimit;
    for (const DeadlineNowCase& c : kDeadlineNowCases) {
        SCOPED_TRACE(c.what);
        WaitedStream stream;
        ASSERT_TRUE(OpenWaitedStream(listener, c.options, stream));
        // As much of the message as the sockets take, never its last byte.
        std::vector<uint8_t> bytes = nt::Header(6, kMaxMessageLength);
        bytes.resize(64 * 1024, 0x5a);  // the header, then the body's bytes
        int64_t queued = 0;
        while (queued < kMaxMessageLength - 1) {
            const std::size_t at = static_cast<std::size_t>(std::min<int64_t>(queued, kMessageHeaderLength));
            const std::size_t size =
                std::min<std::size_t>(bytes.size() - at, static_cast<std::size_t>(kMaxMessageLength - 1 - queued));
            const int64_t sent = PAL::SendSocket(stream.peer, bytes.data() + at, size, nullptr);
            if (sent <= 0) break;  // full
            queued += sent;
        }
        ASSERT_GT(queued, 2 * kReadLimit) << "the sockets hold less than two reads";
        ASSERT_TRUE(nt::WaitUntil([&] { return PAL::SocketBytesWaiting(stream.connection->socket) > 0; }));

        EventList events;
        EXPECT_FALSE(stream.session->WaitForData(3, events, c.timeoutMs));
        EXPECT_TRUE(events.empty());
        ASSERT_NE(stream.connection->assembler, nullptr);
        const int64_t taken = kMaxMessageLength - stream.connection->assembler->GetMissingBytes();
        EXPECT_GT(taken, 0) << "the wait took nothing";
        EXPECT_LE(taken, kReadLimit) << "the wait read on past its deadline: " << taken << " of " << queued
                                     << " bytes queued";
        PAL::CloseSocket(stream.peer);
        ASSERT_TRUE(manager.DestroySession(stream.session));
    }
}
