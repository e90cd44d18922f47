// How long a caller's Send takes while the network thread sends for the same
// connection, over 127.0.0.1: a host's accepted connection (non-blocking,
// as the game's host has them) to a plain socket that a reader thread drains
// as fast as it can. Both sockets get 64 KiB buffers, as a slow link to a
// remote player leaves the host's: most bytes wait in the engine, not in the
// host's kernel. Every Send hands over a 64 KiB message; the caller keeps at
// most 2 MiB on the way (under the 4 MiB bound), so the network thread
// always has bytes to send when the caller comes.
//   BM_SendBesideFlush/queued:0  Send on the connection: the socket takes
//                                what it can, the network thread the rest;
//   BM_SendBesideFlush/queued:1  with ServiceQueueSends: Send queues the
//                                message and the thread sends it.
// Reported per Send on the wall clock (a wait is wall time): the mean (the
// benchmark's time), the 99th percentile, the longest, and how many of a
// thousand took over 1 ms. A caller that waits for the thread's sending
// shows in the last three.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "BenchLoopback.h"
#include "Core_Initializer.h"
#include "Network_Engine.h"
#include "PAL_Socket.h"

namespace {

using namespace Network;
using BenchNetwork::Loopback;

Core::Initializer g_initializer;

constexpr int32_t kPayload = 64 * 1024;
constexpr int64_t kOnTheWay = 2 * 1024 * 1024;
constexpr double kSlowMicros = 1000.0;
constexpr int kSocketBuffer = 64 * 1024;

void SetSocketBuffer(PAL::SocketHandle socket, int option) {
    ::setsockopt(socket, SOL_SOCKET, option, &kSocketBuffer, sizeof kSocketBuffer);
}

std::atomic<bool> g_accepted{false};

bool NoteAccepted(Vyx_Event* event) {
    if (event->kind == ConnectionAccepted && event->flag == 0 && event->connection) {
        SetSocketBuffer(event->connection->socket, SO_SNDBUF);
        g_accepted = true;
    }
    return true;
}

// Reads everything that comes until told to stop.
class Reader {
public:
    explicit Reader(PAL::SocketHandle socket) : socket_(socket), thread_([this] { Run(); }) {}
    ~Reader() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int64_t Read() const { return read_.load(std::memory_order_acquire); }

private:
    void Run() {
        std::vector<uint8_t> buffer(256 * 1024);
        while (!stop_) {
            if (!PAL::WaitSocket(socket_, PAL::kSocketReadable, 10)) continue;
            const int64_t n = PAL::ReceiveSocket(socket_, buffer.data(), buffer.size(), nullptr);
            if (n <= 0) return;
            read_.fetch_add(n, std::memory_order_release);
        }
    }

    PAL::SocketHandle socket_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> read_{0};
    std::thread thread_;
};

void BM_SendBesideFlush(benchmark::State& state) {
    const bool queued = state.range(0) != 0;
    BenchNetwork::LoopbackManager loopback;
    Vyx_Network_Manager& manager = loopback.manager;
    g_accepted = false;
    Vyx_Session* host = manager.CreateSession("host", "", false, &NoteAccepted, 0, true, 0, 0, 1);
    Vyx_Address hostAddress;
    PAL::SocketHandle peer = PAL::OpenSocket(PAL::kStreamSocket);
    SetSocketBuffer(peer, SO_RCVBUF);
    if (!host || !host->Listen(Loopback(0), 4) || !host->GetConnectionLocalAddress(2, hostAddress) ||
        (queued && !host->SetConnectionServiceFlags(2, ServiceReceive | ServiceQueueSends)) ||
        !PAL::ConnectSocket(peer, Loopback(hostAddress.GetPort()).socketAddress)) {
        state.SkipWithError("no loopback session");
        PAL::CloseSocket(peer);
        return;
    }
    Vyx_Address peerAddress;
    PAL::GetSocketName(peer, peerAddress.socketAddress);
    peerAddress.UpdateHostString();
    Reader reader(peer);
    std::vector<uint8_t> data(kPayload, 0x5a);
    // The host's network thread accepts the peer on its next pass.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_accepted && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!g_accepted) state.SkipWithError("the peer was never accepted");
    int64_t sent = 0;
    std::vector<double> micros;
    bool failed = false;
    for (auto _ : state) {
        while (sent - reader.Read() > kOnTheWay) std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        failed = !host->Send(2, 1, data.data(), kPayload, peerAddress) || failed;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
        sent += kPayload + kMessageHeaderLength;
    }
    if (failed) state.SkipWithError("a send failed");
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["max_us"] = micros.back();
        const auto slow = micros.end() - std::upper_bound(micros.begin(), micros.end(), kSlowMicros);
        state.counters["over_1ms_per_1000"] = 1000.0 * static_cast<double>(slow) / static_cast<double>(micros.size());
    }
    manager.DestroyAllSessions();
    reader.Stop();
    PAL::CloseSocket(peer);
}

// A fixed count: 1.3 GB through loopback per run, however fast the calls.
BENCHMARK(BM_SendBesideFlush)
    ->ArgName("queued")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

}  // namespace
