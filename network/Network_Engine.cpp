// Addresses, message framing, the stream assembler and the connection record.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "Core_Clock.h"
#include "Core_Memory.h"
#include "Network_Engine.h"

namespace Network {

namespace {

// The all-ones address doubles as "no address" for dotted text and lookups.
constexpr uint32_t kAddressNone = 0xffffffffu;

void WriteInt32(uint8_t* bytes, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    bytes[0] = static_cast<uint8_t>(v);
    bytes[1] = static_cast<uint8_t>(v >> 8);
    bytes[2] = static_cast<uint8_t>(v >> 16);
    bytes[3] = static_cast<uint8_t>(v >> 24);
}

// A connection's socket as an assembler's byte source.
class SocketSource : public Vyx_ByteSource {
public:
    explicit SocketSource(PAL::SocketHandle socket) : socket_(socket) {}
    int32_t BytesWaiting() override { return PAL::SocketBytesWaiting(socket_); }
    int32_t Read(uint8_t* buffer, int32_t size, PAL::SocketError& error) override {
        int64_t n = PAL::ReceiveSocket(socket_, buffer, static_cast<std::size_t>(size), nullptr);
        if (n < 0) error = PAL::LastSocketError();
        return static_cast<int32_t>(n);
    }
    int32_t ReadParts(uint8_t* first, int32_t firstSize, uint8_t* second, int32_t secondSize,
                      PAL::SocketError& error) override {
        int64_t n = PAL::ReceiveSocketParts(socket_, first, static_cast<std::size_t>(firstSize), second,
                                            static_cast<std::size_t>(secondSize));
        if (n < 0) error = PAL::LastSocketError();
        return static_cast<int32_t>(n);
    }

private:
    PAL::SocketHandle socket_;
};

// The most the network thread sends of a connection's kept bytes before it
// counts them off.
constexpr std::size_t kFlushSlice = 64 * 1024;

// A failed read or send that leaves the stream usable: try again later.
bool IsPassingError(PAL::SocketError error) {
    return error == PAL::SocketError::WouldBlock || error == PAL::SocketError::Interrupted ||
           error == PAL::SocketError::NoMemory;
}

// Sends what the socket takes now of the bytes from `sent` on (to `to` when
// given), adding it to `sent`. False when the socket failed.
bool SendWhatFits(PAL::SocketHandle socket, const Vyx_SendParts& bytes, const PAL::SocketAddressV4* to, int32_t& sent) {
    const int32_t size = bytes.Size();
    while (sent < size) {
        // One part left is one plain send: the host's gathered send costs more.
        int64_t n =
            sent >= bytes.firstSize ? PAL::SendSocket(socket, bytes.second + (sent - bytes.firstSize),
                                                      static_cast<std::size_t>(size - sent), to)
            : bytes.secondSize == 0
                ? PAL::SendSocket(socket, bytes.first + sent, static_cast<std::size_t>(bytes.firstSize - sent), to)
                : PAL::SendSocketParts(socket, bytes.first + sent, static_cast<std::size_t>(bytes.firstSize - sent),
                                       bytes.second, static_cast<std::size_t>(bytes.secondSize), to);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        PAL::SocketError error = n < 0 ? PAL::LastSocketError() : PAL::SocketError::Other;
        if (error == PAL::SocketError::Interrupted) continue;
        return IsPassingError(error);
    }
    return true;
}

// Sends the bytes (to `to` when given), waiting for room at most `timeoutMs`
// in all. The bytes sent go to `sent`; true when all went out.
bool SendAll(PAL::SocketHandle socket, const Vyx_SendParts& bytes, const PAL::SocketAddressV4* to, uint32_t timeoutMs,
             int32_t& sent) {
    sent = 0;
    double deadline = -1.0;  // read from the clock only once the socket is full
    for (;;) {
        if (!SendWhatFits(socket, bytes, to, sent)) return false;
        if (sent == bytes.Size()) return true;
        if (deadline < 0) deadline = Core::GetTimeMilliseconds() + timeoutMs;
        double left = deadline - Core::GetTimeMilliseconds();
        if (left <= 0) return false;
        PAL::WaitSocket(socket, PAL::kSocketWritable, static_cast<int32_t>(left) + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Addresses

Vyx_Address::Vyx_Address() { ResolveAddress(nullptr, 0, *this); }

Vyx_Address::Vyx_Address(const char* host, int32_t port) { ResolveAddress(host, port, *this); }

void Vyx_Address::UpdateHostString() { host = PAL::FormatIPv4(socketAddress.address); }

bool Vyx_Address::Equals(const Vyx_Address& other) const {
    return socketAddress.port == other.socketAddress.port && socketAddress.address == other.socketAddress.address;
}

uint16_t Vyx_Address::GetPort() const { return PAL::NetworkToHost16(socketAddress.port); }

void ResolveAddress(const char* host, int32_t port, Vyx_Address& out) {
    out.socketAddress.family = PAL::kAddressFamilyIPv4;
    auto signedPort = static_cast<int16_t>(static_cast<uint16_t>(port));
    out.socketAddress.port = signedPort >= 1 ? PAL::HostToNetwork16(static_cast<uint16_t>(signedPort)) : 0;
    std::memset(out.socketAddress.zero, 0, sizeof out.socketAddress.zero);
    if (!host || !*host) {
        out.socketAddress.address = 0;
        return;
    }
    out.host = host;
    uint32_t address = kAddressNone;
    if (!PAL::ParseIPv4(out.host, address) && !PAL::LookupIPv4(out.host, address)) address = kAddressNone;
    out.socketAddress.address = address == kAddressNone ? 0 : address;
}

Vyx_Address MakeBroadcastDestination(const Vyx_Address& local, int32_t mode, int32_t port) {
    Vyx_Address destination;
    uint8_t bytes[4];
    std::memcpy(bytes, &local.socketAddress.address, 4);  // a.b.c.d in memory order
    int first = mode == 1 ? 3 : mode == 2 ? 2 : mode == 3 ? 1 : 0;
    for (int i = first; i < 4; ++i) bytes[i] = 255;
    std::memcpy(&destination.socketAddress.address, bytes, 4);
    destination.socketAddress.port = PAL::HostToNetwork16(static_cast<uint16_t>(port));
    destination.UpdateHostString();
    return destination;
}

// ---------------------------------------------------------------------------
// Framing

int32_t ReadInt32(const uint8_t* bytes) {
    uint32_t v = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(v);
}

bool IsValidMessageLength(int32_t total) { return total >= kMessageHeaderLength && total <= kMaxMessageLength; }

namespace {

// Message blocks come from the C heap directly: one is made on the network
// thread and freed on the caller's for every message, and malloc needs no
// engine lock around it. A block starts with its size class, kBlockHeader
// bytes before the message. Blocks of 1 KiB and more are rounded up to a
// power of two and, once freed, kept for the next message of their class
// (kKeptBytes in all): given back to the heap, a batch of them freed on the
// caller's thread shrinks the network thread's heap, which returns its
// pages to the host and faults them in again for the next batch. Sanitizer
// builds keep none, so that every freed block stays visible to them.
constexpr std::size_t kBlockHeader = 16;
constexpr int32_t kFirstKeptClass = 10;  // 1 KiB
constexpr int32_t kClassCount = 25;      // up to 16 MiB, kMaxMessageLength
constexpr std::size_t kKeptBytes = 8 * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif

struct KeptBlocks {
    std::mutex mutex;
    std::vector<uint8_t*> free[kClassCount];
    std::size_t bytes = 0;
};

// Never destroyed: a message may be freed during the process's exit.
KeptBlocks& Kept() {
    static KeptBlocks* kept = new KeptBlocks();
    return *kept;
}

int32_t SizeClass(int32_t total) {
    int32_t c = kFirstKeptClass;
    while ((int32_t{1} << c) < total) ++c;
    return c;
}

uint8_t* NewMessageBlock(int32_t total) {
    int32_t sizeClass = total >= (int32_t{1} << kFirstKeptClass) ? SizeClass(total) : 0;
    uint8_t* base = nullptr;
    if (sizeClass != 0 && kKeepBlocks) {
        KeptBlocks& kept = Kept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        auto& list = kept.free[sizeClass];
        if (!list.empty()) {
            base = list.back();
            list.pop_back();
            kept.bytes -= std::size_t{1} << sizeClass;
        }
    }
    if (!base) {
        std::size_t size = sizeClass != 0 ? std::size_t{1} << sizeClass : static_cast<std::size_t>(total);
        base = static_cast<uint8_t*>(std::malloc(kBlockHeader + size));
        if (!base) throw Core::BadAllocation();
    }
    std::memcpy(base, &sizeClass, sizeof sizeClass);
    return base + kBlockHeader;
}

}  // namespace

void WriteMessageHeader(uint8_t* block, int32_t kind, int32_t payloadLength) {
    WriteInt32(block, kind);
    WriteInt32(block + 4, payloadLength + kMessageHeaderLength);
}

uint8_t* NewMessage(int32_t kind, const void* payload, int32_t payloadLength) {
    if (payloadLength < 0 || payloadLength > kMaxMessageLength - kMessageHeaderLength) return nullptr;
    if (payloadLength > 0 && !payload) return nullptr;
    uint8_t* block = NewMessageBlock(payloadLength + kMessageHeaderLength);
    WriteMessageHeader(block, kind, payloadLength);
    if (payloadLength > 0) std::memcpy(block + kMessageHeaderLength, payload, payloadLength);
    return block;
}

void FreeMessage(uint8_t* message) {
    if (!message) return;
    uint8_t* base = message - kBlockHeader;
    int32_t sizeClass = 0;
    std::memcpy(&sizeClass, base, sizeof sizeClass);
    if (sizeClass != 0 && kKeepBlocks) {
        KeptBlocks& kept = Kept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        std::size_t size = std::size_t{1} << sizeClass;
        if (kept.bytes + size <= kKeptBytes) {
            try {
                kept.free[sizeClass].push_back(base);
                kept.bytes += size;
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    std::free(base);
}

uint8_t* TakeDatagramMessage(const uint8_t* datagram, int32_t received) {
    if (received < kMessageHeaderLength) return nullptr;
    int32_t total = ReadInt32(datagram + 4);
    if (!IsValidMessageLength(total) || total > received) return nullptr;
    uint8_t* block = NewMessageBlock(total);
    std::memcpy(block, datagram, total);
    return block;
}

// ---------------------------------------------------------------------------
// Stream assembler

int32_t Vyx_ByteSource::ReadParts(uint8_t* first, int32_t firstSize, uint8_t* second, int32_t secondSize,
                                  PAL::SocketError& error) {
    int32_t got = Read(first, firstSize, error);
    if (got < firstSize || secondSize <= 0) return got;
    // The first part is whole: a failure or the end of the stream in the
    // second shows again at the next read.
    PAL::SocketError later = PAL::SocketError::None;
    int32_t more = Read(second, secondSize, later);
    return more > 0 ? got + more : got;
}

Vyx_StreamAssembler::~Vyx_StreamAssembler() {
    Core::FreeBytes(buffer_);
    FreeMessage(long_);
}

namespace {

// Appends a finished message; frees it when the list cannot take it.
void Deliver(std::vector<uint8_t*>& messages, uint8_t* block) {
    try {
        messages.push_back(block);
    } catch (...) {
        FreeMessage(block);
        throw;
    }
}

}  // namespace

bool Vyx_StreamAssembler::ReceiveStep(Vyx_ByteSource& source, std::vector<uint8_t*>& messages, int32_t limit) {
    int32_t waiting = source.BytesWaiting();
    if (waiting <= 0) return true;  // readable with nothing to read: the peer has closed
    // What waits is taken in as few reads as the messages allow: one into the
    // buffer, or one into each long message's block that also takes the
    // header behind it. Every read is within what the source said was
    // waiting, so none of them waits; a short read ends the step.
    int32_t left = std::min(waiting, std::max(limit, 1));
    try {
        while (left > 0) {
            // A long message's block takes no more than the message's rest.
            // After a long message no more than the next header is read (or
            // the rest of it): if that message is long too, its body then
            // goes straight into its block instead of through the buffer
            // (one copy, not two).
            const bool afterLong = !long_ && !headerRead_ && write_ < static_cast<uint32_t>(kMessageHeaderLength) &&
                                   expected_ >= kDirectLength;
            const int32_t ask = long_
                                    ? std::min(left, expected_ - static_cast<int32_t>(longHave_) + kMessageHeaderLength)
                                : afterLong ? std::min(left, kMessageHeaderLength - static_cast<int32_t>(write_))
                                            : left;
            int32_t got = 0;
            if (long_ ? ReceiveLong(source, ask, messages, got) : ReceiveShort(source, ask, messages, got)) return true;
            if (got < ask) return false;  // a short read (or none): the rest waits for the next step
            left -= got;
        }
        return false;
    } catch (const std::bad_alloc&) {
        return true;  // no memory for a message the peer may send: the connection ends
    }
}

bool Vyx_StreamAssembler::ReceiveShort(Vyx_ByteSource& source, int32_t want, std::vector<uint8_t*>& messages,
                                       int32_t& got) {
    if (!Reserve(static_cast<uint32_t>(want))) return true;
    PAL::SocketError error = PAL::SocketError::None;
    got = source.Read(buffer_ + write_, want, error);
    if (got == 0) return true;
    if (got < 0) return !IsPassingError(error);
    return !TakeBuffered(got, messages);
}

bool Vyx_StreamAssembler::TakeBuffered(int32_t got, std::vector<uint8_t*>& messages) {
    write_ += static_cast<uint32_t>(got);
    if (!CutMessages(messages)) return false;
    if (headerRead_ && expected_ >= kDirectLength) {
        // The rest of a long message goes straight into its block.
        long_ = NewMessageBlock(expected_);
        std::memcpy(long_, buffer_, write_);
        longHave_ = write_;
        write_ = 0;
        parse_ = 0;
    }
    return true;
}

bool Vyx_StreamAssembler::ReceiveLong(Vyx_ByteSource& source, int32_t want, std::vector<uint8_t*>& messages,
                                      int32_t& got) {
    // While a long message arrives the buffer holds nothing: the header
    // behind it, when the read reaches it, goes to the buffer's start.
    const int32_t rest = std::min(want, expected_ - static_cast<int32_t>(longHave_));
    const int32_t next = std::min(want - rest, kMessageHeaderLength);
    if (next > 0 && !Reserve(static_cast<uint32_t>(next))) return true;
    PAL::SocketError error = PAL::SocketError::None;
    got = next > 0 ? source.ReadParts(long_ + longHave_, rest, buffer_ + write_, next, error)
                   : source.Read(long_ + longHave_, rest, error);
    if (got == 0) return true;
    if (got < 0) return !IsPassingError(error);
    const int32_t intoBlock = std::min(got, rest);
    longHave_ += static_cast<uint32_t>(intoBlock);
    if (longHave_ < static_cast<uint32_t>(expected_)) return false;
    uint8_t* block = long_;
    long_ = nullptr;
    longHave_ = 0;
    headerRead_ = 0;
    Deliver(messages, block);
    return got > intoBlock && !TakeBuffered(got - intoBlock, messages);
}

int32_t Vyx_StreamAssembler::GetMissingBytes() const {
    if (long_) return expected_ - static_cast<int32_t>(longHave_);
    auto held = static_cast<int32_t>(write_ - parse_);
    if (!headerRead_) return held > 0 ? kMessageHeaderLength - held : 0;
    return expected_ - kMessageHeaderLength - held;
}

// Makes room for `bytes` more: the buffer holds the bytes of short messages
// and the start of a long one, never more than kDirectLength plus one read.
bool Vyx_StreamAssembler::Reserve(uint32_t bytes) {
    if (end_ - write_ >= bytes) return true;
    uint32_t size = write_ + bytes;
    auto* bigger = static_cast<uint8_t*>(Core::AllocateBytes(size, __FILE__, __LINE__));
    if (write_ > 0) std::memcpy(bigger, buffer_, write_);
    Core::FreeBytes(buffer_);
    buffer_ = bigger;
    end_ = size;
    return true;
}

// Appends every complete message held; false on a length word out of range.
// The bytes left (a partial message) move to the buffer start once per read.
bool Vyx_StreamAssembler::CutMessages(std::vector<uint8_t*>& messages) {
    for (;;) {
        if (!headerRead_) {
            if (write_ - parse_ < static_cast<uint32_t>(kMessageHeaderLength)) break;
            int32_t total = ReadInt32(buffer_ + parse_ + 4);
            if (!IsValidMessageLength(total)) return false;
            expected_ = total;
            headerRead_ = 1;
            parse_ += kMessageHeaderLength;
        }
        auto body = static_cast<uint32_t>(expected_ - kMessageHeaderLength);
        if (write_ - parse_ < body) break;
        uint8_t* block = NewMessageBlock(expected_);
        std::memcpy(block, buffer_ + parse_ - kMessageHeaderLength, expected_);
        Deliver(messages, block);
        parse_ += body;
        headerRead_ = 0;
    }
    uint32_t start = headerRead_ ? parse_ - kMessageHeaderLength : parse_;
    if (start > 0) {
        std::memmove(buffer_, buffer_ + start, write_ - start);
        write_ -= start;
        parse_ -= start;
    }
    return true;
}

bool ReceiveStream(Vyx_Connection& connection, std::vector<uint8_t*>& messages, int32_t limit) {
    if (!connection.assembler) {
        connection.assembler = new (std::nothrow) Vyx_StreamAssembler();
        if (!connection.assembler) return true;
    }
    SocketSource source(connection.socket);
    if (connection.assembler->ReceiveStep(source, messages, limit)) return true;
    // What was read is acknowledged at once. A sender that holds its small
    // writes back until its last bytes are acknowledged (the host's default)
    // would otherwise wait for the delayed acknowledgement, tens of
    // milliseconds, at the end of every burst.
    PAL::SetSocketOption(connection.socket, PAL::kOptionQuickAck, true);
    return false;
}

uint8_t* ReceiveDatagramMessage(Vyx_Connection& connection, Vyx_Address& sender) {
    // A datagram buffer never needs more than the largest UDP payload.
    constexpr int32_t kMaxDatagramBuffer = 65535;
    int32_t size = std::clamp(PAL::SocketBytesWaiting(connection.socket), 1, kMaxDatagramBuffer);
    if (!connection.ReserveReceiveBuffer(static_cast<uint32_t>(size))) return nullptr;
    PAL::SocketAddressV4 from;
    int64_t got =
        PAL::ReceiveSocket(connection.socket, connection.receiveBuffer, static_cast<std::size_t>(size), &from);
    uint8_t* message = nullptr;
    try {
        if (got > 0) message = TakeDatagramMessage(connection.receiveBuffer, static_cast<int32_t>(got));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (message) {
        sender.socketAddress = from;
        sender.UpdateHostString();
    }
    return message;
}

// ---------------------------------------------------------------------------
// Connections

Vyx_Connection::~Vyx_Connection() {
    Core::FreeBytes(receiveBuffer);
    delete assembler;
}

bool Vyx_Connection::OpenAndBind(int32_t socketType, const Vyx_Address& address, uint32_t bindOptions) {
    if (socket != PAL::kInvalidSocket) return true;
    PAL::SocketHandle s = PAL::OpenSocket(socketType);
    if (s == PAL::kInvalidSocket) return false;
    bool ok = (!(bindOptions & OptReuseAddress) || PAL::SetSocketOption(s, PAL::kOptionReuseAddress, true)) &&
              (!(bindOptions & OptBroadcast) || PAL::SetSocketOption(s, PAL::kOptionBroadcast, true)) &&
              PAL::BindSocket(s, address.socketAddress);
    if (!ok) {
        PAL::CloseSocket(s);
        return false;
    }
    socket = s;
    type = socketType;
    RefreshLocalAddress();
    return true;
}

bool Vyx_Connection::ApplyOptions(uint32_t bits) {
    if (socket == PAL::kInvalidSocket) return false;
    static const struct {
        uint32_t bit;
        PAL::SocketOption option;
    } kAfterBind[] = {
        {OptDontRoute, PAL::kOptionDontRoute},
        {OptKeepAlive, PAL::kOptionKeepAlive},
        {OptNoDelay, PAL::kOptionNoDelay},
        {OptNonBlocking, PAL::kOptionNonBlocking},
    };
    if (bits & OptDebug) PAL::SetSocketOption(socket, PAL::kOptionDebug, true);
    for (const auto& entry : kAfterBind) {
        if ((bits & entry.bit) && !PAL::SetSocketOption(socket, entry.option, true)) return false;
    }
    if ((bits & OptLinger) && IsStream() && !PAL::SetSocketOption(socket, PAL::kOptionLingerReset, true)) return false;
    return true;
}

const Vyx_Address& Vyx_Connection::RefreshLocalAddress() {
    if (socket != PAL::kInvalidSocket && PAL::GetSocketName(socket, localAddress.socketAddress))
        localAddress.UpdateHostString();
    return localAddress;
}

bool Vyx_Connection::ReserveReceiveBuffer(uint32_t size) {
    if (receiveCapacity >= size) return true;
    Core::FreeBytes(receiveBuffer);
    receiveBuffer = nullptr;
    receiveCapacity = 0;
    try {
        receiveBuffer = static_cast<uint8_t*>(Core::AllocateBytes(size, __FILE__, __LINE__));
    } catch (const std::bad_alloc&) {
        return false;
    }
    receiveCapacity = size;
    return true;
}

int32_t Vyx_Connection::Receive(uint8_t* buffer, int32_t size) {
    if (socket == PAL::kInvalidSocket || !buffer || size < 1) return -1;
    return static_cast<int32_t>(PAL::ReceiveSocket(socket, buffer, static_cast<std::size_t>(size), nullptr));
}

int32_t Vyx_Connection::SendBytes(const Vyx_SendParts& bytes, int32_t* sent) {
    int32_t done = 0;
    uint32_t timeout = (options & OptNonBlocking) ? 0 : sendTimeoutMs;
    bool ok = socket != PAL::kInvalidSocket && bytes.first && bytes.Size() >= 1 &&
              SendAll(socket, bytes, nullptr, timeout, done);
    if (sent) *sent = done;
    return ok ? bytes.Size() : -1;
}

int32_t Vyx_Connection::SendBytesTo(const Vyx_SendParts& bytes, const Vyx_Address& address) {
    int32_t done = 0;
    uint32_t timeout = (options & OptNonBlocking) ? 0 : sendTimeoutMs;
    bool ok = socket != PAL::kInvalidSocket && bytes.first && bytes.Size() >= 1 &&
              SendAll(socket, bytes, &address.socketAddress, timeout, done);
    return ok ? bytes.Size() : -1;
}

bool FitsUnsentBound(uint32_t waiting, uint32_t adding) {
    return waiting == 0 || uint64_t{waiting} + adding <= kMaxUnsentBytes;
}

bool Vyx_Connection::SendOrKeep(const Vyx_SendParts& bytes, int32_t& sent) {
    sent = 0;
    const int32_t size = bytes.Size();
    if (socket == PAL::kInvalidSocket || !bytes.first || size < 1) return false;
    // Bytes kept go out first: nothing may pass them.
    if (unsentBytes == 0 && !SendWhatFits(socket, bytes, nullptr, sent)) return false;
    auto rest = static_cast<uint32_t>(size - sent);
    if (rest == 0) return true;
    if (!FitsUnsentBound(unsentBytes, rest)) return false;
    try {
        if (sent < bytes.firstSize) unsent.insert(unsent.end(), bytes.first + sent, bytes.first + bytes.firstSize);
        int32_t from = std::max(sent - bytes.firstSize, 0);
        unsent.insert(unsent.end(), bytes.second + from, bytes.second + bytes.secondSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    unsentBytes += rest;
    return true;
}

bool Vyx_Connection::FlushUnsent() {
    if (unsentBytes == 0) return true;
    if (flushingStart == flushing.size()) {
        // All the thread took over is out: take what callers kept since. A
        // block grown past the bound by one long message is not kept.
        if (flushing.capacity() > kMaxUnsentBytes) std::vector<uint8_t>().swap(flushing);
        flushing.clear();
        flushingStart = 0;
        if (!threads->LockMutex(sendMutex)) return true;
        flushing.swap(unsent);
        threads->UnlockMutex(sendMutex);
    }
    // A slice at a time, each counted off once the socket has it: the count
    // that callers check the bound against runs ahead of the socket by one
    // slice at most.
    while (flushingStart < flushing.size()) {
        const auto slice = static_cast<int32_t>(std::min(flushing.size() - flushingStart, kFlushSlice));
        int32_t sent = 0;
        const bool ok = socket != PAL::kInvalidSocket &&
                        SendWhatFits(socket, Vyx_SendParts{flushing.data() + flushingStart, slice}, nullptr, sent);
        flushingStart += static_cast<std::size_t>(sent);
        unsentBytes -= static_cast<uint32_t>(sent);
        if (!ok) {
            DropUnsent();
            return false;
        }
        if (sent < slice) break;  // the socket is full
    }
    return true;
}

void Vyx_Connection::DropUnsent() {
    const bool held = threads->LockMutex(sendMutex);
    flushingStart = flushing.size();
    unsent.clear();
    unsentBytes = 0;
    if (held) threads->UnlockMutex(sendMutex);
}

}  // namespace Network
