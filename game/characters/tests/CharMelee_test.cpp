#include "game/characters/CharMelee.h"

#include "game/characters/CharStrikeSeams.h"
#include "game/characters/MLPending.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

using namespace charleap_test;

namespace {

TEST(CharMeleePick, ARandomOtherAnimIsNeverTheCurrentOneNorPastTheSet) {
    const int16_t set[] = {82, 86, 87};
    const struct {
        int32_t count;
        int32_t current;
        bool none;
    } cases[] = {{3, 82, false}, {3, -1, false}, {1, 82, true}, {0, -1, true}, {2, 86, false}};
    for (const auto& c : cases)
        for (int32_t i = 0; i < 200; ++i) {
            const int32_t got = CharMelee_PickOther(set, c.count, c.current);
            if (c.none) {
                ASSERT_EQ(got, -1) << c.count;
                continue;
            }
            ASSERT_NE(got, c.current);
            bool inSet = false;
            for (int32_t k = 0; k < c.count; ++k)
                inSet |= set[k] == got;
            ASSERT_TRUE(inSet) << got;
        }
}

class CharMeleeTest : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        ch.punchKind = 0;
        ch.active = 1;
        GameRandom_Reset();
    }
    void TearDown() override {
        CharMeleeResetForTests();
        CharMeleeBladeResetForTests();
        MLPendingResetForTests();
        CharStrikeSeamsResetForTests();
        CharLeapFixture::TearDown();
    }
    void Punch(uint32_t press) { Char_Punch(&ch, press, &ch, 1, 0, 1.0f, 0); }
};

TEST_F(CharMeleeTest, APressStartsTheFirstBlowOfTheSetTheModelHas) {
    const struct {
        std::initializer_list<int16_t> anims;
        int16_t first;
        float timer;  // the anim's length plus the chain window of a combo set
    } cases[] = {
        {{kAnimPunch1_1, kAnimPunch1_2}, kAnimPunch1_1, kAnimLength},
        {{kAnimPunch1_1, kAnimCombo1, kAnimCombo1 + 1}, kAnimCombo1, kAnimLength + 0.2f},
        {{kAnimPunch1_1, kAnimCombo2}, kAnimCombo2, kAnimLength + 0.2f},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Give(c.anims);
        Punch(1);
        ASSERT_TRUE(InCtx(CharContextId_Punch)) << c.first;
        EXPECT_EQ(ch.ctx.ctxAnim, c.first);
        EXPECT_NEAR(ch.ctx.ctxTimer, c.timer, 1e-4f);
        EXPECT_EQ((ch.ctx.ctxBits & kMeleeFlagComboSet) != 0, c.first != kAnimPunch1_1);
    }
}

TEST_F(CharMeleeTest, NoPunchWithoutPressOrAnimOrInTheAirOrForKindSeven) {
    Give({kAnimPunch1_1});
    const struct {
        uint32_t press;
        uint8_t onGround;
        uint8_t kind;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 7}};
    for (const auto& c : cases) {
        ch.ctx.contextId = -1;
        ch.onGround = c.onGround;
        ch.punchKind = c.kind;
        Punch(c.press);
        EXPECT_FALSE(InCtx(CharContextId_Punch)) << c.press << c.onGround << int(c.kind);
    }
}

TEST_F(CharMeleeTest, AnAIInShooterModeFivePunchesWithoutTargetOrPress) {
    Give({kAnimPunch1_1});
    ch.charFlags &= ~kCharFlagPlayerControlled;
    Punch(0);
    EXPECT_FALSE(InCtx(CharContextId_Punch));
    ch.shooterMode = 5;
    Punch(0);
    EXPECT_TRUE(InCtx(CharContextId_Punch));
}

TEST_F(CharMeleeTest, APressInTheLastWindowQueuesAStrongBlowThatFallsBackToTheSetsOwnMoves) {
    // The set lacks combo index 6 ("combo1_3d"): after the strong second
    // blow the third falls back to 5.
    Give({kAnimCombo1, kAnimCombo1 + 2, kAnimCombo1 + 5});
    Punch(1);
    ASSERT_TRUE(InCtx(CharContextId_Punch));
    CharAnimPlayer_SetAnim(&ch.anim, ch.ctx.ctxAnim);
    ch.ctx.ctxTimer = 0.1f;  // inside the 0.2 s window
    Punch(1);
    EXPECT_EQ(ch.ctx.meleeQueued, 0);
    ASSERT_TRUE(InCtx(CharContextId_Punch));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo1 + 2);
    EXPECT_EQ(ch.comboIndex, 2);
    ch.ctx.ctxTimer = 0.1f;
    Punch(1);
    ASSERT_TRUE(InCtx(CharContextId_Punch));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo1 + 5);
    EXPECT_EQ(ch.comboIndex, 5);
}

TEST_F(CharMeleeTest, ComboStartTakesTheFirstBlowOrLeavesWithoutOne) {
    EXPECT_EQ(Combo_Start(&ch), 0);
    EXPECT_FALSE(InCtx(CharContextId_Combo));
    Give({kAnimCombo2});
    EXPECT_EQ(Combo_Start(&ch), 1);
    EXPECT_TRUE(InCtx(CharContextId_Combo));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo2);
    EXPECT_EQ(ch.beamLevel, 1.0f);
    EXPECT_TRUE(ch.followFlags & kCharFollowStrongCombo);
}

TEST_F(CharMeleeTest, ASwipeStartsOnlyAgainstATargetBehind) {
    Give({kAnimWeaponBack});
    GameObject target = {};
    MLPending_Record.selectAnswer = 1;
    MLPending_Record.selectTarget = &target;
    const struct {
        float z;  // the target's offset along the facing
        bool starts;
    } cases[] = {{-1.0f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        target.pos = {0.0f, 0.0f, c.z};
        bool started = false;
        for (int32_t i = 0; i < 64 && !started; ++i) {
            ch.ctx.contextId = -1;
            Swipe_Update(&ch, 1, 1, 0);
            started = InCtx(CharContextId_Swipe);
        }
        EXPECT_EQ(started, c.starts) << c.z;
    }
}

TEST_F(CharMeleeTest, TheBladeDoesNothingBelowFullLevel) {
    ch.beamLevel = 0.5f;
    ch.glowOn = kGlowFrame;
    ch.bladeColour[0] = 3;
    Blade_Step(&ch, 0, 1);
    EXPECT_EQ(ch.bladeColour[0], 3);
    ch.beamLevel = 1.0f;
    Blade_Step(&ch, 0, 1);
    EXPECT_EQ(ch.bladeColour[0], -1);
    Blade_Step(&ch, 4, 1);  // out of range: nothing
}

}  // namespace
