// The discovery broadcast: a thread of the session that resends one
// announcement datagram at a fixed interval until the session closes.
#include <cstring>
#include <new>

#include "Network_Engine.h"

namespace Network {

Vyx_Broadcast_Data::~Vyx_Broadcast_Data() { FreeMessage(packet); }

void BroadcastThreadMain(PAL::Thread* thread) {
    auto* data = static_cast<Vyx_Broadcast_Data*>(thread->userData);
    Vyx_Session& session = *data->session;
    PAL::ThreadManager& threads = *session.threads_;
    for (;;) {
        if (threads.LockMutex(data->mutex)) {
            if (!PAL::ThreadManager::ShouldRun(thread)) {
                threads.UnlockMutex(data->mutex);
                break;
            }
            const Vyx_Connection& c = *data->connection;
            if (c.socket != PAL::kInvalidSocket && data->packet) {
                // A failed send is not retried: the next one comes an interval later.
                PAL::SendSocket(c.socket, data->packet, static_cast<std::size_t>(ReadInt32(data->packet + 4)),
                                &c.peerAddress.socketAddress);
            }
            threads.UnlockMutex(data->mutex);
        }
        if (!PAL::ThreadManager::Sleep(data->interval, thread)) break;
    }
    // The last touch of the broadcast: Close waits for this, then frees it.
    threads.LockMutex(session.exitMutex_);
    data->exited = 1;
    threads.SignalCondition(session.exitCondition_, true);
    threads.UnlockMutex(session.exitMutex_);
}

bool Vyx_Session::StartBroadcast(int32_t port, int32_t mode, uint32_t intervalMs, int32_t kind, const void* data,
                                 int32_t size, int32_t priority) {
    // An announcement must fit one datagram, or it could never be sent.
    if (!open_ || broadcastThread_ || size < 0 || size > kMaxDatagramLength - kMessageHeaderLength ||
        (size > 0 && !data))
        return false;
    Vyx_Connection* c =
        OpenSocket(0, DatagramConnection, Vyx_Address(), 0, OptBroadcast | OptReuseAddress | OptNonBlocking);
    if (!c) return false;
    Vyx_Broadcast_Data* b = nullptr;
    try {
        b = new (CORE_HERE) Vyx_Broadcast_Data();
        b->packet = NewMessage(kind, data, size);
    } catch (const std::bad_alloc&) {
    }
    bool ready = b && b->packet && threads_->WriteLock(lock_);
    if (ready) {
        c->peerAddress = MakeBroadcastDestination(localAddress_, mode, port);
        b->mutex = threads_->CreateMutex(0);
        b->connection = c;
        b->packetCapacity = size + kMessageHeaderLength;
        b->interval = intervalMs;
        b->session = this;
        ready = b->mutex != nullptr;
        if (ready) {
            // The thread sends without the session lock; the use keeps the
            // socket's number reserved until the broadcast has stopped.
            c->AddUse();
            broadcast_ = b;
        }
        threads_->UnlockReadWrite(lock_);
    }
    if (ready) {
        broadcastThread_ = threads_->CreateThread(&BroadcastThreadMain, nullptr, b, priority, false);
        if (broadcastThread_) return true;
        b->exited = 1;
        StopBroadcast();
    } else {
        if (b && b->mutex && threads_->WriteLock(lock_)) {
            threads_->DestroyMutex(b->mutex);
            threads_->UnlockReadWrite(lock_);
        }
        delete b;
    }
    CloseSocket(0, false);
    return false;
}

bool Vyx_Session::SetBroadcastData(const void* data, int32_t size) {
    Vyx_Broadcast_Data* b = broadcast_;
    if (!b || size < 0 || size > kMaxDatagramLength - kMessageHeaderLength || (size > 0 && !data)) return false;
    if (!threads_->LockMutex(b->mutex)) return false;
    bool ok = true;
    int32_t total = size + kMessageHeaderLength;
    if (total > b->packetCapacity) {
        uint8_t* bigger = nullptr;
        try {
            bigger = NewMessage(ReadInt32(b->packet), data, size);
        } catch (const std::bad_alloc&) {
        }
        ok = bigger != nullptr;
        if (ok) {
            FreeMessage(b->packet);
            b->packet = bigger;
            b->packetCapacity = total;
        }
    } else {
        WriteMessageHeader(b->packet, ReadInt32(b->packet), size);
        if (size > 0) std::memcpy(b->packet + kMessageHeaderLength, data, size);
    }
    threads_->UnlockMutex(b->mutex);
    return ok;
}

// Asks the broadcast thread to stop and waits until it has, then frees the
// broadcast and releases its use of the connection (which closes with the
// others).
void Vyx_Session::StopBroadcast() {
    Vyx_Broadcast_Data* b = broadcast_;
    if (!b) return;
    if (broadcastThread_) threads_->StopThread(broadcastThread_, false);
    threads_->LockMutex(exitMutex_);
    while (!b->exited) threads_->WaitCondition(exitCondition_, exitMutex_);
    threads_->UnlockMutex(exitMutex_);
    broadcastThread_ = nullptr;
    if (threads_->WriteLock(lock_)) {
        b->connection->ReleaseUse();
        threads_->DestroyMutex(b->mutex);
        broadcast_ = nullptr;
        threads_->UnlockReadWrite(lock_);
    }
    delete b;
}

}  // namespace Network
