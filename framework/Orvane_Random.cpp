// The game's random numbers: the 15-bit generator and RandomInteger.
#include "Orvane_Random.h"

#include <algorithm>
#include <cmath>

namespace Orvane {

namespace {
uint32_t g_state = Random::kStartState;
}  // namespace

int32_t Random::Next() {
    // Unsigned wrap-around gives the mod 2^32 step, and the state is shared by every caller.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int32_t>((g_state >> 16) & static_cast<uint32_t>(kMax));
}

uint32_t Random::GetState() { return g_state; }

void Random::SetState(uint32_t state) { g_state = state; }

int32_t RandomInteger(int32_t n) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(n));
    const float f = static_cast<float>(Random::Next() / static_cast<double>(Random::kMax));
    const float x = f * static_cast<float>(magnitude);
    const auto t = static_cast<int64_t>(std::trunc(x));
    // With n = 10 and draw 16384, x is about 5.0002: t = 5 and the fraction is under 0.5, so 5;
    // draw 32767 gives exactly 10.
    const int64_t rounded = std::min(x - static_cast<float>(t) > 0.5f ? t + 1 : t, magnitude);
    return static_cast<int32_t>(n < 0 ? -rounded : rounded);
}

}  // namespace Orvane
