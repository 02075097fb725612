// The game's vehicle controller beside Bullet's btRaycastVehicle.
//
// 32 four-wheeled karts (box chassis 1.2 x 0.3 x 2 m of 400 kg, wheels of
// 0.3 m on 0.3 m of travel, rear-wheel drive, top speed 8 m/s) stand in a
// grid of 8 x 4 on a flat ground box, 6 m apart, and drive straight on at
// full throttle. A frame is 1/30 s; the scene is built again outside the
// timing every 300 frames.
//
// Ours: BM_PholmVehicleUpdateFrame times poVehicle::UpdateFrame of the 32
// karts (the world step, which runs every kart's wheels once more, outside
// the timing); BM_PholmVehicleFrame times the whole frame, the updates and
// PholmWorld::Step. Bullet: BM_BulletRaycastVehicleFrame times a frame of
// 32 btRaycastVehicle on the same boxes (engine force on the rear wheels,
// the same rest length, radius and mass), stepSimulation with one fixed
// step of 1/30 s. Compare BM_PholmVehicleFrame with it for the ratio. The
// counter is the mean distance the karts drove.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btDefaultMotionState.h>

#include <cmath>
#include <memory>
#include <vector>

#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/GameHelpers.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleController.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kVehicleBenchCars = 32;
// 300 frames of 1/30 s are 10 s, so a PholmVehicleScene kart held to 8 m/s covers at most 80 m.
// The front row starts at z = -42 and ends no further than 38, short of the ground's edge at 100;
// past about 530 frames it could reach that edge.
constexpr int kVehicleBenchFrames = 300;
constexpr float kVehicleBenchDt = 1.0f / 30.0f;

// Eight columns centred on x = 0, four rows from z = -60 to -42. Kart 13 is in column 5 of row 1,
// at x = 9, z = -54.
float VehicleBenchX(int i) { return float(i % 8) * 6.0f - 21.0f; }
float VehicleBenchZ(int i) { return float(i / 8) * 6.0f - 60.0f; }

struct PholmVehicleScene {
    PholmVehicleScene() {
        PholmMaterial_SetDefaults();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
        // The pool gets 64 bytes less than the region, which leaves slack at the end if its start
        // is moved up.
        pool.CarveRegion(&cursor, nullptr, uint32_t(region.size() - 64));
        pool.Init();
        Game_Pool = &pool;
        FrameBlend_Update(kVehicleBenchDt);
        SuspensionCurves_Update();
        world = new PholmWorld(256);
        // The ground has no PholmDynamics, unlike the chassis below. Its half height of 0.5 and
        // centre at y = -0.5 put the top face at y = 0, as in the Bullet scene.
        ground = new RigidBody(nullptr, new BoxGeom({100.0f, 0.5f, 100.0f, 0.0f}));
        QoMtx g;
        QoMtxSetIdentity(&g);
        g.m[3][1] = -0.5f;
        ground->SetMatrix(g);
        world->AddEntity(ground);
        VehicleDesc desc;
        desc.topSpeed = 8.0f;
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear. The driven flag and steer factor
        // below rest on this order.
        const float xs[4] = {-0.6f, 0.6f, -0.6f, 0.6f}, zs[4] = {0.8f, 0.8f, -0.8f, -0.8f};
        for (int w = 0; w < 4; ++w) {
            WheelDesc& wheel = desc.wheels[w];
            wheel.position = {xs[w], 0.0f, zs[w], 1.0f};
            wheel.flags = uint8_t(kWheelInUse | (w >= 2 ? kWheelDriven : 0));
            wheel.radius = 0.3f;
            wheel.steerFactor = w < 2 ? 1.0f : 0.0f;
            wheel.shockTravel = 0.3f;
            wheel.springRate = 1.5f;
            wheel.dampingUp = wheel.dampingDown = 0.2f;
        }
        desc.wheelCount = 4;
        // One description serves all the karts; only its matrix changes, and it is reset first so
        // that nothing carries over from the kart before.
        for (int i = 0; i < kVehicleBenchCars; ++i) {
            QoMtxSetIdentity(&desc.matrix);
            desc.matrix.m[3][0] = VehicleBenchX(i);
            desc.matrix.m[3][2] = VehicleBenchZ(i);
            auto* chassis =
                new RigidBody(new PholmDynamics, new BoxGeom({0.6f, 0.15f, 1.0f, 0.0f}));
            chassis->ComputeMassFromShape(400.0f);
            chassis->SetMatrix(desc.matrix);
            cars.push_back(std::make_unique<poVehicle>());
            cars.back()->Build(world, chassis, &desc, nullptr);
        }
        control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    }
    // The karts go before the world they were built into, and the ground after the world that
    // holds it. Game_Pool is cleared last, so it is still set while they are destroyed.
    ~PholmVehicleScene() {
        cars.clear();
        delete world;
        delete ground;
        Game_Pool = nullptr;
    }
    void Update() {
        FrameBlend_Update(kVehicleBenchDt);
        for (auto& car : cars) {
            VehicleControl c = control;
            car->UpdateFrame(kVehicleBenchDt, &c);
        }
    }
    void Step() { world->Step(kVehicleBenchDt); }
    // Subtracting each kart's own starting z cancels the row offsets: a kart from z = -54 now at
    // -14 adds 40. This needs cars to stay in the order they were built.
    double Driven() const {
        double sum = 0.0;
        for (int i = 0; i < kVehicleBenchCars; ++i)
            sum += cars[i]->entity->GetMatrix().m[3][2] - VehicleBenchZ(i);
        return sum / kVehicleBenchCars;
    }

    // Declared before pool so that it outlives it. It must not be resized, since the pool is
    // carved out of its storage.
    std::vector<unsigned char> region = std::vector<unsigned char>(size_t(1) << 20);
    MemoryManager pool{"Game"};
    PholmWorld* world = nullptr;
    RigidBody* ground = nullptr;
    std::vector<std::unique_ptr<poVehicle>> cars;
    VehicleControl control;
};

struct BulletVehicleScene {
    BulletVehicleScene()
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          groundShape(btVector3(100.0f, 0.5f, 100.0f)),
          chassisShape(btVector3(0.6f, 0.15f, 1.0f)),
          raycaster(&world) {
        world.setGravity(btVector3(0.0f, -9.8f, 0.0f));
        world.getSolverInfo().m_numIterations = 8;
        btTransform g;
        g.setIdentity();
        g.setOrigin(btVector3(0.0f, -0.5f, 0.0f));
        // Zero mass makes the body static. With no motion state, its transform is set directly,
        // before addRigidBody enters its bounds in the broadphase.
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        ground->setWorldTransform(g);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        // Once is enough, as every chassis has the same shape and mass.
        chassisShape.calculateLocalInertia(400.0f, inertia);
        // Bullet scales the suspension force by the chassis mass, so at rest four wheels of
        // stiffness 40 each give by 9.8 / (4 * 40), about 0.06 m.
        tuning.m_suspensionStiffness = 40.0f;
        tuning.m_suspensionDamping = 4.0f;
        tuning.m_suspensionCompression = 4.0f;
        tuning.m_frictionSlip = 2.0f;
        const float xs[4] = {-0.6f, 0.6f, -0.6f, 0.6f}, zs[4] = {0.8f, 0.8f, -0.8f, -0.8f};
        for (int i = 0; i < kVehicleBenchCars; ++i) {
            btTransform t;
            t.setIdentity();
            // The wheel rays reach 0.6 m (rest length plus radius), so at a height of 0.5 the
            // wheels already touch the ground, with springs compressed by 0.1 m.
            t.setOrigin(btVector3(VehicleBenchX(i), 0.5f, VehicleBenchZ(i)));
            motion.push_back(std::make_unique<btDefaultMotionState>(t));
            bodies.push_back(
                std::make_unique<btRigidBody>(400.0f, motion.back().get(), &chassisShape, inertia));
            // Keeps Bullet from putting a slow kart to sleep, which would drop its work from the
            // timing.
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
            vehicles.push_back(
                std::make_unique<btRaycastVehicle>(tuning, bodies.back().get(), &raycaster));
            btRaycastVehicle* v = vehicles.back().get();
            // Right is x, up is y and forward is z, the axis Driven measures along.
            v->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w)
                v->addWheel(btVector3(xs[w], 0.0f, zs[w]), btVector3(0.0f, -1.0f, 0.0f),
                            btVector3(-1.0f, 0.0f, 0.0f), 0.3f, 0.3f, tuning, w < 2);
            // Registers the vehicle as an action of the world, so stepSimulation runs its wheel
            // rays, suspension and friction.
            world.addVehicle(v);
        }
    }
    // The bodies are declared after world and so are destroyed before it; without these removals
    // its destructor would meet dangling pointers.
    ~BulletVehicleScene() {
        for (auto& v : vehicles)
            world.removeVehicle(v.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeRigidBody(ground.get());
    }
    void Frame() {
        for (auto& v : vehicles) {
            // Sets the wheel's force rather than adding to it, so repeating it each frame does not
            // build up. Both rear wheels together ask for 2000 N on 400 kg, or 5 m/s².
            v->applyEngineForce(1000.0f, 2);
            v->applyEngineForce(1000.0f, 3);
        }
        // With zero substeps Bullet takes the whole time as one step, instead of dividing it by
        // its default 1/60 s.
        world.stepSimulation(kVehicleBenchDt, 0);
    }
    double Driven() const {
        double sum = 0.0;
        for (int i = 0; i < kVehicleBenchCars; ++i)
            sum += bodies[i]->getWorldTransform().getOrigin().z() - VehicleBenchZ(i);
        return sum / kVehicleBenchCars;
    }

    // The order matters: world is constructed from the four members above it, and raycaster from
    // world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btBoxShape chassisShape;
    btDefaultVehicleRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRigidBody> ground;
    // Destroyed in reverse: vehicles first, then the bodies they drive, then the motion states the
    // bodies point to.
    std::vector<std::unique_ptr<btDefaultMotionState>> motion;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

// Runs the frames of a scene, built again every 300 frames outside the
// timing; `timed` is the part of the frame that is timed, `rest` the rest.
template <class Scene, class Timed, class Rest>
void VehicleBenchRun(benchmark::State& state, Timed timed, Rest rest) {
    auto scene = std::make_unique<Scene>();
    int frame = 0;
    double driven = 0.0;
    for (auto _ : state) {
        if (frame == kVehicleBenchFrames) {
            state.PauseTiming();
            driven = scene->Driven();
            // The old scene must go before the new one is built. Assigning directly would destroy
            // it afterwards, and ~PholmVehicleScene would clear the Game_Pool just set by its
            // successor.
            scene.reset();
            scene = std::make_unique<Scene>();
            frame = 0;
            state.ResumeTiming();
        }
        timed(*scene);
        // Paused even when rest is empty, so the three benchmarks carry the same timer calls.
        state.PauseTiming();
        rest(*scene);
        state.ResumeTiming();
        ++frame;
    }
    // Reports a full run where there is one. After 300 iterations the live scene is read; after
    // 450 it is the distance saved at the rebuild, not the half-finished second run; below 300 it
    // is 0.
    state.counters["driven_m"] = frame == kVehicleBenchFrames ? scene->Driven() : driven;
}

void BM_PholmVehicleUpdateFrame(benchmark::State& state) {
    // Step still has to run untimed, or the karts would not move on between updates.
    VehicleBenchRun<PholmVehicleScene>(
        state, [](PholmVehicleScene& s) { s.Update(); }, [](PholmVehicleScene& s) { s.Step(); });
}
void BM_PholmVehicleFrame(benchmark::State& state) {
    VehicleBenchRun<PholmVehicleScene>(
        state,
        [](PholmVehicleScene& s) {
            s.Update();
            s.Step();
        },
        [](PholmVehicleScene&) {});
}
void BM_BulletRaycastVehicleFrame(benchmark::State& state) {
    VehicleBenchRun<BulletVehicleScene>(
        state, [](BulletVehicleScene& s) { s.Frame(); }, [](BulletVehicleScene&) {});
}

// Whole runs of 300 frames, so that all three time the same stretch.
BENCHMARK(BM_PholmVehicleUpdateFrame)
    ->Iterations(kVehicleBenchFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PholmVehicleFrame)->Iterations(kVehicleBenchFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicleFrame)
    ->Iterations(kVehicleBenchFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
