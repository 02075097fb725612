// A vehicle in the yard through the level load: the yard's after-load
// options cache the kart's set-up (tools/content/data/vehicles.txt) in the
// vehicle manager, a vehicle controller built from it on a box chassis made
// here joins the level's physics world, and three seconds of throttle,
// stepped by the level's manager update as every frame steps it, carry it
// across the yard on four loaded wheels. The vehicle data every vehicle
// shares, loaded once as at boot, gives the yard's kart character its
// record: its chassis from the physics vehicle scene and its wheels' model
// from the vehicle scene.
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleBlocks.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleSetup.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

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
        // As at boot: the data every vehicle shares is there before a level.
        Vehicles_LoadData(manager);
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

// The kart character of the yard (its type names no set-up: its name is
// the set-up's) gets a record with a physics vehicle in the level's world:
// its chassis is the shared scene's Kart_Chassis in the spawning group,
// its wheels show the vehicle scene's kart_wheel, and without ADDSHAPE its
// one sphere is its collision radius. Destroyed, it leaves the world and
// its record goes back to the free stack.
TEST_F(YardVehicleTest, TheKartCharacterGetsARecordFromTheSharedVehicleData) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    WorldInfo_Current = &world;
    ASSERT_TRUE(manager->DataLoaded());
    ASSERT_NE(manager->vehicleScene, nullptr);
    ASSERT_EQ(manager->physicsVehiclesLoaded, 1);
    EXPECT_GT(DamageClass_Get(0).minImpactForceTerrain, 3.0f);  // the class file's
    PholmWorld* physics = WorldInfo_PhysicsWorld(&world);
    ASSERT_NE(physics, nullptr);

    GameObject kart{};
    kart.name = "Kart";
    kart.pos = {14.0f, 0.5f, -17.0f};
    kart.collisionRadius = 0.9f;
    kart.health = 5;
    kart.baseRadius = 0.4f;
    VehicleRecord* r = manager->CreateVehicle(&kart, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(manager->activeCount, 1u);
    EXPECT_EQ(manager->FindByCharacter(&kart), r);
    EXPECT_STREQ(r->name, "Kart");
    EXPECT_EQ(r->state & (kVehicleStateInUse | kVehicleStateFrozen), kVehicleStateInUse);
    EXPECT_EQ(r->maxSpeed, 8.0f);
    EXPECT_EQ(r->spawnGhostTime, 0.5f);
    EXPECT_EQ(r->damageLevel, 3);
    ASSERT_NE(r->physicsVehicle, nullptr);
    Entity* chassis = r->physicsVehicle->entity;
    ASSERT_NE(chassis, nullptr);
    EXPECT_STREQ(chassis->GetName(), "Kart_Chassis");
    EXPECT_EQ(chassis->GetGroup(), 3);
    EXPECT_EQ(chassis->GetUserObject(), &kart);
    EXPECT_EQ(Body_GetCharacter(chassis), &kart);  // how the contacts find the vehicle
    EXPECT_EQ(chassis->world, physics);
    EXPECT_NEAR(chassis->GetMatrix().m[3][0], 14.0f, 0.01f);
    ASSERT_EQ(r->physicsVehicle->wheelCount, 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(r->wheelParts[i].flags & kVehiclePartShown, kVehiclePartShown) << i;
    EXPECT_EQ(r->wheelParts[4].flags, 0u);
    EXPECT_EQ(r->shapeCount, 1u);
    EXPECT_EQ(r->shapesLocal[0].w, 0.9f);
    EXPECT_EQ(kart.radius, 0.9f);        // the saved base size + 0.5
    EXPECT_EQ(kart.layerMask & 2u, 2u);  // the wheel layer shows

    manager->DestroyVehicle(r);
    EXPECT_EQ(manager->activeCount, 0u);
    EXPECT_EQ(manager->freeCount, 32);
    EXPECT_EQ(r->physicsVehicle, nullptr);
    EXPECT_EQ(kart.layerMask & 2u, 0u);
    EXPECT_EQ(physics->controllers, nullptr);
    EXPECT_FLOAT_EQ(kart.stepValue, 0.45f);
    WorldInfo_Current = nullptr;
}

// 32 vehicles exist at once and a 33rd is refused without a change. A name
// of 64 characters is kept to 63, and the kept name matches the character's
// (no removal every frame); a name that differs within the 63 does not.
TEST_F(YardVehicleTest, ThirtyTwoVehiclesAndNoMoreAndLongNamesMatchOverTheirKeptPart) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    WorldInfo_Current = &world;
    ASSERT_TRUE(manager->DataLoaded());

    GameObject karts[33]{};
    CharTypeInfo type{};
    static CharTypeData data{};
    std::strcpy(data.vehicleSetup, "Kart");
    type.gameData = &data;
    const std::string longName(64, 'k');
    for (int32_t i = 0; i < 33; ++i) {
        karts[i].name = longName.c_str();
        karts[i].type = &type;
        karts[i].pos = {float(i % 8) * 3.0f - 10.0f, 1.0f, float(i / 8) * 4.0f - 20.0f};
        karts[i].collisionRadius = 0.9f;
    }
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_NE(manager->CreateVehicle(&karts[i], false), nullptr) << i;
    EXPECT_EQ(manager->freeCount, 0);
    EXPECT_EQ(manager->CreateVehicle(&karts[32], false), nullptr);
    EXPECT_EQ(manager->activeCount, 32u);
    EXPECT_EQ(manager->FindByCharacter(&karts[32]), nullptr);

    const VehicleRecord* r = manager->FindByCharacter(&karts[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::strlen(r->name), 63u);
    EXPECT_FALSE(Vehicle_NameDiffers(r, longName.c_str()));
    EXPECT_FALSE(Vehicle_NameDiffers(r, std::string(63, 'K').c_str()));
    EXPECT_TRUE(Vehicle_NameDiffers(r, (std::string(62, 'k') + "x").c_str()));
    manager->DestroyAll();
    EXPECT_EQ(manager->activeCount, 0u);
    EXPECT_EQ(manager->freeCount, 32);
    WorldInfo_Current = nullptr;
}

}  // namespace
