#include "game/interactions/WallStates.h"

#include <gtest/gtest.h>

#include "game/characters/CharLeapCommon.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/PushStates.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"

#include <cstring>

using namespace charleap_test;

namespace {

// The wall shuffle's anims have ids of the game's table; the wait a free one.
enum : int16_t {
    kShuffleIdle = 840,
    kShuffleLeft,
    kShuffleRight,
    kWallJumpWait = 845,
};

constexpr uint32_t kWallJumper = 0x8000000;

// Wren-like player against a wall whose normal points north (+z): facing
// south into it, the stick held south (camera yaw 0).
class WallStatesTest : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        names[kShuffleIdle] = "wallshuffle_idle";
        names[kShuffleLeft] = "wallshuffle_left";
        names[kShuffleRight] = "wallshuffle_right";
        names[kWallJumpWait] = "walljump_wait";
        leap::ForgetAnimIds();
        savedYaw = GameCam_Main.yaw;
        GameCam_Main.yaw = 0;
        ch.playerIndex = 0;
        ch.charFlags |= kCharFlagActive;
        ch.heading = 0x8000;
        ch.prevHeading = 0x8000;
        ch.groundBody = -1;
        pad.stickMag = 1.0f;
        pad.stickAngle = 0x8000;
        Wall(0.0f, 1.0f, 0);
    }
    void TearDown() override {
        GameCam_Main.yaw = savedYaw;
        leap::ForgetAnimIds();
        CharLeapFixture::TearDown();
    }
    void Wall(float x, float z, uint8_t surface) {
        const float rec[6] = {x, 0.0f, z, 0.0f, 0.0f, 0.0f};
        std::memcpy(ch.lastContact, rec, sizeof rec);
        ch.lastContact[6] = surface;
        ch.lastContact[7] = 1;
        ch.contactValid = 1;
    }
    bool In(int32_t id) const { return Char_InContext(ch.ctx.contextId, id); }
    // Frames of the push update until the character is in the wall shuffle;
    // how many it took (-1: not within `frames`).
    int32_t PushUntilShuffling(int32_t frames) {
        for (int32_t i = 1; i <= frames; ++i) {
            PushStates_Update(&ch, 0);
            if (In(CharContextId_WallShuffle))
                return i;
        }
        return -1;
    }
    uint16_t savedYaw = 0;
};

}  // namespace

TEST_F(WallStatesTest, HalfASecondOfPushingAPlainWallTurnsIntoTheShuffle) {
    Give({kShuffleIdle});
    ch.heading = 0x7000;
    ch.prevHeading = 0x6000;
    // Four frames build the pressure; the wall time then counts half a
    // second of pushes that no block takes.
    const int32_t frames = PushUntilShuffling(40);
    EXPECT_GE(frames, 15 + 3);
    EXPECT_LE(frames, 15 + 4);
    EXPECT_EQ(ch.ctx.ctxAnim, kShuffleIdle);
    EXPECT_NEAR(ch.wallTime, 0.5f, 0.04f);
    // The offset is the facing's turn over the frame (it faced the wall).
    EXPECT_EQ(uint16_t(ch.actionTurnAngle), uint16_t(AngleDiff16(ch.heading, ch.prevHeading)));
    // While shuffling the offset turns toward the back-to-the-wall 0x8000.
    ch.actionTurnAngle = 0;
    PushStates_Update(&ch, 0);
    EXPECT_TRUE(In(CharContextId_WallShuffle));
    EXPECT_GT(uint16_t(ch.actionTurnAngle), 0x4000 / 3);
}

TEST_F(WallStatesTest, TheShuffleNeedsItsAnimAPlainWallAndAFirmPush) {
    const struct {
        const char* what;
        bool anim;
        uint8_t surface;
        uint16_t stick;
    } cases[] = {
        {"no wallshuffle_idle", false, 0, 0x8000},
        {"an obstacle surface", true, 30, 0x8000},
        {"the other obstacle surface", true, 31, 0x8000},
        {"a nowallshuffle surface", true, 20, 0x8000},
        {"pushed 20 degrees off the wall", true, 0, 0x8000 + 3641},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.anim)
            Give({kShuffleIdle});
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.pushPressure = 0.0f;
        ch.wallTime = 0.0f;
        pad.stickAngle = c.stick;
        Wall(0.0f, 1.0f, c.surface);
        EXPECT_EQ(PushUntilShuffling(40), -1);
    }
}

TEST_F(WallStatesTest, AnAnyAngleSurfaceShufflesAtOnceAndAnAIOnlyOnItsAction) {
    Give({kShuffleIdle});
    SurfaceTypeTable[5].flags = 0x2000;
    Wall(0.0f, 1.0f, 5);
    pad.stickAngle = 0x8000 + 3641;  // 20 degrees off: the surface takes any angle
    EXPECT_EQ(PushUntilShuffling(10), 1) << "the pressure starts a push at once";

    // An AI character enters at once, but only on its push action.
    SurfaceTypeTable[5].flags = 0;
    Wall(0.0f, 1.0f, 0);
    pad.stickAngle = 0x8000;
    ch.charFlags &= ~kCharFlagPlayerControlled;
    ch.ctx = {};
    ch.ctx.contextId = -1;
    ch.aiActionKind = 0;
    EXPECT_FALSE(WallShuffle_TryEnter(&ch, true, 32000, 0));
    ch.aiActionKind = 6;
    EXPECT_TRUE(WallShuffle_TryEnter(&ch, true, 32000, 0));
    EXPECT_TRUE(In(CharContextId_WallShuffle));
    // Once its action is no longer the push it leaves the wall.
    ch.aiActionKind = 0;
    EXPECT_TRUE(WallShuffle_CheckAIAction(&ch));
    EXPECT_FALSE(In(CharContextId_WallShuffle));
}

TEST_F(WallStatesTest, TheStickSidlesAlongTheWallAndLeavesItWhenHeldAway) {
    Give({kShuffleIdle, kShuffleLeft});
    CharContextDef* row = CharContext_Row(CharContextId_WallShuffle);
    ASSERT_EQ(row->handler, WallShuffle_Control);
    const auto enter = [&] {
        ch.ctx = {};
        ch.ctx.contextId = int16_t(CharContextId_WallShuffle);
        ch.heading = 0x8000;  // into the wall, south
        ch.targetHeading = 0x8000;
        ch.contactValid = 1;
    };
    // Facing south, the wall's right is west (-x) and its left east.
    const struct {
        const char* what;
        float mag;
        uint16_t stick;
        int16_t anim;
        float x;  // the wanted velocity's x (its z leans into the wall)
    } cases[] = {
        {"stick idle", 0.0f, 0, kShuffleIdle, 0.0f},
        {"into the wall", 1.0f, 0x8000, kShuffleIdle, 0.0f},
        {"to the right, an anim the model lacks", 1.0f, 0xC000, kShuffleRight, -0.5f},
        {"to the left, an anim without speed", 1.0f, 0x4000, kShuffleLeft, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enter();
        pad.stickMag = c.mag;
        EXPECT_EQ(row->handler(&ch, c.stick, &pad, 0.0f, nullptr), 1);
        EXPECT_EQ(ch.ctx.ctxAnim, c.anim);
        EXPECT_NEAR(ch.wantedVel.x, c.x, 1e-4f);
        EXPECT_NEAR(ch.wantedVel.z, -1.0f, 1e-4f);
        EXPECT_TRUE(In(CharContextId_WallShuffle));
    }

    // Held away from the wall: it lets go once 0.075 s have passed (the
    // third frame), turned round, its back to the wall.
    enter();
    pad.stickMag = 1.0f;
    EXPECT_EQ(row->handler(&ch, 0x0000, &pad, 0.0f, nullptr), 1);
    EXPECT_EQ(row->handler(&ch, 0x0000, &pad, 0.0f, nullptr), 1);
    EXPECT_EQ(row->handler(&ch, 0x0000, &pad, 0.0f, nullptr), 0);
    EXPECT_FALSE(In(CharContextId_WallShuffle));
    EXPECT_EQ(ch.heading, 0x0000);
    EXPECT_EQ(ch.targetHeading, 0x0000);

    // A frame without the wall leaves too.
    enter();
    ch.contactValid = 0;
    EXPECT_EQ(row->handler(&ch, 0x8000, &pad, 0.0f, nullptr), 1);
    EXPECT_FALSE(In(CharContextId_WallShuffle));
    EXPECT_EQ(WallShuffle_Control(nullptr, 0, nullptr, 0.0f, nullptr), 0);
}

TEST_F(WallStatesTest, LettingGoOfTheStickKeepsTheShuffleUntilThePressureIsGone) {
    Give({kShuffleIdle});
    ASSERT_GT(PushUntilShuffling(40), 0);
    pad.stickMag = 0.0f;
    // The released stick drops the pressure at once; the shuffle ends,
    // turning her round.
    PushStates_Update(&ch, 0);
    EXPECT_FALSE(In(CharContextId_WallShuffle));
    EXPECT_EQ(ch.pushPressure, 0.0f);
    EXPECT_EQ(ch.heading, 0x0000);

    // A type that keeps its facing on leaving stays turned to the wall.
    data.flagWords[2] |= 0x4;
    ch.heading = 0x8000;
    ch.ctx.contextId = int16_t(CharContextId_WallShuffle);
    WallShuffle_Leave(&ch);
    EXPECT_EQ(ch.heading, 0x8000);
    EXPECT_EQ(ch.ctx.contextId, -1);
}

namespace {

// A wall-jumping runner in the first jump, 0.3 s up and 1 m above the
// ground, running into the wall at full stick.
class WallJumpTest : public WallStatesTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WallStatesTest::SetUp());
        data.abilities |= kWallJumper;
        Airborne();
    }
    void Airborne() {
        ch.ctx = {};
        ch.ctx.contextId = int16_t(CharContextId_Jump);
        ch.ctx.ctxKind = 0;
        ch.ctx.jumpCount = 1;
        ch.ctx.ctxTimer = 0.3f;
        ch.onGround = 0;
        ch.heightAboveGround = 1.0f;
        ch.groundBody = -1;
        ch.vel = {0.0f, 1.0f, -3.5f};
        ch.pushPressure = 0.0f;
        pad.stickMag = 1.0f;
        pad.stickAngle = 0x8000;
        pad.pressed = 0;
        Wall(0.0f, 1.0f, 0);
    }
};

}  // namespace

TEST_F(WallJumpTest, ARunningJumpIntoTheWallSticksToIt) {
    PushStates_Update(&ch, 0);
    ASSERT_TRUE(In(CharContextId_WallJumpWait));
    EXPECT_FLOAT_EQ(ch.ctx.ctxCountdown, 0.3f) << "no walljump_wait: 0.3 s";
    EXPECT_EQ(ch.vel.x, 0.0f);
    EXPECT_EQ(ch.vel.z, 0.0f);
    EXPECT_EQ(ch.heading, 0x8000) << "it faces into the wall";
    // Its handler holds it where the frame began.
    ch.prevPos = {1.0f, 2.0f, 3.0f};
    ch.vel = {4.0f, 4.0f, 4.0f};
    EXPECT_EQ(CharContext_Row(CharContextId_WallJumpWait)->handler(&ch, 0, &pad, 0.0f, nullptr),
              kCharContextMoved);
    EXPECT_EQ(ch.pos.x, 1.0f);
    EXPECT_EQ(ch.pos.z, 3.0f);
    EXPECT_EQ(ch.vel.y, 0.0f);
}

namespace {
struct WallJumpSpoiled {
    GameObject& ch;
    PadInput& pad;
    CharTypeData& data;
};
}  // namespace

TEST_F(WallJumpTest, EachConditionOfTheStickIsNeeded) {
    const struct {
        const char* what;
        void (*spoil)(WallJumpSpoiled& t);
    } cases[] = {
        {"not a wall jumper", [](WallJumpSpoiled& t) { t.data.abilities = 0; }},
        {"the second jump", [](WallJumpSpoiled& t) { t.ch.ctx.jumpCount = 2; }},
        {"too slow", [](WallJumpSpoiled& t) { t.ch.vel.z = -2.9f; }},
        {"too low", [](WallJumpSpoiled& t) { t.ch.heightAboveGround = 0.1f; }},
        {"falling fast", [](WallJumpSpoiled& t) { t.ch.vel.y = -1.5f; }},
        {"too early in the jump", [](WallJumpSpoiled& t) { t.ch.ctx.ctxTimer = 0.2f; }},
        {"half stick", [](WallJumpSpoiled& t) { t.pad.stickMag = 0.7f; }},
        {"40 degrees off the wall", [](WallJumpSpoiled& t) { t.pad.stickAngle = 0x8000 + 7282; }},
        {"on a moving body", [](WallJumpSpoiled& t) { t.ch.groundBody = 3; }},
        {"a climbable wall", [](WallJumpSpoiled& t) { t.ch.lastContact[6] = 4; }},
        {"the variant without push", [](WallJumpSpoiled&) { GameVariant = kGameVariantFenn; }},
    };
    const int32_t savedVariant = GameVariant;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Airborne();
        WallJumpSpoiled t{ch, pad, data};
        c.spoil(t);
        PushStates_Update(&ch, 0);
        EXPECT_FALSE(In(CharContextId_WallJumpWait));
        data.abilities |= kWallJumper;
        GameVariant = savedVariant;
    }
    // Out of a wall jump (kind 9) the second jump still sticks.
    Airborne();
    ch.ctx.ctxKind = 9;
    ch.ctx.jumpCount = 2;
    PushStates_Update(&ch, 0);
    EXPECT_TRUE(In(CharContextId_WallJumpWait));
}

TEST_F(WallJumpTest, AnEarlyJumpPressShortensTheWaitAndKicksOffAtItsEnd) {
    Give({kWallJumpWait});  // 9 frames: a 0.3 s wait
    PushStates_Update(&ch, 0);
    ASSERT_TRUE(In(CharContextId_WallJumpWait));
    EXPECT_EQ(ch.ctx.ctxAnim, kWallJumpWait);
    // Until the anim player shows the wait nothing runs down.
    pad.pressed = kPadInputJump;
    PushStates_Update(&ch, 0);
    EXPECT_FLOAT_EQ(ch.ctx.ctxCountdown, 0.1f);
    EXPECT_TRUE(In(CharContextId_WallJumpWait));
    CharAnimPlayer_SetAnim(&ch.anim, kWallJumpWait);
    pad.pressed = 0;
    PushStates_Update(&ch, 0);
    PushStates_Update(&ch, 0);
    EXPECT_TRUE(In(CharContextId_WallJumpWait)) << "the jump waits for the countdown";
    PushStates_Update(&ch, 0);
    ASSERT_TRUE(In(CharContextId_Jump));
    EXPECT_EQ(ch.ctx.ctxKind, 9);
    EXPECT_FLOAT_EQ(ch.jumpBoost, 1.2f);
    EXPECT_EQ(ch.heading, 0x0000) << "it turned away from the wall";
    EXPECT_EQ(ch.targetHeading, 0x0000);
    EXPECT_GT(ch.vel.y, 0.0f);
}

TEST_F(WallJumpTest, WithoutAPressItDropsOff) {
    PushStates_Update(&ch, 0);
    ASSERT_TRUE(In(CharContextId_WallJumpWait));
    pad.stickMag = 0.0f;
    for (int32_t i = 0; i < 9; ++i)
        PushStates_Update(&ch, 0);
    EXPECT_TRUE(In(CharContextId_WallJumpWait));
    PushStates_Update(&ch, 0);
    ASSERT_TRUE(In(CharContextId_Jump));
    EXPECT_EQ(ch.ctx.ctxKind, 0);
    EXPECT_EQ(ch.ctx.ctxAnim, kFall);
    EXPECT_EQ(ch.heading, 0x8000);
}
