#pragma once
// What crosses the wire between the peers of a network session, and what the
// session layer hands to the game.
//
// Payload encodings (inside the network engine's frame: int32 kind, int32
// total length, payload): int32 little-endian; zero-terminated text; a socket
// address as 16 bytes (family 2 as LE16, port BE16, IPv4 BE32, 8 zero bytes).
//
//   player record   (22 + n)  int32 id | byte host | address | name\0
//   session record  (31 + a + b) address | int32 max players | int32 players |
//                   byte password | int32 L = a + 1 | name\0 | network ID\0
//   identity        (8)       int32 owner | int32 serial
//
// Every payload is parsed with WireReader against the bounds below: a
// kind's minimum size (fixed-size kinds exactly), text caps, counts within
// the bytes that carry them. A payload that breaks one is ignored whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Network_Engine.h"
#include "Orvane_WireReader.h"

namespace Orvane {

class VyxPlayer;

enum NetPacketKind : int32_t {
    SessionInfo = 0,
    JoinRequest = 1,
    JoinReply = 2,
    PlayerAdded = 3,
    PlayerRemoved = 4,
    GroupCreate = 5,
    GroupDestroy = 6,
    ObjectCreate = 7,
    ObjectDestroy = 8,
    ObjectSync = 9,
    TextMessage = 10,
    DataMessage = 11,
    LevelName = 12,
    ObjectList = 13,
    KeyboardState = 14,
    MouseState = 15,
    ObjectListRequest = 16,
    Ping = 17,
    PingReply = 18,
    kNetPacketKindCount = 19,
};

// Refusal codes of a JoinReply (an accepted join carries the new id, >= 1).
enum JoinRefusal : int32_t {
    JoinFull = -1,
    JoinWrongPassword = -2,
    JoinIdPresent = -3,
    JoinRefusedByGame = -4,
};

// Caps on what a payload may carry.
constexpr std::size_t kMaxNameBytes = 255;  // player, session, group, level names; network ID
constexpr std::size_t kMaxPasswordBytes = 255;
constexpr std::size_t kMaxTextBytes = 65535;
// The host relays a data message to a whole group, as it does a text: it
// carries no more than a text does.
constexpr std::size_t kMaxDataBytes = kMaxTextBytes;
constexpr std::size_t kMaxGroupMembers = 256;
constexpr std::size_t kMaxKeyRecords = 256;
constexpr std::size_t kSocketAddressBytes = 16;
constexpr std::size_t kPlayerRecordBytes = 22;   // with an empty name
constexpr std::size_t kSessionRecordBytes = 31;  // with empty texts
constexpr std::size_t kMouseRecordBytes = 28;
constexpr std::size_t kKeyRecordBytes = 12;
// The smallest object entry of an ObjectList: int32 layer index, the
// template name's length word, and the creation record of a game object
// with an identity (85 bytes).
constexpr std::size_t kMinObjectEntryBytes = 8 + 85;

// The smallest payload of a kind, and whether that size is the only one.
std::size_t MinPayloadBytes(int32_t kind);
bool IsFixedPayload(int32_t kind);
// The kind's size rule holds for a payload of `size` bytes (unknown kinds: no).
bool PayloadSizeFits(int32_t kind, std::size_t size);
// Kinds that must arrive on a stream connection.
bool IsStreamOnlyKind(int32_t kind);

void WriteSocketAddress(WireWriter& out, const Network::Vyx_Address& address);
// Reads 16 bytes; the host text is rebuilt from the IPv4 address.
Network::Vyx_Address ReadSocketAddress(WireReader& in);

struct PlayerRecord {
    int32_t id = 0;
    uint8_t host = 0;
    Network::Vyx_Address address;
    std::string name;

    void Write(WireWriter& out) const;
    // False (and the reader failed) for a short record or an unbounded name.
    bool Read(WireReader& in);
};

struct SessionRecord {
    Network::Vyx_Address address;
    int32_t maxPlayers = 0;
    int32_t players = 0;
    uint8_t password = 0;
    std::string name;
    std::string networkId;

    void Write(WireWriter& out) const;
    // The whole payload must be one record: 1 <= L, 29 + L < size, the name's
    // zero byte at 29 + L - 1, the network ID's inside the payload.
    bool Read(const uint8_t* data, std::size_t size);
};

// Parsed payloads of the kinds a handler acts on; each Read is false for a
// payload that breaks the kind's bounds.
struct JoinRequestPayload {
    std::string password;
    PlayerRecord player;
    bool Read(const uint8_t* data, std::size_t size);
};

struct GroupCreatePayload {
    int32_t creator = 0;
    int32_t groupId = 0;
    std::string name;
    std::vector<int32_t> members;
    bool Read(const uint8_t* data, std::size_t size);
};

// Text (kind 10) and data (kind 11) messages.
struct TextPayload {
    int32_t sender = 0;
    int32_t addressee = 0;
    std::string text;
    bool Read(const uint8_t* data, std::size_t size);
};

struct DataPayload {
    int32_t sender = 0;
    int32_t group = 0;
    int32_t value = 0;
    int32_t size = 0;
    const uint8_t* bytes = nullptr;  // inside the payload
    bool Read(const uint8_t* data, std::size_t size);
};

struct KeyboardPayload {
    int32_t sender = 0;
    const uint8_t* records = nullptr;
    uint32_t byteCount = 0;
    bool Read(const uint8_t* data, std::size_t size);
};

// Kinds whose payload is int32 id and nothing more (Ping, PingReply,
// ObjectListRequest), or an id and a fixed record (MouseState).
int32_t ReadLeadingId(const uint8_t* data);

// Whether a network-file payload (kinds 7, 9, 13) passes the bounds this
// side checks before anything is made of it.
bool ObjectListCountFits(const uint8_t* data, std::size_t size);

// ---------------------------------------------------------------------------
// Messages to the game

enum NetMessageKind : int32_t {
    SessionHosted = 0,
    SessionJoined = 1,
    JoinRequested = 2,
    JoinAnswered = 3,
    PlayerJoined = 4,
    PlayerLeft = 5,
    TextReceived = 6,
    DataReceived = 7,
    SessionClosed = 8,
};

class NetMessage : public Core::Object {
public:
    explicit NetMessage(int32_t kind) : kind_(kind) {}
    int32_t GetKind() const { return kind_; }

private:
    int32_t kind_;
};

class NetSessionMessage : public NetMessage {
public:
    NetSessionMessage(int32_t kind, const Network::Vyx_Address& address) : NetMessage(kind), address(address) {}
    Network::Vyx_Address address;
};

class NetPlayerMessage : public NetMessage {
public:
    NetPlayerMessage(int32_t kind, VyxPlayer* player) : NetMessage(kind), player(player) {}
    VyxPlayer* player;  // not counted
};

class NetTextMessage : public NetMessage {
public:
    NetTextMessage(int32_t kind, const std::string& text, VyxPlayer* sender)
        : NetMessage(kind), text(text), sender(sender) {}
    std::string text;
    VyxPlayer* sender;  // not counted
};

class NetDataMessage : public NetMessage {
public:
    NetDataMessage(int32_t kind, int32_t value, int32_t size, const uint8_t* data, VyxPlayer* sender)
        : NetMessage(kind), value(value), size(size), data(data), sender(sender) {}
    int32_t value;
    int32_t size;
    const uint8_t* data;  // inside the received payload: valid only during the call
    VyxPlayer* sender;    // not counted, may be none
};

}  // namespace Orvane
