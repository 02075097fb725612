// Contact generation beside Bullet's convex-convex collision algorithm, on the
// same pairs: a box resting on a larger box (0.01 deep, turned a little) and
// a capsule lying on that box. Our agent is made once and asked for its
// manifold each iteration; Bullet's algorithm is made once through a
// btCollisionDispatcher (its convex-convex creator registered for box pairs
// too, where the dispatcher would pick its box-box algorithm, and the boxes'
// polyhedral features built so that it clips faces as we do) and processes
// the pair into a btManifoldResult each iteration. Before timing, both sides
// must find the pair touching. Then making and deleting an agent through the
// physics pool beside new and delete of a block of the same size.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <memory>

#include "bench/physics_bench_support.h"
#include "physics/collision/agent.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/convexconvexagent.h"

namespace {

enum NarrowPair { kBoxOnBox, kCapsuleOnBox };

// The pair on both sides: the resting shape first, the floor box second.
struct Scene {
    std::unique_ptr<ConvexGeom> a, b;
    std::unique_ptr<btConvexShape> ba, bb;
    QoMtx poseA, poseB;
};

Scene MakeScene(NarrowPair kind) {
    Scene s;
    s.poseB = MakePose(0, 0, 0, 0, 0, 0);
    s.b.reset(new BoxGeom(PholmVecSet(2, 0.5f, 2, 0)));
    auto* floor = new btBoxShape(btVector3(2, 0.5f, 2));
    floor->setMargin(0.01f);  // the library's default margin, so the cores agree
    floor->initializePolyhedralFeatures();
    s.bb.reset(floor);
    if (kind == kBoxOnBox) {
        s.poseA = MakePose(0.3f, 0.99f, -0.2f, 0, 0x0800, 0);
        s.a.reset(new BoxGeom(PholmVecSet(0.5f, 0.5f, 0.5f, 0)));
        auto* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
        box->setMargin(0.01f);
        box->initializePolyhedralFeatures();
        s.ba.reset(box);
    } else {
        s.poseA = MakePose(0.2f, 0.69f, 0.1f, 0, 0x0800, 0x4000);
        s.a.reset(new CapsuleGeom(0.2f, 0.5f));
        s.ba.reset(new btCapsuleShape(0.2f, 1.0f));
    }
    s.a->SetMatrix(&s.poseA);
    s.b->SetMatrix(&s.poseB);
    return s;
}

constexpr uint32_t kNarrowCapacity = 128;  // what a body pair keeps on its stack

void BM_PholmGenerateContacts(benchmark::State& state) {
    const Scene s = MakeScene(NarrowPair(state.range(0)));
    Agent* agent = Agent::Create(s.a.get(), s.b.get());
    PholmContact storage[kNarrowCapacity];
    PholmContactList list;
    list.Init(storage, kNarrowCapacity);
    agent->GenerateContacts(&list);
    if (list.count == 0)
        state.SkipWithError("no contact");
    const uint32_t found = list.count;
    for (auto _ : state) {
        list.Init(storage, kNarrowCapacity);
        agent->GenerateContacts(&list);
        benchmark::DoNotOptimize(list.count);
        benchmark::DoNotOptimize(storage[0]);
    }
    state.counters["contacts"] = found;
    delete agent;
}

void BM_BulletConvexConvex(benchmark::State& state) {
    const Scene s = MakeScene(NarrowPair(state.range(0)));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    dispatcher.registerCollisionCreateFunc(
        BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
        config.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE,
                                               CONVEX_HULL_SHAPE_PROXYTYPE));
    btCollisionObject objA, objB;
    objA.setCollisionShape(s.ba.get());
    objB.setCollisionShape(s.bb.get());
    objA.setWorldTransform(ToBullet(s.poseA));
    objB.setWorldTransform(ToBullet(s.poseB));
    const btCollisionObjectWrapper wa(nullptr, s.ba.get(), &objA, objA.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wb(nullptr, s.bb.get(), &objB, objB.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm =
        dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    const btDispatcherInfo info;
    int points = 0;
    {
        btManifoldResult result(&wa, &wb);
        algorithm->processCollision(&wa, &wb, info, &result);
        if (result.getPersistentManifold())
            points = result.getPersistentManifold()->getNumContacts();
    }
    if (points == 0)
        state.SkipWithError("no contact");
    for (auto _ : state) {
        btManifoldResult result(&wa, &wb);
        algorithm->processCollision(&wa, &wb, info, &result);
        benchmark::DoNotOptimize(result.getPersistentManifold());
    }
    state.counters["contacts"] = points;
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
}

void BM_PholmAgentCreateDelete(benchmark::State& state) {
    const Scene s = MakeScene(kBoxOnBox);
    for (auto _ : state) {
        Agent* agent = Agent::Create(s.a.get(), s.b.get());
        benchmark::DoNotOptimize(agent);
        delete agent;
    }
}

void BM_NewDeleteSameSize(benchmark::State& state) {
    for (auto _ : state) {
        void* block = ::operator new(sizeof(ConvexConvexAgent));
        benchmark::DoNotOptimize(block);
        ::operator delete(block);
    }
}

// 0 box on box, 1 capsule on box.
BENCHMARK(BM_PholmGenerateContacts)->DenseRange(0, 1);
BENCHMARK(BM_BulletConvexConvex)->DenseRange(0, 1);
BENCHMARK(BM_PholmAgentCreateDelete);
BENCHMARK(BM_NewDeleteSameSize);

}  // namespace

BENCHMARK_MAIN();
