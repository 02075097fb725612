// The physics manager's update beside PholmWorld::Step alone on the same
// world: 500 placed rigid objects (half kinematic lifts that follow their
// scene instances up and down, half dynamic boxes resting on a floor slab and
// copied back to their instances), each shown by a special of one scene.
// Time is per frame of 1/30 s. Both cases keep every body awake each frame
// (resting boxes would otherwise fall asleep and the step would cost next to
// nothing), and the step-alone case drives the lifts towards the same poses
// the manager's kinematic pass gives them, so both do the same physics work:
// what the update costs beyond the step is the manager's share.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kManagerBenchObjects = 500;
constexpr float kManagerBenchStep = 1.0f / 30.0f;
constexpr uint32_t kManagerBenchPool = 8u << 20;

// The identity with the translation (x, y, z).
QoMtx ManagerBenchPose(float x, float y, float z) {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

struct ManagerBenchScene {
    ManagerBenchScene() {
        block.reset(new uint8_t[kManagerBenchPool + 16]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kManagerBenchPool;
        pool.CarveRegion(&cursor, &end, kManagerBenchPool);
        pool.Init();
        g_frameworkPool = &pool;

        names.reserve(kManagerBenchObjects);
        entries.resize(kManagerBenchObjects);
        instances.reset(new QoSceneInstance[kManagerBenchObjects]());
        scene.specials = entries.data();
        scene.specialCount = kManagerBenchObjects;
        scene.instanceInfo = &info;
        manager.reset(new PholmManager(PholmManager::kLevelMode));

        auto* floor = new RigidBody(nullptr, new BoxGeom({200.0f, 0.5f, 200.0f, 0.0f}));
        floor->SetMatrix(ManagerBenchPose(0, -0.5f, 0));
        manager->world->AddEntity(floor);
        statics.push_back(floor);
        for (int i = 0; i < kManagerBenchObjects; ++i) {
            names.push_back("Body" + std::to_string(i));
            const bool lift = (i & 1) == 0;
            const float x = float(i % 25) * 3.0f - 36.0f;
            const float z = float(i / 25) * 3.0f - 30.0f;
            const QoMtx pose = ManagerBenchPose(x, lift ? 4.0f : 0.5f, z);
            auto* body = new RigidBody(new PholmDynamics, new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f}));
            body->ComputeMassFromShape(1.0f);
            if (lift)
                body->stateFlags |= kPholmBodyKinematic;
            body->SetName(names.back().c_str());
            body->SetMatrix(pose);
            manager->world->AddEntity(body);
            bodies.push_back(body);
            entries[size_t(i)] = {nullptr, names.back().c_str(), &instances[size_t(i)]};
            instances[size_t(i)].baseMatrix = pose;
            instances[size_t(i)].matrix = pose;
            instances[size_t(i)].flags = kQoInstanceVisible;
            auto* object = new RigidObject();
            const QoHSpecial handle{&scene, &entries[size_t(i)], &instances[size_t(i)]};
            object->Attach(body, &handle, &scene);
            manager->rigidObjects.InsertAfter(object, nullptr);
        }
    }
    ~ManagerBenchScene() {
        manager.reset();
        for (RigidBody* body : statics)
            delete body;
        g_frameworkPool = nullptr;
    }
    // The lifts' instances move up and down.
    void MoveLifts(int frame) {
        const float y = 4.0f + std::sin(float(frame) * 0.1f);
        for (int i = 0; i < kManagerBenchObjects; i += 2)
            instances[size_t(i)].baseMatrix.m[3][1] = y;
    }
    // The lifts moved towards their instances as the kinematic pass moves them.
    void DriveLifts() {
        for (int i = 0; i < kManagerBenchObjects; i += 2)
            bodies[size_t(i)]->MoveKinematic(instances[size_t(i)].baseMatrix,
                                             1.0f / kManagerBenchStep);
    }
    void KeepAwake() {
        for (RigidBody* body : bodies)
            body->Wake();
    }

    std::unique_ptr<uint8_t[]> block;
    MemoryManager pool{"manager bench"};
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    std::unique_ptr<QoSceneInstance[]> instances;
    QoSceneInstanceInfo info = {};
    QoScene scene = {};
    std::unique_ptr<PholmManager> manager;
    std::vector<RigidBody*> statics;
    std::vector<RigidBody*> bodies;  // placed: the objects own them
};

void BM_PhysicsManagerUpdate(benchmark::State& state) {
    ManagerBenchScene s;
    ThingUpdateData frame{};
    frame.frameTime = kManagerBenchStep;
    int n = 0;
    for (auto _ : state) {
        s.MoveLifts(n++);
        s.KeepAwake();
        s.manager->Update(0, &frame);
    }
}
BENCHMARK(BM_PhysicsManagerUpdate)->Unit(benchmark::kMicrosecond);

void BM_PhysicsManagerWorldStepAlone(benchmark::State& state) {
    ManagerBenchScene s;
    int n = 0;
    for (auto _ : state) {
        s.MoveLifts(n++);
        s.KeepAwake();
        s.DriveLifts();
        s.manager->world->Step(kManagerBenchStep);
    }
}
BENCHMARK(BM_PhysicsManagerWorldStepAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
