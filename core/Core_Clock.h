#pragma once
// The engine clock (milliseconds as a double, on the monotonic high-resolution
// counter) and the stopwatch that measures intervals on it.

namespace Core {

// Milliseconds since an arbitrary origin, with sub-millisecond resolution.
double GetTimeMilliseconds();

class Stopwatch {
public:
    Stopwatch() = default;
    // Does nothing while running.
    void Start();
    // Stopped, start 0.
    void Reset();
    // Since Start while running; 0 when stopped.
    double GetElapsedMilliseconds() const;
    // The clock's reading (GetTimeMilliseconds) at Start; 0 when stopped.
    double GetStartMilliseconds() const { return running_ ? start_ : 0.0; }
    bool IsRunning() const { return running_; }

private:
    double start_ = 0.0;
    bool running_ = false;
};

}  // namespace Core
