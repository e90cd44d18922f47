#pragma once
// CPU time of every thread of the process, for benchmarks whose work runs
// partly on threads of the OpenGL driver's own (its rasterisers): on a
// shared machine the wall clock swings with the load, this much less. And
// the calling thread's own CPU time, for work that runs on it alone.
#include <sys/resource.h>
#include <time.h>

namespace TestSupport {

inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU ms of every thread per iteration since `before` (ProcessCpuSeconds).
inline double ProcessCpuMsPer(double before, double iterations) {
    return (ProcessCpuSeconds() - before) * 1000.0 / iterations;
}

// The calling thread's CPU time: what a load on the other cores, or the
// time slices the thread waits for, leave out.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace TestSupport
