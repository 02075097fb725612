// The game's screen overlays: the fade screen and its overlay specials, the
// cover word, the letterbox bars, the clip distances and fog colours, and
// the camera aspect.
#include "game/flow/ScreenOverlays.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoprim.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/flow/gameflow.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> g_screenOverlaysHookSaw;
float g_screenOverlaysHookGives = -1.0f;
void ScreenOverlaysTest_hook(float* fade) {
    g_screenOverlaysHookSaw.push_back(*fade);
    if (g_screenOverlaysHookGives >= 0.0f)
        *fade = g_screenOverlaysHookGives;
}

struct ScreenOverlaysTest : ::testing::Test {
    void SetUp() override {
        QoPrimSlotsResetForTests();
        ScreenOverlaysResetForTests();
        ScreenFadeResetForTests();
        g_screenOverlaysHookSaw.clear();
        g_screenOverlaysHookGives = -1.0f;
        savedAspect = g_pcSettings.AspectRatio;
        savedWorld = WorldInfo_Current;
        savedCamera = *QoCameraCurrent;
    }
    void TearDown() override {
        QoPrimSlotsResetForTests();
        ScreenOverlaysResetForTests();
        ScreenFadeResetForTests();
        g_pcSettings.AspectRatio = savedAspect;
        WorldInfo_Current = savedWorld;
        *QoCameraCurrent = savedCamera;
        ApiText_SetAspect(1.0f, 1.0f);
    }
    int32_t savedAspect = 0;
    WorldInfo* savedWorld = nullptr;
    QoCamera savedCamera{};
};

TEST_F(ScreenOverlaysTest, TheFadeScreenDrawsTheOverlaySpecialsOnlyWhileFading) {
    // The overlay specials go at 1 - fade (the hook sees the fade they get);
    // a fade of exactly 1 draws none. Equal colours clear plainly, two
    // colours shade.
    GameRenderState& s = Game_RenderState;
    int dummyScene = 0;
    s.overlayScene = reinterpret_cast<QoScene*>(&dummyScene);
    s.fadeHook = ScreenOverlaysTest_hook;
    struct Case {
        float fade;
        uint32_t top, bottom;
        std::vector<float> hookSaw;
        int32_t gradients;
    } const cases[] = {
        {1.0f, 0xFF000000u, 0xFF000000u, {}, 0},
        {0.5f, 0xFF000000u, 0xFF000000u, {0.5f}, 0},
        {0.25f, 0xFF102030u, 0xFF405060u, {0.75f}, 1},
    };
    for (const Case& c : cases) {
        g_screenOverlaysHookSaw.clear();
        s.fadeScreenGradients = 0;
        s.fadeLevel = c.fade;
        s.fadeColours[0] = c.top;
        s.fadeColours[1] = c.bottom;
        const QoMtx before = QoCameraCurrent->mtx;
        Game_RenderFadeScreen();
        EXPECT_EQ(g_screenOverlaysHookSaw, c.hookSaw) << c.fade;
        EXPECT_EQ(s.fadeScreenGradients, c.gradients) << c.fade;
        EXPECT_EQ(s.lastFadeClear, c.top) << c.fade;
        // The game camera was reset to identity; the current one came back.
        EXPECT_FLOAT_EQ(s.camera.mtx.m[3][2], 0.0f);
        EXPECT_FLOAT_EQ(s.camera.mtx.m[2][2], 1.0f);
        EXPECT_FLOAT_EQ(QoCameraCurrent->mtx.m[3][0], before.m[3][0]);
    }
    // No overlay scene: nothing; a hook that takes the fade to 0 stops them.
    s.overlayScene = nullptr;
    EXPECT_EQ(Overlay_DrawSpecials(0.5f, false), 0);
    s.overlayScene = reinterpret_cast<QoScene*>(&dummyScene);
    g_screenOverlaysHookGives = 0.0f;
    g_screenOverlaysHookSaw.clear();
    EXPECT_EQ(Overlay_DrawSpecials(0.5f, false), 0);
    EXPECT_EQ(g_screenOverlaysHookSaw.size(), 1u);
    EXPECT_EQ(Overlay_DrawSpecials(0.5f, true), 0);  // no hook asked
    EXPECT_EQ(g_screenOverlaysHookSaw.size(), 1u);
}

TEST_F(ScreenOverlaysTest, TheCoverWordForTheNextFrame) {
    struct Case {
        const char* what;
        void (*set)(GameRenderState&);
        uint8_t covered;
    } const cases[] = {
        {"nothing", [](GameRenderState&) {}, 0},
        {"fading", [](GameRenderState& s) { s.fadeLevel = 0.5f; }, 1},
        {"fully faded", [](GameRenderState& s) { s.fadeLevel = 0.0f; }, 0},
        {"a pending request",
         [](GameRenderState& s) {
             s.requestId = 3;
             s.requestFlag = 1;
         },
         1},
        {"a request without its flag", [](GameRenderState& s) { s.requestId = 3; }, 0},
        {"the second special camera mode", [](GameRenderState& s) { s.cameraMode = 2; }, 1},
        {"the first special mode alone", [](GameRenderState& s) { s.cameraMode = 1; }, 0},
        {"the first special mode with the cover switch",
         [](GameRenderState& s) {
             s.cameraMode = 1;
             s.coverSwitch = 1;
         },
         1},
        {"a flagged camera mode in a flagged area",
         [](GameRenderState& s) {
             s.cameraModeFlags = 0x1000000;
             s.areaFlags = 2;
         },
         1},
        {"the forced still", [](GameRenderState& s) { s.forcedStill = 2; }, 1},
        {"fading but never covered",
         [](GameRenderState& s) {
             s.fadeLevel = 0.5f;
             s.neverCover = 1;
         },
         0},
        {"paused, the grab done", [](GameRenderState& s) { s.paused = s.pausedBefore = 1; }, 1},
        {"paused, the cover hook says no",
         [](GameRenderState& s) {
             s.paused = s.pausedBefore = 1;
             s.coverHook = [] { return 1; };
         },
         0},
    };
    for (const Case& c : cases) {
        ScreenOverlaysResetForTests();
        c.set(Game_RenderState);
        Game_RenderPreOverlays();
        EXPECT_EQ(Game_RenderState.covered, c.covered) << c.what;
        EXPECT_EQ(Game_RenderState.forcedStill, 0) << c.what;  // cleared for the next frame
    }
    // The pause turning on asks for a still grab, which the grab step counts
    // down over its setting's frames.
    ScreenOverlaysResetForTests();
    GameRenderState& s = Game_RenderState;
    s.paused = 1;
    s.grabCountdownSetting = 2;
    Game_RenderPreOverlays();
    EXPECT_EQ(s.grabPending, 1);
    EXPECT_EQ(s.covered, 0);  // not until the grab is done
    Overlay_DebugBarsAndGrab();
    EXPECT_EQ(s.grabPending, 1);
    EXPECT_FLOAT_EQ(s.stillAlpha, 0.0f);
    Overlay_DebugBarsAndGrab();
    EXPECT_EQ(s.grabPending, 0);
    Game_RenderPreOverlays();
    EXPECT_EQ(s.covered, 1);
}

TEST_F(ScreenOverlaysTest, ARunningTransitionCoversTheScreenItself) {
    // While a transition runs it draws its own cover: no fade screen or
    // still picture under it, and the frame after it ends is not covered.
    ASSERT_EQ(Fade_Select(0, 0x00336699u), 1);
    Fade_Begin(1);
    Fade_SetLevel(0.5f);
    for (int frame = 0; frame < 2; ++frame) {
        Game_RenderViewScreens();
        EXPECT_EQ(Game_RenderState.transitionId, 0);
        EXPECT_FLOAT_EQ(Game_RenderState.fadeLevel, 1.0f);
        EXPECT_EQ(Game_RenderState.covered, 0);
        EXPECT_EQ(Game_RenderState.fadeScreens, 0);
    }
    // Released at level 0: no transition, and nothing covers the frame.
    Fade_SetCurrent(nullptr);
    Game_RenderViewScreens();
    Game_RenderViewScreens();
    EXPECT_EQ(Game_RenderState.transitionId, -1);
    EXPECT_EQ(Game_RenderState.covered, 0);
    EXPECT_EQ(Game_RenderState.fadeScreens, 0);
}

TEST_F(ScreenOverlaysTest, TheLetterboxBars) {
    struct Case {
        float progress;
        bool narrow, tall;
        float height;
    } const cases[] = {
        {1.0f, false, false, 452.0f},  // 0.125 x 3616
        {0.5f, false, false, 452.0f * 0.70710677f},
        {1.0f, false, true, 0.21631205f * 3616.0f},
        {1.0f, true, false, 0.02f * 3616.0f},  // (4h - 0.5) / 3 is 0: the least bar
        {0.0f, false, false, 0.0f},
        {-1.0f, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        Game_RenderState.letterboxProgress = c.progress;
        Game_RenderState.letterboxTall = c.tall;
        EXPECT_NEAR(Overlay_DrawLetterbox(c.narrow), c.height, 0.01f)
            << c.progress << " " << c.narrow << " " << c.tall;
    }
}

TEST_F(ScreenOverlaysTest, ClipDistancesAndFogColours) {
    LevelData level = {};
    level.nearclip = 0.2f;
    level.farclip = 300;
    const uint8_t colours[6] = {0x11, 0x44, 0x22, 0x55, 0x33, 0x66};
    std::copy(colours, colours + 6, level.backgroundColours);
    WorldInfo world;
    world.level = &level;
    WorldInfo_Current = &world;
    struct Case {
        const char* what;
        LevelClipOverride override;
        bool useOverride;
        float near, far;
    } const clips[] = {
        {"the level's", {}, false, 0.2f, 300.0f},
        {"an empty override", {0.0f, 0}, true, 0.2f, 300.0f},
        {"the override's near", {0.5f, 0}, true, 0.5f, 300.0f},
        {"the override's far", {0.0f, 90}, true, 0.2f, 90.0f},
    };
    for (const Case& c : clips) {
        QoCamera camera = {};
        uint32_t fog[2] = {};
        Level_SetClipAndFog(&level, c.useOverride ? &c.override : nullptr, &camera, fog);
        EXPECT_FLOAT_EQ(camera.nearclip, c.near) << c.what;
        EXPECT_FLOAT_EQ(camera.farclip, c.far) << c.what;
        // An ordinary camera without a fade: the level's two colours.
        EXPECT_EQ(fog[0], 0x112233u) << c.what;
        EXPECT_EQ(fog[1], 0x445566u) << c.what;
    }
    // Fading, or in a special camera mode: the fog at the camera (the
    // level's own colours), scaled by the fade hook's value.
    QoCamera camera = {};
    uint32_t fog[2] = {};
    Game_RenderState.cameraMode = 2;
    Level_SetClipAndFog(&level, nullptr, &camera, fog);
    EXPECT_EQ(fog[0], 0x112233u);
    Game_RenderState.cameraMode = 0;
    Game_RenderState.fadeLevel = 0.5f;
    Game_RenderState.fadeHook = ScreenOverlaysTest_hook;
    g_screenOverlaysHookGives = 0.5f;
    Level_SetClipAndFog(&level, nullptr, &camera, fog);
    EXPECT_EQ(fog[1], 0x222a33u);
    // A level without its distances keeps the camera's.
    LevelData bare = {};
    camera.nearclip = 0.3f;
    camera.farclip = 40.0f;
    Level_SetClipAndFog(&bare, nullptr, &camera, fog);
    EXPECT_FLOAT_EQ(camera.nearclip, 0.3f);
    EXPECT_FLOAT_EQ(camera.farclip, 40.0f);
    // Nothing without a level.
    camera.nearclip = 7.0f;
    Level_SetClipAndFog(nullptr, nullptr, &camera, fog);
    EXPECT_FLOAT_EQ(camera.nearclip, 7.0f);
}

TEST_F(ScreenOverlaysTest, TheCameraAspectBySetting) {
    struct Case {
        bool wide;
        int32_t setting;
        float factor1, factor2, text;
    } const cases[] = {
        {false, kQoAspect16x9, 0.75f, 0.75f, 1.0f},
        {true, kQoAspect16x9, 1.0f / 1.7777778f, (1.0f / 1.7777778f + 0.75f) / 2.0f,
         1.3333334f / 1.7777778f},
        {true, kQoAspect16x10, 1.0f / 1.6f, (1.0f / 1.6f + 0.75f) / 2.0f, 1.3333334f / 1.6f},
        {true, kQoAspect4x3, 0.75f, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        g_pcSettings.AspectRatio = c.setting;
        Camera_SetAspect(c.wide);
        EXPECT_FLOAT_EQ(Camera_Aspect.factor1, c.factor1) << c.wide << c.setting;
        EXPECT_FLOAT_EQ(Camera_Aspect.factor2, c.factor2) << c.wide << c.setting;
        EXPECT_FLOAT_EQ(ApiText_WrapAspect, c.text) << c.wide << c.setting;
    }
    // A locked aspect keeps its factors; the text layer still follows.
    Camera_Aspect = {0.5f, 0.6f, 1};
    g_pcSettings.AspectRatio = kQoAspect16x9;
    Camera_SetAspect(true);
    EXPECT_FLOAT_EQ(Camera_Aspect.factor1, 0.5f);
    EXPECT_FLOAT_EQ(ApiText_WrapAspect, 1.3333334f / 1.7777778f);
}

}  // namespace
