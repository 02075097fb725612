// World steps of a cloth draped over a sphere, beside Bullet's soft-body
// patch in a btSoftRigidDynamicsWorld.
//
// A 2 x 2 m cloth of 20 x 20 quads (21 x 21 particles) lies flat 1.2 m up,
// pinned at the two corners of one edge, over a still sphere of radius 0.5
// whose top is 1 m up; it falls onto the sphere under a gravity of 19.6
// m/s^2 (our cloth's own). The first 300 steps of 1/30 s are run (the scene
// is built again, outside the timing, every 300 steps); time is per step.
//
// Ours: PholmWorld::Step with its 8 solver iterations, the cloth built from
// a dynamic mesh, the sphere a static body (cloth contacts against bodies
// without a dynamics record switched on). Bullet: btSoftBodyHelpers::
// CreatePatch with diagonals, 8 position iterations, the sphere a static
// btSphereShape body, btDbvtBroadphase and btSequentialImpulseConstraintSolver.
// The counters are the deepest particle inside the sphere and the lowest
// particle after the 300 steps (metres).
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/mesh_builder.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kClothBenchQuads = 20;
constexpr float kClothBenchSize = 2.0f;
constexpr float kClothBenchHeight = 1.2f;
constexpr float kClothBenchRadius = 0.5f;
constexpr float kClothBenchCentreY = 0.5f;
constexpr float kClothBenchGravity = -19.6f;
constexpr float kClothBenchStep = 1.0f / 30.0f;
constexpr int kClothBenchSteps = 300;

// How far a point lies inside the sphere (negative outside).
float ClothBenchInside(float x, float y, float z) {
    const float dy = y - kClothBenchCentreY;
    return kClothBenchRadius - std::sqrt(x * x + dy * dy + z * z);
}

struct PholmClothScene {
    PholmClothScene() : world(new PholmWorld(64)) {
        g_pholmSettings.clothStaticContacts = 1;
        mesh.Grid(kClothBenchQuads, kClothBenchQuads, kClothBenchSize / float(kClothBenchQuads),
                  kClothBenchHeight);
        sphere = new RigidBody(nullptr, new SphereGeom(kClothBenchRadius));
        sphere->SetMatrix(MakePose(0.0f, kClothBenchCentreY, 0.0f, 0, 0, 0));
        world->AddEntity(sphere);
        cloth = new Cloth;
        cloth->pinnedIds = pins;
        cloth->pinnedCount = 2;
        cloth->SetGeom(new DynamicMesh(mesh.Data()));
        world->AddEntity(cloth);
    }
    ~PholmClothScene() {
        delete world;
        delete cloth;
        delete sphere;
    }
    void Step() { world->Step(kClothBenchStep); }
    template <class Visit>
    void ForParticles(Visit visit) const {
        for (const PholmClothParticle* p = cloth->particles; p; p = p->next)
            visit(p->position.x, p->position.y, p->position.z);
    }

    const uint16_t pins[2] = {0, kClothBenchQuads};
    MeshBuilder mesh;
    PholmWorld* world;
    RigidBody* sphere;
    Cloth* cloth;
};

struct BulletClothScene {
    BulletClothScene()
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          ball(kClothBenchRadius) {
        const btVector3 gravity(0, kClothBenchGravity, 0);
        world.setGravity(gravity);
        world.getSolverInfo().m_numIterations = 8;
        btSoftBodyWorldInfo& info = world.getWorldInfo();
        info.m_broadphase = &broadphase;
        info.m_dispatcher = &dispatcher;
        info.m_gravity = gravity;
        info.m_sparsesdf.Initialize();
        btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, &ball);
        ci.m_startWorldTransform = ToBullet(MakePose(0.0f, kClothBenchCentreY, 0.0f, 0, 0, 0));
        body = std::make_unique<btRigidBody>(ci);
        world.addRigidBody(body.get());
        const float h = 0.5f * kClothBenchSize;
        patch = btSoftBodyHelpers::CreatePatch(
            info, btVector3(-h, kClothBenchHeight, -h), btVector3(h, kClothBenchHeight, -h),
            btVector3(-h, kClothBenchHeight, h), btVector3(h, kClothBenchHeight, h),
            kClothBenchQuads + 1, kClothBenchQuads + 1, 1 + 2, true);
        patch->m_cfg.piterations = 8;
        patch->setTotalMass(float((kClothBenchQuads + 1) * (kClothBenchQuads + 1)));
        world.addSoftBody(patch);
    }
    ~BulletClothScene() {
        world.removeSoftBody(patch);
        delete patch;
        world.removeRigidBody(body.get());
    }
    void Step() { world.stepSimulation(kClothBenchStep, 0); }
    template <class Visit>
    void ForParticles(Visit visit) const {
        for (int i = 0; i < patch->m_nodes.size(); ++i) {
            const btVector3& x = patch->m_nodes[i].m_x;
            visit(float(x.x()), float(x.y()), float(x.z()));
        }
    }

    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world;
    btSphereShape ball;
    std::unique_ptr<btRigidBody> body;
    btSoftBody* patch = nullptr;
};

template <class Scene>
void ClothBenchRun(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    int steps = 0;
    for (auto _ : state) {
        if (steps == kClothBenchSteps) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>();
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
        ++steps;
    }
    // The counters from a fresh run of the 300 steps.
    scene = std::make_unique<Scene>();
    for (int i = 0; i < kClothBenchSteps; ++i)
        scene->Step();
    float deepest = -1.0f, lowest = kClothBenchHeight;
    scene->ForParticles([&](float x, float y, float z) {
        deepest = std::max(deepest, ClothBenchInside(x, y, z));
        lowest = std::min(lowest, y);
    });
    state.counters["deepest_inside_m"] = deepest;
    state.counters["lowest_m"] = lowest;
}

void BM_ClothDrape_Pholm(benchmark::State& state) { ClothBenchRun<PholmClothScene>(state); }
void BM_ClothDrape_Bullet(benchmark::State& state) { ClothBenchRun<BulletClothScene>(state); }

}  // namespace

BENCHMARK(BM_ClothDrape_Pholm);
BENCHMARK(BM_ClothDrape_Bullet);

BENCHMARK_MAIN();
