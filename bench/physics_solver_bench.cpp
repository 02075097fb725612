// The island solver beside Bullet's sequential-impulse solver, on a resting
// column of 10 and of 100 unit boxes on a fixed floor, four contacts per
// touching face.
//
// Ours: the contact joints of the column (each box against the one below,
// the lowest against the fixed world), with the bodies' step begun so that
// their world inverse inertias are attached. Timed: the solver's preparation
// and 8 sweeps over the rows (the rows added once beforehand), and the same
// with the rows added by the joints in every round. The accumulators are
// cleared before each round, as the start of a step leaves them.
//
// Bullet: the same column in a btDiscreteDynamicsWorld; its own narrow phase
// makes the manifolds once, outside the timing; then
// btSequentialImpulseConstraintSolver::solveGroup with 8 iterations over
// them, two friction directions per contact like ours and no early stop
// on a small residual. solveGroup includes its conversion of the contact
// points into rows.
//
// The counter ns/row/sweep divides the time of one round by the rows and
// the 8 sweeps.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/contactjoint.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kSolverBenchSweeps = 8;
constexpr float kSolverBenchStep = 1.0f / 30.0f;
constexpr float kSolverBenchDepth = 0.005f;
constexpr float kSolverBenchFriction = 0.5f;
const float kSolverBenchCorners[4][2] = {
    {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

struct PholmColumn {
    explicit PholmColumn(int boxes) : solver(new PholmSolver(kPholmSolverStoreBytes)) {
        for (int i = 0; i < boxes; ++i) {
            auto* body = new RigidBody(new PholmDynamics, new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f}));
            body->ComputeMassFromShape(1.0f);
            body->SetMatrix(MakePose(0.0f, 0.5f + float(i), 0.0f, 0, 0, 0));
            body->BeginStep(kSolverBenchStep);  // gravity in, world inverse inertia attached
            RigidBody* below = i > 0 ? bodies.back() : nullptr;
            for (const auto& c : kSolverBenchCorners) {
                auto* joint = new ContactJoint(body, below, kSolverBenchFriction, 0);
                joint->Set({c[0], float(i), c[1], 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f},
                           kSolverBenchDepth);
                joints.push_back(joint);
            }
            bodies.push_back(body);
        }
        AddRows();
    }
    ~PholmColumn() {
        for (ContactJoint* j : joints)
            delete j;
        for (RigidBody* b : bodies) {
            b->EndStep(kSolverBenchStep);
            delete b;
        }
        delete solver;
    }
    void AddRows() {
        solver->rowCount = 0;
        for (ContactJoint* j : joints)
            j->AddRows(solver);
    }
    void ClearAccumulators() {
        for (RigidBody* b : bodies) {
            b->dynamics->force = {0.0f, 0.0f, 0.0f, 1.0f};
            b->dynamics->torque = {0.0f, 0.0f, 0.0f, 1.0f};
        }
    }

    PholmSolver* solver;
    std::vector<RigidBody*> bodies;
    std::vector<ContactJoint*> joints;
};

void SolverBenchCounters(benchmark::State& state, int rows) {
    state.counters["rows"] = rows;
    state.counters["ns/row/sweep"] = benchmark::Counter(
        double(rows) * kSolverBenchSweeps * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PholmSolverPrepareSweeps(benchmark::State& state) {
    PholmColumn column(int(state.range(0)));
    for (auto _ : state) {
        column.ClearAccumulators();
        column.solver->Prepare(1.0f / kSolverBenchStep);
        column.solver->Solve(kSolverBenchSweeps);
        benchmark::DoNotOptimize(column.bodies.back()->dynamics->force);
    }
    SolverBenchCounters(state, column.solver->rowCount);
}

void BM_PholmSolverRowsPrepareSweeps(benchmark::State& state) {
    PholmColumn column(int(state.range(0)));
    for (auto _ : state) {
        column.ClearAccumulators();
        column.AddRows();
        column.solver->Prepare(1.0f / kSolverBenchStep);
        column.solver->Solve(kSolverBenchSweeps);
        benchmark::DoNotOptimize(column.bodies.back()->dynamics->force);
    }
    SolverBenchCounters(state, column.solver->rowCount);
}

struct BulletColumn {
    explicit BulletColumn(int boxes)
        : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.8f, 0));
        const float friction = std::sqrt(kSolverBenchFriction);  // Bullet multiplies the two
        floorShape = std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50));
        Add(floorShape.get(), 0.0f, -0.5f, friction);
        boxShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        for (int i = 0; i < boxes; ++i)
            Add(boxShape.get(), 1.0f, 0.5f + float(i) - kSolverBenchDepth * float(i + 1), friction);
        world.performDiscreteCollisionDetection();
        manifolds = dispatcher.getInternalManifoldPointer();
        manifoldCount = dispatcher.getNumManifolds();
        for (int m = 0; m < manifoldCount; ++m)
            points += manifolds[m]->getNumContacts();
        info = world.getSolverInfo();
        info.m_numIterations = kSolverBenchSweeps;
        info.m_timeStep = kSolverBenchStep;
        info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        info.m_leastSquaresResidualThreshold = -1.0f;  // every iteration runs, as ours do
    }
    ~BulletColumn() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    void Add(btCollisionShape* shape, float mass, float y, float friction) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform.setOrigin(btVector3(0, y, 0));
        ci.m_friction = friction;
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(bodies.back().get());
    }
    void Solve() {
        btCollisionObjectArray& objects = world.getCollisionObjectArray();
        solver.solveGroup(&objects[0], objects.size(), manifolds, manifoldCount, nullptr, 0, info,
                          nullptr, &dispatcher);
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::unique_ptr<btBoxShape> floorShape, boxShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btPersistentManifold** manifolds = nullptr;
    int manifoldCount = 0;
    int points = 0;
    btContactSolverInfo info;
};

void BM_BulletSolveGroup(benchmark::State& state) {
    const int boxes = int(state.range(0));
    BulletColumn column(boxes);
    if (column.points != 4 * boxes) {
        state.SkipWithError("the narrow phase did not find four contacts per face");
        return;
    }
    const int rows = 3 * column.points;  // a normal and two friction rows per contact
    for (auto _ : state) {
        column.Solve();
        benchmark::DoNotOptimize(column.bodies.back()->getLinearVelocity());
    }
    state.counters["contacts"] = column.points;
    SolverBenchCounters(state, rows);
}

BENCHMARK(BM_PholmSolverPrepareSweeps)->Arg(10)->Arg(100);
BENCHMARK(BM_PholmSolverRowsPrepareSweeps)->Arg(10)->Arg(100);
BENCHMARK(BM_BulletSolveGroup)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
