#pragma once
// IPv4 sockets of the host: stream and datagram sockets reported with the
// engine's error codes, readiness waits, name lookup and the local host's
// address. The network engine reaches the host's sockets only through here.
//
// Sends never raise SIGPIPE; every socket is closed on exec. The local host
// has one seam (SetLocalHostSource) so tests can pin its address.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace PAL {

using SocketHandle = int32_t;
constexpr SocketHandle kInvalidSocket = -1;

enum SocketType : int32_t { kStreamSocket = 1, kDatagramSocket = 2 };

constexpr uint16_t kAddressFamilyIPv4 = 2;

// The host's 16-byte IPv4 socket address, byte for byte: family, port and
// address in network byte order, eight zero bytes.
struct SocketAddressV4 {
    uint16_t family = kAddressFamilyIPv4;
    uint16_t port = 0;     // network byte order
    uint32_t address = 0;  // network byte order; 0 is "any"
    uint8_t zero[8] = {};
};
static_assert(sizeof(SocketAddressV4) == 16, "an IPv4 socket address is 16 bytes");

uint16_t HostToNetwork16(uint16_t value);
uint16_t NetworkToHost16(uint16_t value);
uint32_t HostToNetwork32(uint32_t value);

// What a failed call reports (LastSocketError, TakeSocketError).
enum class SocketError {
    None,
    WouldBlock,       // nothing to read, no room to write, no connection to accept
    InProgress,       // a non-blocking connect has started
    Interrupted,      // a signal cut the call short; try again
    ConnectionEnded,  // reset, aborted, broken pipe, timed out, not connected
    Refused,          // nothing listens at the address
    TooManyFiles,     // the process or the system is out of descriptors
    AddressInUse,
    NoMemory,
    Other,
};
// The error of the calling thread's last failed socket call.
SocketError LastSocketError();

// A new socket of `type` (kStreamSocket or kDatagramSocket); kInvalidSocket on failure.
SocketHandle OpenSocket(int32_t type);
void CloseSocket(SocketHandle socket);
// Ends both directions at once: blocked and later calls on the socket return,
// while its descriptor number stays taken until CloseSocket.
void ShutdownSocket(SocketHandle socket);

bool BindSocket(SocketHandle socket, const SocketAddressV4& address);
bool GetSocketName(SocketHandle socket, SocketAddressV4& address);
bool ListenSocket(SocketHandle socket, int32_t backlog);
bool IsListeningSocket(SocketHandle socket);
// The accepted socket, non-blocking when asked; kInvalidSocket on failure.
SocketHandle AcceptSocket(SocketHandle socket, SocketAddressV4& peer, bool nonBlocking);
// False on failure; LastSocketError then gives InProgress for a started
// non-blocking connect.
bool ConnectSocket(SocketHandle socket, const SocketAddressV4& address);
// Reads and clears the socket's pending error (a finished non-blocking connect).
SocketError TakeSocketError(SocketHandle socket);

// Sends up to `size` bytes (to `to` when given, else to the connected peer)
// without ever waiting for room. The count sent, or -1 (LastSocketError).
int64_t SendSocket(SocketHandle socket, const void* data, std::size_t size, const SocketAddressV4* to);
// The same for two blocks sent as one (a datagram carries both).
int64_t SendSocketParts(SocketHandle socket, const void* first, std::size_t firstSize, const void* second,
                        std::size_t secondSize, const SocketAddressV4* to);
// Receives up to `size` bytes, waiting only on a blocking socket; the sender
// goes to `from` when given. The count, 0 at the end of a stream (or for an
// empty datagram), or -1 (LastSocketError).
int64_t ReceiveSocket(SocketHandle socket, void* buffer, std::size_t size, SocketAddressV4* from);
// The same on a stream into two blocks as one read: the first is filled
// before anything goes into the second.
int64_t ReceiveSocketParts(SocketHandle socket, void* first, std::size_t firstSize, void* second,
                           std::size_t secondSize);
// Bytes waiting to be read (a datagram socket: the size of the first
// datagram); -1 on failure.
int32_t SocketBytesWaiting(SocketHandle socket);

enum SocketOption {
    kOptionBroadcast,
    kOptionDebug,
    kOptionDontRoute,
    kOptionKeepAlive,
    kOptionReuseAddress,
    kOptionNoDelay,
    kOptionNonBlocking,
    // Closing resets the connection at once and drops unsent data.
    kOptionLingerReset,
    // A stream acknowledges what it has received at once instead of
    // delaying the acknowledgement. The host falls back to delaying them on
    // its own, so a reader sets this again after its reads.
    kOptionQuickAck,
};
bool SetSocketOption(SocketHandle socket, SocketOption option, bool on);

// Readiness: each entry names the socket and what it waits for; `ready` gets
// what holds (kSocketError covers errors and hang-ups, always reported).
enum : uint16_t { kSocketReadable = 1, kSocketWritable = 2, kSocketError = 4 };
struct SocketWait {
    SocketHandle socket = kInvalidSocket;
    uint16_t wanted = 0;
    uint16_t ready = 0;
};
// Waits at most `timeoutMs` (negative: without limit) until one entry is
// ready. The number of ready entries, 0 on time-out or a signal, -1 on failure.
int32_t WaitSockets(std::vector<SocketWait>& entries, int32_t timeoutMs);
// One socket: the ready bits, 0 on time-out.
uint16_t WaitSocket(SocketHandle socket, uint16_t wanted, int32_t timeoutMs);

// Dotted IPv4 text (also the short forms "127.1" and the like) to an address
// in network byte order.
bool ParseIPv4(const std::string& text, uint32_t& address);
// Looks a host name up (IPv4 only; blocks the calling thread).
bool LookupIPv4(const std::string& host, uint32_t& address);
// The dotted form of an address in network byte order.
std::string FormatIPv4(uint32_t address);

// The local host as the network engine advertises it: its name and the
// IPv4 address in network byte order.
struct LocalHost {
    std::string name;
    uint32_t address = 0;
};
// The host name's address when it is a non-loopback address of an interface
// that is up; else the first such address of any interface that is up; else
// 127.0.0.1.
LocalHost GetLocalHost();
// The one seam of the local host: while set, GetLocalHost returns what it
// gives. Null restores the system's.
void SetLocalHostSource(std::function<LocalHost()> source);

}  // namespace PAL
