// Character moves over level terrain beside Bullet's
// btKinematicCharacterController on a btBvhTriangleMeshShape of the same
// triangles.
//
// The ground: 10,000 quads (100 x 100 cells of 1 m, 20,000 triangles) of
// gentle hills, a KdTerrain on a static body. 8 capsule characters (radius
// 0.3, half length 0.5) walk at 3 m/s round circles of 6 to 13 m about
// repeatable centres in the middle of the ground, with gravity, and 20 loose
// unit boxes (mass 1) stand on their paths. A frame moves the 8 characters
// (that is what is timed) and then steps the world for the boxes (outside
// the timing); the first 300 frames of 1/30 s are run, the scene built again
// outside the timing every 300 frames. Time is per frame of 8 moves.
//
// Ours: Character::Move with a contact list of 32, the world stepped with its
// 8 solver iterations. Bullet: a btPairCachingGhostObject per character with
// the same capsule (btCapsuleShape), step height 0.35, gravity 9.8, a walk
// displacement per frame, btKinematicCharacterController::updateAction
// timed; btDbvtBroadphase with the ghost pair callback,
// btSequentialImpulseConstraintSolver with 8 iterations, stepSimulation with
// no substeps outside the timing (it also moves the ghosts' broad-phase
// entries; our move refreshes its own). Bullet's controller does not push
// the boxes; ours does. The counters are the mean distance the characters
// walked and the share of them under the ground at the end.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kCharBenchCells = 100;
constexpr int kCharBenchWalkers = 8;
constexpr int kCharBenchBoxes = 20;
constexpr float kCharBenchFrame = 1.0f / 30.0f;
constexpr int kCharBenchFrames = 300;
constexpr float kCharBenchSpeed = 3.0f;
constexpr float kCharBenchRadius = 0.3f;
constexpr float kCharBenchHalf = 0.5f;
constexpr float kCharBenchGravity = -9.8f;
constexpr int8_t kCharBenchStone = 5;

float CharBenchHeight(float x, float z) {
    return 1.5f * std::sin(0.15f * x) * std::cos(0.12f * z) + 0.3f * std::sin(0.4f * x + 0.3f * z);
}

// A walker's circle: centre, radius, the angle it starts at and its sense.
struct CharBenchCircle {
    float x, z, radius, start, sense;
    float At(int frame, float* px, float* pz) const {
        const float turn = sense * kCharBenchSpeed / radius * kCharBenchFrame * float(frame);
        *px = x + radius * std::cos(start + turn);
        *pz = z + radius * std::sin(start + turn);
        return start + turn;
    }
    // The walking velocity at a frame: along the circle's tangent.
    void Velocity(int frame, float* vx, float* vz) const {
        float px, pz;
        const float a = At(frame, &px, &pz);
        *vx = -sense * kCharBenchSpeed * std::sin(a);
        *vz = sense * kCharBenchSpeed * std::cos(a);
    }
};

struct CharBenchShared {
    CharBenchShared() {
        const float h = -0.5f * kCharBenchCells;
        builder.AddGrid(kCharBenchCells, kCharBenchCells, 1.0f, h, h, CharBenchHeight);
        record = builder.Build(4);
        PhysicsBenchUniform u(2024);
        for (int i = 0; i < kCharBenchWalkers; ++i)
            circles.push_back(
                {u(-20, 20), u(-20, 20), u(6, 13), u(0, 6.2831853f), i % 2 ? 1.0f : -1.0f});
        // Boxes a little off the circles, a quarter turn apart.
        for (int i = 0; i < kCharBenchBoxes; ++i) {
            const CharBenchCircle& c = circles[size_t(i) % circles.size()];
            const float a = c.start + c.sense * (0.4f + 1.57f * float(i / kCharBenchWalkers));
            const float r = c.radius + u(-0.3f, 0.3f);
            boxes.push_back(
                {c.x + r * std::cos(a), 0.0f, c.z + r * std::sin(a), 0, int(u(0, 65536)), 0});
            boxes.back().y = CharBenchHeight(boxes.back().x, boxes.back().z) + 0.7f;
        }
    }
    KdTerrainBuilder builder;
    const PholmTerrainData* record;
    std::vector<CharBenchCircle> circles;
    struct Place {
        float x, y, z;
        int ax, ay, az;
    };
    std::vector<Place> boxes;
};

const CharBenchShared& CharBenchScene() {
    static CharBenchShared shared;
    return shared;
}

// The feet's height above the ground at the character's place.
float CharBenchAbove(float x, float feetY, float z) { return feetY - CharBenchHeight(x, z); }

struct PholmCharacterScene {
    PholmCharacterScene() : world(new PholmWorld(kCharBenchWalkers + kCharBenchBoxes + 16)) {
        const CharBenchShared& s = CharBenchScene();
        ground = new RigidBody(nullptr, new KdTerrain(s.record));
        ground->geom->SetMaterial(kCharBenchStone);
        ground->SetMatrix(MakePose(0, 0, 0, 0, 0, 0));
        world->AddEntity(ground);
        for (const CharBenchShared::Place& p : s.boxes) {
            RigidBody* box = PholmMakeBoxBody(1.0f, {0.5f, 0.5f, 0.5f, 0.0f});
            box->geom->SetMaterial(kCharBenchStone);
            box->SetMatrix(MakePose(p.x, p.y, p.z, p.ax, p.ay, p.az));
            world->AddEntity(box);
            boxes.push_back(box);
        }
        for (const CharBenchCircle& c : s.circles) {
            auto* walker = new Character;
            walker->SetCapsuleShape(kCharBenchRadius, kCharBenchHalf);
            float x, z;
            c.At(0, &x, &z);
            walker->SetPosition({x, CharBenchHeight(x, z) + 0.85f, z, 1.0f});
            world->AddEntity(walker);
            walkers.push_back(walker);
        }
        contacts.Init(storage, 32);
    }
    ~PholmCharacterScene() {
        delete world;
        for (Character* c : walkers)
            delete c;
        for (RigidBody* b : boxes)
            delete b;
        delete ground;
    }
    void Move(int frame) {
        const CharBenchShared& s = CharBenchScene();
        for (size_t i = 0; i < walkers.size(); ++i) {
            Character* c = walkers[i];
            float vx, vz;
            s.circles[i].Velocity(frame, &vx, &vz);
            const float vy = c->velocity.y + kCharBenchGravity * kCharBenchFrame;
            c->velocity = {vx, vy, vz, 1.0f};
            const float* before = c->matrix.m[3];
            const float x0 = before[0], z0 = before[2];
            contacts.count = 0;
            c->Move(kCharBenchFrame, &contacts);
            const float dx = c->matrix.m[3][0] - x0, dz = c->matrix.m[3][2] - z0;
            walked += std::sqrt(dx * dx + dz * dz);
        }
    }
    void Step() { world->Step(kCharBenchFrame); }
    double Walked() const { return walked / double(walkers.size()); }
    double UnderShare() const {
        int n = 0;
        for (const Character* c : walkers) {
            const float* t = c->matrix.m[3];
            n += CharBenchAbove(t[0], t[1] + c->GetStandingOffset(), t[2]) < -0.25f;
        }
        return double(n) / double(walkers.size());
    }

    PholmWorld* world;
    RigidBody* ground;
    std::vector<RigidBody*> boxes;
    std::vector<Character*> walkers;
    PholmContact storage[32];
    PholmContactList contacts;
    double walked = 0.0;
};

struct BulletCharacterScene {
    BulletCharacterScene()
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          boxShape(btVector3(0.5f, 0.5f, 0.5f)),
          capsule(kCharBenchRadius, 2.0f * kCharBenchHalf) {
        const CharBenchShared& s = CharBenchScene();
        world.setGravity(btVector3(0, kCharBenchGravity, 0));
        world.getSolverInfo().m_numIterations = 8;
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        mesh.Add(s.builder);
        Add(mesh.Build(), 0.0f, MakePose(0, 0, 0, 0, 0, 0));
        for (const CharBenchShared::Place& p : s.boxes)
            Add(&boxShape, 1.0f, MakePose(p.x, p.y, p.z, p.ax, p.ay, p.az));
        for (const CharBenchCircle& c : s.circles) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            float x, z;
            c.At(0, &x, &z);
            const btTransform start(btQuaternion::getIdentity(),
                                    btVector3(x, CharBenchHeight(x, z) + 0.85f, z));
            ghost->setWorldTransform(start);
            ghost->setCollisionShape(&capsule);
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            auto controller = std::make_unique<btKinematicCharacterController>(
                ghost.get(), &capsule, 0.35f, btVector3(0, 1, 0));
            controller->setGravity(btVector3(0, kCharBenchGravity, 0));
            // The controller turns its ghost from its own default up axis to
            // the one given; the capsule stands along y again.
            ghost->setWorldTransform(start);
            world.addCollisionObject(
                ghost.get(), btBroadphaseProxy::CharacterFilter,
                btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            ghosts.push_back(std::move(ghost));
            controllers.push_back(std::move(controller));
        }
    }
    ~BulletCharacterScene() {
        for (auto& g : ghosts)
            world.removeCollisionObject(g.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    void Add(btCollisionShape* shape, float mass, const QoMtx& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = ToBullet(at);
        ci.m_friction = std::sqrt(0.5f);
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(bodies.back().get());
    }
    void Move(int frame) {
        const CharBenchShared& s = CharBenchScene();
        for (size_t i = 0; i < controllers.size(); ++i) {
            float vx, vz;
            s.circles[i].Velocity(frame, &vx, &vz);
            const btVector3 before = ghosts[i]->getWorldTransform().getOrigin();
            controllers[i]->setWalkDirection(btVector3(vx, 0, vz) * kCharBenchFrame);
            controllers[i]->updateAction(&world, kCharBenchFrame);
            const btVector3 d = ghosts[i]->getWorldTransform().getOrigin() - before;
            walked += std::sqrt(d.x() * d.x() + d.z() * d.z());
        }
    }
    void Step() { world.stepSimulation(kCharBenchFrame, 0); }
    double Walked() const { return walked / double(controllers.size()); }
    double UnderShare() const {
        int n = 0;
        for (const auto& g : ghosts) {
            const btVector3 p = g->getWorldTransform().getOrigin();
            n += CharBenchAbove(p.x(), p.y() - kCharBenchRadius - kCharBenchHalf, p.z()) < -0.25f;
        }
        return double(n) / double(ghosts.size());
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btGhostPairCallback ghostCallback;
    btBoxShape boxShape;
    btCapsuleShape capsule;
    BulletTerrainMesh mesh;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    double walked = 0.0;
};

template <class Scene>
void CharBenchRun(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    int frame = 0;
    for (auto _ : state) {
        if (frame == kCharBenchFrames) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>();
            frame = 0;
            state.ResumeTiming();
        }
        scene->Move(frame);
        state.PauseTiming();
        scene->Step();
        state.ResumeTiming();
        ++frame;
    }
    state.counters["walked_m"] = scene->Walked();
    state.counters["under"] = scene->UnderShare();
}

void BM_PholmCharacterMove(benchmark::State& state) { CharBenchRun<PholmCharacterScene>(state); }
void BM_BulletCharacterMove(benchmark::State& state) { CharBenchRun<BulletCharacterScene>(state); }

// Whole runs of 300 frames, so that both time the same stretch.
BENCHMARK(BM_PholmCharacterMove)->Iterations(3 * kCharBenchFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletCharacterMove)->Iterations(3 * kCharBenchFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
