// Encoding and bounded parsing of the session's payloads.
#include "Orvane_NetMessages.h"

#include <cstring>

#include "Core_File.h"
#include "PAL_Socket.h"

namespace Orvane {

namespace {

struct SizeRule {
    std::size_t min;
    bool fixed;
};

// Indexed by NetPacketKind. Variable kinds give their smallest payload: the
// fixed fields plus one zero byte per text (and an empty name's records).
constexpr SizeRule kSizeRules[kNetPacketKindCount] = {
    {kSessionRecordBytes, false},     // SessionInfo
    {1 + kPlayerRecordBytes, false},  // JoinRequest: password\0, player record
    {4, true},                        // JoinReply
    {kPlayerRecordBytes, false},      // PlayerAdded
    {kPlayerRecordBytes, false},      // PlayerRemoved
    {9, false},                       // GroupCreate: creator, id, name\0
    {8, true},                        // GroupDestroy
    {93, false},                      // ObjectCreate: layer, template name, creation record
    {8, true},                        // ObjectDestroy: identity
    {63, false},                      // ObjectSync: count, identity, sync record
    {9, false},                       // TextMessage: sender, addressee, text\0
    {16, false},                      // DataMessage: sender, group, value, size
    {1, false},                       // LevelName
    {4, false},                       // ObjectList: count
    {4, false},                       // KeyboardState: id, key records
    {4 + kMouseRecordBytes, true},    // MouseState
    {4, true},                        // ObjectListRequest
    {4, true},                        // Ping
    {4, true},                        // PingReply
};

}  // namespace

std::size_t MinPayloadBytes(int32_t kind) { return kind >= 0 && kind < kNetPacketKindCount ? kSizeRules[kind].min : 0; }

bool IsFixedPayload(int32_t kind) { return kind >= 0 && kind < kNetPacketKindCount && kSizeRules[kind].fixed; }

bool PayloadSizeFits(int32_t kind, std::size_t size) {
    if (kind < 0 || kind >= kNetPacketKindCount) return false;
    const SizeRule& rule = kSizeRules[kind];
    return rule.fixed ? size == rule.min : size >= rule.min;
}

bool IsStreamOnlyKind(int32_t kind) {
    switch (kind) {
        case JoinRequest:
        case GroupCreate:
        case GroupDestroy:
        case ObjectListRequest:
        case ObjectDestroy: return true;
        default: return false;
    }
}

void WriteSocketAddress(WireWriter& out, const Network::Vyx_Address& address) {
    uint8_t bytes[kSocketAddressBytes] = {};
    bytes[0] = 2;  // AF_INET, little-endian
    bytes[1] = 0;
    // Port and address are kept in network byte order already.
    std::memcpy(bytes + 2, &address.socketAddress.port, 2);
    std::memcpy(bytes + 4, &address.socketAddress.address, 4);
    out.Bytes(bytes, sizeof bytes);
}

Network::Vyx_Address ReadSocketAddress(WireReader& in) {
    Network::Vyx_Address address;
    const uint8_t* bytes = in.Bytes(kSocketAddressBytes);
    if (!bytes) return address;
    std::memcpy(&address.socketAddress.port, bytes + 2, 2);
    std::memcpy(&address.socketAddress.address, bytes + 4, 4);
    address.UpdateHostString();
    return address;
}

void PlayerRecord::Write(WireWriter& out) const {
    out.Int32(id);
    out.Byte(host);
    WriteSocketAddress(out, address);
    out.CText(name);
}

bool PlayerRecord::Read(WireReader& in) {
    id = in.Int32();
    host = in.Byte();
    address = ReadSocketAddress(in);
    name = in.CText(kMaxNameBytes);
    return !in.Failed();
}

void SessionRecord::Write(WireWriter& out) const {
    WriteSocketAddress(out, address);
    out.Int32(maxPlayers);
    out.Int32(players);
    out.Byte(password);
    out.Int32(static_cast<int32_t>(std::strlen(name.c_str()) + 1));
    out.CText(name);
    out.CText(networkId);
}

bool SessionRecord::Read(const uint8_t* data, std::size_t size) {
    WireReader in(data, size);
    address = ReadSocketAddress(in);
    maxPlayers = in.Int32();
    players = in.Int32();
    password = in.Byte();
    const int32_t stated = in.Int32();
    // The name must fill exactly its stated L bytes and leave room for the
    // network ID's zero byte.
    if (in.Failed() || stated < 1 || static_cast<std::size_t>(stated) >= in.Remaining() ||
        static_cast<std::size_t>(stated) > kMaxNameBytes + 1)
        return false;
    const std::size_t nameStart = in.Position();
    name = in.CText(static_cast<std::size_t>(stated) - 1);
    if (in.Failed() || in.Position() != nameStart + static_cast<std::size_t>(stated)) return false;
    networkId = in.CText(kMaxNameBytes);
    return !in.Failed();
}

bool JoinRequestPayload::Read(const uint8_t* data, std::size_t size) {
    WireReader in(data, size);
    password = in.CText(kMaxPasswordBytes);
    return player.Read(in);
}

bool GroupCreatePayload::Read(const uint8_t* data, std::size_t size) {
    WireReader in(data, size);
    creator = in.Int32();
    groupId = in.Int32();
    name = in.CText(kMaxNameBytes);
    if (in.Failed() || in.Remaining() % 4 != 0 || in.Remaining() / 4 > kMaxGroupMembers) return false;
    members.clear();
    while (in.Remaining() > 0) members.push_back(in.Int32());
    return !in.Failed();
}

bool TextPayload::Read(const uint8_t* data, std::size_t size) {
    WireReader in(data, size);
    sender = in.Int32();
    addressee = in.Int32();
    text = in.CText(kMaxTextBytes);
    // The payload ends with the text: the host relays it whole.
    return !in.Failed() && in.Remaining() == 0;
}

bool DataPayload::Read(const uint8_t* data, std::size_t size) {
    WireReader in(data, size);
    sender = in.Int32();
    group = in.Int32();
    value = in.Int32();
    this->size = in.Int32();
    // The payload ends with the data: the host relays it whole.
    if (in.Failed() || this->size < 0 || static_cast<std::size_t>(this->size) > kMaxDataBytes ||
        static_cast<std::size_t>(this->size) != in.Remaining())
        return false;
    bytes = in.Bytes(static_cast<std::size_t>(this->size));
    return !in.Failed();
}

bool KeyboardPayload::Read(const uint8_t* data, std::size_t size) {
    WireReader in(data, size);
    sender = in.Int32();
    if (in.Failed() || in.Remaining() % kKeyRecordBytes != 0 || in.Remaining() / kKeyRecordBytes > kMaxKeyRecords)
        return false;
    byteCount = static_cast<uint32_t>(in.Remaining());
    records = in.Bytes(byteCount);
    return !in.Failed();
}

int32_t ReadLeadingId(const uint8_t* data) {
    WireReader in(data, 4);
    return in.Int32();
}

bool ObjectListCountFits(const uint8_t* data, std::size_t size) {
    Core::MemoryFile file(data, size);
    int32_t count = 0;
    return file.ReadCount(count, kMinObjectEntryBytes);
}

}  // namespace Orvane
