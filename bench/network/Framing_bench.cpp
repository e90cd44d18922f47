// Framed messages over 127.0.0.1 (never a broadcast: benchmarks run in the
// machine's own network namespace).
//   BM_RawLoopback/payload   one send per framed message on a plain TCP
//                            socket; a reader thread recv()s into 256 KiB
//                            and cuts the messages there by their length
//                            words (no copy). Like the engine it asks for
//                            immediate acknowledgements after each read:
//                            else the end of every batch waits for a
//                            delayed acknowledgement (the sender holds its
//                            last small write back until then), a timer of
//                            tens of milliseconds that both would measure.
//   BM_EngineStream/payload  the same messages through the engine: the
//                            client's Send per message (blocking key 3), the
//                            host's network thread cutting them, the host
//                            handling what has arrived with ProcessEvents(0, 0)
//                            after every send.
//   BM_Assembler/payload/perRead  the stream assembler alone, in memory.
// Messages per iteration: 10,000 of 16 B and 256 B, 4,000 of 4 KiB, 1,000 of
// 64 KiB. Compare bytes per second of Engine and Raw at the same payload:
// bench/network/run-framing runs both side by side, round by round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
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

int64_t MessagesFor(int64_t payload) { return payload >= 65528 ? 1000 : payload >= 4088 ? 4000 : 10000; }

uint16_t PortOf(PAL::SocketHandle socket) {
    PAL::SocketAddressV4 a;
    return PAL::GetSocketName(socket, a) ? PAL::NetworkToHost16(a.port) : 0;
}

void Report(benchmark::State& state, int64_t messages, int64_t payload) {
    state.SetItemsProcessed(state.iterations() * messages);
    state.SetBytesProcessed(state.iterations() * messages * (payload + kMessageHeaderLength));
}

// ---- Plain sockets

void BM_RawLoopback(benchmark::State& state) {
    const int64_t payload = state.range(0);
    const int64_t messages = MessagesFor(payload);
    PAL::SocketHandle listener = PAL::OpenSocket(PAL::kStreamSocket);
    PAL::BindSocket(listener, Loopback(0).socketAddress);
    PAL::ListenSocket(listener, 1);
    PAL::SocketHandle sender = PAL::OpenSocket(PAL::kStreamSocket);
    if (!PAL::ConnectSocket(sender, Loopback(PortOf(listener)).socketAddress)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    PAL::SocketAddressV4 peer;
    PAL::SocketHandle receiver = PAL::AcceptSocket(listener, peer, false);
    PAL::CloseSocket(listener);

    std::vector<uint8_t> message(payload + kMessageHeaderLength, 0x5a);
    WriteMessageHeader(message.data(), 1, static_cast<int32_t>(payload));
    const int64_t total = messages * static_cast<int64_t>(message.size());
    bool whole = true;
    for (auto _ : state) {
        // Frames what arrives in place: walks the length words (a header may
        // span two reads) and counts the messages, copying no payload.
        std::thread reader([&] {
            std::vector<uint8_t> buffer(256 * 1024);
            uint8_t header[kMessageHeaderLength];
            int32_t headerHave = 0;
            int64_t bodyLeft = 0, cut = 0, got = 0;
            while (got < total) {
                int64_t n = PAL::ReceiveSocket(receiver, buffer.data(), buffer.size(), nullptr);
                if (n <= 0) break;
                got += n;
                PAL::SetSocketOption(receiver, PAL::kOptionQuickAck, true);
                for (int64_t at = 0; at < n;) {
                    if (bodyLeft > 0) {
                        int64_t take = std::min(bodyLeft, n - at);
                        at += take;
                        bodyLeft -= take;
                        if (bodyLeft == 0) ++cut;
                        continue;
                    }
                    auto take = static_cast<int32_t>(std::min<int64_t>(kMessageHeaderLength - headerHave, n - at));
                    std::memcpy(header + headerHave, buffer.data() + at, static_cast<std::size_t>(take));
                    headerHave += take;
                    at += take;
                    if (headerHave < kMessageHeaderLength) continue;
                    headerHave = 0;
                    int32_t length = ReadInt32(header + 4);
                    if (!IsValidMessageLength(length)) return;
                    bodyLeft = length - kMessageHeaderLength;
                    if (bodyLeft == 0) ++cut;
                }
            }
            if (cut != messages) whole = false;
        });
        for (int64_t i = 0; i < messages; ++i) {
            for (std::size_t done = 0; done < message.size();) {
                int64_t n = PAL::SendSocket(sender, message.data() + done, message.size() - done, nullptr);
                if (n > 0)
                    done += static_cast<std::size_t>(n);
                else
                    PAL::WaitSocket(sender, PAL::kSocketWritable, 100);
            }
        }
        reader.join();
    }
    if (!whole) state.SkipWithError("the reader did not cut every message");
    Report(state, messages, payload);
    PAL::CloseSocket(sender);
    PAL::CloseSocket(receiver);
}

// ---- The engine

std::atomic<int64_t> g_received{0};

bool CountData(Vyx_Event* event) {
    if (event->kind == DataReceived) g_received.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void BM_EngineStream(benchmark::State& state) {
    const int64_t payload = state.range(0);
    const int64_t messages = MessagesFor(payload);
    BenchNetwork::LoopbackManager loopback;
    Vyx_Network_Manager& manager = loopback.manager;
    Vyx_Session* host = manager.CreateSession("host", "", false, &CountData, 0, false, 0, 0, 1);
    Vyx_Session* client = manager.CreateSession("client", "", false, &CountData, 0, false, 0, 0, 1);
    Vyx_Address hostAddress;
    if (!host || !client || !host->Listen(Loopback(0), 1) || !host->GetConnectionLocalAddress(2, hostAddress) ||
        !client->OpenSocket(3, StreamConnection, Vyx_Address(), 0, 0) ||
        !client->Connect(3, hostAddress = Loopback(hostAddress.GetPort()))) {
        state.SkipWithError("no loopback session");
        return;
    }
    std::vector<uint8_t> data(payload, 0x5a);
    int32_t count = 0, remaining = 0;
    for (auto _ : state) {
        g_received = 0;
        // The host handles what has arrived between sends, as a game's frame would.
        for (int64_t i = 0; i < messages; ++i) {
            client->Send(3, 1, data.data(), static_cast<int32_t>(payload), hostAddress);
            do host->ProcessEvents(0, 0, count, remaining);
            while (count > 0);
        }
        while (g_received.load(std::memory_order_relaxed) < messages) {
            host->ProcessEvents(0, 0, count, remaining);
            if (count == 0) PAL::ThreadManager::Sleep(0, nullptr);
        }
    }
    Report(state, messages, payload);
}

// ---- The assembler alone

// Hands out the same block of messages on every read.
class RepeatingSource : public Vyx_ByteSource {
public:
    explicit RepeatingSource(std::vector<uint8_t> block) : block_(std::move(block)) {}
    int32_t BytesWaiting() override { return static_cast<int32_t>(block_.size() - at_); }
    int32_t Read(uint8_t* buffer, int32_t size, PAL::SocketError&) override {
        int32_t n = std::min<int32_t>(size, static_cast<int32_t>(block_.size() - at_));
        std::memcpy(buffer, block_.data() + at_, n);
        at_ = (at_ + n) % block_.size();
        return n;
    }

private:
    std::vector<uint8_t> block_;
    std::size_t at_ = 0;
};

void BM_Assembler(benchmark::State& state) {
    const int64_t payload = state.range(0);
    const int64_t perRead = state.range(1);
    std::vector<uint8_t> message(payload + kMessageHeaderLength, 0x5a);
    WriteMessageHeader(message.data(), 1, static_cast<int32_t>(payload));
    std::vector<uint8_t> block;
    for (int64_t i = 0; i < perRead; ++i) block.insert(block.end(), message.begin(), message.end());
    RepeatingSource source(block);
    Vyx_StreamAssembler assembler;
    std::vector<uint8_t*> out;
    int64_t cut = 0;
    for (auto _ : state) {
        out.clear();
        assembler.ReceiveStep(source, out);
        cut += static_cast<int64_t>(out.size());
        for (uint8_t* m : out) FreeMessage(m);
    }
    state.SetItemsProcessed(cut);
    state.SetBytesProcessed(cut * static_cast<int64_t>(message.size()));
}

}  // namespace

BENCHMARK(BM_RawLoopback)->Arg(8)->Arg(248)->Arg(4088)->Arg(65528)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStream)->Arg(8)->Arg(248)->Arg(4088)->Arg(65528)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Assembler)->Args({8, 256})->Args({248, 64})->Args({4088, 16})->Args({65528, 1});
