#pragma once
// Sessions on loopback for the network tests: every event a session hands its
// handler is recorded (with a copy of its payload), a pump runs
// ProcessEvents until a condition holds or a deadline passes, and the local
// host is pinned to 127.0.0.1. Ports are always 0, read back after binding:
// the tests of a run share one network namespace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core_Clock.h"
#include "HangBound.h"
#include "Network_Engine.h"
#include "PAL_Socket.h"
#include "PAL_System.h"

namespace nt {

using namespace Network;

// Every wait of the tests gives up after this long: only a wait that would
// last for ever reaches it, however busy the machine.
constexpr double kDeadlineMs = TestSupport::kHangMs;

inline bool SharedNetwork() { return std::getenv("AMBLE_SHARED_NET") != nullptr; }

#define SKIP_WITHOUT_PRIVATE_NETWORK() \
    if (nt::SharedNetwork()) GTEST_SKIP() << "broadcasts only inside the private network namespace"

struct Recorded {
    int32_t kind = -1;
    int32_t key = -1;
    int32_t flag = 0;
    int32_t messageKind = -1;
    std::vector<uint8_t> payload;
    Vyx_Address address;
    Vyx_Connection* connection = nullptr;
    std::thread::id thread;

    std::string Text() const { return std::string(payload.begin(), payload.end()); }
};

// The events of every session, by session; SessionCreated starts a new log
// (a new session may reuse a destroyed one's memory).
class EventLog {
public:
    static EventLog& Get() {
        static EventLog log;
        return log;
    }
    void Add(const Vyx_Event& e) {
        Recorded r;
        r.kind = e.kind;
        r.key = e.key;
        r.flag = e.flag;
        r.messageKind = e.messageKind;
        if (e.payload) r.payload.assign(e.payload, e.payload + e.payloadLength);
        r.address = e.address;
        r.connection = e.connection;
        r.thread = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(mutex_);
        if (e.kind == SessionCreated) events_[e.session].clear();
        events_[e.session].push_back(std::move(r));
    }
    std::vector<Recorded> Of(const Vyx_Session* session) {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_[session];
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    std::mutex mutex_;
    std::map<const Vyx_Session*, std::vector<Recorded>> events_;
};

inline bool RecordEvent(Vyx_Event* event) {
    EventLog::Get().Add(*event);
    return true;
}

inline std::vector<Recorded> Matching(const std::vector<Recorded>& events, int32_t kind, int32_t key = -2) {
    std::vector<Recorded> out;
    for (const Recorded& r : events)
        if (r.kind == kind && (key == -2 || r.key == key)) out.push_back(r);
    return out;
}

// 127.0.0.1 at any port: ResolveAddress would turn the ports the host hands
// out for port 0 (32768 and above) into 0.
inline Vyx_Address Loopback(uint16_t port) {
    Vyx_Address a("127.0.0.1", 0);
    a.socketAddress.port = PAL::HostToNetwork16(port);
    return a;
}

// Sleeps until `done` holds or the deadline passes (nothing is pumped).
inline bool WaitUntil(const std::function<bool()>& done, double deadlineMs = kDeadlineMs) {
    double end = Core::GetTimeMilliseconds() + deadlineMs;
    while (!done()) {
        if (Core::GetTimeMilliseconds() > end) return false;
        PAL::SleepMilliseconds(1);
    }
    return true;
}

// The local host every test sees: "test-host" at 127.0.0.1, whatever the
// machine's own name and addresses are.
inline void PinLocalHostToLoopback() {
    PAL::SetLocalHostSource([] {
        PAL::LocalHost host;
        host.name = "test-host";
        PAL::ParseIPv4("127.0.0.1", host.address);
        return host;
    });
}

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        PinLocalHostToLoopback();
        EventLog::Get().Clear();
        ASSERT_TRUE(manager.Startup());
    }
    void TearDown() override {
        manager.DestroyAllSessions();
        PAL::SetLocalHostSource(nullptr);
    }

    Vyx_Session* NewSession(const char* name = "session", bool dispatchThread = false, int32_t limit = 0) {
        return manager.CreateSession(name, "", false, &RecordEvent, 0, dispatchThread, limit, 0, 1);
    }

    // Pumps every session (ProcessEvents(0, 0)) until `done` holds.
    bool PumpUntil(std::initializer_list<Vyx_Session*> sessions, const std::function<bool()>& done,
                   double deadlineMs = kDeadlineMs) {
        double end = Core::GetTimeMilliseconds() + deadlineMs;
        for (;;) {
            int32_t handled = 0;
            for (Vyx_Session* s : sessions) {
                int32_t count = 0, remaining = 0;
                s->ProcessEvents(0, 0, count, remaining);
                handled += count;
            }
            if (done()) return true;
            if (Core::GetTimeMilliseconds() > end) return false;
            if (handled == 0) PAL::SleepMilliseconds(1);
        }
    }

    // Pumps for a while regardless (to show that something does not happen).
    void PumpFor(std::initializer_list<Vyx_Session*> sessions, double ms) {
        PumpUntil(
            sessions, [] { return false; }, ms);
    }

    bool PumpUntilEvent(std::initializer_list<Vyx_Session*> sessions, Vyx_Session* of, int32_t kind, int32_t key = -2,
                        std::size_t count = 1) {
        return PumpUntil(sessions, [&] { return Matching(Events(of), kind, key).size() >= count; });
    }

    std::vector<Recorded> Events(const Vyx_Session* s) { return EventLog::Get().Of(s); }

    // The loopback address of a connection's bound port.
    Vyx_Address BoundAddress(Vyx_Session* s, int32_t key) {
        Vyx_Address local;
        EXPECT_TRUE(s->GetConnectionLocalAddress(key, local));
        return Loopback(local.GetPort());
    }

    // A listening host on a free loopback port; returns its address.
    Vyx_Address StartHost(Vyx_Session* host) {
        EXPECT_TRUE(host->Listen(Loopback(0), 8));
        return BoundAddress(host, 2);
    }

    // A plain socket connected to the listening host (defined below RawSocket).
    Vyx_Address ConnectRawPeer(Vyx_Session* host, const Vyx_Address& hostAddress, class RawSocket& peer);

    // A client stream on key 3, connected at once and served for receiving.
    bool ConnectClient(Vyx_Session* client, const Vyx_Address& host, int32_t key = 3) {
        if (!client->OpenSocket(key, StreamConnection, Vyx_Address(), ServiceReceive, 0)) return false;
        return client->Connect(key, host);
    }

    Vyx_Network_Manager manager;
};

// A plain socket of the host for the tests' own peers: bytes exactly as
// written, no framing of its own.
class RawSocket {
public:
    explicit RawSocket(int32_t type = PAL::kStreamSocket) : socket_(PAL::OpenSocket(type)) {}
    ~RawSocket() { Close(); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    PAL::SocketHandle Handle() const { return socket_; }
    bool Connect(const Vyx_Address& to) { return PAL::ConnectSocket(socket_, to.socketAddress); }
    bool Bind(const Vyx_Address& at) { return PAL::BindSocket(socket_, at.socketAddress); }
    uint16_t Port() const {
        PAL::SocketAddressV4 a;
        return PAL::GetSocketName(socket_, a) ? PAL::NetworkToHost16(a.port) : 0;
    }
    // Every byte, waiting for room as needed.
    bool Write(const std::vector<uint8_t>& bytes, const Vyx_Address* to = nullptr) {
        std::size_t done = 0;
        while (done < bytes.size() || (bytes.empty() && to && done == 0)) {
            int64_t n =
                PAL::SendSocket(socket_, bytes.data() + done, bytes.size() - done, to ? &to->socketAddress : nullptr);
            if (n < 0) {
                if (PAL::LastSocketError() != PAL::SocketError::WouldBlock) return false;
                PAL::WaitSocket(socket_, PAL::kSocketWritable, 100);
                continue;
            }
            if (bytes.empty()) return true;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Exactly `count` bytes, or fewer when the peer closes first.
    std::vector<uint8_t> Read(std::size_t count, double deadlineMs = kDeadlineMs) {
        std::vector<uint8_t> out(count);
        std::size_t done = 0;
        double end = Core::GetTimeMilliseconds() + deadlineMs;
        while (done < count && Core::GetTimeMilliseconds() < end) {
            if (!PAL::WaitSocket(socket_, PAL::kSocketReadable, 100)) continue;
            int64_t n = PAL::ReceiveSocket(socket_, out.data() + done, count - done, nullptr);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        out.resize(done);
        return out;
    }
    void Close() {
        PAL::CloseSocket(socket_);
        socket_ = PAL::kInvalidSocket;
    }

private:
    PAL::SocketHandle socket_;
};

// A plain socket connected to a listening host; the peer's address as the
// host saw it when accepting.
inline Vyx_Address NetworkTest::ConnectRawPeer(Vyx_Session* host, const Vyx_Address& hostAddress, RawSocket& peer) {
    EXPECT_TRUE(peer.Connect(hostAddress));
    EXPECT_TRUE(PumpUntilEvent({host}, host, ConnectionAccepted, 2));
    auto accepted = Matching(Events(host), ConnectionAccepted);
    return accepted.empty() ? Vyx_Address() : accepted.back().address;
}

// The framed bytes of one message.
inline std::vector<uint8_t> Frame(int32_t kind, const std::string& payload) {
    uint8_t* block = NewMessage(kind, payload.data(), static_cast<int32_t>(payload.size()));
    std::vector<uint8_t> bytes(block, block + payload.size() + kMessageHeaderLength);
    FreeMessage(block);
    return bytes;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A header with any length word (hostile ones included).
inline std::vector<uint8_t> Header(int32_t kind, int32_t total) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(kind) >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(total) >> (8 * i));
    }
    return bytes;
}

}  // namespace nt
