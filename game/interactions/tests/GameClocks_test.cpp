// The clock records, the per-frame step of the game clocks and the frame
// phases.
#include "game/interactions/GameClocks.h"

#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/GamePause.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Every test starts and ends with the clocks reset. The frame time, the pause flag and player slot
// 0 are globals outside the clock module, so the fixture saves and restores them itself.
class GameClocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameClocksResetForTests();
        savedFrame = GameFrameTime;
        savedPaused = Game_Paused;
        savedPlayer = PlayerCharacters[0];
        Game_Paused = 0;
        level.flags = 0x02;
        // The level points at the fixture's own area, so a test can change area.flags or
        // area.timeTrialTime after SetUp and the next update sees it.
        level.area = &area;
        world.level = &level;
    }
    void TearDown() override {
        GameFrameTime = savedFrame;
        Game_Paused = savedPaused;
        PlayerCharacters[0] = savedPlayer;
        GameClocksResetForTests();
    }
    // Runs n updates of dt seconds each, without an extra timer. GameFrameTime stays at dt
    // afterwards and TearDown puts the old value back.
    void Frames(int32_t n, float dt) {
        GameFrameTime = dt;
        for (int32_t i = 0; i < n; ++i)
            GameClocks_Update(&world, nullptr);
    }

    AreaData area{};
    LevelData level{};
    WorldInfo world{};
    float savedFrame = 0.0f;
    int32_t savedPaused = 0;
    GameObject* savedPlayer = nullptr;
};

TEST(GameClock, InitKeepsTheFractionAndAdvanceTakesWholeSecondsAtOnce) {
    GameClock c{};
    Clock_Init(&c, 2.75f);
    EXPECT_EQ(c.time, 2.75f);
    EXPECT_EQ(c.previous, 2.75f);
    EXPECT_FLOAT_EQ(c.fraction, 0.75f);
    EXPECT_EQ(c.frames, 0u);
    // Init splits off the fraction 0.75 but does not count the 2 whole seconds of the start time;
    // seconds counts only what Clock_Advance adds.
    EXPECT_EQ(c.seconds, 0u);
    const float saved = GameFrameTime;
    GameFrameTime = 0.5f;
    Clock_Advance(&c);
    // 0.75 + 0.5 = 1.25, so one second is counted and 0.25 stays in the fraction. previous holds
    // the time from before the step, still 2.75.
    EXPECT_EQ(c.seconds, 1u);
    EXPECT_FLOAT_EQ(c.fraction, 0.25f);
    EXPECT_EQ(c.previous, 2.75f);
    EXPECT_EQ(c.frames, 1u);
    GameFrameTime = 2.5f;  // a long frame
    Clock_Advance(&c);
    // 0.25 + 2.5 = 2.75 adds two seconds in a single call, taking seconds from 1 to 3 and leaving
    // 0.75.
    EXPECT_EQ(c.seconds, 3u);
    EXPECT_FLOAT_EQ(c.fraction, 0.75f);
    // The counters stop at their largest value.
    c.frames = c.seconds = std::numeric_limits<uint32_t>::max();
    // This step carries 0.75 + 2.5 = 3.25, so a plain 32-bit add would wrap seconds round to 2 and
    // frames to 0.
    Clock_Advance(&c);
    EXPECT_EQ(c.frames, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(c.seconds, std::numeric_limits<uint32_t>::max());
    Clock_Init(nullptr, 1.0f);
    Clock_Advance(nullptr);
    // This test uses no fixture, so it has to restore the frame time by hand.
    GameFrameTime = saved;
}

TEST_F(GameClocksTest, WhilePausedOnlyThePausedAndRealTimeClocksMove) {
    Frames(3, 0.1f);
    const float pulse = GameClock_Values.pulse[0];
    const float game = GameClock_Game.time;
    Game_Paused = 1;
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(GameClock_Game.time, game);
    EXPECT_FLOAT_EQ(GameClock_Level.time, game);
    EXPECT_FLOAT_EQ(GameClock_Paused.time, 0.3f);
    // Real time counts all six frames, 6 x 0.1, while the paused clock has only the three run with
    // Game_Paused set.
    EXPECT_FLOAT_EQ(GameClock_Real.time, 0.6f);
    EXPECT_EQ(GameClock_Values.pulse[0], pulse) << "the game clock's pulse stands still";
    EXPECT_GE(GameClock_Values.menuFadeTimer, 0.4f);
    // The block word holds the paused clock at 0.3 although the game is still paused.
    GameClock_Words.pauseClockBlock = 1;
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(GameClock_Paused.time, 0.3f);
}

TEST_F(GameClocksTest, PlayClocksNeedAPlayLevelAndAPlayer) {
    Frames(2, 0.1f);
    EXPECT_EQ(GameClock_Play[0].time, 0.0f) << "no player";
    // The slot holds a bare pointer, so this owner must stay alive for as long as the frames below
    // run.
    auto player = std::make_unique<GameObject>();
    PlayerCharacters[0] = player.get();
    Frames(2, 0.1f);
    // 0.2 and not 0.4: the two frames run before the player existed are not made up later.
    EXPECT_FLOAT_EQ(GameClock_Play[3].time, 0.2f);
    EXPECT_FLOAT_EQ(GameClock_NoEndStatePlay.time, 0.2f);
    GameClock_Words.playBlock = 1;
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(GameClock_Play[0].time, 0.2f);
    GameClock_Words.playBlock = 0;
    // The long play clock never passes 36,000 s.
    level.flags |= 0x2000;
    // Only time is set here; fraction and seconds keep their values, so the half-second frame
    // completes no whole second although time jumps to the limit.
    GameClock_LongPlay.time = 35999.9f;
    Frames(1, 0.5f);
    EXPECT_EQ(GameClock_LongPlay.time, kGameClockLongPlayLimit);
    EXPECT_EQ(GameClock_LongPlay.seconds, 0u);
    // A time trial ends when its limit is reached.
    area.flags = 0x10;
    area.timeTrialTime = 1;
    GameClock_Words.endState = 1;
    // The four frames add up to one second, enough for the limit of 1, and the end state moves
    // from 1 to 3.
    Frames(4, 0.25f);
    EXPECT_EQ(GameClock_Words.endState, 3);
}

TEST_F(GameClocksTest, TheBlinkIsOnForTheFirstTenthOfEveryFifth) {
    const float dt = 1.0f / 40.0f;
    int32_t on = 0;
    GameFrameTime = dt;
    for (int32_t i = 0; i < 40; ++i) {
        GameClocks_Update(&world, nullptr);
        const float f = GameClock_Real.fraction;
        // The remainder of the fraction within its 0.2 s period. For f = 0.325, f / 0.2 truncates
        // to 1 and the phase is 0.125, so the blink is off.
        const float phase = f - 0.2f * float(int32_t(f / 0.2f));
        EXPECT_EQ(GameClock_Values.blink, phase < 0.1f ? 1 : 0) << f;
        on += GameClock_Values.blink;
    }
    // Each period is 8 frames with the blink on for 4, which gives 20 in 40 frames. The tolerance
    // of 1 allows for float rounding at a period's edge.
    EXPECT_NEAR(on, 20, 1);
}

TEST_F(GameClocksTest, TheExtraTimerAndTheSeekValueFollowTheFrame) {
    float extra = 1.0f;
    GameFrameTime = 0.25f;
    GameClock_Values.seekTarget = 1.0f;
    GameClocks_Update(&world, &extra);
    EXPECT_FLOAT_EQ(extra, 1.25f);
    EXPECT_FLOAT_EQ(GameClock_Values.seek, 0.25f);
    GameClock_Words.combat = 1;
    GameClocks_Update(&world, &extra);
    // The combat timer holds one frame and not two, because the first update ran before the flag
    // was set.
    EXPECT_FLOAT_EQ(GameClock_Values.combat, 0.25f);
}

TEST(FramePhases, ResetWhileDisabledThenCount) {
    GameClocksResetForTests();
    FramePhases_Update();
    EXPECT_EQ(FramePhases.counter, 0);
    EXPECT_EQ(FramePhases.two, -1);
    GameClock_Words.framePhaseEnable = 1;
    FramePhases_Update();
    EXPECT_EQ(FramePhases.counter, 1);
    EXPECT_EQ(FramePhases.started, -1) << "the first call only counts";
    // Entry i is i modulo 2, 3 or 4; five steps make each phase wrap at least once. The last step
    // gives 4 % 3 = 1 and 4 % 4 = 0.
    const int8_t two[] = {0, 1, 0, 1, 0};
    const int8_t three[] = {0, 1, 2, 0, 1};
    const int8_t four[] = {0, 1, 2, 3, 0};
    for (int32_t i = 0; i < 5; ++i) {
        FramePhases_Update();
        EXPECT_EQ(FramePhases.started, 1);
        EXPECT_EQ(FramePhases.two, two[i]) << i;
        EXPECT_EQ(FramePhases.three, three[i]) << i;
        EXPECT_EQ(FramePhases.four[0], four[i]) << i;
        EXPECT_EQ(FramePhases.four[1], four[i]) << i;
    }
    GameClock_Words.framePhaseEnable = 0;
    FramePhases_Update();
    // One update with the enable word cleared is enough to bring a phase back to -1.
    EXPECT_EQ(FramePhases.three, -1);
    GameClocksResetForTests();
}

}  // namespace
