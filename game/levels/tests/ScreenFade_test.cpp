#include "game/levels/ScreenFade.h"

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "game/hud/Transitions.h"
#include "game/levels/FadeTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A transition whose Start is seen.
class StartCounting : public Fade {
public:
    void Start() override { ++starts; }
    int starts = 0;
};

struct ScreenFadeTest : ::testing::Test {
    FadeTable saved = Fade_Table;
    Fade plain;
    BlackWipe wipe;
    StillScreen still;
    StartCounting counting;

    void SetUp() override {
        Fade_Table = {};
        Fade_Table.fades[0] = &plain;
        Fade_Table.fades[1] = &wipe;
        Fade_Table.fades[3] = &still;
        Fade_SetCurrent(nullptr);
    }
    void TearDown() override {
        Fade_SetCurrent(nullptr);
        Fade_Table = saved;
    }
    // One update of the current transition with the frame time.
    static void Step(float frameTime) {
        ThingUpdateData data{};
        data.frameTime = frameTime;
        Fade_GetCurrent()->Update(&data);
    }
};

}  // namespace

TEST_F(ScreenFadeTest, NothingCurrentAnswersTheDefaults) {
    EXPECT_EQ(Fade_Begin(1), nullptr);
    EXPECT_EQ(Fade_GetMode(), 0);
    EXPECT_EQ(Fade_GetLevel(), 0.0f);
    EXPECT_EQ(Fade_SetLevel(0.5f), nullptr);
    EXPECT_EQ(Fade_GetRate(), 0.0f);
    EXPECT_EQ(Fade_SetRate(2.0f), nullptr);
    EXPECT_EQ(Fade_GetColour(), nullptr);
    EXPECT_EQ(Fade_CurrentKind(), -1);
    EXPECT_EQ(Fade_GetCurrent(), nullptr);
}

TEST_F(ScreenFadeTest, SelectFindsTheKindsTransition) {
    // -1, a kind outside the table and a kind with no transition: 0, and the
    // current one stays.
    ASSERT_EQ(Fade_Select(1, 0x11), 1);
    ASSERT_NE(Fade_Begin(2), nullptr);
    const uint32_t word = *Fade_GetColour();  // the wipe's direction bit
    for (int32_t kind : {-1, 7, 100, 2}) {
        EXPECT_EQ(Fade_Select(kind, 0x22), 0) << kind;
        EXPECT_EQ(Fade_CurrentKind(), 1) << kind;
        EXPECT_EQ(*Fade_GetColour(), word) << kind;
        EXPECT_EQ(wipe.active, 1) << kind;
    }
    // Another kind: the active previous one is let go.
    EXPECT_EQ(Fade_Select(3, 0xFF000000u), 1);
    EXPECT_EQ(Fade_CurrentKind(), 3);
    EXPECT_EQ(wipe.active, 0);
    EXPECT_EQ(Fade_GetCurrent(), &still);
    EXPECT_EQ(*Fade_GetColour(), 0xFF000000u);
    *Fade_GetColour() = 7;
    EXPECT_EQ(still.colour, 7u);
    // Selecting the current one again keeps it active.
    Fade_Begin(1);
    EXPECT_EQ(Fade_Select(3, 1), 1);
    EXPECT_EQ(still.active, 1);
    // Replacing the current one directly lets it go as well.
    Fade_SetCurrent(&plain);
    EXPECT_EQ(still.active, 0);
    EXPECT_EQ(Fade_CurrentKind(), 0);
}

TEST_F(ScreenFadeTest, BeginStartsTheTransitionInItsMode) {
    Fade_Table.fades[0] = &counting;
    ASSERT_EQ(Fade_Select(0), 1);
    counting.justCovered = 3;
    EXPECT_EQ(Fade_Begin(0x102), &counting);
    EXPECT_EQ(counting.active, 1);
    EXPECT_EQ(Fade_GetMode(), 2);  // the mode is a byte
    EXPECT_EQ(counting.justCovered, 0);
    EXPECT_EQ(counting.starts, 1);
    EXPECT_EQ(Fade_SetRate(-0.5f), &counting);
    EXPECT_EQ(Fade_GetRate(), -0.5f);
    const struct {
        float in, out;
    } kLevels[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : kLevels) {
        EXPECT_EQ(Fade_SetLevel(c.in), &counting);
        EXPECT_EQ(Fade_GetLevel(), c.out) << c.in;
    }
}

TEST_F(ScreenFadeTest, TheUpdateCapsTheFrameTimeAndCountsTheCoveredFrame) {
    ASSERT_EQ(Fade_Select(0), 1);
    Fade_Begin(2);
    Fade_SetRate(2.0f);
    Step(0.1f);  // a tenth of a second counts as a thirtieth
    EXPECT_NEAR(Fade_GetLevel(), 1.0f / 15.0f, 1e-6f);
    EXPECT_EQ(plain.justCovered, 0);
    Fade_SetLevel(0.99f);
    Step(1.0f / 60.0f);
    EXPECT_EQ(Fade_GetLevel(), 1.0f);
    EXPECT_EQ(plain.justCovered, 1);
    // Covered: it stops, stays current and active.
    EXPECT_EQ(Fade_GetRate(), 0.0f);
    EXPECT_EQ(Fade_GetCurrent(), &plain);
    EXPECT_EQ(plain.active, 1);
    Step(1.0f / 60.0f);
    EXPECT_EQ(plain.justCovered, 0) << "one update only";
    Step(1.0f / 60.0f);
    EXPECT_EQ(plain.justCovered, 0);
    // A negative or missing frame time moves nothing.
    Fade_SetLevel(0.5f);
    Fade_SetRate(-1.0f);
    Step(-1.0f);
    plain.Update(nullptr);
    EXPECT_EQ(Fade_GetLevel(), 0.5f);
    EXPECT_EQ(Fade_GetRate(), -1.0f);
}

TEST_F(ScreenFadeTest, RunningBackToZeroReleasesTheTransition) {
    ASSERT_EQ(Fade_Select(0), 1);
    Fade_Begin(1);
    Fade_SetLevel(1.0f);
    Fade_SetRate(-0.5f);
    ThingUpdateData data{};
    data.frameTime = 1.0f / 30.0f;
    for (int i = 0; i < 59; ++i)
        plain.Update(&data);
    EXPECT_GT(Fade_GetLevel(), 0.0f);
    EXPECT_EQ(plain.active, 1);
    plain.Update(&data);
    plain.Update(&data);  // two steps more: at most one is a rounding error away
    EXPECT_EQ(plain.level, 0.0f);
    EXPECT_EQ(plain.rate, 0.0f);
    EXPECT_EQ(plain.active, 0);
    EXPECT_EQ(Fade_GetCurrent(), nullptr);
    EXPECT_EQ(Fade_CurrentKind(), -1);
}

TEST_F(ScreenFadeTest, LevelSetToZeroReleasesOnlyAMovingTransition) {
    ASSERT_EQ(Fade_Select(0), 1);
    Fade_Begin(1);
    Fade_SetLevel(0.0f);
    Fade_SetRate(0.0f);
    Step(1.0f / 60.0f);  // rate 0: it stays current
    EXPECT_EQ(Fade_GetCurrent(), &plain);
    EXPECT_EQ(plain.active, 1);
    Fade_SetRate(-1.0f);
    Step(1.0f / 60.0f);
    EXPECT_EQ(Fade_GetCurrent(), nullptr);
    EXPECT_EQ(plain.active, 0);
    // Updating a transition makes it the current one.
    wipe.Update(nullptr);
    EXPECT_EQ(Fade_CurrentKind(), 1);
}

TEST_F(ScreenFadeTest, TheOverlaySystemRunsActiveTransitions) {
    OverlaySystem overlays;
    ASSERT_EQ(overlays.AddOverlay(&plain), 1);
    ASSERT_EQ(Fade_Select(0), 1);
    Fade_Begin(2);
    Fade_SetRate(1.0f);
    ThingUpdateData data{};
    data.frameTime = 1.0f / 30.0f;
    overlays.Update(1, &data);
    overlays.Render(7, &data);
    EXPECT_NEAR(Fade_GetLevel(), 1.0f / 30.0f, 1e-6f);
    // The kinds with their own update move by FadeBase's too; selecting one
    // lets the previous one go, and only active ones run.
    ASSERT_EQ(overlays.AddOverlay(&still), 1);
    ASSERT_EQ(Fade_Select(3), 1);
    Fade_Begin(2);
    Fade_SetRate(1.0f);
    overlays.Update(1, &data);
    EXPECT_NEAR(still.level, 1.0f / 30.0f, 1e-6f);
    EXPECT_EQ(plain.active, 0);
    EXPECT_NEAR(plain.level, 1.0f / 30.0f, 1e-6f);
}
