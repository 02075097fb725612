// The fixture of the vehicle kind, draw and effect tests: a physics world
// with a flat ground, the vehicle manager loaded, and karts (steered at the
// front, driven at the back) made on it as records of new characters.
#pragma once

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelBoundaries.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleBlocks.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehiclePowerUps.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "game/vehicles/VehicleSteer.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

inline constexpr float kKartTestDt = 1.0f / 30.0f;

// Heading and roll count 65536 units to the turn, as KartTestAngle gives them. The roll is the
// first factor of the product and the heading the second. The position goes into row 3 only after
// the multiplication, which writes the whole matrix.
inline QoMtx KartTestPose(float x, float z, int32_t heading = 0, int32_t roll = 0, float y = 0.0f) {
    QoMtx yaw, tilt, m;
    QoMtxSetRotY(&yaw, heading);
    QoMtxSetRotZ(&tilt, roll);
    QoMtxMul(&m, &tilt, &yaw);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

// Wheels differ only in place, drive and steering. A driven wheel carries both flags, an undriven
// one just the in-use flag.
inline WheelDesc KartTestWheel(float x, float z, bool driven, float steering) {
    WheelDesc w;
    w.position = {x, 0.0f, z, 1.0f};
    w.flags = uint8_t(kWheelInUse | (driven ? kWheelDriven : 0));
    w.radius = 0.3f;
    w.steerFactor = steering;
    w.shockTravel = 0.3f;
    w.springRate = 1.5f;
    w.dampingUp = w.dampingDown = 0.2f;
    return w;
}

// A full turn is 65536 units, so 90 degrees give 16384 and -90 give -16384. The cast drops the
// fraction towards zero.
inline int32_t KartTestAngle(float degrees) { return int32_t(degrees * 65536.0f / 360.0f); }

struct VehicleKartTest : ::testing::Test {
    // Backing memory of gamePool, 1 MiB. It is declared before the pool, so it is destroyed after
    // it.
    std::vector<unsigned char> gameRegion = std::vector<unsigned char>(size_t(1) << 20);
    std::vector<unsigned char> frameworkRegion;
    std::unique_ptr<MemoryManager> gamePool;
    MemoryManager frameworkPool{"Vehicles"};
    PholmWorld* world = nullptr;
    RigidBody* ground = nullptr;
    // The fixture owns these bodies: TearDown takes each out of the world and deletes it.
    std::vector<RigidBody*> statics;  // the ground and the other boxes of the level
    WorldInfo level{};
    cZuboVehicleManager* manager = nullptr;
    // One type and its data serve all characters of the fixture, so a test that changes them
    // changes them for every kart it has made.
    CharTypeData data{};
    CharTypeInfo type{};
    // Held by pointer, so that a GameObject keeps its address when the vector grows; vehicle
    // records keep raw pointers to them.
    std::vector<std::unique_ptr<GameObject>> characters;
    std::vector<std::unique_ptr<PadInput>> pads;

    // The resets come first, so that nothing a former test left behind reaches this one. The pools
    // follow, then the world with its ground, and last the manager, whose loading needs them in
    // place. A failed ASSERT leaves SetUp early, with the later members still null.
    void SetUp() override {
        PholmMaterial_SetDefaults();
        QoSeamsResetForTests();
        GameMathsResetForTests();
        SuspensionCurvesResetForTests();
        DamageClassesResetForTests();
        VehicleSteerResetForTests();
        VehicleUpdateResetForTests();
        LevelBoundariesResetForTests();
        Players_ClearSlots();
        gamePool = std::make_unique<MemoryManager>("Game");
        uintptr_t cursor = reinterpret_cast<uintptr_t>(gameRegion.data());
        ASSERT_TRUE(gamePool->CarveRegion(&cursor, nullptr, uint32_t(gameRegion.size() - 64)));
        gamePool->Init();
        Game_Pool = gamePool.get();
        // Room for the manager, its physics buffer and 1024 bytes to spare. The vector is 16 bytes
        // longer than the size given to the carve.
        const size_t bytes =
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024;
        frameworkRegion.assign(bytes + 16, 0);
        cursor = reinterpret_cast<uintptr_t>(frameworkRegion.data());
        ASSERT_TRUE(frameworkPool.CarveRegion(&cursor, nullptr, uint32_t(bytes)));
        frameworkPool.Init();
        g_frameworkPool = &frameworkPool;
        world = new PholmWorld(256);
        // The centre lies at y -0.5 with a half height of 0.5, so the top of the ground is at y 0.
        // It reaches from -60 to 60 in x and z.
        ground = Box({0.0f, -0.5f, 0.0f}, {60.0f, 0.5f, 60.0f});
        WorldInfo_Current = &level;
        WorldInfo_PhysicsWorldAnswer = world;
        manager = new cZuboVehicleManager;
        ASSERT_NE(manager, nullptr);
        Game_VehicleManager = manager;
        Vehicles_LoadData(manager);
        ASSERT_TRUE(manager->DataLoaded());
        data.abilities = kVehicleTypeStaysPut | kVehicleTypeCarWheels | kVehicleTypeWheelBase;
        type.gameData = &data;
        // Frame time and blend are set here too, so that code called before the first Frames()
        // already sees a 1/30 s frame.
        GameFrameTime = kKartTestDt;
        FrameBlend_Update(kKartTestDt);
    }
    // Runs after a failed SetUp as well, hence the test for a null manager. The karts go first,
    // while their world, characters and pools still exist; then the character bodies, the level's
    // boxes and the world. The global pointers are cleared before the pools they name go away.
    void TearDown() override {
        if (manager) {
            manager->DestroyAll();
            delete manager;
        }
        Game_VehicleManager = nullptr;
        for (auto& ch : characters)
            delete ch->body;
        // Taken out before the delete, so that the world never holds a pointer to a freed body.
        for (RigidBody* b : statics) {
            world->RemoveEntity(b);
            delete b;
        }
        delete world;
        WorldInfo_Current = nullptr;
        WorldInfo_PhysicsWorldAnswer = nullptr;
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        gamePool.reset();
        Players_ClearSlots();
        GameMathsResetForTests();
        SuspensionCurvesResetForTests();
        DamageClassesResetForTests();
        VehicleSteerResetForTests();
        VehicleUpdateResetForTests();
        LevelBoundariesResetForTests();
        PholmSettings_ResetForTests();
        PholmMaterial_ResetForTests();
        QoSeamsResetForTests();
    }

    // A static box of the level.
    RigidBody* Box(const QoVec& at, const QoVec& half) {
        // No dynamics are passed, which makes the body static; the kart chassis gets a
        // PholmDynamics instead.
        auto* b = new RigidBody(nullptr, new BoxGeom({half.x, half.y, half.z, 0.0f}));
        QoMtx m;
        QoMtxSetIdentity(&m);
        m.m[3][0] = at.x;
        m.m[3][1] = at.y;
        m.m[3][2] = at.z;
        b->SetMatrix(m);
        world->AddEntity(b);
        statics.push_back(b);
        return b;
    }
    // Every particle slot resolved to a particle type of index slot + 100, so
    // the effect record (VehicleFx_Calls) shows which slot an effect took.
    void ResolveParticleSlots() {
        // Slot 3 gets type 103, for example. The flag below marks the slots as resolved.
        for (int32_t i = 0; i < kVehicleParticleSlots; ++i)
            manager->particleSlots[i] = {int16_t(i + 100), 0};
        manager->flags |= cZuboVehicleManager::kFlagParticlesResolved;
    }
    // The name is kept as a pointer, so the string must outlive the character; a literal does. The
    // object belongs to the fixture, and its body is deleted in TearDown.
    GameObject* Character(const char* name = "Kart") {
        characters.push_back(std::make_unique<GameObject>());
        GameObject* ch = characters.back().get();
        ch->name = name;
        ch->type = &type;
        ch->charFlags = kCharFlagInUse | kCharFlagActive;
        // The global scope is needed: inside the fixture the plain name means this method.
        ch->body = new ::Character();
        ch->health = 5;
        return ch;
    }
    PadInput* Pad(GameObject* ch) {
        pads.push_back(std::make_unique<PadInput>());
        PadInput* pad = pads.back().get();
        pad->flags = kPadInputInUse;
        ch->input = pad;
        return pad;
    }
    // A kart (the yard's: steered at the front, driven at the back) standing
    // at the pose, its record in use for a new character.
    VehicleRecord* Kart(const QoMtx& at, GameObject* ch = nullptr) {
        // Describes the wheels, builds the physics vehicle on a chassis at the pose, then fills a
        // record from the manager that ties it to the character. Without a character given, a new
        // one is made.
        VehicleDesc d;
        d.wheelTrack = 1.2f;
        d.wheelBase = 1.6f;
        d.topSpeed = 8.0f;
        const float xs[4] = {-0.6f, 0.6f, -0.6f, 0.6f}, zs[4] = {0.8f, 0.8f, -0.8f, -0.8f};
        // Wheels 0 and 1 stand at z 0.8, steered and not driven; wheels 2 and 3 stand at z -0.8,
        // driven and not steered. Wheel 2 is thus at x -0.6 with a steering factor of 0.
        for (int32_t i = 0; i < 4; ++i)
            d.wheels[i] = KartTestWheel(xs[i], zs[i], i >= 2, i < 2 ? 1.0f : 0.0f);
        d.wheelCount = 4;
        d.matrix = at;
        auto* pv = new (poVehicle_Alloc()) poVehicle();
        // Half sizes, so the chassis is 1.2 wide, 0.3 high and 2.0 long. Its mass is set to 400
        // before the build.
        auto* chassis = new RigidBody(new PholmDynamics, new BoxGeom({0.6f, 0.15f, 1.0f, 0.0f}));
        chassis->ComputeMassFromShape(400.0f);
        chassis->SetMatrix(at);
        EXPECT_TRUE(pv->Build(world, chassis, &d, nullptr));
        VehicleRecord* r = manager->AllocRecord();
        EXPECT_NE(r, nullptr);
        if (!ch)
            ch = Character();
        ch->heading = ch->targetHeading =
            uint16_t(std::atan2(at.m[2][0], at.m[2][2]) * kQoRadToAng);
        ch->pos = {at.m[3][0], at.m[3][1], at.m[3][2]};
        r->state = kVehicleStateInUse;
        r->character = ch;
        r->manager = manager;
        r->physicsVehicle = pv;
        r->maxSpeed = r->baseMaxSpeed = 8.0f;
        std::strncpy(r->name, ch->name, sizeof r->name - 1);
        Vehicle_InitPowerUps(r);
        r->flags2 |= kVehicleFlags2JumpNotGranted;
        r->shapeCount = 1;
        r->shapesLocal[0] = {0.0f, 0.0f, 0.0f, 1.0f};
        r->flags3 = 0;
        // Comes last, so that the kart starts with a reset drive command whatever the steps above
        // wrote.
        Vehicle_ResetDriveCommand(r);
        return r;
    }
    static RigidBody* Chassis(const VehicleRecord* r) {
        return static_cast<RigidBody*>(r->physicsVehicle->entity);
    }
    // The chassis put at the pose as it is (the build sets it on its wheels).
    static void Pose(VehicleRecord* r, const QoMtx& at) {
        Chassis(r)->SetMatrix(at);
        Chassis(r)->SyncDynamics();
    }
    // A player drives the character: its player flag.
    static void Player(VehicleRecord* r) { r->character->charFlags |= kCharFlagPlayerControlled; }
    // Vehicles update before the world steps, so what the manager sets on a kart acts in the same
    // frame. The frame time is written anew each time, so a test's own value does not last into
    // these frames. Frames(30) runs one second.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            GameFrameTime = kKartTestDt;
            FrameBlend_Update(kKartTestDt);
            manager->UpdateVehicles();
            world->Step(kKartTestDt);
        }
    }
    // Read from the physics entity, not from the character's position.
    static QoVec Position(const VehicleRecord* r) {
        const QoMtx& m = r->physicsVehicle->entity->GetMatrix();
        return {m.m[3][0], m.m[3][1], m.m[3][2]};
    }
    // Copies the seam log into strings, so the result stays valid after the log is reset.
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < QoSeamCallCount(); ++i)
            out.emplace_back(QoSeamCallAt(i));
        return out;
    }
};
