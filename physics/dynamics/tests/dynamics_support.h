// Shared by the body, joint and solver tests: the collision tests' fixture
// and helpers with the material defaults, a box body, and a hand-run island
// solve.
#pragma once

#include "physics/collision/boxgeom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Bodies : Collision {
    void SetUp() override {
        Collision::SetUp();
        PholmMaterial_SetDefaults();
        QoReportResetForTests();
    }
    void TearDown() override {
        Collision::TearDown();
        PholmSettings_ResetForTests();
        PholmMaterial_ResetForTests();
        QoReportResetForTests();
    }
};

// A dynamic box body of the given mass and half sizes (inertia from the
// shape), placed at `at`.
inline RigidBody* MakeBox(float mass, const PholmVec& half, const QoMtx& at) {
    auto* body = new RigidBody(new PholmDynamics, new BoxGeom(half));
    body->ComputeMassFromShape(mass);
    body->SetMatrix(at);
    return body;
}

// One island solve run by hand in the world's order: the entities' step
// hooks around the rows of the active joints, prepared, iterated, and read
// back in the order they were added.
inline void SolveByHand(PholmSolver* solver, const std::vector<Entity*>& entities,
                        const std::vector<Joint*>& joints, float dt, int iterations = 8) {
    const float invDt = dt != 0.0f ? 1.0f / dt : 0.0f;
    for (Entity* e : entities)
        e->BeginStep(dt);
    solver->rowCount = 0;
    for (Joint* j : joints)
        if (j->active)
            j->AddRows(solver);
    solver->Prepare(invDt);
    solver->Solve(iterations);
    solver->rowCount = 0;
    for (Joint* j : joints)
        if (j->active)
            j->ReadResults(solver);
    for (Entity* e : entities)
        e->EndStep(dt);
}

// A solver's row store for one joint at a time: Add gives the rows the
// joint's AddRows took (the count in Added), Read the number of rows its
// ReadResults took back. Made and deleted inside a test.
struct RowStore {
    RowStore() : solver(new PholmSolver(kPholmSolverStoreBytes)) {}
    ~RowStore() { delete solver; }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    PholmSolverRow* Add(Joint* joint) {
        solver->rowCount = 0;
        joint->AddRows(solver);
        return solver->rows;
    }
    int Added() const { return solver->rowCount; }
    int Read(Joint* joint) {
        solver->rowCount = 0;
        joint->ReadResults(solver);
        return solver->rowCount;
    }
    PholmSolver* solver;
};

// Captures the debug messages while it lives.
struct DebugLines {
    DebugLines() {
        lines().clear();
        QoSetDebugMsgHook([](const char* line) { lines().emplace_back(line); });
    }
    ~DebugLines() { QoSetDebugMsgHook(nullptr); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
};
