// The network thread and the dispatcher: event processing, hostile peers,
// descriptor reuse, handlers that call back into their session, closing, and
// the two threaded dispatch modes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "NetworkTestSupport.h"

using namespace Network;
using nt::Frame;
using nt::Header;
using nt::Loopback;
using nt::Matching;
using nt::RawSocket;
using nt::Recorded;

namespace {

class NetworkThreads : public nt::NetworkTest {};

// Sends `count` datagrams to `to` from a plain socket.
void SendDatagrams(const Vyx_Address& to, int count) {
    RawSocket sender(PAL::kDatagramSocket);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(sender.Write(Frame(i, "d"), &to));
}

}  // namespace

TEST_F(NetworkThreads, ProcessEventsDispatchesOneAtATimeWithinItsTimes) {
    Vyx_Session* s = NewSession();
    int32_t count = -1, remaining = -1;
    // An idle session posts nothing, however long one waits.
    s->ProcessEvents(20, 20, count, remaining);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(remaining, 0);

    ASSERT_TRUE(s->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
    SendDatagrams(BoundAddress(s, 5), 3);
    ASSERT_TRUE(nt::WaitUntil([&] { return s->GetDispatcher().GetQueuedCount() == 3; }));
    s->ProcessEvents(0, 0, count, remaining);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(remaining, 2);
    // The minimum time keeps dispatching; then the queue is empty.
    double start = Core::GetTimeMilliseconds();
    s->ProcessEvents(3, 5, count, remaining);
    EXPECT_GE(Core::GetTimeMilliseconds() - start, 3.0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(remaining, 0);
    // With an empty queue and no maximum it returns without dispatching.
    s->ProcessEvents(0, 0, count, remaining);
    EXPECT_EQ(count, 0);
    auto data = Matching(Events(s), DataReceived, 5);
    ASSERT_EQ(data.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data[i].messageKind, i);
}

TEST_F(NetworkThreads, HostileStreamsEndOnlyTheirOwnConnection) {
    Vyx_Session* host = NewSession("host");
    Vyx_Address hostAddress = StartHost(host);
    const int32_t lengths[] = {0, 7, -1, 0x7fffffff, kMaxMessageLength + 1};
    for (int32_t total : lengths) {
        SCOPED_TRACE(total);
        nt::EventLog::Get().Clear();
        RawSocket hostile;
        ASSERT_TRUE(hostile.Connect(hostAddress));
        ASSERT_TRUE(hostile.Write(nt::Concat({Frame(1, "fine"), Header(2, total), {1, 2, 3, 4}})));
        ASSERT_TRUE(PumpUntilEvent({host}, host, AcceptedConnectionClosed, 2));
        auto data = Matching(Events(host), DataReceived);
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].Text(), "fine");
        // The host closed its end: the peer reads the end of the stream.
        EXPECT_TRUE(hostile.Read(1, 5000).empty());
    }
    // The host still serves newcomers.
    Vyx_Session* client = NewSession("client");
    ASSERT_TRUE(ConnectClient(client, hostAddress));
    ASSERT_TRUE(client->Send(3, 3, "still here", 10, hostAddress));
    ASSERT_TRUE(PumpUntil({host, client}, [&] {
        auto data = Matching(Events(host), DataReceived);
        return !data.empty() && data.back().Text() == "still here";
    }));
}

TEST_F(NetworkThreads, BrokenDatagramsAreDroppedAndTheSocketStaysOpen) {
    Vyx_Session* s = NewSession();
    ASSERT_TRUE(s->OpenDatagramSocket(0));
    Vyx_Address to = BoundAddress(s, 1);
    RawSocket sender(PAL::kDatagramSocket);
    const std::vector<uint8_t> broken[] = {
        {},                                   // empty: readable with nothing waiting
        {1, 2, 3},                            // shorter than a header
        nt::Concat({Header(1, 64), {9, 9}}),  // length past the datagram
        Header(1, 4),                         // length below a header
        Header(1, static_cast<int32_t>(0x80000000u)),
    };
    for (const auto& datagram : broken) ASSERT_TRUE(sender.Write(datagram, &to));
    ASSERT_TRUE(sender.Write(nt::Concat({Frame(7, "after"), Frame(8, "dropped")}), &to));
    ASSERT_TRUE(PumpUntilEvent({s}, s, DataReceived, 1));
    PumpFor({s}, 20);
    auto data = Matching(Events(s), DataReceived);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].messageKind, 7);
    EXPECT_EQ(data[0].Text(), "after");
    EXPECT_TRUE(Matching(Events(s), ConnectionClosed).empty());
}

TEST_F(NetworkThreads, AcceptOutOfDescriptorsReportsFailureAndRecovers) {
    Vyx_Session* host = NewSession("host");
    Vyx_Address hostAddress = StartHost(host);
    RawSocket waiting;  // its descriptor exists before the limit drops
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // No descriptor number below the limit is free: the accept fails.
    int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Connected only now, so the network thread cannot have accepted it
    // while descriptors were still free.
    if (!waiting.Connect(hostAddress)) {
        setrlimit(RLIMIT_NOFILE, &saved);
        FAIL() << "connect";
    }
    bool failed = PumpUntil({host}, [&] {
        for (const Recorded& r : Matching(Events(host), ConnectionAccepted))
            if (r.flag == 1) return true;
        return false;
    });
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(Matching(Events(host), ConnectionAccepted)[0].connection, nullptr);
    // With descriptors back, the waiting connection is accepted after all.
    ASSERT_TRUE(PumpUntil({host}, [&] {
        for (const Recorded& r : Matching(Events(host), ConnectionAccepted))
            if (r.flag == 0) return true;
        return false;
    }));
    ASSERT_TRUE(waiting.Write(Frame(1, "in")));
    ASSERT_TRUE(PumpUntilEvent({host}, host, DataReceived, 2));
}

TEST_F(NetworkThreads, ANewConnectionOnAReusedDescriptorStartsClean) {
    Vyx_Session* host = NewSession("host");
    Vyx_Address hostAddress = StartHost(host);
    const auto message = Frame(4, "intact");
    std::set<Vyx_Connection*> records;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        nt::EventLog::Get().Clear();
        {
            // A disconnects in the middle of a header.
            RawSocket a;
            ASSERT_TRUE(a.Connect(hostAddress));
            ASSERT_TRUE(PumpUntilEvent({host}, host, ConnectionAccepted, 2));
            ASSERT_TRUE(a.Write({4, 0, 0, 0, 200}));
            PumpFor({host}, 5);
        }
        ASSERT_TRUE(PumpUntilEvent({host}, host, AcceptedConnectionClosed, 2));
        // B most likely gets A's descriptor number; its first message must be whole.
        RawSocket b;
        ASSERT_TRUE(b.Connect(hostAddress));
        ASSERT_TRUE(b.Write(message));
        ASSERT_TRUE(PumpUntilEvent({host}, host, DataReceived, 2));
        auto data = Matching(Events(host), DataReceived);
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].messageKind, 4);
        EXPECT_EQ(data[0].Text(), "intact");
        b.Close();
        ASSERT_TRUE(PumpUntilEvent({host}, host, AcceptedConnectionClosed, 2, 2));
    }
}

// The handler calls back into its session while the network thread keeps
// posting: opening and closing a socket (with a wait) and sending.
TEST_F(NetworkThreads, HandlersMayCallTheirSessionWhileTheThreadPosts) {
    static int handled, acknowledged, reopened, outOfOrder;
    handled = acknowledged = reopened = outOfOrder = 0;
    auto hostHandler = [](Vyx_Event* e) {
        if (e->kind != DataReceived || e->key != 2) return true;
        int value = 0;
        std::memcpy(&value, e->payload, 4);
        outOfOrder += value != handled;
        ++handled;
        e->session->Send(2, 1, "ack", 3, e->address);
        if (handled % 500 == 0) {
            reopened +=
                e->session->OpenSocket(40, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking) != nullptr;
            e->session->CloseSocket(40, true);
        }
        return true;
    };
    auto clientHandler = [](Vyx_Event* e) {
        acknowledged += e->kind == DataReceived;
        return true;
    };
    Vyx_Session* host = manager.CreateSession("host", "", false, +hostHandler, 0, false, 0, 0, 1);
    Vyx_Session* client = manager.CreateSession("client", "", false, +clientHandler, 0, false, 0, 0, 1);
    Vyx_Address hostAddress = StartHost(host);
    ASSERT_TRUE(client->OpenSocket(3, StreamConnection, Vyx_Address(), ServiceReceive, 0));
    ASSERT_TRUE(client->Connect(3, hostAddress));
    constexpr int kMessages = 10000;
    for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(client->Send(3, 5, &i, 4, hostAddress));
    ASSERT_TRUE(PumpUntil(
        {host, client}, [&] { return handled == kMessages && acknowledged == kMessages; }, 60000));
    EXPECT_EQ(reopened, kMessages / 500);
    EXPECT_EQ(outOfOrder, 0);  // stream order holds throughout
}

TEST_F(NetworkThreads, CloseReportsEveryConnectionThenTheSessionAndLeavesNoThread) {
    Vyx_Session* host = NewSession("host");
    Vyx_Session* client = NewSession("client");
    Vyx_Address hostAddress = StartHost(host);
    ASSERT_TRUE(host->OpenDatagramSocket(0));
    ASSERT_TRUE(ConnectClient(client, hostAddress));
    ASSERT_TRUE(PumpUntilEvent({host, client}, host, ConnectionAccepted, 2));
    // Data still queued when the session closes is delivered before the closed events.
    ASSERT_TRUE(client->Send(3, 9, "late", 4, hostAddress));
    ASSERT_TRUE(nt::WaitUntil([&] { return host->GetDispatcher().GetQueuedCount() >= 1; }));
    PAL::ThreadManager& threads = host->GetDispatcher().GetThreadManager();
    EXPECT_EQ(threads.GetThreadCount(), 1u);

    ASSERT_TRUE(host->Close());
    auto events = Events(host);
    std::vector<std::pair<int32_t, int32_t>> tail;
    for (std::size_t i = events.size() - 5; i < events.size(); ++i) tail.emplace_back(events[i].kind, events[i].key);
    EXPECT_EQ(tail, (std::vector<std::pair<int32_t, int32_t>>{{DataReceived, 2},
                                                              {ConnectionClosed, 2},
                                                              {ConnectionClosed, 1},
                                                              {AcceptedConnectionClosed, 2},
                                                              {SessionClosed, -1}}));
    // The data event waited while its connection was destroyed: it no longer names it.
    EXPECT_EQ(events[events.size() - 5].connection, nullptr);
    EXPECT_TRUE(nt::WaitUntil([&] { return threads.GetThreadCount() == 0; }));
    // Closed: nothing opens any more, and the client sees its peer go.
    EXPECT_EQ(host->OpenSocket(6, DatagramConnection, Loopback(0), 0, 0), nullptr);
    EXPECT_FALSE(host->Send(1, 1, "x", 1, hostAddress));
    ASSERT_TRUE(PumpUntilEvent({client}, client, ConnectionClosed, 3));
}

TEST_F(NetworkThreads, DispatchThreadsCallTheHandlerOffTheCallersThread) {
    struct Case {
        const char* what;
        int32_t limit;
    } cases[] = {{"one dispatch thread", 0}, {"a thread per event", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vyx_Session* s = NewSession("threaded", true, c.limit);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetDispatcher().GetMode(), c.limit == 0 ? 1 : 2);
        ASSERT_TRUE(s->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
        SendDatagrams(BoundAddress(s, 5), 20);
        ASSERT_TRUE(nt::WaitUntil([&] { return Matching(Events(s), DataReceived, 5).size() == 20; }));
        std::set<int32_t> kinds;
        for (const Recorded& r : Matching(Events(s), DataReceived, 5)) {
            EXPECT_NE(r.thread, std::this_thread::get_id());
            kinds.insert(r.messageKind);
        }
        EXPECT_EQ(kinds.size(), 20u);
        ASSERT_TRUE(manager.DestroySession(s));
    }
}

// The dispatcher's lists: events leave in the order they came, across the
// occasional drop of a long-taken front and across hand-overs by swapping.
TEST(EventFifo, KeepsItsOrderAcrossDroppedFrontsAndHandOvers) {
    auto event = [](int32_t key) {
        Vyx_Event e;
        e.key = key;
        return e;
    };
    auto keys = [](Vyx_EventFifo& fifo) {
        std::vector<int32_t> out;
        for (const Vyx_Event& e : fifo) out.push_back(e.key);
        return out;
    };
    Vyx_EventFifo fifo;
    int32_t next = 0, expected = 0;
    for (int i = 0; i < 100; ++i) fifo.push_back(event(next++));
    // Taking 70 drops the front once it is the larger half; pushes go on.
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(fifo.front().key, expected++);
        fifo.pop_front();
        if (i % 3 == 0) fifo.push_back(event(next++));
    }
    std::vector<int32_t> waiting = keys(fifo);
    ASSERT_EQ(waiting.size(), static_cast<std::size_t>(next - expected));
    for (std::size_t i = 0; i < waiting.size(); ++i) EXPECT_EQ(waiting[i], expected + static_cast<int32_t>(i));

    // Appending to a list that holds events, then handing the whole list over.
    EventList batch;
    for (int i = 0; i < 5; ++i) batch.push_back(event(next++));
    fifo.append(batch);
    EXPECT_TRUE(batch.empty());
    Vyx_EventFifo taken;
    taken.swap(fifo);
    EXPECT_TRUE(fifo.empty());
    while (!taken.empty()) {
        EXPECT_EQ(taken.front().key, expected++);
        taken.pop_front();
    }
    EXPECT_EQ(expected, next);
    // Appending to an empty list takes the batch as it is.
    batch.push_back(event(next));
    fifo.append(batch);
    EXPECT_EQ(keys(fifo), std::vector<int32_t>{next});
}

// Past either bound of the event queue, datagrams are read and dropped (and
// counted), while a stream is read no further: its bytes wait in the socket
// and every message arrives once the queue has room again.
TEST_F(NetworkThreads, TheEventQueueStaysWithinItsBounds) {
    constexpr int kSent = 200;
    struct Case {
        const char* what;
        std::size_t maxEvents;
        std::size_t maxBytes;
        int32_t payload;
        std::size_t heldDatagrams;  // queued when full
        std::size_t heldStream;     // ConnectionAccepted and messages
    } cases[] = {
        {"40 events", 40, kMaxQueuedBytes, 8, 40, 40},
        // Messages of 1,000 bytes; ConnectionAccepted holds no message bytes.
        {"40,000 message bytes", kMaxQueuedEvents, 40000, 992, 40, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nt::EventLog::Get().Clear();
        const std::string payload(static_cast<std::size_t>(c.payload), 'p');

        Vyx_Session* s = NewSession("datagrams");
        s->GetDispatcher().SetQueueLimits(c.maxEvents, c.maxBytes);
        ASSERT_TRUE(s->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
        Vyx_Address to = BoundAddress(s, 5);
        RawSocket sender(PAL::kDatagramSocket);
        for (int i = 0; i < kSent; ++i) {
            ASSERT_TRUE(sender.Write(Frame(i, payload), &to));
            // One at a time: the host's socket never overflows.
            ASSERT_TRUE(nt::WaitUntil([&] {
                return s->GetDispatcher().GetQueuedCount() + s->GetDroppedDatagrams() ==
                       static_cast<std::size_t>(i) + 1;
            }));
        }
        EXPECT_EQ(s->GetDispatcher().GetQueuedCount(), c.heldDatagrams);
        EXPECT_EQ(s->GetDroppedDatagrams(), kSent - c.heldDatagrams);
        ASSERT_TRUE(PumpUntil({s}, [&] { return s->GetDispatcher().GetQueuedCount() == 0; }));
        // With room again, datagrams come in.
        ASSERT_TRUE(sender.Write(Frame(kSent, payload), &to));
        ASSERT_TRUE(PumpUntilEvent({s}, s, DataReceived, 5, c.heldDatagrams + 1));
        auto data = Matching(Events(s), DataReceived, 5);
        ASSERT_EQ(data.size(), c.heldDatagrams + 1);
        for (std::size_t i = 0; i < c.heldDatagrams; ++i) EXPECT_EQ(data[i].messageKind, static_cast<int32_t>(i));
        EXPECT_EQ(data.back().messageKind, kSent);

        Vyx_Session* host = NewSession("host");
        host->GetDispatcher().SetQueueLimits(c.maxEvents, c.maxBytes);
        Vyx_Address hostAddress = StartHost(host);
        RawSocket client;
        ASSERT_TRUE(client.Connect(hostAddress));
        std::vector<uint8_t> stream;
        for (int i = 0; i < kSent; ++i) {
            auto frame = Frame(i, payload);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        bool written = false;
        std::thread writer([&] { written = client.Write(stream); });
        bool filled = nt::WaitUntil([&] { return host->GetDispatcher().GetQueuedCount() >= c.heldStream; });
        PAL::SleepMilliseconds(50);  // time for a host that reads past the bound to do so
        std::size_t held = host->GetDispatcher().GetQueuedCount();
        bool all = PumpUntilEvent({host}, host, DataReceived, 2, kSent);
        if (!all) PAL::ShutdownSocket(client.Handle());  // the writer gives up too
        writer.join();
        EXPECT_TRUE(filled);
        EXPECT_EQ(held, c.heldStream);
        ASSERT_TRUE(all);
        EXPECT_TRUE(written);
        data = Matching(Events(host), DataReceived, 2);
        ASSERT_EQ(data.size(), static_cast<std::size_t>(kSent));
        for (int i = 0; i < kSent; ++i) {
            EXPECT_EQ(data[i].messageKind, i);
            EXPECT_EQ(data[i].Text(), payload);
        }
        EXPECT_TRUE(Matching(Events(host), AcceptedConnectionClosed).empty());
        EXPECT_EQ(host->GetDroppedDatagrams(), 0u);
        ASSERT_TRUE(manager.DestroySession(s));
        ASSERT_TRUE(manager.DestroySession(host));
    }
}

// The session layer ends its session from inside its own handler: the
// session closes at once (the events still queued are dispatched then) and is
// deleted only once ProcessEvents returns, so the handler and the call may
// still touch it.
TEST_F(NetworkThreads, AHandlerMayDestroyItsOwnSession) {
    static Vyx_Network_Manager* owner;
    static bool destroyed, sentAfter, openAfter;
    // Message kind 1 destroys the session; kind 0 handles kind 1 in a nested call.
    auto handler = [](Vyx_Event* e) {
        nt::RecordEvent(e);
        if (e->kind != DataReceived || e->messageKind > 1) return true;
        if (e->messageKind == 0) {
            int32_t count = 0, remaining = 0;
            e->session->ProcessEvents(0, 0, count, remaining);
        } else {
            destroyed = owner->DestroySession(e->session);
        }
        sentAfter = e->session->Send(5, 9, "late", 4, e->address);
        openAfter = e->session->IsOpen();
        return true;
    };
    struct Case {
        const char* what;
        uint32_t minMs, maxMs;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"one event a call", 0, 0, {1, 2, 3}},
        {"a frame's events", 3, 5, {1, 2, 3}},
        {"inside a nested call", 0, 0, {0, 1, 2}},
    };
    owner = &manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destroyed = false;
        sentAfter = openAfter = true;
        Vyx_Session* s = manager.CreateSession("ended", "", false, +handler, 0, false, 0, 0, 1);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
        RawSocket sender(PAL::kDatagramSocket);
        Vyx_Address to = BoundAddress(s, 5);
        for (int32_t kind : c.kinds) ASSERT_TRUE(sender.Write(Frame(kind, "d"), &to));
        ASSERT_TRUE(nt::WaitUntil([&] { return s->GetDispatcher().GetQueuedCount() == c.kinds.size(); }));
        int32_t count = 0, remaining = 0;
        s->ProcessEvents(c.minMs, c.maxMs, count, remaining);
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(sentAfter);
        EXPECT_FALSE(openAfter);
        EXPECT_TRUE(manager.GetSessions().empty());
        // Every event once, the queued ones before the closed events.
        std::vector<int32_t> seen;
        for (const Recorded& r : nt::EventLog::Get().Of(s)) seen.push_back(r.kind);
        EXPECT_EQ(seen, (std::vector<int32_t>{SessionCreated, SocketOpened, DataReceived, DataReceived, DataReceived,
                                              ConnectionClosed, SessionClosed}));
    }
}

// A dispatch thread's handler waits for data while another thread destroys
// the session: the close ends the wait, and the connection is destroyed
// only after the wait has let go of it. The wait's limit is ten times the
// hang bound, so within the test's time only the close ends it; a wait the
// close left fails the test at the bound, and the test then ends it itself.
TEST_F(NetworkThreads, CloseWaitsForCallersStillUsingAConnection) {
    static std::atomic<int> waitResult;
    auto handler = [](Vyx_Event* e) {
        nt::RecordEvent(e);
        if (e->kind == DataReceived && e->key == 5) {
            EventList events;
            waitResult = e->session->WaitForData(7, events, static_cast<uint32_t>(10 * TestSupport::kHangMs)) ? 1 : 0;
            ClearEventList(events);
        }
        return true;
    };
    RawSocket listener;
    ASSERT_TRUE(listener.Bind(Loopback(0)));
    ASSERT_TRUE(PAL::ListenSocket(listener.Handle(), 4));
    for (int32_t type : {DatagramConnection, StreamConnection}) {
        SCOPED_TRACE(type == StreamConnection ? "stream" : "datagram");
        waitResult = -1;
        Vyx_Session* s = manager.CreateSession("threaded", "", false, +handler, 0, true, 0, 0, 1);
        ASSERT_NE(s, nullptr);
        // Key 7 is read by the caller only.
        Vyx_Connection* waited = s->OpenSocket(7, type, type == StreamConnection ? Vyx_Address() : Loopback(0), 0, 0);
        ASSERT_NE(waited, nullptr);
        PAL::SocketHandle peer = PAL::kInvalidSocket;
        if (type == StreamConnection) {
            ASSERT_TRUE(s->Connect(7, Loopback(listener.Port())));
            PAL::SocketAddressV4 from;
            peer = PAL::AcceptSocket(listener.Handle(), from, false);
        }
        ASSERT_TRUE(s->OpenSocket(5, DatagramConnection, Loopback(0), ServiceReceive, OptNonBlocking));
        SendDatagrams(BoundAddress(s, 5), 1);
        ASSERT_TRUE(nt::WaitUntil([&] { return waited->GetUseCount() == 1; }));
        // The socket stays open while the wait uses its record.
        const PAL::SocketHandle waitedSocket = waited->socket;
        std::atomic<bool> destroyed{false};
        std::thread closer([&] { destroyed = manager.DestroySession(s); });
        const bool waitEnded = nt::WaitUntil([&] { return waitResult != -1; });
        if (!waitEnded) PAL::ShutdownSocket(waitedSocket);
        closer.join();
        ASSERT_TRUE(waitEnded) << "the close did not end the wait";
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(waitResult, 0) << "the wait ended with nothing read";
        PAL::CloseSocket(peer);
    }
}
