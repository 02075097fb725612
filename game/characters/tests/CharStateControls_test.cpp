// The state rows' control functions: the jump kinds, the anim moves, combos,
// blocks and the moves along the yaw, the AI fly-off, the targeted death
// flight and its landing, and the four seek helpers.
#include "game/characters/CharStateControls.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/trail_probe.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/hud/HudHitSeams.h"
#include "game/levels/GameConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Anims of the model: one that moves sideways 1 and forward 2, "weaponback"
// (sideways 0.5, backward 1), and the combo anims of the minimum-speed cases.
enum : int16_t {
    kStateCtlTestWalk = 700,
    // The swipe test needs this very id: a swipe moves by its anim with 41 and runs with 700.
    kStateCtlTestWeaponBack = 41,
    kStateCtlTestSlowForward = 701,   // forward 0.1 only
    kStateCtlTestSlowSideways = 702,  // sideways 0.2, forward 0.1
    kStateCtlTestFastForward = 703,   // forward 0.5 only
};
int32_t StateCtlTest_idOfName(const char*) { return -1; }

constexpr float kRun = 4.0f;
constexpr float kNear = 1e-4f;

using StateCtlFn = int32_t (*)(GameObject*, uint16_t, PadInput*, float, float*);

// One character of type 0 on the fixture's model. A test usually puts it in a state with In,
// writes known velocities with Mark, calls a control function and reads the outcome with
// ExpectWanted. Frames last 0.25 s unless a test sets another time.
class CharStateControlsTest : public CharAnimFixture {
protected:
    CharStateControlsTest() : CharAnimFixture("state controls", StateCtlTest_idOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        Moving(kStateCtlTestWalk, 1.0f, 2.0f);
        Moving(kStateCtlTestWeaponBack, 0.5f, -1.0f);
        Moving(kStateCtlTestSlowForward, 0.0f, 0.1f);
        Moving(kStateCtlTestSlowSideways, 0.2f, 0.1f);
        Moving(kStateCtlTestFastForward, 0.0f, 0.5f);
        // Has to follow the last Moving call, so that the table takes in all five anims.
        fixture->def.BuildAnimTable();
        CharContextIds_SetAll();
        GameFrameTime = 0.25f;
        data.runSpeed = kRun;
        // Kind 6 jumps stop at this time, which makes a ctxTimer of 1.0 the boundary case in the
        // jump table.
        data.jumpAirTime = 1.0f;
        types[0].gameData = &data;
        ch = std::make_unique<GameObject>();
        ch->model = &model;
        ch->type = &types[0];
        ch->ctx.contextId = -1;
        // A zeroed record would name player slot 0 as the attacker; -1 means nobody hit it.
        ch->lastHitBySlot = -1;
        QoSeamsResetForTests();
    }
    void TearDown() override {
        // The character goes first because it points at the model and the type, and the base class
        // is torn down last because it owns them.
        ch.reset();
        WorldInfo_Current = nullptr;
        GizmoManagerResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharControlSharedResetForTests();
        CharLeapSeamsResetForTests();
        CharChangeSeamsResetForTests();
        HudHitSeamsResetForTests();
        BlowUpResetForTests();
        PlayerSlotsResetForTests();
        GameConfigResetForTests();
        QoSeamsResetForTests();
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }

    // Adds an anim entry and writes its speeds, x for sideways and z for forward. The control
    // functions turn that pair by the character's yaw.
    void Moving(int16_t id, float side, float forward) {
        GAMEANIMDATA* d = Data(AddEntry(id, 9));
        d->xSpeed = side;
        d->zSpeed = forward;
    }
    void In(const char* state) {
        ch->ctx.contextId = int16_t(CharContext_FindByName(state));
        // A failed ASSERT leaves just this helper. The test itself carries on with an unknown
        // state, so look at this message first when a test fails oddly after a state was renamed.
        ASSERT_NE(ch->ctx.contextId, kCharContextNotFound) << state;
    }
    // Marks the wanted velocity and the velocity so that a change shows.
    void Mark() {
        // The x and z marks, 9 for the wanted and 5 for the eased velocity, are not the result of
        // any move in the tables. Finding them again proves that a function wrote nothing.
        ch->wantedVel = {9.0f, 7.0f, 9.0f};
        ch->vel = {5.0f, 6.0f, 5.0f};
    }
    // Call Mark before the control function: the exact y of 7 is the value Mark wrote.
    void ExpectWanted(float x, float z) {
        EXPECT_NEAR(ch->wantedVel.x, x, kNear);
        EXPECT_NEAR(ch->wantedVel.z, z, kNear);
        EXPECT_EQ(ch->wantedVel.y, 7.0f);  // the functions never set the wanted y
    }

    CharTypeData data = {};
    std::unique_ptr<GameObject> ch;
};

TEST_F(CharStateControlsTest, JumpKinds) {
    const struct {
        const char* what;
        int8_t kind;
        uint32_t bits;
        float timer;
        int32_t approach;  // what the approach to the partner answers
        // 1 means that the function has dealt with the movement, 0 that it leaves it to the normal
        // movement controller. Unchanged velocities go with either answer: the approach returns 1
        // and moves the character itself.
        int32_t result;
        bool moved;  // false: the wanted and the eased velocity are unchanged
        float x, z;
        bool stopsDead;  // the eased x and z are 0 too
    } cases[] = {
        {"lunge at its lunge speed", kJumpKindLunge, 0, 0, 0, 1, true, 1.5f, 0, false},
        {"lunge, the approach moves it", kJumpKindLunge, 0, 0, 1, 1, false, 0, 0, false},
        {"slam: the row does not move by anim", kJumpKindSlam, 0, 0, 0, 1, true, 0, 0, false},
        {"combo jump runs", kJumpKindCombo, 0, 0, 0, 1, true, kRun, 0, false},
        {"combo jump backward", kJumpKindCombo, 0x2000, 0, 0, 1, true, -kRun, 0, false},
        {"combo jump ignores the hand-back", kJumpKindCombo, 0x8000, 0, 0, 1, true, kRun, 0, false},
        {"kind 6 before the jump time", kJumpKindForced6, 0, 0.75f, 0, 1, true, 3.0f, 0, false},
        {"kind 6 at the jump time stops dead", kJumpKindForced6, 0, 1.0f, 0, 1, true, 0, 0, true},
        {"kind 6 after it", kJumpKindForced6, 0, 1.5f, 0, 1, true, 0, 0, true},
        {"kind 7", kJumpKindForced7, 0, 5.0f, 0, 1, true, 3.0f, 0, false},
        {"kind 9", kJumpKindForced9, 0, 5.0f, 0, 1, true, 3.0f, 0, false},
        {"kind 6 handed back", kJumpKindForced6, 0x8000, 0, 0, 0, false, 0, 0, false},
        {"kind 7 handed back", kJumpKindForced7, 0x8000, 0, 0, 0, false, 0, 0, false},
        {"kind 9 handed back", kJumpKindForced9, 0x8000, 0, 0, 0, false, 0, 0, false},
        {"plain", kJumpKindPlain, 0, 0, 0, 0, false, 0, 0, false},
        {"flip", kJumpKindFlip, 0, 0, 0, 0, false, 0, 0, false},
        {"hover", kJumpKindHover, 0, 0, 0, 0, false, 0, 0, false},
        {"combat roll", kJumpKindCombatRoll, 0, 0, 0, 0, false, 0, 0, false},
    };
    In("Jump");
    // Motion goes along the yaw (a quarter turn: +x), not the facing (0) nor
    // the stick.
    ch->targetHeading = 0x4000;
    // The plain lunge takes its speed from here, so 1.5 is the x expected in the first case.
    ch->lungeSpeed = 1.5f;
    ch->ctx.ctxTimer2 = 3.0f;  // the forced jumps' forward speed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        ch->ctx.ctxKind = c.kind;
        ch->ctx.ctxBits = c.bits;
        ch->ctx.ctxTimer = c.timer;
        // The approach runs toward a destructible just ahead with an anim that
        // moves.
        BlowUp ahead;
        // The destructible lies at the character's own position, so it is within reach. It lives
        // for one pass of the loop, and actionGizmo is set anew in each pass before the call.
        ahead.position = ch->pos;
        ch->radius = 0.5f;
        ch->actionGizmo = c.approach ? &ahead : nullptr;
        // The approach needs an anim with some speed. Without an approach the anim is -1, so no
        // anim speed can add to the expected velocities.
        ch->ctx.ctxAnim = c.approach ? int16_t(kStateCtlTestSlowForward) : int16_t(-1);
        EXPECT_EQ(CharCtl_Jump(ch.get(), 0x1234, nullptr, 1.0f, nullptr), c.result);
        if (c.moved)
            ExpectWanted(c.x, c.z);
        else
            ExpectWanted(9.0f, 9.0f);
        // Only a kind 6 jump whose time is up clears the eased velocity as well. Otherwise the
        // wanted velocity alone changes and the character slows gradually. The eased y is left
        // alone, so the fall continues.
        EXPECT_EQ(ch->vel.x, c.stopsDead ? 0.0f : 5.0f);
        EXPECT_EQ(ch->vel.z, c.stopsDead ? 0.0f : 5.0f);
        EXPECT_EQ(ch->vel.y, 6.0f);
    }
}

// The anim move turns the anim's (sideways 1, forward 2) by the yaw: at a
// quarter turn forward is +x and sideways is -z.
TEST_F(CharStateControlsTest, AnimMovesAndTheirRows) {
    const struct {
        const char* what;
        StateCtlFn fn;
        const char* state;  // null: none
        int16_t anim;
        float x, z;
    } cases[] = {
        {"a landing moves by its anim", CharCtl_AnimMove, "LandJump", kStateCtlTestWalk, 2, -1},
        {"a zap moves by its anim", CharCtl_AnimMove, "Zap", kStateCtlTestWalk, 2, -1},
        {"a push without the anim flag stands", CharCtl_AnimMove, "MagicPush", kStateCtlTestWalk, 0,
         0},
        {"an anim without speeds stands", CharCtl_AnimMove, "Shoot", -1, 0, 0},
        {"a hit moves by its anim in any row", CharCtl_TakeHit, nullptr, kStateCtlTestWalk, 2, -1},
        {"a swipe playing weaponback", CharCtl_Swipe, "Swipe", kStateCtlTestWeaponBack, -1, -0.5f},
        {"a swipe with another anim runs", CharCtl_Swipe, "Swipe", kStateCtlTestWalk, kRun, 0},
        {"a slam moves by its anim in a row with the flag", CharCtl_Jump, "LandSlam",
         kStateCtlTestWalk, 2, -1},
    };
    ch->targetHeading = 0x4000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        if (c.state)
            In(c.state);
        else
            ch->ctx.contextId = -1;
        ch->ctx.ctxAnim = c.anim;
        // Matters for the CharCtl_Jump case. A slam moves by its anim here because the LandSlam
        // row carries the anim flag, while the jump table has it standing still in the Jump row.
        ch->ctx.ctxKind = kJumpKindSlam;
        EXPECT_EQ(c.fn(ch.get(), 0, nullptr, 0.0f, nullptr), 1);
        ExpectWanted(c.x, c.z);
        // These functions set the wanted velocity and leave the eased one to follow it.
        EXPECT_EQ(ch->vel.x, 5.0f);
    }
}

TEST_F(CharStateControlsTest, ComboMovesAtLeastTheFightMinimumWithoutSidewaysSpeed) {
    const struct {
        const char* what;
        // Least forward speed of a combo whose anim does not move sideways. Forward 0.1 is raised
        // to 0.3, and so is an anim with no speed at all. With sideways 0.2 the anim's own speeds
        // stand, which gives (0.1, -0.2) after the turn.
        float least;
        int16_t anim;
        // Each of the bits 0x4, 0x8 and 0x10 stops the character dead. The 0x4 case also has an
        // approach target, which shows that the bits are looked at before the approach.
        uint32_t bits;
        int32_t approach;
        float x, z;
        bool unchanged;
        bool stopsDead;
    } cases[] = {
        {"raised to the minimum", 0.3f, kStateCtlTestSlowForward, 0, 0, 0.3f, 0, false, false},
        {"sideways speed keeps it", 0.3f, kStateCtlTestSlowSideways, 0, 0, 0.1f, -0.2f, false,
         false},
        {"faster than the minimum", 0.3f, kStateCtlTestFastForward, 0, 0, 0.5f, 0, false, false},
        {"no minimum", 0.0f, kStateCtlTestSlowForward, 0, 0, 0.1f, 0, false, false},
        {"no anim speed is raised too", 0.3f, -1, 0, 0, 0.3f, 0, false, false},
        {"the approach moves it", 0.3f, kStateCtlTestSlowForward, 0, 1, 0, 0, true, false},
        {"blow over (0x4)", 0.3f, kStateCtlTestFastForward, 0x4, 1, 0, 0, false, true},
        {"strike passed (0x8)", 0.3f, kStateCtlTestFastForward, 0x8, 0, 0, 0, false, true},
        {"hit window (0x10)", 0.3f, kStateCtlTestFastForward, 0x10, 0, 0, 0, false, true},
    };
    In("Combo");
    // The anim's speeds turn by the yaw: at a quarter turn forward is +x and
    // sideways is -z.
    ch->targetHeading = 0x4000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        // A global rule, set anew for each case and put back by GameConfigResetForTests in the
        // teardown.
        GameRules.fightMinSpeed = c.least;
        ch->ctx.ctxAnim = c.anim;
        ch->ctx.ctxBits = c.bits;
        // The approach runs toward a destructible just ahead.
        BlowUp ahead;
        ahead.position = ch->pos;
        ch->radius = 0.5f;
        ch->actionGizmo = c.approach ? &ahead : nullptr;
        EXPECT_EQ(CharCtl_Combo(ch.get(), 0, nullptr, 0.0f, nullptr), 1);
        if (c.unchanged)
            ExpectWanted(9.0f, 9.0f);
        else
            ExpectWanted(c.x, c.z);
        EXPECT_EQ(ch->vel.x, c.stopsDead ? 0.0f : 5.0f);
        EXPECT_EQ(ch->vel.z, c.stopsDead ? 0.0f : 5.0f);
    }
}

TEST_F(CharStateControlsTest, BlockStandsOrFollowsTheStick) {
    int32_t bolt = 0;
    const struct {
        const char* what;
        const char* state;
        bool blocking;
        float speed;
        uint8_t padFlags;
        bool withPad;
        // A settled character stands still in the Block state but still follows the stick in the
        // Hold state.
        uint8_t settled;
        bool runs;
    } cases[] = {
        {"a block follows the stick", "Block", true, 1.0f, 0, true, 0, true},
        {"no pad is no hold-still bit", "Block", true, 1.0f, 0, false, 0, true},
        {"a settled block stands", "Block", true, 1.0f, 0, true, 1, false},
        {"a settled hold follows the stick", "Hold", true, 1.0f, 0, true, 1, true},
        {"nothing to block", "Hold", false, 1.0f, 0, true, 0, false},
        {"no speed", "Block", true, 0.0f, 0, true, 0, false},
        {"the hold-still bit", "Hold", true, 1.0f, 0x2, true, 0, false},
    };
    PadInput pad = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        In(c.state);
        // The address of an int serves as the blocked object, so the function can test the pointer
        // for null but has nothing to read behind it.
        ch->blockObject = c.blocking ? &bolt : nullptr;
        ch->blockSettled = c.settled;
        // The pad keeps its flags between cases, so they are written each time. Bit 0x2 makes the
        // character hold still, and a null pad counts as the bit being clear.
        pad.flags = c.padFlags;
        // Standing still is handled as well: the function returns 1 and sets the wanted velocity
        // to 0 instead of leaving the old one.
        EXPECT_EQ(CharCtl_Block(ch.get(), 0x4000, c.withPad ? &pad : nullptr, c.speed, nullptr), 1);
        ExpectWanted(c.runs ? kRun : 0.0f, 0.0f);  // along the stick, not the yaw (0)
    }
}

TEST_F(CharStateControlsTest, MovesAlongTheYaw) {
    const struct {
        const char* what;
        StateCtlFn fn;
        bool player;
        uint8_t actionKind;
        uint32_t busy;
        int32_t result;
        float x;  // along +x: the yaw is a quarter turn
        bool unchanged;
    } cases[] = {
        {"recoil backward", CharCtl_Recoil, false, 0, 0, 1, -1.2f, false},
        {"stun slides backward", CharCtl_Stunned, false, 0, 0, 1, -0.8f, false},
        {"a held stun stands", CharCtl_Stunned, false, 1, 0, 1, 0, false},
        {"a busy stun stands", CharCtl_Stunned, false, 0, 0x2, 1, 0, false},
        {"a player rolls at run speed", CharCtl_Roll, true, 0, 0, 1, kRun, false},
        {"others roll by the movement controller", CharCtl_Roll, false, 0, 0, 0, 0, true},
    };
    ch->targetHeading = 0x4000;
    ch->ctx.ctxPoints[0] = {0.0f, 0.0f, 0.8f};  // the stun's slide speed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        // Player control and the busy bit share one flag word, which is rewritten for each case so
        // that no bit carries over.
        ch->charFlags = (c.player ? kCharFlagPlayerControlled : 0u) | c.busy;
        ch->actionKind = c.actionKind;
        EXPECT_EQ(c.fn(ch.get(), 0, nullptr, 0.0f, nullptr), c.result);
        ExpectWanted(c.unchanged ? 9.0f : c.x, c.unchanged ? 9.0f : 0.0f);
    }
}

TEST_F(CharStateControlsTest, FlyToAIPosAcceleratesAtMostPointFifteenPerSecondSquared) {
    In("FlyToAIPos");
    GameFrameTime = 0.1f;
    // The target is far away and the speed of 10 is out of reach in 20 frames, so each frame uses
    // the full acceleration.
    ch->ai.steerTarget = {0.0f, 0.0f, 500.0f};
    ch->ai.moveSpeed = 10.0f;
    QoVec before = ch->wantedVel;
    for (int32_t frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(CharCtl_FlyToAIPos(ch.get(), 0, nullptr, 0.0f, nullptr), 3);
        QoVec change;
        QoVecSub(&change, &ch->wantedVel, &before);
        // One frame may change the velocity by 0.15 x 0.1 s = 0.015, and twenty such steps add up
        // to the 0.3 checked after the loop.
        EXPECT_NEAR(QoVecMag(&change), 0.015f, kNear);
        // Unlike the moves above, the fly-off writes the eased velocity too, so there is no lag
        // between the two.
        EXPECT_EQ(ch->vel.z, ch->wantedVel.z);
        EXPECT_EQ(ch->tiltAngle, 0x4000);  // level flight
        before = ch->wantedVel;
    }
    EXPECT_NEAR(ch->vel.z, 0.3f, kNear);  // 2 s at 0.15

    // Close to the aim it arrives exactly; straight up pitches to 0.
    ch->ai.steerTarget = {0.0f, 100.0f, 0.0f};
    // A speed of 0.01 is less than the 0.015 that one frame allows, so the wanted velocity is
    // reached in a single call.
    ch->ai.moveSpeed = 0.01f;
    ch->wantedVel = {0.0f, 0.0f, 0.0f};
    CharCtl_FlyToAIPos(ch.get(), 0, nullptr, 0.0f, nullptr);
    EXPECT_NEAR(ch->wantedVel.y, 0.01f, kNear);
    // The pitch is measured from straight up, 0 for up and 0x4000 for level. The margin of 0x40 is
    // about a third of a degree.
    EXPECT_LE(ch->tiltAngle, 0x40);
}

// Nothing to fly to, no frame time, a wanted velocity that is not a number:
// no NaN reaches the pitch.
TEST_F(CharStateControlsTest, FlyToAIPosFaults) {
    In("FlyToAIPos");
    // Neither of the expected pitches, so a call that leaves the angle untouched would fail.
    ch->tiltAngle = 0x1234;
    ch->ai.steerTarget = ch->pos;
    ch->ai.moveSpeed = 5.0f;
    GameFrameTime = 0.0f;
    EXPECT_EQ(CharCtl_FlyToAIPos(ch.get(), 0, nullptr, 0.0f, nullptr), 3);
    EXPECT_EQ(ch->vel.x, 0.0f);
    EXPECT_EQ(ch->vel.y, 0.0f);
    // A velocity of zero has no direction, and the pitch then reads as level flight.
    EXPECT_EQ(ch->tiltAngle, 0x4000);

    ch->wantedVel.y = std::numeric_limits<float>::quiet_NaN();
    CharCtl_FlyToAIPos(ch.get(), 0, nullptr, 0.0f, nullptr);
    // With a velocity that is not a number the pitch falls back to 0, not to level.
    EXPECT_EQ(ch->tiltAngle, 0);
}

// 4 units at speed 2: 2 s of flight, 0.8 above the line at 1 s, landing in
// the frame the timer passes 2 s (frames of 0.25 s: the ninth).
TEST_F(CharStateControlsTest, DieTargetedFlightArcsAndLandsAfterItsTime) {
    TrailProbe trails;
    In("DieTargeted");
    ch->charFlags = kCharFlagInUse | kCharFlagActive;  // present: its model breaks apart
    ch->ctx.ctxPoints[0] = {1.0f, 0.0f, 0.0f};
    ch->ctx.ctxPoints[1] = {5.0f, 0.0f, 0.0f};
    // For this death actionPhase holds the flight speed, and ctxPoints 0 and 1 hold the two ends
    // of the flight.
    ch->actionPhase = 2.0f;
    ch->centre = ch->ctx.ctxPoints[0];
    ch->radius = 0.5f;
    // Starts at 7, so the slot 0 expected at the end is not just the cleared value of a new
    // record.
    ch->trailSlot = 7;
    float highest = 0.0f;
    int32_t frame = 0;
    QoVec streakFrom = {}, streakTo = {};  // the streak the eighth frame should draw
    // The limit of 20 frames ends the loop if the flight does not land, and the frame count check
    // then reports it.
    while (ch->deadKind == 0 && frame < 20) {
        ++frame;
        EXPECT_EQ(CharCtl_DieTargeted(ch.get(), 0, nullptr, 0.0f, nullptr), 1);
        // The landing frame must not move the centre any more, so the loop ends before the step
        // below.
        if (ch->deadKind)
            break;
        // Worked out before the centre moves, since the function draws its streak from the
        // position it finds. Two radii are 2 x 0.5 = 1, so the direction needs no scaling. The
        // start is raised by 0.15 and the end stays at the height of the centre.
        if (frame == 8) {
            QoVec dir;
            QoVecNorm(&dir, &ch->vel);
            streakFrom = {ch->centre.x, ch->centre.y + 0.15f, ch->centre.z};
            streakTo = {ch->centre.x + dir.x, ch->centre.y, ch->centre.z + dir.z};
        }
        // The control function sets the velocity and nothing else moves the character here, so the
        // test does the step itself.
        QoVecAccumScaled(&ch->centre, &ch->vel, GameFrameTime);
        highest = std::fmax(highest, ch->centre.y);
        if (frame == 4) {  // 1 s
            EXPECT_NEAR(ch->centre.x, 3.0f, kNear);
            EXPECT_NEAR(ch->centre.y, 0.8f, kNear);
        }
        if (frame == 8) {  // 2 s: at the end, not yet landed
            EXPECT_NEAR(ch->centre.x, 5.0f, kNear);
            EXPECT_NEAR(ch->centre.y, 0.0f, kNear);
        }
    }
    // Eight frames of 0.25 s bring the timer to exactly 2 s, which is not yet past the flight
    // time. The ninth lands.
    EXPECT_EQ(frame, 9);
    EXPECT_NEAR(highest, 0.8f, kNear);
    EXPECT_EQ(ch->deadKind, 2);  // killed outright
    EXPECT_EQ(HudHitSeams_Record.thrownParts, 1);

    // A streak each flying frame, two radii ahead along the velocity.
    const TrailSeen trail = TrailProbe::Seen(*ch);
    // Eight flying frames give eight points, and the landing frame adds none.
    EXPECT_EQ(trail.points, 8);
    EXPECT_EQ(trail.slot, 0);
    EXPECT_FLOAT_EQ(trail.life, 0.18f);
    EXPECT_EQ(trail.colour, 0xFF40405Au);
    for (const auto& [got, want] : {std::pair{trail.a, streakFrom}, {trail.b, streakTo}}) {
        EXPECT_NEAR(got.x, want.x, kNear);
        EXPECT_NEAR(got.y, want.y, kNear);
        EXPECT_NEAR(got.z, want.z, kNear);
    }
}

TEST_F(CharStateControlsTest, DieTargetedStreaksSwitchOffAndFreeze) {
    TrailProbe trails;
    In("DieTargeted");
    ch->ctx.ctxPoints[1] = {4.0f, 0.0f, 0.0f};
    ch->actionPhase = 2.0f;
    GameRules.dieAirStreaks = 0;  // "no_streaks"
    EXPECT_EQ(CharCtl_DieTargeted(ch.get(), 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_EQ(TrailProbe::Seen(*ch).points, 0);

    // Bit 0x40 freezes the flight: the function returns 0 and the velocity stays as it was.
    ch->ctx.ctxBits = 0x40;
    ch->vel = {5.0f, 6.0f, 5.0f};
    EXPECT_EQ(CharCtl_DieTargeted(ch.get(), 0, nullptr, 0.0f, nullptr), 0);
    EXPECT_EQ(ch->vel.x, 5.0f);
    // Two calls of 0.25 s, the first in flight and the second frozen, make 0.5.
    EXPECT_FLOAT_EQ(ch->ctx.ctxTimer, 0.5f);  // the timer runs on while frozen
}

// A flight of no speed or no length lands at once; with no frame time it
// stays where it is. No case divides by zero.
TEST_F(CharStateControlsTest, DieTargetedFaultsGiveNoNaN) {
    TrailProbe trails;
    const struct {
        const char* what;
        float speed;
        float distance;
        float dt;
        bool lands;
    } cases[] = {
        {"zero speed", 0.0f, 4.0f, 0.25f, true},
        {"zero distance", 2.0f, 0.0f, 0.25f, true},
        {"negative speed", -2.0f, 4.0f, 0.25f, true},
        {"zero frame time", 2.0f, 4.0f, 0.0f, false},
        {"zero frame time and speed", 0.0f, 4.0f, 0.0f, false},
    };
    In("DieTargeted");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have landed, and its death and timer would otherwise carry over.
        ch->deadKind = 0;
        ch->ctx.ctxTimer = 0.0f;
        ch->ctx.ctxPoints[0] = {0.0f, 0.0f, 0.0f};
        ch->ctx.ctxPoints[1] = {c.distance, 0.0f, 0.0f};
        ch->centre = {0.5f, 0.25f, 0.0f};
        ch->actionPhase = c.speed;
        GameFrameTime = c.dt;
        EXPECT_EQ(CharCtl_DieTargeted(ch.get(), 0, nullptr, 0.0f, nullptr), 1);
        EXPECT_EQ(ch->deadKind, c.lands ? 2 : 0);
        for (float v : {ch->vel.x, ch->vel.y, ch->vel.z}) {
            EXPECT_TRUE(std::isfinite(v));
        }
        if (!c.lands) {
            EXPECT_EQ(ch->vel.x, 0.0f);
        }
        // The streak's end depends on the direction of the velocity, so a zero velocity must not
        // turn it into NaN either.
        EXPECT_TRUE(std::isfinite(TrailProbe::Seen(*ch).b.x));
    }
}

TEST_F(CharStateControlsTest, LandingHitsTheBlowUpsAroundOnlyWithContactAndAnAttacker) {
    BlowUpTestWorld blowUps;
    auto attacker = std::make_unique<GameObject>();
    // The slot borrows the pointer and does not own the attacker; the teardown clears it through
    // PlayerSlotsResetForTests. Slot 4 stays empty for the last case.
    PlayerCharacters[3] = attacker.get();

    const struct {
        const char* what;
        uint8_t contact;
        int8_t slot;
        bool hits;
    } cases[] = {
        {"contact and an attacker", 1, 3, true},
        {"no contact", 0, 3, false},
        {"no attacker", 1, -1, false},
        {"an empty slot", 1, 4, false},
    };
    ch->centre = {1.0f, 2.0f, 3.0f};
    ch->collisionRadius = 0.5f;
    ch->charFlags = kCharFlagInUse | kCharFlagActive;  // present: its model breaks apart
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HudHitSeamsResetForTests();
        // The landing before this one killed the character, so it has to be alive again for the
        // check of deadKind to mean anything.
        ch->deadKind = 0;
        ch->contactValid = c.contact;
        ch->lastHitBySlot = c.slot;
        // An object at the body's centre, and one beyond the box (0.6
        // round the centre) whose sphere would reach the centre's sphere.
        BlowUp* near = blowUps.Add(ch->centre);
        // It lies 4.7 - 3 = 1.7 from the centre along z, well outside the 0.6 of the box, so a
        // test by spheres instead of the box would break it by mistake.
        BlowUp* beyond = blowUps.Add({1.0f, 2.0f, 4.7f}, 0, 0, 1.0f);
        ASSERT_NE(near, nullptr);
        ASSERT_NE(beyond, nullptr);
        DieTargeted_Land(ch.get());
        // The objects around break only if the contact flag is set and the slot holds a character.
        // The body itself breaks apart and dies in all four cases.
        EXPECT_EQ(near->IsBlownUp(), c.hits);
        EXPECT_FALSE(beyond->IsBlownUp());
        // One break (the death adds none of its own) with the light part
        // flags, no layer choice, no lift and no push.
        const HudHitSeamsRecord& parts = HudHitSeams_Record;
        EXPECT_EQ(parts.thrownParts, 1);
        EXPECT_EQ(parts.thrownOnly, -1);
        EXPECT_EQ(parts.thrownExcept, -1);
        EXPECT_EQ(parts.thrownPartFlags, 1);
        EXPECT_EQ(parts.thrownLift, 0.0f);
        EXPECT_EQ(parts.thrownDirection, -1);
        EXPECT_EQ(ch->deadKind, 2);
    }
    // It broke apart and died with its death sound.
    EXPECT_GE(QoSeamFirstCall("ThrownParts_Throw"), 0);
    EXPECT_GT(CharSfx_Record.deathSounds, 0);
    BlowUp* left = blowUps.Add(ch->centre);
    Gizmo_LinkedKindIndex[2] = -1;
    // Without a blow-up manager in the level the landing still kills.
    ch->deadKind = 0;
    // Contact is still set from the last case and slot 3 holds the attacker, so the missing
    // manager is all that spares the object.
    ch->lastHitBySlot = 3;
    DieTargeted_Land(ch.get());
    EXPECT_FALSE(left->IsBlownUp());
    EXPECT_EQ(ch->deadKind, 2);
}

// The rows' functions run late (after the anim-driven movement), but the
// fly-off and the death flight, which run early.
TEST_F(CharStateControlsTest, RowsCallTheirFunctionsLateButTheFlights) {
    const StateCtlFn early[] = {CharCtl_FlyToAIPos, CharCtl_DieTargeted};
    const StateCtlFn late[] = {CharCtl_Jump,   CharCtl_AnimMove, CharCtl_Combo,
                               CharCtl_Block,  CharCtl_Swipe,    CharCtl_TakeHit,
                               CharCtl_Recoil, CharCtl_Roll,     CharCtl_Stunned};
    int32_t rows = 0;
    for (int32_t id = 0; id < kCharContextCount; ++id) {
        // Walks the whole state table and looks at rows whose handler is one of the functions
        // listed above, passing over the rest.
        const CharContextDef* row = CharContext_Row(id);
        const bool lateRow = (row->ctxFlags2 & kCtxFlag2LateHandler) != 0;
        for (StateCtlFn fn : early)
            if (row->handler == fn) {
                ++rows;
                EXPECT_FALSE(lateRow) << row->name;
            }
        for (StateCtlFn fn : late)
            if (row->handler == fn) {
                ++rows;
                EXPECT_TRUE(lateRow) << row->name;
            }
    }
    // Without this count a row that lost its function would be skipped and the test would still
    // pass. Giving another row one of these functions means raising the number.
    EXPECT_EQ(rows, 27);
}

TEST_F(CharStateControlsTest, NullCharacterIsNotHandled) {
    for (StateCtlFn fn : {CharCtl_Jump, CharCtl_AnimMove, CharCtl_Combo, CharCtl_Block,
                          CharCtl_Swipe, CharCtl_TakeHit, CharCtl_Recoil, CharCtl_Roll,
                          CharCtl_Stunned, CharCtl_FlyToAIPos, CharCtl_DieTargeted})
        EXPECT_EQ(fn(nullptr, 0, nullptr, 1.0f, nullptr), 0);
    // Death sounds are counted across calls, so the count is taken first and must be the same
    // after landing a null character.
    const int32_t deaths = CharSfx_Record.deathSounds;
    DieTargeted_Land(nullptr);
    EXPECT_EQ(CharSfx_Record.deathSounds, deaths);
}

// ---- Seek helpers (frames of 0.25 s) ----

TEST_F(CharStateControlsTest, VecSeekMovesAtMostRateTimesFrameTime) {
    const struct {
        const char* what;
        QoVec target, current;
        float rate, dt;
        QoVec out, outXZ;
    } cases[] = {
        {"far: a step of 0.5", {0, 0, 10}, {0, 0, 0}, 2, 0.25f, {0, 0, 0.5f}, {0, 0, 0.5f}},
        {"diagonal", {3, 0, 4}, {0, 0, 0}, 4, 0.25f, {0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}},
        {"near: arrives", {0.1f, 0.2f, 0}, {0, 0, 0}, 2, 0.25f, {0.1f, 0.2f, 0}, {0.1f, 0.2f, 0}},
        {"the flat seek ignores height",
         {0, 10, 0.2f},
         {0, -3, 0},
         2,
         0.25f,
         {0, -2.50006f, 0.0076914f},
         {0, 10, 0.2f}},
        {"no frame time", {0, 5, 10}, {1, 2, 3}, 2, 0, {1, 2, 3}, {1, 5, 3}},
        {"at the target", {1, 2, 3}, {1, 2, 3}, 2, 0.25f, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFrameTime = c.dt;
        QoVec out;
        VecSeek(&out, &c.target, &c.current, c.rate);
        EXPECT_NEAR(out.x, c.out.x, kNear);
        EXPECT_NEAR(out.y, c.out.y, kNear);
        EXPECT_NEAR(out.z, c.out.z, kNear);
        // The flat seek takes the target's height at once and limits x and z alone. With target
        // (0, 10, 0.2) the flat distance of 0.2 is under 0.5, so it arrives, while VecSeek spends
        // nearly all of its 0.5 on the 13 units of height. Even without frame time the height
        // still changes, from 2 to 5.
        VecSeekXZ(&out, &c.target, &c.current, c.rate);
        EXPECT_NEAR(out.x, c.outXZ.x, kNear);
        EXPECT_EQ(out.y, c.outXZ.y);
        EXPECT_NEAR(out.z, c.outXZ.z, kNear);
    }
    // The output may be the current point.
    GameFrameTime = 0.25f;
    QoVec v = {0, 0, 0};
    const QoVec target = {0, 0, 10};
    // With output and current point the same, the function must not need the old point after it
    // has begun to write.
    VecSeek(&v, &target, &v, 2);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
}

TEST_F(CharStateControlsTest, AngleSeekDegTurnsTheShortWayByDegrees) {
    const struct {
        int target, current;
        float rate, dt;
        int out;
    } cases[] = {
        {0x4000, 0, 90, 0.5f, 0x2000},       // 45 degrees of 90
        {0xC000, 0, 90, 0.5f, 0xE000},       // the short way is negative
        {0x0100, 0xFF00, 90, 0.5f, 0x0100},  // across 0, near enough to arrive
        {0x4000, 0, 90, 0, 0},               // no frame time
        {0x4000, 0x3000, 1000, 1, 0x4000},   // arrives, no further
        {0x4000, 0, -90, 0.5f, 0},           // a negative rate does not turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        GameFrameTime = c.dt;
        // The step is rate x frame time in degrees: 90 x 0.5 = 45, or 0x2000. From 0 to 0xC000 the
        // short way is -0x4000, so the result is -0x2000, which wraps to 0xE000. From 0xFF00 to
        // 0x0100 is just 0x200, so it arrives across 0.
        EXPECT_EQ(AngleSeekDeg(c.target, c.current, c.rate), c.out);
    }
}

TEST_F(CharStateControlsTest, VelArriveXZSlowsAndStopsShortOfTheTarget) {
    const struct {
        const char* what;
        QoVec target;
        // At distance 2 with stop 1 and slow 2 the speed is scaled by (2 - 1) / 2, so 4 becomes 2.
        // At distance 1.5 with no slowing, 0.5 is left before the stop distance, and covering it
        // in 0.25 s takes a speed of 2.
        float stop, slow, speed, dt;
        QoVec out;
    } cases[] = {
        {"full speed", {0, 0, 10}, 1, 2, 4, 0.25f, {0, 0, 4}},
        {"within the slow distance", {0, 0, 2}, 1, 2, 4, 0.25f, {0, 0, 2}},
        {"never past the stop distance", {0, 0, 1.5f}, 1, 0, 4, 0.25f, {0, 0, 2}},
        {"inside the stop distance", {0, 0, 0.5f}, 1, 2, 4, 0.25f, {0, 0, 0}},
        {"a target above is not climbed to", {0, 30, 10}, 1, 2, 4, 0.25f, {0, 0, 4}},
        {"a target below is dropped to", {0, -10, 0}, 1, 2, 4, 0.25f, {0, -4, 0}},
        {"no frame time: the step itself", {0, 0, 10}, 1, 2, 4, 0, {0, 0, 0}},
        {"at the point with a negative stop", {0, 0, 0}, -1, 2, 4, 0.25f, {0, 0, 0}},
    };
    const QoVec from = {0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFrameTime = c.dt;
        // Filled with 9 so that a path through the function that does not write its output would
        // show, above all in the cases that expect zeros.
        QoVec out = {9, 9, 9};
        VelArriveXZ(&out, &c.target, &from, c.stop, c.slow, c.speed);
        EXPECT_NEAR(out.x, c.out.x, kNear);
        EXPECT_NEAR(out.y, c.out.y, kNear);
        EXPECT_NEAR(out.z, c.out.z, kNear);
    }
}

}  // namespace
