#pragma once
// A scripted peer of the session layer built on plain sockets: a stream
// connection (connected, or accepted from its own listener when it plays a
// host) and a datagram socket on the stream's local address, as the session
// layer's own peers have. It sends whatever bytes a test frames and collects
// every message that arrives, without blocking: tests pump the real side and
// Poll the peer in one loop with a deadline.
#include <cstring>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "NetworkTestSupport.h"

namespace nt {

inline int32_t LE32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

struct WireMessage {
    int32_t kind = -1;
    std::vector<uint8_t> payload;
    bool datagram = false;
    Vyx_Address from;

    int32_t Int32At(std::size_t offset) const {
        return offset + 4 > payload.size() ? INT32_MIN : LE32(payload.data() + offset);
    }
};

// Payload builders: int32 little-endian, text with or without its zero byte,
// socket addresses as the wire has them.
class Bytes {
public:
    Bytes& Int32(int32_t v) {
        TestSupport::PutInt32(b_, v);
        return *this;
    }
    Bytes& Byte(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    Bytes& Text(const std::string& t) {
        Raw(t);
        return Byte(0);
    }
    Bytes& Raw(const std::string& t) {
        b_.insert(b_.end(), t.begin(), t.end());
        return *this;
    }
    Bytes& Zeros(std::size_t n) {
        b_.insert(b_.end(), n, 0);
        return *this;
    }
    Bytes& Address(const Vyx_Address& a) {
        Byte(2).Byte(0);
        const auto* p = reinterpret_cast<const uint8_t*>(&a.socketAddress.port);
        b_.insert(b_.end(), p, p + 2);
        p = reinterpret_cast<const uint8_t*>(&a.socketAddress.address);
        b_.insert(b_.end(), p, p + 4);
        return Zeros(8);
    }
    Bytes& Player(int32_t id, uint8_t host, const Vyx_Address& a, const std::string& name) {
        return Int32(id).Byte(host).Address(a).Text(name);
    }
    std::string Str() const { return std::string(b_.begin(), b_.end()); }
    const std::vector<uint8_t>& Vec() const { return b_; }

private:
    std::vector<uint8_t> b_;
};

inline bool AnyPortFree(uint16_t& port) {
    RawSocket probe(PAL::kDatagramSocket);
    if (!probe.Bind(Loopback(0))) return false;
    port = probe.Port();
    return port != 0;
}

class WirePeer {
public:
    WirePeer() = default;
    ~WirePeer() { CloseStream(); }
    WirePeer(const WirePeer&) = delete;
    WirePeer& operator=(const WirePeer&) = delete;

    // A client of a listening host.
    // The datagram socket takes the stream's port, which another program may
    // hold for datagrams: the stream takes a port free for both before it
    // connects.
    bool Connect(const Vyx_Address& host) {
        for (int attempt = 0; attempt < 32; ++attempt) {
            stream_ = PAL::OpenSocket(PAL::kStreamSocket);
            if (PAL::BindSocket(stream_, Loopback(0).socketAddress) && BindDatagram())
                return PAL::ConnectSocket(stream_, host.socketAddress);
            PAL::CloseSocket(stream_);
            stream_ = PAL::kInvalidSocket;
        }
        return false;
    }
    // A host: listens on a free loopback port, with its datagram socket on
    // the same address.
    bool Listen() {
        listener_ = PAL::OpenSocket(PAL::kStreamSocket);
        if (!PAL::BindSocket(listener_, Loopback(0).socketAddress) || !PAL::ListenSocket(listener_, 4)) return false;
        PAL::SocketAddressV4 a;
        PAL::GetSocketName(listener_, a);
        listenPort_ = PAL::NetworkToHost16(a.port);
        return datagram_.Bind(Loopback(listenPort_));
    }
    // Takes the first connection to the listener.
    bool Accept(double deadlineMs = kDeadlineMs) {
        double end = Core::GetTimeMilliseconds() + deadlineMs;
        while (Core::GetTimeMilliseconds() < end) {
            if (PAL::WaitSocket(listener_, PAL::kSocketReadable, 50) & PAL::kSocketReadable) {
                PAL::SocketAddressV4 peer;
                stream_ = PAL::AcceptSocket(listener_, peer, false);
                return stream_ != PAL::kInvalidSocket;
            }
        }
        return false;
    }
    Vyx_Address ListenAddress() const { return Loopback(listenPort_); }
    uint16_t StreamPort() const {
        PAL::SocketAddressV4 a;
        return PAL::GetSocketName(stream_, a) ? PAL::NetworkToHost16(a.port) : 0;
    }
    Vyx_Address StreamAddress() const { return Loopback(StreamPort()); }

    bool SendStream(int32_t kind, const Bytes& payload) { return WriteAll(Frame(kind, payload.Str())); }
    bool SendStreamRaw(const std::vector<uint8_t>& bytes) { return WriteAll(bytes); }
    bool SendDatagram(int32_t kind, const Bytes& payload, const Vyx_Address& to) {
        return datagram_.Write(Frame(kind, payload.Str()), &to);
    }

    // Collects what has arrived, without waiting.
    void Poll() {
        uint8_t buffer[65536];
        while (stream_ != PAL::kInvalidSocket && !closed_ &&
               (PAL::WaitSocket(stream_, PAL::kSocketReadable, 0) & (PAL::kSocketReadable | PAL::kSocketError))) {
            int64_t n = PAL::ReceiveSocket(stream_, buffer, sizeof buffer, nullptr);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            pending_.insert(pending_.end(), buffer, buffer + n);
        }
        while (pending_.size() >= 8) {
            WireMessage m;
            m.kind = LE32(pending_.data());
            const int32_t total = LE32(pending_.data() + 4);
            if (total < 8 || pending_.size() < static_cast<std::size_t>(total)) break;
            m.payload.assign(pending_.begin() + 8, pending_.begin() + total);
            pending_.erase(pending_.begin(), pending_.begin() + total);
            inbox.push_back(std::move(m));
        }
        while (PAL::WaitSocket(datagram_.Handle(), PAL::kSocketReadable, 0) & PAL::kSocketReadable) {
            PAL::SocketAddressV4 from;
            int64_t n = PAL::ReceiveSocket(datagram_.Handle(), buffer, sizeof buffer, &from);
            if (n < 8) continue;
            WireMessage m;
            m.datagram = true;
            m.from.socketAddress = from;
            m.kind = LE32(buffer);
            m.payload.assign(buffer + 8, buffer + n);
            inbox.push_back(std::move(m));
        }
    }
    // Blocks (without pumping anything else) until a message of the kind
    // arrives on the stream or the deadline passes.
    const WireMessage* WaitFor(int32_t kind, double deadlineMs = kDeadlineMs) {
        double end = Core::GetTimeMilliseconds() + deadlineMs;
        for (;;) {
            Poll();
            if (const WireMessage* m = Last(kind)) return m;
            if (Core::GetTimeMilliseconds() > end || closed_) return nullptr;
            PAL::SleepMilliseconds(1);
        }
    }
    std::size_t Count(int32_t kind) const {
        std::size_t n = 0;
        for (const auto& m : inbox) n += m.kind == kind;
        return n;
    }
    const WireMessage* Last(int32_t kind) const {
        for (auto it = inbox.rbegin(); it != inbox.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
    bool Closed() const { return closed_; }
    void CloseStream() {
        if (stream_ != PAL::kInvalidSocket) PAL::CloseSocket(stream_);
        stream_ = PAL::kInvalidSocket;
        if (listener_ != PAL::kInvalidSocket) PAL::CloseSocket(listener_);
        listener_ = PAL::kInvalidSocket;
    }
    RawSocket& Datagram() { return datagram_; }

    std::vector<WireMessage> inbox;

private:
    bool BindDatagram() { return datagram_.Bind(StreamAddress()); }
    bool WriteAll(const std::vector<uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            int64_t n = PAL::SendSocket(stream_, bytes.data() + done, bytes.size() - done, nullptr);
            if (n < 0) {
                if (PAL::LastSocketError() != PAL::SocketError::WouldBlock) return false;
                PAL::WaitSocket(stream_, PAL::kSocketWritable, 100);
                continue;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    PAL::SocketHandle stream_ = PAL::kInvalidSocket;
    PAL::SocketHandle listener_ = PAL::kInvalidSocket;
    uint16_t listenPort_ = 0;
    RawSocket datagram_{PAL::kDatagramSocket};
    std::vector<uint8_t> pending_;
    bool closed_ = false;
};

}  // namespace nt
