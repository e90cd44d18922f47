// Addresses, the message format, the stream assembler and datagram messages,
// without sessions.
#include <gtest/gtest.h>

#include <deque>

#include "NetworkTestSupport.h"

using namespace Network;
using nt::Concat;
using nt::Frame;
using nt::Header;

namespace {

std::vector<uint8_t> Bytes(const uint8_t* block) { return std::vector<uint8_t>(block, block + ReadInt32(block + 4)); }

// Feeds an assembler one scripted chunk per step, as a socket would hand
// them out; after the chunks it reports the peer's close.
class ScriptedSource : public Vyx_ByteSource {
public:
    std::deque<std::vector<uint8_t>> chunks;
    PAL::SocketError failure = PAL::SocketError::None;  // the next read fails with this once

    int32_t BytesWaiting() override {
        if (failure != PAL::SocketError::None) return 1;
        return chunks.empty() ? 0 : static_cast<int32_t>(chunks.front().size());
    }
    int32_t Read(uint8_t* buffer, int32_t size, PAL::SocketError& error) override {
        if (failure != PAL::SocketError::None) {
            error = failure;
            failure = PAL::SocketError::None;
            return -1;
        }
        std::vector<uint8_t>& front = chunks.front();
        int32_t n = std::min<int32_t>(size, static_cast<int32_t>(front.size()));
        std::copy(front.begin(), front.begin() + n, buffer);
        front.erase(front.begin(), front.begin() + n);
        if (front.empty()) chunks.pop_front();
        return n;
    }
};

struct AssemblyResult {
    std::vector<std::vector<uint8_t>> messages;
    bool ended = false;
    std::size_t steps = 0;
    uint32_t largestCapacity = 0;
};

// Runs receive steps until the chunks are used up or the stream ends.
AssemblyResult Assemble(std::deque<std::vector<uint8_t>> chunks) {
    ScriptedSource source;
    source.chunks = std::move(chunks);
    Vyx_StreamAssembler assembler;
    AssemblyResult result;
    while (!source.chunks.empty() && !result.ended) {
        std::vector<uint8_t*> out;
        result.ended = assembler.ReceiveStep(source, out);
        ++result.steps;
        result.largestCapacity = std::max(result.largestCapacity, assembler.GetCapacity());
        for (uint8_t* m : out) {
            result.messages.push_back(Bytes(m));
            FreeMessage(m);
        }
    }
    return result;
}

}  // namespace

TEST(Framing, MessagesAreKindTotalLengthAndPayloadLittleEndian) {
    struct Case {
        int32_t kind;
        std::string payload;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // The empty payload is the 8-byte header alone.
        {7, "", {7, 0, 0, 0, 8, 0, 0, 0}},
        {-1, "ab", {0xff, 0xff, 0xff, 0xff, 10, 0, 0, 0, 'a', 'b'}},
        {0x01020304, "xyz", {4, 3, 2, 1, 11, 0, 0, 0, 'x', 'y', 'z'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Frame(c.kind, c.payload), c.bytes) << c.kind;
        uint8_t* block = NewMessage(c.kind, c.payload.data(), static_cast<int32_t>(c.payload.size()));
        Vyx_Event event(DataReceived, nullptr, nullptr, 1, nullptr, Vyx_Address(), block, 0);
        EXPECT_EQ(event.messageKind, c.kind);
        EXPECT_EQ(event.totalLength, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(event.payloadLength, static_cast<int32_t>(c.payload.size()));
        EXPECT_EQ(event.payload, block + 8);
        FreeMessage(block);
    }
    // Payloads outside 0 .. max - 8 are refused before anything is allocated.
    EXPECT_EQ(NewMessage(1, "", -1), nullptr);
    EXPECT_EQ(NewMessage(1, "", kMaxMessageLength - 7), nullptr);
}

TEST(StreamAssembler, CutsMessagesAcrossAndWithinReads) {
    const auto a = Frame(1, "first");
    const auto b = Frame(2, "");
    const auto c = Frame(3, std::string(300, 'c'));
    const auto all = Concat({a, b, c});
    struct Case {
        const char* what;
        std::deque<std::vector<uint8_t>> chunks;
        std::vector<std::vector<uint8_t>> expected;
    } cases[] = {
        {"three messages in one read", {all}, {a, b, c}},
        {"one message over three reads, the header split",
         {{c.begin(), c.begin() + 3}, {c.begin() + 3, c.begin() + 10}, {c.begin() + 10, c.end()}},
         {c}},
        {"a read ending inside the next header",
         {Concat({a, {b.begin(), b.begin() + 5}}), {b.begin() + 5, b.end()}},
         {a, b}},
        {"one byte per read", {}, {a, b}},
    };
    for (uint8_t byte : Concat({a, b})) cases[3].chunks.push_back({byte});
    for (const Case& k : cases) {
        AssemblyResult r = Assemble(k.chunks);
        EXPECT_EQ(r.messages, k.expected) << k.what;
        EXPECT_FALSE(r.ended) << k.what;
    }

    // Any split into two reads gives the messages whole, a long one (received
    // into its own block once its header is in) among short ones included:
    // every split within 12 bytes of a message boundary, and every 61st byte.
    const auto longest = Frame(5, std::string(Vyx_StreamAssembler::kDirectLength - 8, 'L'));
    const auto mixed = Concat({a, longest, c, longest});
    std::vector<std::size_t> boundaries = {0, a.size(), a.size() + longest.size(), a.size() + longest.size() + c.size(),
                                           mixed.size()};
    auto nearBoundary = [&](std::size_t at) {
        for (std::size_t b : boundaries)
            if (at + 12 >= b && at <= b + 12) return true;
        return false;
    };
    for (std::size_t split = 1; split < mixed.size(); ++split) {
        if (split % 61 != 0 && !nearBoundary(split)) continue;
        AssemblyResult r = Assemble({{mixed.begin(), mixed.begin() + split}, {mixed.begin() + split, mixed.end()}});
        ASSERT_EQ(r.messages, (std::vector<std::vector<uint8_t>>{a, longest, c, longest})) << "split at " << split;
    }
}

// A step takes everything that waits: the rest of a long message, received
// into its own block, and the messages behind it, in order, without a
// second step for them (each step costs the network thread a wait on the
// socket). Nothing is read past what waits.
TEST(StreamAssembler, OneStepTakesALongMessagesRestAndWhatFollows) {
    const auto a = Frame(1, "a");
    const auto longest = Frame(5, std::string(Vyx_StreamAssembler::kDirectLength + 100, 'L'));
    const auto c = Frame(3, std::string(300, 'c'));
    const std::size_t head = 40;  // the long message's header and a little of its payload
    const std::vector<uint8_t> rest = Concat({{longest.begin() + head, longest.end()}, a, longest, c});
    ScriptedSource source;
    source.chunks = {Concat({a, {longest.begin(), longest.begin() + head}}), rest};
    Vyx_StreamAssembler assembler;
    std::vector<uint8_t*> out;
    ASSERT_FALSE(assembler.ReceiveStep(source, out));
    ASSERT_EQ(out.size(), 1u) << "the first message; the long one has begun";
    FreeMessage(out[0]);
    out.clear();
    ASSERT_FALSE(assembler.ReceiveStep(source, out));
    std::vector<std::vector<uint8_t>> got;
    for (uint8_t* m : out) {
        got.push_back(Bytes(m));
        FreeMessage(m);
    }
    EXPECT_EQ(got, (std::vector<std::vector<uint8_t>>{longest, a, longest, c}));
    EXPECT_TRUE(source.chunks.empty());
    EXPECT_EQ(assembler.GetMissingBytes(), 0);

    // A limit below what waits stops the step there; the rest comes next.
    source.chunks = {Concat({a, c})};
    out.clear();
    ASSERT_FALSE(assembler.ReceiveStep(source, out, static_cast<int32_t>(a.size())));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Bytes(out[0]), a);
    FreeMessage(out[0]);
    out.clear();
    ASSERT_FALSE(assembler.ReceiveStep(source, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Bytes(out[0]), c);
    FreeMessage(out[0]);
}

// The read that ends a long message takes the header behind it too (a socket
// fills both parts in one read), so a run of long messages costs one read
// each, the next body still going straight into its own block; a header cut
// by the end of what waits is completed alone by the next step.
TEST(StreamAssembler, TheReadEndingALongMessageTakesTheNextHeader) {
    // Fills both parts of a read at once, as a socket does, and counts reads.
    class SocketLikeSource : public ScriptedSource {
    public:
        int32_t reads = 0;
        int32_t Read(uint8_t* buffer, int32_t size, PAL::SocketError& error) override {
            ++reads;
            return ScriptedSource::Read(buffer, size, error);
        }
        int32_t ReadParts(uint8_t* first, int32_t firstSize, uint8_t* second, int32_t secondSize,
                          PAL::SocketError& error) override {
            std::vector<uint8_t> both(static_cast<std::size_t>(firstSize + secondSize));
            int32_t got = Read(both.data(), firstSize + secondSize, error);
            if (got <= 0) return got;
            std::copy(both.begin(), both.begin() + std::min(got, firstSize), first);
            if (got > firstSize) std::copy(both.begin() + firstSize, both.begin() + got, second);
            return got;
        }
    };
    const auto a = Frame(1, "a");
    const auto c = Frame(3, std::string(300, 'c'));
    const auto l1 = Frame(5, std::string(Vyx_StreamAssembler::kDirectLength + 100, '1'));
    const auto l2 = Frame(6, std::string(Vyx_StreamAssembler::kDirectLength * 3, '2'));
    const auto l3 = Frame(7, std::string(Vyx_StreamAssembler::kDirectLength, '3'));
    using Chunk = std::vector<uint8_t>;
    auto part = [](const Chunk& m, std::size_t from, std::size_t to) {
        return Chunk(m.begin() + from, m.begin() + std::min(to, m.size()));
    };
    const std::size_t head = 40;  // the first long message's header and a little of its payload
    struct Case {
        const char* what;
        std::deque<Chunk> chunks;
        std::vector<Chunk> expected;
        std::vector<int32_t> readsPerStep;
    } cases[] = {
        // Rest of l1 with l2's header, l2's body with l3's header, l3's body
        // with c's header, then c's body: one read each.
        {"a run of long messages and a short one, all waiting",
         {Concat({a, part(l1, 0, head)}), Concat({part(l1, head, l1.size()), l2, l3, c})},
         {a, l1, l2, l3, c},
         {1, 4}},
        // Three bytes of c's header come with l1's rest; the next step reads
        // its other five alone, then c's body.
        {"the header behind a long message cut by what waits",
         {Concat({a, part(l1, 0, head)}), Concat({part(l1, head, l1.size()), part(c, 0, 3)}), part(c, 3, c.size())},
         {a, l1, c},
         {1, 1, 2}},
        // l2's header completed alone, then its body goes into its block with c's header.
        {"a long message behind a long one, its header cut",
         {Concat({a, part(l1, 0, head)}), Concat({part(l1, head, l1.size()), part(l2, 0, 5)}),
          Concat({part(l2, 5, l2.size()), c})},
         {a, l1, l2, c},
         {1, 1, 3}},
        // Nothing waits past the long message: no second part is asked for;
        // c's header, arriving later, is read alone, then its body.
        {"a long message ending exactly where the bytes waiting end",
         {Concat({a, part(l1, 0, head)}), part(l1, head, l1.size()), c},
         {a, l1, c},
         {1, 1, 2}},
    };
    for (const Case& k : cases) {
        SocketLikeSource source;
        source.chunks = k.chunks;
        Vyx_StreamAssembler assembler;
        std::vector<Chunk> got;
        std::vector<int32_t> reads;
        while (!source.chunks.empty()) {
            std::vector<uint8_t*> out;
            const int32_t before = source.reads;
            ASSERT_FALSE(assembler.ReceiveStep(source, out)) << k.what;
            reads.push_back(source.reads - before);
            for (uint8_t* m : out) {
                got.push_back(Bytes(m));
                FreeMessage(m);
            }
        }
        EXPECT_EQ(got, k.expected) << k.what;
        EXPECT_EQ(reads, k.readsPerStep) << k.what;
        EXPECT_EQ(assembler.GetMissingBytes(), 0) << k.what;
        // The buffer never held a long message's body.
        EXPECT_LE(assembler.GetCapacity(), static_cast<uint32_t>(c.size())) << k.what;
    }
}

TEST(StreamAssembler, OutOfRangeLengthWordsEndTheStreamWithoutAllocatingForThem) {
    const auto good = Frame(1, "ok");
    const int32_t lengths[] = {0, 4, 7, -8, kMaxMessageLength + 1, 0x7fffffff, static_cast<int32_t>(0x80000000u)};
    for (int32_t total : lengths) {
        // A good message first: it still arrives; the bad header ends the stream.
        AssemblyResult r = Assemble({Concat({good, Header(9, total), {1, 2, 3}})});
        EXPECT_TRUE(r.ended) << total;
        EXPECT_EQ(r.messages, (std::vector<std::vector<uint8_t>>{good})) << total;
        EXPECT_LE(r.largestCapacity, 64u) << total;
    }

    // The largest message passes, received into its own block: the buffer
    // stays within one short message and one read.
    std::vector<uint8_t> big = Header(5, kMaxMessageLength);
    big.resize(kMaxMessageLength, 0xab);
    std::deque<std::vector<uint8_t>> chunks;
    for (std::size_t at = 0; at < big.size(); at += Vyx_StreamAssembler::kReadLimit)
        chunks.push_back({big.begin() + at, big.begin() + std::min(big.size(), at + Vyx_StreamAssembler::kReadLimit)});
    AssemblyResult r = Assemble(chunks);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0] == big);
    EXPECT_LE(r.largestCapacity,
              static_cast<uint32_t>(Vyx_StreamAssembler::kDirectLength + Vyx_StreamAssembler::kReadLimit));
}

TEST(StreamAssembler, PeerCloseAndReadFailures) {
    struct Case {
        const char* what;
        PAL::SocketError failure;
        bool ended;
    } cases[] = {
        {"nothing to read after all", PAL::SocketError::WouldBlock, false},
        {"interrupted", PAL::SocketError::Interrupted, false},
        {"reset by the peer", PAL::SocketError::ConnectionEnded, true},
        {"any other failure", PAL::SocketError::Other, true},
    };
    for (const Case& c : cases) {
        ScriptedSource source;
        source.chunks.push_back(Frame(1, "x"));
        source.failure = c.failure;
        Vyx_StreamAssembler assembler;
        std::vector<uint8_t*> out;
        EXPECT_EQ(assembler.ReceiveStep(source, out), c.ended) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        if (!c.ended) {
            // The stream goes on as if nothing happened.
            EXPECT_FALSE(assembler.ReceiveStep(source, out)) << c.what;
            ASSERT_EQ(out.size(), 1u) << c.what;
            FreeMessage(out[0]);
        }
    }
    // Readable with nothing waiting: the peer has closed.
    ScriptedSource closed;
    Vyx_StreamAssembler assembler;
    std::vector<uint8_t*> out;
    EXPECT_TRUE(assembler.ReceiveStep(closed, out));
}

TEST(Datagrams, OneDatagramIsOneMessageAndBrokenOnesAreDropped) {
    const auto first = Frame(4, "one");
    const auto second = Frame(5, "two");
    struct Case {
        const char* what;
        std::vector<uint8_t> datagram;
        std::vector<uint8_t> expected;  // empty: dropped
    } cases[] = {
        {"one message", first, first},
        {"two messages: only the first", Concat({first, second}), first},
        {"empty payload", Frame(6, ""), Frame(6, "")},
        {"empty datagram", {}, {}},
        {"shorter than a header", {1, 0, 0, 0, 8, 0, 0}, {}},
        {"length word past the end", Concat({Header(1, 20), {1, 2, 3}}), {}},
        {"length word below 8", Header(1, 7), {}},
        {"negative length word", Header(1, -1), {}},
    };
    for (const Case& c : cases) {
        uint8_t* m = TakeDatagramMessage(c.datagram.data(), static_cast<int32_t>(c.datagram.size()));
        if (c.expected.empty()) {
            EXPECT_EQ(m, nullptr) << c.what;
        } else {
            ASSERT_NE(m, nullptr) << c.what;
            EXPECT_EQ(Bytes(m), c.expected) << c.what;
        }
        FreeMessage(m);
    }
}

TEST(Addresses, ResolveKeepsPortsAboveZeroAsSigned16BitNumbers) {
    struct Case {
        const char* host;
        int32_t port;
        uint16_t expectedPort;
        const char* expectedAddress;
    } cases[] = {
        {"127.0.0.1", 0, 0, "127.0.0.1"},
        {"127.0.0.1", 3000, 3000, "127.0.0.1"},
        {"10.1.2.3", 32767, 32767, "10.1.2.3"},
        // Negative as a 16-bit number: port 0.
        {"10.1.2.3", -1, 0, "10.1.2.3"},
        {"10.1.2.3", 40000, 0, "10.1.2.3"},
        {"localhost", 80, 80, "127.0.0.1"},
        // The all-ones address stands for "none".
        {"255.255.255.255", 1, 1, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        Vyx_Address a(c.host, c.port);
        EXPECT_EQ(a.GetPort(), c.expectedPort) << c.host << ":" << c.port;
        EXPECT_EQ(PAL::FormatIPv4(a.socketAddress.address), c.expectedAddress) << c.host;
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.socketAddress.family, 2);
    }

    // Without a host the address is "any" and the host text stays.
    Vyx_Address kept("127.0.0.1", 5);
    ResolveAddress(nullptr, 6, kept);
    EXPECT_EQ(kept.socketAddress.address, 0u);
    EXPECT_EQ(kept.GetPort(), 6);
    EXPECT_EQ(kept.host, "127.0.0.1");

    if (!nt::SharedNetwork()) {
        // (Inside the private namespace a lookup cannot leave the machine.)
        Vyx_Address unknown("no-such-host.invalid", 7);
        EXPECT_EQ(unknown.socketAddress.address, 0u);
        EXPECT_EQ(unknown.host, "no-such-host.invalid");
    }

    // Equal: port and address; host text and family do not count.
    Vyx_Address a("127.0.0.1", 9), b("127.0.0.1", 9), c("127.0.0.1", 10);
    b.host = "another name";
    b.socketAddress.family = 0;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    // The record is the host's 16-byte socket address: port and address big-endian.
    const auto* raw = reinterpret_cast<const uint8_t*>(&a.socketAddress);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 16),
              (std::vector<uint8_t>{2, 0, 0, 9, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Addresses, BroadcastDestinationFollowsTheMode) {
    Vyx_Address local("10.1.2.3", 0);
    struct Case {
        int32_t mode;
        int32_t port;
        const char* destination;
        uint16_t expectedPort;
    } cases[] = {
        {1, 3000, "10.1.2.255", 3000},
        {2, 3000, "10.1.255.255", 3000},
        {3, 3000, "10.255.255.255", 3000},
        {0, 3000, "255.255.255.255", 3000},
        {7, 3000, "255.255.255.255", 3000},
        // The port is taken as given, without the signed check of ResolveAddress.
        {1, 40000, "10.1.2.255", 40000},
    };
    for (const Case& c : cases) {
        Vyx_Address d = MakeBroadcastDestination(local, c.mode, c.port);
        EXPECT_EQ(d.host, c.destination) << c.mode;
        EXPECT_EQ(d.GetPort(), c.expectedPort) << c.mode;
    }
}

TEST(Connections, ReuseAddressBindsTwoSocketsToOnePort) {
    Vyx_Connection first, second, third;
    ASSERT_TRUE(first.OpenAndBind(DatagramConnection, nt::Loopback(0), OptReuseAddress));
    uint16_t port = first.localAddress.GetPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(first.localAddress.host, "127.0.0.1");
    EXPECT_TRUE(second.OpenAndBind(DatagramConnection, nt::Loopback(port), OptReuseAddress | OptBroadcast));
    // Without the option the port is taken, and the record keeps no socket.
    EXPECT_FALSE(third.OpenAndBind(DatagramConnection, nt::Loopback(port), 0));
    EXPECT_EQ(third.socket, PAL::kInvalidSocket);
    for (Vyx_Connection* c : {&first, &second}) PAL::CloseSocket(c->socket);
}
