/*
 * Solves a pass of constraint rows by projected Gauss-Seidel. Resize sizes and clears the arrays,
 * and constraints write their rows through RowsFrom. Solve then runs PrepareRows, StartMultipliers
 * and the sweeps, in that order. PrepareRows builds each row's right-hand side eta and its
 * mass-weighted Jacobian. StartMultipliers picks the starting multipliers and scales each row, and
 * each sweep updates every multiplier in turn. All rows of one body add into that body's three
 * accumulator floats, so each update is seen at once by the rows after it.
 */
#include "Physics_ConstraintSolver.h"

#include <algorithm>
#include <cmath>

#include "Core_File.h"
#include "Physics_RigidBody.h"
#include "Physics_World.h"

namespace Physics2D {

void ConstraintSolver::Resize(uint32_t rows, uint32_t bodies) {
    rowCount = rows;
    // Capacity only grows: a pass with fewer rows reuses the arrays and leaves the entries past
    // rowCount as they were.
    const bool reallocated = rowCapacity < rows;
    if (reallocated) {
        jacobian.assign(6u * rows, 0.0f);
        massJacobian.assign(6u * rows, 0.0f);
        records = Core::Vector<RowRecord>(rows);
        for (Core::Vector<float>* v : {&bias, &softness, &diagonal, &eta, &lower, &upper, &lambda})
            v->assign(rows, 0.0f);
        sweepRows.assign(rows, SweepRow{});
        rowCapacity = rows;
    }
    bodyCount = bodies;
    if (bodyCapacity < bodies) {
        accumulators.assign(3u * bodies, 0.0f);
        bodyCapacity = bodies;
    }
    if (rows > 0) {
        std::fill_n(jacobian.begin(), 6u * rows, 0.0f);
        std::fill_n(massJacobian.begin(), 6u * rows, 0.0f);
        // diagonal, eta and lambda are not cleared here. Every Solve rewrites the first two, and
        // lambda keeps the last multipliers for the warm start.
        for (Core::Vector<float>* v : {&bias, &softness, &lower, &upper}) std::fill_n(v->begin(), rows, 0.0f);
        for (uint32_t k = 0; k < rows; ++k) {
            records[k].dependent = -1;
            records[k].coefficient = 0.0f;
        }
    }
    if (bodies > 0) std::fill(accumulators.begin(), accumulators.end(), 0.0f);
}

void ConstraintSolver::ReleaseBodies() {
    for (RowRecord& record : records) {
        record.body1.Reset();
        record.body2.Reset();
    }
}

RowAccess ConstraintSolver::RowsFrom(uint32_t first) {
    // These pointers stay usable only until a Resize grows the rows, because that reallocates the
    // arrays.
    return {&jacobian[6u * first], &bias[first], &softness[first], &lower[first], &upper[first], &records[first]};
}

void ConstraintSolver::SetBiasOnly(uint8_t flag) {
    biasOnly = flag;
    World::biasOnly = flag;
}

void ConstraintSolver::Solve() {
    if (rowCount == 0) return;
    PrepareRows();
    StartMultipliers();
    for (uint32_t i = 0; i < iterations; ++i) Sweep();
}

// Right-hand sides, mass-weighted Jacobians, accumulator slots and the
// scaling of each row by its diagonal inverse.
void ConstraintSolver::PrepareRows() {
    const float inverseStep = World::inverseStep;
    for (uint32_t k = 0; k < rowCount; ++k) {
        float* J = &jacobian[6u * k];
        float* MJ = &massJacobian[6u * k];
        const RigidBody* bodies[2] = {records[k].body1.Get(), records[k].body2.Get()};
        float u[2][3] = {};
        float inverseMass[2] = {}, inverseInertia[2] = {};
        for (int b = 0; b < 2; ++b) {
            const RigidBody* body = bodies[b];
            if (!body) continue;
            inverseMass[b] = body->GetMassProperties().GetInverseMass();
            inverseInertia[b] = body->GetMassProperties().GetInverseInertia();
            // u is M^-1 f + v/h for the body, and eta = c/h - J u.
            u[b][0] = inverseMass[b] * body->GetForce().x + body->GetVelocity().x * inverseStep;
            u[b][1] = inverseMass[b] * body->GetForce().y + body->GetVelocity().y * inverseStep;
            u[b][2] = inverseInertia[b] * body->GetTorque() + body->GetAngularVelocity() * inverseStep;
        }
        // The bias-only pass leaves velocities and forces out, so eta is c/h alone.
        if (biasOnly) {
            eta[k] = inverseStep * bias[k];
        } else {
            const float along1 = J[0] * u[0][0] + J[1] * u[0][1] + J[2] * u[0][2];
            const float along2 = J[3] * u[1][0] + J[4] * u[1][1] + J[5] * u[1][2];
            eta[k] = inverseStep * bias[k] - (along1 + along2);
        }
        softness[k] = softness[k] * inverseStep;
        MJ[0] = inverseMass[0] * J[0];
        MJ[1] = inverseMass[0] * J[1];
        MJ[2] = inverseInertia[0] * J[2];
        MJ[3] = inverseMass[1] * J[3];
        MJ[4] = inverseMass[1] * J[4];
        MJ[5] = inverseInertia[1] * J[5];
        float* a1 = bodies[0] ? bodies[0]->GetAccumulator() : nullptr;
        float* a2 = bodies[1] ? bodies[1]->GetAccumulator() : nullptr;
        // A missing body keeps inverse mass and inertia 0, so its half of MJ is zero and no row
        // changes the shared spare slot.
        sweepRows[k].a1 = a1 ? a1 : spareSlot;
        sweepRows[k].a2 = a2 ? a2 : spareSlot;
    }
}

// Multipliers of the first sweep (0, or 0.9 x the previous ones with their
// accumulators), then every row scaled by the inverse of its diagonal and
// laid out for the sweeps.
void ConstraintSolver::StartMultipliers() {
    for (uint32_t k = 0; k < rowCount; ++k) {
        const float* MJ = &massJacobian[6u * k];
        // Resize zeroed the accumulators, so after this loop each one holds M^-1 J^T times the
        // starting multipliers.
        if (warmStart) {
            lambda[k] = lambda[k] * 0.9f;
            float* a1 = sweepRows[k].a1;
            float* a2 = sweepRows[k].a2;
            for (int i = 0; i < 3; ++i) a1[i] += lambda[k] * MJ[i];
            for (int i = 0; i < 3; ++i) a2[i] += lambda[k] * MJ[3 + i];
        } else {
            lambda[k] = 0.0f;
        }
    }
    for (uint32_t k = 0; k < rowCount; ++k) {
        float* J = &jacobian[6u * k];
        const float* MJ = &massJacobian[6u * k];
        const float sum =
            J[0] * MJ[0] + J[1] * MJ[1] + J[2] * MJ[2] + J[3] * MJ[3] + J[4] * MJ[4] + J[5] * MJ[5] + softness[k];
        // d = relaxation / (J M^-1 J^T + s). Example: second body static, first body with inverse
        // mass 0.5, J = (1, 0, 0, ...) and s = 0 gives a sum of 0.5 and d = 2 at relaxation 1. A
        // zero sum gives d = 0, which zeroes the row's J, eta and softness.
        const float d = sum == 0.0f ? 0.0f : relaxation / sum;
        diagonal[k] = d;
        for (int i = 0; i < 6; ++i) J[i] *= d;
        eta[k] *= d;
        softness[k] *= d;
        SweepRow& row = sweepRows[k];
        for (int i = 0; i < 6; ++i) {
            row.J[i] = J[i];
            row.MJ[i] = MJ[i];
        }
        row.eta = eta[k];
        row.softness = softness[k];
        row.lower = lower[k];
        row.upper = upper[k];
        row.dependent = records[k].dependent;
        row.coefficient = records[k].coefficient;
    }
}

void ConstraintSolver::Sweep() {
    float* multipliers = lambda.data();
    SweepRow* row = sweepRows.data();
    for (uint32_t k = 0; k < rowCount; ++k, ++row) {
        const float* J = row->J;
        const float* MJ = row->MJ;
        float* a1 = row->a1;
        float* a2 = row->a2;
        // J, eta and softness already carry the factor d, so this is d (eta - s lambda - J a), the
        // unclamped step of the multiplier.
        float delta = row->eta - multipliers[k] * row->softness - (J[0] * a1[0] + J[1] * a1[1] + J[2] * a1[2]) -
                      (J[3] * a2[0] + J[4] * a2[1] + J[5] * a2[2]);
        // The bounds follow the dependent row's current multiplier: with that multiplier at 4 and
        // a coefficient of 0.5, this row is held to [-2, 2]. If the dependent row comes earlier in
        // the order, its value from this same sweep is used.
        if (row->dependent >= 0) {
            row->upper = multipliers[row->dependent] * row->coefficient;
            row->lower = -row->upper;
        }
        const float old = multipliers[k];
        const float g = old + delta;
        // Clamping also trims delta to the step actually taken: old 2, delta -3 and lower 0 give a
        // multiplier of 0 and a delta of -2.
        if (row->lower > g) {
            multipliers[k] = row->lower;
            delta = row->lower - old;
        } else if (g > row->upper) {
            multipliers[k] = row->upper;
            delta = row->upper - old;
        } else {
            multipliers[k] = g;
        }
        // The accumulators change at once, so later rows of this sweep already see this row's
        // update.
        a1[0] += delta * MJ[0];
        a1[1] += delta * MJ[1];
        a1[2] += delta * MJ[2];
        a2[0] += delta * MJ[3];
        a2[1] += delta * MJ[4];
        a2[2] += delta * MJ[5];
    }
}

void ConstraintSolver::Save(Core::File& file) const {
    file.WriteInt32(static_cast<int32_t>(iterations));
    file.WriteUInt8(warmStart);
    file.WriteFloat(relaxation);
}

bool ConstraintSolver::IterationsFor(int64_t asked, uint32_t& iterations) {
    if (asked > static_cast<int64_t>(kMaximumIterations)) return false;
    // A request of 5, or any negative count, gives 10. A request of 200000 returns false and
    // leaves iterations unchanged.
    iterations = asked < static_cast<int64_t>(kMinimumIterations) ? kMinimumIterations : static_cast<uint32_t>(asked);
    return true;
}

bool ConstraintSolver::ReadSettings(Core::File& file, Settings& settings) {
    const int32_t n = file.ReadInt32();
    const uint8_t warm = file.ReadUInt8();
    const float r = file.ReadFloat();
    // All three fields are read before any check, so the file position moves past the record
    // either way. warmStart and relaxation are written only on success.
    if (file.HasFailed() || !IterationsFor(n, settings.iterations) || !IsUsableRelaxation(r)) {
        file.SetFailed();
        return false;
    }
    settings.warmStart = warm;
    settings.relaxation = r;
    return true;
}

}  // namespace Physics2D
