#pragma once
// The engine's threads and synchronisation objects: detached POSIX threads
// with five priority levels, a stop request that workers poll (ShouldRun) or
// that cuts their sleep short (Sleep), and the mutexes, read-write locks and
// condition variables a manager owns and destroys with itself.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

namespace PAL {

class ThreadManager;
struct Thread;

using ThreadFunction = void (*)(Thread* thread);
using MutexHandle = pthread_mutex_t*;
using ReadWriteLockHandle = pthread_rwlock_t*;
using ConditionHandle = pthread_cond_t*;

// One record per thread; the thread frees it when it ends.
struct Thread {
    pthread_t handle{};
    pthread_attr_t attributes{};
    ThreadFunction run = nullptr;
    ThreadFunction finish = nullptr;
    void* userData = nullptr;
    std::atomic<ThreadManager*> owner{nullptr};
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> status{0};  // -1 once ShouldRun or Sleep saw a stop request
    // Sleep waits on `wake`; a stop request and the loss of the owner
    // signal it under `wakeMutex`, so a sleeping thread takes no CPU until
    // its time is up or it must stop.
    std::mutex wakeMutex;
    std::condition_variable wake;
};

class ThreadManager {
public:
    enum PriorityLevel { kLowest = 0, kLow = 1, kNormal = 2, kHigh = 3, kHighest = 4 };
    static constexpr int32_t kWaitLimit = 500;  // 1 ms sleeps the destructor waits at most

    ThreadManager();
    // Stops every thread and waits up to 500 ms; threads still running then
    // are handed to the fallback manager. Destroys every lock it made.
    ~ThreadManager();
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    // The process-wide managers: the main one (holds the memory mutex) and the
    // fallback one (owns threads that outlived their manager).
    static ThreadManager& GetMain();
    static ThreadManager* GetFallback();

    // The scheduling priority of a level (0 lowest .. 4 highest), from the
    // range of the default policy, computed once by the first manager.
    static int32_t GetPriority(int level);

    // A detached thread running run(thread), then finish(thread); null on failure.
    Thread* CreateThread(ThreadFunction run, ThreadFunction finish, void* userData, int32_t priority,
                         bool inheritScheduling);
    // True while no stop was requested and the thread has an owner; otherwise
    // sets the status to -1.
    static bool ShouldRun(Thread* thread);
    // Sleeps `milliseconds`; with a thread, a stop request (or the loss of
    // the owner) cuts the sleep short (false, status -1). Without a thread
    // or with 0 ms, the system sleep and true.
    static bool Sleep(uint32_t milliseconds, Thread* thread);
    // Requests a stop (and optionally drops the thread to the lowest
    // priority). Only threads still listed by this manager are touched.
    void StopThread(Thread* thread, bool lowerPriority);
    void StopAllThreads(bool lowerPriority);
    // Number of threads this manager holds.
    std::size_t GetThreadCount();

    MutexHandle CreateMutex(int type);
    void DestroyMutex(MutexHandle mutex);
    bool LockMutex(MutexHandle mutex);
    bool UnlockMutex(MutexHandle mutex);

    ReadWriteLockHandle CreateReadWriteLock();
    void DestroyReadWriteLock(ReadWriteLockHandle lock);
    bool ReadLock(ReadWriteLockHandle lock);
    bool WriteLock(ReadWriteLockHandle lock);
    bool TryWriteLock(ReadWriteLockHandle lock);
    bool UnlockReadWrite(ReadWriteLockHandle lock);

    ConditionHandle CreateCondition();
    void DestroyCondition(ConditionHandle condition);
    bool SignalCondition(ConditionHandle condition, bool all);
    bool WaitCondition(ConditionHandle condition, MutexHandle mutex);

    // Counts of the objects a manager holds (for tests).
    std::size_t GetMutexCount() const { return mutexes_.size(); }
    std::size_t GetReadWriteLockCount() const { return readWriteLocks_.size(); }
    std::size_t GetConditionCount() const { return conditions_.size(); }

private:
    friend struct ThreadEntry;
    bool IsListed(Thread* thread) const;  // under own mutex

    pthread_t creator_;
    std::list<Thread*> threads_;
    std::list<pthread_mutex_t> mutexes_;
    std::list<pthread_rwlock_t> readWriteLocks_;
    std::list<pthread_cond_t> conditions_;
    MutexHandle ownMutex_ = nullptr;
    bool shuttingDown_ = false;
    int32_t waitLimit_ = kWaitLimit;
};

}  // namespace PAL
