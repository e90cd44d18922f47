/*
 * Tests the thread manager: how priority levels map onto the default scheduling policy, threads
 * that run and then free their records, stop requests that cut a sleep short, threads handed to
 * the fallback manager when they outlive their manager, null handles, read-write locks, mutex and
 * condition hand-offs, and the destructor. Each worker gets its state through `Thread::userData`
 * and records what it did in atomics. The test thread polls those atomics with `WaitUntil`, so a
 * hang fails the test instead of blocking it.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <vector>

#include "Core_Clock.h"
#include "HangBound.h"
#include "PAL_System.h"
#include "PAL_ThreadManager.h"

using PAL::Thread;
using PAL::ThreadManager;

namespace {

// Waits (pumping nothing) until `done` holds; false only for a hang.
template <class F>
bool WaitUntil(F done) {
    // The deadline is fixed once, so slow polls cannot stretch the bound; each poll sleeps 1 ms
    // between checks.
    const double end = Core::GetTimeMilliseconds() + TestSupport::kHangMs;
    while (!done()) {
        // Returning false lets the caller's ASSERT_TRUE fail instead of spinning forever.
        if (Core::GetTimeMilliseconds() > end) return false;
        PAL::SleepMilliseconds(1);
    }
    return true;
}

// Shared by the test thread and one worker, which is why every field is atomic.
struct Trace {
    std::atomic<int> runs{0};
    std::atomic<int> finishes{0};
    // Set by RecordFinish to show that the finish callback came after exactly one run.
    std::atomic<bool> finishAfterRun{false};
    std::atomic<bool> sleepResult{true};
    // The thread's status as the worker read it after its sleep; a stop should leave -1.
    std::atomic<int> statusSeen{0};
    // Stubborn spins until this is set, whatever stop requests arrive.
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
};

void RecordRun(Thread* t) { static_cast<Trace*>(t->userData)->runs++; }
void RecordFinish(Thread* t) {
    auto* trace = static_cast<Trace*>(t->userData);
    // True only when exactly one run was counted before the finish callback, so the run callback
    // came first.
    trace->finishAfterRun = trace->runs.load() == 1;
    trace->finishes++;
}

}  // namespace

TEST(ThreadManager, PriorityLevelsSpanTheDefaultPolicyRange) {
    int32_t min = sched_get_priority_min(SCHED_OTHER);
    int32_t max = sched_get_priority_max(SCHED_OTHER);
    // For example, with min 1 and max 99: mid is 50, and the five levels are 1, 25, 50, 74 and 99,
    // using integer division throughout.
    int32_t mid = (min + max) / 2;
    const int32_t expected[5] = {min, min + (mid - min) / 2, mid, mid + (max - mid) / 2, max};
    for (int level = 0; level < 5; ++level) EXPECT_EQ(ThreadManager::GetPriority(level), expected[level]) << level;
}

TEST(ThreadManager, ThreadRunsThenFinishesAndFreesItsRecord) {
    ThreadManager manager;
    Trace traces[10];
    int n = 0;
    for (int level = 0; level < 5; ++level) {
        // Five levels, each with and without inheritance, make ten threads, one per element of
        // `traces`.
        for (bool inherit : {false, true}) {
            Thread* t = manager.CreateThread(&RecordRun, &RecordFinish, &traces[n++], ThreadManager::GetPriority(level),
                                             inherit);
            ASSERT_NE(t, nullptr) << level << inherit;
        }
    }
    // The count reaches zero only after every record has been freed, so all callbacks have
    // returned.
    ASSERT_TRUE(WaitUntil([&] { return manager.GetThreadCount() == 0; }));
    for (Trace& trace : traces) {
        EXPECT_EQ(trace.runs.load(), 1);
        EXPECT_EQ(trace.finishes.load(), 1);
        EXPECT_TRUE(trace.finishAfterRun.load());
    }

    // Null callbacks and null userData still make a thread that ends and frees its record.
    Thread* bare = manager.CreateThread(nullptr, nullptr, nullptr, ThreadManager::GetPriority(2), false);
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return manager.GetThreadCount() == 0; }));
    // The record is gone: stopping it must not touch it.
    manager.StopThread(bare, true);

    // A priority the default policy does not allow fails cleanly.
    if (sched_get_priority_max(SCHED_OTHER) < 50) {
        // Runs only where 50 lies above the policy's maximum: CreateThread returns nullptr and
        // counts no record, as the check after it confirms.
        EXPECT_EQ(manager.CreateThread(&RecordRun, nullptr, &traces[0], 50, false), nullptr);
    }
    EXPECT_EQ(manager.GetThreadCount(), 0u);
}

namespace {
// Ten times the hang bound: within the test's time only a stop ends it.
void SleepPastTheBound(Thread* t) {
    auto* trace = static_cast<Trace*>(t->userData);
    trace->started = true;
    // Sleep returns false when a stop cuts it short, and true when it runs its full time.
    trace->sleepResult = ThreadManager::Sleep(static_cast<uint32_t>(10 * TestSupport::kHangMs), t);
    trace->statusSeen = t->status.load();
}
}  // namespace

TEST(ThreadManager, StopCutsTheSleepShortAndSetsTheStatus) {
    ThreadManager manager;
    // Static, so the worker can still write to it if it is still asleep after the test returns.
    static Trace trace;  // a sleep the stop failed to wake outlives the test
    Thread* t = manager.CreateThread(&SleepPastTheBound, &RecordFinish, &trace, ThreadManager::GetPriority(2), false);
    ASSERT_NE(t, nullptr);
    // Waiting for `started` makes the stop land during the sleep, not before the worker runs.
    ASSERT_TRUE(WaitUntil([&] { return trace.started.load(); }));
    EXPECT_TRUE(ThreadManager::ShouldRun(t));
    // Status stays 0 while the thread is running normally.
    EXPECT_EQ(t->status.load(), 0);
    manager.StopThread(t, true);
    ASSERT_TRUE(WaitUntil([&] { return trace.finishes.load() == 1; })) << "the stop did not wake the sleep";
    EXPECT_FALSE(trace.sleepResult.load());
    EXPECT_EQ(trace.statusSeen.load(), -1);
}

namespace {
// Sleeps 200 ms and stores how often the thread gave up the processor
// meanwhile (-1 when the sleep did not run its time).
void SleepCountingSwitches(Thread* t) {
    // Points at the test's atomic, which starts at -2, meaning nothing has been written yet.
    auto* switches = static_cast<std::atomic<long>*>(t->userData);
    rusage before{}, after{};
    // ru_nvcsw counts voluntary context switches of this thread only (RUSAGE_THREAD).
    getrusage(RUSAGE_THREAD, &before);
    const bool slept = ThreadManager::Sleep(200, t);
    getrusage(RUSAGE_THREAD, &after);
    *switches = slept ? after.ru_nvcsw - before.ru_nvcsw : -1;
}
}  // namespace

// A sleeping worker waits for its time or its stop in one wait (it woke
// every millisecond to look for a stop: a thousand wake-ups a second for
// every idle worker, the sound engine's among them).
TEST(ThreadManager, ASleepingThreadDoesNotWakeBeforeItsTimeIsUp) {
    ThreadManager manager;
    std::atomic<long> switches{-2};
    ASSERT_NE(manager.CreateThread(&SleepCountingSwitches, nullptr, &switches, ThreadManager::GetPriority(2), false),
              nullptr);
    // Any value other than -2 means the worker has stored its result.
    ASSERT_TRUE(WaitUntil([&] { return switches.load() != -2; }));
    EXPECT_GE(switches.load(), 0) << "the sleep ran its time";
    EXPECT_LE(switches.load(), 5) << "a 200 ms sleep gives up the processor about once";
}

TEST(ThreadManager, SleepWithoutThreadOrWithZeroIsThePlainSleep) {
    Core::Stopwatch watch;
    watch.Start();
    EXPECT_TRUE(ThreadManager::Sleep(30, nullptr));
    EXPECT_GE(watch.GetElapsedMilliseconds(), 30.0);

    // A default record with a stop request but no owner.
    Thread record;  // a stop request does not matter for 0 ms
    record.stopRequested = true;
    // A 0 ms sleep returns true and leaves the status alone, even with a stop requested.
    EXPECT_TRUE(ThreadManager::Sleep(0, &record));
    EXPECT_EQ(record.status.load(), 0);
    // A nonzero sleep sees the stop request, returns false and sets status to -1.
    EXPECT_FALSE(ThreadManager::Sleep(10, &record));
    EXPECT_EQ(record.status.load(), -1);

    // With no owner, ShouldRun answers false and marks the record stopped.
    Thread orphan;  // no owner: stops at once
    EXPECT_FALSE(ThreadManager::ShouldRun(&orphan));
    EXPECT_EQ(orphan.status.load(), -1);

    Thread running;
    ThreadManager manager;
    // With an owner and no stop request, the sleep runs its full time.
    running.owner = &manager;
    watch.Reset();
    watch.Start();
    EXPECT_TRUE(ThreadManager::Sleep(20, &running));
    EXPECT_GE(watch.GetElapsedMilliseconds(), 20.0);
}

namespace {
// Ignores stop requests until released.
void Stubborn(Thread* t) {
    auto* trace = static_cast<Trace*>(t->userData);
    trace->started = true;
    while (!trace->release.load()) PAL::SleepMilliseconds(1);
}
}  // namespace

TEST(ThreadManager, ThreadThatOutlivesTheWaitGoesToTheFallbackManager) {
    ThreadManager* fallback = ThreadManager::GetFallback();
    ASSERT_NE(fallback, nullptr);
    std::size_t before = fallback->GetThreadCount();
    Trace trace;
    Core::Stopwatch watch;
    {
        ThreadManager manager;
        ASSERT_NE(manager.CreateThread(&Stubborn, &RecordFinish, &trace, ThreadManager::GetPriority(0), false),
                  nullptr);
        ASSERT_TRUE(WaitUntil([&] { return trace.started.load(); }));
        // Started just before the scope closes, so the stopwatch measures only the destructor.
        watch.Start();
    }
    EXPECT_GE(watch.GetElapsedMilliseconds(), 500.0);  // 500 waits of at least 1 ms
    // The stubborn thread's record now belongs to the fallback manager.
    EXPECT_EQ(fallback->GetThreadCount(), before + 1);
    trace.release = true;
    // Once released, the thread ends and the fallback manager frees its record.
    ASSERT_TRUE(WaitUntil([&] { return fallback->GetThreadCount() == before; }));
    EXPECT_EQ(trace.finishes.load(), 1);
}

namespace {
// Ends on its own at a time close to the end of its manager's wait.
void EndsAroundTheHandover(Thread* t) {
    auto* delay = static_cast<std::atomic<int>*>(t->userData);
    PAL::SleepMilliseconds(static_cast<unsigned>(delay->load()));
}
}  // namespace

TEST(ThreadManager, ThreadsEndingDuringTheHandoverAreFreedOnce) {
    ThreadManager* fallback = ThreadManager::GetFallback();
    ASSERT_NE(fallback, nullptr);
    std::size_t before = fallback->GetThreadCount();
    // Atomics cannot be moved, so the vector is sized once and never grows.
    std::vector<std::atomic<int>> delays(16);
    {
        ThreadManager manager;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            // Delays run from 490 ms to 520 ms (i = 15 gives 520) in 2 ms steps, straddling the
            // destructor's wait of about 500 ms, so threads end before, during and after the
            // handover.
            delays[i] = 490 + static_cast<int>(i) * 2;
            ASSERT_NE(
                manager.CreateThread(&EndsAroundTheHandover, nullptr, &delays[i], ThreadManager::GetPriority(2), true),
                nullptr);
        }
    }
    // The fallback count returns to its old value only if each handed-over record is released.
    ASSERT_TRUE(WaitUntil([&] { return fallback->GetThreadCount() == before; }));
}

TEST(ThreadManager, NullHandlesFailAndDoNothing) {
    ThreadManager m;
    // A baseline, so later checks compare counts rather than absolute values.
    std::size_t mutexes = m.GetMutexCount();
    EXPECT_FALSE(m.LockMutex(nullptr));
    EXPECT_FALSE(m.UnlockMutex(nullptr));
    EXPECT_FALSE(m.ReadLock(nullptr));
    EXPECT_FALSE(m.WriteLock(nullptr));
    EXPECT_FALSE(m.TryWriteLock(nullptr));
    EXPECT_FALSE(m.UnlockReadWrite(nullptr));
    EXPECT_FALSE(m.SignalCondition(nullptr, true));
    EXPECT_FALSE(m.SignalCondition(nullptr, false));
    PAL::MutexHandle mutex = m.CreateMutex(0);
    PAL::ConditionHandle condition = m.CreateCondition();
    EXPECT_FALSE(m.WaitCondition(nullptr, mutex));
    EXPECT_FALSE(m.WaitCondition(condition, nullptr));
    m.DestroyMutex(nullptr);
    m.DestroyReadWriteLock(nullptr);
    m.DestroyCondition(nullptr);
    m.StopThread(nullptr, true);
    EXPECT_FALSE(ThreadManager::ShouldRun(nullptr));
    // Only the one mutex created above is counted; none of the null calls added or removed any.
    EXPECT_EQ(m.GetMutexCount(), mutexes + 1);

    // An unknown type returns nullptr and leaves the count unchanged.
    EXPECT_EQ(m.CreateMutex(12345), nullptr);  // no such mutex type
    EXPECT_EQ(m.GetMutexCount(), mutexes + 1);
    m.DestroyMutex(mutex);
    m.DestroyCondition(condition);
    EXPECT_EQ(m.GetMutexCount(), mutexes);
    EXPECT_EQ(m.GetConditionCount(), 0u);
}

TEST(ThreadManager, ReadWriteLockAdmitsReadersOrOneWriter) {
    ThreadManager m;
    PAL::ReadWriteLockHandle lock = m.CreateReadWriteLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(m.ReadLock(lock));
    EXPECT_TRUE(m.ReadLock(lock));
    // Two readers hold the lock, so a writer cannot enter.
    EXPECT_FALSE(m.TryWriteLock(lock));
    EXPECT_TRUE(m.UnlockReadWrite(lock));
    // One reader is still inside, so the writer still fails.
    EXPECT_FALSE(m.TryWriteLock(lock));
    EXPECT_TRUE(m.UnlockReadWrite(lock));
    // Both readers have left, so the writer gets in.
    EXPECT_TRUE(m.TryWriteLock(lock));
    EXPECT_TRUE(m.UnlockReadWrite(lock));
    EXPECT_TRUE(m.WriteLock(lock));
    EXPECT_TRUE(m.UnlockReadWrite(lock));
    EXPECT_EQ(m.GetReadWriteLockCount(), 1u);
    m.DestroyReadWriteLock(lock);
    EXPECT_EQ(m.GetReadWriteLockCount(), 0u);
    // Left alive so the destructor has to destroy it.
    m.CreateReadWriteLock();  // left for the destructor
}

namespace {
// Shared by the producing test thread and the Consume worker; `items`, `consumed` and `done` are
// read and written only under `mutex`.
struct Queue {
    ThreadManager* manager;
    PAL::MutexHandle mutex;
    PAL::ConditionHandle changed;
    std::vector<int> items;
    int consumed = 0;
    bool done = false;
};

void Consume(Thread* t) {
    auto* q = static_cast<Queue*>(t->userData);
    q->manager->LockMutex(q->mutex);
    for (;;) {
        while (q->items.empty() && !q->done) q->manager->WaitCondition(q->changed, q->mutex);
        // The loop ends only when `done` is set and the list is empty, so every item pushed before
        // `done` is consumed.
        if (q->items.empty()) break;
        q->consumed += q->items.back();
        q->items.pop_back();
        // Wakes all waiters after each item is taken.
        q->manager->SignalCondition(q->changed, true);
    }
    q->manager->UnlockMutex(q->mutex);
}
}  // namespace

TEST(ThreadManager, MutexAndConditionHandItemsToAWorker) {
    ThreadManager m;
    Queue q{&m, m.CreateMutex(0), m.CreateCondition(), {}, 0, false};
    ASSERT_NE(q.mutex, nullptr);
    ASSERT_NE(q.changed, nullptr);
    ASSERT_NE(m.CreateThread(&Consume, nullptr, &q, ThreadManager::GetPriority(2), false), nullptr);
    int expected = 0;
    for (int i = 1; i <= 200; ++i) {
        m.LockMutex(q.mutex);
        q.items.push_back(i);
        // Across 1 to 200 this totals 20100.
        expected += i;
        // Wakes one waiter per item; the final `done` below wakes all of them.
        m.SignalCondition(q.changed, false);
        m.UnlockMutex(q.mutex);
    }
    m.LockMutex(q.mutex);
    q.done = true;
    m.SignalCondition(q.changed, true);
    m.UnlockMutex(q.mutex);
    // A thread count of zero means Consume has returned, so `consumed` is final.
    ASSERT_TRUE(WaitUntil([&] { return m.GetThreadCount() == 0; }));
    EXPECT_EQ(q.consumed, expected);
}

TEST(ThreadManager, DestructorDestroysLocksEvenWhenHeld) {
    auto* m = new ThreadManager();
    PAL::MutexHandle held = m->CreateMutex(0);
    // The mutex and the read lock are both still held when the manager is deleted.
    ASSERT_TRUE(m->LockMutex(held));
    PAL::ReadWriteLockHandle rw = m->CreateReadWriteLock();
    ASSERT_TRUE(m->ReadLock(rw));
    m->CreateCondition();
    delete m;  // returns; nothing leaks (the sanitizer checks)
}
