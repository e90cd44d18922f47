// Discovery broadcasts, inside the test runner's private network namespace
// only (skipped when the tests share the machine's network).
#include <gtest/gtest.h>

#include "NetworkTestSupport.h"

using namespace Network;
using nt::Loopback;
using nt::Matching;
using nt::Recorded;

namespace {

class Broadcasts : public nt::NetworkTest {
protected:
    // A browsing session: the discovery socket (bound to any address, where
    // broadcasts arrive) on `port`, 0 for a free one.
    Vyx_Session* NewListener(uint16_t port) {
        Vyx_Session* s = NewSession("browser");
        Vyx_Address any;
        any.socketAddress.port = PAL::HostToNetwork16(port);
        EXPECT_TRUE(s && s->OpenSocket(1, DatagramConnection, any, ServiceReceive,
                                       OptBroadcast | OptReuseAddress | OptNonBlocking));
        return s;
    }
    std::vector<Recorded> Announcements(Vyx_Session* s) { return Matching(Events(s), DataReceived, 1); }
};

}  // namespace

TEST_F(Broadcasts, EveryListenerOnThePortHearsTheAnnouncement) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // Mode 3 from 127.0.0.1 is 127.255.255.255; mode 0 the limited broadcast.
    for (int32_t mode : {3, 0}) {
        SCOPED_TRACE(mode);
        nt::EventLog::Get().Clear();
        Vyx_Session* first = NewListener(0);
        uint16_t port = BoundAddress(first, 1).GetPort();
        Vyx_Session* second = NewListener(port);
        Vyx_Session* host = NewSession("host");
        const std::string description = "game on";
        ASSERT_TRUE(
            host->StartBroadcast(port, mode, 20, 0, description.data(), static_cast<int32_t>(description.size()), 0));
        EXPECT_FALSE(host->StartBroadcast(port, mode, 20, 0, "x", 1, 0));  // one at a time
        ASSERT_TRUE(PumpUntil({first, second, host},
                              [&] { return !Announcements(first).empty() && !Announcements(second).empty(); }));
        for (Vyx_Session* s : {first, second}) {
            Recorded r = Announcements(s)[0];
            EXPECT_EQ(r.messageKind, 0);
            EXPECT_EQ(r.Text(), description);
            EXPECT_EQ(r.address.host, "127.0.0.1");
        }
        Vyx_Address destination;
        ASSERT_TRUE(host->GetConnectionPeerAddress(0, destination));
        EXPECT_EQ(destination.host, mode == 3 ? "127.255.255.255" : "255.255.255.255");
        for (Vyx_Session* s : {first, second, host}) ASSERT_TRUE(manager.DestroySession(s));
    }
}

TEST_F(Broadcasts, TheFirstGoesOutAtOnceThenOnePerInterval) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    Vyx_Session* listener = NewListener(0);
    uint16_t port = BoundAddress(listener, 1).GetPort();
    // A one-minute interval: only the first datagram can arrive within the test.
    Vyx_Session* slow = NewSession("slow");
    ASSERT_TRUE(slow->StartBroadcast(port, 3, 60000, 1, "slow", 4, 0));
    ASSERT_TRUE(PumpUntilEvent({listener}, listener, DataReceived, 1));
    ASSERT_TRUE(manager.DestroySession(slow));  // Close cuts the long pause short

    // Every 20 ms: no more than one plus the intervals that have passed.
    nt::EventLog::Get().Clear();
    Vyx_Session* host = NewSession("host");
    double start = Core::GetTimeMilliseconds();
    ASSERT_TRUE(host->StartBroadcast(port, 3, 20, 2, "tick", 4, 0));
    ASSERT_TRUE(PumpUntil({listener}, [&] { return Announcements(listener).size() >= 5; }));
    PumpFor({listener}, 100);
    ASSERT_TRUE(manager.DestroySession(host));
    double elapsed = Core::GetTimeMilliseconds() - start;
    EXPECT_LE(Announcements(listener).size(), 1 + static_cast<std::size_t>(elapsed / 20));
}

TEST_F(Broadcasts, SetBroadcastDataGrowsAndShrinksTheAnnouncement) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    Vyx_Session* listener = NewListener(0);
    uint16_t port = BoundAddress(listener, 1).GetPort();
    Vyx_Session* host = NewSession("host");
    EXPECT_FALSE(host->SetBroadcastData("x", 1));  // nothing running
    // An announcement must fit one datagram.
    std::string oversize(kMaxDatagramLength - 7, 'o');
    EXPECT_FALSE(host->StartBroadcast(port, 3, 10, 5, oversize.data(), static_cast<int32_t>(oversize.size()), 0));
    EXPECT_EQ(host->GetDispatcher().GetQueuedCount(), 0u);
    ASSERT_TRUE(host->StartBroadcast(port, 3, 10, 5, "short", 5, 0));
    EXPECT_FALSE(host->SetBroadcastData(oversize.data(), static_cast<int32_t>(oversize.size())));
    EXPECT_FALSE(host->SetBroadcastData("x", -1));
    const std::string largest(kMaxDatagramLength - 8, 'L');
    for (const std::string& payload : {std::string(3000, 'g'), std::string("s"), std::string(), largest}) {
        ASSERT_TRUE(host->SetBroadcastData(payload.data(), static_cast<int32_t>(payload.size())));
        ASSERT_TRUE(PumpUntil({listener}, [&] {
            auto a = Announcements(listener);
            return !a.empty() && a.back().Text() == payload;
        })) << payload.size();
        EXPECT_EQ(Announcements(listener).back().messageKind, 5);  // the kind stays
    }
}

TEST_F(Broadcasts, CloseRightAfterStartLeavesNothingBehind) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    Vyx_Session* listener = NewListener(0);
    uint16_t port = BoundAddress(listener, 1).GetPort();
    for (int i = 0; i < 200; ++i) {
        auto* host = new Vyx_Session();
        ASSERT_TRUE(host->Create("host", "", false, &nt::RecordEvent, 0, false, 0, 0, 1));
        ASSERT_TRUE(host->StartBroadcast(port, 3, 1, 0, "bye", 3, 0)) << i;
        PAL::ThreadManager& threads = host->GetDispatcher().GetThreadManager();
        ASSERT_TRUE(host->Close()) << i;
        // A thread the close left would be left by every round after it too.
        ASSERT_TRUE(nt::WaitUntil([&] { return threads.GetThreadCount() == 0; })) << i;
        EXPECT_EQ(Matching(Events(host), ConnectionClosed, 0).size(), 1u) << i;
        // What is left belongs to the dispatcher: its manager's own mutex, the
        // queue, ready and exit mutexes and the exit condition.
        EXPECT_EQ(threads.GetMutexCount(), 4u) << i;
        EXPECT_EQ(threads.GetConditionCount(), 1u) << i;
        EXPECT_EQ(threads.GetReadWriteLockCount(), 0u) << i;
        delete host;
    }
}
