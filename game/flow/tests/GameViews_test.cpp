// The frame's render views: the single game view, the two split views with
// their callbacks and overlay view, the split glow drawn only with a timer,
// and the reset operations.
#include "game/flow/GameViews.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/hud/ControlsOverlay.h"

#include <gtest/gtest.h>

namespace {

// Checks how the camera's view records become engine views, and how those views draw overlays,
// split glow, messages and edge arrows. Most tests fill GameCam, run GameViews_Setup or a GameCam
// operation, then read the results from globals such as QoEngineViews, or call the render
// functions directly. Because that state is global, the fixture points Game_CoopCamState at
// GameCam and resets the state before and after each test. View mode and view count have to be
// chosen before GameViews_Setup, which builds the engine views from them.
class GameViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCamStateResetForTests();
        GameViewsResetForTests();
        QoEngineViewResetForTests();
        saved = Game_CoopCamState;
        Game_CoopCamState = &GameCam;
    }
    void TearDown() override {
        Game_CoopCamState = saved;
        GameCamStateResetForTests();
        GameViewsResetForTests();
        QoEngineViewResetForTests();
    }
    GameCamState* saved = nullptr;
};

TEST_F(GameViewsTest, SingleViewWithoutPlayerViews) {
    GameCam.viewMode = kGameViewModeNone;
    EXPECT_EQ(GameViews_Setup(), 1);
    // Engine view 0 stays active as the main view, so the game's views start at index 1: the
    // single view is QoEngineViews[1] and entry 2 stays inactive.
    EXPECT_EQ(GameCam.viewBase, 1);
    EXPECT_EQ(GameViews_SingleView, 1);
    const QoEngineView& v = QoEngineViews[1];
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.clearFlags, 0xB00u);
    EXPECT_FLOAT_EQ(v.clearDepth, 1.0f);
    EXPECT_EQ(v.callbacks[kGameViewPhaseMain], &GameView_RenderMain);
    EXPECT_EQ(v.callbacks[kGameViewPhaseHook], &GameView_RenderPhaseHook);
    EXPECT_EQ(v.callbacks[kGameViewPhaseSplit], &GameView_RenderSplitOverlay);
    EXPECT_EQ(v.callbacks[kGameViewPhaseOverlay], &GameView_RenderOverlay);
    EXPECT_EQ(QoEngineViews[2].active, 0);
    EXPECT_EQ(QoEngineViews[0].active, 1);
}

TEST_F(GameViewsTest, SplitModeGivesEachPlayerViewItsEngineView) {
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    GameCam.viewCount = 2;
    GameViews_Setup();
    EXPECT_EQ(GameViews_SingleView, 0);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(QoEngineViews[1 + i].active, 1) << i;
        EXPECT_EQ(QoEngineViews[1 + i].callbacks[kGameViewPhaseMain], &GameView_RenderMain);
        // The key is the engine view's index, base 1 plus the record number: record 0 holds 1 and
        // record 1 holds 2.
        EXPECT_EQ(GameCam.records[i].ownerKey, 1 + i);
    }
    // No blend: the overlay view is the first one.
    EXPECT_EQ(GameCam.overlayView, 1);

    // A view set up again with the no-overlay switch loses its overlay; the
    // main view draws it.
    GameViews_NoOverlay = 1;
    // This call runs over views that are already set up, so it has to clear the overlay callback
    // the first call left in view 1, not just skip setting it.
    GameViews_Setup();
    EXPECT_EQ(QoEngineViews[1].callbacks[kGameViewPhaseOverlay], nullptr);
    EXPECT_EQ(QoEngineViews[0].callbacks[kGameViewPhaseOverlay], &GameView_RenderOverlay);
}

TEST_F(GameViewsTest, OnlyTheEngineViewsAreUsed) {
    // Four quarter views: only two engine views exist past the base.
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeFull);
    GameCam.viewCount = 4;
    GameViews_Setup();
    EXPECT_EQ(QoEngineViews[1].active, 1);
    EXPECT_EQ(QoEngineViews[2].active, 1);
    // Records 0 and 1 take engine views 1 and 2; record 2 would need a third, so its key stays 0.
    EXPECT_EQ(GameCam.records[2].ownerKey, 0);
}

TEST_F(GameViewsTest, SplitGlowNeedsTheTimer) {
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    GameCam.split.crosses = 1;
    GameCam.split.p[0] = 0.5f;
    GameCam.split.q[0] = 0.5f;
    GameCam.split.q[1] = 1.0f;
    float pts[8];
    int32_t alpha = -1;
    // The split line is set but the timers are still 0 from the reset, so the line alone gives no
    // glow.
    EXPECT_FALSE(GameView_SplitGlowQuad(&GameCam, 0, pts, &alpha));
    GameCam.splitTimers[0] = 0.25f;  // half faded in
    ASSERT_TRUE(GameView_SplitGlowQuad(&GameCam, 3, pts, &alpha));
    EXPECT_EQ(alpha, 64);
    GameView_DrawSplitGlow();  // draws without a device
}

TEST_F(GameViewsTest, TheOverlayShowsTheWorldsMessageOnceAndTheExtraOverlayWhileAsked) {
    WorldInfo world{};
    int32_t message = 0;
    WorldInfo* savedWorld = WorldInfo_Current;
    // The world is a local, so the global pointer must be put back before the test returns. The
    // checks here are EXPECTs, which carry on after a failure and still reach the restore.
    WorldInfo_Current = &world;
    QoSeamsResetForTests();
    Game_MessageFlags = kGameMessageShow;
    GameView_RenderOverlay(1, nullptr);
    EXPECT_EQ(QoSeamCalls("Hud_DrawMessage"), 0) << "the world has no message";
    // The request is kept while the world has no message, so it can still be met once
    // messageRecord is set.
    EXPECT_EQ(Game_MessageFlags, kGameMessageShow);
    world.messageRecord = &message;
    Game_MessageFlags |= kGameMessageExtraOverlay;
    GameView_RenderOverlay(1, nullptr);
    GameView_RenderOverlay(1, nullptr);
    // Two renders draw the message once, because drawing it clears kGameMessageShow, while the
    // extra overlay is drawn both times because its flag stays set.
    EXPECT_EQ(QoSeamCalls("Hud_DrawMessage"), 1);
    EXPECT_EQ(QoSeamCalls("Hud_ExtraOverlay"), 2);
    EXPECT_EQ(Game_MessageFlags, kGameMessageExtraOverlay);
    EXPECT_EQ(GameView_ScreenDim(0xFF0000FFu), 0xFF0000FFu);
    GameViews_DebugSwitches.screenDim = 1;
    // Dimming halves each byte, alpha included: 0xFF becomes 0x7F and 0x00 stays 0x00.
    EXPECT_EQ(GameView_ScreenDim(0xFF0000FFu), 0x7F00007Fu);
    WorldInfo_Current = savedWorld;

    // The controller set-up overlay is drawn over the HUD while it is open.
    ControlsOverlayResetForTests();
    ApiTextResetForTests();
    Controls_Configure(nullptr);
    ControlsOverlay.texts[2] = "Controls";
    GameView_RenderOverlay(1, nullptr);
    EXPECT_EQ(ApiText_LastCall.calls, 0) << "shut";
    Controls_Open(2, 0, -1, 0);
    GameView_RenderOverlay(1, nullptr);
    EXPECT_STREQ(ApiText_FirstCall.text, "Controls");
    EXPECT_EQ(ApiText_FirstCall.y, 0.97f);
    Controls_Close();
    ControlsOverlayResetForTests();
    ApiTextResetForTests();
    QoSeamsResetForTests();
}

TEST_F(GameViewsTest, WithoutACoopCameraTheViewLooksFromBehindItsCharacter) {
    static GameObject chars[2];
    chars[0] = GameObject{};
    chars[1] = GameObject{};
    chars[0].charFlags = chars[1].charFlags = kCharFlagPlayerControlled;
    chars[0].pos = {1.0f, 0.0f, 2.0f};
    PlayerCharacters[0] = &chars[0];
    PlayerCharacters[1] = &chars[1];
    const QoCamera savedMain = QoCameraMain;
    QoCameraMain.mtx = QoMtx{};
    for (int32_t i = 0; i < 4; ++i)
        QoCameraMain.mtx.m[i][i] = 1.0f;
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeFull);
    // The two player-controlled characters give two views here; the count comes from the update
    // instead of being set by hand.
    GameCam_UpdatePlayerViews();
    ASSERT_EQ(GameCam.viewCount, 2);
    GameViews_Setup();
    const int32_t savedView = QoViewCurrentIndex;
    QoViewCurrentIndex = 1;  // player 1's view
    struct Case {
        uint16_t heading;
        float x, z;  // where the camera stands
    };
    // The character stands at (1, 0, 2) and the camera goes 0.25 behind it at height 2.5. Heading
    // 0 faces +z, giving z 2 - 0.25 = 1.75; 0x4000 is a quarter of the 16-bit turn and faces +x,
    // giving x 1 - 0.25 = 0.75.
    for (const Case& c : {Case{0, 1.0f, 1.75f}, Case{0x4000, 0.75f, 2.0f}}) {
        chars[0].heading = c.heading;
        GameView_SetCamera();
        const QoMtx& m = QoCameraCurrent->mtx;
        EXPECT_NEAR(m.m[3][0], c.x, 1e-5f) << c.heading;
        EXPECT_NEAR(m.m[3][1], 2.5f, 1e-5f);
        EXPECT_NEAR(m.m[3][2], c.z, 1e-5f) << c.heading;
    }
    QoViewCurrentIndex = savedView;
    QoCameraMain = savedMain;
    PlayerCharacters[0] = PlayerCharacters[1] = nullptr;
}

TEST_F(GameViewsTest, ResetOperations) {
    GameCam.viewCount = 2;
    GameCam.viewBase = 1;
    GameCam.splitState = 2;
    GameCam.splitAllowed = 1;
    GameCam.resetRequest = 1;
    GameCam.splitTimers[0] = 0.3f;
    GameCam_ResetViews();
    EXPECT_EQ(GameCam.viewCount, 0);
    EXPECT_EQ(GameCam.viewBase, 0);
    EXPECT_EQ(GameCam.splitState, 0);
    EXPECT_EQ(GameCam.splitAllowed, 0);
    EXPECT_EQ(GameCam.resetRequest, 0);
    EXPECT_EQ(GameCam.splitTimers[0], 0.0f);

    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    GameCam_AddPlayerView(0, 0, 1);
    GameCam_AddPlayerView(1, 1, 1);
    // Proves the view exists first; otherwise the -1 after the release would also pass if adding
    // it had failed.
    ASSERT_GE(GameCam_GetPlayerView(1), 0);
    GameCam_ReleaseAllViews();
    EXPECT_EQ(GameCam_GetPlayerView(0), -1);
    EXPECT_EQ(GameCam_GetPlayerView(1), -1);

    GameCam_Clear(&GameCam);
    EXPECT_EQ(GameCam.viewMode, kGameViewModeNone);
    EXPECT_EQ(GameCam.recordCount, 0);
}

}  // namespace

namespace {

TEST_F(GameViewsTest, TwoListenersOnlyDuringASplitBlend) {
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    GameCam_AddPlayerView(0, 0, 1);
    GameCam_AddPlayerView(1, 1, 1);
    GameCam.viewCount = 2;
    EXPECT_FALSE(GameCam_SetListeners());
    // A weight on one of the two records is enough to make the blend active; two views by
    // themselves do not bring two listeners.
    GameCam.records[1].blendWeight = 0.5f;
    ASSERT_TRUE(GameCam_IsSplitBlendActive());
    EXPECT_TRUE(GameCam_SetListeners());
}

}  // namespace

namespace {

TEST_F(GameViewsTest, EdgeArrowWhereTheLineLeavesThePolygon) {
    GameView view = {};
    view.centre[0] = view.centre[1] = 0.5f;
    const float square[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    GameView_SetPolygon(&view, square, 4);
    float out[2] = {-1.0f, -1.0f};
    // Far right of the screen (clip x 3): leaves by the right edge at y 0.5.
    const float right[2] = {3.0f, 0.0f};
    ASSERT_TRUE(GameView_DrawEdgeArrow(&view, right, 2, 1.0f, out));
    // The line from the centre crosses the right edge at x 1, 0.5 away, and the arrow is pulled in
    // to 0.85 of that: 0.5 + 0.425 = 0.925.
    EXPECT_NEAR(out[0], 0.5f + 0.5f * 0.85f, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f, 1e-5f);
    // Clip y 3 is below the screen with y down, above it with y up.
    const float below[2] = {0.0f, 3.0f};
    ASSERT_TRUE(GameView_DrawEdgeArrow(&view, below, 2, 1.0f, out));
    EXPECT_GT(out[1], 0.5f);
    // The point is the same and only the third argument changes, 2 for y down and 0 for y up,
    // which moves the arrow to the other half.
    ASSERT_TRUE(GameView_DrawEdgeArrow(&view, below, 0, 1.0f, out));
    EXPECT_LT(out[1], 0.5f);
    // A point inside the view: no crossing, no arrow.
    const float inside[2] = {0.1f, 0.1f};
    EXPECT_FALSE(GameView_DrawEdgeArrow(&view, inside, 2, 1.0f, out));
    // No polygon: nothing.
    GameView_SetPolygon(&view, nullptr, 0);
    // The same point gave an arrow earlier, so the refusal comes from the missing polygon.
    EXPECT_FALSE(GameView_DrawEdgeArrow(&view, right, 2, 1.0f, out));
}

}  // namespace
