/*
 * Checks that a Core::Initializer installs the memory mutex that allocation uses, that nested
 * initializers share it, and that the last one to be destroyed removes it. It also checks that
 * allocation takes and releases the mutex, including when it throws. The mutex handle is passed
 * straight to pthread calls, so the tests lock it, or probe it with trylock, to see whether
 * allocation left it held.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Core_Initializer.h"
#include "Core_Memory.h"
#include "PAL_System.h"

TEST(Initializer, InstallsTheMemoryMutexOnceAndRemovesItWithTheLast) {
    ASSERT_FALSE(Core::HasMemoryLock());
    ASSERT_EQ(Core::Initializer::GetMemoryMutex(), nullptr);
    // The main thread manager's mutex count before any initializer, so the test can see exactly
    // one mutex added and later removed.
    std::size_t mutexes = PAL::ThreadManager::GetMain().GetMutexCount();
    {
        Core::Initializer first;
        EXPECT_TRUE(first.UsesPerformanceCounter());
        PAL::MutexHandle mutex = Core::Initializer::GetMemoryMutex();
        ASSERT_NE(mutex, nullptr);
        EXPECT_TRUE(Core::HasMemoryLock());
        EXPECT_EQ(PAL::ThreadManager::GetMain().GetMutexCount(), mutexes + 1);
        {
            Core::Initializer second;  // does nothing, also when destroyed
            EXPECT_EQ(Core::Initializer::GetMemoryMutex(), mutex);
        }
        EXPECT_TRUE(Core::HasMemoryLock());
        EXPECT_EQ(Core::Initializer::GetMemoryMutex(), mutex);

        // Allocation takes it: while this thread holds it, another thread's
        // allocation waits.
        ASSERT_EQ(pthread_mutex_lock(mutex), 0);
        std::atomic<bool> allocated{false};
        std::thread other([&] {
            void* block = Core::AllocateObject(24);
            allocated = true;
            Core::FreeObject(block, 24);
        });
        // Gives the other thread time to reach AllocateObject; while this thread holds the mutex,
        // it must still be waiting there.
        PAL::SleepMilliseconds(50);
        EXPECT_FALSE(allocated.load());
        pthread_mutex_unlock(mutex);
        other.join();
        EXPECT_TRUE(allocated.load());

        // And releases it.
        void* p = Core::AllocateObject(24);
        // A successful trylock shows that AllocateObject returned with the mutex unlocked.
        EXPECT_EQ(pthread_mutex_trylock(mutex), 0);
        pthread_mutex_unlock(mutex);
        Core::FreeObject(p, 24);
    }
    EXPECT_FALSE(Core::HasMemoryLock());
    EXPECT_EQ(Core::Initializer::GetMemoryMutex(), nullptr);
    EXPECT_EQ(PAL::ThreadManager::GetMain().GetMutexCount(), mutexes);
}

TEST(Initializer, FailedAllocationLeavesTheMemoryMutexUnlocked) {
    Core::Initializer init;
    PAL::MutexHandle mutex = Core::Initializer::GetMemoryMutex();
    ASSERT_NE(mutex, nullptr);
    // 2^62 bytes, a request no allocator meets, so each of the three allocation paths below
    // throws.
    const std::size_t huge = static_cast<std::size_t>(1) << 62;
    try {
        Core::AllocateObject(huge);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_EQ(pthread_mutex_trylock(mutex), 0);
    pthread_mutex_unlock(mutex);
    EXPECT_THROW(Core::AllocateBytes(huge), Core::BadAllocation);
    EXPECT_EQ(pthread_mutex_trylock(mutex), 0);
    pthread_mutex_unlock(mutex);
    Core::Vector<char> v;
    EXPECT_THROW(v.reserve(huge), std::exception);
    EXPECT_EQ(pthread_mutex_trylock(mutex), 0);
    pthread_mutex_unlock(mutex);
}

// Worker threads allocate from the pool and use engine containers at once.
TEST(Initializer, PoolIsSafeFromSeveralThreadsUnderTheMemoryMutex) {
    Core::Initializer init;
    std::atomic<int> corrupted{0};
    auto work = [&](int seed) {
        std::vector<std::pair<unsigned char*, std::size_t>> held;
        Core::Vector<int> numbers;
        for (int i = 0; i < 20000; ++i) {
            // Sizes run from 8 to 307, so the threads hit many size classes, often the same ones;
            // for example i = 1 with seed 2 gives (37 + 2) % 300 + 8 = 47 bytes.
            std::size_t size = 8 + static_cast<std::size_t>((i * 37 + seed) % 300);
            auto* p = static_cast<unsigned char*>(Core::AllocateObject(size));
            std::memset(p, seed, size);
            held.emplace_back(p, size);
            numbers.push_back(i);
            // At most 64 blocks stay held. The oldest is checked for its seed byte and then freed,
            // so a block that another thread also wrote shows up as corruption.
            if (held.size() > 64) {
                auto [q, n] = held.front();
                for (std::size_t k = 0; k < n; ++k)
                    if (q[k] != static_cast<unsigned char>(seed)) ++corrupted;
                Core::FreeObject(q, n);
                held.erase(held.begin());
            }
        }
        for (auto [q, n] : held) Core::FreeObject(q, n);
        // Each thread's Core::Vector grew to 20000 entries through the pool; a wrong size or last
        // value also counts as corruption.
        if (numbers.size() != 20000 || numbers[19999] != 19999) ++corrupted;
    };
    std::thread a(work, 1), b(work, 2), c(work, 3);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(corrupted.load(), 0);
}
