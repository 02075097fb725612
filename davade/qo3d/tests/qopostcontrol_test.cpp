// The per-frame post-effect control: the settings masked and applied, the
// effects by option bit, the setters, blend values, the motion-accumulation
// sub-step and the shader parameter table.
#include "davade/qo3d/qopostcontrol.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostsettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PostControl : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoPostFxResetForTests();
        QoPostControlResetForTests();
        PCSettingsResetForTests();
        g_pcSettings = PCSettings();
    }
    // Every filter made and registered, the option word with every bit.
    void MakeAll() {
        QoPostFilterRegistry& r = QoPostFilters;
        r.main = &main;
        r.deferred = &deferred;
        r.motion = &motion;
        r.motionAccum = &accum;
        r.speedBlur = &speed;
        r.postMotionBlur = &blur;
        r.ssao = &ssao;
        r.edgeAA = &edge;
        r.ringEffect = &ring;
        r.lens = &lens;
        QoPostEffectOptions = 0x7FFF;
    }
    // Every switch pair of "pcconfig.txt" on (or off).
    static void AllowAll(uint8_t on = 1) {
        PCSettings& p = g_pcSettings;
        p.BloomEnabled = p.bloomAvailable = p.ExposureControlEnabled = p.exposureControlAvailable =
            p.DoFEnabled = p.dofAvailable = p.MotionBlurEnabled = p.motionBlurAvailable =
                p.SpeedBlurEnabled = p.speedBlurAvailable = p.ProcessColourEnabled =
                    p.processColourAvailable = p.SSAOEnabled = p.ssaoAvailable = p.EdgeAAEnabled =
                        p.edgeAAAvailable = p.RingEffectEnabled = p.ringEffectAvailable =
                            p.LensFilterEnabled = p.lensFilterAvailable = on;
        QoMotionAccumAvailable = on;
    }
    static QoPostEffectSettings RequestAll() {
        QoPostEffectSettings s{};
        s.bloom.request = s.exposure.request = s.dof.request = s.motion.request =
            s.postMotionBlur.request = s.motionAccum.request = s.speedBlur.request =
                s.ssao.request = s.ring.request = 1;
        s.colour.request = 1;
        s.lens.request = 1;
        s.lens.strength = 0.25f;
        s.bloom.word[6] = 0.5f;
        s.bloom.word[7] = 3.0f;
        s.motionAccum = {1, {}, 4, 0.25f, 0.5f, 0};
        s.exposure.word[0] = 2.0f;
        s.colour.word[0] = 0.5f;
        return s;
    }
    QoMainFilter main;
    QoDeferredFilter deferred;
    QoMotionFilter motion;
    QoMotionAccumFilter accum;
    QoSpeedBlurFilter speed;
    QoPostMotionBlurFilter blur;
    QoSSAOFilter ssao;
    QoEdgeAAFilter edge;
    QoRingEffectFilter ring;
    QoLensFilter lens;
};

TEST_F(PostControl, SettingsThatRequestNothingSwitchNothingOn) {
    MakeAll();
    AllowAll();
    QoPostEffectSettings s{};
    EXPECT_FALSE(QoPostEffectApplySettings(nullptr, 0, 4, &s, true));
    EXPECT_EQ(main.activeCount, 0);
    for (QoPostFilterGen* f : std::initializer_list<QoPostFilterGen*>{
             &deferred, &motion, &accum, &speed, &blur, &ssao, &edge, &ring, &lens})
        EXPECT_EQ(f->enabled, 0);
    EXPECT_FALSE(QoPostEffectApplySettings(nullptr, 0, 4, nullptr, true));
}

// Everything requested and allowed: each effect is switched on and fed,
// the motion filter never; edge AA needs the frame's flag and pass kind 4.
TEST_F(PostControl, AllowedRequestsSwitchTheirEffectsOnAndFeedThem) {
    MakeAll();
    AllowAll();
    QoPostEdgeAAFrameFlag = 1;
    QoPostEffectSettings s = RequestAll();
    EXPECT_TRUE(QoPostEffectApplySettings(nullptr, 0, 4, &s, true));
    EXPECT_EQ(s.motion.request, 0);
    EXPECT_EQ(motion.enabled, 0);
    for (int32_t f : {kQoMainDoF, kQoMainBloom, kQoMainExposure, kQoMainColour})
        EXPECT_EQ(main.GetFeature(f), 1) << f;
    EXPECT_EQ(main.activeCount, 4);
    EXPECT_FLOAT_EQ(main.bloomBlock[7], 1.0f);  // the eighth word raised
    EXPECT_FLOAT_EQ(main.bloomBlock[8], 0.3f);  // the ninth divided by 10
    EXPECT_FLOAT_EQ(main.exposureParams.maximum, 2.0f);
    EXPECT_FLOAT_EQ(main.colourBlock[0], 0.5f);
    for (QoPostFilterGen* f :
         std::initializer_list<QoPostFilterGen*>{&accum, &speed, &blur, &ssao, &edge, &ring, &lens})
        EXPECT_EQ(f->enabled, 1);
    EXPECT_EQ(QoPostSpeedBlurBlockInUse, &s.speedBlur);
    EXPECT_EQ(QoPostSSAOBlockInUse, &s.ssao);
    EXPECT_FLOAT_EQ(lens.strength, 0.25f);
    EXPECT_EQ(accum.samplesPerFrame, 4);
    EXPECT_FLOAT_EQ(accum.shutterTime, 0.5f);
    EXPECT_FLOAT_EQ(accum.centreBias, 0.25f);
    EXPECT_EQ(accum.jitterSamples, 1);  // raised to at least 1
    EXPECT_EQ(accum.period, 4);
    EXPECT_EQ(main.accumSamples, 4);

    // Applying again counts each feature once; another pass kind leaves edge
    // AA off.
    edge.enabled = 0;
    s = RequestAll();
    QoPostEffectApplySettings(nullptr, 0, 4, &s, true);
    EXPECT_EQ(main.activeCount, 4);
    edge.enabled = 0;
    s = RequestAll();
    QoPostEffectApplySettings(nullptr, 0, 3, &s, true);
    EXPECT_EQ(edge.enabled, 0);
}

// A switch that is off clears its request in the record; with apply false
// the record is masked all the same but nothing is switched.
TEST_F(PostControl, SwitchesMaskTheRecordAndApplyFalseOnlyAnswers) {
    MakeAll();
    AllowAll(0);
    QoPostEdgeAAFrameFlag = 1;
    QoPostEffectSettings s = RequestAll();
    s.ring.request = 0;
    EXPECT_FALSE(QoPostEffectApplySettings(nullptr, 0, 4, &s, true));
    EXPECT_EQ(s.bloom.request, 0);
    EXPECT_EQ(s.exposure.request, 0);
    EXPECT_EQ(s.colour.request, 0u);
    EXPECT_EQ(s.lens.request, 0u);
    EXPECT_EQ(QoPostEdgeAAFrameFlag, 0);
    EXPECT_EQ(main.activeCount, 0);

    AllowAll();
    g_pcSettings.BloomEnabled = 0;
    s = RequestAll();
    EXPECT_TRUE(QoPostEffectApplySettings(nullptr, 0, 4, &s, false));
    EXPECT_EQ(s.bloom.request, 0);
    EXPECT_EQ(s.exposure.request, 1);
    EXPECT_EQ(main.activeCount, 0);
    EXPECT_EQ(lens.enabled, 0);
}

// A ring request answers true without the ring's bit, and the ring stays off.
TEST_F(PostControl, ARingRequestAnswersTrueWithoutItsBit) {
    MakeAll();
    AllowAll();
    QoPostEffectOptions = QO_POSTFX_BASE | QO_POSTFX_BLOOM;
    QoPostEffectSettings s{};
    s.ring.request = 1;
    EXPECT_TRUE(QoPostEffectApplySettings(nullptr, 0, 4, &s, true));
    EXPECT_EQ(ring.enabled, 0);
    // A request whose bit the word lacks answers false.
    s = QoPostEffectSettings{};
    s.lens.request = 1;
    EXPECT_FALSE(QoPostEffectApplySettings(nullptr, 0, 4, &s, true));
}

TEST_F(PostControl, EffectsByOptionBit) {
    MakeAll();
    QoPostEffectOptions = QO_POSTFX_BASE | QO_POSTFX_BLOOM | QO_POSTFX_LENS;
    EXPECT_NE(QoPostEffectIsSelected(QO_POSTFX_BLOOM), 0);
    EXPECT_EQ(QoPostEffectIsSelected(QO_POSTFX_DOF), 0);
    EXPECT_EQ(QoPostEffectIsActive(QO_POSTFX_BASE), 1);
    EXPECT_EQ(QoPostEffectIsActive(QO_POSTFX_RESERVED), 0);  // not in the word
    QoPostEffectEnable(QO_POSTFX_BLOOM);
    QoPostEffectEnable(QO_POSTFX_BLOOM);
    EXPECT_EQ(main.activeCount, 1);
    EXPECT_EQ(QoPostEffectIsActive(QO_POSTFX_BLOOM), 1);
    QoPostEffectEnable(QO_POSTFX_DOF);  // not selected
    EXPECT_EQ(main.GetFeature(kQoMainDoF), 0);
    QoPostEffectEnable(QO_POSTFX_LENS);
    EXPECT_EQ(QoPostEffectIsActive(QO_POSTFX_LENS), 1);
    QoPostEffectDisable(QO_POSTFX_BLOOM);
    QoPostEffectDisable(QO_POSTFX_BLOOM);
    EXPECT_EQ(main.activeCount, 0);
    QoPostEffectDisable(QO_POSTFX_LENS);
    EXPECT_EQ(lens.enabled, 0);
    QoPostEffectEnable(QO_POSTFX_BASE);  // no target: nothing
    QoPostFilters.lens = nullptr;
    QoPostEffectDisable(QO_POSTFX_LENS);  // a filter not made: nothing
    QoPostEffectSetLens(1.0f, 1);
    EXPECT_FLOAT_EQ(lens.strength, 0.0f);
}

TEST_F(PostControl, BlendValuesAreClampedAndSpeedBlurScalesStored) {
    const struct {
        float in, out;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {NAN, 0.0f}};
    EXPECT_FLOAT_EQ(QoPostEffectGetBlendA(), 0.5f);
    EXPECT_FLOAT_EQ(QoPostEffectGetBlendB(), 0.5f);
    for (const auto& c : cases) {
        QoPostEffectSetBlendA(c.in);
        QoPostEffectSetBlendB(c.in);
        EXPECT_FLOAT_EQ(QoPostEffectGetBlendA(), c.out) << c.in;
        EXPECT_FLOAT_EQ(QoPostEffectGetBlendB(), c.out) << c.in;
    }
    QoPostEffectSetSpeedBlurScales(0.5f, -1.0f, 0.25f);
    EXPECT_FLOAT_EQ(QoSpeedBlurSettings.xyScale, 0.5f);
    EXPECT_FLOAT_EQ(QoSpeedBlurSettings.clamp, 0.25f);
}

// Four samples at a capture step of 1/30 s: 1/120 s; a shutter time of 1.5
// is stored as 1.0; with no capture: 0 and the flag 1.
TEST_F(PostControl, TheSubStepOfMotionAccumulation) {
    QoMotionAccumFilter f;
    f.samplesPerFrame = 4;
    f.shutterTime = 1.5f;
    int32_t flag = -1;
    EXPECT_EQ(f.GetSubStep(&flag), 0.0f);
    EXPECT_EQ(flag, 1);
    QoMotionAccumCaptureStep = 1.0f / 30.0f;
    EXPECT_FLOAT_EQ(f.GetSubStep(&flag), 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(f.shutterTime, 1.0f);
    EXPECT_EQ(flag, 1);
    f.pendingOutput = 3;
    f.GetSubStep(&flag);
    EXPECT_EQ(flag, 0);
    f.samplesPerFrame = 0;
    EXPECT_EQ(f.GetSubStep(&flag), 0.0f);
    EXPECT_EQ(flag, 1);
}

// A name claims one entry, found again by its hash and given back by its
// release; a full table answers -1.
TEST_F(PostControl, TheShaderParameterTableClaimsAndReleases) {
    QoPostShaderParamTableRecord& t = QoPostShaderParamTable;
    for (const QoPostShaderParam& e : t.entries)
        EXPECT_EQ(e.useCount, 0);
    const int32_t a = QoPostShaderParamLookup(&t, "motionFactors", 7);
    const int32_t b = QoPostShaderParamLookup(&t, "motionVector", 9);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(QoPostShaderParamLookup(&t, "motionFactors", 1), a);
    EXPECT_EQ(t.entries[a].useCount, 2);
    EXPECT_EQ(QoPostShaderParamGet(&t, a), 7u);
    QoPostShaderParamSet(&t, a, 11);
    EXPECT_EQ(QoPostShaderParamGet(&t, a), 11u);
    QoPostShaderParamRelease(&t, a);
    QoPostShaderParamRelease(&t, a);
    EXPECT_EQ(t.entries[a].useCount, 0);
    EXPECT_FALSE(t.entries[a].HasHash(QoPostShaderParamHash("motionFactors")));
    QoPostShaderParamRelease(&t, a);  // below 0 never
    EXPECT_EQ(t.entries[a].useCount, 0);
    EXPECT_EQ(QoPostShaderParamLookup(&t, nullptr, 0), -1);
    EXPECT_EQ(QoPostShaderParamGet(&t, 256), 0u);
    char name[16];
    for (int32_t i = 0; i < kQoPostShaderParams; ++i) {
        std::snprintf(name, sizeof name, "p%d", i);
        QoPostShaderParamLookup(&t, name, 0);
    }
    EXPECT_EQ(QoPostShaderParamLookup(&t, "one more", 0), -1);
}

}  // namespace
