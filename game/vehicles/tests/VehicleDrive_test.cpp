// Vehicles driven through the manager's frame in a real physics world: the
// order of a vehicle's steps on each of its paths, the pad and power-up
// cases, the steering's authority and yaw assist, the released stick, the
// heading timer all vehicles share, an AI rider that drives to a point and
// backs away from one behind it, the turn-around at the edge of the
// drivable area (the long way round when the edge is blocked), the manager's
// clock, emitters and removals, and the services the character code uses.
#include "game/vehicles/VehicleUpdate.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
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
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehiclePowerUps.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "game/vehicles/VehicleSteer.h"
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

namespace {

constexpr float kDriveTestDt = 1.0f / 30.0f;

QoMtx DriveTestPose(float x, float z, int32_t heading = 0, int32_t roll = 0) {
    QoMtx yaw, tilt, m;
    QoMtxSetRotY(&yaw, heading);
    QoMtxSetRotZ(&tilt, roll);
    QoMtxMul(&m, &tilt, &yaw);
    m.m[3][0] = x;
    m.m[3][1] = 0.0f;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

WheelDesc DriveTestWheel(float x, float z, bool driven, float steering) {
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

int32_t DriveTestAngle(float degrees) { return int32_t(degrees * 65536.0f / 360.0f); }

struct VehicleDriveTest : ::testing::Test {
    std::vector<unsigned char> gameRegion = std::vector<unsigned char>(size_t(1) << 20);
    std::vector<unsigned char> frameworkRegion;
    std::unique_ptr<MemoryManager> gamePool;
    MemoryManager frameworkPool{"Vehicles"};
    PholmWorld* world = nullptr;
    RigidBody* ground = nullptr;
    WorldInfo level{};
    cZuboVehicleManager* manager = nullptr;
    CharTypeData data{};
    CharTypeInfo type{};
    std::vector<std::unique_ptr<GameObject>> characters;
    std::vector<std::unique_ptr<PadInput>> pads;

    void SetUp() override {
        PholmMaterial_SetDefaults();
        QoSeamsResetForTests();
        GameMathsResetForTests();
        SuspensionCurvesResetForTests();
        DamageClassesResetForTests();
        VehicleSteerResetForTests();
        VehicleUpdateResetForTests();
        LevelBoundariesResetForTests();
        gamePool = std::make_unique<MemoryManager>("Game");
        uintptr_t cursor = reinterpret_cast<uintptr_t>(gameRegion.data());
        ASSERT_TRUE(gamePool->CarveRegion(&cursor, nullptr, uint32_t(gameRegion.size() - 64)));
        gamePool->Init();
        Game_Pool = gamePool.get();
        const size_t bytes =
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024;
        frameworkRegion.assign(bytes + 16, 0);
        cursor = reinterpret_cast<uintptr_t>(frameworkRegion.data());
        ASSERT_TRUE(frameworkPool.CarveRegion(&cursor, nullptr, uint32_t(bytes)));
        frameworkPool.Init();
        g_frameworkPool = &frameworkPool;
        world = new PholmWorld(256);
        ground = new RigidBody(nullptr, new BoxGeom({60.0f, 0.5f, 60.0f, 0.0f}));
        QoMtx m;
        QoMtxSetIdentity(&m);
        m.m[3][1] = -0.5f;
        ground->SetMatrix(m);
        world->AddEntity(ground);
        WorldInfo_Current = &level;
        WorldInfo_PhysicsWorldAnswer = world;
        manager = new cZuboVehicleManager;
        ASSERT_NE(manager, nullptr);
        Game_VehicleManager = manager;
        Vehicles_LoadData(manager);
        ASSERT_TRUE(manager->DataLoaded());
        data.abilities = kVehicleTypeStaysPut | kVehicleTypeCarWheels | kVehicleTypeWheelBase;
        type.gameData = &data;
        GameFrameTime = kDriveTestDt;
        FrameBlend_Update(kDriveTestDt);
    }
    void TearDown() override {
        if (manager) {
            manager->DestroyAll();
            delete manager;
        }
        Game_VehicleManager = nullptr;
        for (auto& ch : characters)
            delete ch->body;
        delete world;
        delete ground;
        WorldInfo_Current = nullptr;
        WorldInfo_PhysicsWorldAnswer = nullptr;
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        gamePool.reset();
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

    GameObject* Character(const char* name = "Kart") {
        characters.push_back(std::make_unique<GameObject>());
        GameObject* ch = characters.back().get();
        ch->name = name;
        ch->type = &type;
        ch->charFlags = kCharFlagInUse | kCharFlagActive;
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
        VehicleDesc d;
        d.wheelTrack = 1.2f;
        d.wheelBase = 1.6f;
        d.topSpeed = 8.0f;
        const float xs[4] = {-0.6f, 0.6f, -0.6f, 0.6f}, zs[4] = {0.8f, 0.8f, -0.8f, -0.8f};
        for (int32_t i = 0; i < 4; ++i)
            d.wheels[i] = DriveTestWheel(xs[i], zs[i], i >= 2, i < 2 ? 1.0f : 0.0f);
        d.wheelCount = 4;
        d.matrix = at;
        auto* pv = new (poVehicle_Alloc()) poVehicle();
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
        Vehicle_ResetDriveCommand(r);
        return r;
    }
    // The chassis put at the pose as it is (the build sets it on its wheels).
    static void Pose(VehicleRecord* r, const QoMtx& at) {
        auto* chassis = static_cast<RigidBody*>(r->physicsVehicle->entity);
        chassis->SetMatrix(at);
        chassis->SyncDynamics();
    }
    // A player drives the character: its player flag.
    static void Player(VehicleRecord* r) { r->character->charFlags |= kCharFlagPlayerControlled; }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            GameFrameTime = kDriveTestDt;
            FrameBlend_Update(kDriveTestDt);
            manager->UpdateVehicles();
            world->Step(kDriveTestDt);
        }
    }
    static QoVec Position(const VehicleRecord* r) {
        const QoMtx& m = r->physicsVehicle->entity->GetMatrix();
        return {m.m[3][0], m.m[3][1], m.m[3][2]};
    }
    // The steps the last frame noted, in order.
    static std::vector<std::string> Calls() {
        return {Vehicle_StepTrace.names, Vehicle_StepTrace.names + Vehicle_StepTrace.count};
    }
};

// ---- The order of the steps ----------------------------------------------------------

TEST_F(VehicleDriveTest, EachPathRunsItsStepsInOrder) {
    Vehicle_StepTrace.on = true;
    const std::vector<std::string> ground = {
        "Vehicle_UpdateOverlapFlag", "Vehicle_UpdateWarpRequest",  "Vehicle_UpdateBoat",
        "Vehicle_UpdateAmphibious",  "Vehicle_UpdateBike",         "Vehicle_UpdateCarrier",
        "Vehicle_UpdateHeld",        "Vehicle_UpdateTiltTimers",   "Vehicle_UpdateResetHop",
        "Vehicle_UpdateJump",        "Vehicle_UpdateStuck",        "Vehicle_ResetFloatingDrive",
        "Vehicle_UpdateSkid",        "Vehicle_UpdateSpin",         "Vehicle_UpdateImpacts",
        "Vehicle_UpdatePowerUp",     "Vehicle_CheckArmourSurface", "Vehicle_UpdateSounds",
        "Vehicle_UpdateDamageLook",  "Vehicle_ClampToFloor",       "Vehicle_UpdateThrowItem"};
    const std::vector<std::string> playBack = {
        "Vehicle_UpdateOverlapFlag", "Vehicle_UpdateWarpRequest", "WheelDesc_PoseAtHeight",
        "WheelDesc_PoseAtHeight",    "WheelDesc_PoseAtHeight",    "WheelDesc_PoseAtHeight",
        "Vehicle_UpdateDamageLook"};
    struct Case {
        const char* path;
        int32_t type;
        bool frozen, playsBack;
        const std::vector<std::string>* calls;
    };
    const std::vector<std::string> aircraft = {"Vehicle_UpdateAircraft", "Vehicle_UpdateSpin",
                                               "Vehicle_UpdateSounds",
                                               "Vehicle_UpdateAltitudeLayers"},
                                   none;
    const Case cases[] = {
        {"ground", kVehicleTypeCar, false, false, &ground},
        {"aircraft", kVehicleTypeAircraft, false, false, &aircraft},
        {"frozen", kVehicleTypeCar, true, false, &none},
        {"play-back", kVehicleTypeCar, false, true, &playBack},
    };
    VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        r->vehicleType = c.type;
        r->state = uint8_t(kVehicleStateInUse | (c.frozen ? kVehicleStateFrozen : 0));
        r->character->playsRecording = c.playsBack;
        QoSeamsResetForTests();
        Vehicle_StepTrace.count = 0;
        Vehicle_Update(r);
        EXPECT_EQ(Calls(), *c.calls);
        EXPECT_EQ(r->state & kVehicleStateWasInUse, kVehicleStateWasInUse);
    }
    // Played back: the chassis is frozen in the play-back group.
    EXPECT_TRUE(static_cast<RigidBody*>(r->physicsVehicle->entity)->IsKinematic());
    EXPECT_EQ(r->physicsVehicle->entity->GetGroup(), 7);
    // Sampled again, it is released.
    r->character->playsRecording = 0;
    Vehicle_Update(r);
    EXPECT_FALSE(static_cast<RigidBody*>(r->physicsVehicle->entity)->IsKinematic());
    EXPECT_EQ(r->recording.wheelCount, 4);
    // Without a character body the record is marked and nothing runs.
    ::Character* body = r->character->body;
    r->character->body = nullptr;
    QoSeamsResetForTests();
    Vehicle_StepTrace.count = 0;
    Vehicle_Update(r);
    EXPECT_TRUE(r->state & kVehicleStateRemove);
    EXPECT_EQ(QoSeamCallCount(), 0);
    EXPECT_EQ(Vehicle_StepTrace.count, 0);
    r->character->body = body;
    Vehicle_StepTrace = {};
}

// ---- The pad and the power-ups ----------------------------------------------------------

TEST_F(VehicleDriveTest, ThePadFillsTheInputsAndTheDriveCommand) {
    struct Case {
        const char* what;
        bool pad;
        uint32_t held, pressed;
        bool jumpPowerUp, airborne;
        uint8_t bits;
        uint8_t commandFlags;  // of valid, reverse
    } cases[] = {
        {"no pad", false, 0, 0, false, false, 0, kVehicleControlValid},
        {"boost held", true, 0x20, 0, false, false, kVehicleInputReverse,
         kVehicleControlValid | kVehicleControlReverse},
        {"boost pressed", true, 0, 0x20, false, false, kVehicleInputBoost, kVehicleControlValid},
        {"wheelie pressed", true, 0, 0x80, false, false, kVehicleInputWheelie,
         kVehicleControlValid},
        {"jump on the ground", true, 0, 0x40, false, false, 0, kVehicleControlValid},
        {"jump in the air", true, 0, 0x40, false, true, kVehicleInputJump, kVehicleControlValid},
        {"jump granted", true, 0, 0x40, true, false, kVehicleInputJump, kVehicleControlValid},
    };
    VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r->character->input = nullptr;
        if (c.pad) {
            PadInput* pad = Pad(r->character);
            pad->held = c.held;
            pad->pressed = c.pressed;
        }
        r->flags2 = uint8_t(c.jumpPowerUp ? (r->flags2 & ~kVehicleFlags2JumpNotGranted)
                                          : (r->flags2 | kVehicleFlags2JumpNotGranted));
        r->physicsVehicle->flags2 =
            uint8_t(c.airborne ? (r->physicsVehicle->flags2 | kVehicleAllLight)
                               : (r->physicsVehicle->flags2 & ~kVehicleAllLight));
        r->inputBits = 0xE0;  // bits 5 to 7 survive
        Vehicle_ResetDriveCommand(r);
        r->driveCommand.flags = kVehicleControlValid;
        r->steerInput = r->throttleInput = 0.0f;
        Vehicle_ReadPad(r);
        EXPECT_EQ(r->inputBits, 0xE0 | c.bits);
        EXPECT_EQ(r->steerInput, 0.0f);
    }
    // Through the frame: no pad leaves steering 0 and only the valid bit;
    // the held boost button marks the command braking.
    for (const Case& c : {cases[0], cases[1]}) {
        SCOPED_TRACE(c.what);
        r->character->input = nullptr;
        if (c.pad)
            Pad(r->character)->held = c.held;
        r->inputBits = 0;
        Vehicle_Update(r);
        EXPECT_EQ(r->driveCommand.flags & (kVehicleControlValid | kVehicleControlReverse),
                  c.commandFlags);
        EXPECT_EQ(r->driveCommand.steering, 0.0f);
        EXPECT_EQ(r->driveCommand.speedRequest, kVehicleDriveSpeedRequest);
    }
}

TEST_F(VehicleDriveTest, StartingAPowerUpStopsTheRunningOneAndTheRiderPowerUpNeedsItsRider) {
    VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
    Vehicle_StartPowerUp(r, kVehiclePowerUpJump);
    r->flags2 = uint8_t(r->flags2 & ~kVehicleFlags2JumpNotGranted);  // the jump granted
    EXPECT_TRUE(Vehicle_IsPowerUpRunning(r, kVehiclePowerUpJump));
    Vehicle_StartPowerUp(r, kVehiclePowerUpBoost);
    EXPECT_TRUE(r->flags2 & kVehicleFlags2JumpNotGranted);  // stopped first
    EXPECT_EQ(r->powerUps[kVehiclePowerUpJump].timeLeft, 0.0f);
    EXPECT_TRUE(Vehicle_IsPowerUpRunning(r, kVehiclePowerUpBoost));
    EXPECT_FALSE(Vehicle_IsPowerUpRunning(r, kVehiclePowerUpJump));
    EXPECT_EQ(Vehicle_GetActivePowerUp(r), kVehiclePowerUpBoost);
    EXPECT_EQ(manager->GetActivePowerUp(r->character), kVehiclePowerUpBoost);
    // The boost sets the limit of the frame.
    r->boostMaxSpeed = 12.0f;
    Vehicle_Update(r);
    EXPECT_EQ(r->maxSpeed, 12.0f);
    // The rider power-up without a qualifying rider: nothing at all.
    GameObject* rider = Character("Rider");
    CharTypeInfo riderType{};
    rider->type = &riderType;
    r->character->rider = rider;
    Vehicle_StartPowerUp(r, kVehiclePowerUpRider);
    EXPECT_EQ(r->activePowerUp, kVehiclePowerUpBoost);
    EXPECT_TRUE(Vehicle_IsPowerUpRunning(r, kVehiclePowerUpBoost));
    riderType.kindFlags = kVehicleQualifyingRiderKind;
    Vehicle_StartPowerUp(r, kVehiclePowerUpRider);
    EXPECT_EQ(r->activePowerUp, kVehiclePowerUpRider);
    EXPECT_EQ(r->powerUps[kVehiclePowerUpRider].timeLeft, 20.0f);
    // The empty slot is never enabled: starting it only names it.
    Vehicle_StartPowerUp(r, kVehiclePowerUpNone);
    EXPECT_FALSE(Vehicle_IsPowerUpRunning(r, kVehiclePowerUpNone));
    r->character->rider = nullptr;
}

// ---- Steering --------------------------------------------------------------------------

// The yaw assist of a wanted direction off the chassis's forward axis, by
// how upright the chassis stands (its up axis's height) and how fast it goes.
TEST_F(VehicleDriveTest, TheYawAssistGrowsPastFiveDegreesAndFallsWithTheAuthority) {
    struct Case {
        const char* what;
        int32_t roll;  // about the forward axis, degrees
        float wanted;  // degrees right of forward
        float speed;
        float steerOut;
    } cases[] = {
        {"within the dead band", 0, 5.0f, 1.0f, 0.0f},
        {"full at 85", 0, 85.0f, 1.0f, 1.0f},
        {"full to the left", 0, -120.0f, 1.0f, -1.0f},
        {"half at 45", 0, 45.0f, 1.0f, 0.5f},
        {"slow", 0, 85.0f, 0.05f, 0.5f},
        {"on its side", 78, 85.0f, 1.0f, 0.16f},
        {"upside down", 180, 85.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
        Pose(r, DriveTestPose(0.0f, 1.0f, 0, DriveTestAngle(float(c.roll))));
        r->physicsVehicle->speed = c.speed;
        r->character->heading = uint16_t(DriveTestAngle(c.wanted));
        r->throttleInput = 1.0f;
        Vehicle_Steer(r);
        const float up = r->physicsVehicle->entity->GetMatrix().m[1][1];
        if (c.roll == 78) {
            EXPECT_NEAR(up, 0.2f, 0.01f);
        }
        EXPECT_NEAR(r->steerOut, c.steerOut, 0.02f);
        const float spin = r->physicsVehicle->body->angularVelocity.y;
        if (c.steerOut == 0.0f) {
            EXPECT_EQ(spin, 0.0f);
        } else {
            EXPECT_GT(spin * c.wanted, 0.0f);  // turned toward the wanted way
        }
        if (c.roll == 180) {
            // Upside down it neither steers nor accelerates.
            EXPECT_EQ(r->steerSmoothed, 0.0f);
            EXPECT_EQ(r->throttleOut, 0.0f);
            EXPECT_FALSE(r->driveCommand.flags & kVehicleControlAccelerate);
        } else {
            EXPECT_GT(r->steerSmoothed * c.wanted, 0.0f);
            EXPECT_GT(r->throttleOut, 0.0f);
        }
        manager->DestroyVehicle(r);
    }
}

// Released, the steer command halves in 0.03 s and the target speed goes back
// to the top speed without throttle; the stick pulls the target speed down
// with the square of its length.
TEST_F(VehicleDriveTest, AReleasedStickLetsTheSteeringGoAndKeepsTheTopSpeed) {
    VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
    r->steerSmoothed = 40.0f;
    r->physicsVehicle->topSpeed = 3.0f;
    GameFrameTime = 0.03f;
    FrameBlend_Update(0.03f);
    Vehicle_Steer(r);
    EXPECT_NEAR(r->steerSmoothed, 20.0f, 1e-3f);
    EXPECT_EQ(r->physicsVehicle->steerOverride, r->steerSmoothed);
    EXPECT_EQ(r->throttleOut, 0.0f);
    EXPECT_GT(r->physicsVehicle->topSpeed, 3.0f);
    for (int32_t i = 0; i < 60; ++i)
        Vehicle_Steer(r);
    EXPECT_NEAR(r->steerSmoothed, 0.0f, 1e-3f);
    EXPECT_NEAR(r->physicsVehicle->topSpeed, 8.0f, 0.01f);
    r->throttleInput = 0.5f;
    for (int32_t i = 0; i < 60; ++i)
        Vehicle_Steer(r);
    EXPECT_NEAR(r->throttleOut, 0.25f, 1e-6f);
    EXPECT_NEAR(r->physicsVehicle->topSpeed, 2.0f, 0.01f);
}

// Two player vehicles pushing into a wall: the shared timer is set by both,
// and counts down once a frame however many vehicles there are.
TEST_F(VehicleDriveTest, TheSharedHeadingTimerCountsDownOnceAFrame) {
    VehicleRecord* a = Kart(DriveTestPose(-5.0f, 0.0f));
    VehicleRecord* b = Kart(DriveTestPose(5.0f, 0.0f));
    Player(a);
    Player(b);
    Frames(30);  // settled
    Vehicle_AlignTimer = 0.2f;
    Frames(3);
    EXPECT_NEAR(Vehicle_AlignTimer, 0.2f - 3.0f * kDriveTestDt, 1e-5f);
    // A contact ahead of a slow vehicle with the stick pushed starts it
    // again and backs it away.
    VehicleContact& c = a->contacts[0];
    const QoVec at = Position(a);
    c.point = {at.x, at.y, at.z + 1.0f, 1.0f};
    c.normal = {0.0f, 0.0f, -1.0f, 1.0f};
    c.closingSpeed = 1.0f;
    a->contactCount = 1;
    a->bestContact = 0;
    a->throttleInput = 1.0f;
    a->character->targetHeading = uint16_t(DriveTestAngle(90.0f));
    Vehicle_AlignHeading(a);
    EXPECT_EQ(Vehicle_AlignTimer, 0.2f);
    EXPECT_TRUE(a->inputBits & kVehicleInputReverse);
    EXPECT_TRUE(a->driveCommand.flags & kVehicleControlReverse);
    EXPECT_EQ(a->offRoadTime, 0.5f);
    // The facing is held within 25 degrees of the vehicle's heading.
    EXPECT_NEAR(AngleDiff16(0, a->character->targetHeading), DriveTestAngle(25.0f), 2);
    // No drive input: the facing is the vehicle's heading.
    b->character->targetHeading = uint16_t(DriveTestAngle(60.0f));
    Vehicle_AlignHeading(b);
    EXPECT_NEAR(AngleDiff16(0, b->character->targetHeading), 0, 2);
}

// ---- The AI rider ------------------------------------------------------------------------

// An AI rider (a pad and a partner) drives the kart to a point ahead and to
// its right: the heading the AI sets turns it there.
TEST_F(VehicleDriveTest, AnAiRiderDrivesTheKartToAPoint) {
    VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
    GameObject* ch = r->character;
    PadInput* pad = Pad(ch);
    ch->partner = Character("Rider");
    const QoVec goal = {8.0f, 0.0f, 12.0f};
    float nearest = 1e9f;
    for (int32_t f = 0; f < 240 && nearest > 1.5f; ++f) {
        const QoVec p = Position(r);
        const float dx = goal.x - p.x, dz = goal.z - p.z;
        nearest = std::fmin(nearest, std::sqrt(dx * dx + dz * dz));
        ch->heading = ch->targetHeading = uint16_t(std::atan2(dx, dz) * kQoRadToAng);
        ch->ai.steerTarget = {goal.x, goal.y, goal.z};
        pad->stickY = 1.0f;
        Frames(1);
    }
    EXPECT_LT(nearest, 1.5f);
    EXPECT_GT(r->engineOn, 0.9f);  // it carries a partner
    EXPECT_EQ(r->maxSpeed, 8.0f);  // the AI's limit: the top speed
    // The character has the chassis's motion.
    EXPECT_GT(ch->vel.x * ch->vel.x + ch->vel.z * ch->vel.z, 1.0f);
    ch->partner = nullptr;
}

// A target 1 to 2 behind: the AI backs up at top speed 2 for 1 s, then goes
// forward again.
TEST_F(VehicleDriveTest, AnAiVehicleWhoseTargetIsBehindBacksUpForASecond) {
    VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
    GameObject* ch = r->character;
    PadInput* pad = Pad(ch);
    ch->partner = Character("Rider");
    Frames(20);  // settled
    const float startZ = Position(r).z;
    ch->ai.steerTarget = {0.0f, 0.0f, startZ - 1.5f};
    pad->stickY = 1.0f;
    Frames(1);
    EXPECT_NEAR(r->reverseTime, 1.0f - kDriveTestDt, 1e-4f);
    EXPECT_EQ(r->maxSpeed, 2.0f);
    ch->ai.steerTarget = {0.0f, 0.0f, 50.0f};  // gone ahead
    int32_t reversing = 1;
    for (int32_t f = 0; f < 60 && r->reverseTime > 0.0f; ++f) {
        Frames(1);
        ++reversing;
        EXPECT_TRUE(r->inputBits & kVehicleInputReverse);
        EXPECT_EQ(r->maxSpeed, 2.0f);
        EXPECT_GT(r->physicsVehicle->forwardSpeed, -2.2f);
    }
    EXPECT_NEAR(reversing, 30, 1);
    EXPECT_LT(Position(r).z, startZ - 0.1f);  // backed up
    Frames(1);
    EXPECT_FALSE(r->inputBits & kVehicleInputReverse);
    ch->partner = nullptr;
}

// ---- The turn-around ---------------------------------------------------------------------

// A square area 20 m across about the origin.
struct DriveTestArea {
    QoVec corners[5] = {{-10.0f, 0.0f, -10.0f},
                        {10.0f, 0.0f, -10.0f},
                        {10.0f, 0.0f, 10.0f},
                        {-10.0f, 0.0f, 10.0f},
                        {-10.0f, 0.0f, -10.0f}};
    PointPath path = {5, int16_t(sizeof(QoVec)), corners};
};

TEST_F(VehicleDriveTest, APlayerVehicleLeavingItsAreaTurnsBackWithinTwoSeconds) {
    DriveTestArea area;
    Level_BoundaryPolygons[kVehicleAreaGround] = &area.path;
    struct Case {
        const char* what;
        bool blocked;
        int32_t heading;  // degrees
        int32_t turn;     // the signed turn expected, degrees
    } cases[] = {
        // Out past the north edge, heading 30 degrees east of north: back to
        // the south the short way (+150), or with the edge's far side
        // blocked the long way (-210).
        {"short way", false, 30, 150},
        {"long way", true, 30, -210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBody* wall = nullptr;
        if (c.blocked) {
            // A post on the north edge's east end: the ray from the edge's
            // second end to its first meets it.
            wall = new RigidBody(nullptr, new BoxGeom({0.5f, 2.0f, 0.5f, 0.0f}));
            QoMtx m;
            QoMtxSetIdentity(&m);
            m.m[3][0] = 6.0f;
            m.m[3][2] = 10.0f;
            wall->SetMatrix(m);
            world->AddEntity(wall);
        }
        VehicleRecord* r = Kart(DriveTestPose(2.0f, 12.0f, DriveTestAngle(float(c.heading))));
        Player(r);
        r->state |= kVehicleStatePlayerControlled;
        Vehicle_UpdateTurnAround(r);
        ASSERT_TRUE(r->flags3 & kVehicleFlags3TurningAround);
        EXPECT_EQ(r->turnAroundTime, 2.0f - kDriveTestDt);
        EXPECT_TRUE(r->inputBits & kVehicleInputAutomatic);
        EXPECT_NEAR(r->turnRate * 2.0f, float(DriveTestAngle(float(c.turn))), 2.0f);
        for (int32_t f = 1; f < 60; ++f)
            Vehicle_UpdateTurnAround(r);
        // Facing south, the way back across the edge.
        EXPECT_NEAR(AngleDiff16(r->turnHeading, 0x8000), 0, 60);
        EXPECT_LT(r->turnAroundTime, 1e-4f);
        // Back inside the area the turn ends after its hold.
        r->character->pos = {0.0f, 0.0f, 0.0f};
        for (int32_t f = 0; f < 12; ++f)
            Vehicle_UpdateTurnAround(r);
        EXPECT_FALSE(r->flags3 & kVehicleFlags3TurningAround);
        manager->DestroyVehicle(r);
        if (wall) {
            world->RemoveEntity(wall);
            delete wall;
        }
    }
    // An aircraft never turns around.
    VehicleRecord* plane = Kart(DriveTestPose(2.0f, 12.0f));
    plane->vehicleType = kVehicleTypeAircraft;
    plane->state |= kVehicleStatePlayerControlled;
    Vehicle_UpdateTurnAround(plane);
    EXPECT_FALSE(plane->flags3 & kVehicleFlags3TurningAround);
}

// ---- The manager's frame -----------------------------------------------------------------

TEST_F(VehicleDriveTest, TheClockWrapsAndStaleVehiclesAreRemovedInTheSameFrame) {
    manager->clock = 9.99f;
    Frames(1);
    EXPECT_NEAR(manager->clock, 9.99f + kDriveTestDt - 10.0f, 1e-4f);
    VehicleRecord* gone = Kart(DriveTestPose(-4.0f, 0.0f));
    VehicleRecord* renamed = Kart(DriveTestPose(0.0f, 0.0f));
    VehicleRecord* kept = Kart(DriveTestPose(4.0f, 0.0f));
    GameObject* keptCharacter = kept->character;
    gone->character->charFlags &= ~kCharFlagActive;
    renamed->character->name = "Someone else";
    // A name kept to 63 characters is not a different name.
    static const char kLong[] = "AVehicleCharacterWhoseNameRunsOnPastTheSixtyThreeCharactersKeptX";
    keptCharacter->name = kLong;
    std::strncpy(kept->name, kLong, sizeof kept->name - 1);
    kept->name[sizeof kept->name - 1] = 0;
    Frames(2);
    ASSERT_EQ(manager->activeCount, 1u);
    EXPECT_EQ(manager->active[0]->character, keptCharacter);
    EXPECT_EQ(manager->IndexOf(manager->active[0]), 0);
}

TEST_F(VehicleDriveTest, ALingeringEmitterLivesWhileItIsRefreshedEveryFrame) {
    LingeringEmitterTable& t = manager->lingeringEmitters;
    t.count = 2;
    t.slots[0] = {-1, 1, nullptr, 1};
    t.slots[1] = {-1, 2, nullptr, 1};
    // Both were refreshed in the frame before; this frame only the first.
    Frames(1);
    ASSERT_EQ(t.count, 2);
    t.slots[0].framesLeft = 1;
    // The second is stopped by the frame after.
    Frames(1);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.slots[0].key, 1u);
    EXPECT_EQ(t.slots[1].key, 0u);
    t.slots[0].framesLeft = 1;
    Frames(1);
    EXPECT_EQ(t.count, 1);
}

// ---- Services ---------------------------------------------------------------------------

TEST_F(VehicleDriveTest, AVehicleCharacterIsKnownByItsTypeWords) {
    struct Case {
        uint32_t wordA, wordB;
        bool vehicle;
    } cases[] = {
        {0, kVehicleTypeStaysPut | kVehicleTypeCarWheels, false},
        {0, kVehicleTypeStaysPut | kVehicleTypeCarWheels | kVehicleTypeWheelBase, true},
        {0, kVehicleTypeCarWheels | kVehicleTypeWheelBase, false},
        {kVehicleTypeWater, kVehicleTypeStaysPut, true},
        {kVehicleTypeWater, 0, false},
        {kVehicleTypeFlying, 0, true},
    };
    GameObject* ch = Character();
    for (const Case& c : cases) {
        data.flagWords[2] = c.wordA;
        data.abilities = c.wordB;
        EXPECT_EQ(Vehicle_IsVehicleCharacter(ch), c.vehicle)
            << std::hex << c.wordA << " " << c.wordB;
    }
    EXPECT_FALSE(Vehicle_IsVehicleCharacter(nullptr));
    ch->type = nullptr;
    EXPECT_FALSE(Vehicle_IsVehicleCharacter(ch));
}

// The character update's call: the chassis owns the character's place; a
// frozen vehicle leaves it its own body; no manager, nothing.
TEST_F(VehicleDriveTest, TheCharacterStandsOnItsChassisUnlessItsVehicleIsFrozen) {
    VehicleRecord* r = Kart(DriveTestPose(3.0f, -2.0f));
    r->chassisOffset = 0.25f;
    GameObject* ch = r->character;
    QoMtx m;
    ASSERT_TRUE(Vehicle_CharacterUpdate(ch, &m));
    const QoVec at = Position(r);
    EXPECT_EQ(m.m[3][0], at.x);
    EXPECT_NEAR(ch->pos.y, at.y + 0.25f - 0.05f, 1e-5f);
    EXPECT_EQ(Vehicle_AllowsBodyStep(ch), 0);
    r->state |= kVehicleStateFrozen;
    EXPECT_FALSE(Vehicle_CharacterUpdate(ch, &m));
    EXPECT_EQ(Vehicle_AllowsBodyStep(ch), 1);
    r->state &= uint8_t(~kVehicleStateFrozen);
    Game_VehicleManager = nullptr;
    EXPECT_FALSE(Vehicle_CharacterUpdate(ch, &m));
    Game_VehicleManager = manager;
    // The services by character: a speed of 0 changes nothing.
    manager->SetBaseMaxSpeed(ch, 0.0f);
    EXPECT_EQ(r->baseMaxSpeed, 8.0f);
    manager->SetBaseMaxSpeed(ch, 5.0f);
    EXPECT_EQ(r->baseMaxSpeed, 5.0f);
    GameObject stranger{};
    EXPECT_EQ(manager->GetShapes(&stranger, nullptr, nullptr, nullptr), 0);
    manager->MarkForRemoval(ch);
    EXPECT_TRUE(r->state & kVehicleStateRemove);
}

// The respawn cost of a vehicle character's death: lives taken by the damage
// class (never from a player), the respawnable flag gone below two lives.
TEST_F(VehicleDriveTest, TheRespawnCostTakesLivesOnlyFromOthersThanPlayers) {
    struct Case {
        bool player;
        int32_t lives, livesAfter;
        bool respawnable;
    } cases[] = {{false, 3, 2, true}, {false, 2, 1, false}, {true, 3, 3, true}};
    // Class 0 costs a life, as a class file may say.
    const_cast<DamageClass&>(DamageClass_Get(0)).respawnCost = 1;
    for (const Case& c : cases) {
        VehicleRecord* r = Kart(DriveTestPose(0.0f, 0.0f));
        GameObject* ch = r->character;
        if (c.player)
            ch->charFlags |= kCharFlagPlayerControlled;
        ch->lives = c.lives;
        ch->charFlags4 = 0x4000000;
        manager->PayRespawnCost(ch);
        EXPECT_EQ(ch->lives, c.livesAfter);
        EXPECT_EQ((ch->charFlags4 & 0x4000000) != 0, c.respawnable);
        EXPECT_TRUE(r->state & kVehicleStateRemove);
        manager->DestroyVehicle(r);
    }
}

}  // namespace
