/*
 * Reads the monotonic clock in milliseconds, and measures intervals with a stopwatch that keeps
 * its start reading only while running.
 */
#include "Core_Clock.h"

#include <time.h>

namespace Core {

double GetTimeMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: 2 s and 500000 ns give 2000 + 0.5 = 2000.5 ms.
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1000000.0;
}

void Stopwatch::Start() {
    if (running_) return;
    running_ = true;
    start_ = GetTimeMilliseconds();
}

void Stopwatch::Reset() {
    start_ = 0.0;
    running_ = false;
}

double Stopwatch::GetElapsedMilliseconds() const { return running_ ? GetTimeMilliseconds() - start_ : 0.0; }

}  // namespace Core
