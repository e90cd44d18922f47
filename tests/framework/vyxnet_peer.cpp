// The far end of the two-process replication test, headless. It hosts a
// session on 127.0.0.1 (announced to the discovery port of its argument),
// prints "HOST <port>", and when a player joins gives it an object of
// template "mover". It moves the object by (1.5, -0.25) a frame at dt 1/60
// for 180 frames and holds it still for 60, noting whether the object's
// keyboard showed Right (the client's held key) or Left (the key of a
// spoofed message) on any frame. Then it prints
// "FINAL <x> <y> RIGHT <0|1> LEFT <0|1> BYTES <n>" and ends when the client
// leaves, or by itself, should the test hang, TestSupport::kHangSeconds after
// its start.
//
// Exit codes: 0 done, 2 nobody joined, 3 usage, 4 hosting failed, 5 the
// object was refused.
#include <cstdio>
#include <cstdlib>

#include "Core_Clock.h"
#include "HangBound.h"
#include "Orvane_GameObject.h"
#include "PAL_Socket.h"
#include "ReplicationWorld.h"

namespace {

constexpr double kLifetimeMs = TestSupport::kHangMs;
constexpr float kDt = 1.0f / 60.0f;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 3;
    const uint16_t discoveryPort = static_cast<uint16_t>(std::atoi(argv[1]));
    const double end = Core::GetTimeMilliseconds() + kLifetimeMs;
    PAL::SetLocalHostSource([] {
        PAL::LocalHost host;
        host.name = "vyxnet-peer";
        PAL::ParseIPv4("127.0.0.1", host.address);
        return host;
    });
    int rc = 0;
    {
        rt::ReplicationWorld world("arena");
        Orvane::VyxNet& net = world.net();
        int32_t joinedId = 0;
        bool clientLeft = false;
        const auto callback = [&](Orvane::NetMessage* m) {
            auto* p = dynamic_cast<Orvane::NetPlayerMessage*>(m);
            if (p && p->player && !p->player->IsLocal()) {
                if (m->GetKind() == Orvane::PlayerJoined) joinedId = p->player->GetId();
                if (m->GetKind() == Orvane::PlayerLeft) clientLeft = true;
            }
            return true;
        };
        Core::Ref<Orvane::GameObject> model = new Orvane::GameObject();
        net.AddBaseNetObject(model.Get(), "mover");
        if (!net.CreateSession(true, callback, "Peer", "", 5, 3, 60, discoveryPort, 0) ||
            !net.HostSession("Helper", 4, 1, 0.25f))
            return 4;
        std::printf("HOST %u\n", static_cast<unsigned>(net.GetHostAddress().GetPort()));
        std::fflush(stdout);

        while (joinedId == 0 && Core::GetTimeMilliseconds() < end) world.Frame(kDt);
        if (joinedId == 0) return 2;
        Core::Ref<Orvane::NetObjectID> owner = new Orvane::NetObjectID(joinedId, 0);
        Core::Ref<Orvane::GameObject> mover(world.layer()->AddNetworkGameObject("mover", owner.Get()));
        if (!mover) return 5;

        bool sawRight = false;
        bool sawLeft = false;
        for (int frame = 0; frame < 240 && Core::GetTimeMilliseconds() < end; ++frame) {
            if (frame < 180) mover->SetPosition(mover->GetPosition() + Math::Vector2D(1.5f, -0.25f));
            world.Frame(kDt);
            Input::Keyboard* keys = mover->GetNetworkKeyboard();
            sawRight = sawRight || (keys && keys->IsPressed(Input::KeyRight));
            sawLeft = sawLeft || (keys && keys->IsPressed(Input::KeyLeft));
        }
        std::printf("FINAL %.9g %.9g RIGHT %d LEFT %d BYTES %llu\n", static_cast<double>(mover->GetPosition().x),
                    static_cast<double>(mover->GetPosition().y), sawRight ? 1 : 0, sawLeft ? 1 : 0,
                    static_cast<unsigned long long>(net.GetBytesSent()));
        std::fflush(stdout);
        // The client keeps receiving syncs until it has what it needs.
        while (!clientLeft && Core::GetTimeMilliseconds() < end) world.Frame(kDt);
        rc = clientLeft ? 0 : 2;
        mover.Reset();
    }
    PAL::SetLocalHostSource(nullptr);
    return rc;
}
