// Jumping and landing: starting a jump and what refuses it, chained and
// second jumps, the stuck guard, the landing contexts by kind, the lunge
// strike, the slam debris, lunges from the air with a held item, jumps out
// of "Whip" and off climb and magnet surfaces, the jump height, trampolines,
// fall landings, backflips and the anim choices.
#include "davade/qocore/qoseams.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/gizmos/GizUsables.h"
#include "game/levels/surfacetypes.h"

#include <gtest/gtest.h>

namespace charleap_test {
namespace {

// Adds nothing to the fixture. The test library builds a new fixture object for each test, so
// changes to ch, data and pad end with the test, and just the loops inside a test have to put them
// back.
class CharLeapTest : public CharLeapFixture {};

TEST_F(CharLeapTest, APressOnTheGroundStartsAPlainJump) {
    Give({kJump, kLand});
    ch.pos = {1.0f, 0.5f, 2.0f};
    Frame(true, true);
    ASSERT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_EQ(ch.ctx.ctxKind, kJumpKindPlain);
    EXPECT_EQ(ch.ctx.ctxAnim, kJump);
    EXPECT_EQ(ch.ctx.jumpCount, 1);
    // The height of the feet at take-off. Later height sums start from it, so it must be 0.5 here
    // and not 0.
    EXPECT_FLOAT_EQ(ch.ctx.jumpBase, 0.5f);
    EXPECT_FLOAT_EQ(ch.vel.y, kJumpSpeed);
    EXPECT_EQ(ch.onGround, 0);
    // Remembers that the button is down, so that holding it is not taken for a new press.
    EXPECT_TRUE(ch.stateFlags1 & kState1JumpHeld);
    EXPECT_EQ(CharSfx_Record.moves, 1);
    EXPECT_EQ(CharSfx_Record.moveKind, 0);
}

TEST_F(CharLeapTest, NoJumpStartsWhenSomethingForbidsIt) {
    Give({kJump});
    // Each case spoils one condition of a jump that would otherwise start: prepare may change the
    // character, its type data, the jump flags or the press.
    const struct {
        const char* what;
        void (*prepare)(GameObject&, CharTypeData&, uint32_t&, bool&);
    } cases[] = {
        {"jump flag 0x80", [](GameObject&, CharTypeData&, uint32_t& f, bool&) { f |= 0x80; }},
        {"a \"no_jump\" type",
         [](GameObject&, CharTypeData& d, uint32_t&, bool&) { d.flagWords[0] |= 1u << 13; }},
        {"the script hold",
         [](GameObject& c, CharTypeData&, uint32_t&, bool&) { c.scriptHold = 1; }},
        {"the no-jump timer",
         [](GameObject& c, CharTypeData&, uint32_t&, bool&) { c.noJumpTimer = 0.5f; }},
        {"no press", [](GameObject&, CharTypeData&, uint32_t&, bool& p) { p = false; }},
        {"in the air without grace time",
         [](GameObject& c, CharTypeData&, uint32_t&, bool&) { c.onGround = 0; }},
        {"a context that does not allow jumping",
         [](GameObject& c, CharTypeData&, uint32_t&, bool&) {
             c.ctx.contextId = int16_t(CharContextId_BigJump);
         }},
        {"carried", [](GameObject& c, CharTypeData&, uint32_t&, bool&) { c.ridingMode = 1; }},
    };
    for (const auto& c : cases) {
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.vel = {};
        // Some cases write into the type data, which all the cases share, so it is copied here and
        // put back at the end of the round.
        CharTypeData saved = data;
        uint32_t flags = kJumpFlagSecondJump;
        bool press = true;
        c.prepare(ch, data, flags, press);
        Frame(press, press, flags);
        EXPECT_FALSE(InCtx(CharContextId_Jump)) << c.what;
        // A refused jump must leave the speed alone too, not just the context.
        EXPECT_EQ(ch.vel.y, 0.0f) << c.what;
        data = saved;
        // These three are not covered by the reset at the top of the loop, so a value left here
        // would make the later cases pass for the wrong reason.
        ch.scriptHold = 0;
        ch.noJumpTimer = 0.0f;
        ch.ridingMode = 0;
    }
}

TEST_F(CharLeapTest, TheJumpVetoHookRefusesAndGraceTimeAllowsAJumpFromTheAir) {
    Give({kJump});
    // The hook table is global, so the veto is taken out again before the second half can show a
    // jump.
    Char_JumpHooks.jumpVeto = [](GameObject*) { return true; };
    Frame(true, true);
    EXPECT_FALSE(InCtx(CharContextId_Jump));
    Char_JumpHooks.jumpVeto = nullptr;
    ch.onGround = 0;
    // 0.1 s is three frames, so the grace time is still running when the press comes.
    ch.jumpGraceTime = 0.1f;
    Frame(true, true);
    EXPECT_TRUE(InCtx(CharContextId_Jump));
}

TEST_F(CharLeapTest, PressingAgainSoonAfterAPlainLandingChainsASecondJump) {
    Give({kJump, kLand, kJump2});
    // The same two presses with and without the flag that keeps the count: with it the second jump
    // is number 2 with its own anim and speed, without it the count goes back to 1.
    for (const uint32_t flags :
         {uint32_t(kJumpFlagKeepCount | kJumpFlagSecondJump), uint32_t(kJumpFlagSecondJump)}) {
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.chainTime = 0.0f;
        ch.onGround = 1;
        Frame(true, true, flags);
        Fly(60, flags);  // up and back down: a short fall lands in "LandJump"
        ASSERT_TRUE(InCtx(CharContextId_LandJump)) << flags;
        // A plain short landing opens a chain time of 0.2 s, six frames, and the press in the very
        // next frame falls well inside it.
        EXPECT_FLOAT_EQ(ch.chainTime, 0.2f);
        Frame(true, true, flags);
        ASSERT_TRUE(InCtx(CharContextId_Jump)) << flags;
        if (flags & kJumpFlagKeepCount) {
            EXPECT_EQ(ch.ctx.jumpCount, 2);
            EXPECT_EQ(ch.ctx.ctxAnim, kJump2);
            EXPECT_FLOAT_EQ(ch.vel.y, kJump2Speed);
            EXPECT_EQ(CharSfx_Record.moveKind, 1);
        } else {
            EXPECT_EQ(ch.ctx.jumpCount, 1);
            EXPECT_EQ(ch.ctx.ctxAnim, kJump);
            EXPECT_FLOAT_EQ(ch.vel.y, kJumpSpeed);
        }
    }
}

TEST_F(CharLeapTest, AChainAfterTheChainTimeRanOutStartsAFirstJumpAgain) {
    Give({kJump, kLand, kJump2});
    const uint32_t flags = kJumpFlagKeepCount | kJumpFlagSecondJump;
    Frame(true, true, flags);
    Fly(60, flags);
    ASSERT_TRUE(InCtx(CharContextId_LandJump));
    // The character is still in "LandJump" and the flag to keep the count is set, so the chain
    // time alone decides that the count starts again.
    ch.chainTime = 0.0f;
    Frame(true, true, flags);
    EXPECT_EQ(ch.ctx.jumpCount, 1);
    EXPECT_FLOAT_EQ(ch.vel.y, kJumpSpeed);
}

TEST_F(CharLeapTest, AJumpThatStaysUpForMoreThanTwoSecondsEnds) {
    Give({kJump});
    Frame(true, true);
    ch.pos.y = 1.0f;
    ch.onGround = 0;
    // Held up (not descending) for 2.0 s: still in "Jump".
    for (int32_t i = 0; i < 59; ++i) {
        // Equal positions mean no movement downwards, which is what the guard takes for stuck.
        ch.prevPos = ch.pos;
        Frame(false, false);
    }
    ASSERT_TRUE(InCtx(CharContextId_Jump));
    ch.prevPos = ch.pos;
    Frame(false, false);
    // The second extra frame makes sure that the sum of frame times has passed 2.0 s in spite of
    // rounding.
    ch.prevPos = ch.pos;
    Frame(false, false);
    EXPECT_FALSE(InCtx(CharContextId_Jump));
    // The guard leaves a fall time of 0.2 s behind and no chain time, so a press right after it
    // cannot count as a chained jump.
    EXPECT_FLOAT_EQ(ch.fallTime, 0.2f);
    EXPECT_EQ(ch.chainTime, 0.0f);
    // Descending keeps it in "Jump".
    ch.onGround = 1;
    Frame(true, true);
    ch.onGround = 0;
    // 70 frames are more than 2.3 s, beyond the guard's limit. prevPos is taken before the step
    // down, so each frame sees a descent of 0.01.
    for (int32_t i = 0; i < 70; ++i) {
        ch.prevPos = ch.pos;
        ch.pos.y -= 0.01f;
        Frame(false, false);
    }
    EXPECT_TRUE(InCtx(CharContextId_Jump));
}

TEST_F(CharLeapTest, ASecondJumpInTheAirNeedsASlowFall) {
    Give({kJump, kJump2});
    data.abilities |= 1u << 22;  // "high_jump"
    // A slow fall of -1.0 still allows the second jump and -2.0 does not, so the limit lies
    // between the two.
    const struct {
        float vy;
        bool builder;
        bool second;
    } cases[] = {{2.0f, false, true}, {-1.0f, false, true}, {-2.0f, false, false}};
    for (const auto& c : cases) {
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.pos = {};
        Frame(true, true);
        ch.onGround = 0;
        // A frame with the button up. Without it the press that follows would be the first one
        // still held.
        Frame(false, false);
        ch.vel.y = c.vy;
        Frame(true, true);
        EXPECT_EQ(ch.ctx.jumpCount == 2, c.second) << c.vy;
        // The bit has to agree with the count: a refused press must not leave it set.
        EXPECT_EQ((ch.ctx.ctxBits & kJumpBitDoubleJumped) != 0, c.second) << c.vy;
    }
}

TEST_F(CharLeapTest, ARisingSecondJumpAimsForTheSecondJumpHeight) {
    Give({kJump, kJump2});
    data.abilities |= 1u << 22;  // "high_jump"
    Frame(true, true);
    ch.onGround = 0;
    ch.pos.y = 0.6f;
    ch.vel.y = 1.0f;
    Frame(false, false);
    Frame(true, true);
    ASSERT_EQ(ch.ctx.jumpCount, 2);
    EXPECT_EQ(ch.ctx.ctxAnim, kJump2);
    // The target is 1.6 above the take-off height, which is 0 here, and the feet are already at
    // 0.6. That leaves 1.0 to rise, and with a gravity of -20 the speed is sqrt(2 x 20 x 1.0),
    // about 6.32.
    EXPECT_NEAR(ch.vel.y, std::sqrt(-2.0f * kGravity * (1.6f - 0.6f)), 1e-4f);
    EXPECT_TRUE(ch.ctx.ctxBits & kJumpBitLateHook);
}

TEST_F(CharLeapTest, LandingPicksTheContextOfTheJumpKind) {
    Give({kJump, kLand, kLand2, kFlipLand, kComboLand, kRollLand, kSlamLand, kFallLand});
    // One landing per row. The context is held by address, so that null can stand for a landing
    // that goes straight back to no context.
    const struct {
        const char* what;
        int8_t kind;
        uint8_t count;
        float fallTime;
        bool stick;
        int32_t* context;  // null: no context
        int16_t anim;
        float chain;
    } cases[] = {
        {"plain, short fall", kJumpKindPlain, 1, 0.0f, false, &CharContextId_LandJump, kLand, 0.2f},
        {"plain, long fall", kJumpKindPlain, 1, 0.5f, false, &CharContextId_LandJump, kFallLand,
         0.0f},
        {"plain, stick pushed", kJumpKindPlain, 1, 0.0f, true, nullptr, -1, 0.2f},
        {"double, short fall", kJumpKindPlain, 2, 0.0f, false, &CharContextId_LandJump2, kLand2,
         0.0f},
        {"double, stick pushed", kJumpKindPlain, 2, 0.0f, true, nullptr, -1, 0.0f},
        {"forced 6", kJumpKindForced6, 1, 0.0f, false, &CharContextId_LandJump, kLand, 0.2f},
        {"flip", kJumpKindFlip, 1, 0.0f, false, &CharContextId_LandFlip, kFlipLand, 0.0f},
        {"flip, stick pushed", kJumpKindFlip, 1, 0.0f, true, nullptr, -1, 0.0f},
        {"combo", kJumpKindCombo, 1, 0.0f, false, &CharContextId_LandComboJump, kComboLand, 0.0f},
        {"combat roll", kJumpKindCombatRoll, 1, 0.0f, false, &CharContextId_LandCombatRoll,
         kRollLand, 0.0f},
        {"slam", kJumpKindSlam, 1, 0.0f, false, &CharContextId_LandSlam, kSlamLand, 0.0f},
        {"hover", kJumpKindHover, 1, 0.0f, false, nullptr, -1, 0.2f},
    };
    for (const auto& c : cases) {
        ch.ctx = {};
        // The jump is written into the context by hand, so each kind can be tested without the way
        // it starts.
        ch.ctx.contextId = int16_t(CharContextId_Jump);
        ch.ctx.ctxKind = c.kind;
        ch.ctx.jumpCount = c.count;
        // The time in the air so far. It has to be over a tenth of a second, or the landing would
        // wait.
        ch.ctx.ctxTimer = 0.5f;
        ch.fallTime = c.fallTime;
        // A value no landing gives, so a chain time of 0 in the table shows that the landing wrote
        // it.
        ch.chainTime = -1.0f;
        ch.onGround = 1;
        ch.heading = 0x1000;
        pad.stickMag = c.stick ? 1.0f : 0.0f;
        Frame(false, false);
        if (c.context) {
            EXPECT_TRUE(InCtx(*c.context)) << c.what;
            EXPECT_EQ(ch.ctx.ctxAnim, c.anim) << c.what;
            EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, kAnimLength) << c.what;
        } else {
            EXPECT_EQ(ch.ctx.contextId, -1) << c.what;
        }
        // The chain time is compared for all rows but the plain jump with a fall of 0.2 s or more.
        if (c.kind != kJumpKindPlain || c.fallTime < 0.2f) {
            EXPECT_FLOAT_EQ(ch.chainTime, c.chain) << c.what;
        }
        if (c.kind == kJumpKindCombo) {
            // Half a turn is 0x8000, so 0x1000 becomes 0x9000.
            EXPECT_EQ(ch.heading, 0x9000) << "a combo landing turns around";
        }
    }
}

TEST_F(CharLeapTest, ALandingWaitsForATenthOfASecondInTheAir) {
    Give({kJump, kLand});
    Frame(true, true);
    // The ground contact is still on in the frame after the start. If it counted at once, a jump
    // would end before it left the ground.
    ch.onGround = 1;  // still touching as it takes off
    Frame(false, false);
    EXPECT_TRUE(InCtx(CharContextId_Jump));
    for (int32_t i = 0; i < 3; ++i)
        Frame(false, false);
    // Three more frames take the time in the air past 0.1 s, and the same contact now lands the
    // jump, with a single landing sound.
    EXPECT_TRUE(InCtx(CharContextId_LandJump));
    EXPECT_EQ(CharSfx_Record.landSounds, 1);
}

TEST_F(CharLeapTest, ALungeLandingStrikesExactlyOnce) {
    Give({kJump, kLunge, kLungeLand});
    UsableItem held = {};
    ch.heldItem = &held;
    // A strike frame of 0 strikes on touching the ground, 4 strikes while the landing anim plays.
    // Both must come to one strike in total.
    for (const uint8_t strikeFrame : {0, 4}) {
        CharLeapSeamsResetForTests();
        GripSeamsResetForTests();
        SetStrikeFrame(kLungeLand, strikeFrame);
        ch.ctx = {};
        ch.ctx.contextId = -1;
        // If the start of the lunge kept this bit, the new lunge would count as having struck
        // already and no mark would be recorded.
        ch.ctx.ctxBits = kJumpBitLungeStruck;  // left over from an earlier lunge
        ch.onGround = 0;
        Char_StartLunge(&ch, 2.0f, 0.0f);
        ASSERT_TRUE(InCtx(CharContextId_Jump));
        ASSERT_EQ(ch.ctx.ctxKind, kJumpKindLunge);
        EXPECT_TRUE(ch.ctx.ctxBits & kJumpBitForcedAttack);
        ch.ctx.ctxTimer = 0.5f;
        ch.onGround = 1;
        Frame(false, false);
        ASSERT_TRUE(InCtx(CharContextId_LandLunge));
        EXPECT_EQ(Grip_Record.marks, strikeFrame == 0 ? 1 : 0);
        EXPECT_EQ(CharSfx_Record.landKind, 1);
        // The landing anim plays through its strike frame and to its end.
        CharAnimPlayer_SetAnim(&ch.anim, kLungeLand);
        for (int32_t i = 0; i < 12; ++i) {
            ch.anim.frame = float(i + 1);
            Frame(false, false);
        }
        EXPECT_FALSE(InCtx(CharContextId_LandLunge));
        // Still one after the landing has ended, so the strike at its end must not repeat the
        // earlier one.
        EXPECT_EQ(Grip_Record.marks, 1) << int(strikeFrame);
    }
}

TEST_F(CharLeapTest, AnUnstruckLungeStrikesWhenItsLandingEnds) {
    Give({kJump, kLunge, kLungeLand});
    UsableItem held = {};
    ch.heldItem = &held;
    // The anim never gets to this frame, so the strike can come just from the end of the landing.
    SetStrikeFrame(kLungeLand, 50);  // past the anim's end
    Char_StartLunge(&ch, 2.0f, 0.0f);
    ch.ctx.ctxTimer = 0.5f;
    Frame(false, false);
    ASSERT_TRUE(InCtx(CharContextId_LandLunge));
    for (int32_t i = 0; i < 12; ++i)
        Frame(false, false);
    EXPECT_EQ(Grip_Record.marks, 1);
}

TEST_F(CharLeapTest, ALungeWithNothingInHandUsesNoItemWhenItLands) {
    Give({kJump, kLunge, kLungeLand});
    SetStrikeFrame(kLungeLand, 0);
    Char_StartLunge(&ch, 2.0f, 0.0f);
    ch.ctx.ctxTimer = 0.5f;
    Frame(false, false);
    ASSERT_TRUE(InCtx(CharContextId_LandLunge));
    for (int32_t i = 0; i < 12; ++i)
        Frame(false, false);
    // Even with the strike due at once, an empty hand means that no item is used.
    EXPECT_EQ(Grip_Record.marks, 0);  // no failed use, no rumble or sound
    EXPECT_EQ(Grip_Record.actions, 0);
}

TEST_F(CharLeapTest, ALungeWithoutItsLandingAnimEndsWithTheLungeContact) {
    Give({kJump, kLunge});
    Char_StartLunge(&ch, 2.0f, 0.0f);
    ch.ctx.ctxTimer = 0.5f;
    Frame(false, false);
    EXPECT_EQ(ch.ctx.contextId, -1);
    // With no landing anim there is no landing context to strike from, so the contact is made in
    // the landing frame itself, with a reach of 0.3.
    EXPECT_EQ(CharLeapSeams_Record.lungeContacts, 1);
    EXPECT_FLOAT_EQ(CharLeapSeams_Record.lungeReach, 0.3f);
}

TEST_F(CharLeapTest, AFlipLandingWithTheStickPushedLeavesAtOnce) {
    Give({kJump, kFlip, kFlipLand});
    ch.ctx.contextId = int16_t(CharContextId_Jump);
    ch.ctx.ctxKind = kJumpKindFlip;
    ch.ctx.ctxTimer = 0.5f;
    pad.stickMag = 1.0f;
    Frame(false, false);
    EXPECT_EQ(ch.ctx.contextId, -1);
    // The flip's landing anim must not be chosen either, or it would show for a moment although
    // the landing is skipped.
    EXPECT_NE(ch.ctx.ctxAnim, kFlipLand);
}

TEST_F(CharLeapTest, TheStickEndsAPlainLandingButNotASlamLanding) {
    Give({kJump, kLand, kSlam, kSlamLand});
    // The landing is entered by hand with time left, so that the stick and not the timer ends it.
    ch.ctx.contextId = int16_t(CharContextId_LandJump);
    ch.ctx.ctxTimer = 0.3f;
    pad.stickMag = 1.0f;
    Frame(false, false);
    EXPECT_EQ(ch.ctx.contextId, -1);
    ch.ctx = {};
    ch.ctx.contextId = int16_t(CharContextId_LandSlam);
    ch.ctx.ctxTimer = 0.3f;
    Frame(false, false);
    // Debris comes at about 25 pieces a second, which is 0.83 of a piece per frame at 30 frames a
    // second. The second frame brings the sum to 1.67 and so the first whole piece.
    Frame(false, false);
    EXPECT_TRUE(InCtx(CharContextId_LandSlam));
    EXPECT_GT(SlamDebris_Record.pieces, 0);
}

TEST_F(CharLeapTest, AJumpPressInALandingJumpsAgain) {
    Give({kJump, kLand});
    ch.ctx.contextId = int16_t(CharContextId_LandJump);
    // Time is left in the landing, so the press itself breaks it off.
    ch.ctx.ctxTimer = 0.3f;
    Frame(true, true);
    EXPECT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_FLOAT_EQ(ch.vel.y, kJumpSpeed);
}

TEST_F(CharLeapTest, TheJumpHeightGivesTheSpeedThatReachesIt) {
    // The speed is sqrt(-2 x gravity x rise), where the rise is base + height - feet. Without
    // force a greater upward speed is kept; with it the speed is set in any case, to 0 when the
    // feet are already above the apex.
    const struct {
        float feet, base, height, vy;
        int32_t force;
        float wantVy;
    } cases[] = {
        {0.0f, 0.0f, 2.5f, 0.0f, 0, 10.0f},   // sqrt(-2 x -20 x 2.5)
        {0.0f, 0.0f, 2.5f, 12.0f, 0, 12.0f},  // faster already: kept
        {0.0f, 0.0f, 2.5f, 12.0f, 1, 10.0f},  // forced
        {1.0f, 0.0f, 3.5f, 0.0f, 0, 10.0f},   // 2.5 left to rise
        {3.0f, 0.0f, 2.5f, 5.0f, 0, 5.0f},    // above the apex: kept
        {3.0f, 0.0f, 2.5f, 5.0f, 1, 0.0f},    // above the apex, forced: stopped
    };
    for (const auto& c : cases) {
        ch.pos.y = c.feet;
        ch.vel.y = c.vy;
        // The result is the height of the apex, base + height, whether or not the speed was
        // changed.
        EXPECT_FLOAT_EQ(Char_SetJumpHeight(&ch, c.height, c.force, &c.base), c.base + c.height);
        EXPECT_NEAR(ch.vel.y, c.wantVy, 1e-4f) << c.feet << " " << c.vy << " " << c.force;
    }
    // Without a base the jump's base counts; a gravity that is not negative
    // gives no speed.
    ch.ctx.jumpBase = 1.0f;
    ch.pos.y = 1.0f;
    // Falling at -3 the speed is below the 10 that is needed, so it is replaced even without
    // force.
    ch.vel.y = -3.0f;
    EXPECT_FLOAT_EQ(Char_SetJumpHeight(&ch, 2.5f, 0, nullptr), 3.5f);
    EXPECT_NEAR(ch.vel.y, 10.0f, 1e-4f);
    data.gravity = 0.0f;
    // A gravity of 0 would make the root meaningless. Force still sets the speed, to 0, and the
    // apex is returned as before.
    EXPECT_FLOAT_EQ(Char_SetJumpHeight(&ch, 2.5f, 1, nullptr), 3.5f);
    EXPECT_EQ(ch.vel.y, 0.0f);
}

TEST_F(CharLeapTest, ATrampolineBouncesLowWithoutJumpAndHighWithIt) {
    Give({kJump});
    const int32_t trampoline = Surfaces_FindSurface("trampoline");
    // The lookup gives a negative number when there is no such surface, which would turn into a
    // wrong type in the cast below.
    ASSERT_GE(trampoline, 0);
    for (const bool held : {false, true}) {
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.surfaceType = uint8_t(trampoline);
        ch.pos = {0.0f, 0.0f, 0.0f};
        pad.held = held ? uint32_t(kPadInputJump) : 0u;
        ASSERT_EQ(Char_TrampolineBounce(&ch), 1);
        ASSERT_TRUE(InCtx(CharContextId_Jump));
        EXPECT_TRUE(ch.ctx.ctxBits & kJumpBitTrampoline);
        const float height = held ? 1.0f : 0.3f;
        // With a gravity of -20 the heights 0.3 and 1.0 need speeds of about 3.46 and 6.32.
        EXPECT_NEAR(ch.vel.y, std::sqrt(-2.0f * kGravity * height), 1e-4f) << held;
        EXPECT_EQ(Sfx_PlayRecord.sound, held ? 159 : 158);
        if (held) {
            EXPECT_FLOAT_EQ(ch.trampolineApex, 1.0f);
        }
    }
    // No second jump from a trampoline bounce.
    data.abilities |= 1u << 22;
    ch.surfaceType = 0;
    ch.onGround = 0;
    // Together with the ability set above, this slow rise would let an ordinary jump have its
    // second. The trampoline bit of the bounce is what keeps the count at 1.
    ch.vel.y = 1.0f;
    Frame(true, true);
    EXPECT_EQ(ch.ctx.jumpCount, 1);
    // Off the trampoline nothing bounces.
    ch.onGround = 1;
    EXPECT_EQ(Char_TrampolineBounce(&ch), 0);
}

TEST_F(CharLeapTest, AFallLandingChoosesItsAnimBySuitAndModel) {
    Give({kLand, kFallLand, kBombFallLand});
    CharSuitRecord suit = {kSuitBombFallLand};
    const struct {
        void* custom;
        int32_t given;
        int16_t anim;
    } cases[] = {{nullptr, -1, kFallLand}, {&suit, -1, kBombFallLand}, {&suit, kLand, kLand}};
    for (const auto& c : cases) {
        ch.ctx = {};
        ch.custom = c.custom;
        // The landing uses up the fall time, so a second landing does not count the same fall
        // again.
        ch.fallTime = 1.0f;
        ASSERT_EQ(Char_StartFallLand(&ch, c.given), 1);
        EXPECT_TRUE(InCtx(CharContextId_LandJump));
        EXPECT_EQ(ch.ctx.ctxAnim, c.anim);
        EXPECT_EQ(ch.fallTime, 0.0f);
    }
}

TEST_F(CharLeapTest, AFallLandingWithoutAnyLandingAnimIsRefused) {
    // The flag must be cleared even though the landing is refused, so that it does not stay on for
    // a later one.
    ch.stateFlags2 = kState2FallLandCopy;
    EXPECT_EQ(Char_StartFallLand(&ch, -1), 0);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.stateFlags2 & kState2FallLandCopy, 0u);
}

TEST_F(CharLeapTest, AFallEntersJumpWithoutASecondJump) {
    Give({kFall});
    // Any character will do; the fall just has to forget it.
    ch.jumpedOff = &ch;
    ch.ctx.ctxBits = 0x1000 | 0x4000 | 0x10000 | 0x80000 | 0x1;
    Char_StartFall(&ch);
    ASSERT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_EQ(ch.ctx.ctxAnim, kFall);
    // The count starts at 2, as if the second jump had been used, which is what rules one out
    // during the fall.
    EXPECT_EQ(ch.ctx.jumpCount, 2);
    // The bits went in as 0x95001. The fall clears 0x1000, 0x4000, 0x10000 and 0x80000, keeps 0x1
    // and adds 0x40000 and 0x8000, which makes 0x48001.
    EXPECT_EQ(ch.ctx.ctxBits, 0x48001u);
    EXPECT_EQ(ch.jumpedOff, nullptr);
}

TEST_F(CharLeapTest, ASlamStartsWithItsSpeedAndLandsInLandSlam) {
    Give({kSlam, kSlamLand});
    ch.onGround = 0;
    GameCam_Main.judderAmplitude = 0.0f;
    ASSERT_EQ(Char_StartSlam(&ch, -3.0f), 1);
    EXPECT_EQ(ch.ctx.ctxKind, kJumpKindSlam);
    EXPECT_EQ(ch.ctx.ctxBits & 0x50000u, 0x50000u);
    // The speed is taken as given, with no height worked out for it.
    EXPECT_FLOAT_EQ(ch.vel.y, -3.0f);
    EXPECT_EQ(CharSfx_Record.moveKind, 4);
    ch.ctx.ctxTimer = 0.5f;
    ch.onGround = 1;
    Frame(false, false);
    EXPECT_TRUE(InCtx(CharContextId_LandSlam));
    // The landing shakes the camera. The amplitude was set to 0 before the start, so 0.5 can come
    // just from the slam.
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.5f);
    EXPECT_EQ(GameCam_Main.judderPhase, 0);
    EXPECT_EQ(CharSfx_Record.landKind, 2);
}

TEST_F(CharLeapTest, ASlamLandingThrowsDebrisAndBurstsEachAtItsOwnRate) {
    Give({kSlam, kSlamLand});
    // Finer frames than in the other tests, so that a frame is worth a fraction of a piece: 25 /
    // 60 = 0.42 of the debris and 20 / 60 = 0.33 of the bursts.
    GameFrameTime = 1.0f / 60.0f;
    ch.onGround = 0;
    ASSERT_EQ(Char_StartSlam(&ch, -3.0f), 1);
    ch.ctx.ctxTimer = 0.5f;
    ch.debrisCarry = ch.burstCarry = 0.9f;  // left over from an earlier slam
    ch.onGround = 1;
    Frame(false, false);
    ASSERT_TRUE(InCtx(CharContextId_LandSlam));
    // The carries hold the unfinished fractions. Left at 0.9 they would give the new slam a piece
    // almost at once.
    EXPECT_EQ(ch.debrisCarry, 0.0f);
    EXPECT_EQ(ch.burstCarry, 0.0f);
    // Longer than the 10 s simulated, so the landing lasts through the whole count.
    ch.ctx.ctxTimer = 11.0f;
    for (int32_t i = 0; i < 600; ++i)  // 10 s
        Frame(false, false);
    ASSERT_TRUE(InCtx(CharContextId_LandSlam));
    // 25 a second for 10 s. The tolerance of one is for the fraction still in the carry. If
    // fractions were dropped in each frame, no piece would ever appear.
    EXPECT_NEAR(SlamDebris_Record.pieces, 250, 1);
    EXPECT_NEAR(SlamDebris_Record.burstPieces, 200, 1);
    // As many calls as pieces, so the bursts come one at a time.
    EXPECT_NEAR(SlamDebris_Record.burstCalls, 200, 1);
}

TEST_F(CharLeapTest, ABackflipPlaysItsAnimAndEnds) {
    // Refused while the model has no backflip anim, and accepted once it has.
    EXPECT_EQ(Char_StartBackFlip(&ch), 0);
    Give({kBackFlip});
    ASSERT_EQ(Char_StartBackFlip(&ch), 1);
    EXPECT_TRUE(InCtx(CharContextId_BackFlip));
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, kAnimLength);
    ch.vel = {1.0f, 0.0f, 1.0f};
    // Ten updates are enough to outlast kAnimLength. The end of the flip also takes away the
    // sideways speed given above.
    for (int32_t i = 0; i < 10; ++i)
        Char_UpdateBackFlip(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.vel.x, 0.0f);
    EXPECT_EQ(ch.vel.z, 0.0f);
}

TEST_F(CharLeapTest, TheDoubleAnimsFallBackInTurn) {
    // With none of the anims in the model the answers are still the plain jump and landing and not
    // "none", so a caller gets an id that the model may lack.
    EXPECT_EQ(Char_GetDoubleJumpAnim(&ch), kJump);
    EXPECT_EQ(Char_GetDoubleLandAnim(&ch), kLand);
    Give({kJump2, kLand2});
    EXPECT_EQ(Char_GetDoubleJumpAnim(&ch), kJump2);
    EXPECT_EQ(Char_GetDoubleLandAnim(&ch), kLand2);
    Give({kComboJump, kComboLand});
    EXPECT_EQ(Char_GetDoubleJumpAnim(&ch), kComboJump);
    EXPECT_EQ(Char_GetDoubleLandAnim(&ch), kComboLand);
}

TEST_F(CharLeapTest, FootPointsStandOnTheGround) {
    ch.pos = {1.0f, 0.7f, 2.0f};
    // Lower than the character's own height of 0.7, so the check tells the two apart: x and z come
    // from the position and y from the ground.
    ch.groundY = 0.5f;
    QoVec a, b;
    Char_GetFootPoints(&ch, &a, &b);
    EXPECT_FLOAT_EQ(a.x, 1.0f);
    EXPECT_FLOAT_EQ(a.y, 0.5f);
    EXPECT_FLOAT_EQ(b.z, 2.0f);
    Char_GetFootPoints(&ch, &a, nullptr);  // without a second point
    Char_GetFootPoints(nullptr, &a, &b);   // nothing for no character
}

TEST_F(CharLeapTest, TheFallAnimPlaysInRowsThatAllowIt) {
    EXPECT_EQ(Char_CanPlayFallAnim(&ch), 0);  // no "fall" in the model
    Give({kFall});
    const int32_t row = CharContextId_Jump;
    // Two things are needed, the anim in the model and bit 0x8 in the context's row. The row
    // belongs to a table outside the fixture, so the bit is taken off again further down.
    CharContext_Row(row)->ctxFlags |= 0x8;
    ch.ctx.contextId = int16_t(row);
    EXPECT_EQ(Char_CanPlayFallAnim(&ch), 1);
    CharContext_Row(row)->ctxFlags &= ~0x8u;
    EXPECT_EQ(Char_CanPlayFallAnim(&ch), 0);
}

TEST_F(CharLeapTest, TheGameHooksAnswerAsTheGameWants) {
    CharJumpHooks_InstallGame();
    EXPECT_EQ(Char_JumpHooks.jumpVeto, nullptr);
    EXPECT_FALSE(Char_JumpHooks.canGlide(&ch));
    // Gliding is allowed by either of two sources, the type's flag or the suit. The flag word is
    // cleared before the suit is tried, so that each is tested alone.
    data.flagWords[0] |= 1u << 18;  // "glide_anytime"
    EXPECT_TRUE(Char_JumpHooks.canGlide(&ch));
    data.flagWords[0] = 0;
    CharSuitRecord suit = {kSuitGlider | kSuitBackpack};
    ch.custom = &suit;
    EXPECT_TRUE(Char_JumpHooks.canGlide(&ch));
    EXPECT_TRUE(Char_JumpHooks.backpack(&ch));
    Char_DefaultSlamDebris = 9;
    // 0 means that no debris was named, so the default is used; any other number, as the 4 below,
    // is passed through.
    EXPECT_EQ(Char_JumpHooks.slamDebris(&ch, 0), 9);
    EXPECT_EQ(Char_JumpHooks.slamDebris(&ch, 4), 4);
    EXPECT_EQ(Char_JumpHooks.bigJumpAnim, &Char_GetDoubleJumpAnim);
    EXPECT_EQ(Char_JumpHooks.bigJumpLandAnim, &Char_GetDoubleLandAnim);
}

}  // namespace
}  // namespace charleap_test

namespace charleap_test {
namespace {

// Shares just the fixture with the tests above: no test here relies on one there having run.
class CharLeapMoreTest : public CharLeapFixture {};

TEST_F(CharLeapMoreTest, ACombatRollLandsAndFollowsUpAsAsked) {
    Give({kJump, kRollJump, kRollLand, kRollFire});
    data.abilities |= 1u << 30;  // "combat_roll"
    const struct {
        bool fire;
        bool jumpAgain;
        // Recorded when the roll lands and carried out when the landing ends: 0 is nothing, 1 a
        // new jump, 2 a shot.
        int8_t followUp;
    } cases[] = {{false, false, 0}, {true, false, 2}, {false, true, 1}};
    for (const auto& c : cases) {
        // The bolts are counted per case, so the record starts from zero in each.
        SlamDebrisSeamsResetForTests();
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        Frame(true, true);
        ch.onGround = 0;
        ch.vel.y = 1.0f;
        Frame(false, false);
        Frame(true, true);  // the second jump of a combat-roll type is the roll
        ASSERT_EQ(ch.ctx.ctxKind, kJumpKindCombatRoll);
        EXPECT_EQ(ch.ctx.ctxAnim, kRollJump);
        EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, kAnimLength);
        ch.onGround = 1;
        ch.ctx.ctxTimer = 0.5f;
        // The press that started the roll still counts as held. Clearing the bit makes the next
        // press a new one without a frame in between, in which the roll might already land.
        if (c.jumpAgain)
            ch.stateFlags1 &= ~kState1JumpHeld;
        pad.pressed = c.jumpAgain ? uint32_t(kPadInputJump) : 0u;
        // Called directly instead of through Frame so that the fire press can be handed in with
        // the landing.
        Char_UpdateJump(&ch, pad.pressed, pad.pressed, kJumpFlagSecondJump, c.fire, 0, 0);
        ASSERT_TRUE(InCtx(CharContextId_LandCombatRoll));
        EXPECT_EQ(ch.ctx.ctxStage, 0);
        EXPECT_EQ(ch.ctx.rollFollowUp, c.followUp);
        EXPECT_EQ(CharSfx_Record.landKind, 4);
        // Stops as soon as the context changes, because a follow-up jump run for the rest of the
        // 12 frames could be over before it is checked.
        for (int32_t i = 0; i < 12 && InCtx(CharContextId_LandCombatRoll); ++i)
            Frame(false, false);
        if (c.followUp == 1) {
            EXPECT_TRUE(InCtx(CharContextId_Jump));
        } else {
            EXPECT_EQ(ch.ctx.contextId, -1);
        }
        EXPECT_EQ(SlamDebris_Record.boltCalls, c.followUp == 2 ? 1 : 0);
    }
}

TEST_F(CharLeapMoreTest, AHoverJumpTimesItsHoverAndLandsPlainly) {
    Give({kJump});
    data.hoverTime = 2.0f;
    const uint32_t flags = kJumpFlagHover;
    Frame(true, true, flags);
    ASSERT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_EQ(ch.ctx.ctxKind, kJumpKindHover);
    EXPECT_EQ(ch.hoverState, 1);
    EXPECT_FLOAT_EQ(ch.hoverTime, 2.0f);
    ch.hoverState = 2;  // the control routine hovers it
    // 61 frames are just over the 2.0 s of hover time, so the state moves on from 2 to 3, the end
    // of the hover.
    for (int32_t i = 0; i < 61; ++i)
        Frame(false, false, flags);
    EXPECT_EQ(ch.hoverState, 3);
    ch.onGround = 1;
    Frame(false, false, flags);
    EXPECT_EQ(ch.ctx.contextId, -1);
    // The landing also clears the wait, so the next press can start a hover again.
    EXPECT_EQ(ch.hoverWait, 0.0f);
    // A computer character hovers half as long again.
    ch.charFlags = kCharFlagInUse;
    Frame(true, true, flags);
    EXPECT_FLOAT_EQ(ch.hoverTime, 3.0f);
}

TEST_F(CharLeapMoreTest, AnItemPressLungesWhenTheHeldItemsTypeLunges) {
    Give({kJump, kLunge});
    const struct {
        const char* what;
        bool itemLunges;
        bool vehicleWord;  // the lunge of these types is the fire button's
        float vy;
        bool lunges;
    } cases[] = {
        {"rising", true, false, 1.0f, true},
        {"falling", true, false, -1.0f, true},
        {"the item's type does not lunge", false, false, 1.0f, false},
        {"a type with the vehicle word", true, true, 1.0f, false},
        {"falling too fast", true, false, -2.0f, false},
    };
    for (const auto& c : cases) {
        CharLeapSeamsResetForTests();
        CharLeapSeams_Record.heldItemLungeAnswer = c.itemLunges ? 1 : 0;
        // Written in each round, so the bit does not stay on for the cases after it.
        data.flagWords[1] = c.vehicleWord ? 1u << 31 : 0u;
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.pos = {};
        Frame(true, true);
        ASSERT_TRUE(InCtx(CharContextId_Jump)) << c.what;
        ch.onGround = 0;
        ch.pos.y = 0.6f;
        ch.vel.y = c.vy;
        // The carry button goes in through the pad, while the jump press handed to the update is
        // 0. So the lunge cannot be mistaken for a second jump.
        pad.pressed = kPadInputCarry;
        pad.held = kPadInputCarry;
        // The ability "high_jump" is not set in this test: the lunge depends on the held item and
        // on the speed, with -1.0 allowed and -2.0 too fast.
        Char_UpdateJump(&ch, 0, 0, kJumpFlagSecondJump, 0, 0, 0);
        ASSERT_TRUE(InCtx(CharContextId_Jump)) << c.what;
        EXPECT_EQ(ch.ctx.ctxKind == kJumpKindLunge, c.lunges) << c.what;
        if (!c.lunges)
            continue;
        EXPECT_EQ(ch.ctx.ctxAnim, kLunge) << c.what;
        // Rising: up to the second-jump height above where the jump began.
        const float vy = c.vy > 0.0f ? std::sqrt(-2.0f * kGravity * (1.6f - 0.6f)) : 0.0f;
        EXPECT_NEAR(ch.vel.y, vy, 1e-4f) << c.what;
    }
}

TEST_F(CharLeapMoreTest, APlayerInWhipJumpsOnlyWhenItsWhipLetsGo) {
    Give({kJump});
    const struct {
        bool player;
        bool letsGo;
        bool jumps;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}};
    for (const auto& c : cases) {
        CharLeapSeams_Record.whipLetsGoAnswer = c.letsGo ? 1 : 0;
        ch.charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        ch.ctx = {};
        ch.ctx.contextId = int16_t(CharContextId_Whip);
        ch.onGround = 1;
        ch.vel = {};
        Frame(true, true);
        EXPECT_EQ(InCtx(CharContextId_Jump), c.jumps) << c.player << c.letsGo;
    }
}

TEST_F(CharLeapMoreTest, AJumpLeavesPushingAndNoMagnetSuitsStayOnClimbAndMagnetSurfaces) {
    Give({kJump});
    CharSuitRecord suit = {kSuitNoMagnetJump};
    const int32_t climb = Surfaces_FindSurface("climb");
    ASSERT_GE(climb, 0);
    // The suit and the surface must come together to forbid the jump. The last two cases take away
    // one of them each, and the jump starts.
    const struct {
        const char* what;
        bool suited;
        int32_t surface;
        bool onGround;  // else within the grace time
        bool jumps;
    } cases[] = {
        {"a magnet, standing", true, kSurfaceMagnet, true, false},
        {"a magnet, within the grace time", true, kSurfaceMagnet, false, false},
        {"a climb surface, within the grace time", true, climb, false, false},
        {"a magnet without the suit", false, kSurfaceMagnet, false, true},
        {"plain ground", true, 0, true, true},
    };
    for (const auto& c : cases) {
        ch.custom = c.suited ? &suit : nullptr;
        ch.surfaceType = uint8_t(c.surface);
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.onGround = c.onGround ? 1 : 0;
        // A character off the ground needs the grace time to jump at all, so without it the
        // refusals would prove nothing about the suit.
        ch.jumpGraceTime = c.onGround ? 0.0f : 0.1f;
        ch.vel = {};
        QoSeamsResetForTests();
        Frame(true, true);
        EXPECT_EQ(InCtx(CharContextId_Jump), c.jumps) << c.what;
    }
    ch.custom = nullptr;
}

TEST_F(CharLeapMoreTest, JumpingOutOfWaterSplashes) {
    Give({kJump});
    ch.layerKind = kLayerWater;
    ch.atWaterSurface = 1;
    // The layer and the water have the same height and the character is marked as at the surface,
    // so the jump begins right at the water line.
    ch.layerHeight = 0.5f;
    ch.waterHeight = 0.5f;
    // The count so far is the base for the comparison. More than that is enough, since the test
    // does not fix how many sounds a splash makes.
    const int32_t sounds = Sfx_PlayRecord.calls;
    Frame(true, true);
    ASSERT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_GT(Sfx_PlayRecord.calls, sounds);
}

}  // namespace
}  // namespace charleap_test
