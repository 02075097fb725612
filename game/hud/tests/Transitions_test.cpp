/*
 * Runs the screen transitions frame by frame and checks their progress, their screen grabs and the
 * shapes they log in Transition_Drawn. A test selects a kind, begins it in a mode, then steps it
 * with Frame, which updates and draws the current transition. Level 1 is fully covered and level 0
 * fully revealed; the sign of the rate gives the direction. The current transition, the draw log
 * and the random state are globals, so tests that loop over cases call SetUp again before each
 * one.
 */
#include "game/hud/Transitions.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprimmtl.h"
#include "dovidaz/Framework/BaseThing.h"
#include "game/builder/FadeNames.h"
#include "game/flow/ScreenOverlays.h"
#include "game/flow/gameflow.h"
#include "game/levels/FadeTable.h"
#include "game/levels/GameConfig.h"
#include "game/levels/ScreenFade.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class TransitionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests call SetUp again in their loops. Without this guard the second call would save the
        // null set below, and TearDown would not bring back the original world.
        if (!savedKept) {
            saved = WorldInfo_Current;
            savedKept = true;
        }
        WorldInfo_Current = nullptr;  // no level: the reveals play no sound
        ScreenFadeResetForTests();
        TransitionsResetForTests();
        // A fixed state gives the same random choices in each run.
        Rand16_SetState(12345);
    }
    void TearDown() override {
        ScreenFadeResetForTests();
        TransitionsResetForTests();
        WorldInfo_Current = saved;
    }
    WorldInfo* saved = nullptr;
    bool savedKept = false;
    // One frame of the overlay system for the current transition: its
    // update, then (while still active) its draw.
    static void Frame(float frameTime) {
        // A failed ASSERT leaves only this function, so a caller's loop goes on; the loops
        // therefore have a frame limit of their own.
        FadeBase* fade = Fade_GetCurrent();
        ASSERT_NE(fade, nullptr);
        ThingUpdateData data{};
        data.frameTime = frameTime;
        if (fade->active)
            fade->Update(&data);
        // Tested again because the update can end the transition: a reveal that reaches 0 goes
        // inactive and must not draw.
        if (fade->active)
            fade->Draw(nullptr);
    }
    // Selecting comes first, as Fade_Begin is given only the mode. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    static FadeBase* Begin(int32_t kind, int32_t mode) {
        EXPECT_EQ(Fade_Select(kind), 1);
        return Fade_Begin(mode);
    }
};

TEST_F(TransitionsTest, ACoverTakesHalfASecondButNoMoreThanAThirtiethAFrame) {
    // At a rate of 2 a second, a 1/60 s frame adds 1/30, so covering takes 30 frames. A 0.1 s
    // frame counts as 1/30 s and adds 1/15, which makes 15 frames instead of 5.
    struct Case {
        float frameTime;
        int frames;
    } const cases[] = {{1.0f / 60.0f, 30}, {0.1f, 15}, {1.0f / 30.0f, 15}};
    for (const Case& c : cases) {
        for (int32_t kind : {0, 1, 5, 6}) {
            SetUp();
            FadeBase* fade = Begin(kind, kFadeModeHold);
            ASSERT_NE(fade, nullptr);
            int frames = 0;
            while (fade->level < 1.0f && frames < 1000) {
                Frame(c.frameTime);
                ++frames;
            }
            EXPECT_EQ(frames, c.frames) << kind << " at " << c.frameTime;
            // Arriving at full cover stops the progress but does not end the transition, so the
            // screen stays covered until something else moves it.
            EXPECT_EQ(fade->rate, 0.0f);
            EXPECT_EQ(fade->justCovered, 1);
            EXPECT_EQ(Fade_GetCurrent(), fade) << "covered, still current";
        }
    }
}

TEST_F(TransitionsTest, StartsSetProgressRateAndTheGrab) {
    // Covering with kinds 2 to 6 requests a grab and starts a countdown of two frames; kinds 0 and
    // 1 and the reveals do neither. Kind 3 reveals at rate 0, so it does not move by itself, and
    // kind 4 covers in one second but reveals in half a second.
    struct Case {
        int32_t kind;
        uint8_t mode;
        float level, rate;
        int32_t grab, countdown;
    } const cases[] = {
        {0, 0, 0.0f, 2.0f, 0, 0},
        {0, kFadeModeReveal, 1.0f, kFadeRevealRate, 0, 0},
        {1, 0, 0.0f, 2.0f, 0, 0},
        {2, kFadeModeHold, 0.0f, 2.0f, 1, 2},
        {2, kFadeModeReveal, 1.0f, kFadeRevealRate, 0, 0},
        {3, 0, 0.0f, 2.0f, 1, 2},
        {3, kFadeModeReveal, 1.0f, 0.0f, 0, 0},
        {4, 0, 0.0f, 1.0f, 1, 2},
        {4, kFadeModeReveal, 1.0f, -2.0f, 0, 0},
        {5, kFadeModeHold, 0.0f, 2.0f, 1, 2},
        {6, kFadeModeHold, 0.0f, 2.0f, 1, 2},
        {6, kFadeModeReveal, 1.0f, kFadeRevealRate, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Set by hand after the reset, so that the 0 checked below can only come from the start
        // itself.
        Transition_StillShown = 1;
        FadeBase* fade = Begin(c.kind, c.mode);
        ASSERT_NE(fade, nullptr);
        // The cast makes the mode print as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(fade->level, c.level) << c.kind << " mode " << int(c.mode);
        EXPECT_EQ(fade->rate, c.rate) << c.kind << " mode " << int(c.mode);
        EXPECT_EQ(IsScreenGrabPending(), c.grab) << c.kind << " mode " << int(c.mode);
        EXPECT_EQ(Transition_GrabCountdown, c.countdown) << c.kind << " mode " << int(c.mode);
        EXPECT_EQ(Transition_StillShown, 0) << "every start clears it";
    }
    // At this rate the level goes from 1 to 0 in 0.75 s.
    EXPECT_FLOAT_EQ(kFadeRevealRate, -4.0f / 3.0f);
}

TEST_F(TransitionsTest, GrabbingOnlyWhenAllowedStillWaitsTwoFrames) {
    for (int32_t kind : {4, 6}) {
        SetUp();
        Fade_GrabAllowed = 0;
        Begin(kind, kFadeModeHold);
        EXPECT_EQ(IsScreenGrabPending(), 0) << kind;
        // The countdown does not depend on the grab being requested, so the timing is the same
        // with and without it.
        EXPECT_EQ(Transition_GrabCountdown, 2) << kind;
        // Nothing drawn until the countdown has run out.
        Frame(1.0f / 60.0f);
        EXPECT_EQ(Transition_Drawn.count, 0) << kind;
        Frame(1.0f / 60.0f);
        // The frame that ends the countdown already draws.
        EXPECT_GT(Transition_Drawn.count, 0) << kind;
    }
}

TEST_F(TransitionsTest, TwoWipesInARowNeverTakeTheSameDirection) {
    std::set<uint32_t> seen;
    uint32_t last = 0;
    ASSERT_EQ(Fade_Select(1), 1);
    for (int run = 0; run < 64; ++run) {
        // Alternates modes 0 and 1, so the rule must hold from one mode to the other as well.
        FadeBase* fade = Fade_Begin(run & 1);
        ASSERT_NE(fade, nullptr);
        // A wipe keeps its direction in the colour word, as one of the bits 1, 2, 4 and 8. The
        // starting value 0 of last is none of them, so the first comparison passes.
        const uint32_t d = fade->colour;
        EXPECT_TRUE(d == 1 || d == 2 || d == 4 || d == 8) << d;
        EXPECT_NE(d, last) << run;
        last = d;
        seen.insert(d);
    }
    EXPECT_EQ(seen.size(), 4u);
    // The black cross-fade and the fade keep the word they were given.
    Fade_Select(6, 0x77u);
    Fade_Begin(2);
    EXPECT_EQ(*Fade_GetColour(), 0x77u);
}

TEST_F(TransitionsTest, AStillScreenRevealStaysCoveredUntilMovedFromOutside) {
    FadeBase* fade = Begin(3, kFadeModeReveal);
    // Two seconds of frames: with a rate of 0 the level must not drift.
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_EQ(fade->level, 1.0f);
    EXPECT_TRUE(fade->active);
    Fade_SetRate(-4.0f);
    // Each frame takes off 4/30, so the level reaches 0 in the eighth frame, within the ten
    // allowed. The loop tests active first because an ended transition is no longer current, and
    // Frame needs a current one.
    for (int i = 0; i < 10 && fade->active; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_EQ(fade->level, 0.0f);
    EXPECT_FALSE(fade->active);
    EXPECT_EQ(Fade_GetCurrent(), nullptr);
}

TEST_F(TransitionsTest, ACrossFadeHoldKeepsTheStillOnceItsCountdownEnds) {
    Begin(5, kFadeModeHold);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(Transition_GrabCountdown, 1);
    EXPECT_EQ(Transition_StillShown, 0) << "not before the countdown ends";
    Frame(1.0f / 60.0f);
    EXPECT_EQ(Transition_GrabCountdown, 0);
    EXPECT_EQ(Transition_StillShown, 1);
    // Its draw: the still image fading in as the cover rises.
    ASSERT_GT(Transition_Drawn.count, 0);
    // Shapes are logged in drawing order, so the last one lies on top.
    const TransitionShape& still = Transition_Drawn.shapes[Transition_Drawn.count - 1];
    EXPECT_EQ(still.shape, kTransitionShapeImage);
    EXPECT_EQ(still.x, -2);
    EXPECT_EQ(still.width, 641);
    // Without the hold the draw lets the still go.
    Begin(5, 0);
    // Both values are set after the start, which would otherwise leave the countdown at 2 and the
    // flag at 0. The next frame then shows what the draw does to the flag.
    Transition_GrabCountdown = 0;
    Transition_StillShown = 1;
    Frame(1.0f / 60.0f);
    EXPECT_EQ(Transition_StillShown, 0);
}

TEST_F(TransitionsTest, TheBlackCrossFadeDarkensAsTheCoverRises) {
    // Alpha trunc(128 (1 - cos(pi/2 p))) in the device's scale (255 opaque).
    FadeBase* fade = Begin(6, kFadeModeReveal);
    ASSERT_NE(fade, nullptr);
    // Starts at the largest value so that the first comparison passes. The level falls during a
    // reveal, so the alpha may stay equal or fall but not rise. At p = 0.5 it is trunc(37.49) = 37
    // of 128.
    uint32_t last = 0xFFFFFFFFu;
    for (int i = 0; i < 30 && fade->active; ++i) {
        // Emptied before each frame, so that the count and the first shape belong to this frame
        // alone.
        Transition_Drawn = {};
        Frame(1.0f / 30.0f);
        if (!fade->active)
            break;
        ASSERT_EQ(Transition_Drawn.count, 1);
        const uint32_t alpha = Transition_Drawn.shapes[0].colour >> 24;
        EXPECT_LE(alpha, last);
        last = alpha;
    }
    EXPECT_FALSE(fade->active);
    // Fully covered: opaque black.
    SetUp();
    fade = Begin(6, kFadeModeReveal);
    Transition_Drawn = {};
    // Drawn without an update, so the level is still the 1 that a reveal starts from.
    fade->Draw(nullptr);
    ASSERT_EQ(Transition_Drawn.count, 1);
    EXPECT_EQ(Transition_Drawn.shapes[0].colour, 0xFF000000u);
}

TEST_F(TransitionsTest, TheCoveredScreenClearsWhateverLiesUnderIt) {
    // The still render's set-up gives the covered screen an opaque material
    // written whatever the depth below (so that the still picture drawn over
    // it passes), also without a still texture; made once.
    ASSERT_EQ(QoMtlInitEx(8), 1);
    InitStillRender(nullptr, nullptr);
    QoMaterial* cover = Game_RenderState.coverMaterial;
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(QoMtlDepthMode(cover), 2);
    EXPECT_EQ(QoMtlBlendMode(cover), 0);
    InitStillRender(nullptr, nullptr);
    EXPECT_EQ(Game_RenderState.coverMaterial, cover);
    // The fixture does not start the material system, so the test that started it also shuts it
    // down, after the resets.
    TransitionsResetForTests();
    QoPrimMtlResetForTests();
    QoMtlShutdown();
}

TEST_F(TransitionsTest, TheFadeDrawsNothingWithoutItsMaterial) {
    FadeBase* fade = Begin(0, 0);
    // Half covered, so that an empty log cannot be put down to a level of 0.
    fade->level = 0.5f;
    fade->Draw(nullptr);
    EXPECT_EQ(Transition_Drawn.count, 0);
}

TEST_F(TransitionsTest, TheBlackWipeAnchorsItsBlackByDirectionAndRate) {
    // Direction 1 at p = 0.25 covers 640 * 0.25 = 160 pixels plus a margin of 16: x from -16 to
    // 160, width 176, with the edge at 160 - 16 = 144. Direction 2 starts at 480 - 16 = 464, with
    // its edge 64 before that, at 400. A rate that is not positive swaps the sides, which is why
    // the stopped case has its edge at -16 - 64 = -80.
    struct Case {
        uint32_t direction;
        float p, rate;
        // The black rectangle and the soft edge's x or y.
        int32_t x, y, w, h, edge;
    } const cases[] = {
        {1, 0.25f, 2.0f, -16, -16, 176, 240, 144},   // from the left
        {2, 0.25f, 2.0f, 464, -16, 176, 240, 400},   // from the right
        {4, 0.5f, 2.0f, -16, -16, 656, 128, 96},     // from the top
        {8, 0.5f, 2.0f, -16, 96, 656, 128, 74},      // from the bottom
        {1, 0.25f, -1.0f, 464, -16, 176, 240, 400},  // a reveal retreats right
        {2, 0.25f, -1.0f, -16, -16, 176, 240, 144},
        {1, 1.0f, 0.0f, -16, -16, 656, 240, -80},  // stopped covered: whole
        {0, 0.3f, 2.0f, -16, -16, 656, 240, 0},    // no direction: whole
    };
    for (const Case& c : cases) {
        Transition_Drawn = {};
        BlackWipe_DrawAt(c.p, c.rate, c.direction);
        const TransitionDrawLog& log = Transition_Drawn;
        ASSERT_EQ(log.count, c.direction ? 2 : 1) << c.direction;
        // The edge is logged before the black, so the black is last with or without an edge.
        const TransitionShape& black = log.shapes[log.count - 1];
        EXPECT_EQ(black.shape, kTransitionShapeRect);
        EXPECT_EQ(black.x, c.x) << c.direction << " " << c.rate;
        EXPECT_EQ(black.y, c.y) << c.direction << " " << c.rate;
        EXPECT_EQ(black.width, c.w) << c.direction << " " << c.rate;
        EXPECT_EQ(black.height, c.h) << c.direction << " " << c.rate;
        if (c.direction) {
            const TransitionShape& edge = log.shapes[0];
            EXPECT_EQ(edge.shape, kTransitionShapeEdge);
            // Directions 1 and 2 move along x, 4 and 8 along y.
            EXPECT_EQ((c.direction & 3) ? edge.x : edge.y, c.edge) << c.direction << " " << c.rate;
        }
    }
}

TEST_F(TransitionsTest, TheSpinBlacksTheScreenBeforeItsCopies) {
    SpinWipe_DrawSpin(1, 0.5f);
    const TransitionDrawLog& log = Transition_Drawn;
    ASSERT_EQ(log.count, 2 + kSpinCopies);
    EXPECT_EQ(log.shapes[0].shape, kTransitionShapeClear);
    EXPECT_EQ(log.shapes[1].shape, kTransitionShapeRect);
    EXPECT_EQ(log.shapes[1].colour, 0xFF000000u);
    // The copies from the faintest (alpha 128 / 20) to the opaque newest.
    EXPECT_EQ(log.shapes[2].shape, kTransitionShapeSpin);
    // Integer division at each step: 128 / 20 = 6, then 6 * 255 / 128 = 11.
    EXPECT_EQ(log.shapes[2].colour >> 24, uint32_t(128 / 20 * 255 / 128));
    EXPECT_EQ(log.shapes[log.count - 1].colour >> 24, 255u);
    // At p = 0 the newest copy lags 0.005: a little over the whole screen
    // turned by -3.6 degrees (its sine taken at -3), so its first corner
    // (-321, -112 about the centre) lands at about (-6, 17).
    Transition_Drawn = {};
    SpinWipe_DrawSpin(1, 0.0f);
    const TransitionShape& newest = Transition_Drawn.shapes[Transition_Drawn.count - 1];
    EXPECT_NEAR(newest.x, -6, 1);
    EXPECT_NEAR(newest.y, 17, 1);
}

TEST_F(TransitionsTest, ConfiguredKindsAndTheirNames) {
    struct Case {
        const char* name;
        int32_t kind;
    } const cases[] = {
        {"", 0},         {"blackwipe", 1}, {"StillScreenWipe", 2}, {"stillscreen", 3},
        {"SPINWIPE", 4}, {"crossfade", 5}, {"blackcrossfade", 6},  {"nosuchfade", 0}};
    // Case does not matter, and an empty or unknown name gives kind 0.
    for (const Case& c : cases)
        EXPECT_EQ(Fade_KindFromName(c.name), c.kind) << c.name;
    GameRules.fadeTypeInGame = 3;
    GameRules.fadeTypeAreaChange = 5;
    EXPECT_EQ(Fade_GetInGameKind(), 3);
    EXPECT_EQ(Fade_GetAreaChangeKind(), 5);
    // A default record gives kind 6 for both. It also undoes the two values set above, which the
    // fixture does not reset.
    GameRules = GameRulesRecord{};
    EXPECT_EQ(Fade_GetInGameKind(), 6);
    EXPECT_EQ(Fade_GetAreaChangeKind(), 6);
}

TEST_F(TransitionsTest, TheGrabRequestIsATruthValue) {
    // Any value but zero is stored and returned as 1.
    EXPECT_EQ(SetScreenGrabPending(7), 1);
    EXPECT_EQ(IsScreenGrabPending(), 1);
    EXPECT_EQ(SetScreenGrabPending(0), 0);
    EXPECT_EQ(IsScreenGrabPending(), 0);
}

}  // namespace
