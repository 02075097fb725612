// The quick turn on two player flyers built in code: its start, the stick
// reversal test, a running turn (the flyer's pitch, the partial start after
// a loop, the wait inside the player area), what starts one by state and
// switch, and the side-view formation of two players.
#include "game/characters/CharTurn.h"

#include "game/characters/tests/flight_fixture.h"
#include "game/maths/gamegeom.h"

#include <gtest/gtest.h>

namespace {

class CharTurnTest : public FlightFixture {};

TEST_F(CharTurnTest, StartingATurnRunsOneSecondWithSoundAndAPlayersRumble) {
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "player" : "AI");
        // The player pass records one light rumble, so the records are cleared before each pass;
        // otherwise the AI pass could not expect zero.
        CharInteractionsResetForTests();
        ch.charFlags = player ? ch.charFlags | kCharFlagPlayerControlled
                              : ch.charFlags & ~kCharFlagPlayerControlled;
        ch.centre = {1.0f, 2.0f, 3.0f};
        // An arbitrary non-zero id, so that finding 7 in ctxAnim below shows that the turn took
        // over the idle anim.
        ch.idleAnim = 7;
        Char_StartTurn(&ch);
        EXPECT_TRUE(In(ch, CharContextId_Turn));
        EXPECT_EQ(ch.ctx.ctxTimer, kTurnLength);
        EXPECT_EQ(ch.ctx.ctxDuration, kTurnLength);
        EXPECT_EQ(ch.ctx.ctxAnim, 7);
        EXPECT_EQ(Sfx_PlayRecord.sound, kTurnSound);
        EXPECT_EQ(Sfx_PlayRecord.position.z, 3.0f);
        EXPECT_EQ(Rumble_Record.lightCalls, player ? 1 : 0);
    }
}

TEST_F(CharTurnTest, TheReversalTestWantsTheStickAboutBackAndNotSideways) {
    struct Case {
        const char* what;
        GameObject* who;
        uint16_t stick;
        float side;  // the pad's sideways axis
        bool loop;
        int32_t inLoopStart;
        int32_t reversed;
        bool partialTurn;
    };
    GameObject loner{};  // in no player slot: its pad's axis does not matter
    // The loner shares the pad with ch, so c.side reaches both; a sideways push of 0.9 is ignored
    // for the loner, while 0.3 already stops ch.
    loner.input = &pad;
    // The angle limit is inclusive and works on both sides of straight back: kTurnReversal passes,
    // one unit less fails, and the negated angle wraps to the mirrored direction and passes. The
    // sideways limit lies between 0.25 and 0.3, whichever way the stick leans.
    const Case cases[] = {
        {"straight back", &ch, 0x8000, 0.0f, false, 0, 1, false},
        {"160 degrees", &ch, kTurnReversal, 0.0f, false, 0, 1, false},
        {"just short of it", &ch, kTurnReversal - 1, 0.0f, false, 0, 0, false},
        {"the other side", &ch, uint16_t(-kTurnReversal), 0.0f, false, 0, 1, false},
        {"pushed sideways", &ch, 0x8000, 0.3f, false, 0, 0, false},
        {"sideways, other way", &ch, 0x8000, -0.3f, false, 0, 0, false},
        {"within the side limit", &ch, 0x8000, 0.25f, false, 0, 1, false},
        {"no player slot", &loner, 0x8000, 0.9f, false, 0, 1, false},
        {"a loop under way", &ch, 0x8000, 0.0f, true, 0, 0, true},
        {"a loop at its start", &ch, 0x8000, 0.0f, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& who = *c.who;
        // The case with a loop under way leaves the partial-turn flag set, which would fail the
        // next case if it were not cleared here.
        who.areaFlags = 0;
        who.ctx.contextId = int16_t(c.loop ? CharContextId_Loop : kCharContextNone);
        pad.stickX = c.side;
        int32_t reversed = 0;
        Turn_ReverseTest(c.stick, &who, &reversed, c.inLoopStart);
        EXPECT_EQ(reversed, c.reversed);
        // During a loop no reversal is reported; the request is kept as this flag, which
        // Turn_Update consumes once a turn is running.
        EXPECT_EQ((who.areaFlags & kCharAreaPartialTurn) != 0, c.partialTurn);
    }
}

TEST_F(CharTurnTest, AWalkerTurnsForOneSecondAndThePlayerAreaExitFollows) {
    types.data.hoverHeight = 0.0f;
    // An eighth of a second is exact in binary, so eight frames add up to exactly one second and
    // the frame count below does not depend on rounding.
    GameFrameTime = 0.125f;
    Char_StartTurn(&ch);
    int32_t frames = 0;
    // The cap of 100 makes a turn that never ends fail the frame count instead of hanging the
    // test.
    while (In(ch, CharContextId_Turn) && frames < 100) {
        Turn_Update(&ch, 0, &pad);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(ch.tiltAngle, 0) << "a walker does not pitch";
    EXPECT_EQ(PlayerArea_ExitCalls, 1);
}

TEST_F(CharTurnTest, AFinishedTurnWaitsAFrameAtATimeInsideThePlayerArea) {
    // A square from -1 to 1 in x and z; the first corner is repeated as the fifth to close the
    // outline.
    QoVec corners[5] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}};
    const PointPath square = {5, int16_t(sizeof(QoVec)), corners};
    PlayerArea_Polygons[1] = &square;
    Char_StartTurn(&ch);
    // Fifteen frames of 0.1 s make 1.5 s, well past the one-second turn, so the wait has already
    // lasted several frames when the checks run.
    for (int32_t i = 0; i < 15; ++i)
        Turn_Update(&ch, 0, &pad);
    EXPECT_TRUE(In(ch, CharContextId_Turn)) << "still inside";
    // While waiting, the timer is held at one frame's worth, so the next update runs it out again
    // and repeats the area test.
    EXPECT_EQ(ch.ctx.ctxTimer, kDt);
    EXPECT_EQ(PlayerArea_ExitCalls, 0);
    // x = 3 is outside the square, so a single further update ends the turn and makes the one exit
    // call.
    ch.pos = {3.0f, 0.0f, 0.0f};
    Turn_Update(&ch, 0, &pad);
    EXPECT_FALSE(In(ch, CharContextId_Turn));
    EXPECT_EQ(PlayerArea_ExitCalls, 1);
}

TEST_F(CharTurnTest, AFlyerPitchesUpInTheFirstQuarterAndSwingsOverInTheSecondHalf) {
    struct Case {
        float timerBefore;  // one frame (0.1 s) is taken off
        uint16_t tilt;      // 16-bit pitch afterwards (the start value is 1234)
    };
    // Straight up is 16384. With 0.9 left, 0.1 of the 0.25 s climb has passed: 0.4 * 16384 = 6553.
    // The swing in the second half is symmetric about straight up: 0.49 left gives 16384 - 19984 =
    // -3600, and 0.01 left gives 16384 + 19984. The values between fit a cosine, not a straight
    // line, so 0.35 left gives 4613.
    const Case cases[] = {
        {1.0f, 6553},              // 0.9 left: two fifths of the climb to straight up
        {0.86f, 15728},            // 0.76 left: nearly straight up
        {0.7f, 1234},              // between the first quarter and the half: it stays
        {0.62f, 1234},             //
        {0.59f, uint16_t(-3600)},  // just past half: the swing starts a little below
        {0.45f, 4613},             //
        {0.35f, 16383},            // a quarter left: straight up again
        {0.11f, 16384 + 19984},    // near the end: swung over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timerBefore);
        InState(&ch, CharContextId_Turn, 1.0f, c.timerBefore);
        // A start value that no phase would produce by itself, so the middle cases can tell a
        // pitch left alone from one reset to zero.
        ch.tiltAngle = 1234;
        Turn_Update(&ch, 0, &pad);
        EXPECT_NEAR(float(ch.tiltAngle), float(c.tilt), 2.0f);
    }
}

TEST_F(CharTurnTest, ATurnAskedForDuringALoopStartsPartWayAtThePitchReached) {
    InState(&ch, CharContextId_Turn, 1.0f, 1.0f);
    ch.areaFlags = kCharAreaPartialTurn;
    // The climb to 0x4000 takes the first quarter second, so 0x2000 stands for 0.125 s already
    // flown. The timer skips that and then loses the normal frame: 1 - 0.125 - 0.1 = 0.775.
    ch.tiltAngle = 0x2000;  // half way up
    Turn_Update(&ch, 0, &pad);
    EXPECT_NEAR(ch.ctx.ctxTimer, 1.0f - 0.125f - kDt, 1e-5f);
    // The flag must be used up by this update, or the next frame would skip ahead again.
    EXPECT_EQ(ch.areaFlags & kCharAreaPartialTurn, 0u);
}

TEST_F(CharTurnTest, WhatAStickReversalStarts) {
    struct Case {
        const char* what;
        int32_t state;  // -1 none
        float left;     // of a 1.5 s state
        uint8_t kind;
        int32_t reversalSwitch;
        bool player;
        uint32_t schedule;
        uint32_t area;
        int32_t startAllowed;
        bool pushed;
        bool turns;
        bool flips;
    };
    const int32_t none = kCharContextNone;
    const int32_t loop = CharContextId_Loop;
    const int32_t flt = CharContextId_Float;
    const int32_t jump = CharContextId_Jump;
    // A start allowed by the caller works only with a loop at its start: 1.4 s left of 1.5 turns
    // even with the switch off, while the same permission without a state blocks the turn that the
    // switch alone would start. An AI needs its schedule flag as well as the switch.
    const Case cases[] = {
        {"switch off", none, 0, 0, 0, true, 0, 0, 0, true, false, false},
        {"switch on", none, 0, 0, 1, true, 0, 0, 0, true, true, false},
        {"stick released", none, 0, 0, 1, true, 0, 0, 0, false, false, false},
        {"manoeuvres off", none, 0, 0, 1, true, 0, kCharAreaNoManoeuvres, 0, true, false, false},
        {"start allowed, no state", none, 0, 0, 1, true, 0, 0, 1, true, false, false},
        {"AI", none, 0, 0, 1, false, 0, 0, 0, true, false, false},
        {"AI that may turn", none, 0, 0, 1, false, kCharScheduleMayTurn, 0, 0, true, true, false},
        {"loop start, switch off", loop, 1.4f, 0, 0, true, 0, 0, 1, true, true, false},
        {"loop under way", loop, 1.0f, 0, 1, true, 0, 0, 0, true, false, false},
        {"float", flt, 0, 0, 1, true, 0, 0, 0, true, false, true},
        {"float of another kind", flt, 0, 1, 1, true, 0, 0, 0, true, false, false},
        {"another state", jump, 0, 0, 1, true, 0, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InState(&ch, c.state, 1.5f, c.left);
        ch.actionKind = c.kind;
        // A flip leaves the phase at 1, so it is zeroed here to keep one case's flip from counting
        // in the next.
        ch.actionPhase = 0.0f;
        Turn_ReversalSwitch = c.reversalSwitch;
        ch.charFlags = c.player ? ch.charFlags | kCharFlagPlayerControlled
                                : ch.charFlags & ~kCharFlagPlayerControlled;
        ch.scheduleFlags = c.schedule;
        ch.areaFlags = c.area;
        pad.stickAngle = 0x8000;
        pad.stickMag = c.pushed ? 1.0f : 0.0f;
        Turn_Update(&ch, c.startAllowed, &pad);
        EXPECT_EQ(In(ch, CharContextId_Turn), c.turns);
        // In a float of kind 0 the reversal does not start a turn; it shows as action kind 2 with
        // the phase set to 1.
        EXPECT_EQ(ch.actionKind == 2 && ch.actionPhase == 1.0f, c.flips);
    }
}

TEST_F(CharTurnTest, InSideViewTheStickAlongTheAxisIsAReversalWhenFacingAway) {
    struct Case {
        uint16_t facing;  // faceYaw and yaw
        uint16_t stick;
        bool turns;
    };
    // Facing away, the stick must come close to the axis: 0x1800 turns and 0x2100 does not. The
    // last case uses that same 0x1800 with a facing of exactly 0x4000, so it would turn if the
    // quarter-turn boundary counted as away.
    const Case cases[] = {
        // Facing away from the axis, the stick along it or not.
        {0x5000, 0x1800, true},
        {0x5000, 0x2100, false},
        // Facing along it (a quarter turn off counts as along), the stick
        // pulled back more than 0x6000 from the axis or not.
        {0x0000, 0x7000, true},
        {0x0000, 0x5800, false},
        {0x4000, 0x1800, false},
    };
    Turn_ReversalSwitch = 1;
    ch.inSideView = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        // A turn started by the previous case would still be running, so the state is cleared
        // before the next stick position is tried.
        ch.ctx.contextId = int16_t(kCharContextNone);
        ch.heading2 = ch.targetHeading = c.facing;
        Stick(c.stick);
        Turn_Update(&ch, 0, &pad);
        EXPECT_EQ(In(ch, CharContextId_Turn), c.turns);
    }
}

TEST_F(CharTurnTest, APlayerFacingAwayFromTheOtherInSideViewTurnsToMatch) {
    struct Case {
        const char* what;
        uint16_t facing;
        int32_t otherState;
        float otherLeft;  // of 1.0 s
        bool turns;
    };
    // The other player's turn holds this one back only early on: with 0.8 s left it does, with 0.7
    // s left it no longer does. Loops and rolls hold it back at their half-way point too.
    const Case cases[] = {
        {"same way", 0x0000, kCharContextNone, 0, false},
        {"facing away", 0x8000, kCharContextNone, 0, true},
        {"the other's turn has begun", 0x8000, CharContextId_Turn, 0.8f, false},
        {"the other's turn is past its start", 0x8000, CharContextId_Turn, 0.7f, true},
        {"the other loops", 0x8000, CharContextId_Loop, 0.5f, false},
        {"the other barrel-rolls", 0x8000, CharContextId_BarrelRoll, 0.5f, false},
        {"the other combat-rolls", 0x8000, CharContextId_LandCombatRoll, 0.5f, false},
    };
    ch.inSideView = other.inSideView = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = int16_t(kCharContextNone);
        ch.heading2 = c.facing;
        InState(&other, c.otherState, 1.0f, c.otherLeft);
        Turn_Update(&ch, 0, &pad);
        EXPECT_EQ(In(ch, CharContextId_Turn), c.turns);
    }
    // Either player out of the side-view section: no formation.
    other.inSideView = 0;
    // ch still faces 0x8000 from the last case and both players are now without a state, which is
    // the set-up that turned in the "facing away" case; only the other's side-view flag differs.
    ch.ctx.contextId = int16_t(kCharContextNone);
    other.ctx.contextId = int16_t(kCharContextNone);
    Turn_Update(&ch, 0, &pad);
    EXPECT_FALSE(In(ch, CharContextId_Turn));
}

TEST_F(CharTurnTest, SideViewFacingIsWithinAQuarterTurnOfTheAxis) {
    // A non-zero axis makes the test depend on the difference of the angles. Both limits are
    // inclusive: 0x5000 is exactly a quarter turn away and counts, 0x5001 does not, and 0x1000 -
    // 0x4000 wraps to 0xD000 and still counts.
    ch.sideViewYaw = 0x1000;
    const struct {
        uint16_t facing;
        int32_t along;
    } cases[] = {
        {0x1000, 1}, {0x5000, 1}, {0x5001, 0}, {0x9000, 0}, {uint16_t(0x1000 - 0x4000), 1}};
    for (const auto& c : cases) {
        ch.heading2 = c.facing;
        EXPECT_EQ(Char_SideViewFacing(&ch), c.along) << c.facing;
    }
    EXPECT_EQ(Char_SideViewFacing(nullptr), 0);
}

}  // namespace
