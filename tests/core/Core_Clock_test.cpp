#include <gtest/gtest.h>

#include "Core_Clock.h"
#include "PAL_System.h"

TEST(Clock, MillisecondsAdvanceWithSubMillisecondResolution) {
    double a = Core::GetTimeMilliseconds();
    PAL::SleepMilliseconds(15);
    double b = Core::GetTimeMilliseconds();
    EXPECT_GE(b - a, 15.0);
    // Two reads a few microseconds apart differ by less than a millisecond but
    // not by a whole step: the clock is not quantised to milliseconds.
    double c = Core::GetTimeMilliseconds();
    double d = c;
    while (d == c) d = Core::GetTimeMilliseconds();
    EXPECT_LT(d - c, 1.0);
}

TEST(Stopwatch, StartResetAndElapsed) {
    Core::Stopwatch w;
    EXPECT_EQ(w.GetElapsedMilliseconds(), 0.0);  // not started
    w.Start();
    PAL::SleepMilliseconds(10);
    double first = w.GetElapsedMilliseconds();
    EXPECT_GE(first, 10.0);
    w.Start();  // running: start does not move
    EXPECT_GE(w.GetElapsedMilliseconds(), first);
    w.Reset();
    EXPECT_EQ(w.GetElapsedMilliseconds(), 0.0);
    PAL::SleepMilliseconds(2);
    EXPECT_EQ(w.GetElapsedMilliseconds(), 0.0);
    // A fresh start after the reset: no more elapsed than since just before it.
    const double before = Core::GetTimeMilliseconds();
    w.Start();
    const double elapsed = w.GetElapsedMilliseconds();
    EXPECT_LE(elapsed, Core::GetTimeMilliseconds() - before);
}
