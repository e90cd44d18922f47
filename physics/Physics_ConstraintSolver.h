#pragma once
// The constraint solver: projected Gauss-Seidel over bounded multipliers.
//
// Every constraint (joint or contact) fills rows for a pass: a Jacobian row J
// of six floats (first body's vx, vy, w, then the second body's), a bias c
// (the constraint velocity it asks for), a softness s, bounds [lo, hi] and a
// row record naming both bodies. The solver finds multipliers lambda with
// J M^-1 J^T lambda + s lambda = eta within the bounds, and leaves
// a = M^-1 J^T lambda in each body's accumulator slot (x, y, angular): the
// bodies add it to their accelerations in the normal pass, and the engine
// turns it into a position correction of h^2 a in the post-collision pass.
//
// A friction row names its normal row as dependent row: its bounds become
// +-coefficient x that row's current multiplier at each visit.
#include <cstdint>

#include "Core_Memory.h"
#include "Core_Object.h"

namespace Core {
class File;
}

namespace Physics2D {

class RigidBody;

struct RowRecord {
    Core::Ref<RigidBody> body1;
    Core::Ref<RigidBody> body2;
    int32_t dependent = -1;  // row whose multiplier bounds this one; -1 for none
    float coefficient = 0.0f;
};

// Where a constraint writes its rows; row k of the constraint is at index k
// of each array (six floats per row in jacobian).
struct RowAccess {
    float* jacobian = nullptr;
    float* bias = nullptr;
    float* softness = nullptr;
    float* lower = nullptr;
    float* upper = nullptr;
    RowRecord* records = nullptr;
};

class ConstraintSolver {
public:
    // Sweeps over all rows per solve. The engine keeps at least
    // kMinimumIterations; a saved count above kMaximumIterations is refused.
    static constexpr uint32_t kDefaultIterations = 75;
    static constexpr uint32_t kMinimumIterations = 10;
    static constexpr uint32_t kMaximumIterations = 100000;

    // The iteration count for a request: below kMinimumIterations gives that
    // minimum; above kMaximumIterations is refused (false). The engine's
    // SetAccuracy and saved records share this rule.
    static bool IterationsFor(int64_t asked, uint32_t& iterations);
    // Over-relaxation of the sweeps: above 0 and below 2 (outside that range
    // the iteration diverges).
    static bool IsUsableRelaxation(float relaxation) { return relaxation > 0.0f && relaxation < 2.0f; }

    ConstraintSolver() = default;
    ConstraintSolver(const ConstraintSolver&) = delete;
    ConstraintSolver& operator=(const ConstraintSolver&) = delete;

    uint32_t iterations = kDefaultIterations;
    uint8_t warmStart = 0;  // 1: start from 0.9 x the previous multipliers
    float relaxation = 1.0f;

    // Prepares a pass of `rows` rows and `bodies` accumulator slots. The
    // arrays only grow; a growth of the rows reallocates them and zeroes the
    // multipliers, which otherwise stay from pass to pass. Zeroes the rows'
    // Jacobians, biases, softness and bounds, resets every row record's
    // dependent row, and zeroes every accumulator.
    void Resize(uint32_t rows, uint32_t bodies);
    // The row records let go of their bodies (the engine's Reset).
    void ReleaseBodies();
    // The rows from `first` on, for a constraint to fill.
    RowAccess RowsFrom(uint32_t first);
    float* GetAccumulator(uint32_t body) { return &accumulators[3 * body]; }
    // Sets the flag and the world's bias-only setting.
    void SetBiasOnly(uint8_t flag);

    // Runs the pass (nothing with 0 rows). The bodies reach their
    // accumulators through RigidBody::GetAccumulator; the engine assigns
    // them. Every division by h is a multiplication by World::inverseStep.
    void Solve();

    uint32_t GetRowCount() const { return rowCount; }
    uint32_t GetBodyCount() const { return bodyCount; }
    float GetLambda(uint32_t row) const { return lambda[row]; }
    float GetEta(uint32_t row) const { return eta[row]; }
    const float* GetJacobian(uint32_t row) const { return &jacobian[6 * row]; }
    const RowRecord& GetRecord(uint32_t row) const { return records[row]; }

    struct Settings {
        uint32_t iterations;
        uint8_t warmStart;
        float relaxation;
    };
    Settings GetSettings() const { return {iterations, warmStart, relaxation}; }
    void SetSettings(const Settings& s) {
        iterations = s.iterations;
        warmStart = s.warmStart;
        relaxation = s.relaxation;
    }
    // int32 iterations, byte warm start, float relaxation.
    void Save(Core::File& file) const;
    // Reads the saved settings: the count as IterationsFor gives it, a
    // relaxation IsUsableRelaxation accepts; anything else fails the file.
    static bool ReadSettings(Core::File& file, Settings& settings);

private:
    void PrepareRows();
    void StartMultipliers();
    void Sweep();

    Core::Vector<float> jacobian;      // 6 per row
    Core::Vector<float> massJacobian;  // 6 per row: J times the inverse masses
    Core::Vector<RowRecord> records;
    Core::Vector<float> bias;
    Core::Vector<float> softness;
    Core::Vector<float> diagonal;
    Core::Vector<float> eta;
    Core::Vector<float> lower;
    Core::Vector<float> upper;
    Core::Vector<float> lambda;
    // What a sweep reads of each row, side by side: the scaled Jacobian,
    // the mass-weighted one, the row's scalars and its two accumulator
    // slots. Filled at the start of Solve.
    struct SweepRow {
        float J[6];
        float MJ[6];
        float eta;
        float softness;
        float lower;
        float upper;
        float* a1;
        float* a2;
        int32_t dependent;
        float coefficient;
    };
    Core::Vector<SweepRow> sweepRows;
    Core::Vector<float> accumulators;  // 3 per body
    uint32_t rowCount = 0;
    uint32_t rowCapacity = 0;
    uint32_t bodyCount = 0;
    uint32_t bodyCapacity = 0;
    uint8_t biasOnly = 0;
    // Takes the rows of a body that has no accumulator slot.
    float spareSlot[3] = {};
};

}  // namespace Physics2D
