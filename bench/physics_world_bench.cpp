// The world step beside Bullet's btDiscreteDynamicsWorld: columns of 10 unit
// boxes (mass 1, friction 0.5), 100, 500 and 1,000 boxes, each column on a
// floor tile of its own (a static slab 2 x 1 x 2; the columns stand 3 apart),
// stepped at a fixed 1/30 s.
//
// Settling: the first 60 steps after the columns are placed 2 mm apart (the
// scene is built again, outside the timing, every 60 steps). Asleep: a step
// once every body sleeps (the scene is stepped until it does, at most 3,000
// steps, outside the timing). Time is per step.
//
// At whole 1/30 s steps with 8 iterations our columns of ten sink into
// themselves and buckle after some 150 steps, and the boxes that fall off
// their tiles never rest; so our scene is brought to rest in steps of 1/120 s
// (PholmWorld::StepSubdivided) before the asleep steps are timed.
//
// Ours: PholmWorld::Step with its 8 solver iterations; the boxes and tiles
// are of stone (pair friction 0.5). Bullet: btDbvtBroadphase,
// btSequentialImpulseConstraintSolver with 8 iterations, friction sqrt(0.5)
// on every body (Bullet multiplies the two), stepSimulation with no
// substeps. The counters are the shares of boxes asleep and of boxes fallen
// off their tiles at the end.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr float kWorldBenchStep = 1.0f / 30.0f;
constexpr int kWorldBenchColumn = 10;
constexpr float kWorldBenchSpacing = 3.0f;
constexpr float kWorldBenchGap = 1.002f;
constexpr int kWorldBenchSettleSteps = 60;
constexpr int kWorldBenchMostSteps = 3000;
constexpr float kWorldBenchFriction = 0.5f;
constexpr int8_t kWorldBenchStone = 5;

// The place of column c on a square grid.
void WorldBenchColumnAt(int c, int columns, float* x, float* z) {
    const int side = int(std::ceil(std::sqrt(float(columns))));
    *x = float(c % side) * kWorldBenchSpacing;
    *z = float(c / side) * kWorldBenchSpacing;
}

struct PholmScene {
    explicit PholmScene(int boxes) : world(new PholmWorld(2 * boxes + 16)) {
        const int columns = boxes / kWorldBenchColumn;
        for (int c = 0; c < columns; ++c) {
            float x, z;
            WorldBenchColumnAt(c, columns, &x, &z);
            auto* tile = new RigidBody(nullptr, new BoxGeom({1.0f, 0.5f, 1.0f, 0.0f}));
            tile->geom->SetMaterial(kWorldBenchStone);
            tile->SetMatrix(MakePose(x, -0.5f, z, 0, 0, 0));
            world->AddEntity(tile);
            tiles.push_back(tile);
            for (int i = 0; i < kWorldBenchColumn; ++i) {
                auto* box = new RigidBody(new PholmDynamics, new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f}));
                box->geom->SetMaterial(kWorldBenchStone);
                box->ComputeMassFromShape(1.0f);
                box->SetMatrix(MakePose(x, 0.5f + float(i) * kWorldBenchGap, z, 0, 0, 0));
                world->AddEntity(box);
                bodies.push_back(box);
            }
        }
    }
    ~PholmScene() {
        delete world;
        for (RigidBody* b : bodies)
            delete b;
        for (RigidBody* t : tiles)
            delete t;
    }
    void Step() { world->Step(kWorldBenchStep); }
    void SettleStep() { world->StepSubdivided(kWorldBenchStep, 4); }
    bool AllAsleep() const {
        for (const RigidBody* b : bodies)
            if (!b->IsAsleep())
                return false;
        return true;
    }
    double AsleepShare() const { return PholmAsleepShare(bodies); }
    double FallenShare() const {
        int n = 0;
        for (const RigidBody* b : bodies)
            n += b->matrix.m[3][1] < 0.0f;
        return double(n) / double(bodies.size());
    }

    PholmWorld* world;
    std::vector<RigidBody*> bodies;
    std::vector<RigidBody*> tiles;
};

struct BulletScene {
    explicit BulletScene(int boxes)
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          tileShape(btVector3(1.0f, 0.5f, 1.0f)),
          boxShape(btVector3(0.5f, 0.5f, 0.5f)) {
        world.setGravity(btVector3(0, -9.8f, 0));
        world.getSolverInfo().m_numIterations = 8;
        const int columns = boxes / kWorldBenchColumn;
        for (int c = 0; c < columns; ++c) {
            float x, z;
            WorldBenchColumnAt(c, columns, &x, &z);
            Add(&tileShape, 0.0f, x, -0.5f, z);
            for (int i = 0; i < kWorldBenchColumn; ++i)
                boxes_.push_back(Add(&boxShape, 1.0f, x, 0.5f + float(i) * kWorldBenchGap, z));
        }
    }
    ~BulletScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    btRigidBody* Add(btCollisionShape* shape, float mass, float x, float y, float z) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform.setOrigin(btVector3(x, y, z));
        ci.m_friction = std::sqrt(kWorldBenchFriction);
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    void Step() { world.stepSimulation(kWorldBenchStep, 0); }
    void SettleStep() { Step(); }
    bool AllAsleep() const {
        for (const btRigidBody* b : boxes_)
            if (b->getActivationState() != ISLAND_SLEEPING)
                return false;
        return true;
    }
    double AsleepShare() const {
        int n = 0;
        for (const btRigidBody* b : boxes_)
            n += b->getActivationState() == ISLAND_SLEEPING;
        return double(n) / double(boxes_.size());
    }
    double FallenShare() const {
        int n = 0;
        for (const btRigidBody* b : boxes_)
            n += b->getCenterOfMassPosition().y() < 0.0f;
        return double(n) / double(boxes_.size());
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape tileShape, boxShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> boxes_;
};

template <class Scene>
void WorldBenchCounters(benchmark::State& state, const Scene& scene) {
    state.counters["asleep"] = scene.AsleepShare();
    state.counters["fallen"] = scene.FallenShare();
}

template <class Scene>
void WorldBenchSettling(benchmark::State& state) {
    const int boxes = int(state.range(0));
    auto scene = std::make_unique<Scene>(boxes);
    int steps = 0;
    for (auto _ : state) {
        if (steps == kWorldBenchSettleSteps) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>(boxes);
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
        ++steps;
    }
    WorldBenchCounters(state, *scene);
}

template <class Scene>
void WorldBenchAsleep(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (int i = 0; i < kWorldBenchMostSteps && !scene.AllAsleep(); ++i)
        scene.SettleStep();
    for (auto _ : state)
        scene.Step();
    WorldBenchCounters(state, scene);
}

void BM_PholmWorldSettling(benchmark::State& state) { WorldBenchSettling<PholmScene>(state); }
void BM_BulletWorldSettling(benchmark::State& state) { WorldBenchSettling<BulletScene>(state); }
void BM_PholmWorldAsleep(benchmark::State& state) { WorldBenchAsleep<PholmScene>(state); }
void BM_BulletWorldAsleep(benchmark::State& state) { WorldBenchAsleep<BulletScene>(state); }

BENCHMARK(BM_PholmWorldSettling)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletWorldSettling)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PholmWorldAsleep)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletWorldAsleep)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
