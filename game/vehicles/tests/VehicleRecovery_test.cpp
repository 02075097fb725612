// Vehicle recovery: a kart on its roof flips back after the automatic jump
// press, a low ceiling turns the hop into a warp to the safe place (decided
// per vehicle), the jump cooldown, the stuck player vehicle's sparks and
// loss, the warp request, the floor, the overlap flag, the carried vehicle
// and the hop's maths.
#include "game/vehicles/VehicleRecovery.h"

#include "game/characters/CharOrient.h"
#include "game/maths/gameprobe.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/tests/vehicle_world_support.h"

namespace {

using VehicleRecoveryTest = VehicleWorldTest;

constexpr int32_t kRecoveryRoof = 0x8000;

float RecoveryUp(const VehicleRecord* r) {
    return VehicleWorldTest::Chassis(r)->GetMatrix().m[1][1];
}

// A carrier put into its slot for one test, the slot emptied again after.
struct RecoveryCarrierSlot {
    int32_t index;
    RecoveryCarrierSlot(int32_t i, BodyObject* carrier) : index(i) {
        CharAligned_Objects[i] = carrier;
    }
    ~RecoveryCarrierSlot() { CharAligned_Objects[index] = nullptr; }
};

int32_t RecoveryHeading(const VehicleRecord* r) {
    const QoMtx& m = VehicleWorldTest::Chassis(r)->GetMatrix();
    return int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kQoRadToAng) & 0xFFFF;
}

TEST_F(VehicleRecoveryTest, AKartOnItsRoofHopsBackOntoItsWheels) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f, 0, kRecoveryRoof, 0.3f));
    r->jumpPower = 2.0f;
    Pose(r, KartTestPose(0.0f, 0.0f, 0, kRecoveryRoof, 0.3f));
    r->character->heading = 0x3000;  // where it will face
    Frames(5);
    ASSERT_LT(RecoveryUp(r), -0.9f);
    // The automatic press comes after a second tilted and still.
    int32_t frames = 0;
    while (r->resetTime <= 0.0f && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_GT(r->resetTime, 0.0f);
    EXPECT_NEAR((frames + 5) * kKartTestDt, 1.0f, 0.1f);
    EXPECT_FALSE(r->flags4 & kVehicleFlags4ResetInstant);
    const float startY = Position(r).y;
    float top = startY;
    for (int32_t i = 0; i < 23; ++i) {
        Frames(1);
        top = std::max(top, Position(r).y);
    }
    EXPECT_LE(r->resetTime, 0.0f);
    EXPECT_GT(RecoveryUp(r), 0.95f);
    EXPECT_NEAR(AngleDiff16(RecoveryHeading(r), 0x3000), 0, 0x200);
    EXPECT_GT(top, startY + 0.5f);  // the hop
    Frames(30);
    EXPECT_GT(RecoveryUp(r), 0.95f);  // it stays on its wheels
}

TEST_F(VehicleRecoveryTest, ALowCeilingWarpsToTheSafePlaceAndEachVehicleKeepsItsOwnWay) {
    VehicleRecord* blocked = Kart(KartTestPose(0.0f, 0.0f, 0, kRecoveryRoof, 0.3f));
    VehicleRecord* free = Kart(KartTestPose(10.0f, 0.0f, 0, kRecoveryRoof, 0.3f));
    Pose(blocked, KartTestPose(0.0f, 0.0f, 0, kRecoveryRoof, 0.3f));
    Pose(free, KartTestPose(10.0f, 0.0f, 0, kRecoveryRoof, 0.3f));
    Box({0.0f, 0.85f, 0.0f}, {2.0f, 0.2f, 2.0f});  // a ceiling 0.65 up
    blocked->character->lastSafePos = {-6.0f, 0.0f, 4.0f};
    Frames(3);
    // Both start in the same frame: the first warps, the second still hops.
    Vehicle_StartFlipReset(blocked);
    Vehicle_StartFlipReset(free);
    EXPECT_TRUE(blocked->flags4 & kVehicleFlags4ResetInstant);
    EXPECT_FALSE(free->flags4 & kVehicleFlags4ResetInstant);
    EXPECT_FLOAT_EQ(blocked->spawnGhostTime, 0.5f);
    EXPECT_FLOAT_EQ(blocked->resetMatrix.m[3][0], -6.0f);
    EXPECT_FLOAT_EQ(free->resetMatrix.m[3][0], 10.0f);
    Frames(1);
    const QoVec at = Position(blocked);
    EXPECT_NEAR(at.x, -6.0f, 0.05f);
    EXPECT_NEAR(at.z, 4.0f, 0.05f);
    EXPECT_GT(RecoveryUp(blocked), 0.95f);
    EXPECT_NEAR(Position(free).x, 10.0f, 0.5f);
}

TEST_F(VehicleRecoveryTest, TheJumpCooldownRunsOnlyWhileFalling) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->jumpCooldown = 0.5f;
    RigidBody* body = Chassis(r);
    body->SetVelocity(PholmVec{0.0f, 1.0f, 0.0f, 1.0f});
    Vehicle_UpdateJump(r);
    EXPECT_FLOAT_EQ(r->jumpCooldown, 0.5f);
    body->SetVelocity(PholmVec{0.0f, -1.0f, 0.0f, 1.0f});
    Vehicle_UpdateJump(r);
    EXPECT_FLOAT_EQ(r->jumpCooldown, 0.5f - kKartTestDt);
    // Off cooldown a press on the wheels jumps: mass x power upwards.
    r->jumpCooldown = 0.0f;
    r->jumpPower = 3.0f;
    r->inputBits = kVehicleInputJump;
    body->SetVelocity(PholmVec{0.0f, 0.0f, 0.0f, 1.0f});
    Vehicle_UpdateJump(r);
    EXPECT_NEAR(body->dynamics->linearVelocity.y, 3.0f, 1e-4f);
    EXPECT_TRUE(r->flags4 & kVehicleFlags4Jumped);
    EXPECT_FLOAT_EQ(r->jumpCooldown, 0.5f);
    EXPECT_LE(r->resetTime, 0.0f);  // upright: no flip
}

TEST_F(VehicleRecoveryTest, AStuckPlayerVehicleSparksAtTwoSecondsAndIsLostAtFive) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    r->state |= kVehicleStatePlayerControlled;
    ResolveParticleSlots();
    VehicleFxResetForTests();
    int32_t sparkFrame = -1, lostFrame = -1;
    for (int32_t i = 0; i < 200 && lostFrame < 0; ++i) {
        r->throttleInput = 1.0f;
        Chassis(r)->SetVelocity(PholmVec{0.0f, 0.0f, 0.0f, 1.0f});
        Vehicle_UpdateStuck(r);
        if (sparkFrame < 0 && VehicleFx_Calls.starts > 0)
            sparkFrame = i;
        if (r->character->health == 0)
            lostFrame = i;
    }
    EXPECT_NEAR((sparkFrame + 1) * kKartTestDt, 2.0f, 0.05f);
    EXPECT_EQ(VehicleFx_Calls.starts % 4, 0);  // one at each wheel
    EXPECT_STREQ(kVehicleParticleNames[VehicleFx_Calls.lastSlot - 100], "spark6");
    EXPECT_NEAR((lostFrame + 1) * kKartTestDt, 5.0f, 0.1f);
    EXPECT_EQ(r->stuckTime, 0.0f);
    // Without input the stuck time falls five times as fast as it grew.
    r->stuckTime = 1.0f;
    r->throttleInput = 0.0f;
    Vehicle_UpdateStuck(r);
    EXPECT_NEAR(r->stuckTime, 1.0f - 5.0f * kKartTestDt, 1e-5f);
    // Not a player's: nothing.
    r->state = uint8_t(r->state & ~kVehicleStatePlayerControlled);
    r->stuckTime = 9.0f;
    Vehicle_UpdateStuck(r);
    EXPECT_EQ(r->stuckTime, 9.0f);
}

TEST_F(VehicleRecoveryTest, WarpFloorAndOverlapFlag) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    GameObject* ch = r->character;
    // A warp request puts the vehicle at the character, facing its heading.
    ch->pos = {5.0f, 0.0f, -3.0f};
    ch->heading = 0x4000;
    ch->pendingFlags = kVehicleWarpRequest;
    ch->health = 20;
    Vehicle_UpdateWarpRequest(r);
    EXPECT_EQ(ch->pendingFlags & kVehicleWarpRequest, 0);
    EXPECT_NEAR(Position(r).x, 5.0f, 1e-3f);
    EXPECT_NEAR(Position(r).z, -3.0f, 1e-3f);
    EXPECT_NEAR(AngleDiff16(RecoveryHeading(r), 0x4000), 0, 0x100);
    EXPECT_FLOAT_EQ(r->spawnGhostTime, 0.5f);
    EXPECT_EQ(r->damageLevel, 8);

    // Below the kill height less 2 the vehicle is held at that height.
    const float floor = GetKillHeight(WorldInfo_Current) - 2.0f;
    Pose(r, KartTestPose(40.0f, 40.0f, 0, 0, floor - 10.0f));
    Chassis(r)->SetVelocity(PholmVec{1.0f, -8.0f, 0.0f, 1.0f});
    Vehicle_ClampToFloor(r);
    EXPECT_FLOAT_EQ(Position(r).y, floor);
    EXPECT_EQ(Chassis(r)->dynamics->linearVelocity.y, 0.0f);
    EXPECT_EQ(Chassis(r)->dynamics->linearVelocity.x, 1.0f);

    // Every vehicle no player drives keeps the overlap flag; a player's loses
    // it once it has overlapped nothing for its time.
    const uint16_t bit = uint16_t(1u << kVehicleOverlapBodyFlag);
    Vehicle_UpdateOverlapFlag(r);
    EXPECT_TRUE(Chassis(r)->GetIgnoreGroups() & bit);
    EXPECT_FLOAT_EQ(r->overlapTime, 0.1f);
    Player(r);
    Pose(r, KartTestPose(200.0f, 200.0f));  // off the ground: nothing there
    for (int32_t i = 0; i < 2; ++i)
        Vehicle_UpdateOverlapFlag(r);
    EXPECT_TRUE(Chassis(r)->GetIgnoreGroups() & bit);
    Vehicle_UpdateOverlapFlag(r);
    Vehicle_UpdateOverlapFlag(r);
    EXPECT_FALSE(Chassis(r)->GetIgnoreGroups() & bit);
}

// The carrier's matrix by its kind and lock: the whole matrix of a carrier
// whose rotation is followed, else its position alone; a locked matrix as it
// stands; no matrix without a carrier or for one not in the level.
TEST_F(VehicleRecoveryTest, TheCarrierMatrixFollowsItsBodyByItsKind) {
    GameObject* ch = Character();
    RigidBody carrierBody(nullptr, nullptr);
    const QoMtx bodyPose = KartTestPose(3.0f, -2.0f, 0x4000, 0, 1.0f);
    carrierBody.SetMatrix(bodyPose);
    const QoMtx lockedPose = KartTestPose(7.0f, 7.0f, 0x2000, 0, 4.0f);
    BodyObject carrier{};
    const RecoveryCarrierSlot slot(3, &carrier);
    struct Case {
        uint8_t index, kind, locked, present;
        bool found;
        const QoMtx* rotation;  // null: the identity
        QoVec at;
    };
    const Case cases[] = {
        {3, 2, 0, 1, true, &bodyPose, {3.0f, 1.0f, -2.0f}},
        {3, 0, 0, 1, true, nullptr, {3.0f, 1.0f, -2.0f}},
        {3, 1, 0, 1, true, nullptr, {3.0f, 1.0f, -2.0f}},
        {3, 2, 1, 1, true, &lockedPose, {7.0f, 4.0f, 7.0f}},
        {3, 0, 1, 1, true, nullptr, {7.0f, 4.0f, 7.0f}},
        {3, 2, 0, 0, false, nullptr, {}},  // not in the level
        {0, 2, 0, 1, false, nullptr, {}},  // no carrier
        {4, 2, 0, 1, false, nullptr, {}},  // an empty slot
        {kCharAlignedObjects, 2, 0, 1, false, nullptr, {}},
        {255, 2, 0, 1, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        carrier = {};
        carrier.matrix = lockedPose;
        carrier.body = &carrierBody;
        carrier.kind = c.kind;
        carrier.matrixLocked = c.locked;
        carrier.present = c.present;
        ch->alignedObject = c.index;
        QoMtx out;
        QoMtxSetIdentity(&out);
        out.m[3][0] = 99.0f;
        ASSERT_EQ(Vehicle_GetCarrierMatrix(ch, &out), c.found)
            << int(c.index) << " " << int(c.kind);
        if (!c.found) {
            EXPECT_EQ(out.m[3][0], 99.0f);
            continue;
        }
        QoMtx rotation;
        QoMtxSetIdentity(&rotation);
        if (c.rotation)
            rotation = *c.rotation;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_NEAR(out.m[i][k], rotation.m[i][k], 1e-5f) << int(c.kind) << " " << i << k;
        EXPECT_NEAR(out.m[3][0], c.at.x, 1e-5f);
        EXPECT_NEAR(out.m[3][1], c.at.y, 1e-5f);
        EXPECT_NEAR(out.m[3][2], c.at.z, 1e-5f);
    }
    EXPECT_FALSE(Vehicle_GetCarrierMatrix(nullptr, nullptr));
}

// A carried vehicle rides its carrier kinematically, turned half a turn on it
// and 0.15 above it, and goes free when the carrier lets it go.
TEST_F(VehicleRecoveryTest, ACarriedVehicleRidesItsCarrierUntilItLetsGo) {
    VehicleRecord* r = Kart(KartTestPose(0.0f, 0.0f));
    Frames(10);  // settled on its wheels
    RigidBody carrierBody(nullptr, nullptr);
    carrierBody.SetMatrix(KartTestPose(2.0f, 1.0f, 0x4000, 0, 3.0f));
    BodyObject carrier{};
    carrier.body = &carrierBody;
    carrier.kind = 2;
    carrier.present = 1;
    const RecoveryCarrierSlot slot(1, &carrier);
    r->character->alignedObject = 1;
    Frames(5);  // the turn takes a few frames
    EXPECT_TRUE(Chassis(r)->IsKinematic());
    const QoMtx& m = Chassis(r)->GetMatrix();
    EXPECT_NEAR(m.m[3][0], 2.0f, 0.02f);
    EXPECT_NEAR(m.m[3][1], 3.15f, 0.02f);
    EXPECT_NEAR(m.m[3][2], 1.0f, 0.02f);
    const QoMtx& c = carrierBody.GetMatrix();
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.m[0][k], -c.m[0][k], 0.02f);
        EXPECT_NEAR(m.m[1][k], c.m[1][k], 0.02f);
        EXPECT_NEAR(m.m[2][k], -c.m[2][k], 0.02f);
    }
    // The carrier moves on and takes the vehicle along.
    carrierBody.SetMatrix(KartTestPose(5.0f, 1.0f, 0x4000, 0, 3.0f));
    Frames(2);
    EXPECT_NEAR(Position(r).x, 5.0f, 0.02f);
    // Let go: the body is free and falls back to the ground.
    r->character->alignedObject = 0;
    Frames(1);
    EXPECT_FALSE(Chassis(r)->IsKinematic());
    Frames(60);
    EXPECT_LT(Position(r).y, 1.0f);
}

TEST(VehicleRecoveryMaths, LerpsClampAndMoveTowardsIsLimited) {
    struct IntCase {
        int32_t a, b;
        float t;
        int32_t out;
    } ints[] = {{0, 10, 0.55f, 5},
                {0, 10, -1.0f, 0},
                {0, 10, 2.0f, 10},
                {10, 0, 0.55f, 5},
                {-4, 4, 0.5f, 0}};
    for (const IntCase& c : ints)
        EXPECT_EQ(LerpInt(c.a, c.b, c.t), c.out) << c.a << " " << c.b << " " << c.t;
    const QoVec l = LerpVec({0, 0, 0}, {2, 4, 6}, 3.0f);
    EXPECT_FLOAT_EQ(l.y, 4.0f);
    const QoVec far = MoveTowards({10, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(far.x, 1.0f);  // 5 shortened to 1
    const QoVec near = MoveTowards({1, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(near.x, 0.5f);

    QoMtx from, to, out;
    QoMtxSetIdentity(&from);
    QoMtxSetRotY(&to, 0x4000);
    to.m[3][0] = 4.0f;
    MtxBlendLimited(&to, &from, &out, 0.5f, 1.0f);
    EXPECT_NEAR(std::atan2(out.m[2][0], out.m[2][2]) * kQoRadToAng, 0x2000, 8.0f);
    EXPECT_FLOAT_EQ(out.m[3][0], 1.0f);
    EXPECT_NEAR(out.m[1][1], 1.0f, 1e-5f);
}

}  // namespace
