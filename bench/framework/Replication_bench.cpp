// The host's replication cost for N = 10, 50 and 150 replicated sprites
// ("obj_character0", playing "spr_jewel_hold"; level "finalS5a").
//   BM_SyncBuild/N        the messages of one sync built into a counting
//                         sink: LevelName, then one ObjectSync per object.
//                         Counters: bytes per sync with frames (expected
//                         114 N + 17, plus 12 bytes of ping per client),
//                         datagrams per sync (N + 1, plus one ping per
//                         client), time per object (goal: at most 1 us).
//   BM_ObjectList/150     the ObjectList payload of 150 sprites, and its size.
//   BM_SyncOverLoopback/N the same messages sent as datagrams from one engine
//                         session to another over 127.0.0.1 and taken off
//                         the receiving session (no hosting: nothing is
//                         broadcast; benchmarks run in the machine's own
//                         network namespace).
//   BM_ActiveSessionEvents one ProcessEvents of a session with an open
//                         socket and no traffic, as the session layer runs it
//                         every frame (at least 3 ms), beside the 16.7 ms
//                         frame budget.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Core_Initializer.h"
#include "FrameworkServices.h"
#include "Lua_ScriptEngine.h"
#include "Network_Engine.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkFile.h"
#include "Orvane_Sprite.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_VyxNet.h"
#include "PAL_Socket.h"

namespace {

Core::Initializer g_initializer;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int64_t kFrameBytes = 8;
constexpr int64_t kPingBytesPerClient = 4 + kFrameBytes;
// 106 payload + 8 frame per object; LevelName "finalS5a" 9 + 8.
int64_t ExpectedSyncBytes(int64_t n) { return 114 * n + 17; }

// N replicated sprites in one layer, with identities (owner 1, serials 1..N).
struct SpriteWorld {
    ft::TestServices services;
    Core::Ref<Orvane::Layer> layer = new Orvane::Layer();
    Core::Ref<Orvane::SpriteAnimation> animation;
    std::vector<Core::Ref<Orvane::GameObject>> objects;

    explicit SpriteWorld(int64_t n) {
        LuaScriptEngine::Shutdown();
        animation = new Orvane::SpriteAnimation("missing.png", 1, 1, {0.1f});
        animation->SetName("spr_jewel_hold");
        for (int64_t i = 0; i < n; ++i) {
            Core::Ref<Orvane::Sprite> sprite = new Orvane::Sprite({animation.Get()});
            sprite->SetName("obj_character0");
            sprite->SetPositionXY(static_cast<float>(i), 2.0f * static_cast<float>(i));
            sprite->SetNetworkId(new Orvane::NetObjectID(1, static_cast<int32_t>(i + 1)));
            sprite->SetNetworkTemplateName("obj_character");
            layer->InsertGameObject(sprite.Get());
            objects.emplace_back(sprite.Get());
        }
        layer->Update(0.0f);
    }
    ~SpriteWorld() {
        objects.clear();
        layer->ReleaseAll();
        LuaScriptEngine::Shutdown();
    }
};

void BM_SyncBuild(benchmark::State& state) {
    const int64_t n = state.range(0);
    SpriteWorld world(n);
    std::vector<uint8_t> scratch;
    int64_t bytes = 0;
    int64_t datagrams = 0;
    const Orvane::VyxNet::MessageSink sink = [&](int32_t, const uint8_t*, int32_t size) {
        bytes += size + kFrameBytes;
        ++datagrams;
    };
    for (auto _ : state) {
        bytes = datagrams = 0;
        Orvane::VyxNet::BuildSyncMessages("finalS5a", world.objects, scratch, sink);
        benchmark::ClobberMemory();
    }
    state.counters["bytes_per_sync"] = static_cast<double>(bytes);
    state.counters["expected_bytes"] = static_cast<double>(ExpectedSyncBytes(n));
    state.counters["with_ping_1_client"] = static_cast<double>(bytes + kPingBytesPerClient);
    state.counters["datagrams_per_sync"] = static_cast<double>(datagrams);
    // Seconds per object (shown with an SI prefix: "n" is nanoseconds).
    state.counters["time_per_object"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SyncBuild)->Arg(10)->Arg(50)->Arg(150);

void BM_ObjectList(benchmark::State& state) {
    SpriteWorld world(state.range(0));
    int64_t size = 0;
    for (auto _ : state) {
        Orvane::NetworkFile file;
        Orvane::VyxNet::BuildObjectList(world.objects, file);
        size = static_cast<int64_t>(file.GetSize());
        benchmark::DoNotOptimize(file.GetData());
    }
    state.counters["payload_bytes"] = static_cast<double>(size);
    state.counters["with_frame"] = static_cast<double>(size + kFrameBytes);
}
BENCHMARK(BM_ObjectList)->Arg(150);

// ---- Over loopback

std::atomic<int64_t> g_received{0};

bool CountReceived(Network::Vyx_Event* event) {
    if (event->kind == Network::DataReceived) ++g_received;
    return true;
}

Network::Vyx_Address LoopbackAt(uint16_t port) {
    Network::Vyx_Address a("127.0.0.1", 0);
    a.socketAddress.port = PAL::HostToNetwork16(port);
    return a;
}

constexpr int32_t kKey = 4;

void BM_SyncOverLoopback(benchmark::State& state) {
    const int64_t n = state.range(0);
    SpriteWorld world(n);
    Network::Vyx_Network_Manager manager;
    manager.Startup();
    Network::Vyx_Session* from = manager.CreateSession("from", "", false, &CountReceived, 0, false, 0, 0, 1);
    Network::Vyx_Session* to = manager.CreateSession("to", "", false, &CountReceived, 0, false, 0, 0, 1);
    Network::Vyx_Address fromAt, toAt;
    if (!from || !to ||
        !from->OpenSocket(kKey, Network::DatagramConnection, LoopbackAt(0), 0, Network::OptNonBlocking) ||
        !to->OpenSocket(kKey, Network::DatagramConnection, LoopbackAt(0), Network::ServiceReceive,
                        Network::OptNonBlocking) ||
        !to->GetConnectionLocalAddress(kKey, toAt)) {
        state.SkipWithError("no loopback datagram sockets");
        return;
    }
    const Network::Vyx_Address target = LoopbackAt(toAt.GetPort());
    std::vector<uint8_t> scratch;
    int64_t sent = 0;
    const Orvane::VyxNet::MessageSink sink = [&](int32_t kind, const uint8_t* data, int32_t size) {
        sent += from->Send(kKey, kind, data, size, target) ? 1 : 0;
    };
    int64_t lost = 0;
    for (auto _ : state) {
        g_received = 0;
        sent = 0;
        Orvane::VyxNet::BuildSyncMessages("finalS5a", world.objects, scratch, sink);
        // Take what arrived; a datagram that never comes ends the wait.
        const double end = Core::GetTimeMilliseconds() + 200.0;
        while (g_received < sent && Core::GetTimeMilliseconds() < end) {
            int32_t count = 0, remaining = 0;
            to->ProcessEvents(0, 1, count, remaining);
        }
        lost += sent - g_received;
    }
    state.counters["datagrams_per_sync"] = static_cast<double>(sent);
    state.counters["lost_total"] = static_cast<double>(lost);
    manager.DestroyAllSessions();
}
BENCHMARK(BM_SyncOverLoopback)->Arg(10)->Arg(50)->Arg(150)->Unit(benchmark::kMicrosecond);

void BM_ActiveSessionEvents(benchmark::State& state) {
    Network::Vyx_Network_Manager manager;
    manager.Startup();
    Network::Vyx_Session* session = manager.CreateSession("idle", "", false, &CountReceived, 0, false, 0, 0, 5);
    if (!session || !session->OpenSocket(kKey, Network::DatagramConnection, LoopbackAt(0), Network::ServiceReceive,
                                         Network::OptNonBlocking)) {
        state.SkipWithError("no loopback datagram socket");
        return;
    }
    for (auto _ : state) {
        int32_t count = 0, remaining = 0;
        session->ProcessEvents(3, 5, count, remaining);
    }
    state.counters["frame_budget_ms"] = kFrameBudgetMs;
    manager.DestroyAllSessions();
}
BENCHMARK(BM_ActiveSessionEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
