// The vehicle draw and its effects on karts of a real physics world: the
// wheel pose blocks filled once a frame, right-hand wheels turned a half
// turn, stretched parts, the wheel, landing, debris and damage effects, the
// set-up emitters, the lingering-emitter table and the skid and rev amounts.
// Particle slots are given fake resolved indices; the effect record of the
// slot operations shows what was asked.
#include "game/vehicles/VehicleDraw.h"

#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehicleNightEffects.h"
#include "game/vehicles/tests/vehiclekart_support.h"

namespace {

struct VehicleDrawTest : VehicleKartTest {
    VehicleRecord* DrawnKart() {
        VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
        manager->activeCount = 1;
        manager->active[0] = r;
        r->pfxSkidScale = 2.0f;
        ResolveParticleSlots();
        VehicleFxResetForTests();
        return r;
    }
};

}  // namespace

// ---- Poses and parts -------------------------------------------------------------

TEST_F(VehicleDrawTest, WheelPosesAreFilledOnceAFrameAndRightWheelsTurnedAHalfTurn) {
    VehicleRecord* r = DrawnKart();
    Frames(1);
    VehicleDrawResetForTests();
    manager->DrawVehicles();
    manager->DrawVehicles();
    Vehicle_WheelEffects(r);
    EXPECT_EQ(poVehicle_WheelPoseFills, 1);
    Frames(1);
    manager->DrawVehicles();
    EXPECT_EQ(poVehicle_WheelPoseFills, 2);
    // Wheel 0 is on the left (x -0.6), wheel 1 on the right: a half turn
    // about the up axis, not a mirror (the determinant stays +1).
    const VehicleWheelPose* poses = r->physicsVehicle->wheelPoses;
    EXPECT_NEAR(poses[0].local.m[0][0], 1.0f, 1e-3f);
    EXPECT_NEAR(poses[1].local.m[0][0], -1.0f, 1e-3f);
    EXPECT_NEAR(poses[1].local.m[2][2], -1.0f, 1e-3f);
    EXPECT_NEAR(QoMtxDet3x3(&poses[1].local), 1.0f, 1e-3f);
    // The contact point is one radius below the wheel centre on flat ground.
    EXPECT_NEAR(poses[0].matrix.m[3][1] - poses[0].contactPoint.y, 0.3f, 1e-3f);
    // Not drawn before the data is loaded.
    manager->flags &= uint8_t(~cZuboVehicleManager::kFlagDataLoaded);
    Frames(1);
    manager->DrawVehicles();
    EXPECT_EQ(poVehicle_WheelPoseFills, 2);
    manager->flags |= cZuboVehicleManager::kFlagDataLoaded;
}

TEST_F(VehicleDrawTest, APartIsStretchedBetweenItsEndsAndSkippedAlongTheUpAxis) {
    const QoVec up = {0.0f, 1.0f, 0.0f};
    const QoVec from = {1.0f, 2.0f, 3.0f}, side = {1.0f, 2.0f, 5.0f}, above = {1.0f, 4.0f, 3.0f};
    QoMtx m;
    ASSERT_TRUE(Vehicle_PartMatrixBetween(&from, &side, 0.1f, &up, &m));
    // y along the part, ten times its length; x and z across it, 70 x width.
    EXPECT_NEAR(m.m[1][2], 20.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(m.m[0][0], m.m[0][1], m.m[0][2]), 7.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(m.m[2][0], m.m[2][1], m.m[2][2]), 7.0f, 1e-4f);
    EXPECT_NEAR(m.m[0][0] * m.m[1][0] + m.m[0][1] * m.m[1][1] + m.m[0][2] * m.m[1][2], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    // Along the up axis, or of no length: nothing to draw.
    EXPECT_FALSE(Vehicle_PartMatrixBetween(&from, &above, 0.1f, &up, &m));
    EXPECT_FALSE(Vehicle_PartMatrixBetween(&from, &from, 0.1f, &up, &m));
}

// A level start resets the manager's clock and night bit but keeps the data
// loaded once: the scene the parts are drawn with and the physics buffer.
TEST_F(VehicleDrawTest, ALevelStartKeepsTheLoadedVehicleData) {
    uint8_t* buffer = manager->physicsBuffer;
    ASSERT_NE(buffer, nullptr);
    manager->clock = 12.0f;
    VehicleManager_SetNightEffects(manager, true);
    manager->Reset();
    EXPECT_EQ(manager->physicsBuffer, buffer);
    EXPECT_TRUE(manager->DataLoaded());
    EXPECT_FLOAT_EQ(manager->clock, 0.0f);
    EXPECT_FALSE(manager->flags & cZuboVehicleManager::kFlagNightEffects);
}

// ---- Effects ---------------------------------------------------------------------

TEST_F(VehicleDrawTest, WheelEffectsRunWithoutSpecialsAndFollowTheSurface) {
    VehicleRecord* r = DrawnKart();
    for (VehiclePartState& p : r->wheelParts)
        p = VehiclePartState{};
    r->wheelParts[0].flags = kVehiclePartWheelFx;  // PFXENABLE, no special
    poVehicle* pv = r->physicsVehicle;
    pv->flags2 &= uint8_t(~kVehicleAllLight);
    pv->wheels[0]->slipAmount = 0.8f;
    pv->wheels[1]->slipAmount = 0.9f;  // no wheel effects on this one
    struct Case {
        uint8_t surface;
        bool night;
        int32_t slot;
    };
    const Case cases[] = {{0, false, 12}, {25, false, 9}, {30, true, 23}, {27, false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        pv->wheels[0]->surface = c.surface;
        VehicleManager_SetNightEffects(manager, c.night);
        VehicleFxResetForTests();
        Vehicle_Draw(r);
        EXPECT_EQ(VehicleFx_Calls.emits, 1);
        EXPECT_EQ(VehicleFx_Calls.lastSlot, c.slot + 100);
        EXPECT_FLOAT_EQ(VehicleFx_Calls.lastScale, (0.8f * 0.975f + 0.025f) * 2.0f);
        EXPECT_FLOAT_EQ(VehicleFx_Calls.lastRate, 3.0f + 57.0f * 0.8f);
    }
    VehicleManager_SetNightEffects(manager, false);
    // On water the spray runs too, and the wheel-effect bit is set.
    pv->wheels[0]->surface = 3;
    VehicleFxResetForTests();
    Vehicle_WheelEffects(r);
    EXPECT_EQ(VehicleFx_Calls.emits, 2);
    EXPECT_TRUE(r->flags3 & kVehicleFlags3WheelFx);
    // All wheels light: nothing.
    pv->flags2 |= kVehicleAllLight;
    VehicleFxResetForTests();
    Vehicle_WheelEffects(r);
    EXPECT_EQ(VehicleFx_Calls.emits, 0);
    // A dead or unplaced character draws nothing.
    pv->flags2 &= uint8_t(~kVehicleAllLight);
    r->character->deadKind = 1;
    VehicleFxResetForTests();
    Vehicle_Draw(r);
    EXPECT_EQ(VehicleFx_Calls.emits, 0);
    r->character->deadKind = 0;
    r->character->charFlags &= ~kCharFlagActive;
    Vehicle_Draw(r);
    EXPECT_EQ(VehicleFx_Calls.emits, 0);
}

TEST_F(VehicleDrawTest, OnlyALandingAfterMoreThanHalfASecondInTheAirPuffs) {
    VehicleRecord* r = DrawnKart();
    r->surface = 25;
    r->character->groundY = -0.25f;
    for (const float air : {0.4f, 0.6f}) {
        SCOPED_TRACE(air);
        r->flags2 = uint8_t((r->flags2 | kVehicleFlags2WasAirborne) & ~kVehicleFlags2Airborne);
        r->physicsVehicle->airTime = air;
        VehicleFxResetForTests();
        Vehicle_LandingEffect(r);
        EXPECT_EQ(VehicleFx_Calls.starts, air > 0.5f ? 1 : 0);
    }
    EXPECT_EQ(VehicleFx_Calls.lastSlot, 16 + 100);
    EXPECT_FLOAT_EQ(VehicleFx_Calls.lastPosition.y, -0.25f);
    EXPECT_FLOAT_EQ(VehicleFx_Calls.lastScale, 2.0f);
    EXPECT_FALSE(r->flags3 & kVehicleFlags3LandingFx);
}

TEST_F(VehicleDrawTest, ImpactsOneTenthApartGiveOneDebrisBurst) {
    VehicleRecord* r = DrawnKart();
    r->contactCount = 1;
    r->bestContact = 0;
    r->contacts[0] = VehicleContact{};
    r->contacts[0].point = {1.0f, 0.5f, 2.0f, 1.0f};
    r->contacts[0].normal = {0.0f, 0.0f, 1.0f, 0.0f};
    r->contacts[0].closingSpeed = 3.0f;
    GameFrameTime = 0.1f;
    Vehicle_ImpactDebris(r);
    EXPECT_EQ(VehicleFx_Calls.starts, 2);  // dirt and flash
    EXPECT_FLOAT_EQ(VehicleFx_Calls.lastScale, 0.25f + 0.75f * 0.5f);
    Vehicle_ImpactDebris(r);
    EXPECT_EQ(VehicleFx_Calls.starts, 2);
    EXPECT_FLOAT_EQ(r->debrisCooldown, 0.2f);
    GameFrameTime = 0.3f;
    Vehicle_ImpactDebris(r);
    EXPECT_EQ(VehicleFx_Calls.starts, 4);
    // A soft touch gives nothing.
    r->contacts[0].closingSpeed = 0.4f;
    r->debrisCooldown = 0.0f;
    Vehicle_ImpactDebris(r);
    EXPECT_EQ(VehicleFx_Calls.starts, 4);
}

TEST_F(VehicleDrawTest, TwoDamageChangesInAFrameGiveOnePuff) {
    VehicleRecord* r = DrawnKart();
    r->damageLevel = 1;
    r->damageLevel = 2;
    Vehicle_DamagePuff(r);
    Vehicle_DamagePuff(r);
    // The hit, the flash and two grey parts.
    EXPECT_EQ(VehicleFx_Calls.starts, 4);
    EXPECT_GE(VehicleFx_Calls.lastSlot, 101);
    EXPECT_LE(VehicleFx_Calls.lastSlot, 103);
    EXPECT_FLOAT_EQ(r->damagePuffPos.y, Position(r).y + 0.35f);
}

// ---- Emitters --------------------------------------------------------------------

TEST_F(VehicleDrawTest, SixtyFourUsedLingeringSlotsBlockANewOne) {
    LingeringEmitterTable table;
    const VehicleParticleSlot slot = {5, 0}, unresolved = {-3, 0};
    const QoVec at = {1.0f, 2.0f, 3.0f};
    for (uintptr_t key = 1; key <= 64; ++key)
        EXPECT_EQ(LingeringEmitters_Refresh(&table, &slot, &at, nullptr, key), int32_t(key - 1));
    EXPECT_EQ(LingeringEmitters_Refresh(&table, &slot, &at, nullptr, 65), -1);
    EXPECT_EQ(table.count, 64);
    // A kept one is refreshed where it is.
    table.slots[9].framesLeft = 0;
    EXPECT_EQ(LingeringEmitters_Refresh(&table, &slot, &at, nullptr, 10), 9);
    EXPECT_EQ(table.slots[9].framesLeft, 1);
    LingeringEmitters_StopAll(&table);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.slots[0].slotRef, nullptr);
    // Suppressed effects start nothing new; an unresolved slot without a key
    // gives its index back.
    Game_EffectsSuppressed = 1;
    EXPECT_EQ(LingeringEmitters_Refresh(&table, &slot, &at, nullptr, 1), -1);
    EXPECT_EQ(table.count, 0);
    Game_EffectsSuppressed = 0;
    EXPECT_EQ(LingeringEmitters_Refresh(&table, &unresolved, &at, nullptr, 0), -3);
}

TEST_F(VehicleDrawTest, SetUpEmittersFollowTheirFlags) {
    VehicleRecord* r = DrawnKart();
    VehicleEmitterDef& e = r->emitters[0];
    r->emitterCount = 1;
    e.effectIndex = 7;
    e.emitRateMin = 10;
    e.emitRateMax = 60;
    e.localPos[2] = -32;  // a metre behind
    e.flags = kVehicleEmitterActive | kVehicleEmitterVelocityLinked;
    for (const float rev : {0.0f, 1.0f}) {
        r->revAmount = rev;
        Vehicle_RunEmitters(r);
        EXPECT_FLOAT_EQ(VehicleFx_Calls.lastRate, rev > 0.0f ? 60.0f : 10.0f);
    }
    EXPECT_NEAR(VehicleFx_Calls.lastPosition.z, Position(r).z - 1.0f, 1e-4f);
    // Water-only: a boat out of water emits nothing; a car ignores the flag.
    e.flags |= kVehicleEmitterWaterOnly;
    VehicleFxResetForTests();
    r->vehicleType = kVehicleTypeBoat;
    Vehicle_RunEmitters(r);
    EXPECT_EQ(VehicleFx_Calls.emits, 0);
    r->vehicleType = kVehicleTypeCar;
    Vehicle_RunEmitters(r);
    EXPECT_EQ(VehicleFx_Calls.emits, 1);
    // A finite emitter keeps one lingering emitter and stops after it is
    // switched off.
    e.flags = kVehicleEmitterActive | kVehicleEmitterFinite;
    Vehicle_RunEmitters(r);
    Vehicle_RunEmitters(r);
    EXPECT_EQ(manager->lingeringEmitters.count, 1);
    e.flags &= uint8_t(~kVehicleEmitterActive);
    manager->TickEmitters();
    manager->TickEmitters();
    EXPECT_EQ(manager->lingeringEmitters.count, 0);
}

TEST_F(VehicleDrawTest, SkidBelowAFifthIsNoneAndNoTopSpeedGivesNoRev) {
    VehicleRecord* r = DrawnKart();
    poVehicle* pv = r->physicsVehicle;
    struct Case {
        float rear0, rear1, front;
        float skid;
    };
    // Wheels 2 and 3 are driven; the front one does not count.
    const Case cases[] = {
        {0.1f, 0.2f, 1.0f, 0.0f}, {0.4f, 0.6f, 0.0f, 0.5f}, {1.5f, 1.5f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        pv->wheels[2]->slipAmount = c.rear0;
        pv->wheels[3]->slipAmount = c.rear1;
        pv->wheels[0]->slipAmount = c.front;
        Vehicle_UpdateSkid(r);
        EXPECT_FLOAT_EQ(r->skidAmount, c.skid);
    }
    r->vehicleType = kVehicleTypeBoat;
    Vehicle_UpdateSkid(r);
    EXPECT_FLOAT_EQ(r->skidAmount, 0.0f);
    // Rev follows the forward speed over the top speed; a top speed of 0
    // gives 0. Spin: steering near standstill with throttle.
    static_cast<RigidBody*>(pv->entity)->dynamics->linearVelocity = {0.0f, 0.0f, 4.0f, 0.0f};
    r->baseMaxSpeed = 8.0f;
    Vehicle_UpdateSpin(r);
    EXPECT_FLOAT_EQ(r->revAmount, 0.5f);
    r->baseMaxSpeed = 0.0f;
    Vehicle_UpdateSpin(r);
    EXPECT_FLOAT_EQ(r->revAmount, 0.0f);
    static_cast<RigidBody*>(pv->entity)->dynamics->linearVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    r->steerOut = 0.5f;
    pv->throttle = 1.0f;
    Vehicle_UpdateSpin(r);
    EXPECT_FLOAT_EQ(r->spinAmount, 1.0f);
    r->steerOut = 0.0005f;
    Vehicle_UpdateSpin(r);
    EXPECT_FLOAT_EQ(r->spinAmount, 0.0f);
}
