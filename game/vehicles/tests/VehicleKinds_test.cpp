// The movement of the vehicle kinds on karts of a real physics world: the
// orientation drive, a bike's crash and lean, a boat leaving the water, an
// amphibious vehicle's land and water tuning, a diving boat's top speed and
// a raft on its river spline.
#include "game/vehicles/VehicleKinds.h"

#include "davade/qo3d/qoscene.h"
#include "game/hud/LevelSplines.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/tests/vehiclekart_support.h"

namespace {

using VehicleKindsTest = VehicleKartTest;

RigidBody* KindsChassis(VehicleRecord* r) {
    return static_cast<RigidBody*>(r->physicsVehicle->entity);
}

float KindsAxisGap(const QoMtx& a, const QoMtx& b) {
    float gap = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            gap = std::fmax(gap, std::fabs(a.m[i][j] - b.m[i][j]));
    return gap;
}

}  // namespace

// ---- The orientation drive -------------------------------------------------------

TEST_F(VehicleKindsTest, TheDriveTurnsAFreeBodyToItsTargetInOneStep) {
    // A free body off the ground, no wheels: one step with gain 1/dt.
    auto* body = new RigidBody(new PholmDynamics, new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f}));
    body->ComputeMassFromShape(10.0f);
    QoMtx start = KartTestPose(0.0f, 0.0f, KartTestAngle(10.0f), KartTestAngle(5.0f));
    start.m[3][1] = 20.0f;
    body->SetMatrix(start);
    body->SyncDynamics();
    world->AddEntity(body);
    struct Case {
        float yaw, roll;
    };
    for (const Case c : {Case{30.0f, 0.0f}, Case{15.0f, 20.0f}, Case{-5.0f, 5.0f}}) {
        SCOPED_TRACE(c.yaw);
        QoMtx target = KartTestPose(0.0f, 0.0f, KartTestAngle(c.yaw), KartTestAngle(c.roll));
        Body_DriveOrientation(body, &target, 1.0f / kKartTestDt, true, false);
        world->Step(kKartTestDt);
        EXPECT_LT(KindsAxisGap(body->GetMatrix(), target), 0.02f);
    }
    // At the target nothing turns; without `apply` the body keeps its spin;
    // with `yOnly` only the y component is set.
    const QoMtx here = body->GetMatrix();
    QoVec w = Body_DriveOrientation(body, &here, 30.0f, false, false);
    EXPECT_NEAR(w.x * w.x + w.y * w.y + w.z * w.z, 0.0f, 1e-4f);
    body->dynamics->angularVelocity = {1.0f, 2.0f, 3.0f, 0.0f};
    const QoMtx turned = KartTestPose(0.0f, 0.0f, KartTestAngle(60.0f), KartTestAngle(30.0f));
    w = Body_DriveOrientation(body, &turned, 30.0f, false, false);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.y, 2.0f);
    Body_DriveOrientation(body, &turned, 30.0f, true, true);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.z, 3.0f);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.y, w.y);
    world->RemoveEntity(body);
    delete body;
}

// ---- Bikes -----------------------------------------------------------------------

TEST_F(VehicleKindsTest, ABikeOnItsSideCrashesOnceInThreeSeconds) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->vehicleType = kVehicleTypeBike;
    Pose(r, KartTestPose(0.0f, 0.0f, 0, KartTestAngle(90.0f)));
    PholmDynamics* d = KindsChassis(r)->dynamics;
    d->angularVelocity = {0.0f, -2.0f, 7.0f, 0.0f};
    GameFrameTime = kKartTestDt;
    Vehicle_UpdateBike(r);
    // Three seconds, run down from the frame of the fall.
    EXPECT_FLOAT_EQ(r->crashTime, 3.0f - kKartTestDt);
    EXPECT_TRUE(r->flags3 & kVehicleFlags3Crashed);
    EXPECT_TRUE(r->physicsVehicle->flags & kVehicleNoAirRighting);
    // Small spins are kicked to 5 with their sign; 0 becomes +5.
    EXPECT_FLOAT_EQ(d->angularVelocity.x, 5.0f);
    EXPECT_FLOAT_EQ(d->angularVelocity.y, -5.0f);
    EXPECT_FLOAT_EQ(d->angularVelocity.z, 7.0f);
    // A second fall a second later only restarts the timer.
    for (int32_t i = 0; i < 30; ++i)
        Vehicle_UpdateBike(r);
    EXPECT_NEAR(r->crashTime, 3.0f - kKartTestDt, 1e-4f);  // fallen again on the last frame
    d->angularVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    Vehicle_SetBikeCrashed(r, false);
    EXPECT_FLOAT_EQ(d->angularVelocity.x, 0.0f);
    // Standing up again.
    Vehicle_SetBikeCrashed(r, true);
    EXPECT_FLOAT_EQ(r->crashTime, 0.0f);
    EXPECT_FALSE(r->flags3 & kVehicleFlags3Crashed);
    EXPECT_FALSE(r->physicsVehicle->flags & kVehicleNoAirRighting);
    // Another kind is left alone.
    r->vehicleType = kVehicleTypeCar;
    Vehicle_UpdateBike(r);
    EXPECT_FLOAT_EQ(r->crashTime, 0.0f);
}

TEST_F(VehicleKindsTest, TheLeanFollowsTheSteeringAtItsRate) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->vehicleType = kVehicleTypeBike;
    r->bikeLeanScale = 20.0f;
    r->bikeLeanMaxLeft = r->bikeLeanMaxRight = 30.0f;
    r->steerSmoothed = -1.0f;
    r->physicsVehicle->absForwardSpeed = 8.0f;
    const auto lean = [&](uint8_t rate) {
        r->leanAngle = 0.0f;
        r->bikeLeanRate = rate;
        Vehicle_BikeLean(r);
        return r->leanAngle;
    };
    // Rates 0 and 7 both take the slowest blend; 3 the fastest.
    EXPECT_GT(lean(0), 0.0f);
    EXPECT_FLOAT_EQ(lean(7), lean(0));
    EXPECT_GT(lean(1), lean(0));
    EXPECT_GT(lean(3), lean(2));
    EXPECT_LE(lean(3), 30.0f);
    // A top speed of 0 gives no ratio and so no lean (and no NaN).
    r->baseMaxSpeed = 0.0f;
    EXPECT_FLOAT_EQ(lean(3), 0.0f);
    // Airborne: back to upright.
    r->baseMaxSpeed = 8.0f;
    r->physicsVehicle->smoothAirborne = 1.0f;
    r->leanAngle = 10.0f;
    Vehicle_BikeLean(r);
    EXPECT_LT(r->leanAngle, 10.0f);
}

// ---- Boats -----------------------------------------------------------------------

TEST_F(VehicleKindsTest, ABoatOutOfWaterFloatsForHalfASecond) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->vehicleType = kVehicleTypeBoat;
    r->afloat = 1.0f;
    int32_t floating = 0;
    for (int32_t i = 0; i < 30; ++i) {
        GameFrameTime = kKartTestDt;
        Vehicle_UpdateBoat(r);
        if (r->physicsVehicle->kind == 2)
            ++floating;
    }
    // 1 per second down: above 0.5 for the first 14 frames of 1/30 s.
    EXPECT_EQ(floating, 14);
    EXPECT_FLOAT_EQ(r->afloat, 0.0f);
    // Out of water the pose is the chassis matrix.
    EXPECT_LT(KindsAxisGap(r->poseMatrix, KindsChassis(r)->GetMatrix()), 1e-6f);
}

TEST_F(VehicleKindsTest, AnAmphibiousVehicleWithoutALandTurnRateKeepsItsWaterRate) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->vehicleType = kVehicleTypeAmphibious;
    r->waterMaxSpeed = 5.0f;
    r->waterTurnRate1 = 3.0f;
    r->waterTurnRate2 = 4.0f;
    r->landMaxSpeed = 9.0f;
    r->landTurnRate1 = 0.0f;
    r->landTurnRate2 = 6.0f;
    r->afloat = 0.6f;
    GameFrameTime = kKartTestDt;
    Vehicle_UpdateAmphibious(r);
    EXPECT_FLOAT_EQ(r->baseMaxSpeed, 5.0f);
    EXPECT_FLOAT_EQ(data.turnRate, 3.0f);
    EXPECT_FLOAT_EQ(data.turnRate2, 4.0f);
    for (int32_t i = 0; i < 30; ++i)
        Vehicle_UpdateAmphibious(r);
    EXPECT_FLOAT_EQ(r->baseMaxSpeed, 9.0f);
    EXPECT_FLOAT_EQ(data.turnRate, 3.0f);
    EXPECT_FLOAT_EQ(data.turnRate2, 6.0f);
}

TEST(VehicleKindsDepth, TheSubmersionIsAShareOfTheScaleAndAStepWithoutOne) {
    struct Case {
        float waterline, chassis, scale, depth;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 1.0f, 0.5f}, {1.0f, 0.5f, 0.25f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.0f},
        {1.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 0.0f},  {1.0f, 0.5f, -1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Vehicle_BuoyancyDepth(c.waterline, c.chassis, c.scale), c.depth)
            << c.waterline << " " << c.chassis << " " << c.scale;
}

// The altitude step's layer words: a flying aircraft takes its type's flying
// layers, else the damage-look entry of its hit points (the armoured ones one
// entry on). An entry beyond the table of eight counts as unset and leaves
// both words as they were.
TEST_F(VehicleKindsTest, TheAltitudeLayersFollowTheFlightOrTheDamageEntry) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    GameObject* ch = r->character;
    for (uint32_t i = 0; i < 8; ++i)
        ch->damageStages[i] = {1, 0x100u + i, 0x200u + i};
    constexpr uint32_t kBeforeHit = 0xAA, kBeforeShown = 0xBB;
    constexpr float kNone = kGameObjectNoGround;
    struct Case {
        uint8_t type;
        float height;
        int8_t hp;
        bool armour;
        uint32_t flying, hit, shown;
    };
    const Case cases[] = {
        // No flying layers: the step does nothing.
        {kVehicleTypeAircraft, 5.0f, 3, false, 0, kBeforeHit, kBeforeShown},
        {kVehicleTypeAircraft, 1.5f, 3, false, 0x70, 0x70, 1},
        {kVehicleTypeAircraft, 1.0f, 3, false, 0x70, 0x101, 0x201},
        {kVehicleTypeAircraft, kNone, 3, false, 0x70, 0x101, 0x201},
        {kVehicleTypeCar, 5.0f, 1, false, 0x70, 0x100, 0x200},
        {kVehicleTypeCar, 0.0f, -3, false, 0x70, 0x100, 0x200},
        {kVehicleTypeCar, 0.0f, 9, false, 0x70, 0x107, 0x207},
        {kVehicleTypeCar, 0.0f, 5, true, 0x70, 0x104, 0x204},
        {kVehicleTypeCar, 0.0f, 1, true, 0x70, 0x101, 0x201},
        // Entry 8 and beyond: outside the table.
        {kVehicleTypeCar, 0.0f, 9, true, 0x70, kBeforeHit, kBeforeShown},
        {kVehicleTypeCar, 0.0f, 10, false, 0x70, kBeforeHit, kBeforeShown},
        {kVehicleTypeCar, 0.0f, 40, true, 0x70, kBeforeHit, kBeforeShown},
    };
    for (const Case& c : cases) {
        r->vehicleType = c.type;
        ch->heightAboveGround = c.height;
        ch->health = uint8_t(c.hp);
        ch->status = c.armour ? kCharStatusArmour : 0;
        data.flyingLayerMask = c.flying;
        ch->hitLayers = kBeforeHit;
        ch->layerMask = kBeforeShown;
        Vehicle_UpdateAltitudeLayers(r);
        EXPECT_EQ(ch->hitLayers, c.hit) << int(c.type) << " " << c.height << " " << int(c.hp);
        EXPECT_EQ(ch->layerMask, c.shown) << int(c.type) << " " << c.height << " " << int(c.hp);
    }
}

// An aircraft's character rides its pose: it is no longer moved by its
// physics body, and that body passes through the grounded chassis (group 8);
// one without a body keeps its flags.
TEST_F(VehicleKindsTest, AnAircraftsCharacterIsNoLongerPhysicsDriven) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->vehicleType = kVehicleTypeAircraft;
    GameObject* ch = r->character;
    ch->charFlags |= 0x40u;
    ch->charFlags3 = 0x40u | 0x1u;
    // Its body stands inside the chassis and touches it.
    Chassis(r)->SetCollisionGroup(8);
    ch->body->SetIgnoreGroups(0x0004);
    ch->body->SetEllipsoidShape(0.4f, 1.0f);
    ch->body->SetMatrix(Chassis(r)->GetMatrix());
    world->AddEntity(ch->body);
    ASSERT_NE(ch->body->touchList.FindChild(ch->body->GetGeom(), Chassis(r)->GetGeom()), nullptr);
    GameFrameTime = kKartTestDt;
    Vehicle_UpdateAircraft(r);
    EXPECT_TRUE(r->state & kVehicleStateFrozen);
    EXPECT_EQ(ch->charFlags & 0x40u, 0u);
    EXPECT_EQ(ch->charFlags3, 0x10000001u);
    EXPECT_EQ(Chassis(r)->GetGroup(), 8);
    EXPECT_EQ(ch->body->GetIgnoreGroups(), 0x0104);
    EXPECT_EQ(ch->body->touchList.FindChild(ch->body->GetGeom(), Chassis(r)->GetGeom()), nullptr);
    world->RemoveEntity(ch->body);
    // Without a physics body nothing of the character changes.
    GameObject* bodiless = Character("Bodiless");
    delete bodiless->body;
    bodiless->body = nullptr;
    bodiless->charFlags |= 0x40u;
    bodiless->charFlags3 = 0x40u;
    r->character = bodiless;
    Vehicle_UpdateAircraft(r);
    EXPECT_EQ(bodiless->charFlags & 0x40u, 0x40u);
    EXPECT_EQ(bodiless->charFlags3, 0x40u);
    r->character = ch;
}

TEST_F(VehicleKindsTest, ADivingBoatHalvesItsTopSpeed) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->vehicleType = kVehicleTypeBoat;
    r->baseMaxSpeed = r->maxSpeed = 10.0f;
    r->inputBits = kVehicleInputJump;
    GameFrameTime = kKartTestDt;
    // Without the type's dive bit nothing changes.
    Vehicle_BoatDip(r);
    EXPECT_FLOAT_EQ(r->boatDip, 0.0f);
    data.flagWords[2] |= kVehicleTypeBoatDives;
    for (int32_t i = 0; i < 90; ++i)
        Vehicle_BoatDip(r);
    EXPECT_FLOAT_EQ(r->boatDip, 0.7f);
    EXPECT_FLOAT_EQ(r->maxSpeed, 5.0f);
    r->inputBits = 0;
    for (int32_t i = 0; i < 60; ++i)
        Vehicle_BoatDip(r);
    EXPECT_FLOAT_EQ(r->boatDip, 0.0f);
    EXPECT_FLOAT_EQ(r->maxSpeed, 10.0f);
}

TEST_F(VehicleKindsTest, ARaftRidesItsSplineBetweenTheFirstAndTheLastPoint) {
    const float points[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 20.0f};
    QoSceneSpline river{3, "RAFTSPLINE", points, 3};
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f), Character("Raft"));
    r->vehicleType = kVehicleTypeBoat;
    r->state |= kVehicleStatePlayerControlled;
    r->spline = &river;
    manager->particleSlots[14] = {3, 0};
    Vehicle_RiverCurrentStrength = 100.0f;
    PholmDynamics* d = KindsChassis(r)->dynamics;
    struct Case {
        const char* where;
        float z, speed;
        bool pushed, stopped;
    };
    const Case cases[] = {
        {"first point, still", 0.5f, 0.05f, false, true},
        {"first point, moving", 0.5f, 2.0f, true, false},
        {"middle", 9.0f, 0.0f, true, false},
        {"last point", 19.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Pose(r, KartTestPose(0.3f, c.z));
        d->linearVelocity = {0.0f, 0.0f, c.speed, 0.0f};
        d->force = {0.0f, 0.0f, 0.0f, 0.0f};
        VehicleFxResetForTests();
        Vehicle_RiverCurrent(r);
        EXPECT_EQ(d->force.z > 0.0f, c.pushed);
        EXPECT_EQ(VehicleFx_Calls.emits > 0, c.pushed);
        if (c.stopped)
            EXPECT_FLOAT_EQ(d->linearVelocity.z, 0.0f);
        else
            EXPECT_FLOAT_EQ(d->linearVelocity.z, c.speed);
    }
    // A vehicle no player drives rides no current.
    r->state &= uint8_t(~kVehicleStatePlayerControlled);
    Pose(r, KartTestPose(0.3f, 9.0f));
    d->force = {0.0f, 0.0f, 0.0f, 0.0f};
    Vehicle_RiverCurrent(r);
    EXPECT_FLOAT_EQ(d->force.z, 0.0f);
    // The nearest point: ties keep the earlier one.
    const QoVec between = {0.0f, 0.0f, 5.0f};
    QoVec p{}, next{};
    EXPECT_EQ(Vehicle_NearestSplinePoint(r, &between, &p, &next), 0);
    EXPECT_FLOAT_EQ(next.z, 10.0f);
}

TEST_F(VehicleKindsTest, SetSplineFindsTheLevelSplineAndSetsTheStrength) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->spline = reinterpret_cast<const QoSceneSpline*>(&level);
    manager->SetSpline(r->character, "NOSUCHSPLINE", 12.0f);
    EXPECT_FLOAT_EQ(Vehicle_RiverCurrentStrength, 12.0f);
    EXPECT_EQ(r->spline, nullptr);
}
