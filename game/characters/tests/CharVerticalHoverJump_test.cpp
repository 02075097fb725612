// The hover jump as the jump and the vertical motion play it together: the
// jump takes off and counts the hold down, the vertical motion carries the
// character up and holds it at the top.
#include "game/characters/CharVertical.h"
#include "game/characters/tests/charleap_fixture.h"

#include <gtest/gtest.h>

namespace charleap_test {
namespace {

class CharVerticalHoverJumpTest : public CharLeapFixture {};

TEST_F(CharVerticalHoverJumpTest, TheTopOfTheRiseIsHeldForTheHoverTimeWhileTheButtonIs) {
    Give({kJump});
    data.hoverTime = 2.0f;
    const struct {
        bool player;
        float held;  // seconds held still at the top
    } cases[] = {{true, 2.0f}, {false, 3.0f}};
    for (const auto& c : cases) {
        ch.charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.pos = ch.vel = {};
        ch.hoverState = 0;
        Frame(true, true, kJumpFlagHover);
        ASSERT_EQ(ch.ctx.ctxKind, kJumpKindHover);
        int32_t still = 0;
        float top = 0.0f;
        for (int32_t i = 0; i < 400 && InCtx(CharContextId_Jump) && ch.hoverState != 3; ++i) {
            Char_UpdateVertical(&ch, nullptr, 0.0f, 8.0f, nullptr);
            ch.pos.y += ch.vel.y * kDt;
            ch.onGround = 0;
            if (ch.hoverState == 2 && ch.vel.y == 0.0f) {
                ++still;
                top = still == 1 ? ch.pos.y : top;
                EXPECT_EQ(ch.pos.y, top);
            }
            Frame(false, true, kJumpFlagHover);
        }
        EXPECT_EQ(ch.hoverState, 3) << c.player;
        EXPECT_GT(top, 2.0f) << c.player;  // it rose first
        EXPECT_NEAR(float(still) * kDt, c.held, kDt * 1.5f) << c.player;
        // Let go, it falls with its gravity.
        Frame(false, false, kJumpFlagHover);
        ch.vel.y = 0.0f;
        Char_UpdateVertical(&ch, nullptr, 0.0f, 8.0f, nullptr);
        EXPECT_FLOAT_EQ(ch.vel.y, kGravity * kDt) << c.player;
    }
}

}  // namespace
}  // namespace charleap_test
