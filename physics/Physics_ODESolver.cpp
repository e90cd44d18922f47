/*
 * Implements three fixed-step integrators on a shared base. The constructor copies the initial
 * vector into the state and seeds the result and each working vector with it, so all of them share
 * one length. Each Step evaluates the installed derivative through Evaluate, combines the
 * evaluations into result, copies result into state and adds h to time. Save and Load move state,
 * result, time and the working vectors in one order, and Load rejects a file whose vectors differ
 * in length. The registry entries let a loader build each kind by class name before Load fills it.
 */
#include "Physics_ODESolver.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Physics_Saved.h"

namespace Physics2D {

// result(state) needs state built first, which holds because state is declared before result;
// copying the state into every working vector makes IsConsistent true from the start.
ODESolver::ODESolver(int32_t workCount, Derivative derivative, const float* initial, int32_t length, RigidBody* body)
    : derivative_(derivative), state(initial, initial + length), result(state), body_(body), workCount_(workCount) {
    for (int32_t i = 0; i < workCount_; ++i) work_[i] = state;
}

void ODESolver::Evaluate(float t, const float* in, float* out) const {
    if (derivative_) {
        derivative_(t, in, out, body_);
    } else {
        // With no derivative every step adds h times zero, so the state stays as it was.
        for (std::size_t i = 0; i < state.size(); ++i) out[i] = 0.0f;
    }
}

bool ODESolver::IsConsistent() const {
    if (result.size() != state.size()) return false;
    for (int32_t i = 0; i < workCount_; ++i)
        if (work_[i].size() != state.size()) return false;
    return true;
}

void ODESolver::Save(Core::File& file) {
    WriteFloats(file, state);
    WriteFloats(file, result);
    file.WriteFloat(time);
    for (int32_t i = 0; i < workCount_; ++i) WriteFloats(file, work_[i]);
}

void ODESolver::Load(Core::File& file) {
    // A failed read stops the load here; the length check runs only once every vector has been
    // read.
    if (!ReadFloats(file, state, kMaxLength) || !ReadFloats(file, result, kMaxLength) || !ReadAmount(file, time))
        return;
    for (int32_t i = 0; i < workCount_; ++i)
        if (!ReadFloats(file, work_[i], kMaxLength)) return;
    if (!IsConsistent()) file.SetFailed();
}

void ODESolverEuler::Step(float h) {
    const std::size_t n = state.size();
    Evaluate(time, state.data(), result.data());
    // Example: state 2, derivative 3 and h 0.5 give 3.5.
    for (std::size_t i = 0; i < n; ++i) result[i] = h * result[i] + state[i];
    state = result;
    time += h;
}

void ODESolverHeun::Step(float h) {
    Core::Vector<float>& predictor = work_[0];
    const std::size_t n = state.size();
    Evaluate(time, state.data(), result.data());
    for (std::size_t i = 0; i < n; ++i) predictor[i] = h * result[i] + state[i];
    // The predictor's vector is overwritten with f(t + h, p), which the averaging on the next line
    // uses.
    Evaluate(time + h, predictor.data(), predictor.data());
    for (std::size_t i = 0; i < n; ++i) result[i] = h * 0.5f * (predictor[i] + result[i]) + state[i];
    state = result;
    time += h;
}

void ODESolverRungeKuttaN4::Step(float h) {
    Core::Vector<float>* k = work_;
    const std::size_t n = state.size();
    const float half = h * 0.5f;
    Evaluate(time, state.data(), k[0].data());
    for (std::size_t i = 0; i < n; ++i) k[1][i] = half * k[0][i] + state[i];
    Evaluate(time + half, k[1].data(), k[1].data());
    for (std::size_t i = 0; i < n; ++i) k[2][i] = half * k[1][i] + state[i];
    Evaluate(time + half, k[2].data(), k[2].data());
    for (std::size_t i = 0; i < n; ++i) k[3][i] = h * k[2][i] + state[i];
    Evaluate(time + h, k[3].data(), k[3].data());
    // The sum is k0 + 2k1 + 2k2 + k3 times h times 0.166667; with every derivative 1 and h 0.6 the
    // step adds 0.6000012.
    for (std::size_t i = 0; i < n; ++i)
        result[i] = h * 0.166667f * (2.0f * k[1][i] + k[0][i] + 2.0f * k[2][i] + k[3][i]) + state[i];
    state = result;
    time += h;
}

CORE_REGISTER_CLASS("Physics2D::ODESolverEuler", []() { return new (CORE_HERE) ODESolverEuler(); })
CORE_REGISTER_CLASS("Physics2D::ODESolverHeun", []() { return new (CORE_HERE) ODESolverHeun(); })
CORE_REGISTER_CLASS("Physics2D::ODESolverRungeKuttaN4", []() { return new (CORE_HERE) ODESolverRungeKuttaN4(); })

}  // namespace Physics2D
