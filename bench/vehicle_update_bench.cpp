// The vehicle manager's frame beside the bare vehicle controllers.
//
// 32 four-wheeled karts (box chassis 1.2 x 0.3 x 2 m of 400 kg, wheels of
// 0.3 m on 0.3 m of travel, rear-wheel drive, top speed 8 m/s) stand in a
// grid of 8 x 4 on a flat ground box, 6 m apart, and drive straight on at
// full throttle. A frame is 1/30 s; the scene is built again outside the
// timing every 300 frames.
//
// BM_VehicleManagerFrame: each kart is the vehicle of a character with an
// AI rider (a pad pushed forward and a partner); the frame is
// cZuboVehicleManager::UpdateVehicles (every vehicle's steps, its steering
// and its controller's UpdateFrame, the removal and tracking passes) and
// PholmWorld::Step. BM_BareControllerFrame: the same karts as bare
// controllers, poVehicle::UpdateFrame with a full-throttle control record
// and PholmWorld::Step. The ratio of the two is what the vehicle records
// cost on top of the physics. The counter is the mean distance driven.
//
// BM_VehicleDrawShared: the manager's draw pass over the same 32 karts
// after 30 frames of driving, with every particle slot given a resolved
// index (the emissions find no particle type, so only the vehicle side
// runs) and the rear wheels slipping, so that each kart's wheel effects
// emit; a new frame is marked by clearing each controller's pose flag. The
// wheel poses are filled once and shared by the draw and the wheel effects.
// BM_VehicleDrawEachUse: the same, with the poses made again for each of
// the two uses. The counter is the effect requests per pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleBlocks.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDraw.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kVehicleUpdateBenchCars = 32;
constexpr int kVehicleUpdateBenchFrames = 300;
constexpr float kVehicleUpdateBenchDt = 1.0f / 30.0f;

float VehicleUpdateBenchX(int i) { return float(i % 8) * 6.0f - 21.0f; }
float VehicleUpdateBenchZ(int i) { return float(i / 8) * 6.0f - 60.0f; }

struct VehicleUpdateBenchScene {
    explicit VehicleUpdateBenchScene(bool records) {
        PholmMaterial_SetDefaults();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(gameRegion.data());
        gamePool.CarveRegion(&cursor, nullptr, uint32_t(gameRegion.size() - 64));
        gamePool.Init();
        Game_Pool = &gamePool;
        const size_t bytes =
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024;
        frameworkRegion.assign(bytes + 16, 0);
        cursor = reinterpret_cast<uintptr_t>(frameworkRegion.data());
        frameworkPool.CarveRegion(&cursor, nullptr, uint32_t(bytes));
        frameworkPool.Init();
        g_frameworkPool = &frameworkPool;
        GameFrameTime = kVehicleUpdateBenchDt;
        FrameBlend_Update(kVehicleUpdateBenchDt);
        SuspensionCurves_Update();
        world = new PholmWorld(256);
        ground = new RigidBody(nullptr, new BoxGeom({100.0f, 0.5f, 100.0f, 0.0f}));
        QoMtx g;
        QoMtxSetIdentity(&g);
        g.m[3][1] = -0.5f;
        ground->SetMatrix(g);
        world->AddEntity(ground);
        WorldInfo_Current = &level;
        WorldInfo_PhysicsWorldAnswer = world;
        if (records) {
            manager = new cZuboVehicleManager;
            Game_VehicleManager = manager;
            Vehicles_LoadData(manager);
        }
        data.abilities = kVehicleTypeStaysPut | kVehicleTypeCarWheels | kVehicleTypeWheelBase;
        type.gameData = &data;
        VehicleDesc desc;
        desc.topSpeed = 8.0f;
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
        characters.resize(kVehicleUpdateBenchCars * 2);
        pads.resize(kVehicleUpdateBenchCars);
        for (int i = 0; i < kVehicleUpdateBenchCars; ++i) {
            QoMtxSetIdentity(&desc.matrix);
            desc.matrix.m[3][0] = VehicleUpdateBenchX(i);
            desc.matrix.m[3][2] = VehicleUpdateBenchZ(i);
            auto* chassis =
                new RigidBody(new PholmDynamics, new BoxGeom({0.6f, 0.15f, 1.0f, 0.0f}));
            chassis->ComputeMassFromShape(400.0f);
            chassis->SetMatrix(desc.matrix);
            auto* car = new (poVehicle_Alloc()) poVehicle();
            car->Build(world, chassis, &desc, nullptr);
            cars.push_back(car);
            if (!records)
                continue;
            GameObject* ch = &characters[size_t(i) * 2];
            GameObject* rider = &characters[size_t(i) * 2 + 1];
            ch->name = "Kart";
            ch->type = &type;
            ch->charFlags = kCharFlagInUse | kCharFlagActive;
            ch->body = new Character();
            ch->health = 5;
            ch->partner = rider;
            pads[size_t(i)].flags = kPadInputInUse;
            pads[size_t(i)].stickY = 1.0f;
            ch->input = &pads[size_t(i)];
            VehicleRecord* r = manager->AllocRecord();
            r->state = kVehicleStateInUse;
            r->character = ch;
            r->manager = manager;
            r->physicsVehicle = car;
            r->maxSpeed = r->baseMaxSpeed = 8.0f;
            std::strncpy(r->name, ch->name, sizeof r->name - 1);
            Vehicle_InitPowerUps(r);
            r->shapeCount = 1;
            r->shapesLocal[0] = {0.0f, 0.0f, 0.0f, 1.0f};
        }
        control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    }
    ~VehicleUpdateBenchScene() {
        if (manager) {
            manager->DestroyAll();  // the controllers go with their records
            delete manager;
        } else {
            for (poVehicle* car : cars) {
                car->~poVehicle();
                poVehicle_Free(car);
            }
        }
        for (GameObject& ch : characters)
            delete ch.body;
        Game_VehicleManager = nullptr;
        delete world;
        delete ground;
        WorldInfo_Current = nullptr;
        WorldInfo_PhysicsWorldAnswer = nullptr;
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
    }
    void Frame() {
        GameFrameTime = kVehicleUpdateBenchDt;
        FrameBlend_Update(kVehicleUpdateBenchDt);
        if (manager) {
            manager->UpdateVehicles();
        } else {
            // Each controller keeps its record through the world step.
            for (size_t i = 0; i < cars.size(); ++i) {
                controls[i] = control;
                cars[i]->UpdateFrame(kVehicleUpdateBenchDt, &controls[i]);
            }
        }
        world->Step(kVehicleUpdateBenchDt);
    }
    double Driven() const {
        double sum = 0.0;
        for (int i = 0; i < kVehicleUpdateBenchCars; ++i)
            sum += cars[size_t(i)]->entity->GetMatrix().m[3][2] - VehicleUpdateBenchZ(i);
        return sum / kVehicleUpdateBenchCars;
    }

    std::vector<unsigned char> gameRegion = std::vector<unsigned char>(size_t(1) << 21);
    std::vector<unsigned char> frameworkRegion;
    MemoryManager gamePool{"Game"};
    MemoryManager frameworkPool{"Vehicles"};
    PholmWorld* world = nullptr;
    RigidBody* ground = nullptr;
    WorldInfo level{};
    cZuboVehicleManager* manager = nullptr;
    CharTypeData data{};
    CharTypeInfo type{};
    std::vector<GameObject> characters;
    std::vector<PadInput> pads;
    std::vector<poVehicle*> cars;
    VehicleControl control;
    VehicleControl controls[kVehicleUpdateBenchCars];
};

void VehicleUpdateBenchRun(benchmark::State& state, bool records) {
    std::unique_ptr<VehicleUpdateBenchScene> scene;
    int frame = kVehicleUpdateBenchFrames;
    double driven = 0.0;
    for (auto _ : state) {
        if (frame == kVehicleUpdateBenchFrames) {
            state.PauseTiming();
            if (scene)
                driven = scene->Driven();
            scene.reset();
            scene = std::make_unique<VehicleUpdateBenchScene>(records);
            frame = 0;
            state.ResumeTiming();
        }
        scene->Frame();
        ++frame;
    }
    if (scene && driven == 0.0)
        driven = scene->Driven();
    state.counters["driven_m"] = driven;
    state.SetItemsProcessed(state.iterations() * kVehicleUpdateBenchCars);
}

void VehicleUpdateBenchDraw(benchmark::State& state, bool shared) {
    VehicleUpdateBenchScene scene(true);
    for (int i = 0; i < 30; ++i)
        scene.Frame();
    for (int i = 0; i < kVehicleParticleSlots; ++i)
        scene.manager->particleSlots[i] = {int16_t(i + 100), 0};
    scene.manager->flags |= cZuboVehicleManager::kFlagParticlesResolved;
    for (uint32_t i = 0; i < scene.manager->activeCount; ++i) {
        VehicleRecord* r = scene.manager->active[i];
        for (VehiclePartState& p : r->wheelParts)
            p.flags |= kVehiclePartWheelFx;
        r->pfxSkidScale = 1.0f;
    }
    VehicleFxResetForTests();
    for (auto _ : state) {
        for (uint32_t i = 0; i < scene.manager->activeCount; ++i) {
            VehicleRecord* r = scene.manager->active[i];
            poVehicle* pv = r->physicsVehicle;
            pv->wheels[2]->slipAmount = pv->wheels[3]->slipAmount = 0.8f;
            pv->flags2 &= uint8_t(~kVehicleAllLight);
            pv->wheelPosesReady = 0;
            if (shared)
                continue;
            poVehicle_UpdateWheelPoses(pv);
            pv->wheelPosesReady = 0;
            Vehicle_Draw(r);
        }
        if (shared)
            scene.manager->DrawVehicles();
    }
    state.counters["effects"] =
        state.iterations()
            ? double(VehicleFx_Calls.emits + VehicleFx_Calls.starts) / double(state.iterations())
            : 0.0;
    state.SetItemsProcessed(state.iterations() * kVehicleUpdateBenchCars);
}

void BM_VehicleManagerFrame(benchmark::State& state) { VehicleUpdateBenchRun(state, true); }
void BM_VehicleDrawShared(benchmark::State& state) { VehicleUpdateBenchDraw(state, true); }
void BM_VehicleDrawEachUse(benchmark::State& state) { VehicleUpdateBenchDraw(state, false); }
void BM_BareControllerFrame(benchmark::State& state) { VehicleUpdateBenchRun(state, false); }

}  // namespace

BENCHMARK(BM_VehicleManagerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareControllerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleDrawShared)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleDrawEachUse)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
