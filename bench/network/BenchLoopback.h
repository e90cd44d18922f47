#pragma once
// What the network benchmarks share: addresses on 127.0.0.1 and a manager
// whose sessions take 127.0.0.1 for the local host (never a broadcast:
// benchmarks run in the machine's own network namespace).
#include "Network_Engine.h"
#include "PAL_Socket.h"

namespace BenchNetwork {

inline Network::Vyx_Address Loopback(uint16_t port) {
    Network::Vyx_Address a("127.0.0.1", 0);
    a.socketAddress.port = PAL::HostToNetwork16(port);
    return a;
}

// A started manager, the local host pinned to 127.0.0.1 while it lives.
class LoopbackManager {
public:
    LoopbackManager() {
        PAL::SetLocalHostSource([] {
            PAL::LocalHost host;
            PAL::ParseIPv4("127.0.0.1", host.address);
            return host;
        });
        manager.Startup();
    }
    ~LoopbackManager() {
        manager.DestroyAllSessions();
        PAL::SetLocalHostSource(nullptr);
    }
    LoopbackManager(const LoopbackManager&) = delete;
    LoopbackManager& operator=(const LoopbackManager&) = delete;

    Network::Vyx_Network_Manager manager;
};

}  // namespace BenchNetwork
