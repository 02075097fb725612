// World steps of bodies on level terrain beside Bullet's
// btDiscreteDynamicsWorld on a btBvhTriangleMeshShape of the same triangles.
//
// The ground: 10,000 quads (100 x 100 cells of 1 m, 20,000 triangles) of
// gentle hills, a KdTerrain on a static body. 100 spheres of radius 0.5 and
// 100 unit boxes (mass 1, friction 0.5 against the ground) are dropped from
// 1 to 3 m above it over the middle 80 x 80 m at repeatable places and turns;
// the spheres roll down into the hollows and the boxes tumble and come to
// rest. Each benchmark runs the first 300 steps of 1/30 s after the drop
// (the scene is built again, outside the timing, every 300 steps); time is
// per step.
//
// Ours, twice: with the terrain agents keeping their gathered triangles and
// child agents while a body stays inside its gathered box (the terrain is
// static), and with a rebuild forced at every step (the terrain shape is
// given no entity, so that the agents cannot count it as still: every call
// gathers the triangles and makes the child agents again, over the same
// boxes). PholmWorld::Step with its 8 solver iterations. Bullet:
// btDbvtBroadphase, btSequentialImpulseConstraintSolver with 8 iterations,
// friction sqrt(0.5) on every body (Bullet multiplies the two),
// stepSimulation with no substeps. The counters are the shares of bodies
// asleep and of bodies under the ground (fallen through it, not off its
// edge) at the end.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kTerrainBenchCells = 100;
constexpr int kTerrainBenchEach = 100;  // spheres, and boxes
constexpr float kTerrainBenchSpread = 80.0f;
constexpr float kTerrainBenchStep = 1.0f / 30.0f;
constexpr int kTerrainBenchSteps = 300;
constexpr float kTerrainBenchFriction = 0.5f;
constexpr int8_t kTerrainBenchStone = 5;

float TerrainBenchHeight(float x, float z) {
    return 1.5f * std::sin(0.15f * x) * std::cos(0.12f * z) + 0.3f * std::sin(0.4f * x + 0.3f * z);
}

// A body over the ground (not rolled off its edge) but under its surface.
bool TerrainBenchThrough(float x, float y, float z) {
    const float edge = 0.5f * kTerrainBenchCells;
    return std::fabs(x) < edge && std::fabs(z) < edge && y < TerrainBenchHeight(x, z) - 0.25f;
}

// Where each body starts: its place and three turns.
struct TerrainBenchDrop {
    float x, y, z;
    int ax, ay, az;
};

std::vector<TerrainBenchDrop> TerrainBenchDrops() {
    PhysicsBenchUniform u(4049);
    std::vector<TerrainBenchDrop> drops(2 * kTerrainBenchEach);
    const float half = 0.5f * kTerrainBenchSpread;
    for (auto& d : drops) {
        d.x = u(-half, half);
        d.z = u(-half, half);
        d.y = TerrainBenchHeight(d.x, d.z) + u(1.5f, 3.5f);
        d.ax = int(u(0, 65536));
        d.ay = int(u(0, 65536));
        d.az = int(u(0, 65536));
    }
    return drops;
}

// The ground's record, shared by every scene.
struct TerrainBenchGround {
    TerrainBenchGround() {
        const float h = -0.5f * kTerrainBenchCells;
        builder.AddGrid(kTerrainBenchCells, kTerrainBenchCells, 1.0f, h, h, TerrainBenchHeight);
        record = builder.Build(4);
    }
    KdTerrainBuilder builder;
    const PholmTerrainData* record;
    std::vector<TerrainBenchDrop> drops = TerrainBenchDrops();
};

const TerrainBenchGround& TerrainBenchShared() {
    static TerrainBenchGround ground;
    return ground;
}

struct PholmTerrainScene {
    explicit PholmTerrainScene(bool cached) : world(new PholmWorld(2 * kTerrainBenchEach + 16)) {
        const TerrainBenchGround& g = TerrainBenchShared();
        ground = new RigidBody(nullptr, new KdTerrain(g.record));
        ground->geom->SetMaterial(kTerrainBenchStone);
        ground->SetMatrix(MakePose(0, 0, 0, 0, 0, 0));
        world->AddEntity(ground);
        if (!cached)
            ground->geom->SetBody(nullptr);
        for (size_t i = 0; i < g.drops.size(); ++i) {
            const TerrainBenchDrop& d = g.drops[i];
            Geom* shape = i < kTerrainBenchEach ? static_cast<Geom*>(new SphereGeom(0.5f))
                                                : new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f});
            auto* body = new RigidBody(new PholmDynamics, shape);
            body->geom->SetMaterial(kTerrainBenchStone);
            body->ComputeMassFromShape(1.0f);
            body->SetMatrix(MakePose(d.x, d.y, d.z, d.ax, d.ay, d.az));
            world->AddEntity(body);
            bodies.push_back(body);
        }
    }
    ~PholmTerrainScene() {
        delete world;
        for (RigidBody* b : bodies)
            delete b;
        delete ground;
    }
    void Step() { world->Step(kTerrainBenchStep); }
    double AsleepShare() const { return PholmAsleepShare(bodies); }
    double FallenShare() const {
        int n = 0;
        for (const RigidBody* b : bodies) {
            const float* t = b->matrix.m[3];
            n += TerrainBenchThrough(t[0], t[1], t[2]);
        }
        return double(n) / double(bodies.size());
    }

    PholmWorld* world;
    RigidBody* ground;
    std::vector<RigidBody*> bodies;
};

struct BulletTerrainScene {
    BulletTerrainScene()
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          sphereShape(0.5f),
          boxShape(btVector3(0.5f, 0.5f, 0.5f)) {
        const TerrainBenchGround& g = TerrainBenchShared();
        world.setGravity(btVector3(0, -9.8f, 0));
        world.getSolverInfo().m_numIterations = 8;
        mesh.Add(g.builder);
        Add(mesh.Build(), 0.0f, MakePose(0, 0, 0, 0, 0, 0));
        for (size_t i = 0; i < g.drops.size(); ++i) {
            const TerrainBenchDrop& d = g.drops[i];
            btCollisionShape* shape =
                i < kTerrainBenchEach ? static_cast<btCollisionShape*>(&sphereShape) : &boxShape;
            movers.push_back(Add(shape, 1.0f, MakePose(d.x, d.y, d.z, d.ax, d.ay, d.az)));
        }
    }
    ~BulletTerrainScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    btRigidBody* Add(btCollisionShape* shape, float mass, const QoMtx& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = ToBullet(at);
        ci.m_friction = std::sqrt(kTerrainBenchFriction);
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    void Step() { world.stepSimulation(kTerrainBenchStep, 0); }
    double AsleepShare() const {
        int n = 0;
        for (const btRigidBody* b : movers)
            n += b->getActivationState() == ISLAND_SLEEPING;
        return double(n) / double(movers.size());
    }
    double FallenShare() const {
        int n = 0;
        for (const btRigidBody* b : movers) {
            const btVector3 p = b->getCenterOfMassPosition();
            n += TerrainBenchThrough(p.x(), p.y(), p.z());
        }
        return double(n) / double(movers.size());
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btSphereShape sphereShape;
    btBoxShape boxShape;
    BulletTerrainMesh mesh;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> movers;
};

template <class Scene, class... Args>
void TerrainBenchRun(benchmark::State& state, Args... args) {
    auto scene = std::make_unique<Scene>(args...);
    int steps = 0;
    for (auto _ : state) {
        if (steps == kTerrainBenchSteps) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>(args...);
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
        ++steps;
    }
    state.counters["asleep"] = scene->AsleepShare();
    state.counters["fallen"] = scene->FallenShare();
}

void BM_PholmTerrainCached(benchmark::State& state) {
    TerrainBenchRun<PholmTerrainScene>(state, true);
}
void BM_PholmTerrainRebuilt(benchmark::State& state) {
    TerrainBenchRun<PholmTerrainScene>(state, false);
}
void BM_BulletTerrain(benchmark::State& state) { TerrainBenchRun<BulletTerrainScene>(state); }

// Whole runs of 300 steps, so that every variant times the same stretch.
BENCHMARK(BM_PholmTerrainCached)->Iterations(3 * kTerrainBenchSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PholmTerrainRebuilt)
    ->Iterations(3 * kTerrainBenchSteps)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletTerrain)->Iterations(3 * kTerrainBenchSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
