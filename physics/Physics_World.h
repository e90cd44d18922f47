#pragma once
// The world settings: one set per process, shared by every physics engine
// and by the bodies, joints and forces they hold. The engine sets the step
// of each pass and the static body; the other values are its settings.
#include <cfloat>
#include <cstdint>

namespace Physics2D {

class RigidBody;

struct World {
    // Unbounded solver limits; minus infinity is its negation.
    static inline float plusInfinity = FLT_MAX;
    // Step h of the current pass and 1/h (0 when the pass was given dt = 0).
    // Every division by h is a multiplication by inverseStep.
    static inline float step = 0.0f;
    static inline float inverseStep = 0.0f;
    static inline float maximumStep = 0.02f;
    // Multiplies forces and torques before each step, converts velocities at
    // the engine's per-id operations and scales the angular-velocity clamp.
    static inline float scale = 1.0f;
    // Body velocities at or below it in magnitude become 0 after integration.
    static inline float epsilon = 1e-10f;
    // Angular velocities are clamped to scale x this (2 pi), in rad/s.
    static inline float angularClamp = 6.2831855f;
    // The static body of the engine made last (not counted; cleared when
    // that engine goes).
    static inline RigidBody* staticBody = nullptr;
    // 1 only during the solve of the post-collision pass: contacts then ask
    // for their penetration depth and the solver uses only the biases.
    static inline uint8_t biasOnly = 0;
};

// The ranges of the settings, one rule each for the engine's setters (and
// so for scripts) and its saved record:
//   scale: kMinimumScale to kMaximumScale; a scale at or below 0 would spin
//     every body at the angular clamp, a vast one overflows forces;
//   maximum step: kMinimumStep to kLongestStep.
// A pass asked for a dt below kMinimumStep (negatives and NaN included) is
// a pass of step 0: 1/h of a smaller step overflows the solver's rows.
constexpr float kMinimumScale = 1e-6f;
constexpr float kMaximumScale = 1e6f;
constexpr float kMinimumStep = 1e-6f;
constexpr float kLongestStep = 1.0f;

inline bool IsUsableScale(float scale) { return scale >= kMinimumScale && scale <= kMaximumScale; }
inline bool IsUsableMaximumStep(float step) { return step >= kMinimumStep && step <= kLongestStep; }

// Degrees to radians and back, single precision.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace Physics2D
