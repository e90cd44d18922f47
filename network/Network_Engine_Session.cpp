// The network manager and the caller's side of a session: creating it,
// opening, connecting and closing connections, sending, and the blocking
// receive.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "Core_Clock.h"
#include "Network_Engine.h"

namespace Network {

namespace {

std::atomic<int32_t> g_nextSessionId{0};

// Datagrams one WaitForData takes at most once one message has arrived.
constexpr int32_t kMaxDatagramsPerWait = 256;
// Payloads up to this size are sent from one copy with their header.
constexpr int32_t kCopiedPayload = 2048;

double Now() { return Core::GetTimeMilliseconds(); }

// Waits until the socket is readable (or failed), at most until `deadline`.
bool WaitReadable(PAL::SocketHandle socket, double deadline) {
    for (;;) {
        double left = deadline - Now();
        auto ms = left > 0 ? static_cast<int32_t>(std::ceil(left)) : 0;
        if (PAL::WaitSocket(socket, PAL::kSocketReadable, ms) != 0) return true;
        if (ms == 0) return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Manager

Vyx_Network_Manager::~Vyx_Network_Manager() { DestroyAllSessions(); }

bool Vyx_Network_Manager::Startup() {
    if (started_) return false;
    started_ = true;
    return true;
}

Vyx_Session* Vyx_Network_Manager::CreateSession(const std::string& name, const std::string& password,
                                                bool passwordProtected, EventHandler handler, int32_t priority,
                                                bool dispatchThread, int32_t dispatchLimit, uint32_t dispatchPeriodMs,
                                                uint32_t selectTimeoutMs) {
    Vyx_Session* session = nullptr;
    try {
        session = new (CORE_HERE) Vyx_Session();
        sessions_.push_back(session);
    } catch (const std::bad_alloc&) {
        delete session;
        return nullptr;
    }
    if (!session->Create(name, password, passwordProtected, handler, priority, dispatchThread, dispatchLimit,
                         dispatchPeriodMs, selectTimeoutMs)) {
        sessions_.pop_back();
        delete session;
        return nullptr;
    }
    return session;
}

bool Vyx_Network_Manager::DestroySession(Vyx_Session* session) {
    auto it = std::find(sessions_.begin(), sessions_.end(), session);
    if (!session || it == sessions_.end()) return false;
    if (!session->Close()) return false;
    sessions_.erase(it);
    Vyx_Session::Delete(session);
    return true;
}

void Vyx_Network_Manager::DestroyAllSessions() {
    std::list<Vyx_Session*> sessions;
    sessions.swap(sessions_);  // a handler may destroy sessions meanwhile
    for (Vyx_Session* session : sessions) {
        session->Close();
        Vyx_Session::Delete(session);
    }
}

// ---------------------------------------------------------------------------
// Session: creation and lookups

Vyx_Session::Vyx_Session() : sessionId_(g_nextSessionId++) {}

void Vyx_Session::Delete(Vyx_Session* session) {
    if (session && session->dispatchState_.fetch_or(1) < 2) delete session;
}

bool Vyx_Session::Create(const std::string& name, const std::string& password, bool passwordProtected,
                         EventHandler handler, int32_t priority, bool dispatchThread, int32_t dispatchLimit,
                         uint32_t dispatchPeriodMs, uint32_t selectTimeoutMs) {
    if (open_ || threads_) return false;
    ResolveLocalHost();
    threads_ = &dispatcher_.GetThreadManager();
    if (!dispatcher_.Init(&DispatchEvent, dispatchThread, dispatchLimit, priority, dispatchPeriodMs)) {
        threads_ = nullptr;
        return false;
    }
    // Everything the network thread reads is in place before it starts.
    handler_ = handler;
    name_ = name;
    password_ = password;
    selectTimeout_ = selectTimeoutMs;
    passwordProtected_ = passwordProtected;
    lock_ = threads_->CreateReadWriteLock();
    exitMutex_ = threads_->CreateMutex(0);
    exitCondition_ = threads_->CreateCondition();
    doneMutex_ = threads_->CreateMutex(0);
    doneCondition_ = threads_->CreateCondition();
    networkExited_ = 0;
    if (lock_ && exitMutex_ && exitCondition_ && doneMutex_ && doneCondition_)
        networkThread_ = threads_->CreateThread(&NetworkThreadMain, nullptr, this, priority, false);
    if (!networkThread_) {
        DestroyLocks();
        threads_ = nullptr;
        return false;
    }
    open_ = true;
    Vyx_Event created(SessionCreated, this, handler_, -1, nullptr, Vyx_Address(), nullptr, 0);
    DispatchEvent(&created);
    return true;
}

void Vyx_Session::ResolveLocalHost() {
    PAL::LocalHost host = PAL::GetLocalHost();
    localHostName_ = host.name;
    localAddress_ = Vyx_Address();
    localAddress_.socketAddress.address = host.address;
    localAddress_.UpdateHostString();
    localIP_ = localAddress_.host;
}

Vyx_Connection* Vyx_Session::FindConnection(int32_t key) {
    for (Vyx_Connection* c : connections_)
        if (c->key == key && !c->closing) return c;
    return nullptr;
}

Vyx_Connection* Vyx_Session::FindAcceptedConnection(int32_t key, const Vyx_Address& address) {
    for (Vyx_Connection* c : accepted_)
        if (c->key == key && !c->closing && c->peerAddress.Equals(address)) return c;
    return nullptr;
}

bool Vyx_Session::IsListed(const Vyx_Connection* connection) const {
    // Compares pointers only: the record may be gone.
    return std::find(connections_.begin(), connections_.end(), connection) != connections_.end() ||
           std::find(accepted_.begin(), accepted_.end(), connection) != accepted_.end();
}

Vyx_Connection* Vyx_Session::UseConnection(int32_t key) {
    if (!threads_ || !threads_->ReadLock(lock_)) return nullptr;
    Vyx_Connection* c = FindConnection(key);
    if (c) c->AddUse();
    threads_->UnlockReadWrite(lock_);
    return c;
}

void Vyx_Session::ReleaseConnection(Vyx_Connection* connection) { connection->ReleaseUse(); }

bool Vyx_Session::CreateConnectionMutexes(Vyx_Connection& connection) {
    connection.threads = threads_;
    connection.receiveMutex = threads_->CreateMutex(0);
    connection.sendMutex = threads_->CreateMutex(0);
    return connection.receiveMutex && connection.sendMutex;
}

void Vyx_Session::DestroyConnection(Vyx_Connection* connection) {
    dispatcher_.ForgetConnection(connection);
    for (Request& r : sendRequests_) {
        if (r.target == connection) r.target = nullptr;
        if (r.charged == connection) r.charged = nullptr;
    }
    PAL::CloseSocket(connection->socket);
    connection->socket = PAL::kInvalidSocket;
    connection->type = -1;
    threads_->DestroyMutex(connection->receiveMutex);
    threads_->DestroyMutex(connection->sendMutex);
    delete connection;
}

// ---------------------------------------------------------------------------
// Session: opening and connecting

Vyx_Connection* Vyx_Session::OpenSocket(int32_t key, int32_t type, const Vyx_Address& address, uint32_t serviceFlags,
                                        uint32_t options) {
    if (!open_ || !threads_ || !threads_->WriteLock(lock_)) return nullptr;
    Vyx_Connection* c = nullptr;
    if (!FindConnection(key)) {
        c = new (std::nothrow) Vyx_Connection();
        bool ok = c && CreateConnectionMutexes(*c) && c->OpenAndBind(type, address, options);
        if (ok) {
            c->key = key;
            c->localAddress = address;  // GetConnectionLocalAddress reads the bound name
            c->serviceFlags = serviceFlags;
            c->options = options;
            ok = c->ApplyOptions(options);
        }
        if (ok) {
            try {
                connections_.push_back(c);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (!ok && c) {
            // Nobody has seen the half-made record: it goes at once, so its
            // key stays free.
            DestroyConnection(c);
            c = nullptr;
        }
    }
    threads_->UnlockReadWrite(lock_);
    if (!c) return nullptr;
    Vyx_Event opened(SocketOpened, this, handler_, key, nullptr, Vyx_Address(), nullptr, 0);
    DispatchEvent(&opened);
    return c;
}

bool Vyx_Session::Listen(const Vyx_Address& address, int32_t backlog) {
    if (listening_) return false;
    if (!OpenSocket(2, StreamConnection, address, ServiceReceive, OptNonBlocking)) return false;
    if (!ListenOnKey(2, backlog)) {
        CloseSocket(2, false);
        return false;
    }
    listening_ = true;
    return true;
}

bool Vyx_Session::ListenOnKey(int32_t key, int32_t backlog) {
    Vyx_Connection* c = UseConnection(key);
    if (!c) return false;
    bool ok = PAL::ListenSocket(c->socket, backlog);
    if (ok) c->listening = 1;
    ReleaseConnection(c);
    return ok;
}

bool Vyx_Session::OpenDatagramSocket(int32_t port) {
    return OpenSocket(1, DatagramConnection, Vyx_Address(nullptr, port), ServiceReceive,
                      OptBroadcast | OptReuseAddress | OptNonBlocking) != nullptr;
}

bool Vyx_Session::Connect(int32_t key, const Vyx_Address& address) {
    Vyx_Connection* c = UseConnection(key);
    if (!c) return false;
    bool ok = false;
    if (!(c->options & OptNonBlocking)) {
        ok = PAL::ConnectSocket(c->socket, address.socketAddress);
        if (ok && threads_->WriteLock(lock_)) {
            c->peerAddress = address;
            c->connected = 1;
            threads_->UnlockReadWrite(lock_);
        }
    } else if (threads_->WriteLock(lock_)) {
        bool queued = std::any_of(connectRequests_.begin(), connectRequests_.end(),
                                  [&](const Request& r) { return r.event.key == key; });
        if (!queued) {
            connectRequests_.push_back(
                Request{Vyx_Event(ConnectRequest, this, handler_, key, nullptr, address, nullptr, 0)});
            requestsWaiting_ = true;
            ok = true;
        }
        threads_->UnlockReadWrite(lock_);
    }
    ReleaseConnection(c);
    return ok;
}

// ---------------------------------------------------------------------------
// Session: sending

bool Vyx_Session::Send(int32_t key, int32_t kind, const void* data, int32_t size, const Vyx_Address& address,
                       int32_t* sentOut) {
    if (size < 0 || size > kMaxMessageLength - kMessageHeaderLength || (size > 0 && !data)) return false;
    Vyx_Connection* c = UseConnection(key);
    if (!c) return false;
    bool ok = false;
    if (c->serviceFlags & ServiceQueueSends) {
        ok = QueueSend(*c, kind, data, size, address);
    } else if (c->IsStream() && c->connected) {
        ok = address.Equals(c->peerAddress) && SendFramed(*c, kind, data, size, nullptr, sentOut);
    } else if (c->IsStream()) {
        // A listening connection: the accepted connection of that peer.
        Vyx_Connection* target = nullptr;
        if (threads_->ReadLock(lock_)) {
            target = FindAcceptedConnection(key, address);
            if (target) target->AddUse();
            threads_->UnlockReadWrite(lock_);
        }
        if (target) {
            ok = SendFramed(*target, kind, data, size, nullptr, sentOut);
            ReleaseConnection(target);
        }
    } else {
        ok = SendFramed(*c, kind, data, size, &address, sentOut);
    }
    ReleaseConnection(c);
    return ok;
}

// The message waits in the send requests, charged to the record whose socket
// will carry it: the key's own, or on a listening key the accepted connection
// of that peer. A record that would hold more than kMaxUnsentBytes of queued
// messages is closed instead (its queued sends then fail one by one).
bool Vyx_Session::QueueSend(Vyx_Connection& connection, int32_t kind, const void* data, int32_t size,
                            const Vyx_Address& address) {
    uint8_t* message = nullptr;
    try {
        message = NewMessage(kind, data, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!message) return false;
    if (!threads_->WriteLock(lock_)) {
        FreeMessage(message);
        return false;
    }
    Vyx_Connection* charged = connection.listening ? FindAcceptedConnection(connection.key, address) : &connection;
    auto total = static_cast<uint32_t>(size + kMessageHeaderLength);
    bool ok = !charged || FitsUnsentBound(charged->queuedBytes, total);
    if (ok) {
        try {
            sendRequests_.push_back(
                Request{Vyx_Event(SendRequest, this, handler_, connection.key, nullptr, address, message, 0), nullptr,
                        nullptr, 0, charged});
            if (charged) charged->queuedBytes += total;
            requestsWaiting_ = true;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    } else {
        QueueCloseLocked(charged, nullptr);
    }
    threads_->UnlockReadWrite(lock_);
    if (!ok) FreeMessage(message);
    return ok;
}

void Vyx_Session::Uncharge(Request& request) {
    if (request.charged) request.charged->queuedBytes -= static_cast<uint32_t>(request.event.totalLength);
    request.charged = nullptr;
}

// Sends the message's header and payload as one on the target's socket (to
// `to` for a datagram), under the target's send mutex so that messages never
// interleave; a long payload is never copied. A non-blocking stream keeps
// what its socket does not take.
bool Vyx_Session::SendFramed(Vyx_Connection& target, int32_t kind, const void* data, int32_t size,
                             const Vyx_Address* to, int32_t* sentOut) {
    if (!threads_->LockMutex(target.sendMutex)) return false;
    const bool keep = !to && (target.options & OptNonBlocking);
    // A short message is copied behind its header: one block costs the host
    // less to send than two gathered ones.
    uint8_t message[kMessageHeaderLength + kCopiedPayload];
    WriteMessageHeader(message, kind, size);
    const bool copied = size <= kCopiedPayload;
    if (copied && size > 0) std::memcpy(message + kMessageHeaderLength, data, size);
    const Vyx_SendParts bytes =
        copied ? Vyx_SendParts{message, kMessageHeaderLength + size}
               : Vyx_SendParts{message, kMessageHeaderLength, static_cast<const uint8_t*>(data), size};
    const int32_t total = bytes.Size();
    int32_t sent = 0;
    bool ok;
    if (to)
        ok = target.SendBytesTo(bytes, *to) == total;
    else if (keep)
        ok = target.SendOrKeep(bytes, sent);
    else
        ok = target.SendBytes(bytes, &sent) == total;
    threads_->UnlockMutex(target.sendMutex);
    if (ok && sentOut) *sentOut = total;
    if (!ok && keep) target.sendFailed = 1;
    if (!ok && (keep || sent > 0)) RequestClose(&target, false);
    return ok;
}

// ---------------------------------------------------------------------------
// Session: blocking receive

bool Vyx_Session::WaitForData(int32_t key, EventList& events, uint32_t timeoutMs) {
    Vyx_Connection* c = UseConnection(key);
    if (!c) return false;
    bool ok = false;
    if (!(c->serviceFlags & ServiceReceive)) {
        double deadline = Now() + ((c->options & OptNonBlocking) ? 0 : timeoutMs);
        if (c->IsDatagram())
            ok = WaitForDatagram(*c, events, deadline);
        else if (c->connected)
            ok = WaitForStream(*c, events, deadline);
        else
            ok = WaitForAccepted(*c, events, deadline);
    }
    ReleaseConnection(c);
    return ok;
}

// Reads with the connection's stream assembler until a message has come and
// the bytes held end at a message boundary, or the deadline has passed: a
// message cut by a read is completed with reads of just its missing bytes. A
// message still in part when the wait ends stays with the assembler for the
// next call. A peer that closed, a failed read or a bad length word leaves
// the stream unusable: the connection is closed.
bool Vyx_Session::WaitForStream(Vyx_Connection& connection, EventList& events, double deadline) {
    if (!threads_->LockMutex(connection.receiveMutex)) return false;
    bool any = false;
    bool ended = false;
    std::vector<uint8_t*> messages;
    try {
        for (;;) {
            int32_t missing = connection.assembler ? connection.assembler->GetMissingBytes() : 0;
            if (any && missing == 0) break;
            if (!WaitReadable(connection.socket, deadline)) break;
            ended = ReceiveStream(connection, messages, any ? missing : Vyx_StreamAssembler::kReadLimit);
            for (std::size_t i = 0; i < messages.size(); ++i) {
                try {
                    events.push_back(Vyx_Event(DataReceived, this, handler_, connection.key, &connection,
                                               connection.peerAddress, messages[i], 0));
                } catch (...) {
                    for (std::size_t j = i; j < messages.size(); ++j) FreeMessage(messages[j]);
                    throw;
                }
                any = true;
            }
            messages.clear();
            // The deadline is looked at after every read, whatever the
            // socket answered: a socket that stays readable cannot hold the
            // caller past it. The first read takes what is there even when
            // the deadline is now.
            if (ended || Now() >= deadline) break;
        }
    } catch (const std::bad_alloc&) {
        ended = true;
    }
    threads_->UnlockMutex(connection.receiveMutex);
    if (ended) RequestClose(&connection, false);
    return any;
}

bool Vyx_Session::WaitForDatagram(Vyx_Connection& connection, EventList& events, double deadline) {
    if (!threads_->LockMutex(connection.receiveMutex)) return false;
    bool any = false;
    for (int32_t taken = 0; taken < kMaxDatagramsPerWait; ++taken) {
        if (!WaitReadable(connection.socket, any ? 0.0 : deadline)) break;
        Vyx_Address sender;
        if (uint8_t* message = ReceiveDatagramMessage(connection, sender)) {
            events.push_back(Vyx_Event(DataReceived, this, handler_, connection.key, &connection, sender, message, 0));
            any = true;
        } else if (Now() > deadline && !any) {
            break;  // a run of empty or broken datagrams does not hold the caller past its time
        }
    }
    threads_->UnlockMutex(connection.receiveMutex);
    return any;
}

// Waits on every accepted connection of a listening key that the network
// thread does not serve, and reads those that have data.
bool Vyx_Session::WaitForAccepted(Vyx_Connection& listener, EventList& events, double deadline) {
    std::vector<Vyx_Connection*> peers;
    if (threads_->ReadLock(lock_)) {
        for (Vyx_Connection* c : accepted_) {
            if (c->key != listener.key || c->closing || (c->serviceFlags & ServiceReceive)) continue;
            c->AddUse();
            peers.push_back(c);
        }
        threads_->UnlockReadWrite(lock_);
    }
    std::vector<Vyx_Connection*> watched = peers;
    bool any = false;
    std::vector<PAL::SocketWait> waits;
    while (!any && !watched.empty()) {
        waits.assign(watched.size(), PAL::SocketWait{});
        for (std::size_t i = 0; i < watched.size(); ++i) {
            waits[i].socket = watched[i]->socket;
            waits[i].wanted = PAL::kSocketReadable;
        }
        double left = deadline - Now();
        if (PAL::WaitSockets(waits, left > 0 ? static_cast<int32_t>(std::ceil(left)) : 0) <= 0) {
            if (left <= 0) break;
            continue;
        }
        std::vector<Vyx_Connection*> still;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            bool read = waits[i].ready != 0 && WaitForStream(*watched[i], events, deadline);
            any = any || read;
            // A peer that was ready yet gave nothing has closed or failed.
            if (read || waits[i].ready == 0) still.push_back(watched[i]);
        }
        watched.swap(still);
    }
    for (Vyx_Connection* c : peers) ReleaseConnection(c);
    return any;
}

// ---------------------------------------------------------------------------
// Session: settings, addresses and closing

bool Vyx_Session::SetConnectionServiceFlags(int32_t key, uint32_t flags) {
    if (!threads_ || !threads_->ReadLock(lock_)) return false;
    Vyx_Connection* c = FindConnection(key);
    if (c) c->serviceFlags = flags;
    threads_->UnlockReadWrite(lock_);
    return c != nullptr;
}

bool Vyx_Session::GetConnectionLocalAddress(int32_t key, Vyx_Address& out) {
    if (!threads_ || !threads_->WriteLock(lock_)) return false;
    Vyx_Connection* c = FindConnection(key);
    if (c) out = c->RefreshLocalAddress();
    threads_->UnlockReadWrite(lock_);
    return c != nullptr;
}

bool Vyx_Session::GetConnectionPeerAddress(int32_t key, Vyx_Address& out) {
    if (!threads_ || !threads_->ReadLock(lock_)) return false;
    Vyx_Connection* c = FindConnection(key);
    if (c) out = c->peerAddress;
    threads_->UnlockReadWrite(lock_);
    return c != nullptr;
}

bool Vyx_Session::QueueCloseLocked(Vyx_Connection* connection, std::atomic<uint8_t>* done) {
    // The broadcast connection closes with its session only: the broadcast
    // thread sends on it without the session lock.
    if (connection->closing || (broadcast_ && broadcast_->connection == connection)) return false;
    connection->closing = 1;
    Vyx_Address address = connection->accepted ? connection->peerAddress : Vyx_Address();
    closeRequests_.push_back(Request{
        Vyx_Event(CloseRequest, this, nullptr, connection->key, nullptr, address, nullptr, connection->accepted),
        connection, done, 0});
    requestsWaiting_ = true;
    return true;
}

bool Vyx_Session::QueueClose(const std::function<Vyx_Connection*()>& find, bool wait) {
    if (!threads_ || !threads_->WriteLock(lock_)) return false;
    std::atomic<uint8_t> done{0};
    Vyx_Connection* c = find();
    bool queued = c && QueueCloseLocked(c, wait ? &done : nullptr);
    threads_->UnlockReadWrite(lock_);
    if (queued && wait) WaitDone(done);
    return queued;
}

bool Vyx_Session::RequestClose(Vyx_Connection* connection, bool wait) {
    return QueueClose([&] { return IsListed(connection) ? connection : nullptr; }, wait);
}

bool Vyx_Session::CloseSocket(int32_t key, bool wait) {
    return QueueClose([&] { return FindConnection(key); }, wait);
}

bool Vyx_Session::CloseAcceptedConnection(int32_t key, const Vyx_Address& peer, bool wait) {
    return QueueClose([&] { return FindAcceptedConnection(key, peer); }, wait);
}

void Vyx_Session::WaitDone(std::atomic<uint8_t>& done) {
    if (!threads_->LockMutex(doneMutex_)) return;
    while (!done) threads_->WaitCondition(doneCondition_, doneMutex_);
    threads_->UnlockMutex(doneMutex_);
}

void Vyx_Session::MarkDone(std::atomic<uint8_t>* done) {
    if (!done || !threads_->LockMutex(doneMutex_)) return;
    *done = 1;
    threads_->SignalCondition(doneCondition_, true);
    threads_->UnlockMutex(doneMutex_);
}

bool Vyx_Session::StopListening(bool wait) {
    if (!CloseSocket(2, wait)) return false;
    listening_ = false;
    return true;
}

bool Vyx_Session::CloseDatagramSocket(bool wait) { return CloseSocket(1, wait); }

// A handler may destroy the session: it is deleted on the way out of the
// outermost call, never under a call still running.
void Vyx_Session::ProcessEvents(uint32_t minMs, uint32_t maxMs, int32_t& count, int32_t& remaining) {
    dispatchState_ += 2;
    dispatcher_.ProcessEvents(minMs, maxMs, count, remaining);
    // The last call out of a session whose deletion was asked deletes it.
    if (dispatchState_.fetch_sub(2) == 3) delete this;
}

}  // namespace Network
