/*
 * Starts and stops the engine's memory support under a use count. The first Initializer prepares
 * the game heap and installs a mutex as the memory lock hooks. The last one destroyed removes the
 * hooks and destroys the mutex. Nested instances only change the count.
 */
#include "Core_Initializer.h"

#include "Core_Memory.h"
#include "PAL_System.h"

namespace Core {

namespace {

int32_t g_useCount = 0;
PAL::MutexHandle g_memoryMutex = nullptr;

void LockMemoryMutex(void* handle) { PAL::ThreadManager::GetMain().LockMutex(static_cast<PAL::MutexHandle>(handle)); }

void UnlockMemoryMutex(void* handle) {
    PAL::ThreadManager::GetMain().UnlockMutex(static_cast<PAL::MutexHandle>(handle));
}

}  // namespace

Initializer::Initializer() {
    if (g_useCount++ == 0) {
        PAL::PrepareHeap(PAL::kGameHeapReserve);
        PAL::ThreadManager& main = PAL::ThreadManager::GetMain();
        g_memoryMutex = main.CreateMutex(0);
        // If the mutex cannot be created, memory runs without lock hooks, and destruction later
        // returns early.
        if (g_memoryMutex) {
            MemoryLockHooks hooks{&LockMemoryMutex, &UnlockMemoryMutex, g_memoryMutex};
            SetMemoryLock(&hooks);
        }
    }
}

Initializer::~Initializer() {
    if (--g_useCount != 0) return;
    PAL::MutexHandle mutex = g_memoryMutex;
    if (!mutex) return;
    PAL::ThreadManager& main = PAL::ThreadManager::GetMain();
    // The hooks are removed while the mutex is held, so no lock or unlock through them is midway
    // when they are cleared.
    main.LockMutex(mutex);
    SetMemoryLock(nullptr);
    g_memoryMutex = nullptr;
    main.UnlockMutex(mutex);
    main.DestroyMutex(mutex);
}

PAL::MutexHandle Initializer::GetMemoryMutex() { return g_memoryMutex; }

}  // namespace Core
