// Session payloads byte for byte, the bounded reader, and network files that
// name classes a peer may not create.
#include <gtest/gtest.h>

#include "Core_ClassRegistry.h"
#include "Orvane_NetMessages.h"
#include "Orvane_NetworkFile.h"
#include "Orvane_WireReader.h"
#include "WirePeer.h"

namespace {

using Orvane::WireReader;
using Orvane::WireWriter;

Network::Vyx_Address At(const char* ip, uint16_t port) {
    Network::Vyx_Address a(ip, 0);
    a.socketAddress.port = PAL::HostToNetwork16(port);
    return a;
}

std::vector<uint8_t> Hex(std::initializer_list<int> bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// 127.0.0.1:4660 as the wire has it: family 2 LE, port 0x1234 BE, IPv4 BE.
const std::vector<uint8_t> kAddress = Hex({2, 0, 0x12, 0x34, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) { return nt::Concat(parts); }

TEST(NetMessages, RecordsAndMessagesHaveTheirExactBytes) {
    std::vector<uint8_t> buffer;

    // Player record: id, host byte, address, name with its zero: 22 + 2.
    Orvane::PlayerRecord player;
    player.id = 7;
    player.host = 1;
    player.address = At("127.0.0.1", 0x1234);
    player.name = "Jo";
    WireWriter p(buffer);
    player.Write(p);
    EXPECT_EQ(buffer, Cat({Hex({7, 0, 0, 0, 1}), kAddress, Hex({'J', 'o', 0})}));
    EXPECT_EQ(buffer.size(), 24u);

    // Session record with empty texts: L = 1 and two zero bytes, 31 bytes.
    Orvane::SessionRecord session;
    session.address = At("127.0.0.1", 0x1234);
    session.maxPlayers = 4;
    session.players = 1;
    WireWriter s(buffer);
    session.Write(s);
    EXPECT_EQ(buffer, Cat({kAddress, Hex({4, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})}));

    // "Lobby"/"Ambleroot", with a password: L = 6, 45 bytes.
    session.password = 1;
    session.name = "Lobby";
    session.networkId = "Ambleroot";
    WireWriter named(buffer);
    session.Write(named);
    EXPECT_EQ(buffer, Cat({kAddress, Hex({4, 0, 0, 0, 1, 0, 0, 0, 1, 6, 0, 0, 0}),
                           Hex({'L', 'o', 'b', 'b', 'y', 0, 'A', 'm', 'b', 'l', 'e', 'r', 'o', 'o', 't', 0})}));
    EXPECT_EQ(buffer.size(), 45u);
    Orvane::SessionRecord back;
    ASSERT_TRUE(back.Read(buffer.data(), buffer.size()));
    EXPECT_EQ(back.name, "Lobby");
    EXPECT_EQ(back.networkId, "Ambleroot");
    EXPECT_EQ(back.address.GetPort(), 0x1234);
    EXPECT_EQ(back.address.host, "127.0.0.1");

    // JoinRequest: password text, then the joining player's record (id 0).
    Orvane::JoinRequestPayload join;
    player.id = 0;
    player.host = 0;
    std::vector<uint8_t> joinBytes = Cat({Hex({'p', 'w', 0, 0, 0, 0, 0, 0}), kAddress, Hex({'J', 'o', 0})});
    ASSERT_TRUE(join.Read(joinBytes.data(), joinBytes.size()));
    EXPECT_EQ(join.password, "pw");
    EXPECT_EQ(join.player.name, "Jo");
    EXPECT_EQ(join.player.address.GetPort(), 0x1234);

    // A text to everyone: sender, addressee 1, text.
    Orvane::TextPayload text;
    std::vector<uint8_t> textBytes = Hex({2, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 0});
    ASSERT_TRUE(text.Read(textBytes.data(), textBytes.size()));
    EXPECT_EQ(text.sender, 2);
    EXPECT_EQ(text.addressee, 1);
    EXPECT_EQ(text.text, "hi");
}

TEST(NetMessages, ReaderStaysInsideThePayload) {
    struct Row {
        std::vector<uint8_t> bytes;
        std::size_t cap;
        bool ok;
        const char* why;
    } rows[] = {
        {Hex({'a', 'b', 0}), 255, true, "zero byte inside"},
        {Hex({'a', 'b'}), 255, false, "zero byte missing at the end"},
        {Hex({'a', 'b', 'c', 0}), 2, false, "longer than its cap"},
        {Hex({'a', 'b', 0}), 2, true, "exactly its cap"},
        {Hex({}), 255, false, "nothing at all"},
    };
    for (const Row& row : rows) {
        WireReader in(row.bytes.data(), row.bytes.size());
        in.CText(row.cap);
        EXPECT_EQ(!in.Failed(), row.ok) << row.why;
    }
    // Three bytes of a longer buffer: an int32 needs four.
    std::vector<uint8_t> bytes = Hex({1, 2, 3, 4});
    WireReader in(bytes.data(), 3);
    EXPECT_EQ(in.Int32(), 0);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
}

// The host relays text and data messages whole to a group: a payload is
// read only when it ends with its last field, and data carries no more than
// the longest text.
TEST(NetMessages, RelayedPayloadsEndWithTheirLastField) {
    const auto data = [](int32_t stated, std::size_t carried) {
        nt::Bytes b;
        b.Int32(2).Int32(1).Int32(7).Int32(stated).Zeros(carried);
        return b.Vec();
    };
    const int32_t cap = static_cast<int32_t>(Orvane::kMaxDataBytes);
    struct Row {
        std::vector<uint8_t> bytes;
        bool ok;
        const char* why;
    };
    const Row dataRows[] = {
        {data(0, 0), true, "no data"},
        {data(cap, Orvane::kMaxDataBytes), true, "as much data as the longest text"},
        {data(cap + 1, Orvane::kMaxDataBytes + 1), false, "one byte more"},
        {data(3, 4), false, "a byte past the data"},
        {data(5, 4), false, "data past the end"},
    };
    for (const Row& row : dataRows) {
        Orvane::DataPayload parsed;
        EXPECT_EQ(parsed.Read(row.bytes.data(), row.bytes.size()), row.ok) << row.why;
    }
    const Row textRows[] = {
        {Hex({2, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 0}), true, "the text ends the payload"},
        {Hex({2, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 0, 0}), false, "a byte past the text's zero byte"},
    };
    for (const Row& row : textRows) {
        Orvane::TextPayload parsed;
        EXPECT_EQ(parsed.Read(row.bytes.data(), row.bytes.size()), row.ok) << row.why;
    }
}

TEST(NetMessages, SessionInfoBoundsTheStatedNameLength) {
    auto record = [](int32_t stated, const std::string& tail) {
        nt::Bytes b;
        b.Zeros(16).Int32(4).Int32(1).Byte(0).Int32(stated).Raw(tail);
        return b.Vec();
    };
    struct Row {
        std::vector<uint8_t> bytes;
        bool ok;
        const char* why;
    } rows[] = {
        {record(6, std::string("Lobby\0Id\0", 9)), true, "well formed"},
        {record(-5, std::string("Lobby\0Id\0", 9)), false, "negative L"},
        {record(1000, std::string("Lobby\0Id\0", 9)), false, "L past the payload"},
        {record(0, std::string("\0Id\0", 4)), false, "L below 1"},
        {record(4, std::string("Lobby\0Id\0", 9)), false, "name's zero byte not at 29 + L - 1"},
        {record(6, std::string("Lobby\0Id", 8)), false, "network ID without its zero byte"},
        {record(6, std::string("Lobby\0", 6)), false, "no room for the network ID"},
    };
    for (const Row& row : rows) {
        Orvane::SessionRecord parsed;
        EXPECT_EQ(parsed.Read(row.bytes.data(), row.bytes.size()), row.ok) << row.why;
    }
}

// Constructions of a class in the class registry but not game-object kind.
int g_plainConstructions = 0;
class PlainRegistered : public Core::Object {
public:
    PlainRegistered() { ++g_plainConstructions; }
};
CORE_REGISTER_CLASS("Test::PlainRegistered", []() { return new (CORE_HERE) PlainRegistered(); })

TEST(NetworkFile, CreatesOnlyNetworkCreatableKinds) {
    // The registered names that are not game-object kinds, and a name nobody
    // registered: none is made, the file fails, and no constructor runs.
    for (const char* name : {"Orvane::Level", "GUI::Form", "Test::PlainRegistered", "No::Such"}) {
        Orvane::NetworkFile out;
        out.WriteUInt8(1);
        Core::WriteString(out, name);
        out.WriteInt32(0);
        Orvane::NetworkFile in(out.GetData(), out.GetSize());
        EXPECT_EQ(in.ReadNetworkObject(), nullptr) << name;
        EXPECT_TRUE(in.HasFailed()) << name;
    }
    EXPECT_EQ(g_plainConstructions, 0);
    EXPECT_TRUE(Core::ClassRegistry::IsRegistered("Test::PlainRegistered"));
    EXPECT_TRUE(Core::ClassRegistry::IsRegistered("Orvane::Level"));

    // Byte 0 is no object, and not a failure.
    Orvane::NetworkFile none;
    none.WriteNetworkObject(nullptr);
    Orvane::NetworkFile in(none.GetData(), none.GetSize());
    EXPECT_EQ(in.ReadNetworkObject(), nullptr);
    EXPECT_FALSE(in.HasFailed());
}

}  // namespace
