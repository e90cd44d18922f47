#pragma once
// The network engine: IPv4 stream and datagram connections named by keys
// within a session, one framed message format on every socket, a network
// thread per session that turns socket activity into event records, the
// event dispatcher that hands them to the session's handler, and the
// discovery broadcast.
//
// Wire format, streams and datagrams alike, integers little-endian:
//   int32 kind | int32 total length (= payload length + 8) | payload
// Messages follow each other on a stream; one datagram carries one message.
// Every length word from the wire is checked (8 <= total <= kMaxMessageLength,
// and never past the end of its datagram) before anything is allocated for it:
// a bad word ends its stream connection, a bad datagram is dropped.
//
// Keys: 0 the discovery broadcast, 1 the discovery datagram socket, 2 the
// listening stream; other keys are the caller's. Accepted connections carry
// their listener's key and are told apart by their peer address. No receive
// result ever closes a datagram socket: anyone can send to one.
//
// Threads: the caller runs every public operation and, in polled mode, the
// handler (inside ProcessEvents). Each session's network thread waits on its
// sockets; a running discovery broadcast has a thread of its own. Handlers are
// called with no engine lock held and the network thread posts its events only
// after releasing the session lock, so a handler may call any session
// operation. A polled handler may even destroy its own session
// (DestroySession): the session closes at once and is deleted when the
// outermost ProcessEvents returns. (A dispatch-thread handler must not close
// its own session: Close waits for that thread.) The locks a session makes or
// destroys while its network thread runs come from its thread manager under
// the session's write lock (the manager's lists have no lock of their own).
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "Core_Clock.h"
#include "Core_Object.h"
#include "PAL_Socket.h"
#include "PAL_ThreadManager.h"

namespace Network {

// The largest message (header included) the engine sends or accepts.
constexpr int32_t kMaxMessageLength = 16 * 1024 * 1024;
constexpr int32_t kMessageHeaderLength = 8;
// The largest payload one UDP datagram carries on IPv4.
constexpr int32_t kMaxDatagramLength = 65507;
// How long a WaitForData waits for a complete message unless told otherwise.
constexpr uint32_t kDefaultWaitForDataMs = 10000;
// How long one Send on a blocking connection may take in all, however the
// peer reads (Vyx_Connection::sendTimeoutMs).
constexpr uint32_t kSendTimeoutMs = 10000;
// Bytes a connection may hold that its socket has not taken yet: the rest of
// sends on a non-blocking connection, or the messages queued for it
// (ServiceQueueSends). A message is always taken when nothing waits before
// it; past the bound the connection is closed, its waiting bytes reported
// by a failed SendFinished.
constexpr uint32_t kMaxUnsentBytes = 4 * 1024 * 1024;
// What one session's event queue holds at most. Past either bound the network
// thread drops arriving datagrams (counted) and stops reading its streams,
// whose peers then wait on their full sockets; other events still queue.
constexpr uint32_t kMaxQueuedEvents = 65536;
constexpr uint32_t kMaxQueuedBytes = 64 * 1024 * 1024;

// Service flags of a connection.
enum ServiceFlags : uint32_t {
    ServiceReceive = 1,     // the network thread watches the socket and receives on it
    ServiceQueueSends = 2,  // Send hands messages to the network thread
};

// Socket option bits, applied when a connection is opened. Reuse-address and
// broadcast take effect only before the socket is bound, so they are set
// first; the others follow the bind in bit order.
enum SocketOptions : uint32_t {
    OptBroadcast = 0x01,
    OptDebug = 0x02,  // needs privileges the game seldom has; refused silently
    OptDontRoute = 0x04,
    OptKeepAlive = 0x08,
    OptReuseAddress = 0x10,
    OptNoDelay = 0x20,
    OptNonBlocking = 0x40,  // also: the engine's own operations on it do not wait
    OptLinger = 0x80,       // streams only: closing resets at once, dropping unsent data
};

enum ConnectionType : int32_t { StreamConnection = 1, DatagramConnection = 2 };

// ---------------------------------------------------------------------------
// Addresses

class Vyx_Address {
public:
    // Any address, port 0, empty host text.
    Vyx_Address();
    // ResolveAddress(host, port).
    Vyx_Address(const char* host, int32_t port);

    // Host text := the dotted form of the address.
    void UpdateHostString();
    // Same port and IPv4 address; family and host text are not compared.
    bool Equals(const Vyx_Address& other) const;
    // The port in host byte order.
    uint16_t GetPort() const;

    PAL::SocketAddressV4 socketAddress;
    std::string host;
};

// Fills `out`: family IPv4; the port when, taken as a signed 16-bit number, it
// is at least 1, else 0 (so 32768-65535 give 0). With a host (non-empty): the
// host text becomes it, the address is its dotted form or else its name
// lookup; unresolved gives address 0. The all-ones address also counts as
// unresolved. Without a host: address 0, host text unchanged.
void ResolveAddress(const char* host, int32_t port, Vyx_Address& out);

// ---------------------------------------------------------------------------
// Framing

// Writes the header of a message with `payloadLength` payload bytes.
void WriteMessageHeader(uint8_t* block, int32_t kind, int32_t payloadLength);
// A new message block of payloadLength + 8 bytes holding the framed message;
// null when the payload is out of range (negative, or too long).
uint8_t* NewMessage(int32_t kind, const void* payload, int32_t payloadLength);
// Frees a message block (one an event handler kept, for instance); blocks
// of the engine's own making only. Message blocks come from the C heap,
// outside the engine's memory lock; those of 1 KiB and more are kept for
// reuse.
void FreeMessage(uint8_t* message);
int32_t ReadInt32(const uint8_t* bytes);
// True when `total` is a length word the engine accepts.
bool IsValidMessageLength(int32_t total);

// One datagram is one message: a new block holding the message the datagram
// starts with (bytes after it are dropped), or null when the datagram is too
// short or its length word is out of range or runs past its end.
uint8_t* TakeDatagramMessage(const uint8_t* datagram, int32_t received);

// Where a stream assembler's bytes come from.
class Vyx_ByteSource {
public:
    virtual ~Vyx_ByteSource() = default;
    // Bytes waiting to be read; 0 when the peer has closed, -1 on failure.
    virtual int32_t BytesWaiting() = 0;
    // Reads at most `size` bytes: the count, 0 at the end of the stream, or
    // -1 with the reason in `error`.
    virtual int32_t Read(uint8_t* buffer, int32_t size, PAL::SocketError& error) = 0;
    // Reads at most firstSize + secondSize bytes, filling `first` before
    // anything goes into `second`; results as Read. This one reads the
    // second part only after the first was filled; a socket does both in
    // one read.
    virtual int32_t ReadParts(uint8_t* first, int32_t firstSize, uint8_t* second, int32_t secondSize,
                              PAL::SocketError& error);
};

// The receive state of one stream connection that the network thread serves:
// bytes held, and the length of the message whose header was read. Short
// messages are cut from one buffer (at most kDirectLength plus one read); a
// long one still arriving after its header goes on straight into a block of
// its own, so a connection keeps no buffer the size of its largest message.
// The read that ends a long message also takes the header behind it, so a
// run of long messages costs one read each.
class Vyx_StreamAssembler {
public:
    static constexpr int32_t kReadLimit = 256 * 1024;    // bytes taken per read at most
    static constexpr int32_t kDirectLength = 16 * 1024;  // messages received into their own block

    Vyx_StreamAssembler() = default;
    ~Vyx_StreamAssembler();
    Vyx_StreamAssembler(const Vyx_StreamAssembler&) = delete;
    Vyx_StreamAssembler& operator=(const Vyx_StreamAssembler&) = delete;

    // Reads what waits (at most `limit` bytes, at least one) and appends every
    // complete message (a new block each) to `messages`, in order. True when
    // the stream has ended: the peer closed, a read failed for good, or a
    // length word was out of range.
    bool ReceiveStep(Vyx_ByteSource& source, std::vector<uint8_t*>& messages, int32_t limit = kReadLimit);
    // The bytes that would complete the message held in part (its header
    // first); 0 when the bytes held end at a message boundary.
    int32_t GetMissingBytes() const;

    uint32_t GetCapacity() const { return end_; }
    uint32_t GetHeldBytes() const { return write_; }

private:
    bool Reserve(uint32_t bytes);
    bool CutMessages(std::vector<uint8_t*>& messages);
    // One read of `want` bytes at most into the buffer (short messages, the
    // start of a long one) or into the long message's block (its rest, then
    // no more than the next header into the buffer); `got` gets the count
    // read. True when the stream has ended.
    bool ReceiveShort(Vyx_ByteSource& source, int32_t want, std::vector<uint8_t*>& messages, int32_t& got);
    bool ReceiveLong(Vyx_ByteSource& source, int32_t want, std::vector<uint8_t*>& messages, int32_t& got);
    // Cuts what the buffer holds after a read of `got` bytes into it; false
    // on a length word out of range.
    bool TakeBuffered(int32_t got, std::vector<uint8_t*>& messages);

    uint8_t* buffer_ = nullptr;
    uint32_t write_ = 0;  // end of the bytes held
    uint32_t end_ = 0;    // buffer size
    uint32_t parse_ = 0;  // start of the bytes not parsed yet
    int32_t expected_ = 0;
    uint8_t headerRead_ = 0;
    uint8_t* long_ = nullptr;  // the long message being received, expected_ bytes
    uint32_t longHave_ = 0;
};

// ---------------------------------------------------------------------------
// Connections

// Bytes sent as one, in two parts: a message's header and its payload (never
// copied together).
struct Vyx_SendParts {
    const uint8_t* first = nullptr;
    int32_t firstSize = 0;
    const uint8_t* second = nullptr;
    int32_t secondSize = 0;
    int32_t Size() const { return firstSize + secondSize; }
};

class Vyx_Connection {
public:
    Vyx_Connection() = default;
    // Frees the receive buffer and the assembler; the socket and the mutexes
    // belong to the session that removes the record.
    ~Vyx_Connection();
    Vyx_Connection(const Vyx_Connection&) = delete;
    Vyx_Connection& operator=(const Vyx_Connection&) = delete;

    // Opens a socket of `type` and binds it to `address`, with the options
    // that must precede the bind (reuse-address, broadcast) set first. True
    // at once when the record has a socket. On failure the record keeps none.
    bool OpenAndBind(int32_t type, const Vyx_Address& address, uint32_t options = 0);
    // Applies the options that follow the bind, in bit order. A refused
    // OptDebug is ignored.
    bool ApplyOptions(uint32_t options);
    // Local address := the socket's bound name with its dotted text.
    const Vyx_Address& RefreshLocalAddress();
    // The receive buffer grows to exactly `size`.
    bool ReserveReceiveBuffer(uint32_t size);

    // One read: -1 without a socket, a buffer or room; else as PAL::ReceiveSocket.
    int32_t Receive(uint8_t* buffer, int32_t size);
    // Sends all the bytes, waiting for room while the peer reads, at most
    // sendTimeoutMs in all (not at all with OptNonBlocking). The count, or
    // -1; `sent` gets the bytes that did go out. Call with the send mutex held.
    int32_t SendBytes(const Vyx_SendParts& bytes, int32_t* sent = nullptr);
    // One datagram to `address`.
    int32_t SendBytesTo(const Vyx_SendParts& bytes, const Vyx_Address& address);
    // A stream with OptNonBlocking: sends what the socket takes now when
    // nothing is kept, else only appends the bytes behind those kept, for
    // the network thread. False when the socket failed, or when the bytes
    // kept would pass kMaxUnsentBytes; `sent` gets the bytes that went out at
    // once. Call with the send mutex held.
    bool SendOrKeep(const Vyx_SendParts& bytes, int32_t& sent);
    // Sends what the socket takes of the bytes kept; false when the socket
    // failed (they are then dropped). For the network thread alone, without
    // the send mutex: it takes that mutex only to take over the bytes
    // callers kept, never while it sends, so a caller's Send never waits
    // for a flush.
    bool FlushUnsent();
    // Forgets every byte kept (a failed socket).
    void DropUnsent();

    void AddUse() { ++useCount; }
    void ReleaseUse() { --useCount; }
    int32_t GetUseCount() const { return useCount; }

    bool IsStream() const { return type == StreamConnection; }
    bool IsDatagram() const { return type == DatagramConnection; }

    PAL::SocketHandle socket = PAL::kInvalidSocket;
    int32_t type = -1;
    uint8_t* receiveBuffer = nullptr;
    uint32_t receiveCapacity = 0;
    PAL::MutexHandle receiveMutex = nullptr;
    PAL::MutexHandle sendMutex = nullptr;
    int32_t key = -1;
    std::atomic<uint32_t> serviceFlags{0};
    uint32_t options = 0;
    Vyx_Address localAddress;
    // Callers working with the record outside the session lock; a use is
    // added only under the lock, so a writer that sees none may destroy it.
    std::atomic<int32_t> useCount{0};
    std::atomic<uint8_t> accepted{0};
    std::atomic<uint8_t> connectPending{0};
    std::atomic<uint8_t> connected{0};
    std::atomic<uint8_t> closing{0};
    Vyx_Address peerAddress;

    // The manager whose mutexes these are.
    PAL::ThreadManager* threads = nullptr;
    // The stream's receive state, while the network thread serves it. It
    // belongs to this connection alone: a descriptor number the host hands
    // out again never finds a dead connection's bytes.
    Vyx_StreamAssembler* assembler = nullptr;
    // listen() succeeded on the socket.
    std::atomic<uint8_t> listening{0};
    // Both directions were shut down (the socket waits for its last use).
    uint8_t shutDown = 0;
    // A listener out of descriptors sits out one pass of the network thread.
    uint8_t acceptRest = 0;
    // The whole time one blocking Send may take.
    uint32_t sendTimeoutMs = kSendTimeoutMs;
    // Bytes sent on a non-blocking stream that its socket has not taken yet,
    // in their order: first those the network thread took over and sends
    // (flushing, from flushingStart on; the thread's own), then those callers
    // kept since (unsent, under the send mutex). unsentBytes counts both:
    // callers add to it under the send mutex, the network thread takes off
    // what the socket took. While it is 0 nothing is kept, and a caller may
    // send on the socket itself.
    std::vector<uint8_t> flushing;
    std::size_t flushingStart = 0;
    std::vector<uint8_t> unsent;
    std::atomic<uint32_t> unsentBytes{0};
    // Bytes of queued sends charged to this record (under the session lock).
    uint32_t queuedBytes = 0;
    // Bytes accepted for sending were lost: its close reports a failed send.
    std::atomic<uint8_t> sendFailed{0};
};

// True when `adding` more bytes may wait behind `waiting` bytes not yet sent.
bool FitsUnsentBound(uint32_t waiting, uint32_t adding);

// One receive step on a connection's stream (its assembler is made on first
// use), reading at most `limit` bytes. True when the connection has ended.
bool ReceiveStream(Vyx_Connection& connection, std::vector<uint8_t*>& messages,
                   int32_t limit = Vyx_StreamAssembler::kReadLimit);
// Reads one datagram from the connection's socket into its receive buffer and
// returns the message it carries (TakeDatagramMessage), the sender in
// `sender`. Null, with the datagram dropped, when it is empty, short or
// broken, when the read fails, or when there is no memory for it. Call with
// the connection's receive mutex held.
uint8_t* ReceiveDatagramMessage(Vyx_Connection& connection, Vyx_Address& sender);

// ---------------------------------------------------------------------------
// Events

enum EventKind : int32_t {
    SessionCreated = 0,
    ConnectionAccepted = 1,
    ConnectFinished = 2,
    DataReceived = 3,
    SendFinished = 4,
    SocketOpened = 5,
    ConnectionClosed = 6,
    AcceptedConnectionClosed = 7,
    SessionClosed = 8,
    ConnectRequest = 9,
    SendRequest = 10,
    CloseRequest = 11,
};

struct Vyx_Event;
class Vyx_Session;
// Returns false only to keep the message of a DataReceived event, which it
// must then free with FreeMessage.
using EventHandler = bool (*)(Vyx_Event* event);

struct Vyx_Event {
    Vyx_Event() = default;
    // The message fields follow from the message block (or are 0, -1, null, 0
    // without one).
    Vyx_Event(int32_t kind, Vyx_Session* session, EventHandler handler, int32_t key, Vyx_Connection* connection,
              const Vyx_Address& address, uint8_t* message, uint8_t flag);
    // Forgets the message (freed, or kept by a handler).
    void ClearMessage();

    EventHandler handler = nullptr;
    uint8_t* message = nullptr;  // the whole message, header included
    int32_t totalLength = 0;
    int32_t kind = -1;
    Vyx_Session* session = nullptr;
    int32_t key = -1;
    // The record concerned; a record destroyed while the event waits in the
    // queue is cleared from it. Look connections up by key to use them.
    Vyx_Connection* connection = nullptr;
    Vyx_Address address;
    int32_t messageKind = -1;
    uint8_t* payload = nullptr;  // message + 8
    int32_t payloadLength = 0;   // 0 <= payloadLength <= kMaxMessageLength - 8
    // Failure for ConnectionAccepted, ConnectFinished and SendFinished.
    uint8_t flag = 0;
};

using EventList = std::vector<Vyx_Event>;

// Calls the event's handler. A DataReceived message is freed after the
// handler returns true, or when there is no handler; a handler that returns
// false keeps it. Either way the event's message fields are cleared, so the
// message is never freed twice. Returns the handler's result (true without one).
bool DispatchEvent(Vyx_Event* event);
// DispatchEvent on every event, in order, without removing them.
void DispatchEventList(EventList& events);
// Frees the messages the events still hold, then empties the list.
void ClearEventList(EventList& events);

// ---------------------------------------------------------------------------
// Event dispatcher

// A first-in first-out list of events in one vector, taken from the front
// by index. A whole list changes hands by swapping storage, which is reused
// from batch to batch instead of being allocated per event.
class Vyx_EventFifo {
public:
    bool empty() const { return head_ == items_.size(); }
    Vyx_Event& front() { return items_[head_]; }
    Vyx_Event* begin() { return items_.data() + head_; }
    Vyx_Event* end() { return items_.data() + items_.size(); }
    void push_back(Vyx_Event&& event) { items_.push_back(std::move(event)); }
    // The front event is left moved-from; the list forgets it.
    void pop_front();
    void clear() {
        items_.clear();
        head_ = 0;
    }
    void swap(Vyx_EventFifo& other) {
        items_.swap(other.items_);
        std::swap(head_, other.head_);
    }
    // Appends every event of `events` and empties it: into an empty list
    // by swapping the two vectors' storage.
    void append(EventList& events);

private:
    EventList items_;
    std::size_t head_ = 0;
};

class Vyx_EventDispatcher {
public:
    enum Mode : int32_t { Polled = 0, OneDispatchThread = 1, ThreadPerEvent = 2 };

    Vyx_EventDispatcher() = default;
    // Stops the dispatch thread, lets the thread manager end its threads and
    // frees the messages of events still queued.
    ~Vyx_EventDispatcher();
    Vyx_EventDispatcher(const Vyx_EventDispatcher&) = delete;
    Vyx_EventDispatcher& operator=(const Vyx_EventDispatcher&) = delete;

    // False for a null handler or when a lock or the dispatch thread cannot be
    // made. Without dispatchThread the caller polls (ProcessEvents); with it,
    // one thread dispatches (limit 0) or one thread per event runs, at most
    // `limit` at a time.
    bool Init(EventHandler handler, bool dispatchThread, int32_t limit, int32_t priority, uint32_t periodMs);
    // Queues a copy; false while stopping, or when the posting thread is null
    // or asked to stop. The caller frees the message of an event not posted.
    bool Post(const Vyx_Event& event, PAL::Thread* postingThread);
    // Posts every event in order; the messages of those not posted are freed.
    void PostAll(EventList& events, PAL::Thread* postingThread);
    // Queues a copy without the posting checks (a closing session).
    void Queue(const Vyx_Event& event);
    // What the queue can still take within its bounds.
    struct Room {
        std::size_t events;
        std::size_t bytes;  // of messages
    };
    Room GetRoom() const;
    // Events and message bytes the queue may hold (kMaxQueuedEvents and
    // kMaxQueuedBytes unless set).
    void SetQueueLimits(std::size_t events, std::size_t bytes);
    // A datagram dropped because the queue was full.
    void CountDroppedDatagram() { ++droppedDatagrams_; }
    uint64_t GetDroppedDatagrams() const { return droppedDatagrams_; }
    // Queued events that name a connection record about to be destroyed
    // forget it (their connection becomes null).
    void ForgetConnection(const Vyx_Connection* connection);
    // Dispatches queued events one at a time until minMs have passed; with an
    // empty queue it returns once maxMs have passed. With minMs 0 at most one
    // event is dispatched. `remaining` gets the events left after the last one.
    // Returns at once after a handler that ended the dispatcher (Finish).
    void ProcessEvents(uint32_t minMs, uint32_t maxMs, int32_t& count, int32_t& remaining);
    // Ends the dispatch thread (and asks every thread of the manager to stop).
    void Stop();
    // Stop, then dispatches and drops every queued event; nothing is
    // dispatched after it.
    void Finish();

    PAL::ThreadManager& GetThreadManager() { return threads_; }
    int32_t GetMode() const { return mode_; }
    std::size_t GetQueuedCount();

private:
    friend struct DispatcherThreads;
    // Takes the front event; false when nothing waits. The polling caller
    // takes what is queued in one go into ready_, then one event a call.
    bool PopFront(Vyx_Event& event, int32_t* remaining);
    // Under the queue mutex.
    void PushBack(Vyx_Event&& event);
    void CountPosted(uint64_t events, uint64_t bytes);
    bool PopLocked(Vyx_Event& event);
    // Counts one event taken from either list.
    void CountTaken(const Vyx_Event& event);
    // Adds the events taken from ready_ since the last time to the taken
    // counts (under the ready mutex).
    void PublishTaken();
    // Events posted and not yet taken (under the ready mutex).
    uint64_t WaitingLocked() const;
    static constexpr uint64_t kTakenBatch = 256;

    PAL::ThreadManager threads_;
    // Events posted and the message bytes they hold, written under the queue
    // mutex; those taken, by the side that takes them. What waits (in
    // queue_ and ready_) is the difference; the two pairs lie apart so that
    // the threads do not share their cache lines.
    std::atomic<uint64_t> postedEvents_{0};
    std::atomic<uint64_t> postedBytes_{0};
    Vyx_EventFifo queue_;
    // Taken from queue_ by ProcessEvents and dispatched from here, under the
    // ready mutex (which only it and ForgetConnection take).
    Vyx_EventFifo ready_;
    std::atomic<uint64_t> takenEvents_{0};
    std::atomic<uint64_t> takenBytes_{0};
    // Taken from ready_ and not yet in the counts above (ready mutex).
    uint64_t readyTakenEvents_ = 0;
    uint64_t readyTakenBytes_ = 0;
    PAL::MutexHandle readyMutex_ = nullptr;
    Core::Stopwatch stopwatch_;
    int32_t mode_ = Polled;
    std::atomic<uint8_t> stopping_{0};
    PAL::MutexHandle queueMutex_ = nullptr;
    PAL::MutexHandle exitMutex_ = nullptr;
    PAL::ConditionHandle exitCondition_ = nullptr;
    std::atomic<uint8_t> dispatchExited_{0};
    PAL::Thread* dispatchThread_ = nullptr;
    EventHandler handler_ = nullptr;
    int32_t running_ = 0;
    int32_t limit_ = 0;
    uint32_t period_ = 0;
    std::atomic<uint8_t> finished_{0};
    std::atomic<std::size_t> maxEvents_{kMaxQueuedEvents};
    std::atomic<std::size_t> maxBytes_{kMaxQueuedBytes};
    std::atomic<uint64_t> droppedDatagrams_{0};
};

// ---------------------------------------------------------------------------
// Discovery broadcast

// The running announcement of a session: the packet (one framed message) sent
// from the broadcast connection to its peer address every interval.
class Vyx_Broadcast_Data : public Core::Object {
public:
    ~Vyx_Broadcast_Data() override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Vyx_Broadcast_Data)); }

    Vyx_Connection* connection = nullptr;  // key 0, not owned; holds a use while the thread runs
    PAL::MutexHandle mutex = nullptr;      // guards the packet
    uint8_t* packet = nullptr;             // kind, total length, payload
    int32_t packetCapacity = 0;
    uint32_t interval = 0;
    Vyx_Session* session = nullptr;  // whose exit handshake the thread signals
    std::atomic<uint8_t> exited{0};
};

// The broadcast destination for a local IPv4 address a.b.c.d: mode 1
// a.b.c.255, mode 2 a.b.255.255, mode 3 a.255.255.255, any other
// 255.255.255.255; the port as given (htons, no range check).
Vyx_Address MakeBroadcastDestination(const Vyx_Address& local, int32_t mode, int32_t port);

// ---------------------------------------------------------------------------
// Sessions

class Vyx_Session : public Core::Object {
public:
    Vyx_Session();
    // Closes the session and frees what is left.
    ~Vyx_Session() override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Vyx_Session)); }

    // Finds the local host, starts the dispatcher and the network thread and
    // dispatches SessionCreated at once. The priority is the threads'
    // scheduling priority; selectTimeoutMs bounds each wait on the sockets.
    bool Create(const std::string& name, const std::string& password, bool passwordProtected, EventHandler handler,
                int32_t priority, bool dispatchThread, int32_t dispatchLimit, uint32_t dispatchPeriodMs,
                uint32_t selectTimeoutMs);

    // A new connection under `key`, bound to `address`; null when the key is
    // open (and not closing) or the socket cannot be made. Dispatches
    // SocketOpened at once.
    Vyx_Connection* OpenSocket(int32_t key, int32_t type, const Vyx_Address& address, uint32_t serviceFlags,
                               uint32_t options);
    // A listening stream on key 2 (served for receiving, non-blocking).
    bool Listen(const Vyx_Address& address, int32_t backlog);
    bool ListenOnKey(int32_t key, int32_t backlog);
    // The discovery datagram socket on key 1, bound to any address at `port`.
    bool OpenDatagramSocket(int32_t port);
    // Blocking connect at once, or with OptNonBlocking a request that ends in
    // ConnectFinished (false while one for the key is queued).
    bool Connect(int32_t key, const Vyx_Address& address);
    // Sends one message of `size` payload bytes (0 <= size <= kMaxMessageLength - 8):
    // queued (ServiceQueueSends), on a connected stream (the address must be
    // its peer), through a listening key to the accepted connection of that
    // peer, or as a datagram to the address. `sentOut` gets the whole length.
    // A blocking connection waits for room at most its sendTimeoutMs in all; a
    // non-blocking stream never waits: its socket takes what it can and the
    // network thread sends the rest. A stream send that fails part-way closes
    // the connection: its peer could never find the next message boundary.
    // So does a send that would leave more than kMaxUnsentBytes waiting.
    bool Send(int32_t key, int32_t kind, const void* data, int32_t size, const Vyx_Address& address,
              int32_t* sentOut = nullptr);
    // Waits (at most timeoutMs, looked at after every read; not at all with
    // OptNonBlocking) on a connection the network thread does not serve, and
    // appends a DataReceived event for every complete message read. A message
    // that has arrived only in part when the wait ends is kept for the next call.
    // False when nothing complete came: time-out, the peer closed, a read
    // failed, or a length word was out of range (the last three also close
    // the connection).
    bool WaitForData(int32_t key, EventList& events, uint32_t timeoutMs = kDefaultWaitForDataMs);

    bool SetConnectionServiceFlags(int32_t key, uint32_t flags);
    bool GetConnectionLocalAddress(int32_t key, Vyx_Address& out);
    bool GetConnectionPeerAddress(int32_t key, Vyx_Address& out);

    // Asks the network thread to close the connection; with `wait`, returns
    // once it is closed (after its last use is released). False when no such
    // connection is open.
    bool CloseSocket(int32_t key, bool wait);
    bool CloseAcceptedConnection(int32_t key, const Vyx_Address& peer, bool wait);
    // The accepted connection (not closing) with the key and that peer; call
    // with the session lock held.
    Vyx_Connection* FindAcceptedConnection(int32_t key, const Vyx_Address& address);
    bool StopListening(bool wait);
    bool CloseDatagramSocket(bool wait);

    // The dispatcher's ProcessEvents (nothing once the session is closed).
    void ProcessEvents(uint32_t minMs, uint32_t maxMs, int32_t& count, int32_t& remaining);
    // Datagrams the network thread dropped because the event queue was full.
    uint64_t GetDroppedDatagrams() const { return dispatcher_.GetDroppedDatagrams(); }

    // Starts announcing `data` (size <= kMaxDatagramLength - 8) every
    // intervalMs to the destination of `mode`, the first at once.
    bool StartBroadcast(int32_t port, int32_t mode, uint32_t intervalMs, int32_t kind, const void* data, int32_t size,
                        int32_t priority);
    // Replaces the payload of the running announcement (the kind is kept).
    bool SetBroadcastData(const void* data, int32_t size);

    // Stops the threads, closes every connection (ConnectionClosed or
    // AcceptedConnectionClosed each) once its last use has ended (waits on its
    // socket end at once), dispatches what is queued, then SessionClosed.
    // False when the session is not open.
    bool Close();

    const std::string& GetLocalIPString() const { return localIP_; }
    const std::string& GetLocalHostName() const { return localHostName_; }
    const Vyx_Address& GetLocalAddress() const { return localAddress_; }
    bool IsPasswordProtected() const { return passwordProtected_; }
    const std::string& GetPassword() const { return password_; }
    const std::string& GetSessionName() const { return name_; }
    int32_t GetSessionId() const { return sessionId_; }
    bool IsOpen() const { return open_; }
    // Deletes the session, or, while it is inside ProcessEvents, has the
    // outermost ProcessEvents delete it on its way out.
    static void Delete(Vyx_Session* session);
    bool IsListening() const { return listening_; }
    Vyx_EventDispatcher& GetDispatcher() { return dispatcher_; }

private:
    friend struct NetworkThread;
    friend void BroadcastThreadMain(PAL::Thread* thread);

    // A request for the network thread: the event record, the connection it
    // targets (close requests, queued sends), the waiting caller's done flag,
    // how much of a queued message has gone out, and the record whose
    // queuedBytes count it.
    struct Request {
        Vyx_Event event;
        Vyx_Connection* target = nullptr;
        std::atomic<uint8_t>* done = nullptr;
        int32_t sent = 0;
        Vyx_Connection* charged = nullptr;
    };

    void ResolveLocalHost();
    // Lookups; call with the session lock held.
    Vyx_Connection* FindConnection(int32_t key);
    bool IsListed(const Vyx_Connection* connection) const;
    // Finds the open connection of the key and adds a use; null when none.
    Vyx_Connection* UseConnection(int32_t key);
    void ReleaseConnection(Vyx_Connection* connection);
    // Under the write lock: a record's mutexes, and its destruction (socket
    // closed, mutexes destroyed, queued events forget it).
    bool CreateConnectionMutexes(Vyx_Connection& connection);
    void DestroyConnection(Vyx_Connection* connection);
    bool QueueSend(Vyx_Connection& connection, int32_t kind, const void* data, int32_t size,
                   const Vyx_Address& address);
    bool SendFramed(Vyx_Connection& target, int32_t kind, const void* data, int32_t size, const Vyx_Address* to,
                    int32_t* sentOut);
    bool WaitForStream(Vyx_Connection& connection, EventList& events, double deadline);
    bool WaitForDatagram(Vyx_Connection& connection, EventList& events, double deadline);
    bool WaitForAccepted(Vyx_Connection& listener, EventList& events, double deadline);
    // Under the write lock: marks the record closing and queues its close
    // request; false when it is closing already or carries the broadcast.
    bool QueueCloseLocked(Vyx_Connection* connection, std::atomic<uint8_t>* done);
    // Under the write lock, queues the close of the record `find` names; with
    // `wait`, returns once the network thread has closed it.
    bool QueueClose(const std::function<Vyx_Connection*()>& find, bool wait);
    // Queues the close of one record (still listed), optionally waiting.
    bool RequestClose(Vyx_Connection* connection, bool wait);
    void WaitDone(std::atomic<uint8_t>& done);
    void MarkDone(std::atomic<uint8_t>* done);
    // Under the write lock: a finished queued send lets go of its charge.
    void Uncharge(Request& request);
    // Under the write lock: the events that report a record's close (a failed
    // send first when bytes it had taken for sending were lost).
    void AddClosedEvents(const Vyx_Connection& connection, EventList& events);
    void StopBroadcast();
    void StopNetworkThread();
    void CloseAllConnections();
    void DestroyLocks();

    Vyx_EventDispatcher dispatcher_;
    PAL::ThreadManager* threads_ = nullptr;
    std::atomic<bool> open_{false};
    // Twice the ProcessEvents calls under way, plus 1 once a deletion was
    // asked meanwhile: one word, so exactly one side deletes.
    std::atomic<uint32_t> dispatchState_{0};
    // A request list may hold something (set under the write lock): the
    // network thread then takes the lock for writing to serve them.
    std::atomic<bool> requestsWaiting_{false};
    bool passwordProtected_ = false;
    bool listening_ = false;
    std::string localHostName_;
    std::string localIP_;
    Vyx_Address localAddress_;
    int32_t sessionId_ = 0;
    std::string name_;
    std::string password_;
    std::list<Vyx_Connection*> connections_;
    std::list<Vyx_Connection*> accepted_;
    std::list<Request> closeRequests_;
    std::list<Request> connectRequests_;
    std::list<Request> sendRequests_;
    PAL::Thread* networkThread_ = nullptr;
    PAL::Thread* broadcastThread_ = nullptr;
    Vyx_Broadcast_Data* broadcast_ = nullptr;
    PAL::ReadWriteLockHandle lock_ = nullptr;
    PAL::MutexHandle exitMutex_ = nullptr;
    PAL::ConditionHandle exitCondition_ = nullptr;
    std::atomic<uint8_t> networkExited_{0};
    // Callers waiting for a close request wait here for their done flag.
    PAL::MutexHandle doneMutex_ = nullptr;
    PAL::ConditionHandle doneCondition_ = nullptr;
    uint32_t selectTimeout_ = 1;
    EventHandler handler_ = nullptr;
};

// The body of a session's network thread (user data: the session).
void NetworkThreadMain(PAL::Thread* thread);
// The body of a discovery broadcast thread (user data: its Vyx_Broadcast_Data).
void BroadcastThreadMain(PAL::Thread* thread);

// ---------------------------------------------------------------------------
// Manager

class Vyx_Network_Manager : public Core::Object {
public:
    Vyx_Network_Manager() = default;
    // Destroys every session.
    ~Vyx_Network_Manager() override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Vyx_Network_Manager)); }

    // False when already started. The host's sockets need no start-up.
    bool Startup();
    // A new session, made and opened (Vyx_Session::Create), or null.
    Vyx_Session* CreateSession(const std::string& name, const std::string& password, bool passwordProtected,
                               EventHandler handler, int32_t priority, bool dispatchThread, int32_t dispatchLimit,
                               uint32_t dispatchPeriodMs, uint32_t selectTimeoutMs);
    // False for a session not in the list, or one whose Close fails (it stays).
    bool DestroySession(Vyx_Session* session);
    void DestroyAllSessions();
    const std::list<Vyx_Session*>& GetSessions() const { return sessions_; }

private:
    bool started_ = false;
    std::list<Vyx_Session*> sessions_;
};

}  // namespace Network
