#pragma once
// Integrators: advance a small vector of floats over one step h, given a
// derivative function. Every rigid body owns two of one kind, for its
// velocity (vx, vy, w) and its pose (x, y, theta). All arithmetic is single
// precision; with a derivative that ignores its input, every kind gives
// state + h * derivative up to rounding.
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"

namespace Physics2D {

class RigidBody;

// Writes the derivative for time t and input `in` into `out` (each of the
// integrator's length). The body's two derivatives ignore t and `in`.
using Derivative = void (*)(float t, const float* in, float* out, RigidBody* body);

class ODESolver : public Core::Object {
public:
    // The longest state a loaded integrator may hold.
    static constexpr int32_t kMaxLength = 64;

    // Advances state over h; time += h.
    virtual void Step(float h) = 0;

    // Installed by the owning body after construction or loading.
    void SetDerivative(Derivative derivative, RigidBody* body) {
        derivative_ = derivative;
        body_ = body;
    }
    Core::Vector<float>& GetState() { return state; }
    const Core::Vector<float>& GetState() const { return state; }
    const Core::Vector<float>& GetResult() const { return result; }
    float GetTime() const { return time; }
    // Every working vector has the length of the state.
    bool IsConsistent() const;

    // state, result, time, then the kind's working vectors.
    void Save(Core::File& file) override;
    // A vector count that differs from the state's, or a damaged value,
    // fails the file.
    void Load(Core::File& file) override;

protected:
    // f(t, in, out) through the installed derivative (out zeroed without one).
    void Evaluate(float t, const float* in, float* out) const;
    // The kind's working vectors (Heun: the predictor; Runge-Kutta: k1 to
    // k4), saved after the time in this order.
    explicit ODESolver(int32_t workCount) : workCount_(workCount) {}
    ODESolver(int32_t workCount, Derivative derivative, const float* initial, int32_t length, RigidBody* body);

    Derivative derivative_ = nullptr;
    Core::Vector<float> state;
    Core::Vector<float> result;
    float time = 0.0f;
    RigidBody* body_ = nullptr;
    Core::Vector<float> work_[4];
    int32_t workCount_ = 0;
};

// result = h f + state.
class ODESolverEuler : public ODESolver {
public:
    ODESolverEuler() : ODESolver(0) {}
    ODESolverEuler(Derivative derivative, const float* initial, int32_t length, RigidBody* body)
        : ODESolver(0, derivative, initial, length, body) {}
    void Step(float h) override;
    const char* GetClassName() const override { return "Physics2D::ODESolverEuler"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
};

// Predictor p = h f(t, state) + state; result = h 0.5 (f(t + h, p) + f(t, state)) + state.
class ODESolverHeun : public ODESolver {
public:
    ODESolverHeun() : ODESolver(1) {}
    ODESolverHeun(Derivative derivative, const float* initial, int32_t length, RigidBody* body)
        : ODESolver(1, derivative, initial, length, body) {}
    void Step(float h) override;
    const char* GetClassName() const override { return "Physics2D::ODESolverHeun"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
};

// Classic fourth order; the weight is the single-precision 0.166667, not an
// exact sixth.
class ODESolverRungeKuttaN4 : public ODESolver {
public:
    ODESolverRungeKuttaN4() : ODESolver(4) {}
    ODESolverRungeKuttaN4(Derivative derivative, const float* initial, int32_t length, RigidBody* body)
        : ODESolver(4, derivative, initial, length, body) {}
    void Step(float h) override;
    const char* GetClassName() const override { return "Physics2D::ODESolverRungeKuttaN4"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
};

}  // namespace Physics2D
