// A vehicle in the yard through the level load: the yard's after-load
// options cache the kart's set-up (tools/content/data/vehicles.txt) in the
// vehicle manager, a vehicle controller built from it on a box chassis made
// here joins the level's physics world, and three seconds of throttle,
// stepped by the level's manager update as every frame steps it, carry it
// across the yard on four loaded wheels.
#include "game/flow/VehicleManager.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleBlocks.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleSetup.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <new>

namespace {

struct YardVehicleTest : levelload_test::LevelLoadTest {
    cZuboVehicleManager* manager = nullptr;
    poVehicle* vehicle = nullptr;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteDataFiles({"yard.txt", "vehicles.txt"});
        if (HasFatalFailure())
            return;
        PrepareLevel("yard", "Yard");
        manager = new cZuboVehicleManager;
        ASSERT_NE(manager, nullptr);
        Game_VehicleManager = manager;
        GameMathsResetForTests();
        SuspensionCurvesResetForTests();
    }
    void TearDown() override {
        if (vehicle) {
            vehicle->~poVehicle();
            poVehicle_Free(vehicle);
        }
        delete manager;
        Game_VehicleManager = nullptr;
        GameMathsResetForTests();
        LevelLoadTest::TearDown();
    }
};

TEST_F(YardVehicleTest, TheCachedKartDrivesAcrossTheYardOnFourLoadedWheels) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    // The yard's after-load option has read the set-up once.
    EXPECT_EQ(manager->setupCount, 1);
    VehicleSetup* kart = VehicleSetups_Find("kart");
    ASSERT_NE(kart, nullptr);
    EXPECT_EQ(kart->type, kVehicleTypeCar);
    EXPECT_STREQ(kart->physicsObjectName, "Kart_Chassis");
    EXPECT_STREQ(kart->wheelParts[0].special, "kart_wheel");
    ASSERT_EQ(kart->desc.wheelCount, 4);
    EXPECT_EQ(kart->desc.topSpeed, 8.0f);
    PholmWorld* physics = WorldInfo_PhysicsWorld(&world);
    ASSERT_NE(physics, nullptr);

    // The vehicle on the open ground of the yard's south-east, facing north.
    VehicleDesc desc = kart->desc;
    desc.wheelBase = kart->wheelBase;
    desc.wheelTrack = kart->wheelTrack;
    QoMtxSetIdentity(&desc.matrix);
    desc.matrix.m[3][0] = 14.0f;
    desc.matrix.m[3][2] = -17.0f;
    auto* chassis = new RigidBody(new PholmDynamics, new BoxGeom({0.6f, 0.15f, 1.0f, 0.0f}));
    ASSERT_NE(chassis, nullptr);
    chassis->ComputeMassFromShape(400.0f);
    chassis->SetName("Kart_Chassis");
    void* block = poVehicle_Alloc();
    ASSERT_NE(block, nullptr);
    vehicle = new (block) poVehicle;
    ASSERT_TRUE(vehicle->Build(physics, chassis, &desc, nullptr));
    bool listed = false;
    for (Controller* c = physics->controllers; c; c = c->next)
        listed = listed || c == vehicle;
    EXPECT_TRUE(listed);
    // The contact callback's lookup finds the vehicle behind its body.
    EXPECT_EQ(Entity_GameVehicle(chassis), vehicle);

    ThingUpdateData frame{};
    frame.channelMask = 0xFFFFFFFFu;
    frame.managerId = -1;
    frame.frameTime = 1.0f / 30.0f;
    frame.two = 2;
    VehicleControl control;
    const auto run = [&](int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            FrameBlend_Update(frame.frameTime);
            vehicle->UpdateFrame(frame.frameTime, &control);
            world.thingManager->Update(0, &frame);
        }
    };
    control.flags = kVehicleControlValid;
    run(30);
    const float startZ = chassis->GetMatrix().m[3][2];
    control.flags = kVehicleControlValid | kVehicleControlAccelerate;
    run(90);
    const QoMtx& m = chassis->GetMatrix();
    EXPECT_GE(m.m[3][2] - startZ, 4.0f);
    EXPECT_NEAR(m.m[3][0], 14.0f, 0.5f);
    EXPECT_GT(m.m[1][1], 0.99f);  // upright
    EXPECT_LE(vehicle->speed, 8.25f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_GT(vehicle->wheels[i]->load, 0.0f) << i;
}

}  // namespace
