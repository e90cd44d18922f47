#pragma once
// CPU time of every thread of the process, for benchmarks whose work runs
// partly on threads of the OpenGL driver's own (its rasterisers), and of the
// calling thread alone, for work the game's own thread does: on a shared
// machine the wall clock swings with the load, these much less.
#include <sys/resource.h>
#include <time.h>

namespace TestSupport {

inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU ms of every thread per iteration since `before` (ProcessCpuSeconds).
inline double ProcessCpuMsPer(double before, double iterations) {
    return (ProcessCpuSeconds() - before) * 1000.0 / iterations;
}

// CPU ms of the calling thread since it started.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace TestSupport
