#include "physics/dynamics/pholmsolver.h"

#include "physics/dynamics/tests/dynamics_support.h"

#include <cstring>
#include <vector>

namespace {

// A record of the given mass with its world inverse inertia attached, as
// BeginStep leaves it.
PholmDynamics* SolverTestRecord(float mass) {
    auto* d = new PholmDynamics;
    d->SetMass(mass);
    d->worldInverseInertia = new PholmMatrix33;
    d->ComputeWorldInverseInertia(d->worldInverseInertia);
    return d;
}

TEST_F(Bodies, RowStoreCapacityAndTaking) {
    auto* solver = new PholmSolver(kPholmSolverStoreBytes);
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(solver->rowCapacity, 1638);
    EXPECT_EQ(solver->rowCount, 0);
    EXPECT_EQ(solver->TakeRows(1000), solver->rows);
    EXPECT_EQ(solver->TakeRows(638), solver->rows + 1000);
    EXPECT_EQ(solver->TakeRows(1), nullptr);  // never beyond the capacity
    EXPECT_EQ(solver->rowCount, 1638);
    delete solver;

    PholmSolver small(4 * kPholmSolverRowStoreBytes + 100);
    EXPECT_EQ(small.rowCapacity, 4);
    EXPECT_NE(small.TakeRows(3), nullptr);
    EXPECT_EQ(small.TakeRows(3), nullptr);
    EXPECT_EQ(small.rowCount, 3);
    EXPECT_EQ(small.TakeRows(-1), nullptr);
    PholmSolver none(100);
    EXPECT_EQ(none.rowCapacity, 0);
    EXPECT_EQ(none.TakeRows(1), nullptr);
}

TEST_F(Bodies, RowAgainstABodyThatIsNotSolvedMovesOnlyTheOther) {
    PholmSolver solver(8 * kPholmSolverRowStoreBytes);
    auto* a = new PholmDynamics;  // no world inverse inertia: not in the solve
    a->SetMass(1.0f);
    a->linearVelocity = V(0, 0.5f, 0);
    PholmDynamics* b = SolverTestRecord(4.0f);
    b->linearVelocity = V(0, -1, 0);
    PholmSolverRow& row = *solver.TakeRows(1);
    row.SetBodies(a, b, 0.0f);
    row.SetLinearY(V(0, 0, 0), V(0, 0, 0));
    row.SetLimits(-kPholmFloatMax, kPholmFloatMax, 0.0f);
    solver.Prepare(30.0f);
    EXPECT_EQ(row.bodyA, nullptr);
    EXPECT_EQ(row.inverseEffectiveMass, 4.0f);        // K is B's part alone
    EXPECT_FLOAT_EQ(row.velocityTerm, 1.5f / 30.0f);  // A's velocity still counts
    solver.Solve(1);
    EXPECT_VEC3_NEAR(a->force, 0, 0, 0, 0);
    // B ends at A's speed along the row.
    EXPECT_NEAR(b->linearVelocity.y + b->force.y / 30.0f, 0.5f, 1e-5f);
    delete a;
    delete b;
}

TEST_F(Bodies, FrictionBoundsSoftnessAndWarmStart) {
    PholmSolver solver(8 * kPholmSolverRowStoreBytes);
    PholmDynamics* b = SolverTestRecord(2.0f);
    b->linearVelocity = V(3, 0, 0);  // sliding at rest on the normal
    PholmSolverRow* rows = solver.TakeRows(4);
    rows[0].SetBodies(nullptr, b, 0.0f);
    rows[0].SetLinearY(V(0, 0, 0), V(0, 0, 0));
    rows[0].SetLimits(0.0f, kPholmFloatMax, 0.0f);
    rows[1].SetBodies(nullptr, b, 0.0f);
    rows[1].SetLinearX(V(0, 0, 0), V(0, 0, 0));
    rows[1].SetLimits(-1.0f, 1.0f, 0.0f);
    rows[1].SetFriction(0.5f, &rows[0]);
    // No bodies: K is 0; with softness the denominator is the softness.
    rows[2].SetBodies(nullptr, nullptr, 0.0f);
    rows[2].SetLinearZ(V(0, 0, 0), V(0, 0, 0));
    rows[2].SetLimits(-1.0f, 1.0f, 0.0f);
    rows[3] = rows[2];
    rows[3].softness = 4.0f;
    solver.Prepare(30.0f);
    EXPECT_EQ(rows[2].inverseEffectiveMass, 1.0f);
    EXPECT_EQ(rows[3].inverseEffectiveMass, 0.25f);
    solver.Solve(8);
    EXPECT_EQ(rows[0].impulse, 0.0f);
    EXPECT_EQ(rows[1].impulse, 0.0f);  // held by the partner's zero impulse
    EXPECT_EQ(rows[1].upper, 0.0f);
    EXPECT_VEC3_NEAR(b->force, 0, 0, 0, 0);

    // A warm-start impulse reaches the body before the first sweep.
    solver.rowCount = 0;
    PholmSolverRow& warm = *solver.TakeRows(1);
    warm.SetBodies(nullptr, b, 3.0f);
    warm.SetLinearY(V(0, 0, 0), V(0, 0, 0));
    warm.SetLimits(0.0f, kPholmFloatMax, 0.0f);
    solver.Prepare(30.0f);
    EXPECT_VEC3_NEAR(b->force, 0, -1.5f, 0, 1e-6f);  // 3 x B linear (0, -1, 0) / 2
    delete b;
}

TEST_F(Bodies, SweepsRunInRowOrder) {
    // Two equality rows on one body along x: Gauss-Seidel lets the second
    // see the first, so after one sweep the first row's target is met and
    // the second row only adds its own difference.
    PholmSolver solver(8 * kPholmSolverRowStoreBytes);
    PholmDynamics* b = SolverTestRecord(1.0f);
    PholmSolverRow* rows = solver.TakeRows(2);
    for (int i = 0; i < 2; ++i) {
        rows[i].SetBodies(nullptr, b, 0.0f);
        rows[i].SetLinearX(V(0, 0, 0), V(0, 0, 0));
        rows[i].SetLimits(-kPholmFloatMax, kPholmFloatMax, i == 0 ? -0.1f : -0.2f);
    }
    solver.Prepare(10.0f);
    solver.IterateRows();
    EXPECT_FLOAT_EQ(rows[0].impulse, -10.0f);  // B moves +x at 1 m/s
    EXPECT_FLOAT_EQ(rows[1].impulse, -10.0f);  // and the second row adds 1 more
    EXPECT_FLOAT_EQ(b->force.x, 20.0f);
    delete b;
}

// Contacts along a chain of bodies, in a scrambled order and the lowest
// against the fixed world: per contact a normal row and two friction rows
// bounded by it, with lever arms, errors, warm starts and velocities that
// differ from contact to contact.
void SolverTestChain(PholmSolver* solver, std::vector<PholmDynamics*>* bodies, int n) {
    for (int i = 0; i < n; ++i) {
        PholmDynamics* d = SolverTestRecord(1.0f + 0.25f * float(i % 3));
        d->linearVelocity = V(0.05f * float(i % 4), -0.3f * float(i), 0.02f * float(i % 2));
        d->angularVelocity = V(0.1f * float(i % 3), 0.0f, -0.07f * float(i % 5));
        bodies->push_back(d);
    }
    const PholmVec axes[3] = {V(0, 1, 0), V(1, 0, 0), V(0, 0, 1)};
    for (int k = 0; k < 4 * n; ++k) {
        const int contact = (k * 7) % n;  // n is no multiple of 7
        PholmDynamics* a = (*bodies)[size_t(contact)];
        PholmDynamics* b = contact > 0 ? (*bodies)[size_t(contact - 1)] : nullptr;
        const float s = 0.1f * float(k % 5);
        const PholmVec rA = V(0.5f - s, -0.5f, 0.3f * s - 0.2f);
        const PholmVec rB = V(0.5f - s, 0.5f, 0.3f * s - 0.2f);
        PholmSolverRow* rows = solver->TakeRows(3);
        ASSERT_NE(rows, nullptr);
        for (int r = 0; r < 3; ++r) {
            rows[r].SetBodies(a, b, r == 0 ? 0.2f * s : 0.01f * s);
            rows[r].SetLinear(axes[r], rA, rB);
            if (r == 0) {
                rows[r].SetLimits(0.0f, kPholmFloatMax, 0.004f * s - 0.001f);
            } else {
                rows[r].SetLimits(-0.5f, 0.5f, 0.0f);
                rows[r].SetFriction(0.5f, &rows[0]);
            }
        }
    }
}

TEST_F(Bodies, SweepsOverlappedInWavesMatchTheSweepsInOrderBitForBit) {
    for (int n : {1, 3, 10, 40}) {
        SCOPED_TRACE(n);
        PholmSolver waves(kPholmSolverStoreBytes), inOrder(kPholmSolverStoreBytes);
        std::vector<PholmDynamics*> waveBodies, orderBodies;
        SolverTestChain(&waves, &waveBodies, n);
        SolverTestChain(&inOrder, &orderBodies, n);
        waves.Prepare(30.0f);
        waves.Solve(8);
        inOrder.Prepare(30.0f);
        for (int i = 0; i < 8; ++i)
            inOrder.IterateRows();
        for (int r = 0; r < waves.rowCount; ++r) {
            EXPECT_EQ(std::memcmp(&waves.rows[r].impulse, &inOrder.rows[r].impulse, sizeof(float)),
                      0)
                << "row " << r;
            EXPECT_EQ(std::memcmp(&waves.rows[r].upper, &inOrder.rows[r].upper, sizeof(float)), 0);
        }
        for (size_t i = 0; i < waveBodies.size(); ++i) {
            EXPECT_EQ(std::memcmp(&waveBodies[i]->force, &orderBodies[i]->force, sizeof(PholmVec)),
                      0)
                << "body " << i;
            EXPECT_EQ(
                std::memcmp(&waveBodies[i]->torque, &orderBodies[i]->torque, sizeof(PholmVec)), 0);
        }
        for (PholmDynamics* d : waveBodies)
            delete d;
        for (PholmDynamics* d : orderBodies)
            delete d;
    }
}

}  // namespace
