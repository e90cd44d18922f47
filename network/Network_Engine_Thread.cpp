// A session's network thread and the session's close.
//
// One pass of the thread: under the session's write lock it serves the close,
// connect and send requests and lists the sockets to watch; it releases the
// lock, posts the events made so far, waits on the sockets (at most the
// select time-out), then accepts, receives, completes connects and sends, and
// posts those events. Events are posted only with the session lock released.
//
// The event queue is bounded (kMaxQueuedEvents, kMaxQueuedBytes): while it is
// full the streams are not read (nor listeners accepted), so their peers
// wait, and datagrams are read and dropped.
#include <algorithm>

#include "Network_Engine.h"

namespace Network {

struct NetworkThread {
    // A socket the pass waits on: for reading, or for writing (a queued send
    // or a connect in progress).
    struct Watch {
        Vyx_Connection* connection;
        bool write;
    };

    Vyx_Session& s;
    PAL::Thread* thread;
    PAL::ThreadManager& threads;
    EventList events;
    // Close requests served this pass: their callers are told once the
    // closed events are queued.
    std::vector<std::atomic<uint8_t>*> finished;
    std::vector<Watch> watches;
    std::vector<PAL::SocketWait> waits;
    std::vector<uint8_t*> messages;
    // Message bytes of `events`.
    std::size_t eventBytes = 0;
    Core::Stopwatch idle;
    double oversleep = 0.0;

    NetworkThread(Vyx_Session& session, PAL::Thread* self) : s(session), thread(self), threads(*session.threads_) {}

    static void Main(PAL::Thread* thread) {
        auto* session = static_cast<Vyx_Session*>(thread->userData);
        {
            NetworkThread pass(*session, thread);
            pass.Run();
        }
        // The last touch of the session: Close waits for this.
        PAL::ThreadManager& threads = *session->threads_;
        threads.LockMutex(session->exitMutex_);
        session->networkExited_ = 1;
        threads.SignalCondition(session->exitCondition_, true);
        threads.UnlockMutex(session->exitMutex_);
    }

    void Run() {
        idle.Start();
        for (;;) {
            try {
                if (!Pass()) return;
            } catch (const std::bad_alloc&) {
                // Out of memory: what this pass made is lost; try again later.
                events.clear();
                eventBytes = 0;
                PAL::ThreadManager::Sleep(s.selectTimeout_ + 1, thread);
            }
        }
    }

    // False when the thread has been asked to stop. With no request waiting
    // the session lock is taken for reading only: callers are not held up.
    bool Pass() {
        watches.clear();
        const bool serve = s.requestsWaiting_;
        if (serve ? threads.WriteLock(s.lock_) : threads.ReadLock(s.lock_)) {
            if (!PAL::ThreadManager::ShouldRun(thread)) {
                threads.UnlockReadWrite(s.lock_);
                return false;
            }
            if (serve) {
                ServeCloseRequests();
                ServeConnectRequests();
                ServeSendRequests();
                s.requestsWaiting_ =
                    !s.closeRequests_.empty() || !s.connectRequests_.empty() || !s.sendRequests_.empty();
            }
            ListUnsent();
            ListReadable();
            threads.UnlockReadWrite(s.lock_);
        } else if (!PAL::ThreadManager::ShouldRun(thread)) {
            return false;
        }
        PostEvents();
        if (watches.empty()) {
            IdleWait();
            return true;
        }
        waits.assign(watches.size(), PAL::SocketWait{});
        for (std::size_t i = 0; i < watches.size(); ++i) {
            waits[i].socket = watches[i].connection->socket;
            waits[i].wanted = watches[i].write ? PAL::kSocketWritable : PAL::kSocketReadable;
        }
        if (PAL::WaitSockets(waits, static_cast<int32_t>(s.selectTimeout_)) <= 0) return true;
        for (std::size_t i = 0; i < watches.size(); ++i)
            if (!watches[i].write && waits[i].ready) Read(watches[i].connection);
        for (std::size_t i = 0; i < watches.size(); ++i)
            if (watches[i].write && waits[i].ready) Write(watches[i].connection, waits[i].ready);
        PostEvents();
        return true;
    }

    void PostEvents() {
        s.dispatcher_.PostAll(events, thread);
        eventBytes = 0;
        for (std::atomic<uint8_t>* done : finished) s.MarkDone(done);
        finished.clear();
    }

    void Add(int32_t kind, int32_t key, Vyx_Connection* connection, const Vyx_Address& address, uint8_t* message,
             uint8_t flag) {
        events.emplace_back(kind, &s, s.handler_, key, connection, address, message, flag);
        eventBytes += static_cast<std::size_t>(events.back().totalLength);
    }

    // What the queue can still take besides this pass's events.
    Vyx_EventDispatcher::Room Room() const {
        Vyx_EventDispatcher::Room room = s.dispatcher_.GetRoom();
        room.events = room.events > events.size() ? room.events - events.size() : 0;
        room.bytes = room.bytes > eventBytes ? room.bytes - eventBytes : 0;
        return room;
    }
    bool QueueFull() const {
        Vyx_EventDispatcher::Room room = Room();
        return room.events == 0 || room.bytes == 0;
    }

    void WatchSocket(Vyx_Connection* connection, bool write) {
        for (const Watch& w : watches)
            if (w.connection == connection && w.write == write) return;
        watches.push_back(Watch{connection, write});
    }

    // With nothing to watch: sleep about one time-out per pass, carrying
    // oversleep over to the next.
    void IdleWait() {
        if (idle.GetElapsedMilliseconds() > oversleep) {
            idle.Reset();
            idle.Start();
            PAL::ThreadManager::Sleep(s.selectTimeout_, thread);
            oversleep = idle.GetElapsedMilliseconds() - s.selectTimeout_;
            idle.Reset();
            idle.Start();
        } else {
            PAL::ThreadManager::Sleep(0, nullptr);
        }
    }

    // ---- Requests (session write lock held)

    // A closed connection's socket is shut down at once, which ends any wait
    // on it, but closed (and its number handed back to the host) only after
    // its last use: until then nobody can meet another socket under it.
    void ServeCloseRequests() {
        for (auto it = s.closeRequests_.begin(); it != s.closeRequests_.end();) {
            Vyx_Connection* c = it->target;
            if (!s.IsListed(c)) {
                finished.push_back(it->done);
                it = s.closeRequests_.erase(it);
                continue;
            }
            if (!c->shutDown && c->socket != PAL::kInvalidSocket) {
                PAL::ShutdownSocket(c->socket);
                c->shutDown = 1;
            }
            if (c->GetUseCount() > 0) {
                ++it;
                continue;
            }
            (c->accepted ? s.accepted_ : s.connections_).remove(c);
            s.AddClosedEvents(*c, events);
            s.DestroyConnection(c);
            finished.push_back(it->done);
            it = s.closeRequests_.erase(it);
        }
    }

    void ServeConnectRequests() {
        for (auto it = s.connectRequests_.begin(); it != s.connectRequests_.end();) {
            const Vyx_Event& request = it->event;
            Vyx_Connection* c = s.FindConnection(request.key);
            bool failed = !c;
            if (c && !c->connectPending) {
                c->connectPending = 1;
                bool started =
                    c->socket != PAL::kInvalidSocket && (PAL::ConnectSocket(c->socket, request.address.socketAddress) ||
                                                         PAL::LastSocketError() == PAL::SocketError::InProgress);
                if (!started) {
                    c->connectPending = 0;
                    failed = true;
                }
            }
            if (failed) {
                Add(ConnectFinished, request.key, nullptr, request.address, nullptr, 1);
                it = s.connectRequests_.erase(it);
                continue;
            }
            WatchSocket(c, true);
            ++it;
        }
    }

    // The connection a queued send goes out on: a datagram connection, a
    // connected stream whose peer is the address, or the accepted connection
    // of that peer on a listening key. A message already part-sent stays with
    // its connection.
    Vyx_Connection* SendTarget(Vyx_Session::Request& request, bool& waitForConnect) {
        if (request.sent > 0) return s.IsListed(request.target) && !request.target->closing ? request.target : nullptr;
        Vyx_Connection* c = s.FindConnection(request.event.key);
        if (!c) return nullptr;
        if (!c->IsStream()) return c;
        if (c->connected) return request.event.address.Equals(c->peerAddress) ? c : nullptr;
        if (c->connectPending) {
            waitForConnect = true;
            return nullptr;
        }
        Vyx_Connection* found = nullptr;  // the last match counts
        for (Vyx_Connection* a : s.accepted_)
            if (a->key == request.event.key && !a->closing && a->peerAddress.Equals(request.event.address)) found = a;
        return found;
    }

    void ServeSendRequests() {
        for (auto it = s.sendRequests_.begin(); it != s.sendRequests_.end();) {
            bool waitForConnect = false;
            Vyx_Connection* target = SendTarget(*it, waitForConnect);
            it->target = target;
            if (target) {
                WatchSocket(target, true);
            } else if (!waitForConnect) {
                s.Uncharge(*it);
                FreeMessage(it->event.message);
                Add(SendFinished, it->event.key, nullptr, it->event.address, nullptr, 1);
                it = s.sendRequests_.erase(it);
                continue;
            }
            ++it;
        }
    }

    // Non-blocking streams with bytes their sockets have not taken yet.
    void ListUnsent() {
        for (auto* list : {&s.connections_, &s.accepted_})
            for (Vyx_Connection* c : *list)
                if (c->unsentBytes > 0 && c->socket != PAL::kInvalidSocket && !c->shutDown) WatchSocket(c, true);
    }

    // Connected streams, listening streams and datagram sockets served for
    // receiving; streams only while the event queue has room. A stream that
    // is neither connected nor listening would report a hang-up on every wait.
    void ListReadable() {
        const bool full = QueueFull();
        for (auto* list : {&s.connections_, &s.accepted_}) {
            for (Vyx_Connection* c : *list) {
                if (!(c->serviceFlags & ServiceReceive) || c->socket == PAL::kInvalidSocket || c->shutDown) continue;
                if (full && c->IsStream()) continue;
                if (c->listening) {
                    if (c->acceptRest) {
                        c->acceptRest = 0;
                        continue;
                    }
                } else if (c->IsStream() && !c->connected) {
                    continue;
                }
                WatchSocket(c, false);
            }
        }
    }

    // ---- Sockets (session lock released)

    void Read(Vyx_Connection* c) {
        if (c->IsDatagram()) {
            ReceiveDatagram(c);
            return;
        }
        // A stream read takes no more than the queue holds, counting its
        // events as the shortest messages; the rest waits in the socket.
        Vyx_EventDispatcher::Room room = Room();
        if (room.events == 0 || room.bytes == 0) return;
        if (c->listening) {
            Accept(c);
            return;
        }
        std::size_t limit =
            std::min({room.bytes, room.events * kMessageHeaderLength, std::size_t{Vyx_StreamAssembler::kReadLimit}});
        messages.clear();
        bool ended = ReceiveStream(*c, messages, static_cast<int32_t>(limit));
        for (uint8_t* message : messages) Add(DataReceived, c->key, c, c->peerAddress, message, 0);
        if (ended) s.RequestClose(c, false);
    }

    void Accept(Vyx_Connection* listener) {
        PAL::SocketAddressV4 peer;
        PAL::SocketHandle socket = PAL::AcceptSocket(listener->socket, peer, (listener->options & OptNonBlocking) != 0);
        if (socket == PAL::kInvalidSocket) {
            PAL::SocketError error = PAL::LastSocketError();
            if (error == PAL::SocketError::WouldBlock || error == PAL::SocketError::Interrupted) return;
            // Out of descriptors the connection keeps waiting: rest a pass
            // rather than spin on it.
            if (error == PAL::SocketError::TooManyFiles) listener->acceptRest = 1;
            Add(ConnectionAccepted, listener->key, nullptr, Vyx_Address(), nullptr, 1);
            return;
        }
        Vyx_Address peerAddress;
        peerAddress.socketAddress = peer;
        peerAddress.UpdateHostString();
        auto* c = new (std::nothrow) Vyx_Connection();
        bool added = false;
        if (c && threads.WriteLock(s.lock_)) {
            c->socket = socket;
            c->type = listener->type;
            c->key = listener->key;
            c->serviceFlags = listener->serviceFlags.load();
            c->options = listener->options;
            c->localAddress = listener->localAddress;
            c->peerAddress = peerAddress;
            c->accepted = 1;
            c->connected = 1;
            added = s.CreateConnectionMutexes(*c);
            if (added) {
                try {
                    s.accepted_.push_back(c);
                } catch (const std::bad_alloc&) {
                    added = false;
                }
            }
            if (!added) s.DestroyConnection(c);
            threads.UnlockReadWrite(s.lock_);
        } else {
            delete c;
            PAL::CloseSocket(socket);
        }
        Add(ConnectionAccepted, listener->key, added ? c : nullptr, peerAddress, nullptr, added ? 0 : 1);
    }

    // One datagram is one message. Empty, short and broken datagrams are
    // dropped, and so are those the full queue cannot take (counted); no
    // receive result ever closes a datagram socket: anyone can send to a
    // discovery port.
    void ReceiveDatagram(Vyx_Connection* c) {
        if (!threads.LockMutex(c->receiveMutex)) return;
        Vyx_Address sender;
        uint8_t* message = ReceiveDatagramMessage(*c, sender);
        threads.UnlockMutex(c->receiveMutex);
        if (!message) return;
        Vyx_EventDispatcher::Room room = Room();
        if (room.events == 0 || room.bytes < static_cast<std::size_t>(ReadInt32(message + 4))) {
            FreeMessage(message);
            s.dispatcher_.CountDroppedDatagram();
            return;
        }
        Add(DataReceived, c->key, c, sender, message, 0);
    }

    void Write(Vyx_Connection* c, uint16_t ready) {
        if (c->connectPending) {
            FinishConnect(c, ready);
            return;
        }
        if (c->unsentBytes > 0) SendUnsent(c);
        SendQueued(c);
    }

    // The bytes a non-blocking stream kept; a socket that fails loses them
    // and the connection closes (reporting the failed send).
    void SendUnsent(Vyx_Connection* c) {
        if (c->FlushUnsent()) return;
        c->sendFailed = 1;
        s.RequestClose(c, false);
    }

    // A refused connect is writable too: its pending error decides.
    void FinishConnect(Vyx_Connection* c, uint16_t ready) {
        bool ok = PAL::TakeSocketError(c->socket) == PAL::SocketError::None && (ready & PAL::kSocketWritable);
        if (!threads.WriteLock(s.lock_)) return;
        auto& requests = s.connectRequests_;
        auto first = std::find_if(requests.begin(), requests.end(),
                                  [&](const Vyx_Session::Request& r) { return r.event.key == c->key; });
        c->connectPending = 0;
        if (ok) {
            if (first != requests.end()) {
                c->peerAddress = first->event.address;
                requests.erase(first);
            }
            c->connected = 1;
            Add(ConnectFinished, c->key, c, c->peerAddress, nullptr, 0);
        } else {
            c->connected = 0;
            Vyx_Address address = first != requests.end() ? first->event.address : c->peerAddress;
            requests.remove_if([&](const Vyx_Session::Request& r) { return r.event.key == c->key; });
            Add(ConnectFinished, c->key, nullptr, address, nullptr, 1);
        }
        threads.UnlockReadWrite(s.lock_);
    }

    // Sends what the socket takes of the first message queued for this
    // connection; the rest goes in later passes. The socket is written with
    // the session lock free, so callers queueing more never wait for it:
    // only this thread removes a request or frees its message, so the one
    // found stays while the lock is free.
    void SendQueued(Vyx_Connection* c) {
        auto& requests = s.sendRequests_;
        if (!threads.ReadLock(s.lock_)) return;
        auto it = std::find_if(requests.begin(), requests.end(),
                               [&](const Vyx_Session::Request& r) { return r.target == c; });
        const bool found = it != requests.end();
        threads.UnlockReadWrite(s.lock_);
        if (!found) return;
        Vyx_Session::Request& r = *it;
        const bool failed = !SendSome(c, r);
        if (!failed && r.sent < r.event.totalLength) return;
        if (!threads.WriteLock(s.lock_)) return;
        Add(SendFinished, r.event.key, nullptr, r.event.address, nullptr, failed ? 1 : 0);
        // Part of a message went out: the peer could never find the next boundary.
        if (failed && c->IsStream() && r.sent > 0) s.QueueCloseLocked(c, nullptr);
        s.Uncharge(r);
        std::list<Vyx_Session::Request> done;
        done.splice(done.begin(), requests, it);
        threads.UnlockReadWrite(s.lock_);
        FreeMessage(done.front().event.message);
    }

    // One send of what is left of the request's message (all of it as one
    // datagram); false when the socket failed.
    static bool SendSome(Vyx_Connection* c, Vyx_Session::Request& r) {
        const int32_t total = r.event.totalLength;
        if (r.sent == total) return true;
        const int64_t n = c->IsStream()
                              ? PAL::SendSocket(c->socket, r.event.message + r.sent, total - r.sent, nullptr)
                              : PAL::SendSocket(c->socket, r.event.message, total, &r.event.address.socketAddress);
        if (n > 0) {
            r.sent = c->IsStream() ? r.sent + static_cast<int32_t>(n) : total;
            return true;
        }
        PAL::SocketError error = PAL::LastSocketError();
        return error == PAL::SocketError::WouldBlock || error == PAL::SocketError::Interrupted ||
               error == PAL::SocketError::NoMemory;
    }
};

void NetworkThreadMain(PAL::Thread* thread) { NetworkThread::Main(thread); }

// ---------------------------------------------------------------------------
// Closing

bool Vyx_Session::Close() {
    if (!open_.exchange(false)) return false;
    StopBroadcast();
    StopNetworkThread();
    CloseAllConnections();
    dispatcher_.Finish();
    DestroyLocks();
    Vyx_Event closed(SessionClosed, this, handler_, -1, nullptr, Vyx_Address(), nullptr, 0);
    DispatchEvent(&closed);
    return true;
}

void Vyx_Session::StopNetworkThread() {
    if (!networkThread_) return;
    threads_->LockMutex(exitMutex_);
    threads_->StopThread(networkThread_, false);
    while (!networkExited_) threads_->WaitCondition(exitCondition_, exitMutex_);
    threads_->UnlockMutex(exitMutex_);
    networkThread_ = nullptr;
}

void Vyx_Session::AddClosedEvents(const Vyx_Connection& c, EventList& events) {
    if (c.sendFailed || c.unsentBytes > 0)
        events.emplace_back(SendFinished, this, handler_, c.key, nullptr, c.peerAddress, nullptr, 1);
    events.emplace_back(c.accepted ? AcceptedConnectionClosed : ConnectionClosed, this, handler_, c.key, nullptr,
                        c.peerAddress, nullptr, 0);
}

// Every connection closes, each with its closed event; requests still queued
// are dropped (their waiters released, their messages freed). All sockets are
// shut down first, which ends the waits of callers still using a record (a
// dispatch thread's handler, say); the records go once no use is left.
void Vyx_Session::CloseAllConnections() {
    for (;;) {
        if (!threads_->WriteLock(lock_)) return;
        bool inUse = false;
        for (auto* list : {&connections_, &accepted_}) {
            for (Vyx_Connection* c : *list) {
                c->closing = 1;
                if (!c->shutDown && c->socket != PAL::kInvalidSocket) {
                    PAL::ShutdownSocket(c->socket);
                    c->shutDown = 1;
                }
                inUse = inUse || c->GetUseCount() > 0;
            }
        }
        if (!inUse) break;
        threads_->UnlockReadWrite(lock_);
        PAL::ThreadManager::Sleep(1, nullptr);
    }
    EventList closed;
    for (auto* list : {&connections_, &accepted_}) {
        for (Vyx_Connection* c : *list) {
            AddClosedEvents(*c, closed);
            DestroyConnection(c);
        }
        list->clear();
    }
    for (const Vyx_Event& event : closed) dispatcher_.Queue(event);
    for (Request& r : closeRequests_) MarkDone(r.done);
    closeRequests_.clear();
    connectRequests_.clear();
    for (Request& r : sendRequests_) FreeMessage(r.event.message);
    sendRequests_.clear();
    threads_->UnlockReadWrite(lock_);
}

void Vyx_Session::DestroyLocks() {
    if (!threads_) return;
    threads_->DestroyReadWriteLock(lock_);
    threads_->DestroyMutex(exitMutex_);
    threads_->DestroyCondition(exitCondition_);
    threads_->DestroyMutex(doneMutex_);
    threads_->DestroyCondition(doneCondition_);
    lock_ = nullptr;
    exitMutex_ = nullptr;
    exitCondition_ = nullptr;
    doneMutex_ = nullptr;
    doneCondition_ = nullptr;
}

Vyx_Session::~Vyx_Session() {
    Close();
    for (Request& r : sendRequests_) FreeMessage(r.event.message);
}

}  // namespace Network
