// The failing shove at an obstacle the character may not move: one jolt of
// the camera and the pad at the shove's hit frame, then the hint once the
// anim has played.
#include "game/interactions/PushStates.h"

#include <gtest/gtest.h>

#include "game/characters/CharLeapCommon.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/interactions/Rumble.h"

#include <cstring>

using namespace charleap_test;

namespace {

constexpr int16_t kPushFail = 790;

class PushObstacleFailTest : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        names[kPushFail] = "superpush_fail";
        leap::ForgetAnimIds();
        RumbleResetForTests();
        ch.playerIndex = 0;
        ch.charFlags |= kCharFlagActive;
        ch.heading = 0x8000;
        pad.stickMag = 1.0f;
        pad.stickAngle = 0x8000;
        // Leaning south on an obstacle surface.
        const float rec[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(ch.lastContact, rec, sizeof rec);
        ch.lastContact[6] = 30;
        ch.lastContact[7] = 1;
        ch.contactValid = 1;
    }
    void TearDown() override {
        leap::ForgetAnimIds();
        RumbleResetForTests();
        CharLeapFixture::TearDown();
    }
};

}  // namespace

TEST_F(PushObstacleFailTest, TheRefusedShoveJoltsOnceAtItsHitFrame) {
    Give({kPushFail});             // 9 frames at 30 a second: 0.3 s
    SetStrikeFrame(kPushFail, 4);  // 0.133 s in
    GameFrameTime = 0.04f;
    ASSERT_GE(CharContextId_PushObstacle, 0);
    leap::Enter(&ch, CharContextId_PushObstacle);
    ch.ctx.ctxObject = nullptr;  // nothing it may move
    ch.pushPressure = 0.4f;
    const int32_t hintsBefore = Hint_ShowRecord.calls;
    int32_t joltFrame = -1;
    int32_t frame = 0;
    for (; frame < 20 && ch.ctx.contextId == CharContextId_PushObstacle; ++frame) {
        GameCam_Main.shakeTarget = 0.0f;
        const int32_t padCalls = Rumble_Record.padCalls;
        PushStates_Update(&ch, 0);
        if (ch.ctx.contextId == CharContextId_PushObstacle) {
            EXPECT_EQ(ch.ctx.ctxAnim, kPushFail);
        }
        if (GameCam_Main.shakeTarget != 0.0f) {
            EXPECT_EQ(joltFrame, -1) << "one jolt";
            joltFrame = frame;
            EXPECT_FLOAT_EQ(GameCam_Main.shakeTarget, 0.75f);
            EXPECT_FLOAT_EQ(GameCam_Main.shakeTime, 1.0f);
            EXPECT_EQ(Rumble_Record.padCalls, padCalls + 1);
            EXPECT_GE(Rumble_Record.strength, 0.0f);
            EXPECT_LT(Rumble_Record.strength, 0.3f);
            EXPECT_EQ(Rumble_Record.ticks, 1);
        }
    }
    EXPECT_EQ(joltFrame, 3) << "between 0.12 and 0.16 s";
    // The anim over (0.3 s), the push ends with the hint.
    EXPECT_EQ(frame, 8);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(Hint_ShowRecord.calls, hintsBefore + 1);
}
