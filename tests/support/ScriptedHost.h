#pragma once
// A WirePeer host for tests of the session layer's client side: it answers
// one join from another thread (JoinSession blocks), names itself as player
// 1, then stays for the test to script.
#include <thread>

#include "Orvane_NetMessages.h"
#include "WirePeer.h"

namespace nt {

struct ScriptedHost {
    WirePeer peer;
    std::thread thread;
    bool Start(int32_t reply) {
        if (!peer.Listen()) return false;
        thread = std::thread([this, reply] {
            if (!peer.Accept() || !peer.WaitFor(Orvane::JoinRequest)) return;
            peer.SendStream(Orvane::JoinReply, Bytes().Int32(reply));
            if (reply > 0)
                peer.SendStream(Orvane::PlayerAdded, Bytes().Player(1, 1, peer.ListenAddress(), "Hosty"));
        });
        return true;
    }
    void Finish() {
        if (thread.joinable()) thread.join();
    }
    ~ScriptedHost() { Finish(); }
};

}  // namespace nt
