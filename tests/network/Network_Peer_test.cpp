// Two processes: this test browses, finds the helper `net_peer` by its
// broadcast, connects, exchanges a message over the stream and leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "NetworkTestSupport.h"

extern char** environ;

using namespace Network;
using nt::Loopback;
using nt::Matching;

namespace {

class TwoProcesses : public nt::NetworkTest {
protected:
    void TearDown() override {
        // The helper ends by itself; one that has not is ended here.
        if (peer_ > 0 && waitpid(peer_, nullptr, WNOHANG) == 0) {
            kill(peer_, SIGKILL);
            waitpid(peer_, nullptr, 0);
        }
        nt::NetworkTest::TearDown();
    }

    bool StartPeer(uint16_t discoveryPort) {
        std::string path = std::string(PAL::GetExecutableDirectory()) + "/net_peer";
        std::string port = std::to_string(discoveryPort);
        char* argv[] = {path.data(), port.data(), nullptr};
        return posix_spawn(&peer_, path.c_str(), nullptr, nullptr, argv, environ) == 0;
    }

    // The helper's exit status, or -1 when it has not ended by the deadline.
    int WaitForPeer() {
        int status = 0;
        if (!nt::WaitUntil([&] { return waitpid(peer_, &status, WNOHANG) == peer_; })) return -1;
        peer_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t peer_ = 0;
};

}  // namespace

TEST_F(TwoProcesses, DiscoverConnectExchangeAndLeave) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    Vyx_Session* browser = NewSession("browser");
    ASSERT_TRUE(browser->OpenDatagramSocket(0));
    ASSERT_TRUE(StartPeer(BoundAddress(browser, 1).GetPort()));

    ASSERT_TRUE(PumpUntil({browser}, [&] {
        for (const auto& r : Matching(Events(browser), DataReceived, 1))
            if (r.messageKind == 0 && r.payload.size() == 4) return true;
        return false;
    }));
    nt::Recorded announcement = Matching(Events(browser), DataReceived, 1)[0];
    EXPECT_EQ(announcement.address.host, "127.0.0.1");
    int32_t hostPort = 0;
    std::memcpy(&hostPort, announcement.payload.data(), 4);
    Vyx_Address host = Loopback(static_cast<uint16_t>(hostPort));

    ASSERT_TRUE(ConnectClient(browser, host));
    ASSERT_TRUE(browser->Send(3, 9, "ping", 4, host));
    ASSERT_TRUE(PumpUntilEvent({browser}, browser, DataReceived, 3));
    auto echo = Matching(Events(browser), DataReceived, 3)[0];
    EXPECT_EQ(echo.messageKind, 9);
    EXPECT_EQ(echo.Text(), "ping");
    EXPECT_TRUE(browser->CloseSocket(3, true));
    EXPECT_EQ(WaitForPeer(), 0);
}
