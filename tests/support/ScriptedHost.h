#pragma once
// A WirePeer host for tests of the session layer's client side: it answers
// one join from another thread (JoinSession blocks), names itself as player
// 1, then stays for the test to script; and the object records such a host
// sends.
#include <string>
#include <thread>
#include <vector>

#include "HangBound.h"
#include "Orvane_GameObject.h"
#include "Orvane_NetMessages.h"
#include "Orvane_NetworkFile.h"
#include "WirePeer.h"

namespace nt {

// How long a join waits for the answer of a host that a thread of the test
// plays (VyxNet::SetJoinWait): as long as the test bounds a hang, since a
// machine that holds that thread off for the game's few seconds would turn
// the answer into a give-up.
constexpr uint32_t kHostAnswerWaitMs = static_cast<uint32_t>(TestSupport::kHangMs);

struct ScriptedHost {
    WirePeer peer;
    std::thread thread;
    bool Start(int32_t reply) {
        if (!peer.Listen()) return false;
        thread = std::thread([this, reply] {
            if (!peer.Accept() || !peer.WaitFor(Orvane::JoinRequest)) return;
            peer.SendStream(Orvane::JoinReply, Bytes().Int32(reply));
            if (reply > 0) peer.SendStream(Orvane::PlayerAdded, Bytes().Player(1, 1, peer.ListenAddress(), "Hosty"));
        });
        return true;
    }
    void Finish() {
        if (thread.joinable()) thread.join();
    }
    ~ScriptedHost() { Finish(); }
};

// An ObjectList (or with one entry and no count, an ObjectCreate) as a host
// writes it: per entry layer index, template name, creation record.
struct Entry {
    int32_t layer;
    std::string templateName;
    int32_t owner;
    int32_t serial;
};

inline std::string EntryBytes(const std::vector<Entry>& entries, bool counted) {
    Orvane::NetworkFile file;
    if (counted) file.WriteInt32(static_cast<int32_t>(entries.size()));
    for (const Entry& e : entries) {
        Core::Ref<Orvane::GameObject> object = new Orvane::GameObject();
        object->SetNetworkId(new Orvane::NetObjectID(e.owner, e.serial));
        file.WriteInt32(e.layer);
        Core::WriteString(file, e.templateName);
        object->NetworkSave(file);
    }
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

}  // namespace nt
