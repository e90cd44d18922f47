#pragma once
// Orvane::Random: the one random-number generator game code draws from, a
// 15-bit linear congruential sequence whose state a saved game can store and
// set back, so that a replay draws the numbers its recording drew:
//   state := state x 214013 + 2531011 (mod 2^32), draw = (state >> 16) & 0x7FFF
// It starts at state 1 (first draws 41, 18467, 6334, ...). Only
// RandomInteger draws from it; the juke box's shuffle and the debug colours
// keep the C runtime's rand.
#include <cstdint>

namespace Orvane {

class Random {
public:
    static constexpr int32_t kMax = 0x7FFF;  // the largest draw
    static constexpr uint32_t kStartState = 1;

    // The next draw, 0..kMax.
    static int32_t Next();
    static uint32_t GetState();
    static void SetState(uint32_t state);
};

// A whole number between 0 and |n| inclusive with the sign of n: the draw r
// gives f = r / 32767 and x = f x |n| (as floats), rounded half down
// (exactly .5 goes down). |n| is taken in 64 bits, so INT_MIN is no
// overflow, and the result never passes |n| (x rounds above |n| once |n| is
// beyond 2^24).
int32_t RandomInteger(int32_t n);

}  // namespace Orvane
