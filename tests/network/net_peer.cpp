// The far end of the cross-process network test. It hosts a session on
// loopback, announces its listening port (an int32 payload of kind 0) by
// broadcast to the port given as its argument, echoes every message back to
// its sender, and ends when its client leaves (exit 0) or, should the test
// hang, after TestSupport::kHangSeconds (exit 2).
#include <cstdlib>
#include <cstring>

#include "Core_Clock.h"
#include "HangBound.h"
#include "Network_Engine.h"
#include "PAL_Socket.h"

namespace {

bool g_clientLeft = false;

bool Echo(Network::Vyx_Event* e) {
    if (e->kind == Network::DataReceived && e->key == 2)
        e->session->Send(2, e->messageKind, e->payload, e->payloadLength, e->address);
    if (e->kind == Network::AcceptedConnectionClosed) g_clientLeft = true;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 3;
    int32_t discoveryPort = std::atoi(argv[1]);
    PAL::SetLocalHostSource([] {
        PAL::LocalHost host;
        host.name = "net-peer";
        PAL::ParseIPv4("127.0.0.1", host.address);
        return host;
    });
    Network::Vyx_Network_Manager manager;
    manager.Startup();
    Network::Vyx_Session* session = manager.CreateSession("peer", "", false, &Echo, 0, false, 0, 0, 1);
    Network::Vyx_Address loopback("127.0.0.1", 0), bound;
    if (!session || !session->Listen(loopback, 4) || !session->GetConnectionLocalAddress(2, bound)) return 4;
    int32_t listenPort = bound.GetPort();
    if (!session->StartBroadcast(discoveryPort, 3, 50, 0, &listenPort, 4, 0)) return 5;
    double end = Core::GetTimeMilliseconds() + TestSupport::kHangMs;
    while (!g_clientLeft && Core::GetTimeMilliseconds() < end) {
        int32_t count = 0, remaining = 0;
        session->ProcessEvents(1, 5, count, remaining);
    }
    return g_clientLeft ? 0 : 2;
}
