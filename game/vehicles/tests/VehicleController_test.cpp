// The vehicle controller in a real physics world with bodies made here: a
// four-wheeled car on a ground box settles on loaded wheels and parks,
// drives under throttle within its top speed, turns by handbrake and
// steering and runs bit-identically twice; the suspension curves, the
// wheel query, the contact joint's switch, the frame's input shaping,
// throttle ramp, parking and air timer, the auto-drive's target speeds, the
// ground fit of one to four wheels, and a build without wheel memory.
#include "game/vehicles/VehicleController.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/GameHelpers.h"
#include "game/maths/gamemaths.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/spheregeom.h"
#include "physics/dynamics/contactjoint.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kControllerTestDt = 1.0f / 30.0f;

QoMtx ControllerTestPose(float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// A wheel of the test car at (x, y, z) in body space.
WheelDesc ControllerTestWheel(float x, float z, float radius, bool driven, float steering) {
    WheelDesc w;
    w.position = {x, 0.0f, z, 1.0f};
    w.flags = uint8_t(kWheelInUse | (driven ? kWheelDriven : 0));
    w.radius = radius;
    w.steerFactor = steering;
    w.shockTravel = 0.3f;
    w.springRate = 1.5f;
    w.dampingUp = w.dampingDown = 0.2f;
    return w;
}

// The kart of the data set: steered at the front, driven at the back.
VehicleDesc ControllerTestKart(int32_t wheels = 4) {
    VehicleDesc d;
    d.wheelTrack = 1.2f;
    d.wheelBase = 1.6f;
    d.topSpeed = 8.0f;
    const float xs[4] = {-0.6f, 0.6f, -0.6f, 0.6f}, zs[4] = {0.8f, 0.8f, -0.8f, -0.8f};
    for (int32_t i = 0; i < wheels; ++i)
        d.wheels[i] = ControllerTestWheel(xs[i], zs[i], 0.3f, i >= 2, i < 2 ? 1.0f : 0.0f);
    d.wheelCount = wheels;
    return d;
}

struct VehicleControllerTest : ::testing::Test {
    std::vector<unsigned char> region = std::vector<unsigned char>(size_t(1) << 20);
    std::unique_ptr<MemoryManager> pool;
    PholmWorld* world = nullptr;
    RigidBody* ground = nullptr;
    std::unique_ptr<poVehicle> vehicle;
    VehicleControl control;

    void SetUp() override {
        PholmMaterial_SetDefaults();
        QoReportResetForTests();
        UsePool(region.size() - 64);
        GameMathsResetForTests();
        FrameBlend_Update(kControllerTestDt);
        SuspensionCurvesResetForTests();
        world = new PholmWorld(256);
        control.flags = kVehicleControlValid;
    }
    void TearDown() override {
        vehicle.reset();
        delete world;
        delete ground;
        Game_Pool = nullptr;
        pool.reset();
        GameMathsResetForTests();
        SuspensionCurvesResetForTests();
        PholmSettings_ResetForTests();
        PholmMaterial_ResetForTests();
        QoReportResetForTests();
    }
    void UsePool(size_t bytes) {
        pool = std::make_unique<MemoryManager>("Game");
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
        ASSERT_TRUE(pool->CarveRegion(&cursor, nullptr, uint32_t(bytes)));
        pool->Init();
        Game_Pool = pool.get();
    }
    // A static ground slab whose top is y = 0, turned about x by `tilt`
    // radians.
    void Ground(float tilt = 0.0f) {
        ground = new RigidBody(nullptr, new BoxGeom({60.0f, 0.5f, 60.0f, 0.0f}));
        QoMtx m;
        QoMtxSetIdentity(&m);
        QoMtxSetRotXf(&m, tilt);
        m.m[3][1] = -0.5f / std::cos(tilt);
        ground->SetMatrix(m);
        world->AddEntity(ground);
    }
    // A box chassis of 400 kg.
    static RigidBody* Chassis(const QoMtx& at) {
        auto* body = new RigidBody(new PholmDynamics, new BoxGeom({0.6f, 0.15f, 1.0f, 0.0f}));
        body->ComputeMassFromShape(400.0f);
        body->SetMatrix(at);
        return body;
    }
    bool Build(VehicleDesc desc, const QoMtx& at) {
        desc.matrix = at;
        vehicle = std::make_unique<poVehicle>();
        RigidBody* chassis = Chassis(at);
        if (vehicle->Build(world, chassis, &desc, nullptr))
            return true;
        delete chassis;
        return false;
    }
    void Frames(int32_t n, float dt = kControllerTestDt) {
        for (int32_t i = 0; i < n; ++i) {
            FrameBlend_Update(dt);
            vehicle->UpdateFrame(dt, &control);
            world->Step(dt);
        }
    }
    const QoMtx& Body() const { return vehicle->entity->GetMatrix(); }
    float Heading() const { return std::atan2(Body().m[2][0], Body().m[2][2]); }
};

TEST_F(VehicleControllerTest, ACarSettlesOnEveryWheelAndParks) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(world->controllers, vehicle.get());  // listed with the world's controllers
    Frames(90);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_GT(vehicle->wheels[i]->load, 100.0f) << i;
        EXPECT_GE(vehicle->wheels[i]->smoothLoad, 10.0f) << i;
        EXPECT_EQ(vehicle->wheels[i]->joint->active, 1) << i;
    }
    EXPECT_TRUE(vehicle->flags2 & kVehicleParked);
    EXPECT_LT(vehicle->speed, 0.05f);
    // The chassis rides on its springs, clear of the ground and level.
    EXPECT_GT(Body().m[3][1] - 0.15f, 0.2f);
    EXPECT_GT(Body().m[1][1], 0.999f);
    EXPECT_NEAR(Body().m[3][0], 0.0f, 0.01f);
    EXPECT_NEAR(Body().m[3][2], 0.0f, 0.01f);
}

TEST_F(VehicleControllerTest, ThrottleDrivesTheCarWithinItsTopSpeed) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    Frames(30);
    control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    float fastest = 0.0f;
    for (int32_t i = 0; i < 90; ++i) {
        Frames(1);
        fastest = std::fmax(fastest, vehicle->speed);
    }
    EXPECT_GT(Body().m[3][2], 4.0f);
    EXPECT_LE(fastest, 8.0f + 0.25f);
    EXPECT_NEAR(Body().m[3][0], 0.0f, 0.2f);  // straight on
    EXPECT_EQ(vehicle->throttle, 1.0f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_GT(vehicle->wheels[i]->load, 0.0f) << i;
    // Braking brings it back to rest.
    control.flags = kVehicleControlValid | kVehicleControlReverse;
    Frames(20);
    EXPECT_LT(vehicle->forwardSpeed, fastest * 0.5f);
}

TEST_F(VehicleControllerTest, TheHandbrakeStopsTheRearWheelsAndSteeringTurnsTheCar) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    Frames(30);
    control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    Frames(45);
    // Handbrake: rear spin 0 every frame, the front wheels roll on.
    control.flags = kVehicleControlValid | kVehicleControlHandbrake;
    for (int32_t i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_EQ(vehicle->wheels[2]->spinSpeed, 0.0f) << i;
        EXPECT_EQ(vehicle->wheels[3]->spinSpeed, 0.0f) << i;
        EXPECT_GT(vehicle->wheels[0]->spinSpeed, 0.0f) << i;
    }
    // Full right lock under throttle turns the car to its right.
    const float before = Heading();
    control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    for (int32_t i = 0; i < 45; ++i) {
        control.steering = 1.0f;
        Frames(1);
    }
    EXPECT_GT(vehicle->wheels[0]->steerAngle, 5.0f);
    EXPECT_EQ(vehicle->wheels[2]->steerAngle, 0.0f);
    EXPECT_GT(Heading() - before, 0.3f);
}

TEST_F(VehicleControllerTest, ARepeatedRunIsBitIdentical) {
    const auto run = [this] {
        Ground();
        Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f));
        control = VehicleControl{};
        control.flags = kVehicleControlValid | kVehicleControlAccelerate;
        for (int32_t i = 0; i < 60; ++i) {
            control.steering = i < 30 ? 0.0f : -0.7f;
            Frames(1);
        }
        const QoMtx out = Body();
        vehicle.reset();
        delete world;
        delete ground;
        ground = nullptr;
        world = new PholmWorld(256);
        return out;
    };
    const QoMtx a = run();
    const QoMtx b = run();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(VehicleControllerTest, TheSuspensionCurvesAtExponents2point5) {
    const float* block = SuspensionCurves_Block();
    const float spring[10] = {0.0f,   0.00316f, 0.0179f, 0.0493f, 0.101f,
                              0.177f, 0.279f,   0.410f,  0.572f,  0.768f};
    const float damper[10] = {2.0f,   1.994f, 1.964f, 1.901f, 1.798f,
                              1.646f, 1.442f, 1.180f, 0.855f, 0.463f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(block[2 + i], spring[i], 0.0006f) << i;
        EXPECT_NEAR(block[12 + i], damper[i], 0.0006f) << i;
    }
    EXPECT_EQ(SuspensionCurves_Update(), 0);  // unchanged exponents: nothing
    Suspension_Curves.springExponent = 2.0f;
    EXPECT_EQ(SuspensionCurves_Update(), 1);
    EXPECT_NEAR(block[2 + 5], 0.25f, 1e-6f);
    Suspension_Curves.springExponent = 2.5f;
    SuspensionCurves_Update();

    struct Case {
        float x, spring, damper;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.994f * 1400.0f},
        {0.5f, 0.17678f * 3000.0f, 1.442f * 1400.0f},
        {0.95f, (0.768f + 2.0f) * 0.5f * 3000.0f, (0.3f + 0.25f) * 0.5f * 1400.0f},
        // The ends of the block: spring entry 10 is damper entry 0, damper
        // entries 10 and 11 the constants 0.3 and 0.25; nothing further.
        {1.0f, 2.0f * 3000.0f, 0.25f * 1400.0f},
        {7.0f, 2.0f * 3000.0f, 0.25f * 1400.0f},
        {-3.0f, 0.0f, 1.994f * 1400.0f},
    };
    for (const Case& c : cases) {
        float s = -1.0f, d = -1.0f;
        SuspensionCurves_Sample(c.x, &s, &d);
        EXPECT_NEAR(s, c.spring, 3.0f) << c.x;
        EXPECT_NEAR(d, c.damper, 3.0f) << c.x;
    }
}

TEST_F(VehicleControllerTest, AWheelThatFindsNothingCarriesNoLoad) {
    // No ground: the car hangs in the air.
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 5.0f, 0.0f)));
    Frames(1);
    for (int32_t i = 0; i < 4; ++i) {
        const WheelDesc* w = vehicle->wheels[i];
        EXPECT_EQ(w->load, 0.0f);
        EXPECT_EQ(w->frictionImpulse.x, 0.0f);
        EXPECT_EQ(w->frictionImpulse.z, 0.0f);
        EXPECT_NEAR(w->contactPoint.y, w->hubWorld.y - (w->shockTravel + w->radius), 1e-4f);
        EXPECT_TRUE(w->flags & kWheelUnloaded);
    }
    // Six seconds in the air: the air time stops at 5.
    Frames(180);
    EXPECT_EQ(vehicle->airTime, 5.0f);
}

TEST_F(VehicleControllerTest, WithoutGravityTheTyresHaveNoGrip) {
    Ground();
    world->SetGravity(0.0f);
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    Frames(60);
    for (int32_t i = 0; i < 4; ++i) {
        const WheelDesc* w = vehicle->wheels[i];
        EXPECT_EQ(w->load, 0.0f) << i;
        EXPECT_TRUE(std::isfinite(w->spinSpeed)) << i;
        EXPECT_TRUE(std::isfinite(w->frictionImpulse.x)) << i;
    }
    EXPECT_TRUE(std::isfinite(Body().m[3][2]));
    EXPECT_NEAR(Body().m[3][2], 0.0f, 0.01f);
}

TEST_F(VehicleControllerTest, TheContactJointActsFromASmoothLoadOf10) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    Frames(30);
    WheelDesc* w = vehicle->wheels[0];
    for (const float load : {9.9f, 10.0f}) {
        w->smoothLoad = load;
        w->Step(nullptr);
        EXPECT_EQ(w->joint->active, load >= 10.0f ? 1 : 0) << load;
    }
}

TEST_F(VehicleControllerTest, TheFrameShapesInputRampsThrottleAndParks) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    Frames(60);
    // Steering 0.5 shaped: 0.125 x 1.05 (then the dead zone of the steering).
    control.steering = 0.5f;
    control.flags = kVehicleControlValid | kVehicleControlAutoDrive;
    control.speedRequest = 0.0f;
    vehicle->UpdateFrame(kControllerTestDt, &control);
    EXPECT_FLOAT_EQ(control.steering, 0.13125f);

    // Releasing the accelerator: throttle 1 halves in a frame of 1/30 s.
    control = VehicleControl{};
    control.flags = kVehicleControlValid;
    vehicle->throttle = 1.0f;
    vehicle->UpdateFrame(kControllerTestDt, &control);
    EXPECT_NEAR(vehicle->throttle, 0.5f, 1e-6f);

    // Parking: still, no pedals; steering left keeps it parked, right by 0.01
    // or accelerating unparks it.
    struct Case {
        float steering;
        uint8_t flags;
        bool parked;
    };
    const Case cases[] = {
        {0.0f, kVehicleControlValid, true},
        {-1.0f, kVehicleControlValid, true},
        {0.5f, kVehicleControlValid, false},  // 0.5: 0.13125, past the dead zone 0.0347
        {0.0f, kVehicleControlValid | kVehicleControlAccelerate, false},
    };
    for (const Case& c : cases) {
        vehicle->throttle = 0.0f;
        vehicle->body->linearVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        control.steering = c.steering;
        control.flags = c.flags;
        vehicle->UpdateFrame(kControllerTestDt, &control);
        EXPECT_EQ((vehicle->flags2 & kVehicleParked) != 0, c.parked) << c.steering;
    }
}

TEST_F(VehicleControllerTest, AutoDriveTargetSpeedsSteeringAndArrival) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    Frames(60);
    const PholmVec at = PholmMtxOrigin(Body());
    struct Case {
        float targetZ;  // ahead (+) or behind (-) along the body's z
        bool nextBeyond;
        uint8_t flags2;
        float arrival;
        float speed;  // the target speed after a frame of 0.1 s
        float steerAbs;
        bool stops;
    };
    const Case cases[] = {
        {100.0f, false, 0, 0.0f, 67.04166f, 0.0f, false},
        // Behind, the route going on beyond it: +-60 and the full corner slowing.
        {-100.0f, true, 0, 0.0f, 67.04166f - 25.0f, 60.0f, false},
        // Arriving within 2.5 m of the arrival distance.
        {10.0f, false, kVehicleAutoArrive, 9.0f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        vehicle->autoTargetSpeed = 0.0f;
        vehicle->flags = uint8_t(vehicle->flags & ~kVehicleReversing);
        vehicle->body->linearVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        control = VehicleControl{};
        control.flags = kVehicleControlValid | kVehicleControlAutoDrive;
        control.flags2 = c.flags2;
        control.target = PholmPoint(at.x, at.y, at.z + c.targetZ);
        control.nextPoint =
            c.nextBeyond ? PholmPoint(at.x, at.y, at.z + 2.0f * c.targetZ) : control.target;
        control.speedRequest = 1000.0f;
        control.arrivalDistance = c.arrival;
        FrameBlend_Update(0.1f);
        vehicle->UpdateFrame(0.1f, &control);
        EXPECT_NEAR(vehicle->autoTargetSpeed, c.speed, 0.05f) << c.targetZ;
        EXPECT_NEAR(std::fabs(vehicle->steerAngle), c.steerAbs, 0.5f) << c.targetZ;
        EXPECT_EQ((control.flags2 & kVehicleAutoStop) != 0, c.stops) << c.targetZ;
    }
    // Nearly stopped at a target speed below 1: the handbrake, no throttle.
    EXPECT_TRUE(control.flags & kVehicleControlHandbrake);
}

TEST_F(VehicleControllerTest, PlacementFitsOneToFourWheelsToTheGroundAndLiftsTheBody) {
    const float tilt = 0.2f;  // the ground rises towards -z
    Ground(tilt);
    struct Case {
        int32_t wheels;
        float xs[4], zs[4];
        bool turned;  // the fit follows the slope
    };
    const Case cases[] = {
        {1, {0.0f}, {0.0f}, false},
        {2, {0.0f, 0.0f}, {0.8f, -0.8f}, false},               // a bike keeps world up
        {3, {-0.6f, 0.6f, 0.0f}, {0.8f, 0.8f, -0.8f}, true},   // two at the front
        {3, {0.0f, -0.6f, 0.6f}, {0.8f, -0.8f, -0.8f}, true},  // one at the front
        {4, {-0.6f, 0.6f, -0.6f, 0.6f}, {0.8f, 0.8f, -0.8f, -0.8f}, true},
    };
    for (const Case& c : cases) {
        VehicleDesc d;
        for (int32_t i = 0; i < c.wheels; ++i)
            d.wheels[i] = ControllerTestWheel(c.xs[i], c.zs[i], i == 0 ? 0.4f : 0.5f, true, 0.0f);
        d.wheelCount = c.wheels;
        ASSERT_TRUE(Build(d, ControllerTestPose(0.0f, 0.0f, 0.0f))) << c.wheels;
        const QoMtx& m = Body();
        // At the ground points' average height, lifted by the largest radius
        // + 0.2 along its up axis (spawnOffset 0).
        float ground = 0.0f;
        for (int32_t i = 0; i < c.wheels; ++i)
            ground -= c.zs[i] * std::tan(tilt) / float(c.wheels);
        const float lift = c.wheels == 1 ? 0.6f : 0.7f;
        EXPECT_NEAR(m.m[3][1], ground + lift * m.m[1][1], 0.03f) << c.wheels;
        const float slopeUpZ = std::sin(tilt);
        EXPECT_NEAR(m.m[1][2], c.turned ? slopeUpZ : 0.0f, 0.02f) << c.wheels;
        EXPECT_NEAR(m.m[1][0], 0.0f, 0.02f) << c.wheels;
        vehicle.reset();
    }
}

TEST_F(VehicleControllerTest, BuildKindFlagAndAFailedWheelBlock) {
    Ground();
    ASSERT_TRUE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(vehicle->GetKind(), 6);
    EXPECT_TRUE(vehicle->IsEnabled());
    vehicle->SetEnabled(false);
    EXPECT_FALSE(vehicle->IsEnabled());
    EXPECT_EQ(Entity_GameVehicle(vehicle->entity), vehicle.get());
    // A second build does nothing.
    VehicleDesc other = ControllerTestKart(2);
    EXPECT_TRUE(vehicle->Build(world, vehicle->entity, &other, nullptr));
    EXPECT_EQ(vehicle->wheelCount, 4);
    EXPECT_EQ(vehicle->LoseDrive(1.0f), 4);
    EXPECT_EQ(vehicle->wheels[0]->smoothLoad, 0.0f);
    // Destroyed: out of the world's lists, its body gone.
    vehicle->Destroy();
    EXPECT_EQ(world->controllers, nullptr);
    EXPECT_EQ(world->entityCount, 1);
    EXPECT_EQ(world->jointCount, 0);

    // A description without wheels builds a body alone.
    ASSERT_TRUE(Build(ControllerTestKart(0), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    EXPECT_NE(vehicle->wheelPoses, nullptr);
    EXPECT_EQ(world->jointCount, 0);
    vehicle.reset();

    // A pool with room for two wheels only: the build is undone.
    UsePool(2 * sizeof(WheelDesc) + 256);
    EXPECT_FALSE(Build(ControllerTestKart(), ControllerTestPose(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(vehicle->flags & kVehicleBuilt, 0);
    EXPECT_EQ(vehicle->entity, nullptr);
    EXPECT_EQ(world->controllers, nullptr);
    EXPECT_EQ(world->entityCount, 1);
    for (WheelDesc* w : vehicle->wheels)
        EXPECT_EQ(w, nullptr);
    // The two wheel blocks it had went back to the pool.
    void* blocks[2] = {pool->AllocMem(int32_t(sizeof(WheelDesc)), 16),
                       pool->AllocMem(int32_t(sizeof(WheelDesc)), 16)};
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_NE(blocks[1], nullptr);
    for (void* b : blocks)
        pool->FreeMem(b, int32_t(sizeof(WheelDesc)));
}

TEST_F(VehicleControllerTest, TheWheelShapesOfACompoundChassisFollowTheirWheels) {
    Ground();
    // The chassis box, then a sphere and an ellipsoid per side for the wheels.
    auto* compound = new CompoundGeom(5);
    compound->AddChild(new BoxGeom({0.6f, 0.15f, 1.0f, 0.0f}));
    for (int i = 0; i < 4; ++i)
        compound->AddChild(new TransformGeom(i % 2 ? static_cast<Geom*>(new EllipsoidGeom())
                                                   : new SphereGeom(1.0f)));
    auto* chassis = new RigidBody(new PholmDynamics, compound);
    chassis->ComputeMassFromShape(400.0f);
    VehicleDesc desc = ControllerTestKart();
    QoMtxSetIdentity(&desc.matrix);
    vehicle = std::make_unique<poVehicle>();
    ASSERT_TRUE(vehicle->Build(world, chassis, &desc, nullptr));
    Frames(60);
    for (int i = 0; i < 4; ++i) {
        const WheelDesc* w = vehicle->wheels[i];
        auto* t = static_cast<TransformGeom*>(compound->GetChildAt(i + 1));
        EXPECT_EQ(t->localMatrix.m[3][0], w->position.x) << i;
        EXPECT_EQ(t->localMatrix.m[3][2], w->position.z) << i;
        if (i % 2 == 0) {
            EXPECT_FLOAT_EQ(static_cast<SphereGeom*>(t->child)->radius, 0.15f) << i;
            EXPECT_FLOAT_EQ(t->localMatrix.m[3][1], w->hubLow.y) << i;
        } else {
            const PholmVec& r = static_cast<EllipsoidGeom*>(t->child)->radii;
            EXPECT_FLOAT_EQ(r.x, 0.33f) << i;
            EXPECT_GT(r.y, 0.0f) << i;
        }
    }
    EXPECT_GT(vehicle->wheels[0]->load, 100.0f);
}

}  // namespace
