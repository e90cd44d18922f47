// Event records, the dispatch rule and the event dispatcher: polled by the
// caller, or run by one dispatch thread, or by one thread per event.
#include <new>

#include "Network_Engine.h"

namespace Network {

// ---------------------------------------------------------------------------
// Events

Vyx_Event::Vyx_Event(int32_t eventKind, Vyx_Session* eventSession, EventHandler eventHandler, int32_t eventKey,
                     Vyx_Connection* eventConnection, const Vyx_Address& eventAddress, uint8_t* eventMessage,
                     uint8_t eventFlag)
    : handler(eventHandler),
      message(eventMessage),
      kind(eventKind),
      session(eventSession),
      key(eventKey),
      connection(eventConnection),
      address(eventAddress),
      flag(eventFlag) {
    if (!message) return;
    messageKind = ReadInt32(message);
    totalLength = ReadInt32(message + 4);
    payload = message + kMessageHeaderLength;
    payloadLength = totalLength - kMessageHeaderLength;
}

void Vyx_Event::ClearMessage() {
    message = nullptr;
    totalLength = 0;
    messageKind = -1;
    payload = nullptr;
    payloadLength = 0;
}

bool DispatchEvent(Vyx_Event* event) {
    if (event->kind != DataReceived) return event->handler ? event->handler(event) : true;
    bool kept = event->handler && !event->handler(event);
    if (!kept) FreeMessage(event->message);
    // A kept message now belongs to the handler: the event lets go of it too.
    event->ClearMessage();
    return !kept;
}

void DispatchEventList(EventList& events) {
    for (Vyx_Event& event : events) DispatchEvent(&event);
}

void ClearEventList(EventList& events) {
    for (Vyx_Event& event : events) FreeMessage(event.message);
    events.clear();
}

// ---------------------------------------------------------------------------
// Dispatch threads

namespace {

// One event handed to a thread of its own (the per-event mode).
struct Vyx_EventJob {
    Vyx_Event event;
    EventHandler handler;
    Vyx_EventDispatcher* dispatcher;
};

}  // namespace

struct DispatcherThreads {
    // Signals the dispatcher's exit handshake; the last touch of the dispatcher.
    static void SignalExit(Vyx_EventDispatcher& d) {
        if (!d.threads_.LockMutex(d.exitMutex_)) return;
        d.dispatchExited_ = 1;
        d.threads_.SignalCondition(d.exitCondition_, true);
        d.threads_.UnlockMutex(d.exitMutex_);
    }

    // What a dispatch thread did with the queue while it held its mutex.
    enum class Took { Nothing, HandedOn, Dispatch };

    // The loop of both threaded modes: `take` looks at the queue under its
    // mutex; an event it takes is dispatched here with the queue unlocked.
    // With nothing to do the thread sleeps for the period.
    static void Serve(PAL::Thread* thread, Took (*take)(Vyx_EventDispatcher&, Vyx_Event&)) {
        auto& d = *static_cast<Vyx_EventDispatcher*>(thread->userData);
        for (;;) {
            if (!d.threads_.LockMutex(d.queueMutex_)) continue;
            if (!PAL::ThreadManager::ShouldRun(thread)) {
                d.threads_.UnlockMutex(d.queueMutex_);
                break;
            }
            Vyx_Event event;
            Took took = take(d, event);
            d.threads_.UnlockMutex(d.queueMutex_);
            if (took == Took::Dispatch)
                d.handler_(&event);
            else if (took == Took::Nothing)
                PAL::ThreadManager::Sleep(d.period_, thread);
        }
        SignalExit(d);
    }

    // One dispatch thread: it dispatches every event itself.
    static void DispatchMain(PAL::Thread* thread) {
        Serve(thread, [](Vyx_EventDispatcher& d, Vyx_Event& event) {
            return d.PopLocked(event) ? Took::Dispatch : Took::Nothing;
        });
    }

    // One thread per event, at most `limit` at a time.
    static void PerEventMain(PAL::Thread* thread) {
        Serve(thread, [](Vyx_EventDispatcher& d, Vyx_Event&) {
            return !d.queue_.empty() && d.running_ < d.limit_ && StartJob(d) ? Took::HandedOn : Took::Nothing;
        });
    }

    // Under the queue mutex: hands the front event to a new thread. When no
    // thread can be made the event stays queued.
    static bool StartJob(Vyx_EventDispatcher& d) {
        auto* job = new (std::nothrow) Vyx_EventJob{d.queue_.front(), d.handler_, &d};
        if (!job) return false;
        ++d.running_;
        if (!d.threads_.CreateThread(&JobMain, &JobFinish, job, 0, true)) {
            --d.running_;
            delete job;
            return false;
        }
        Vyx_Event handedOn;
        d.PopLocked(handedOn);
        return true;
    }

    static void JobMain(PAL::Thread* thread) {
        auto* job = static_cast<Vyx_EventJob*>(thread->userData);
        job->handler(&job->event);
    }

    // The dispatcher waits for its jobs when it stops, so it is still there.
    static void JobFinish(PAL::Thread* thread) {
        auto* job = static_cast<Vyx_EventJob*>(thread->userData);
        Vyx_EventDispatcher& d = *job->dispatcher;
        if (d.threads_.LockMutex(d.queueMutex_)) {
            --d.running_;
            d.threads_.UnlockMutex(d.queueMutex_);
        }
        delete job;
    }
};

// ---------------------------------------------------------------------------
// Dispatcher

Vyx_EventDispatcher::~Vyx_EventDispatcher() {
    Stop();
    for (auto* list : {&ready_, &queue_}) {
        for (Vyx_Event& event : *list) FreeMessage(event.message);
        list->clear();
    }
}

void Vyx_EventFifo::pop_front() {
    if (++head_ == items_.size()) {
        clear();
    } else if (head_ >= 64 && head_ * 2 >= items_.size()) {
        // A list that never empties drops its taken front now and then.
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void Vyx_EventFifo::append(EventList& events) {
    if (empty()) {
        clear();
        items_.swap(events);
    } else {
        items_.insert(items_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    }
    events.clear();
}

void Vyx_EventDispatcher::CountPosted(uint64_t events, uint64_t bytes) {
    postedEvents_ += events;
    postedBytes_ += bytes;
}

void Vyx_EventDispatcher::PushBack(Vyx_Event&& event) {
    auto bytes = static_cast<uint64_t>(event.totalLength);
    queue_.push_back(std::move(event));
    CountPosted(1, bytes);
}

void Vyx_EventDispatcher::CountTaken(const Vyx_Event& event) {
    takenEvents_ += 1;
    takenBytes_ += static_cast<uint64_t>(event.totalLength);
}

Vyx_EventDispatcher::Room Vyx_EventDispatcher::GetRoom() const {
    // Taken first: a count taken later can only be larger, never past posted.
    uint64_t takenEvents = takenEvents_, takenBytes = takenBytes_;
    uint64_t events = postedEvents_ - takenEvents, bytes = postedBytes_ - takenBytes;
    std::size_t maxEvents = maxEvents_, maxBytes = maxBytes_;
    return Room{events < maxEvents ? static_cast<std::size_t>(maxEvents - events) : 0,
                bytes < maxBytes ? static_cast<std::size_t>(maxBytes - bytes) : 0};
}

void Vyx_EventDispatcher::SetQueueLimits(std::size_t events, std::size_t bytes) {
    maxEvents_ = events;
    maxBytes_ = bytes;
}

bool Vyx_EventDispatcher::Init(EventHandler handler, bool dispatchThread, int32_t limit, int32_t priority,
                               uint32_t periodMs) {
    if (!handler) return false;
    queueMutex_ = threads_.CreateMutex(0);
    exitMutex_ = threads_.CreateMutex(0);
    exitCondition_ = threads_.CreateCondition();
    readyMutex_ = threads_.CreateMutex(0);
    if (!queueMutex_ || !exitMutex_ || !exitCondition_ || !readyMutex_) return false;
    handler_ = handler;
    period_ = periodMs;
    if (!dispatchThread) {
        mode_ = Polled;
        return true;
    }
    limit_ = limit;
    mode_ = limit == 0 ? OneDispatchThread : ThreadPerEvent;
    dispatchExited_ = 0;
    dispatchThread_ =
        threads_.CreateThread(limit == 0 ? &DispatcherThreads::DispatchMain : &DispatcherThreads::PerEventMain, nullptr,
                              this, priority, false);
    return dispatchThread_ != nullptr;
}

bool Vyx_EventDispatcher::Post(const Vyx_Event& event, PAL::Thread* postingThread) {
    auto refused = [&] { return stopping_ || !postingThread || !PAL::ThreadManager::ShouldRun(postingThread); };
    if (!queueMutex_ || refused()) return false;
    if (!threads_.LockMutex(queueMutex_)) return false;
    bool posted = !refused();
    if (posted) PushBack(Vyx_Event(event));
    threads_.UnlockMutex(queueMutex_);
    return posted;
}

void Vyx_EventDispatcher::PostAll(EventList& events, PAL::Thread* postingThread) {
    if (events.empty()) return;
    bool locked = queueMutex_ && threads_.LockMutex(queueMutex_);
    if (locked && !stopping_ && postingThread && PAL::ThreadManager::ShouldRun(postingThread)) {
        uint64_t bytes = 0;
        for (const Vyx_Event& event : events) bytes += static_cast<uint64_t>(event.totalLength);
        auto count = static_cast<uint64_t>(events.size());
        queue_.append(events);
        CountPosted(count, bytes);
    } else {
        ClearEventList(events);
    }
    if (locked) threads_.UnlockMutex(queueMutex_);
}

void Vyx_EventDispatcher::Queue(const Vyx_Event& event) {
    if (stopping_ || !threads_.LockMutex(queueMutex_)) return;
    PushBack(Vyx_Event(event));
    threads_.UnlockMutex(queueMutex_);
}

void Vyx_EventDispatcher::ForgetConnection(const Vyx_Connection* connection) {
    for (auto [list, mutex] : {std::pair{&queue_, queueMutex_}, std::pair{&ready_, readyMutex_}}) {
        if (!threads_.LockMutex(mutex)) continue;
        for (Vyx_Event& event : *list)
            if (event.connection == connection) event.connection = nullptr;
        threads_.UnlockMutex(mutex);
    }
}

bool Vyx_EventDispatcher::PopLocked(Vyx_Event& event) {
    if (queue_.empty()) return false;
    event = std::move(queue_.front());
    queue_.pop_front();
    CountTaken(event);
    return true;
}

bool Vyx_EventDispatcher::PopFront(Vyx_Event& event, int32_t* remaining) {
    // Nothing waiting is seen without a lock: an event posted meanwhile
    // waits for the next call.
    if (postedEvents_ == takenEvents_ || !threads_.LockMutex(readyMutex_)) return false;
    if (ready_.empty() && threads_.LockMutex(queueMutex_)) {
        ready_.swap(queue_);
        threads_.UnlockMutex(queueMutex_);
    }
    bool got = !ready_.empty();
    if (got) {
        event = std::move(ready_.front());
        ready_.pop_front();
        // The counts the network thread reads are brought up to date once a
        // batch rather than once an event: until then it sees the queue a
        // little fuller than it is, never emptier.
        readyTakenEvents_ += 1;
        readyTakenBytes_ += static_cast<uint64_t>(event.totalLength);
        if (ready_.empty() || readyTakenEvents_ >= kTakenBatch) PublishTaken();
        if (remaining) *remaining = static_cast<int32_t>(WaitingLocked());
    }
    threads_.UnlockMutex(readyMutex_);
    return got;
}

uint64_t Vyx_EventDispatcher::WaitingLocked() const {
    // Taken first: a count taken later can only be larger, never past posted.
    uint64_t taken = takenEvents_ + readyTakenEvents_;
    return postedEvents_ - taken;
}

void Vyx_EventDispatcher::PublishTaken() {
    takenEvents_ += readyTakenEvents_;
    takenBytes_ += readyTakenBytes_;
    readyTakenEvents_ = 0;
    readyTakenBytes_ = 0;
}

void Vyx_EventDispatcher::ProcessEvents(uint32_t minMs, uint32_t maxMs, int32_t& count, int32_t& remaining) {
    count = 0;
    remaining = 0;
    // ProcessEvents(0, 0), the common case, reads no clock at all.
    const bool timed = minMs > 0 || maxMs > 0;
    auto elapsed = [&] { return stopwatch_.GetElapsedMilliseconds(); };
    Core::Stopwatch pacing;
    if (timed) {
        stopwatch_.Reset();
        stopwatch_.Start();
        pacing.Start();
    }
    double oversleep = 0.0;
    // A handler may close the session: nothing is dispatched after that.
    while (!finished_) {
        Vyx_Event event;
        if (PopFront(event, &remaining)) {
            handler_(&event);
            ++count;
        } else {
            if (maxMs == 0 || elapsed() >= maxMs) return;
            if (pacing.GetElapsedMilliseconds() > oversleep) {
                pacing.Reset();
                pacing.Start();
                PAL::ThreadManager::Sleep(period_, nullptr);
                oversleep = pacing.GetElapsedMilliseconds() - period_;
                pacing.Reset();
                pacing.Start();
            } else {
                PAL::ThreadManager::Sleep(0, nullptr);
            }
        }
        if (minMs == 0 || elapsed() >= minMs) return;
    }
}

void Vyx_EventDispatcher::Stop() {
    if (stopping_ || !dispatchThread_) return;
    threads_.LockMutex(queueMutex_);
    stopping_ = 1;
    threads_.LockMutex(exitMutex_);
    threads_.StopAllThreads(false);
    threads_.UnlockMutex(queueMutex_);
    while (!dispatchExited_) threads_.WaitCondition(exitCondition_, exitMutex_);
    threads_.UnlockMutex(exitMutex_);
    dispatchThread_ = nullptr;
    // Jobs still running finish with the dispatcher alive.
    for (;;) {
        threads_.LockMutex(queueMutex_);
        int32_t running = running_;
        threads_.UnlockMutex(queueMutex_);
        if (running <= 0) break;
        PAL::ThreadManager::Sleep(1, nullptr);
    }
}

void Vyx_EventDispatcher::Finish() {
    Stop();
    finished_ = 1;
    Vyx_Event event;
    while (PopFront(event, nullptr)) {
        if (handler_)
            handler_(&event);
        else
            FreeMessage(event.message);
    }
}

std::size_t Vyx_EventDispatcher::GetQueuedCount() {
    if (!readyMutex_ || !threads_.LockMutex(readyMutex_)) return 0;
    uint64_t waiting = WaitingLocked();
    threads_.UnlockMutex(readyMutex_);
    return static_cast<std::size_t>(waiting);
}

}  // namespace Network
