// The vehicle control driven by scripted pad frames: the speed tiers of an
// owner's pad, the speed fraction's change times and the states that set
// it, a run speed of 0, car steering that keeps curving, the side-track
// limit, the attach record, the parked vehicle, the slope slide, pilot
// skill, the lane slowing and the water depth, and the control reached
// from the frame's control step.
#include "game/characters/VehicleControl.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "game/ai/HubCreatures.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharControlSeams.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/VehicleControlSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// One frame lasts a thirtieth of a second. SetUp stores it in GameFrameTime, so Frames(30) is one
// second of driving and the rates expected below can be worked out by hand.
constexpr float kVehDt = 1.0f / 30.0f;
// The vehicle's three tiers, 12, 6 and 3, differ from the rider's 4, 2 and 1 used below, so an
// expected speed shows whose table it came from.
constexpr float kVehRun = 12.0f;
constexpr float kVehWalk = 6.0f;
constexpr float kVehTiptoe = 3.0f;
constexpr uint32_t kVehUseTurnmul = 1u << 0;      // flag word 3
constexpr uint32_t kVehHelicopter = 1u << 15;     // flag word 3
constexpr uint32_t kVehUsePilotSkill = 1u << 31;  // flag word 4
constexpr uint32_t kVehHasNoTurn = 1u << 16;      // ability word

int32_t VehAbs(int32_t a) { return a < 0 ? -a : a; }
// Degrees in angle units.
int32_t VehDeg(int32_t degrees) { return int32_t(std::lround(degrees * 65536.0 / 360.0)); }

// Fixture that holds one vehicle, its type data, a pad and a rider by value. The globals and the
// pointers between the records refer to these members, so SetUp links them again after clearing
// them and TearDown unhooks the area list before the members go away.
class VehicleControlTest : public ::testing::Test {
public:
    void SetUp() override {
        // Table cases call SetUp again: every record starts afresh.
        HubCreatures_Free();
        // The seam records go back to their defaults here, so a table case has to fill in
        // VehicleControlSeams_Record after its own SetUp call, not before the loop.
        VehicleControlSeamsResetForTests();
        CharActionInteractSeamsResetForTests();
        // Assigning fresh values also wipes the pointers inside these records, which is why type,
        // gameData and input are linked further down and not before this point.
        ch = GameObject{};
        data = CharTypeData{};
        type = CharTypeInfo{};
        pad = PadInput{};
        rider = GameObject{};
        riderData = CharTypeData{};
        riderType = CharTypeInfo{};
        QoSeamsResetForTests();
        // The CharContextId_ variables get their values here. A test that puts a state into
        // ctx.contextId has to do so after this call.
        CharContextIds_SetAll();
        GameFrameTime = kVehDt;
        // No area flags by default, so the slope slide stays off until a case sets
        // kAreaFlagVehicle.
        area.flags = 0;
        Areas_List = &area;
        Areas_Count = 1;
        currentAreaIndex = 0;
        data.runSpeed = kVehRun;
        data.walkSpeed = kVehWalk;
        data.tiptoeSpeed = kVehTiptoe;
        data.acceleration = 10.0f;
        data.turnRate = data.turnRate2 = 1.0f;
        data.speedUpTime = data.slowDownTime = 0.5f;
        type.kindFlags = 1u << 13;
        type.gameData = &data;
        ch.type = &type;
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        // -1 means the vehicle is in no state, so the stick decides its speed unless a case enters
        // a state.
        ch.ctx.contextId = -1;
        ch.anim.currentAnim = ch.anim.targetAnim = -1;
        ch.input = &pad;
        ch.playerIndex = -1;
        ch.partySlot = -1;
        // No ground, water or float height by default. The hover, "Float" and water cases put in
        // the one height they need.
        ch.groundY = ch.waterHeight = ch.floatTargetHeight = kGameObjectNoGround;
        // A value this far above any run speed leaves the fixed speed out of play. The one case
        // that tests it lowers it to kVehRun.
        ch.fixedSpeed = 1e9f;
        ch.groundNormal = {0.0f, 1.0f, 0.0f};
    }
    void TearDown() override {
        HubCreatures_Free();
        VehicleControlSeamsResetForTests();
        CharControlSharedResetForTests();
        CharActionInteractSeamsResetForTests();
        CharControlSeams_ResetForTests();
        CharContextIdsResetForTests();
        PlayerSlotsResetForTests();
        ScreenFadeResetForTests();
        QoSeamsResetForTests();
        // The list points at this fixture's own area member, which is destroyed after the test, so
        // the pointer must not outlive it.
        Areas_List = nullptr;
        Areas_Count = 0;
        currentAreaIndex = 0;
        // SetUp changed the global frame time to 1/30. It goes back to 1/60 so that tests run
        // later in the same program don't inherit it.
        GameFrameTime = 1.0f / 60.0f;
    }

    // The stick pushed toward the world yaw (the camera looks along +z).
    void Stick(uint16_t yaw, float speed = kVehRun) {
        // Only the pad is written, so nothing moves until Frames runs. The magnitude is in speed
        // units: the default of 12 is a full push for the vehicle itself.
        pad.stickAngle = yaw;
        pad.stickMag = speed;
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            CharControl_Vehicle(&ch);
    }
    // An AI vehicle steered through the rider's pad.
    void RiddenByAI(float stick) {
        // Without the player flag and with no pad of its own, the vehicle can only get a stick
        // through padSource. The rider shares the fixture's pad, so later Stick calls still steer
        // it. SetUp undoes all of this, so call it after SetUp.
        ch.charFlags &= ~kCharFlagPlayerControlled;
        ch.input = nullptr;
        riderData.runSpeed = 4.0f;
        riderData.walkSpeed = 2.0f;
        riderData.tiptoeSpeed = 1.0f;
        riderType.gameData = &riderData;
        rider.type = &riderType;
        rider.input = &pad;
        ch.riderByte = 0x2;
        ch.padSource = &rider;
        Stick(0, stick);
    }
    float Speed() const { return std::hypot(ch.vel.x, ch.vel.z); }

    AreaData area = {};
    CharTypeData data = {};
    CharTypeInfo type = {};
    GameObject ch = {};
    PadInput pad = {};
    CharTypeData riderData = {};
    CharTypeInfo riderType = {};
    GameObject rider = {};
};

// ---- Speeds -----------------------------------------------------------------------------

TEST(VehicleSpeedInput, TheOwnersSpeedsPickTheVehiclesTier) {
    // Stick speeds are measured against the owner's tiers and answered with the vehicle's. A stick
    // of 1.5 reaches the owner's tiptoe (1) but not its walk (2), so the vehicle gets its own
    // tiptoe speed, 3.
    CharTypeData owner = {};
    owner.runSpeed = 4.0f;
    owner.walkSpeed = 2.0f;
    owner.tiptoeSpeed = 1.0f;
    // With run speed 0 there is no scale to measure the stick against: a push of 0.5 then gives
    // the vehicle's full 12, and a released stick gives 0.
    CharTypeData still = {};  // an owner whose speeds are all 0
    CharTypeData vehicle = {};
    vehicle.runSpeed = kVehRun;
    vehicle.walkSpeed = kVehWalk;
    vehicle.tiptoeSpeed = kVehTiptoe;
    struct Case {
        const char* what;
        const CharTypeData* owner;
        float stick, input;
    };
    // The thresholds are inclusive: exactly 4 is a run and exactly 2 is a walk, while 0.5 lies
    // below the lowest tier and gives 0.
    const Case cases[] = {
        {"past run", &owner, 5.0f, kVehRun},
        {"at run", &owner, 4.0f, kVehRun},
        {"at walk", &owner, 2.0f, kVehWalk},
        {"between tiptoe and walk", &owner, 1.5f, kVehTiptoe},
        {"below tiptoe", &owner, 0.5f, 0.0f},
        {"no owner: the stick itself", nullptr, 2.5f, 2.5f},
        {"owner run_speed 0, stick pushed", &still, 0.5f, kVehRun},
        {"owner run_speed 0, stick released", &still, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Vehicle_SpeedInput(c.stick, c.owner, vehicle), c.input) << c.what;
}

TEST_F(VehicleControlTest, AnAIThroughAVirtualPadDrivesAtExactlyItsTierSpeed) {
    struct Case {
        float stick, speed;
    };
    // A stick of 2.5 lies between the rider's walk and run, so it picks the vehicle's walk of 6.
    // The answer is the tier itself and not a share of it.
    const Case cases[] = {{4.0f, kVehRun}, {2.5f, kVehWalk}, {1.0f, kVehTiptoe}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        SetUp();
        RiddenByAI(c.stick);
        // Four seconds of driving. The fraction needs half a second for its full range, and the
        // rest lets the velocity settle to within a thousandth.
        Frames(120);
        EXPECT_NEAR(ch.vel.z, c.speed, 1e-3f) << "stick " << c.stick;
        EXPECT_NEAR(ch.vel.x, 0.0f, 1e-3f);
    }
}

TEST_F(VehicleControlTest, TheSpeedFractionMovesByTheFrameTimeOverItsChangeTime) {
    data.speedUpTime = 0.5f;
    data.slowDownTime = 2.0f;
    struct Case {
        const char* what;
        std::function<void(VehicleControlTest&)> set;
        float before, after;
    };
    // One frame is 1/30 s, so over 0.5 s the fraction rises by 0.0667 and over 2 s it falls by
    // 0.0167. An AI falls four times as far, from 1 to 0.9333.
    const Case cases[] = {
        {"a player speeds up over speed_up_time", [](VehicleControlTest& t) { t.Stick(0); }, 0.0f,
         kVehDt / 0.5f},
        {"a released player slows over slow_down_time", [](VehicleControlTest&) {}, 1.0f,
         1.0f - kVehDt / 2.0f},
        {"an AI slows four times as fast", [](VehicleControlTest& t) { t.RiddenByAI(0.0f); }, 1.0f,
         1.0f - 4.0f * kVehDt / 2.0f},
        {"a fixed speed rises over slow_down_time",
         [](VehicleControlTest& t) { t.ch.fixedSpeed = kVehRun; }, 0.0f, kVehDt / 2.0f},
        {"a released player idles at idle_speed",
         [](VehicleControlTest& t) {
             t.data.idleSpeed = 3.0f;
             // A change time of 0 lets the fraction reach its goal in a single frame, here 3 / 12
             // = 0.25, and must not turn into a division by zero.
             t.data.slowDownTime = 0.0f;
         },
         1.0f, 0.25f},
        {"its no-idle bit stops it",
         [](VehicleControlTest& t) {
             t.data.idleSpeed = 3.0f;
             t.data.slowDownTime = 0.0f;
             // Same set-up as the case above, but with this bit the goal is 0 instead of the idle
             // share of 0.25.
             t.ch.scheduleFlags |= 0x80000000u;
         },
         1.0f, 0.0f},
        {"\"DropIn\" stops it",
         [](VehicleControlTest& t) {
             // The stick is held at full speed on purpose: the fraction falls to 0.9833 all the
             // same, so the state wins over the pad.
             t.Stick(0);
             t.ch.ctx.contextId = int16_t(CharContextId_DropIn);
         },
         1.0f, 1.0f - kVehDt / 2.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp has just put both times back to 0.5. They must differ here, or a case using the
        // wrong one would still pass, and they come before c.set so that a case can override them.
        data.speedUpTime = 0.5f;
        data.slowDownTime = 2.0f;
        c.set(*this);
        ch.speedFraction = c.before;
        Frames(1);
        EXPECT_NEAR(ch.speedFraction, c.after, 1e-5f) << c.what;
    }
}

TEST_F(VehicleControlTest, TurnDrivesBackwardsForItsFirstHalfAndForwardsForTheSecond) {
    struct Case {
        float timer, fraction;
    };
    // The expected values follow 1 - 2 x timer / duration. With the duration at 1, a timer of 0.75
    // gives -0.5, which is a wanted speed of -6 along +z.
    const Case cases[] = {{1.0f, -1.0f}, {0.75f, -0.5f}, {0.5f, 0.0f}, {0.25f, 0.5f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        SetUp();
        ch.ctx.contextId = int16_t(CharContextId_Turn);
        ch.ctx.ctxDuration = 1.0f;
        ch.ctx.ctxTimer = c.timer;
        Frames(1);
        EXPECT_NEAR(ch.speedFraction, c.fraction, 1e-5f) << "timer " << c.timer;
        EXPECT_NEAR(ch.wantedVel.z, c.fraction * kVehRun, 1e-3f) << "timer " << c.timer;
    }
}

TEST_F(VehicleControlTest, TheStateSetsTheSpeedFractionAndTheSideDrift) {
    struct Case {
        const char* what;
        // The table keeps the address of the id, so the value is read in the loop after SetUp has
        // filled the ids in again.
        int32_t* state;
        uint8_t kind;
        float phase;
        float fraction, side;
    };
    // A roll drives at full fraction and drifts sideways at 0.4 x 12 = 4.8, with the kind choosing
    // the side. The vehicle faces +z, so the drift shows up in x alone.
    const Case cases[] = {
        {"\"BarrelRoll\" kind 0", &CharContextId_BarrelRoll, 0, 0.0f, 1.0f, 0.4f * kVehRun},
        {"\"BarrelRoll\" kind 1", &CharContextId_BarrelRoll, 1, 0.0f, 1.0f, -0.4f * kVehRun},
        {"\"wheelie\" takes the phase", &CharContextId_wheelie, 0, 0.3f, 0.3f, 0.0f},
        {"\"Float\" kind 2", &CharContextId_Float, 2, 0.25f, 0.5f, 0.0f},
        {"\"FlyToAIPos\" leaves it", &CharContextId_FlyToAIPos, 0, 0.0f, 0.6f, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        ch.ctx.contextId = int16_t(*c.state);
        ch.actionKind = c.kind;
        ch.actionPhase = c.phase;
        // 0.6 matches none of the fractions the other states write, so a state that fails to set
        // its own is caught, and "FlyToAIPos" is seen to leave it alone.
        ch.speedFraction = 0.6f;
        Frames(1);
        EXPECT_NEAR(ch.speedFraction, c.fraction, 1e-5f) << c.what;
        EXPECT_NEAR(ch.wantedVel.x, c.side, 1e-3f) << c.what;
    }
}

TEST_F(VehicleControlTest, DuringAScreenFadeAPlayerDrivesAtTheLevelsFadeSpeed) {
    ScreenFadeResetForTests();
    // The fade is set up once, outside the loop, because SetUp doesn't touch it. It holds for both
    // rounds until TearDown resets it.
    ASSERT_EQ(Fade_Select(0), 1);
    ASSERT_NE(Fade_SetLevel(0.5f), nullptr);
    for (const bool player : {true, false}) {
        SetUp();
        // 5 differs from the 6 that half of run speed would give, so the check below can tell the
        // fade speed from ordinary driving.
        VehicleControlSeams_Record.fadeSpeed = 5.0f;
        if (!player)
            RiddenByAI(4.0f);
        else
            Stick(0);
        ch.speedFraction = 0.5f;
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.z, player ? 5.0f : ch.speedFraction * kVehRun, 1e-3f) << player;
        // The player's fraction has to stay at exactly 0.5 during the fade, while the AI's goes on
        // moving towards its run tier.
        EXPECT_EQ(ch.speedFraction != 0.5f, !player) << player;
    }
}

TEST_F(VehicleControlTest, AFollowerTakesTheFirstPlayersFacingSpeedAndVelocity) {
    GameObject leader = {};
    leader.charFlags = kCharFlagPlayerControlled;
    // Only heading2 is set on the leader, so the follower's heading and targetHeading of 0x2000
    // can only come from that field.
    leader.heading2 = 0x2000;
    leader.vel = {1.0f, 0.0f, 2.0f};
    leader.speedFraction = 0.75f;
    // The slot points at a local of this test. TearDown clears the slots, so no later test reads
    // it.
    PlayerCharacters[0] = &leader;
    ch.followFlags |= kCharFollowPlayer;
    ch.bankAngle = ch.tiltAngle = 100;
    // A full push the opposite way to the vehicle's facing. The checks below show that it neither
    // turns nor speeds up a follower.
    Stick(0x8000);
    Frames(1);
    EXPECT_EQ(ch.heading, 0x2000);
    EXPECT_EQ(ch.targetHeading, 0x2000);
    EXPECT_FLOAT_EQ(ch.speedFraction, 0.75f);
    EXPECT_FLOAT_EQ(ch.vel.z, 2.0f);
    EXPECT_EQ(ch.tiltAngle, 0);
}

TEST_F(VehicleControlTest, ARunSpeedOfZeroGivesZeroNeverNaN) {
    struct Case {
        const char* what;
        std::function<void(VehicleControlTest&)> set;
    };
    // Each case reaches a different ratio with run speed 0 in it, such as the idle share 2 / 0.
    // Every one has to end at a plain 0.
    const Case cases[] = {
        {"a released player's idle share", [](VehicleControlTest& t) { t.data.idleSpeed = 2.0f; }},
        {"the speed tiers of a pushed stick", [](VehicleControlTest& t) { t.Stick(0x4000, 1.0f); }},
        {"an AI's tier", [](VehicleControlTest& t) { t.RiddenByAI(1.0f); }},
        {"the helicopter tilt",
         [](VehicleControlTest& t) {
             t.data.flagWords[2] |= kVehHelicopter;
             t.Stick(0, 1.0f);
         }},
        {"the turn rate by speed",
         [](VehicleControlTest& t) {
             t.data.tiptoeSpeed = 0.0f;
             t.data.turnRate2 = 3.0f;
             // The vehicle is already moving, so the turn rate by speed gets a real speed to work
             // on. Tiptoe and run are both 0 here, which leaves no span between them to divide by.
             t.ch.vel = {1.0f, 0.0f, 1.0f};
             t.Stick(0x4000, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        data.runSpeed = 0.0f;
        c.set(*this);
        // Three frames, so that a NaN made in the first would have time to spread into the
        // velocity.
        Frames(3);
        // This comparison catches NaN as well, since NaN equals nothing, not even itself.
        EXPECT_EQ(ch.speedFraction, 0.0f) << c.what;
        EXPECT_TRUE(std::isfinite(ch.vel.x) && std::isfinite(ch.vel.z)) << c.what;
        EXPECT_EQ(ch.tiltAngle, 0) << c.what;
    }
}

// ---- Steering ---------------------------------------------------------------------------

TEST_F(VehicleControlTest, ACarKeepsCurvingAfterTheStickIsReleasedUntilTheWheelIsCentred) {
    // The same push and release is run with and without the turnmul flag: with it the heading goes
    // on changing after the release, without it the heading stops at once.
    for (const bool turnmul : {true, false}) {
        SetUp();
        if (turnmul)
            data.flagWords[2] |= kVehUseTurnmul;
        Stick(0x4000);
        Frames(turnmul ? 5 : 10);
        ASSERT_GT(ch.targetHeading, 0) << turnmul;
        pad.stickMag = 0.0f;
        // Taken before the next frame runs, as the heading at the moment of release. Everything
        // after is measured against it.
        const uint16_t released = ch.targetHeading;
        Frames(1);
        EXPECT_EQ(ch.targetHeading != released, turnmul) << "curves on: " << turnmul;
        if (!turnmul)
            continue;
        // The wheel (0.5 after five frames at 3 a second) centres at 2 a
        // second: eight frames.
        EXPECT_GT(ch.steer, 0.0f);
        // With the frame above, seven frames are now past the release: 0.5 - 7 x 2/30 = 0.033, so
        // the wheel is still just off centre. The next frame would overshoot and has to stop at
        // exactly 0.
        Frames(6);
        EXPECT_GT(ch.steer, 0.0f);
        EXPECT_NE(ch.targetHeading, released);
        Frames(1);
        EXPECT_EQ(ch.steer, 0.0f);
        // Once the wheel is centred the heading must hold, even though the vehicle is still
        // rolling.
        const uint16_t centred = ch.targetHeading;
        Frames(3);
        EXPECT_EQ(ch.targetHeading, centred);
    }
}

TEST_F(VehicleControlTest, ATurnRateOfTheRidersPilotSkillOfZeroHoldsTheHeading) {
    data.flagWords[3] |= kVehUsePilotSkill;
    // Entry 1 is the skill that scales turning. The vehicle has 100 and the rider 0, so a heading
    // that stays put shows that the rider's value is the one in use.
    data.pilotSkill[1] = 100;
    riderData.pilotSkill[0] = 100;
    riderData.pilotSkill[1] = 0;
    riderType.gameData = &riderData;
    rider.type = &riderType;
    ch.partner = &rider;
    Stick(0x4000);
    Frames(5);
    EXPECT_EQ(ch.targetHeading, 0);
    // The byte 0xFF is read as a signed -1. A negative entry 0 drops the whole rider table in
    // favour of the vehicle's, so entry 1 becomes 100 and the heading starts to move.
    riderData.pilotSkill[0] = uint8_t(-1);  // the vehicle's own skill
    Frames(5);
    EXPECT_GT(ch.targetHeading, 0);
}

TEST(VehicleSideTrack, TheHeadingKeepsWithin60Less30TimesTheSpeedFractionOfTheAxis) {
    const uint16_t axis = 0x4000;
    struct Case {
        const char* what;
        int32_t yaw;  // from the axis, degrees
        float fraction;
        int32_t kept;  // from the axis, degrees
    };
    // The limit is 60 - 30 x fraction degrees either side of the axis, or of its opposite when the
    // yaw lies nearer to that. At 1.5 it is 15. At 3 the sum would be -30, so it stops at 0 and
    // the heading lies on the axis.
    const Case cases[] = {
        {"full speed", 45, 1.0f, 30},
        {"full speed, other side", -45, 1.0f, -30},
        {"at rest", 80, 0.0f, 60},
        {"at rest, within", 45, 0.0f, 45},
        {"past full speed", 45, 1.5f, 15},
        {"never below 0", 45, 3.0f, 0},
        {"the other way", 180 + 45, 1.0f, 180 + 30},
        {"the other way, other side", 180 - 45, 1.0f, 180 - 30},
    };
    for (const Case& c : cases) {
        const uint16_t yaw = uint16_t(axis + VehDeg(c.yaw));
        const int32_t got = AngleDiff16(uint16_t(axis + VehDeg(c.kept)),
                                        Vehicle_SideTrackClamp(yaw, axis, c.fraction));
        // Two angle units, about a hundredth of a degree, allow for the rounding of degrees into
        // units.
        EXPECT_LE(VehAbs(got), 2) << c.what;
    }
}

TEST_F(VehicleControlTest, OnASideTrackTheStickTurnsNoFurtherThanTheLimit) {
    struct Case {
        float fraction;
        int32_t limit;  // degrees
    };
    for (const Case& c : {Case{1.0f, 30}, Case{0.0f, 60}}) {
        SetUp();
        VehicleControlSeams_Record.onTrack = true;
        VehicleControlSeams_Record.trackAxis = 0;
        data.turnRate = data.turnRate2 = 4.0f;
        data.speedUpTime = data.slowDownTime = 1000.0f;  // the fraction stays
        ch.speedFraction = c.fraction;
        // The stick points 90 degrees off the axis, beyond either limit, and a turn rate of 4 over
        // 20 frames is enough to run up against it.
        Stick(0x4000);
        Frames(20);
        EXPECT_EQ(ch.inSideView, 1);
        // (the fraction creeps by a thousandth of the frame time a frame)
        EXPECT_NEAR(AngleDiff16(0, ch.targetHeading), VehDeg(c.limit), 8) << c.fraction;
    }
}

// ---- Attach records, parking and slopes ----------------------------------------------------

TEST_F(VehicleControlTest, AnAttachRecordDrawsOrSetsTheVehicleOntoItsPoint) {
    const QoVec point = {3.0f, 1.0f, 4.0f};
    struct Case {
        const char* what;
        float moveSpeed;
        uint8_t attach3D;
    };
    // The limit is strict: 100 itself still draws the vehicle, and only a greater speed places it.
    // The three cases cover both sides and the height switch.
    const Case cases[] = {{"above 100 sets it", 150.0f, 0},
                          {"100 draws it on the ground plane", 100.0f, 0},
                          {"a 3-D attach draws it in height too", 50.0f, 1}};
    for (const Case& c : cases) {
        SetUp();
        HubCreatureSet* s = HubCreatures_Create();
        ASSERT_NE(s, nullptr);
        SpecialAttach& a = s->attaches[0];
        a.state = kHubRecordBound;
        a.moverDriven = 1;
        // The identity must come first, since it would wipe the translation. It also leaves the
        // record's z axis at +z, which the heading check at the end relies on.
        QoMtxSetIdentity(&a.placement);
        QoMtxSetTrans(&a.placement, &point);
        a.moveSpeed = c.moveSpeed;
        a.attach3D = c.attach3D;
        a.turnSpeed = 1.0f;
        // attachIndex counts from 1, so 1 names attaches[0]. SetUp leaves it at 0, which is why
        // the other tests run without a record.
        ch.attachIndex = 1;
        ch.vel = {1.0f, 2.0f, 3.0f};
        ch.bottomOffset = 0.2f;  // the body from 0.2 to 1.2: its middle 0.7 up
        ch.topOffset = 1.2f;
        ch.scale = 1.0f;
        for (int32_t frame = 0; frame < 2; ++frame) {
            // Each frame starts again from the origin with the same last motion, so the second
            // must give the same result as the first.
            ch.pos = ch.prevPos = {0.0f, 0.0f, 0.0f};
            ch.prevVel = {1.0f, 2.0f, 3.0f};
            Frames(1);
            if (c.moveSpeed > 100.0f) {
                EXPECT_FLOAT_EQ(ch.pos.x, point.x) << c.what;
                EXPECT_FLOAT_EQ(ch.pos.y, point.y + 0.02f) << c.what;
                EXPECT_FLOAT_EQ(ch.pos.z, point.z) << c.what;
                EXPECT_EQ(ch.vel.x, 0.0f);
                EXPECT_EQ(ch.vel.y, 0.0f);
                EXPECT_EQ(ch.vel.z, 0.0f);
                EXPECT_EQ(ch.prevVel.y, 0.0f) << c.what;
                // The centre stands on the point, not where the jump and
                // last frame's motion would put it.
                EXPECT_NEAR(ch.centre.x, point.x, 1e-5f) << c.what;
                // The point's height of 1, the 0.02 lift and the body's middle of 0.7 add up to
                // 1.72.
                EXPECT_NEAR(ch.centre.y, point.y + 0.02f + 0.7f, 1e-5f) << c.what;
                EXPECT_NEAR(ch.centre.z, point.z, 1e-5f) << c.what;
            } else {
                // The wanted velocity is the offset from the vehicle to the point. It stands at
                // the origin, so the offset equals the point, and it comes out the same for move
                // speeds of 100 and 50.
                EXPECT_FLOAT_EQ(ch.wantedVel.x, point.x) << c.what;
                EXPECT_FLOAT_EQ(ch.wantedVel.z, point.z) << c.what;
                EXPECT_FLOAT_EQ(ch.wantedVel.y, c.attach3D ? point.y : 0.0f) << c.what;
            }
        }
        // It faces away from its special's z axis (+z here).
        EXPECT_EQ(ch.targetHeading, 0x8000) << c.what;
        HubCreatures_Free();
    }
}

bool VehAllowDriving(GameObject*) { return true; }

TEST_F(VehicleControlTest, ARiddenVehicleWithoutDrivePermissionIsParked) {
    for (const bool allowed : {false, true}) {
        SetUp();
        // With no permission function installed a ridden vehicle counts as not allowed to drive,
        // so null is the parked case here.
        Vehicle_DrivePermission = allowed ? VehAllowDriving : nullptr;
        ch.partner = &rider;
        ch.padSource = &rider;
        ch.vel = {1.0f, 0.0f, 1.0f};
        // A pending turn delay is given so that parking can be seen to clear it along with the
        // velocity.
        ch.turnDelay = 0.5f;
        Stick(0);
        Frames(1);
        EXPECT_EQ(ch.vel.x == 0.0f && ch.vel.z == 0.0f, !allowed) << allowed;
        EXPECT_EQ(ch.speedFraction > 0.0f, allowed) << allowed;
        if (!allowed) {
            EXPECT_EQ(ch.turnDelay, 0.0f);
        }
    }
}

TEST_F(VehicleControlTest, OnGroundTooSteepItTurnsSideOn) {
    // Downhill is +x (yaw 0x4000); the vehicle faces uphill-ish.
    const QoVec steep = {0.8f, 0.6f, 0.0f};
    struct Case {
        const char* what;
        std::function<void(VehicleControlTest&)> set;
        bool turns;
    };
    // The ground counts as too steep with a normal y of 0.6 but not with 0.8. Each later case
    // changes one condition of the first and expects the heading to stay.
    const Case cases[] = {
        {"steep", [](VehicleControlTest&) {}, true},
        {"\"has_no_turn\"", [](VehicleControlTest& t) { t.data.abilities |= kVehHasNoTurn; },
         false},
        {"not steep",
         [](VehicleControlTest& t) {
             t.ch.groundNormal = {0.6f, 0.8f, 0.0f};
         },
         false},
        {"no contact", [](VehicleControlTest& t) { t.ch.contactValid = 0; }, false},
        {"not a vehicle area", [](VehicleControlTest& t) { t.area.flags = 0; }, false},
        {"facing downhill",
         [](VehicleControlTest& t) { t.ch.heading2 = t.ch.heading = t.ch.targetHeading = 0x5000; },
         false},
    };
    for (const Case& c : cases) {
        SetUp();
        area.flags = kAreaFlagVehicle;
        ch.contactValid = 1;
        ch.groundNormal = steep;
        // 0xA000 is 135 degrees from downhill. The two side-on yaws are 0 and 0x8000, and 0x8000
        // is the nearer at 45 degrees, so that is the heading expected.
        ch.heading2 = ch.heading = ch.targetHeading = 0xA000;
        c.set(*this);
        // Read after c.set, because the downhill case changes the heading it is going to be
        // compared with.
        const uint16_t before = ch.targetHeading;
        Frames(1);
        EXPECT_EQ(ch.targetHeading, c.turns ? 0x8000 : before) << c.what;
        if (c.turns) {
            EXPECT_EQ(ch.slopeYaw, 0x4000);
            EXPECT_FLOAT_EQ(ch.areaTurnTime, 0.1f);
        }
    }
}

TEST_F(VehicleControlTest, ADriveZoneDrivesOrSteersTheVehicleInsideItsRadius) {
    VehicleDriveZone zone = {};
    // The centre is 5 units above the vehicle, far more than the radius of 2. The vehicle at x =
    // 11.5 still counts as inside, because only the 1.5 on the ground is measured.
    zone.centre = {10.0f, 5.0f, 0.0f};
    zone.radius = 2.0f;
    zone.speed = 3.0f;
    zone.turnRate = 1000.0f;  // the moving facing takes the zone's yaw at once
    zone.yaw = 0x4000;        // +x
    struct Case {
        const char* what;
        uint8_t flags;
        float x;  // the vehicle's x (the zone's height does not count)
        float wantX, wantZ;
        uint16_t heading;
    };
    // Driving sets the velocity to the zone's speed of 3 along its yaw and leaves the facing
    // alone. Steering turns the facing to the yaw and keeps the vehicle's own speed of 12.
    const Case cases[] = {
        {"driven along its yaw", kDriveZoneDrives, 11.5f, 3.0f, 0.0f, 0},
        {"steered to its yaw", kDriveZoneSteers, 11.5f, kVehRun, 0.0f, 0x4000},
        {"outside the radius", kDriveZoneDrives | kDriveZoneSteers, 12.5f, 0.0f, kVehRun, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        zone.flags = c.flags;
        ch.driveZone = &zone;
        ch.pos = {c.x, 0.0f, 0.0f};
        ch.speedFraction = 1.0f;
        Stick(0);
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.x, c.wantX, 1e-3f) << c.what;
        EXPECT_NEAR(ch.wantedVel.z, c.wantZ, 1e-3f) << c.what;
        EXPECT_EQ(ch.heading, c.heading) << c.what;
    }
}

TEST_F(VehicleControlTest, TheVerticalChannelLiftsHoversAndFloats) {
    struct Case {
        const char* what;
        std::function<void(VehicleControlTest&)> set;
        float wantY;
    };
    const Case cases[] = {
        {"the lift with the jump button held",
         [](VehicleControlTest& t) { t.pad.held = kPadInputJump; }, 0.7f * kVehRun},
        {"sinking at 0.7 x run_speed", [](VehicleControlTest&) {}, -0.7f * kVehRun},
        {"sinking at hover_down_speed",
         [](VehicleControlTest& t) { t.data.hoverDownSpeed = -2.0f; }, -2.0f},
        {"pushed up within 1.1 x hover_height",
         [](VehicleControlTest& t) {
             t.ch.groundY = 0.0f;
             // Half a unit short of the hover height. The push is 2 x 0.5 / 0.25 = 4, and with
             // hover_down_speed at -3 the 3 takes the place of the 2, giving 6.
             t.ch.pos.y = 0.5f;  // hover height 1
         },
         2.0f * 0.5f / 0.25f},
        {"pushed by -hover_down_speed",
         [](VehicleControlTest& t) {
             t.data.hoverDownSpeed = -3.0f;
             t.ch.groundY = 0.0f;
             t.ch.pos.y = 0.5f;
         },
         3.0f * 0.5f / 0.25f},
        {"\"Float\" rises to the float height",
         [](VehicleControlTest& t) {
             // Without the lift flag the sinking speed of -8.4 can't take part, so the expected
             // rise of 3 comes from the state.
             t.data.flagWords[0] = 0;
             t.ch.ctx.contextId = int16_t(CharContextId_Float);
             t.ch.floatTargetHeight = 2.0f;
             t.ch.boxMin = {0.0f, 0.0f, 0.0f};
             t.ch.boxMax = {0.0f, 5.0f, 0.0f};
         },
         (2.0f - 1.0f) * 3.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        // Set before c.set, so that the "Float" case can take the flag away again.
        data.flagWords[0] = kCharTypeLiftHover;
        data.hoverHeight = 1.0f;
        c.set(*this);
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.y, c.wantY, 1e-4f) << c.what;
    }
}

TEST_F(VehicleControlTest, ARidersLiftSkillScalesTheLift) {
    data.flagWords[0] = kCharTypeLiftHover;
    data.flagWords[3] |= kVehUsePilotSkill;
    data.pilotSkill[2] = 20;
    riderType.gameData = &riderData;
    rider.type = &riderType;
    ch.partner = &rider;
    pad.held = kPadInputJump;
    struct Case {
        int8_t riderSpeed, riderLift;
        float scale;
    };
    // Skills are percentages: the rider's 50 halves the lift of 8.4. A negative entry 0 brings in
    // the vehicle's own 20. A lift skill of 0 is a real value and gives no lift, not the fallback.
    const Case cases[] = {{50, 50, 0.5f}, {-1, 50, 0.2f}, {50, 0, 0.0f}};
    for (const Case& c : cases) {
        riderData.pilotSkill[0] = uint8_t(c.riderSpeed);
        riderData.pilotSkill[2] = uint8_t(c.riderLift);
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.y, 0.7f * kVehRun * c.scale, 1e-4f) << int(c.riderSpeed);
    }
}

// ---- Lanes and water ----------------------------------------------------------------------

TEST(VehicleLane, TheFartherApartTheMoreTheVehicleAheadWaits) {
    struct Case {
        float d;
        bool dead;
        float factor;
    };
    // Past twice the radii the slowing grows with the gap. At 3.5 the excess is 1.5, so k = 0.484
    // and the factor is 0.637. From an excess of 3.1 on, k stays at 1 and the factor at 0.25,
    // unless the other is dead.
    const Case cases[] = {
        {2.0f, false, 1.0f},                           // within twice the radii
        {3.5f, false, 1.0f - 0.75f * (1.5f / 3.1f)},   // part way
        {-3.5f, false, 1.0f - 0.75f * (1.5f / 3.1f)},  // either side
        {10.0f, false, 0.25f},                         // k capped at 1
        {10.0f, true, 0.0f},                           // the other is dead
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Vehicle_LaneFactor(c.d, 1.0f, c.dead), c.factor, 1e-5f) << c.d << c.dead;
}

TEST_F(VehicleControlTest, InASharedLaneOnlyTheVehicleAheadSlows) {
    GameObject other = {};
    other.radius = 0.5f;
    ch.radius = 0.5f;
    VehicleControlSeams_Record.onTrack = true;
    VehicleControlSeams_Record.pairOther = &other;
    // Entry 0 is the tested vehicle's lane and entry 1 the other's, which the loop changes to
    // separate them.
    VehicleControlSeams_Record.lanes[0] = VehicleControlSeams_Record.lanes[1] = 1;
    struct Case {
        const char* what;
        float otherZ;
        int32_t otherLane;
        float factor;
    };
    // The vehicle faces +z, so an other at z = -10 is behind it and the tested one leads. It is
    // then held to 0.25 x 12 = 3, while the one behind keeps its full 12.
    const Case cases[] = {
        {"ahead, far", -10.0f, 1, 0.25f},
        {"behind", 10.0f, 1, 1.0f},
        {"ahead in another lane", -10.0f, 2, 1.0f},
    };
    for (const Case& c : cases) {
        other.pos = {0.0f, 0.0f, c.otherZ};
        VehicleControlSeams_Record.lanes[1] = c.otherLane;
        ch.speedFraction = 1.0f;
        data.speedUpTime = data.slowDownTime = 1000.0f;
        Stick(0);
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.z, ch.speedFraction * kVehRun * c.factor, 1e-3f) << c.what;
    }
}

TEST(VehicleDepth, WaterSlowsUpToHalfTheHeightThenHolds) {
    struct Case {
        float r, factor;
    };
    // The factor is 1 - 0.6 x r as far as r = 0.5, so 0.25 gives 0.85. Deeper water keeps 0.7.
    const Case cases[] = {{0.0f, 1.0f}, {0.25f, 0.85f}, {0.5f, 0.7f}, {0.9f, 0.7f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Vehicle_DepthFactor(c.r), c.factor, 1e-5f) << c.r;
}

TEST_F(VehicleControlTest, WaterDepthSlowsOnlyWithTheSwitchOn) {
    ch.boxMin = {-1.0f, 0.0f, -1.0f};
    ch.boxMax = {1.0f, 2.0f, 1.0f};
    // The box is 2 high from 0, so the depth share is 0.25. With the switch on, the speed drops
    // from 12 to about 10.2.
    ch.waterHeight = 0.5f;  // a quarter of its height
    data.speedUpTime = data.slowDownTime = 1000.0f;
    for (const bool on : {false, true}) {
        ch.depthSlow = on ? 1 : 0;
        ch.speedFraction = 1.0f;
        Stick(0);
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.z, ch.speedFraction * kVehRun * (on ? 0.85f : 1.0f), 1e-3f) << on;
    }
}

TEST_F(VehicleControlTest, InASideViewSectionTheStickMovesAlongTheAxisAndUpOnlyWithARider) {
    struct Case {
        const char* what;
        uint16_t stick;
        bool rider;
        QoVec wanted;
    };
    // Stick right becomes motion along the section's axis, and stick up becomes height, never
    // motion in z. Without a partner the upward push is dropped instead of being turned into
    // forward speed.
    const Case cases[] = {
        {"right, along the axis", 0x4000, false, {6.0f, 0.0f, 0.0f}},
        {"up, no rider: no height", 0, false, {0.0f, 0.0f, 0.0f}},
        {"up, with a rider", 0, true, {0.0f, 6.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SetUp();
        CharControlShared_Record.sideViewAnswer = true;
        ch.sideViewYaw = 0x4000;  // the axis runs along +x
        ch.partner = c.rider ? &rider : nullptr;
        Stick(c.stick, 6.0f);
        Frames(1);
        EXPECT_NEAR(ch.wantedVel.x, c.wanted.x, 1e-3f) << c.what;
        EXPECT_NEAR(ch.wantedVel.y, c.wanted.y, 1e-3f) << c.what;
        EXPECT_NEAR(ch.wantedVel.z, c.wanted.z, 1e-3f) << c.what;
    }
}

// ---- Leans and the frame's control step --------------------------------------------------

TEST_F(VehicleControlTest, AHelicopterPitchesWithTheStick) {
    data.flagWords[2] |= kVehHelicopter;
    Stick(0, kVehRun);
    Frames(200);
    // The angle is stored unsigned, so a forward pitch of about -20 degrees reads as a large
    // number until it is cast to int16_t. 200 frames give the easing time to settle.
    EXPECT_NEAR(int16_t(ch.tiltAngle), -3640, 10);  // the eased angle truncates
    // The stick is still pushed, yet in "Loop" the tilt must not change at all.
    ch.ctx.contextId = int16_t(CharContextId_Loop);
    const uint16_t held = ch.tiltAngle;
    Frames(5);
    EXPECT_EQ(ch.tiltAngle, held);
}

// The frame's control step picks this call for vehicle types (CharInput's
// control-order test); here the call itself drives the vehicle.
TEST_F(VehicleControlTest, TheVehicleControlCallOfTheFramesStepDrivesTheVehicle) {
    Stick(0);
    // This entry point takes the place of Frames. With the stick at full speed, a single call must
    // already raise both the fraction and the velocity.
    Char_VehicleControl(&ch);
    EXPECT_GT(ch.speedFraction, 0.0f);
    EXPECT_GT(ch.vel.z, 0.0f);
}

}  // namespace
