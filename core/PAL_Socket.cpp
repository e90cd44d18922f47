/*
 * A thin POSIX layer for IPv4 sockets behind the engine's socket API. Handles are file
 * descriptors, and addresses move through SocketAddressV4 already in network byte order. Failures
 * leave errno, which LastSocketError turns into a SocketError and which callers read straight
 * after the failing call. Sends never block and never raise SIGPIPE; receives follow the socket's
 * own blocking mode. WaitSockets maps the wait flags onto poll. GetLocalHost picks the address
 * this machine advertises: from a source installed under a mutex when there is one, else from the
 * host name and the interface list.
 */
#include "PAL_Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace PAL {

namespace {

// The engine's address record has the host's layout; these move between them.
sockaddr_in ToHost(const SocketAddressV4& address) {
    // Port and address are copied as they stand, so SocketAddressV4 must hold them in network
    // order.
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = address.port;
    out.sin_addr.s_addr = address.address;
    return out;
}

SocketAddressV4 FromHost(const sockaddr_in& address) {
    SocketAddressV4 out;
    out.port = address.sin_port;
    out.address = address.sin_addr.s_addr;
    return out;
}

bool SetFlag(SocketHandle socket, int level, int name, bool on) {
    int value = on ? 1 : 0;  // the host wants int-sized option values
    return setsockopt(socket, level, name, &value, sizeof value) == 0;
}

bool IsLoopback(uint32_t address) { return (ntohl(address) >> 24) == 127; }

// True when `address` belongs to an interface that is up.
bool IsUpInterfaceAddress(const ifaddrs* list, uint32_t address) {
    // Entries with no address, entries that are not IPv4 and interfaces that are down are skipped.
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        if (reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr == address) return true;
    }
    return false;
}

// The first match in getifaddrs order; 0 when there is none.
uint32_t FirstUpNonLoopbackAddress(const ifaddrs* list) {
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        uint32_t address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        if (!IsLoopback(address)) return address;
    }
    return 0;
}

LocalHost SystemLocalHost() {
    LocalHost host;
    char name[256] = {};
    // One byte is held back and the buffer is zeroed, so a truncated name still ends in a
    // terminator.
    if (gethostname(name, sizeof name - 1) == 0) host.name = name;

    // Hosts files often map the host name to 127.0.1.1; a host that
    // advertised that would be unreachable from any other machine.
    uint32_t named = 0;
    bool haveNamed = !host.name.empty() && LookupIPv4(host.name, named) && !IsLoopback(named);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        if (haveNamed && IsUpInterfaceAddress(list, named))
            host.address = named;
        else
            host.address = FirstUpNonLoopbackAddress(list);
        freeifaddrs(list);
    }
    if (host.address == 0) host.address = htonl(INADDR_LOOPBACK);
    return host;
}

// Guards g_localHostSource only.
std::mutex g_localHostMutex;
std::function<LocalHost()> g_localHostSource;

}  // namespace

uint16_t HostToNetwork16(uint16_t value) { return htons(value); }
uint16_t NetworkToHost16(uint16_t value) { return ntohs(value); }
uint32_t HostToNetwork32(uint32_t value) { return htonl(value); }

// Reads errno, so it is only meaningful straight after the call that failed. The EWOULDBLOCK case
// is compiled only where it differs from EAGAIN, since equal values would give duplicate case
// labels.
SocketError LastSocketError() {
    switch (errno) {
        case 0: return SocketError::None;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return SocketError::WouldBlock;
        case EINPROGRESS: return SocketError::InProgress;
        case EINTR: return SocketError::Interrupted;
        // Every way a connection can end or become unreachable is reported the same.
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE:
        case ETIMEDOUT:
        case ENOTCONN:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ENETDOWN: return SocketError::ConnectionEnded;
        case ECONNREFUSED: return SocketError::Refused;
        case EMFILE:
        case ENFILE: return SocketError::TooManyFiles;
        case EADDRINUSE: return SocketError::AddressInUse;
        case ENOMEM:
        case ENOBUFS: return SocketError::NoMemory;
        default: return SocketError::Other;
    }
}

// Any other type fails with EINVAL, which LastSocketError reports as Other. SOCK_CLOEXEC keeps the
// descriptor out of programs started by exec.
SocketHandle OpenSocket(int32_t type) {
    int hostType = type == kStreamSocket ? SOCK_STREAM : type == kDatagramSocket ? SOCK_DGRAM : -1;
    if (hostType < 0) {
        errno = EINVAL;
        return kInvalidSocket;
    }
    int s = socket(AF_INET, hostType | SOCK_CLOEXEC, 0);
    return s < 0 ? kInvalidSocket : s;
}

void CloseSocket(SocketHandle socket) {
    // Negative handles are ignored.
    if (socket >= 0) close(socket);  // the descriptor is released even when close reports an error
}

void ShutdownSocket(SocketHandle socket) {
    // An unconnected socket reports ENOTCONN yet its waiters still wake.
    if (socket >= 0) shutdown(socket, SHUT_RDWR);
}

bool BindSocket(SocketHandle socket, const SocketAddressV4& address) {
    sockaddr_in a = ToHost(address);
    return bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool GetSocketName(SocketHandle socket, SocketAddressV4& address) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // Fails for a socket whose name is not IPv4.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0 || a.sin_family != AF_INET) return false;
    address = FromHost(a);
    return true;
}

bool ListenSocket(SocketHandle socket, int32_t backlog) { return listen(socket, backlog) == 0; }

bool IsListeningSocket(SocketHandle socket) {
    int value = 0;
    socklen_t length = sizeof value;
    return getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &value, &length) == 0 && value != 0;
}

// peer is written only when a socket was accepted.
SocketHandle AcceptSocket(SocketHandle socket, SocketAddressV4& peer, bool nonBlocking) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // Accepted sockets do not inherit the listener's non-blocking mode.
    int s = accept4(socket, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
    if (s < 0) return kInvalidSocket;
    peer = FromHost(a);
    return s;
}

// On a non-blocking socket this returns false with EINPROGRESS (InProgress); once the socket waits
// writable, TakeSocketError gives the outcome.
bool ConnectSocket(SocketHandle socket, const SocketAddressV4& address) {
    sockaddr_in a = ToHost(address);
    return connect(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// SO_ERROR reads and clears the pending error. It is put in errno so the usual mapping applies,
// and a pending 0 gives None.
SocketError TakeSocketError(SocketHandle socket) {
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &value, &length) != 0) return LastSocketError();
    errno = value;
    return LastSocketError();
}

// MSG_DONTWAIT makes this call non-blocking even on a blocking socket, and MSG_NOSIGNAL turns a
// closed peer into EPIPE (ConnectionEnded) rather than SIGPIPE. Returns the bytes sent, or -1.
int64_t SendSocket(SocketHandle socket, const void* data, std::size_t size, const SocketAddressV4* to) {
    ssize_t n;
    if (to) {
        sockaddr_in a = ToHost(*to);
        n = sendto(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    } else {
        n = send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    return n;
}

int64_t SendSocketParts(SocketHandle socket, const void* first, std::size_t firstSize, const void* second,
                        std::size_t secondSize, const SocketAddressV4* to) {
    // iovec takes non-const pointers; sendmsg only reads them.
    iovec parts[2] = {{const_cast<void*>(first), firstSize}, {const_cast<void*>(second), secondSize}};
    msghdr message{};
    sockaddr_in a{};
    if (to) {
        a = ToHost(*to);
        message.msg_name = &a;
        message.msg_namelen = sizeof a;
    }
    message.msg_iov = parts;
    // An empty second part is left out. Both parts form one message, so an 8-byte header and 100
    // bytes of payload make one 108-byte datagram.
    message.msg_iovlen = secondSize > 0 ? 2 : 1;
    return sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// from is written only when something was received.
int64_t ReceiveSocket(SocketHandle socket, void* buffer, std::size_t size, SocketAddressV4* from) {
    if (!from) return recv(socket, buffer, size, 0);
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ssize_t n = recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (n >= 0) *from = FromHost(a);
    return n;
}

int64_t ReceiveSocketParts(SocketHandle socket, void* first, std::size_t firstSize, void* second,
                           std::size_t secondSize) {
    // Fills first up to firstSize, then second.
    iovec parts[2] = {{first, firstSize}, {second, secondSize}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = secondSize > 0 ? 2 : 1;
    return recvmsg(socket, &message, 0);
}

// Returns -1 when the count cannot be read.
int32_t SocketBytesWaiting(SocketHandle socket) {
    int n = 0;
    return ioctl(socket, FIONREAD, &n) == 0 ? n : -1;
}

bool SetSocketOption(SocketHandle socket, SocketOption option, bool on) {
    switch (option) {
        case kOptionBroadcast: return SetFlag(socket, SOL_SOCKET, SO_BROADCAST, on);
        case kOptionDebug: return SetFlag(socket, SOL_SOCKET, SO_DEBUG, on);
        case kOptionDontRoute: return SetFlag(socket, SOL_SOCKET, SO_DONTROUTE, on);
        case kOptionKeepAlive: return SetFlag(socket, SOL_SOCKET, SO_KEEPALIVE, on);
        case kOptionReuseAddress: return SetFlag(socket, SOL_SOCKET, SO_REUSEADDR, on);
        case kOptionNoDelay: return SetFlag(socket, IPPROTO_TCP, TCP_NODELAY, on);
        case kOptionQuickAck: return SetFlag(socket, IPPROTO_TCP, TCP_QUICKACK, on);
        case kOptionNonBlocking: {
            // Only O_NONBLOCK changes; the other file status flags are written back as read.
            int flags = fcntl(socket, F_GETFL);
            if (flags < 0) return false;
            flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
            return fcntl(socket, F_SETFL, flags) == 0;
        }
        case kOptionLingerReset: {
            // Lingering on with a time of 0 makes close reset the connection instead of closing it
            // gracefully.
            linger value{};
            value.l_onoff = on ? 1 : 0;
            value.l_linger = 0;
            return setsockopt(socket, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0;
        }
    }
    // Reached for option values outside the cases above.
    return false;
}

// The thread_local pollfd buffer is reused from call to call, and every ready field is cleared
// first. A negative timeout waits without end. Interruption by a signal returns 0, like a timeout.
// Returns the number of entries with any readiness.
int32_t WaitSockets(std::vector<SocketWait>& entries, int32_t timeoutMs) {
    thread_local std::vector<pollfd> fds;
    fds.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fds[i].fd = entries[i].socket;
        fds[i].events = static_cast<short>(((entries[i].wanted & kSocketReadable) ? POLLIN : 0) |
                                           ((entries[i].wanted & kSocketWritable) ? POLLOUT : 0));
        fds[i].revents = 0;
        entries[i].ready = 0;
    }
    int n = poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0) return errno == EINTR ? 0 : -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        short r = fds[i].revents;
        // Error, hang-up and invalid-descriptor states show as kSocketError even when they were
        // not asked for.
        entries[i].ready =
            static_cast<uint16_t>(((r & POLLIN) ? kSocketReadable : 0) | ((r & POLLOUT) ? kSocketWritable : 0) |
                                  ((r & (POLLERR | POLLHUP | POLLNVAL)) ? kSocketError : 0));
    }
    return n;
}

// 0 after a timeout, an interruption or a failure.
uint16_t WaitSocket(SocketHandle socket, uint16_t wanted, int32_t timeoutMs) {
    std::vector<SocketWait> one(1);
    one[0].socket = socket;
    one[0].wanted = wanted;
    return WaitSockets(one, timeoutMs) > 0 ? one[0].ready : 0;
}

// Accepts what inet_aton accepts, shorthand forms included; the result is in network order.
bool ParseIPv4(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (inet_aton(text.c_str(), &a) == 0) return false;
    address = a.s_addr;
    return true;
}

// Takes the first IPv4 result. address is left unchanged when there is none.
bool LookupIPv4(const std::string& host, uint32_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
    bool found = false;
    for (addrinfo* r = result; r; r = r->ai_next) {
        if (r->ai_family != AF_INET || !r->ai_addr) continue;
        address = reinterpret_cast<const sockaddr_in*>(r->ai_addr)->sin_addr.s_addr;
        found = true;
        break;
    }
    freeaddrinfo(result);
    return found;
}

std::string FormatIPv4(uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    // Empty when formatting fails.
    return inet_ntop(AF_INET, &a, text, sizeof text) ? std::string(text) : std::string();
}

// The source is copied under the lock and called outside it, so a slow source blocks no one else,
// and a source that calls SetLocalHostSource does not deadlock.
LocalHost GetLocalHost() {
    std::function<LocalHost()> source;
    {
        std::lock_guard<std::mutex> lock(g_localHostMutex);
        source = g_localHostSource;
    }
    return source ? source() : SystemLocalHost();
}

// An empty function restores the system lookup.
void SetLocalHostSource(std::function<LocalHost()> source) {
    std::lock_guard<std::mutex> lock(g_localHostMutex);
    g_localHostSource = std::move(source);
}

}  // namespace PAL
