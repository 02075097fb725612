// The hover: rising through "HoverUp", starting at once without the rising
// anim, dropping out with or without "hoverdown", and class 2's end.
#include "game/characters/Hover.h"

#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharLeap.h"
#include "game/characters/tests/abilitymoves_fixture.h"

#include <gtest/gtest.h>

namespace abilitymoves_test {
namespace {

// Gives the character the toggled hover class, which one jump press starts and a second one ends.
// The peak height gets an ordinary value so that a test can see it cleared when the hover begins.
class HoverTest : public AbilityMovesFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AbilityMovesFixture::SetUp());
        data.group = kHoverClassToggle;
        ch.jumpStartAnim = kAnimJump;
        ch.peakHeight = 3.0f;
    }
    // Hovering in no state, with the jump's stale values set.
    void Hovering() {
        // -1 is no state, which a press needs in order to end the hover.
        ch.ctx.contextId = -1;
        ch.hoverPhase = 1;
        ch.hoverElapsed = 0.5f;
        ch.vel.y = 0.0f;
        ch.ctx.ctxBits = kJumpBitLateHook | kJumpBitDoubleJumped | kJumpBitForcedAttack |
                         kJumpBitNoFallLand | kJumpBitRollFallAnim | kJumpBitTrampoline;
        ch.impactSpeed = 3.0f;
        // Any address that is not null will do, as the tests look for it to be cleared.
        ch.groundEntity = reinterpret_cast<Entity*>(&data);
    }
};

// The press enters the HoverUp state with the anim's length on the timer. The timer runs once that
// anim is showing, and its end starts the hover with jump speed and a sound. hoverPhase stays 0
// until then.
TEST_F(HoverTest, AJumpPressRisesThroughHoverUpIntoTheHover) {
    // 16 frames are 15 steps, which at 30 a second take 0.5 s.
    Give({kAnimHoverUp}, 16);  // 0.5 s from the first frame to the last
    Hover_Toggle(&ch, 0, 0);
    EXPECT_FALSE(In(CharContextId_HoverUp));  // no press: nothing
    Hover_Toggle(&ch, kCharJumpButton, 0);
    ASSERT_TRUE(In(CharContextId_HoverUp));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimHoverUp);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.5f, 1e-5f);
    EXPECT_EQ(ch.peakHeight, kGameObjectNoGround);
    EXPECT_EQ(ch.hoverPhase, 0);
    // The time waits until the anim shows.
    Hover_Toggle(&ch, 0, 0);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.5f, 1e-5f);
    Shows(kAnimHoverUp);
    // 0.5 less 0.2 leaves 0.3, then 0.1, so two calls stay in the state and the third runs past
    // zero.
    GameFrameTime = 0.2f;
    Hover_Toggle(&ch, 0, 0);
    Hover_Toggle(&ch, 0, 0);
    EXPECT_TRUE(In(CharContextId_HoverUp));
    EXPECT_EQ(CharSfx_Record.moves, 0);
    Hover_Toggle(&ch, 0, 0);
    EXPECT_EQ(ch.ctx.contextId, kCharContextNone);
    EXPECT_EQ(ch.hoverPhase, 1);
    EXPECT_EQ(ch.vel.y, kJumpSpeed);
    EXPECT_EQ(CharSfx_Record.moves, 1);
    EXPECT_EQ(CharSfx_Record.moveKind, 0);
}

TEST_F(HoverTest, WithoutTheRisingAnimTheHoverStartsAtOnce) {
    // As if left from an earlier hover; the start must set it back to 0.
    ch.hoverElapsed = 2.0f;
    Hover_Toggle(&ch, kCharJumpButton, 0);
    EXPECT_EQ(ch.ctx.contextId, kCharContextNone);
    EXPECT_EQ(ch.hoverPhase, 1);
    EXPECT_EQ(ch.hoverElapsed, 0.0f);
    EXPECT_EQ(ch.vel.y, kJumpSpeed);
    EXPECT_EQ(ch.peakHeight, kGameObjectNoGround);
}

// With a usable drop anim the character goes on in the Jump state and shows that anim. Without
// one, or when the third argument refuses it, the hover still ends but no Jump state is entered
// and no sound is made.
TEST_F(HoverTest, ASecondPressInNoStateDropsIntoAJump) {
    const struct {
        const char* name;
        bool hasDropAnim;
        int32_t noDropAnim;
        bool dropAnim;  // stays in "Jump" with "hoverdown"
    } cases[] = {
        {"model without it", false, 0, false},
        {"with the drop anim", true, 0, true},
        {"drop anim refused", true, 1, false},
    };
    for (const auto& c : cases) {
        // An anim once given stays on the model, so the case without it has to come first.
        if (c.hasDropAnim && !CharModel_HasAnim(&model, kAnimHoverDown))
            Give({kAnimHoverDown});
        GameSfxResetForTests();
        Hovering();
        Hover_Toggle(&ch, kCharJumpButton, c.noDropAnim);
        // Of the six marks that Hovering sets, the trampoline one survives in every case. The roll
        // fall mark is cleared along with the others when the drop anim is used and kept when it
        // is not.
        EXPECT_EQ(ch.hoverPhase, 0) << c.name;
        EXPECT_EQ(In(CharContextId_Jump), c.dropAnim) << c.name;
        EXPECT_EQ(CharSfx_Record.moves, c.dropAnim ? 1 : 0) << c.name;
        // The jump is a plain one from its landing step, its stale marks gone.
        EXPECT_EQ(ch.ctx.ctxBits, c.dropAnim ? uint32_t(kJumpBitTrampoline)
                                             : uint32_t(kJumpBitTrampoline | kJumpBitRollFallAnim))
            << c.name;
        EXPECT_EQ(ch.impactSpeed, 0.0f) << c.name;
        EXPECT_EQ(ch.groundEntity, nullptr) << c.name;
        if (c.dropAnim) {
            EXPECT_EQ(ch.ctx.ctxKind, kJumpKindPlain) << c.name;
            EXPECT_EQ(ch.ctx.ctxAnim, kAnimHoverDown) << c.name;
            EXPECT_EQ(ch.ctx.jumpCount, 2) << c.name;
            EXPECT_EQ(ch.ctx.ctxTimer, 0.0f) << c.name;
        }
    }
    // Pressed while in a state, or not pressed: the hover goes on.
    Hovering();
    Hover_Toggle(&ch, 0, 0);
    EXPECT_EQ(ch.hoverPhase, 1);
    ch.ctx.contextId = int16_t(CharContextId_Jump);
    Hover_Toggle(&ch, kCharJumpButton, 0);
    EXPECT_EQ(ch.hoverPhase, 1);
}

// The drop anim brings the upward speed and a sound of kind 0. Class 2 adds a sound of kind 1
// after it, with or without the anim, so class 2 with the anim makes two sounds and the last is
// kind 1.
TEST_F(HoverTest, TheClassTwoEndLiftsWithTheDropAnimAndAddsItsSound) {
    const struct {
        const char* name;
        uint8_t group;
        bool hasDropAnim;
        float velY;
        // In the first case no sound is made, so its kind of 0 is just the value after the reset.
        int32_t moves, lastKind;
    } cases[] = {
        {"class 20 without the drop anim", kHoverClassToggle, false, -1.0f, 0, 0},
        {"class 2 without the drop anim", kHoverClassTimed, false, -1.0f, 1, 1},
        {"class 20 with it", kHoverClassToggle, true, kJumpSpeed, 1, 0},
        {"class 2 with it", kHoverClassTimed, true, kJumpSpeed, 2, 1},
    };
    for (const auto& c : cases) {
        // The cases without the anim come first here too, since nothing takes it away again.
        if (c.hasDropAnim && !CharModel_HasAnim(&model, kAnimHoverDown))
            Give({kAnimHoverDown});
        GameSfxResetForTests();
        data.group = c.group;
        Hovering();
        // Replaces the 0 from Hovering with a falling speed, which shows whether the end lifts the
        // character or leaves its speed alone.
        ch.vel.y = -1.0f;
        Hover_EndClass2(&ch, 0);
        EXPECT_EQ(ch.hoverPhase, 0) << c.name;
        EXPECT_EQ(In(CharContextId_Jump), c.hasDropAnim) << c.name;
        EXPECT_EQ(ch.vel.y, c.velY) << c.name;
        EXPECT_EQ(CharSfx_Record.moves, c.moves) << c.name;
        EXPECT_EQ(CharSfx_Record.moveKind, c.lastKind) << c.name;
    }
}

}  // namespace
}  // namespace abilitymoves_test
