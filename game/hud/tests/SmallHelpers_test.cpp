/*
 * Steps small global helpers by hand, mostly in updates of 0.1 s, and checks the values they leave
 * behind: drifting colour channels, the letterbox amount, runs of empty frames and the handles of
 * the ball scene. The helpers keep their state in globals, so the fixture resets them before and
 * after each test. Tests that loop over cases reset them again for each case.
 */
#include "game/hud/SmallHelpers.h"

#include "dovidaz/Framework/GameFramework.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/ScreenOverlays.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

namespace {

class SmallHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { SmallHelpersResetForTests(); }
    void TearDown() override { SmallHelpersResetForTests(); }
};

TEST_F(SmallHelpersTest, TheSixthDriftChannelFallsFromTwentyFourOnceTheFirstWaitEnds) {
    // A fixed seed makes the random wait the same on each run; the checks still accept the whole
    // range.
    Rand16_SetState(99);
    EXPECT_EQ(RandomDrift.channels[5], kDriftSixthStart);
    // At start every channel is at its target: a wait of 2.5 to 5 s starts.
    RandomDrift_Update(0.1f);
    const float wait = RandomDrift.wait;
    EXPECT_GE(wait, 2.5f);
    EXPECT_LE(wait, 5.0f);
    float t = 0.0f;
    // The time limit ends the loop if the wait never runs out.
    while (RandomDrift.wait > 0.0f && t < 10.0f) {
        RandomDrift_Update(0.1f);
        t += 0.1f;
        // The update that ends the wait already moves the channel, so it is left out of this
        // check: 24 - 10 * 0.1 = 23, the value expected below.
        if (RandomDrift.wait > 0.0f) {
            EXPECT_EQ(RandomDrift.channels[5], 24.0f) << t;
        }
    }
    EXPECT_EQ(RandomDrift.targets[5], 0.0f);
    // Then 10 per second from the update in which the wait ended: 24 takes
    // 2.4 s.
    EXPECT_NEAR(RandomDrift.channels[5], 23.0f, 1e-3f);
    // Eleven more steps of 1 take 23 to 12.
    for (int i = 0; i < 11; ++i)
        RandomDrift_Update(0.1f);
    EXPECT_NEAR(RandomDrift.channels[5], 12.0f, 1e-3f);
    // Twelve steps reach 0 and the thirteenth shows that the channel stops there, which is why the
    // comparison can be exact.
    for (int i = 0; i < 13; ++i)
        RandomDrift_Update(0.1f);
    EXPECT_EQ(RandomDrift.channels[5], 0.0f);
    // Both start at 1, so reading 0 proves that they were written.
    uint32_t first = 1, second = 1;
    RandomDrift_Colours(&first, &second);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
}

TEST_F(SmallHelpersTest, AfterAResetOrUnderAFreezeTheChannelsStayAtZero) {
    RandomDrift_Reset();
    EXPECT_FLOAT_EQ(RandomDrift.wait, 0.0001f);
    // 100 updates make 10 s, longer than the longest wait of 5 s, so the channels stay at 0 even
    // past the end of a wait.
    for (int i = 0; i < 100; ++i) {
        RandomDrift_Update(0.1f);
        for (float c : RandomDrift.channels)
            ASSERT_EQ(c, 0.0f);
    }
    SmallHelpersResetForTests();
    RandomDrift.freeze = 1;
    RandomDrift_Update(0.1f);
    EXPECT_EQ(RandomDrift.channels[5], 0.0f);
    EXPECT_EQ(RandomDrift.targets[5], kDriftSixthStart) << "only the channels";
    // The colours pack channels 0 to 2 and 3 to 5, the first in the low byte.
    SmallHelpersResetForTests();
    // The last channel is above a byte's range and must be limited to 255, giving 0xFF in the
    // third byte. Unlimited, 300 (0x12C) would spill into the byte above.
    const float channels[kDriftChannels] = {1, 2, 3, 4, 5, 300};
    for (int i = 0; i < kDriftChannels; ++i)
        RandomDrift.channels[i] = channels[i];
    uint32_t first = 0, second = 0;
    RandomDrift_Colours(&first, &second);
    EXPECT_EQ(first, 0x030201u);
    EXPECT_EQ(second, 0xFF0504u);
}

TEST_F(SmallHelpersTest, TheLetterboxEasesInOverHalfASecondOfCutscene) {
    struct Case {
        bool cutscene;
        int32_t mode1, mode2, modeSwitch;
        float after;  // the amount after 0.5 s from 0
    } const cases[] = {
        {true, -1, -1, 0, 1.0f}, {false, -1, -1, 0, 0.0f},
        {false, 0, -1, 0, 1.0f},  // the free camera's mode 0 letterboxes
        {false, -1, 0, 0, 0.0f},  // the second mode only with its switch
        {false, -1, 0, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SmallHelpersResetForTests();
        Cutscene_Running = c.cutscene ? 1 : 0;
        Letterbox.cameraMode1 = c.mode1;
        Letterbox.cameraMode2 = c.mode2;
        Letterbox.mode2Switch = c.modeSwitch;
        // Five updates of 0.1 s take the amount from 0 to 1, a rate of 2 per second. The small
        // tolerance covers the rounding of 0.1.
        for (int i = 0; i < 5; ++i)
            Letterbox_Update(0.1f);
        EXPECT_NEAR(Letterbox.amount, c.after, 1e-5f) << c.cutscene << c.mode1 << c.mode2;
        EXPECT_EQ(Game_RenderState.letterboxProgress, Letterbox.amount);
    }
    Cutscene_Running = 0;
    // The last case still has its second mode and switch on, which would hold the amount at 1, so
    // the reset must win over them. It works once: the update clears the request.
    Letterbox.reset = 1;
    Letterbox_Update(0.1f);
    EXPECT_EQ(Letterbox.amount, 0.0f);
    EXPECT_EQ(Letterbox.reset, 0);
    Game_RenderState.letterboxProgress = 0.0f;
}

// At namespace scope because the frame lambdas below capture nothing.
int g_emptyFramesRun = 0;
int g_emptyFramesSwitches = 0;

TEST_F(SmallHelpersTest, EmptyFramesRunAtLeastOnceAndNeverInsideOne) {
    struct Case {
        // A count of 0 or -3 still runs one frame; only the enable switch brings it to none.
        int32_t enabled, n, frames;
    } const cases[] = {{1, 2, 2}, {1, 0, 1}, {1, -3, 1}, {0, 2, 0}};
    for (const Case& c : cases) {
        SmallHelpersResetForTests();
        EmptyFramesEnabled = c.enabled;
        g_emptyFramesRun = 0;
        EmptyFrames_Frame = [] {
            ++g_emptyFramesRun;
            return true;
        };
        Framework_RunEmptyFrames(c.n);
        EXPECT_EQ(g_emptyFramesRun, c.frames) << c.enabled << " " << c.n;
    }
    // A frame that runs empty frames itself runs none, and the outer run
    // switches the things on again at its end.
    SmallHelpersResetForTests();
    g_emptyFramesRun = 0;
    EmptyFrames_Frame = [] {
        ++g_emptyFramesRun;
        // Without the guard against nesting, each frame would start another run and the recursion
        // would not end.
        Framework_RunEmptyFrames(5);
        if (g_gameFramework)
            g_emptyFramesSwitches +=
                g_gameFramework->frameState.updateEnable + g_gameFramework->frameState.renderEnable;
        return true;
    };
    Framework_RunEmptyFrames(2);
    EXPECT_EQ(g_emptyFramesRun, 2);
    EXPECT_EQ(g_emptyFramesSwitches, 0) << "switched off while they run";
    if (g_gameFramework) {
        EXPECT_EQ(g_gameFramework->frameState.updateEnable, 1);
        EXPECT_EQ(g_gameFramework->frameState.renderEnable, 1);
    }
}

TEST_F(SmallHelpersTest, WithoutItsSceneTheBallSceneDoesNothing) {
    // Only its address matters: a non-null handle that the load has to clear even though it fails
    // and returns 0.
    int stale = 0;
    BallScene.balls[2].instance = &stale;
    EXPECT_EQ(BallScene_Load(nullptr, nullptr), 0);
    EXPECT_EQ(BallScene.balls[2].instance, nullptr) << "the handles are cleared first";
    BallScene_Animate(0.5f);  // no scene: nothing
    EXPECT_EQ(BallScene.scene, nullptr);
}

}  // namespace
