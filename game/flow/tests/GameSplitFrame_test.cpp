// The split views on a software device: the views' render targets made once a
// run and lent while the split blends, and a split frame drawn through the
// view loop into a 160 x 120 target, each view cut to its side of the line by
// its polygon.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrhelpers.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qosplitclip.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/screen_replay.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/GameViews.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kSplitFrameW = 160;
constexpr uint32_t kSplitFrameH = 120;
// Not black: the views' polygons draw black.
constexpr uint32_t kSplitFrameClear = 0xFF204060u;

class GameSplitFrameTest : public mtl_test::MtlShaderTest {
protected:
    void SetUp() override {
        MtlShaderTest::SetUp();
        Reset();
        saved = Game_CoopCamState;
        Game_CoopCamState = &GameCam;
        StartShaders(kSplitFrameW, kSplitFrameH, 6);
        QoPrimInit();
    }
    void TearDown() override {
        Game_CoopCamState = saved;
        Reset();
        MtlShaderTest::TearDown();
    }
    static void Reset() {
        GameCamStateResetForTests();
        GameViewsResetForTests();
        QoPrimSlotsResetForTests();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoRndrViewLoopResetForTests();
        QoCameraResetForTests();
        QoViewResetForTests();
        QoSplitClipResetForTests();
        QoRndrHelpersResetForTests();
    }
    // Split mode with two views, the players at (x0, y0) and (x1, y1) on the
    // screen, the line through the centre across them and both views blending.
    static void Split(float x0, float y0, float x1, float y1) {
        GameCam.viewMode = kGameViewModeNone;
        GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
        GameCam.viewCount = 2;
        GameCam.records[0].playerPoint[0] = x0;
        GameCam.records[0].playerPoint[1] = y0;
        GameCam.records[1].playerPoint[0] = x1;
        GameCam.records[1].playerPoint[1] = y1;
        GameCam_SplitLine(&GameCam, true);
        ASSERT_TRUE(GameCam_ClipSplitLine(&GameCam));
        GameCam_SetViewPolygons(&GameCam);
        GameCam.records[0].blendWeight = GameCam.records[1].blendWeight = 1.0f;
    }
    GameCamState* saved = nullptr;
};

TEST_F(GameSplitFrameTest, TargetsAreMadeOnceAndLentWhileTheSplitBlends) {
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    ASSERT_TRUE(GameCam.targetsMade);
    QoTexture* shared = GameCam.sharedTarget;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->width, int32_t(kSplitFrameW));
    EXPECT_EQ(shared->height, int32_t(kSplitFrameH));
    EXPECT_EQ(shared->format, kQoTexFormatArgbTarget);
    QoMaterial* materials[kGameViewRecords];
    for (int32_t i = 0; i < kGameViewRecords; ++i) {
        const GameView& v = GameCam.records[i];
        EXPECT_EQ(v.renderTarget, shared) << i;
        ASSERT_NE(v.material, nullptr) << i;
        EXPECT_NE(v.material->textureHandle, 0) << i;
        materials[i] = v.material;
    }
    EXPECT_EQ(GameCam.records[0].material->setup.filterLevel, 1.0f);

    // Other modes rebuild the records but keep the targets made.
    GameCam_SetViewMode(&GameCam, kGameViewModeFull);
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    for (int32_t i = 0; i < kGameViewRecords; ++i) {
        EXPECT_EQ(GameCam.records[i].material, materials[i]) << i;
        EXPECT_EQ(GameCam.records[i].renderTarget, shared) << i;
    }

    GameCam.viewCount = 2;
    GameViews_Setup();
    EXPECT_EQ(QoEngineViews[2].postEffectTarget, 0) << "no blend: nothing lent";
    GameCam.records[0].blendWeight = 0.5f;
    GameViews_Setup();
    EXPECT_NE(GameCam.records[0].targetHandle, 0);
    EXPECT_EQ(GameCam.records[1].targetHandle, GameCam.records[0].targetHandle) << "one handle";
    EXPECT_EQ(QoEngineViews[2].postEffectTarget, GameCam.records[0].targetHandle);
    GameCam.records[0].blendWeight = 0.0f;
    GameViews_Setup();
    EXPECT_EQ(QoEngineViews[2].postEffectTarget, 0);
    GameCam.records[0].blendWeight = 0.5f;
    GameViews_Setup();
    GameCam.viewCount = 0;  // back to the single view: the lent target returns
    GameViews_Setup();
    EXPECT_EQ(QoEngineViews[2].postEffectTarget, 0);
}

TEST_F(GameSplitFrameTest, QuarterViewsGetTargetsOfTheirShare) {
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeFull);
    const GameView& v = GameCam.records[1];
    ASSERT_NE(v.renderTarget, nullptr);
    EXPECT_EQ(v.renderTarget->width, int32_t(kSplitFrameW / 2));
    EXPECT_EQ(v.renderTarget->height, int32_t(kSplitFrameH / 2));
    EXPECT_NE(v.renderTarget, GameCam.records[0].renderTarget);
    EXPECT_EQ(v.material->setup.filterLevel, 2.0f);
    EXPECT_EQ(GameCam.sharedTarget, nullptr);
}

// Each view's pass of phase 0, replayed alone, covers its player's side of
// the split line and leaves the other side as cleared, for lines round the
// circle.
TEST_F(GameSplitFrameTest, ASplitFrameCutsEachViewToItsSide) {
    struct Case {
        float players[4];
    };
    const Case cases[] = {
        {{0.2f, 0.5f, 0.8f, 0.5f}},  // side by side: a vertical line
        {{0.5f, 0.1f, 0.5f, 0.9f}},  // one above the other
        {{0.2f, 0.3f, 0.8f, 0.7f}},  // a diagonal
        {{0.9f, 0.2f, 0.1f, 0.6f}},
    };
    for (const Case& c : cases) {
        GameCamStateResetForTests();
        QoSplitClipResetForTests();
        Split(c.players[0], c.players[1], c.players[2], c.players[3]);
        GameViews_Setup();
        for (int32_t v : {1, 2})
            ASSERT_GE(QoEngineViews[v].backgroundCount, 3) << v;
        QoRndrDrawViews();
        QoPrimFrameTurnOver();
        const GameSplitGeometry& g = GameCam.split;
        const float ex = g.q[0] - g.p[0], ey = g.q[1] - g.p[1];
        const float len = std::sqrt(ex * ex + ey * ey);
        auto side = [&](float x, float y) { return (ex * (y - g.p[1]) - ey * (x - g.p[0])) / len; };
        for (int32_t v : {1, 2}) {
            const float* player = GameCam.records[v - 1].playerPoint;
            const float own = side(player[0], player[1]);
            QoDrawList* list = QoEngineViewBuildSlots(v)[kQoViewSlotScene];
            ASSERT_NE(list, nullptr);
            QoD3DClear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                       kSplitFrameClear, 1.0f, 0);
            QoDeviceRecord.device->beginScene();
            QoDrawListReplay(v, kQoViewSlotScene, list);
            QoDeviceRecord.device->endScene();
            const std::vector<uint32_t> pixels = screen_replay::Pixels(kSplitFrameW, kSplitFrameH);
            int32_t wrong = 0, drawn = 0;
            for (uint32_t y = 0; y < kSplitFrameH; ++y)
                for (uint32_t x = 0; x < kSplitFrameW; ++x) {
                    const float s = side((float(x) + 0.5f) / float(kSplitFrameW),
                                         (float(y) + 0.5f) / float(kSplitFrameH));
                    if (std::fabs(s) < 1.5f / float(kSplitFrameH))
                        continue;  // on the line
                    const bool mine = (s > 0.0f) == (own > 0.0f);
                    const bool lit = pixels[y * kSplitFrameW + x] != kSplitFrameClear;
                    drawn += lit;
                    wrong += mine != lit;
                }
            EXPECT_EQ(wrong, 0) << "view " << v << " players " << c.players[0] << ","
                                << c.players[1];
            EXPECT_GT(drawn, 0);
        }
        QoRenderBufferFlip();  // the next frame starts with empty slots
        QoRenderBufferFlip();
    }
}

// The divider over the second view is a black band along the line where it
// crosses the screen, and nothing else.
TEST_F(GameSplitFrameTest, TheDividerLiesAlongTheSplitLine) {
    Split(0.2f, 0.3f, 0.8f, 0.7f);
    GameViews_Setup();
    QoViewCurrentIndex = GameCam.viewBase + 1;
    GameView_DrawSplitDivider();
    QoViewCurrentIndex = 0;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    screen_replay::Replay(kWhite);
    const std::vector<uint32_t> pixels = screen_replay::Pixels(kSplitFrameW, kSplitFrameH);
    const GameSplitGeometry& g = GameCam.split;
    // Distances in pixels from the line through P and Q.
    const float px = g.p[0] * kSplitFrameW, py = g.p[1] * kSplitFrameH;
    const float ex = g.q[0] * kSplitFrameW - px, ey = g.q[1] * kSplitFrameH - py;
    const float len = std::sqrt(ex * ex + ey * ey);
    int32_t band = 0, stray = 0, notBlack = 0;
    for (uint32_t y = 0; y < kSplitFrameH; ++y)
        for (uint32_t x = 0; x < kSplitFrameW; ++x) {
            const uint32_t pixel = pixels[y * kSplitFrameW + x];
            if (pixel == kWhite)
                continue;
            notBlack += pixel != 0xFF000000u;
            const float d =
                std::fabs(ex * (float(y) + 0.5f - py) - ey * (float(x) + 0.5f - px)) / len;
            ++(d <= 2.5f ? band : stray);
        }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(notBlack, 0) << "the band is opaque black";
    EXPECT_GT(float(band), len * 0.9f) << "the band runs the whole crossing";
}

}  // namespace
