// The level's effects manager: regions blended at the camera into the
// framework's block and each view's settings and fog, the overrides and
// their weights, the one-shot states, the callback view, and the camera-cut
// detection of accumulation motion blur.
#include "dovidaz/Effects/EffectsManager.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qorndrviewfx.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Effects/ViewEffects.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct EffectsManagerTest : ::testing::Test {
    void SetUp() override {
        EffectsManagerResetForTests();
        ViewEffectsResetForTests();
        savedCamera = QoCameraCurrent->mtx;
        savedSettings = g_pcSettings;
        savedFrameTime = QoFrameTime;
        owner.postEffectManager = &regions;
        owner.AddThing(&effects);
        for (QoEngineView& v : QoEngineViews)
            v.postEffectSettings = QoPostEffectSettings{};
        QoViewCurrentIndex = 0;
        MoveCamera(0, 0, 0);
    }
    void TearDown() override {
        owner.ClearThings();
        owner.postEffectManager = nullptr;
        QoCameraCurrent->mtx = savedCamera;
        g_pcSettings = savedSettings;
        QoFrameTime = savedFrameTime;
        QoRndrViewFxResetForTests();
        EffectsManagerResetForTests();
        ViewEffectsResetForTests();
    }
    static void MoveCamera(float x, float y, float z) {
        QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
        QoCameraCurrent->mtx = m;
        QoMtx view = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-x, -y, -z, 1}}};
        QoCameraCurrent->view = view;
    }
    PostEffectRecord* Region(int32_t type, float x, float y, float z) {
        PostEffectRecord* r = regions.AllocRecord();
        r->type = type;
        r->position[0] = x;
        r->position[1] = y;
        r->position[2] = z;
        return r;
    }
    // A frame: the global effects' per-frame defaults, then the manager's
    // update and its pass for the view.
    void Frame(int32_t view = 0) {
        ViewEffects_WritePostSettings();
        effects.Update(0, nullptr);
        QoViewCurrentIndex = view;
        effects.Render(8, nullptr);
    }
    FrameworkEffectSettings& Block() { return framework.effectSettings; }
    QoPostEffectSettings& Settings(int32_t v = 0) { return QoEngineViews[v].postEffectSettings; }

    GameFramework framework;
    ThingManager owner{"level", kThingManagerLevel};
    PostEffectManager regions{&owner};
    EffectsManagerT effects;
    QoMtx savedCamera = {};
    PCSettings savedSettings;
    float savedFrameTime = 0.0f;
};

TEST_F(EffectsManagerTest, TheThingRunsInPhaseZeroAndRendersInPhaseEight) {
    EXPECT_STREQ(effects.GetName(), "EffectsManager");
    EXPECT_EQ(effects.updateMask, 0x1u);
    EXPECT_EQ(effects.renderMask, 0x101u);
    EXPECT_EQ(EffectsManager_Regions(&effects), &regions);
    EXPECT_EQ(Block().samplingMask, kPostGroupAll);
}

TEST_F(EffectsManagerTest, RegionsAtTheCameraGiveTheFogAndTheViewsBloom) {
    PostEffectRecord* fog = Region(kPostGroupFog, 0, 0, 0);
    fog->fog.fogNear = 2.0f;
    fog->fog.fogFar = 30.0f;
    fog->fog.colour = 0xFF204060u;
    fog->fog.density = 0.3f;
    PostEffectRecord* bloom = Region(kPostGroupBloom, 0, 0, 0);
    bloom->bloom.threshold = 0.6f;
    Frame();
    EXPECT_EQ(Block().presence, (1u << kPostGroupFog) | (1u << kPostGroupBloom));
    const EffectsFogReport& f = EffectsManager_LastFog();
    EXPECT_EQ(f.frame, int32_t(QoFrameCount));
    EXPECT_FLOAT_EQ(f.fogNear, 2.0f);
    EXPECT_FLOAT_EQ(f.fogFar, 30.0f);
    EXPECT_EQ(f.colour, 0xFF204060u);
    EXPECT_FLOAT_EQ(f.density, 0.3f);
    EXPECT_EQ(Settings().bloom.request, 1);
    PostBloomState given;
    std::memcpy(&given, &Settings().bloom, sizeof given);
    EXPECT_FLOAT_EQ(given.threshold, 0.6f);
    // Away from both: the bloom is the frame's default again, the fog keeps
    // its last state.
    MoveCamera(50, 0, 0);
    Frame();
    EXPECT_EQ(Block().presence, 0u);
    EXPECT_EQ(std::memcmp(&Settings().bloom, &ViewEffectsDefaultBloom, sizeof given), 0);
    EXPECT_FLOAT_EQ(EffectsManager_LastFog().fogFar, 30.0f);
}

TEST_F(EffectsManagerTest, WithoutAnyFogTheRenderersFogIsLeftToTheLevel) {
    Frame();
    EXPECT_EQ(EffectsManager_LastFog().frame, -1);
}

TEST_F(EffectsManagerTest, APlainGroupTakesTheCurrentTheOverrideOrTheirBlend) {
    const struct {
        bool present;
        float weight;
        uint8_t request;
        float maxExposure;
    } cases[] = {{false, 0.0f, 1, ViewEffectsDefaultExposure.word[0]},
                 {true, 0.0f, 1, 1.4f},
                 {false, 0.5f, 1, 3.0f},
                 {true, 0.5f, 1, 2.2f},
                 {true, 1.0f, 1, 3.0f}};
    for (const auto& c : cases) {
        regions.inUse[0] = 0;
        if (c.present)
            Region(kPostGroupExposure, 0, 0, 0);
        Block() = FrameworkEffectSettings{};
        Block().overrideExposure = {1, 3.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
        Block().weights[kEffectWeightExposure] = c.weight;
        Frame();
        EXPECT_EQ(Settings().exposure.request, c.request) << c.present << " " << c.weight;
        if (c.request) {
            EXPECT_NEAR(Settings().exposure.word[0], c.maxExposure, 1e-5f)
                << c.present << " " << c.weight;
        }
    }
}

TEST_F(EffectsManagerTest, AOneShotDepthOfFieldServesOnePassAndNeverTheCallbackView) {
    g_pcSettings.DoFEnabled = 1;
    g_pcSettings.dofAvailable = 1;
    Block().oneShotDoF = {1, 9.0f, 35.0f, 4.0f, 1, 0, 0, 0, 0};
    Frame();
    EXPECT_EQ(Settings().dof.request, 1);
    EXPECT_FLOAT_EQ(Settings().dof.word[0], 9.0f);
    EXPECT_FLOAT_EQ(Settings().dof.word[3], QoCameraCurrent->nearclip);
    EXPECT_EQ(Block().oneShotDoF.flag, 0);
    // The next pass: no region, so the override (switched off) decides.
    Frame();
    EXPECT_EQ(Settings().dof.request, 0);
    // The callback view gets none even with a one-shot state waiting.
    Block().oneShotDoF.flag = 1;
    Block().oneShotLens = {0.5f, 1};
    QoRndrSetCallbackViewport(1);
    Settings(1).dof.request = 1;
    Frame(1);
    EXPECT_EQ(Settings(1).dof.request, 0);
    EXPECT_EQ(g_viewEffects[1].lens.enable, 0u);
    EXPECT_EQ(Block().oneShotDoF.flag, 1) << "kept for a view that takes it";
}

TEST_F(EffectsManagerTest, ANegativeOrKeptFocalPlaneNeverReplacesTheCurrentOne) {
    PostEffectRecord* dof = Region(kPostGroupDoF, 0, 0, 0);
    dof->dof.focalPlane = 12.0f;
    Frame();
    EXPECT_FLOAT_EQ(Block().currentDoF.focalPlane, 12.0f);
    dof->dof.focalPlane = -3.0f;
    Frame();
    EXPECT_FLOAT_EQ(Block().currentDoF.focalPlane, 12.0f);
    dof->dof.focalPlane = 20.0f;
    Block().keepFocus = 1;
    effects.ApplyToViewport(0);
    EXPECT_FLOAT_EQ(Block().currentDoF.focalPlane, 12.0f);
    EXPECT_EQ(Block().keepFocus, 0);
    effects.ApplyToViewport(0);
    EXPECT_FLOAT_EQ(Block().currentDoF.focalPlane, 20.0f);
}

const void* EffectsManagerTest_cutscene = nullptr;
const void* EffectsManagerTest_currentCutscene() { return EffectsManagerTest_cutscene; }

TEST_F(EffectsManagerTest, ACameraCutHoldsMotionBlurBackForThatFrame) {
    g_pcSettings.MotionBlurEnabled = 1;
    g_pcSettings.motionBlurAvailable = 1;
    QoFrameTime = 1.0f / 30.0f;
    EffectsManager_SetCutsceneHook(EffectsManagerTest_currentCutscene);
    const ViewMotionBlurParams& blur = g_viewEffects[0].motionBlur;
    const struct {
        const char* what;
        float x;
        const void* cutscene;
        bool cut;
    } frames[] = {{"the first frame", 0.0f, nullptr, true},
                  {"the second frame, the split flags settling", 0.0f, nullptr, true},
                  {"still", 0.0f, nullptr, false},
                  {"a step of 0.3 m", 0.3f, nullptr, false},
                  {"the same step", 0.6f, nullptr, false},
                  {"a jump of 2 m", 2.6f, nullptr, true},
                  {"standing again", 2.6f, nullptr, true},
                  {"still", 2.6f, nullptr, false},
                  {"a cutscene starts", 2.6f, &blur, true},
                  {"in the cutscene", 2.6f, &blur, false},
                  {"it ends", 2.6f, nullptr, true}};
    QoPostSetBlurAmounts(0.5f, 0.25f);
    for (const auto& f : frames) {
        EffectsManagerTest_cutscene = f.cutscene;
        MoveCamera(f.x, 0, 0);
        Frame();
        const float s = 1.0f / (QoFrameTime * 60.0f);
        const float character = f.cutscene ? 0.25f : 1.0f;
        EXPECT_EQ(blur.enable, 1) << f.what;
        EXPECT_NEAR(blur.characterAmount, f.cut ? 1e-6f * s : character * s, 1e-7f) << f.what;
        EXPECT_NEAR(blur.cameraAmount, f.cutscene ? (f.cut ? 1e-6f : 0.5f) * s : 0.0f, 1e-7f)
            << f.what;
    }
    // A paused update sets up none.
    framework.pausedUpdate = 1;
    Frame();
    EXPECT_EQ(blur.enable, 0);
}

}  // namespace
