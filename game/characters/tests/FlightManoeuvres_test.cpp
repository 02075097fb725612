// Loops, barrel rolls and the manoeuvre choice on two player flyers built in
// code, the flying heights, a launch flown frame by frame, and the state
// poses.
#include "game/characters/FlightManoeuvres.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharTypes.h"
#include "game/characters/tests/flight_fixture.h"
#include "game/characters/tests/tickkit.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests here drive ch. The other player, other, matters only through its state, facing and
// side view. These objects keep their values from one table row to the next, so a loop over cases
// must reset whatever the previous row left behind.
class FlightManoeuvresTest : public FlightFixture {
protected:
    // One frame of the manoeuvres with the button pressed or not.
    void Frame(bool pressed, int32_t loopAllowed = 1) {
        // A loopAllowed of 0 rules out loops and turns but still lets a barrel roll through, as
        // the "no loops" rows below show.
        Flight_Manoeuvres(&ch, pressed ? 1u : 0u, 0u, &pad, loopAllowed);
    }
    // Frames until the character leaves its state (at most 100).
    int32_t FramesInState() {
        // The state is read on entry, so the manoeuvre must already have started. The frames run
        // without the button, so no new manoeuvre follows, and a result of 100 means the state
        // never ended.
        const int32_t state = ch.ctx.contextId;
        int32_t frames = 0;
        while (ch.ctx.contextId == state && frames < 100) {
            Frame(false);
            ++frames;
        }
        return frames;
    }
};

TEST_F(FlightManoeuvresTest, TheStickAngleOffTheFacingPicksTheManoeuvre) {
    struct Case {
        const char* what;
        bool pushed;
        uint16_t stick;  // world yaw; the facing is 0
        bool carrying;
        int32_t loopAllowed;
        float turnDelay;
        int32_t state;  // -1 none
        int32_t kind;   // the barrel roll's action kind
    };
    const int32_t none = kCharContextNone;
    const int32_t loop = CharContextId_Loop;
    const int32_t roll = CharContextId_BarrelRoll;
    const int32_t turn = CharContextId_Turn;
    // Angles are 16-bit with 0x10000 as a full turn, so 30 degrees is 65536 * 30 / 360, about
    // 5461. Negating one wraps: uint16_t(-5461) is 60075, which is 30 degrees the other way.
    const uint16_t deg30 = 5461;
    const uint16_t deg100 = 18204;
    // The rows either side of kRollAngle pin the boundary: one unit less still loops, the exact
    // value rolls. Releasing the stick makes its angle irrelevant, so 100 degrees then gives a
    // loop instead of a turn. Carrying turns a roll into a loop.
    const Case cases[] = {
        {"stick ahead", true, 0, false, 1, 0.0f, loop, 0},
        {"just inside ahead", true, kRollAngle - 1, false, 1, 0.0f, loop, 0},
        {"30 degrees one way", true, deg30, false, 1, 0.0f, roll, 0},
        {"30 degrees the other", true, uint16_t(-deg30), false, 1, 0.0f, roll, 1},
        {"the least roll", true, kRollAngle, false, 1, 0.0f, roll, 0},
        {"100 degrees", true, deg100, false, 1, 0.0f, turn, 0},
        {"a quarter turn back", true, uint16_t(-0x4000), false, 1, 0.0f, turn, 0},
        {"straight back", true, 0x8000, false, 1, 0.0f, turn, 0},
        {"stick released", false, deg100, false, 1, 0.0f, loop, 0},
        {"carrying", true, deg30, true, 1, 0.0f, loop, 0},
        {"no loops: ahead", true, 0, false, 0, 0.0f, none, 0},
        {"no loops: turn", true, deg100, false, 0, 0.0f, none, 0},
        {"no loops: roll", true, deg30, false, 0, 0.0f, roll, 0},
        {"just after a loop", true, deg30, false, 1, 0.1f, none, 0},
    };
    PathFollower* follower = reinterpret_cast<PathFollower*>(&other);  // only tested for null
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A manoeuvre starts only from kCharContextNone, so the state the previous row entered has
        // to be cleared.
        ch.ctx.contextId = int16_t(kCharContextNone);
        // 9 is neither of the two roll kinds, so the check below passes only if the roll itself
        // wrote actionKind.
        ch.actionKind = 9;
        ch.pathFollower = c.carrying ? follower : nullptr;
        ch.turnDelay = c.turnDelay;
        pad.stickAngle = c.stick;
        pad.stickMag = c.pushed ? 1.0f : 0.0f;
        // The same stick is tried first without the button, which shows that the press and not the
        // stick sets off the manoeuvre.
        Frame(false, c.loopAllowed);
        EXPECT_TRUE(In(ch, kCharContextNone)) << "nothing without the button";
        Frame(true, c.loopAllowed);
        EXPECT_EQ(ch.ctx.contextId, c.state);
        if (c.state == roll) {
            EXPECT_EQ(ch.actionKind, c.kind);
        }
    }
    ch.pathFollower = nullptr;
}

TEST_F(FlightManoeuvresTest, OnlyFlyersWithALoopHeightManoeuvreAndOnlyOutOfOtherStates) {
    // The two gates are tested apart: first a zero loopHeight with no state in the way, then a
    // valid loopHeight with a jump under way, which the press must not interrupt.
    types.data.loopHeight = 0.0f;
    Frame(true);
    EXPECT_TRUE(In(ch, kCharContextNone));
    types.data.loopHeight = kLoopHeight;
    ch.ctx.contextId = int16_t(CharContextId_Jump);
    Frame(true);
    EXPECT_TRUE(In(ch, CharContextId_Jump));
}

TEST_F(FlightManoeuvresTest, ALoopTurnsAFullPitchOverOneAndAHalfSeconds) {
    // A height of 5 lets the position check below tell that the sound is placed at the character's
    // centre and not at the origin.
    ch.centre = {0.0f, 5.0f, 0.0f};
    Flight_LoopHint = 12;
    Frame(true);
    ASSERT_TRUE(In(ch, CharContextId_Loop));
    EXPECT_EQ(ch.ctx.ctxDuration, kLoopLength);
    EXPECT_EQ(ch.ctx.ctxAnim, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, kTurnSound);
    EXPECT_EQ(Sfx_PlayRecord.position.y, 5.0f);
    EXPECT_EQ(Hint_ShowRecord.hint, 12);
    // Half way: upside down; the pitch only grows.
    InState(&ch, CharContextId_Loop, kLoopLength, 0.75f + kDt);
    // The state was given one frame more than 0.75 s, so this frame brings the time left to
    // exactly half of 1.5 s. Half of a full pitch is 0x8000, or 32768.
    Frame(false);
    EXPECT_NEAR(float(ch.tiltAngle), 32768.0f, 2.0f);
    InState(&ch, CharContextId_Loop, kLoopLength, kLoopLength);
    ch.tiltAngle = 0;
    uint16_t last = 0;
    // Only 14 of the 15 frames are compared: at the end of the loop the pitch returns to 0, which
    // would break the strict growth.
    for (int32_t i = 0; i < 14; ++i) {
        Frame(false);
        EXPECT_GT(ch.tiltAngle, last) << i;
        last = ch.tiltAngle;
    }
    // The fifteenth frame ends it (a sixteenth at most for the sum's rounding).
    for (int32_t i = 0; i < 2 && In(ch, CharContextId_Loop); ++i)
        Frame(false);
    // The wait above stops on the frame that leaves the loop, so these checks see what the ending
    // itself wrote: a level pitch and a fresh delay before the next manoeuvre.
    EXPECT_TRUE(In(ch, kCharContextNone));
    EXPECT_EQ(ch.tiltAngle, 0);
    EXPECT_EQ(ch.turnDelay, kLoopTurnDelay);
}

TEST_F(FlightManoeuvresTest, AGentleLoopEasesItsPitchInOverItsFirstTenthOfASecond) {
    types.data.flagWords[4] = kFlightGentlePoses;
    InState(&ch, CharContextId_Loop, kLoopLength, kLoopLength);
    // 0.05 s is 1/30 of the loop. An even pitch would already be near 2185, while (1 - cos(pi /
    // 30)) / 2 of a turn is about 179.5, so the loop starts slowly even before the gentle easing.
    // With 15 * 0.05 = 0.75 of that, the expected value is about 134.7.
    GameFrameTime = 0.05f;
    Frame(false);
    // The full-loop pitch would be 0.0027 of a turn (about 179); eased at 15
    // a second over 0.05 s it is three quarters of that.
    EXPECT_NEAR(float(ch.tiltAngle), 0.75f * 179.6f, 2.0f);
}

TEST_F(FlightManoeuvresTest, LoopsGoEitherWay) {
    int32_t mirrored = 0;
    for (int32_t i = 0; i < 16; ++i) {
        // Clearing the state by hand skips the normal end of a loop, which would set turnDelay and
        // hold back the next start.
        ch.ctx.contextId = int16_t(kCharContextNone);
        Frame(true);
        mirrored += (ch.ctx.ctxBits & kLoopMirrored) ? 1 : 0;
    }
    // Both directions must turn up within 16 starts; the share of each is left open.
    EXPECT_GT(mirrored, 0);
    EXPECT_LT(mirrored, 16);
}

TEST_F(FlightManoeuvresTest, ABarrelRollLastsThreeQuartersOfASecond) {
    // 0.125 is exact in binary, so 0.75 s takes exactly 6 frames with no rounding to allow for.
    // The frame that starts the roll takes nothing off its time.
    GameFrameTime = 0.125f;
    Stick(5461);
    Frame(true);
    ASSERT_TRUE(In(ch, CharContextId_BarrelRoll));
    EXPECT_EQ(ch.ctx.ctxDuration, kBarrelRollLength);
    EXPECT_EQ(FramesInState(), 6);
    EXPECT_TRUE(In(ch, kCharContextNone));
}

TEST_F(FlightManoeuvresTest, ASecondPlayerJoinsALoopOnlyBetweenItsStartAndEnd) {
    struct Case {
        const char* what;
        float otherLeft;  // of the other's 1.5 s loop
        uint16_t otherFacing;
        bool starts;
    };
    // The rows bracket the joining window from both sides: it opens 0.3 s into the other's loop,
    // at 1.2 s left, and closes at 0.2 s left. Inside it, the two players must also face the same
    // way.
    const Case cases[] = {
        {"0.29 s in", 1.21f, 0, false},
        {"0.31 s in", 1.19f, 0, true},
        {"0.21 s to go", 0.21f, 0, true},
        {"0.19 s to go", 0.19f, 0, false},
        {"facing the other way", 0.8f, 0x8000, false},
    };
    // Both players are put in side view, because the other player's loop or roll is weighed
    // differently outside it.
    ch.inSideView = other.inSideView = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = int16_t(kCharContextNone);
        InState(&other, CharContextId_Loop, kLoopLength, c.otherLeft);
        other.heading2 = c.otherFacing;
        Frame(true);
        EXPECT_EQ(In(ch, CharContextId_Loop), c.starts);
    }
    // A joined loop does not wait for a turn delay.
    ch.ctx.contextId = int16_t(kCharContextNone);
    // The last row left the other player facing backwards, which alone would refuse the loop. It
    // is still in its loop state, so setting 0.8 s left is enough to put it inside the window.
    other.heading2 = 0;
    other.ctx.ctxTimer = 0.8f;
    // A delay like this stops a player who starts a manoeuvre alone, so a start here can only come
    // from joining.
    ch.turnDelay = 0.2f;
    Frame(true);
    EXPECT_TRUE(In(ch, CharContextId_Loop));
}

TEST_F(FlightManoeuvresTest, WhatTheOtherPlayerDoingKeepsFromStarting) {
    struct Case {
        const char* what;
        uint16_t stick;  // ahead: loop, 30 degrees: roll, back: turn
        int32_t otherState;
        uint8_t otherSideView;
        bool starts;
    };
    // Side view matters to a loop: the same turning partner blocks it in side view and not
    // outside. A turn is refused by a looping or combat-rolling partner even when that partner is
    // out of side view. Two players may roll together or turn together.
    const Case cases[] = {
        {"loop, other turns", 0, CharContextId_Turn, 1, false},
        {"loop, other rolls", 0, CharContextId_BarrelRoll, 1, false},
        {"loop, other turns out of side view", 0, CharContextId_Turn, 0, true},
        {"roll, other loops", 5461, CharContextId_Loop, 1, false},
        {"roll, other rolls", 5461, CharContextId_BarrelRoll, 1, true},
        {"turn, other loops", 0x8000, CharContextId_Loop, 0, false},
        {"turn, other combat-rolls", 0x8000, CharContextId_LandCombatRoll, 0, false},
        {"turn, other turns", 0x8000, CharContextId_Turn, 1, true},
    };
    ch.inSideView = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = int16_t(kCharContextNone);
        InState(&other, c.otherState, 1.0f, 0.05f);  // too late to join a loop
        other.inSideView = c.otherSideView;
        Stick(c.stick);
        Frame(true);
        EXPECT_EQ(ch.ctx.contextId != kCharContextNone, c.starts);
    }
}

TEST_F(FlightManoeuvresTest, ManoeuvreHeightLiftsATurnAndALoop) {
    struct Case {
        const char* what;
        int32_t state;
        float left;  // of 1.0 s
        bool gentle;
        float height;
    };
    // At the same moment a turn lifts half as much as a loop: a quarter of the way in, 0.25
    // against 0.5 of kLoopHeight, and in the middle, 0.5 against 1. A gentle turn instead starts
    // at half the height and comes down to 0. A barrel roll adds none.
    const Case cases[] = {
        {"turn start", CharContextId_Turn, 1.0f, false, 0.0f},
        {"turn middle", CharContextId_Turn, 0.5f, false, 0.5f * kLoopHeight},
        {"turn quarter", CharContextId_Turn, 0.75f, false, 0.25f * kLoopHeight},
        {"gentle turn start", CharContextId_Turn, 1.0f, true, 0.5f * kLoopHeight},
        {"gentle turn end", CharContextId_Turn, 0.0f, true, 0.0f},
        {"loop middle", CharContextId_Loop, 0.5f, false, kLoopHeight},
        {"loop quarter", CharContextId_Loop, 0.75f, false, 0.5f * kLoopHeight},
        {"barrel roll", CharContextId_BarrelRoll, 0.5f, false, 0.0f},
        {"no state", kCharContextNone, 0.5f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        types.data.flagWords[4] = c.gentle ? kFlightGentlePoses : 0u;
        InState(&ch, c.state, 1.0f, c.left);
        EXPECT_NEAR(Flight_ManoeuvreHeight(&ch), c.height, 1e-3f);
    }
    // With a length of 0 the share of time left would be 0 / 0. A NaN fails EXPECT_NEAR, so this
    // also shows that the height stays a number.
    InState(&ch, CharContextId_Loop, 0.0f, 0.0f);
    EXPECT_NEAR(Flight_ManoeuvreHeight(&ch), 0.0f, 1e-4f) << "a loop without length";
}

TEST_F(FlightManoeuvresTest, TargetHeightIsTheGroundOrFloatHeightPlusTheFlyingHeight) {
    LevelData level{};
    WorldInfo world{};
    world.level = &level;
    // Flight_TargetHeight finds the level's flags and hover height through this pointer, so it has
    // to be set before the first call.
    WorldInfo_Current = &world;
    struct Case {
        const char* what;
        bool vehicle;
        uint32_t levelFlags;
        float levelHeight;
        float ground;
        float floatHeight;
        uint8_t surface;
        float target;
    };
    const float no = kGameObjectNoGround;
    // The flying height is added to the higher of ground and float height: ground 1 with float
    // height 2 gives 2 + kHover, with 0.5 it gives 1 + kHover. A level height replaces the type's
    // own, so 1 + 5 is 6. Over a float surface the float height is the target as it stands, even
    // without ground; elsewhere a float height does not make up for missing ground.
    const Case cases[] = {
        {"ground and the type's height", false, 0, 0.0f, 1.0f, no, 0, 1.0f + kHover},
        {"the level's height", false, 0, 5.0f, 1.0f, no, 0, 6.0f},
        {"a float height above the ground", false, 0, 0.0f, 1.0f, 2.0f, 0, 2.0f + kHover},
        {"a float height below the ground", false, 0, 0.0f, 1.0f, 0.5f, 0, 1.0f + kHover},
        {"over a float surface", false, 0, 0.0f, 1.0f, 2.5f, kFlightFloatSurfaceA, 2.5f},
        {"over the other float surface", false, 0, 0.0f, no, 2.5f, kFlightFloatSurfaceB, 2.5f},
        {"no ground", false, 0, 0.0f, no, 2.0f, 0, kFlightNoHeight},
        {"a vehicle", true, 0, 0.0f, 1.0f, no, 0, kFlightNoHeight},
        {"a no-flight level", false, 0x40000, 0.0f, 1.0f, no, 0, kFlightNoHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        types.type.kindFlags = c.vehicle ? kCharTypeKindVehicle : 0u;
        level.flags = c.levelFlags;
        level.hoverHeight = c.levelHeight;
        ch.groundY = c.ground;
        ch.floatTargetHeight = c.floatHeight;
        ch.surfaceKind = c.surface;
        EXPECT_EQ(Flight_TargetHeight(&ch), c.target);
    }
    // A loop lifts the height.
    types.type.kindFlags = 0;
    // This clears the no-flight flag of the last row, which would otherwise still give
    // kFlightNoHeight.
    level = LevelData{};
    ch.groundY = 1.0f;
    ch.floatTargetHeight = no;
    ch.surfaceKind = 0;
    // 0.75 s left is the middle of the loop, where the lift is the full kLoopHeight.
    InState(&ch, CharContextId_Loop, kLoopLength, 0.75f);
    EXPECT_NEAR(Flight_TargetHeight(&ch), 1.0f + kHover + kLoopHeight, 1e-4f);
}

// ---- Launch ----

class LaunchTest : public FlightManoeuvresTest {
protected:
    // One frame: the update, then the move by the velocity.
    void Fly() {
        // While climbing and levelling off the update only sets the velocity, so the test must
        // apply the move itself before the next update can see a new height.
        Launch_Update(&ch);
        ch.pos.x += ch.vel.x * kDt;
        ch.pos.y += ch.vel.y * kDt;
        ch.pos.z += ch.vel.z * kDt;
    }
};

TEST_F(LaunchTest, ALaunchClimbsLevelsOffAndEasesIntoItsFlyingHeight) {
    ch.groundY = 0.0f;
    ch.pos = {0.0f, 0.0f, 0.0f};
    Launch_Start(&ch);
    ASSERT_TRUE(In(ch, CharContextId_Launch));
    EXPECT_EQ(ch.simPosition.y, 0.0f);
    // Climb: straight up at half run speed, nose up.
    int32_t climbing = 0;
    // The count of 8 depends on the fixture's values: seven frames reach 2.8, below kHover, and
    // the eighth reaches 3.2. Changing the run speed, frame time or hover height changes it.
    while (ch.pos.y < kHover && climbing < 100) {
        Fly();
        EXPECT_NEAR(ch.vel.y, kRun / 2.0f, 1e-4f);
        EXPECT_NEAR(ch.vel.z, 0.0f, 1e-4f);
        // 0xC000 is a quarter turn below zero, the nose-up angle; it is back at 0 once the launch
        // has levelled off.
        EXPECT_EQ(ch.lookYaw, 0xC000);
        ++climbing;
    }
    EXPECT_EQ(climbing, 8);  // 0.4 u a frame
    // Level off within a second.
    int32_t levelling = 0;
    // ctxStage 2 is the cruise; the climb is stage 0 and levelling off is stage 1.
    while (ch.ctx.ctxStage != 2 && levelling < 100) {
        Fly();
        ++levelling;
    }
    EXPECT_LE(float(levelling) * kDt, 1.0f);
    EXPECT_EQ(ch.lookYaw, 0);
    // Cruise in over a second: from half to full run speed along the facing,
    // the height eased onto the target.
    const float start = ch.ctx.ctxPoints[1].y;
    // Eight frames of 0.125 s make exactly the one second of the cruise, so frame 4 is its
    // midpoint: the speed is half way from 0.5 to 1 times kRun, and the height is the mean of
    // start and target.
    GameFrameTime = 0.125f;
    int32_t cruising = 0;
    while (In(ch, CharContextId_Launch) && cruising < 100) {
        // In the cruise the update writes pos.y itself, so Fly is not used here; adding the
        // velocity on top would move the character twice.
        Launch_Update(&ch);
        ++cruising;
        if (cruising == 4) {
            EXPECT_NEAR(ch.vel.z, 0.75f * kRun, 1e-3f);
            EXPECT_NEAR(ch.pos.y, 0.5f * (start + kHover), 1e-3f);
        }
    }
    EXPECT_EQ(cruising, 8);
    EXPECT_NEAR(ch.pos.y, kHover, 1e-4f);
    EXPECT_NEAR(ch.vel.z, kRun, 1e-3f);
    EXPECT_EQ(ch.matrixMode, 0);
}

TEST_F(LaunchTest, ALaunchFliesAlongTheFacing) {
    ch.groundY = 0.0f;
    ch.pos = {0.0f, kHover, 0.0f};  // already at the height: levels off at once
    ch.heading2 = 0x4000;           // facing +x
    Launch_Start(&ch);
    Launch_Update(&ch);
    // One update may already have moved past levelling off, so later stages pass as well.
    EXPECT_GE(ch.ctx.ctxStage, 1) << "no climb";
    EXPECT_GT(ch.vel.x, 0.0f);
    EXPECT_NEAR(ch.vel.z, 0.0f, 1e-3f);
}

TEST_F(LaunchTest, ALaunchWithoutATargetHeightKeepsItsHeight) {
    // Without ground there is no target height, so the launch has nothing to climb to and must run
    // through its later stages at the height it began, 7.
    ch.groundY = kGameObjectNoGround;
    ch.pos = {0.0f, 7.0f, 0.0f};
    Launch_Start(&ch);
    // The limit of 30 frames, 3 s, keeps a launch that never ends from hanging the test; the check
    // after the loop tells the two outcomes apart.
    for (int32_t i = 0; i < 30 && In(ch, CharContextId_Launch); ++i)
        Fly();
    EXPECT_FALSE(In(ch, CharContextId_Launch));
    EXPECT_NEAR(ch.pos.y, 7.0f, 1e-4f);
}

TEST_F(LaunchTest, StartingALaunchWhileLaunchingChangesNothing) {
    ch.groundY = 0.0f;
    Launch_Start(&ch);
    Fly();
    Fly();
    const QoVec pos = ch.pos;
    // Two frames have raised the character by 0.4 each, so a second start that recorded the
    // current height or reset the pose would show in the checks below.
    Launch_Start(&ch);
    EXPECT_EQ(ch.ctx.ctxPoints[1].y, 0.0f);
    EXPECT_EQ(ch.pos.y, pos.y);
    EXPECT_EQ(ch.lookYaw, 0xC000);
    // Outside "Launch" the update leaves the character alone.
    ch.ctx.contextId = int16_t(kCharContextNone);
    // With the velocity cleared, any climb the update still applied would show as a nonzero y.
    ch.vel = {};
    Launch_Update(&ch);
    EXPECT_EQ(ch.vel.y, 0.0f);
}

// ---- Poses ----

TEST_F(FlightManoeuvresTest, StatePosesTurnTheBody) {
    // What the forward (z) row of an identity body matrix becomes.
    struct Case {
        const char* what;
        int32_t state;
        float left;  // of 1.0 s
        uint8_t kind;
        uint32_t gentle;
        bool flyer;
        QoVec forward;
        QoVec side;  // the x row
    };
    const int32_t turn = CharContextId_Turn;
    const int32_t roll = CharContextId_BarrelRoll;
    // A walker turns by yaw, so its forward row moves; a flyer keeps its forward row and rolls,
    // not yet at 0.96 left and a quarter turn at 0.475. The barrel roll is eased: a quarter of the
    // way in, (1 - cos(45 degrees)) / 2 of a turn is about 52.7 degrees, whose cosine and sine are
    // 0.6059 and 0.7955. The gentle roll has made only a quarter turn at half time, where the full
    // one has made a half.
    const Case cases[] = {
        {"walker turn, half", turn, 0.5f, 0, 0, false, {-1, 0, 0}, {0, 0, 1}},
        {"walker turn, done", turn, 0.0f, 0, 0, false, {0, 0, -1}, {-1, 0, 0}},
        {"flyer turn, start", turn, 0.96f, 0, 0, true, {0, 0, 1}, {1, 0, 0}},
        {"flyer turn, half roll", turn, 0.475f, 0, 0, true, {0, 0, 1}, {0, 1, 0}},
        {"barrel roll, half", roll, 0.5f, 0, 0, false, {0, 0, 1}, {-1, 0, 0}},
        {"barrel roll, quarter way", roll, 0.75f, 0, 0, false, {0, 0, 1}, {0.6059f, 0.7955f, 0}},
        {"gentle barrel roll, half",
         roll,
         0.5f,
         0,
         kFlightGentlePoses,
         false,
         {0, 0, 1},
         {0, 1, 0}},
        {"no state", kCharContextNone, 0.5f, 0, 0, false, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The type's hover height decides which turn is posed: above 0 the character counts as a
        // flyer, at 0 as a walker.
        types.data.hoverHeight = c.flyer ? kHover : 0.0f;
        types.data.flagWords[4] = c.gentle;
        InState(&ch, c.state, 1.0f, c.left);
        ch.actionKind = c.kind;
        QoMtx m;
        // Starting from identity makes the result the rotation itself, so row 2 can be read as the
        // forward axis and row 0 as the side axis.
        QoMtxSetIdentity(&m);
        Char_StatePose(&ch, &m);
        // Which way a turn goes is the mirrored test's: sizes only here.
        const float want[6] = {c.forward.x, c.forward.y, c.forward.z, c.side.x, c.side.y, c.side.z};
        const float got[6] = {m.m[2][0], m.m[2][1], m.m[2][2], m.m[0][0], m.m[0][1], m.m[0][2]};
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_NEAR(std::fabs(got[i]), std::fabs(want[i]), 2e-3f) << i;
    }
}

TEST_F(FlightManoeuvresTest, MirroredPosesTurnTheOtherWay) {
    struct Case {
        const char* what;
        int32_t state;
        float phase;
        uint8_t kinds[2];  // plain, mirrored
        uint32_t bits[2];
    };
    // Loop and float flip take their direction from a bit in ctxBits, the barrel roll from
    // actionKind, so a row varies one and keeps the other equal.
    const Case cases[] = {
        {"gentle loop", CharContextId_Loop, 0.0f, {0, 0}, {0, kLoopMirrored}},
        {"float flip", CharContextId_Float, 0.5f, {2, 2}, {0, kFloatFlipMirrored}},
        {"barrel roll", CharContextId_BarrelRoll, 0.0f, {0, 1}, {0, 0}},
    };
    types.data.flagWords[4] = kFlightGentlePoses;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QoMtx m[2];
        for (int32_t i = 0; i < 2; ++i) {
            InState(&ch, c.state, 1.0f, 0.6f);
            ch.actionKind = c.kinds[i];
            ch.actionPhase = c.phase;
            ch.ctx.ctxBits = c.bits[i];
            QoMtxSetIdentity(&m[i]);
            Char_StatePose(&ch, &m[i]);
        }
        // Without this check an unturned body would pass the next line, since 0 equals -0.
        EXPECT_GT(std::fabs(m[0].m[0][1]), 0.05f) << "the body is turned";
        EXPECT_NEAR(m[0].m[0][1], -m[1].m[0][1], 1e-4f);
    }
}

TEST_F(FlightManoeuvresTest, AWallShuffleAndAHangUnderATurningObjectTurnAboutY) {
    struct Case {
        const char* what;
        int32_t state;
        int8_t stage;
        uint32_t hangFlags;
        float forwardX;  // size of the forward row's x
        float forwardZ;
    };
    // A hanging character is turned round only at step 5 and only with 0x40 in the object's flags;
    // changing either one leaves the pose alone.
    const Case cases[] = {
        {"wall shuffle", CharContextId_WallShuffle, 0, 0, 1.0f, 0.0f},
        {"hang, turning object", CharContextId_Hang, 5, 0x40, 0.0f, -1.0f},
        {"hang, other object", CharContextId_Hang, 5, 0x4, 0.0f, 1.0f},
        {"hang, other step", CharContextId_Hang, 4, 0x40, 0.0f, 1.0f},
    };
    // This quarter turn applies to the wall shuffle, whose forward row ends up along x. The hang
    // ignores it: its z of -1 is a half turn.
    ch.actionTurnAngle = 0x4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = int16_t(c.state);
        ch.ctx.ctxStage = c.stage;
        CharWorldHook_Record.hangObjectFlags = c.hangFlags;
        QoMtx m;
        QoMtxSetIdentity(&m);
        Char_StatePose(&ch, &m);
        EXPECT_NEAR(std::fabs(m.m[2][0]), c.forwardX, 1e-3f);
        EXPECT_NEAR(m.m[2][2], c.forwardZ, 1e-3f);
    }
}

// ---- From the vehicle's action handler ----

TEST(FlightFromTheVehicleHandlerTest, TheJumpPressFliesALoopAndALaunchClimbs) {
    // The kit supplies its own character and type data, so the speeds and heights below are set
    // here and not taken from FlightFixture.
    TickKit kit;
    GameFrameTime = TickKit::kDt;
    GameObject* ch = kit.Party(0, 0, true);
    PadInput pad{};
    // The handler reads the button through this pointer, so pad must outlive both handler calls.
    ch->input = &pad;
    ch->groundY = 0.0f;
    ch->floatTargetHeight = kGameObjectNoGround;
    kit.data.runSpeed = 4.0f;
    kit.data.hoverHeight = 3.0f;
    kit.data.loopHeight = 2.0f;
    pad.pressed = kCharJumpButton;
    CharAction_Vehicle(ch);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Loop);

    // The press is withdrawn and the loop dropped, so the second handler call can only be carrying
    // on the launch.
    pad.pressed = 0;
    ch->ctx.contextId = int16_t(kCharContextNone);
    Launch_Start(ch);
    CharAction_Vehicle(ch);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Launch);
    EXPECT_NEAR(ch->vel.y, 2.0f, 1e-4f) << "climbing at half run speed";
    // A plain TEST has no fixture to tidy up after it, so the shared frame time is put back by
    // hand for the tests that run later.
    GameFrameTime = 0.0f;
}

}  // namespace
