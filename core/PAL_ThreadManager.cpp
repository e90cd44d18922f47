#include "PAL_ThreadManager.h"

#include <sched.h>

#include <chrono>
#include <mutex>

#include "PAL_System.h"

namespace PAL {

namespace {

// Guards every owner change and a thread's release of its own record, so a
// thread that ends while its manager hands it to the fallback manager always
// finds its current owner. Taken before any manager's own mutex; never
// destroyed.
pthread_mutex_t g_handover = PTHREAD_MUTEX_INITIALIZER;
std::atomic<ThreadManager*> g_fallback{nullptr};

int32_t g_priorities[5];
std::once_flag g_prioritiesOnce;

void ComputePriorities() {
    int32_t min = sched_get_priority_min(SCHED_OTHER);
    int32_t max = sched_get_priority_max(SCHED_OTHER);
    int32_t mid = (min + max) / 2;
    g_priorities[0] = min;
    g_priorities[1] = min + (mid - min) / 2;
    g_priorities[2] = mid;
    g_priorities[3] = mid + (max - mid) / 2;
    g_priorities[4] = max;
}

// True once the thread must stop: a stop was requested or no manager owns it.
bool MustStop(const Thread* thread) { return thread->stopRequested.load() || !thread->owner.load(); }

// Wakes the thread's Sleep after a change MustStop reads. The signal is
// given under the sleep's mutex, so a sleeper that has just checked and is
// about to wait cannot miss it.
void WakeSleeper(Thread* thread) {
    std::lock_guard<std::mutex> lock(thread->wakeMutex);
    thread->wake.notify_all();
}

// Sets the stop flag and wakes the thread's sleep; `lower` drops the thread
// to the lowest priority.
void RequestStop(Thread* thread, bool lower) {
    thread->stopRequested = true;
    WakeSleeper(thread);
    if (!lower) return;
    sched_param param{};
    param.sched_priority = ThreadManager::GetPriority(ThreadManager::kLowest);
    pthread_setschedparam(thread->handle, SCHED_OTHER, &param);
}

// Destroys a lock or condition, held or waited on as it may be.
void DestroyOne(pthread_mutex_t* mutex) {
    if (pthread_mutex_trylock(mutex) == 0) pthread_mutex_unlock(mutex);
    pthread_mutex_destroy(mutex);
}
void DestroyOne(pthread_rwlock_t* lock) {
    if (pthread_rwlock_trywrlock(lock) == 0) pthread_rwlock_unlock(lock);
    pthread_rwlock_destroy(lock);
}
void DestroyOne(pthread_cond_t* condition) {
    pthread_cond_broadcast(condition);
    pthread_cond_destroy(condition);
}

template <class T>
void DestroyEvery(std::list<T>& list, void (*destroy)(T*)) {
    for (T& item : list) destroy(&item);
    list.clear();
}

// Destroys the list element at `handle` and removes it; a handle not in the
// list is left alone.
template <class T>
void DestroyListed(std::list<T>& list, T* handle, void (*destroy)(T*)) {
    if (!handle) return;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (&*it != handle) continue;
        destroy(handle);
        list.erase(it);
        return;
    }
}

struct HandoverLock {
    HandoverLock() { pthread_mutex_lock(&g_handover); }
    ~HandoverLock() { pthread_mutex_unlock(&g_handover); }
    HandoverLock(const HandoverLock&) = delete;
    HandoverLock& operator=(const HandoverLock&) = delete;
};

// The main manager first, then the fallback; destroyed in reverse order.
struct Managers {
    ThreadManager main;
    ThreadManager fallback;
    Managers() { g_fallback = &fallback; }
};

Managers& Statics() {
    static Managers managers;
    return managers;
}

// Both managers exist before the engine entry runs.
const bool s_managersMade = (Statics(), true);

}  // namespace

struct ThreadEntry {
    static void* Main(void* argument) {
        auto* thread = static_cast<Thread*>(argument);
        {
            // The creator stores the handle and unlocks before the thread runs on.
            HandoverLock handover;
            if (ThreadManager* owner = thread->owner.load()) {
                if (owner->LockMutex(owner->ownMutex_)) owner->UnlockMutex(owner->ownMutex_);
            }
        }
        if (thread->run) thread->run(thread);
        if (thread->finish) thread->finish(thread);

        HandoverLock handover;
        ThreadManager* owner = thread->owner.load();
        if (!owner) {
            delete thread;  // outlived every manager
        } else if (owner->LockMutex(owner->ownMutex_)) {
            owner->threads_.remove(thread);
            owner->UnlockMutex(owner->ownMutex_);
            delete thread;
        }
        return nullptr;
    }
};

ThreadManager::ThreadManager() : creator_(pthread_self()) {
    std::call_once(g_prioritiesOnce, &ComputePriorities);
    ownMutex_ = CreateMutex(0);
}

ThreadManager::~ThreadManager() {
    {
        HandoverLock handover;
        if (g_fallback.load() == this) g_fallback = nullptr;
    }
    shuttingDown_ = true;
    StopAllThreads(false);

    DestroyEvery(mutexes_, &DestroyOne);
    ownMutex_ = nullptr;
    DestroyEvery(readWriteLocks_, &DestroyOne);
    DestroyEvery(conditions_, &DestroyOne);
    threads_.clear();
}

ThreadManager& ThreadManager::GetMain() { return Statics().main; }

ThreadManager* ThreadManager::GetFallback() {
    Statics();
    return g_fallback.load();
}

int32_t ThreadManager::GetPriority(int level) {
    std::call_once(g_prioritiesOnce, &ComputePriorities);
    if (level < kLowest) level = kLowest;
    if (level > kHighest) level = kHighest;
    return g_priorities[level];
}

Thread* ThreadManager::CreateThread(ThreadFunction run, ThreadFunction finish, void* userData, int32_t priority,
                                    bool inheritScheduling) {
    auto* thread = new Thread();
    if (pthread_attr_init(&thread->attributes) != 0) {
        delete thread;
        return nullptr;
    }
    sched_param param{};
    param.sched_priority = priority;
    if (pthread_attr_setdetachstate(&thread->attributes, PTHREAD_CREATE_DETACHED) != 0 ||
        pthread_attr_setschedparam(&thread->attributes, &param) != 0 ||
        pthread_attr_setinheritsched(&thread->attributes,
                                     inheritScheduling ? PTHREAD_INHERIT_SCHED : PTHREAD_EXPLICIT_SCHED) != 0) {
        pthread_attr_destroy(&thread->attributes);
        delete thread;
        return nullptr;
    }
    thread->userData = userData;
    thread->run = run;
    thread->finish = finish;
    thread->owner = this;

    if (!LockMutex(ownMutex_)) {
        pthread_attr_destroy(&thread->attributes);
        delete thread;
        return nullptr;
    }
    threads_.push_back(thread);
    if (pthread_create(&thread->handle, &thread->attributes, &ThreadEntry::Main, thread) != 0) {
        threads_.pop_back();
        pthread_attr_destroy(&thread->attributes);
        delete thread;
        UnlockMutex(ownMutex_);
        return nullptr;
    }
    pthread_attr_destroy(&thread->attributes);
    UnlockMutex(ownMutex_);
    return thread;
}

bool ThreadManager::ShouldRun(Thread* thread) {
    if (!thread) return false;
    if (!MustStop(thread)) return true;
    thread->status = -1;
    return false;
}

bool ThreadManager::Sleep(uint32_t milliseconds, Thread* thread) {
    if (!thread || milliseconds == 0) {
        SleepMilliseconds(milliseconds);
        return true;
    }
    // One wait to the end of the sleep: an idle worker costs no wake-ups.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(thread->wakeMutex);
    if (!thread->wake.wait_until(lock, end, [thread] { return MustStop(thread); })) return true;
    thread->status = -1;
    return false;
}

bool ThreadManager::IsListed(Thread* thread) const {
    for (Thread* t : threads_)
        if (t == thread) return true;
    return false;
}

void ThreadManager::StopThread(Thread* thread, bool lowerPriority) {
    if (!thread || !LockMutex(ownMutex_)) return;
    // A record no longer listed may be freed already.
    if (IsListed(thread)) RequestStop(thread, lowerPriority);
    UnlockMutex(ownMutex_);
}

void ThreadManager::StopAllThreads(bool lowerPriority) {
    if (LockMutex(ownMutex_)) {
        for (Thread* thread : threads_) RequestStop(thread, lowerPriority);
        UnlockMutex(ownMutex_);
    }
    if (!shuttingDown_) return;

    for (int32_t i = 0; i < waitLimit_ && GetThreadCount() != 0; ++i) SleepMilliseconds(1);

    // Threads that are still running go to the fallback manager (or, when
    // this is the fallback or it is gone, to no manager at all).
    HandoverLock handover;
    if (!LockMutex(ownMutex_)) return;
    if (!threads_.empty()) {
        ThreadManager* fallback = g_fallback.load();
        if (fallback == this) fallback = nullptr;
        if (fallback && !fallback->LockMutex(fallback->ownMutex_)) fallback = nullptr;
        for (Thread* thread : threads_) {
            thread->owner = fallback;
            if (fallback) {
                fallback->threads_.push_back(thread);
            } else {
                WakeSleeper(thread);
            }
        }
        if (fallback) fallback->UnlockMutex(fallback->ownMutex_);
        threads_.clear();
    }
    UnlockMutex(ownMutex_);
}

std::size_t ThreadManager::GetThreadCount() {
    if (!LockMutex(ownMutex_)) return 0;
    std::size_t n = threads_.size();
    UnlockMutex(ownMutex_);
    return n;
}

MutexHandle ThreadManager::CreateMutex(int type) {
    mutexes_.emplace_back();
    pthread_mutex_t* mutex = &mutexes_.back();
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) {
        mutexes_.pop_back();
        return nullptr;
    }
    if (pthread_mutexattr_settype(&attributes, type) != 0 || pthread_mutex_init(mutex, &attributes) != 0) {
        pthread_mutexattr_destroy(&attributes);
        mutexes_.pop_back();
        return nullptr;
    }
    if (pthread_mutexattr_destroy(&attributes) != 0) {
        DestroyMutex(mutex);
        return nullptr;
    }
    return mutex;
}

void ThreadManager::DestroyMutex(MutexHandle mutex) { DestroyListed(mutexes_, mutex, &DestroyOne); }

bool ThreadManager::LockMutex(MutexHandle mutex) { return mutex && pthread_mutex_lock(mutex) == 0; }

bool ThreadManager::UnlockMutex(MutexHandle mutex) { return mutex && pthread_mutex_unlock(mutex) == 0; }

ReadWriteLockHandle ThreadManager::CreateReadWriteLock() {
    readWriteLocks_.emplace_back();
    if (pthread_rwlock_init(&readWriteLocks_.back(), nullptr) != 0) {
        readWriteLocks_.pop_back();  // never destroy a lock that was not made
        return nullptr;
    }
    return &readWriteLocks_.back();
}

void ThreadManager::DestroyReadWriteLock(ReadWriteLockHandle lock) {
    DestroyListed(readWriteLocks_, lock, &DestroyOne);
}

bool ThreadManager::ReadLock(ReadWriteLockHandle lock) { return lock && pthread_rwlock_rdlock(lock) == 0; }

bool ThreadManager::WriteLock(ReadWriteLockHandle lock) { return lock && pthread_rwlock_wrlock(lock) == 0; }

bool ThreadManager::TryWriteLock(ReadWriteLockHandle lock) { return lock && pthread_rwlock_trywrlock(lock) == 0; }

bool ThreadManager::UnlockReadWrite(ReadWriteLockHandle lock) { return lock && pthread_rwlock_unlock(lock) == 0; }

ConditionHandle ThreadManager::CreateCondition() {
    conditions_.emplace_back();
    if (pthread_cond_init(&conditions_.back(), nullptr) != 0) {
        conditions_.pop_back();
        return nullptr;
    }
    return &conditions_.back();
}

void ThreadManager::DestroyCondition(ConditionHandle condition) { DestroyListed(conditions_, condition, &DestroyOne); }

bool ThreadManager::SignalCondition(ConditionHandle condition, bool all) {
    if (!condition) return false;
    return (all ? pthread_cond_broadcast(condition) : pthread_cond_signal(condition)) == 0;
}

bool ThreadManager::WaitCondition(ConditionHandle condition, MutexHandle mutex) {
    return condition && mutex && pthread_cond_wait(condition, mutex) == 0;
}

}  // namespace PAL
