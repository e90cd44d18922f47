#pragma once
// Process-wide start-up and shutdown of the engine's services, owned by the
// engine entry. Only the first construction and the last destruction act.
#include "PAL_ThreadManager.h"

namespace Core {

class Initializer {
public:
    // The first one creates the memory mutex in the main thread manager and
    // installs it as the memory lock.
    Initializer();
    // The last one removes the memory lock (under it) and destroys the mutex:
    // allocation runs unlocked from then on.
    ~Initializer();
    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;

    // True when the high-resolution counter is the engine clock: the
    // monotonic clock is always there, so the multimedia-timer fallback is
    // never picked.
    bool UsesPerformanceCounter() const { return true; }

    // The memory mutex while an initializer exists, else null.
    static PAL::MutexHandle GetMemoryMutex();
};

}  // namespace Core
