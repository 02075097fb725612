/*
 * Checks the render switches, the factor clamp, the particle camera box, the wind sway and the
 * scene light preparation by calling them and reading back what they write, much of it in global
 * records. That state outlives a test, so the fixture resets it on both sides and puts the camera
 * matrix back at the end. Some steps depend on their order: the lighting cases run as one sequence
 * whose final state is checked, and the camera box is fitted, held and released in turn.
 */
#include "davade/qo3d/qorndrswitch.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qoscene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

class RndrSwitchTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        // Done after the resets, so the matrix ends at the saved value whatever they do to the
        // camera.
        QoCameraCurrent->mtx = savedCamera;
    }
    void Reset() {
        QoRndrSwitchResetForTests();
        QoRenderStateResetForTests();
        QoRenderClock = 0.0f;
    }
    // Copied when the fixture object is built, which is before SetUp runs, so it holds the matrix
    // from before this test.
    QoMtx savedCamera = QoCameraCurrent->mtx;
};

TEST_F(RndrSwitchTest, TintOffKeepsColourAndMode) {
    const float red[3] = {1.0f, 0.0f, 0.0f};
    QoRndrSetTintColour(2, red);
    QoRndrEnableTint(1, 0.5f);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 1);
    EXPECT_EQ(QoRndrStateRec.tintMode, 2);
    EXPECT_EQ(QoRndrStateRec.fadeAlpha, 0.5f);
    // Switching off drops the active bit and the fade mode but leaves the colour-set bit, which is
    // why the next enable needs no new colour.
    QoRndrEnableTint(0, 0.9f);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 0);
    EXPECT_EQ(QoRndrSwitches.tintFlags, uint32_t(kQoRndrTintColourSet));
    QoRndrEnableTint(1, 0.5f);  // the previous tint again
    EXPECT_EQ(QoRndrStateRec.tintMode, 2);
    EXPECT_EQ(QoRndrStateRec.tintColour[1], 0.0f);
    EXPECT_EQ(QoRndrSwitches.tintFlags, uint32_t(kQoRndrTintActive | kQoRndrTintColourSet));
    // A null colour clears the colour-set bit and the mode while the tint itself stays active.
    QoRndrSetTintColour(0, nullptr);
    EXPECT_EQ(QoRndrSwitches.tintFlags, uint32_t(kQoRndrTintActive));
    EXPECT_EQ(QoRndrStateRec.tintMode, 0);
}

TEST_F(RndrSwitchTest, LightingSwitchesBumpBothCounters) {
    struct Case {
        const char* what;
        void (*run)();
    } cases[] = {
        {"copy mode", [] { QoRndrSetCopyMode(3); }},
        {"copy mode B", [] { QoRndrSetCopyModeB(4); }},
        {"begin", [] { EXPECT_EQ(QoRndrBeginReflection(42), 1); }},
        {"end", [] { EXPECT_EQ(QoRndrEndReflection(), 1); }},
        {"fog enable", [] { QoRndrSetFogEnable(1); }},
        {"fog range", [] { QoRndrSetFogRange(0.0f, 10.0f, 20.0f); }},
    };
    // The order of the cases matters: begin has to come before end, and the checks after the loop
    // read what the whole sequence left.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QoRndrStateRecord& r = QoRndrStateRec;
        // Copied before the two pointers are set. Its address then serves as a non-null marker in
        // both, so the switch has to set them to null itself; the test never reads through them.
        const QoRndrStateRecord before = r;
        r.lightsSnapshot = reinterpret_cast<const QoLightSetRecord*>(&before);
        r.fogSnapshot = reinterpret_cast<const QoFogRecord*>(&before);
        k.run();
        EXPECT_EQ(r.lightingChangeCount, before.lightingChangeCount + 1);
        EXPECT_EQ(r.fogChangeCount, before.fogChangeCount + 1);
        EXPECT_EQ(r.lightsSnapshot, nullptr);
        EXPECT_EQ(r.fogSnapshot, nullptr);
    }
    // The state the sequence left: begin set both words and the argument,
    // end cleared both; the fog words.
    EXPECT_EQ(QoRndrGetCopyArg(), 42);
    EXPECT_EQ(QoRndrSwitches.copyMode[0], 0);
    EXPECT_EQ(QoRndrSwitches.copyMode[1], 0);
    EXPECT_EQ(QoRndrGetFogEnable(), 1);
    float a, b, c;
    QoRndrGetFogRange(&a, &b, &c);
    // The range was set with a first value of 0, which reads back as 30000, while 20 comes back as
    // given. The second call shows that 50 passes through unchanged.
    EXPECT_EQ(a, 30000.0f);
    EXPECT_EQ(c, 20.0f);
    QoRndrSetFogRange(50.0f, 10.0f, 20.0f);
    QoRndrGetFogRange(&a, &b, &c);
    EXPECT_EQ(a, 50.0f);
}

TEST_F(RndrSwitchTest, FactorClamped) {
    // Input and expected result; the limits are 0.2 and 5. The output starts at -1, outside them,
    // so a call that wrote nothing would fail.
    const float cases[][2] = {{7.0f, 5.0f}, {0.1f, 0.2f}, {1.5f, 1.5f}, {-3.0f, 0.2f}};
    for (const auto& k : cases) {
        float f = -1.0f;
        QoRndrSetFactorClamped(&f, k[0]);
        EXPECT_EQ(f, k[1]) << k[0];
    }
}

TEST_F(RndrSwitchTest, CamBoxFitWithIdentityCamera) {
    QoMtx id = {};
    for (int i = 0; i < 4; ++i)
        id.m[i][i] = 1.0f;
    QoCameraCurrent->mtx = id;
    const float size[3] = {10, 10, 10};
    QoParticleCamBoxFit(size);
    // A reference to the global record, so the later fits show through it without another read.
    const QoParticleCamBoxState& b = QoParticleCamBox;
    EXPECT_FLOAT_EQ(b.origin.x, -5.0f);
    EXPECT_FLOAT_EQ(b.origin.y, -5.0f);
    // The middle of -0.5 and 8 is 3.75, and taking off half the size, 5, gives -1.25.
    EXPECT_FLOAT_EQ(b.origin.z, -1.25f);  // bounding box z -0.5 .. 8
    EXPECT_FLOAT_EQ(b.invSize.z, 0.1f);
    EXPECT_EQ(b.size.y, 10.0f);
    // A held matrix is kept although the camera moved.
    QoParticleCamBox.held = 1;
    QoCameraCurrent->mtx.m[3][0] = 100.0f;
    QoParticleCamBoxFit(size);
    EXPECT_FLOAT_EQ(b.origin.x, -5.0f);
    QoParticleCamBox.held = 0;
    QoParticleCamBoxFit(size);
    // With the hold gone the fit follows the camera again: 100 - 5 = 95.
    EXPECT_FLOAT_EQ(b.origin.x, 95.0f);
}

TEST_F(RndrSwitchTest, WindSway) {
    // Filled with 1 to 16, so a swapped row or column changes the result.
    QoMtx m = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = float(i * 4 + j + 1);
    QoMtx out;
    QoWindSwayMtx(&out, &m, 1000, 7);  // no amplitude set: unchanged
    EXPECT_EQ(std::memcmp(&out, &m, sizeof m), 0);

    // b = 0, speed 0: t is the generator's phase alone.
    QoRndrSetWindSway(0.0f, 62.5f);
    QoRenderClock = 12.0f;
    // The unsigned subtraction wraps on purpose, and the mask keeps the low 23 bits: 8388608 -
    // 1117345 = 7271263, so r is about 0.867 and t about 5.447.
    const float r = float((0u - 1117345u) & 0x7FFFFFu) / float(1u << 23);
    const float t = r * 3.142f * 2.0f;
    // Comes to 1 for these inputs: 1000 / 62500 = 0.016, times 62.5.
    const float amp = 1000.0f / 62500.0f * 62.5f;
    const float u = amp * (0.25f * std::sin(4.2f * t) + std::sin(t) + 0.5f * std::sin(2.1f * t));
    const float w =
        amp * (0.25f * std::cos(4.4f * t) + std::cos(1.1f * t) + 0.5f * std::cos(2.3f * t));
    float gu, gw;
    QoWindSwayOffset(1000, 0, &gu, &gw);
    EXPECT_NEAR(gu, u, 2e-3);
    EXPECT_NEAR(gw, w, 2e-3);
    QoWindSwayMtx(&out, &m, 1000, 0);
    for (int j = 0; j < 4; ++j) {
        // Row 1 gains a share of rows 0 and 2, while rows 0 and 3 stay as they were. For j = 0
        // this is 5 + gu * 1 + gw * 9.
        EXPECT_FLOAT_EQ(out.m[1][j], m.m[1][j] + gu * m.m[0][j] + gw * m.m[2][j]);
        EXPECT_EQ(out.m[0][j], m.m[0][j]);
        EXPECT_EQ(out.m[3][j], m.m[3][j]);
    }
    // The speed moves the phase with the running time.
    QoRndrSetWindSway(1.0f, 62.5f);
    QoWindSwayOffset(1000, 0, &gu, &gw);
    EXPECT_NEAR(gu, u, 2e-3);  // b = 0 still has no speed term
    QoWindSwayOffset(1000, 625, &gu, &gw);
    float u2, w2;
    // gu was taken at clock 12. With speed 1 and 625 as the second argument, the same call one
    // unit later must give another offset.
    QoRenderClock = 13.0f;
    QoWindSwayOffset(1000, 625, &u2, &w2);
    EXPECT_NE(gu, u2);
}

// Stores the bit pattern of the float, not its value turned into an integer, because the light
// words hold both kinds. The index is not checked.
void SwitchPut(uint32_t* words, int at, float v) { words[at] = std::bit_cast<uint32_t>(v); }
float SwitchGet(const uint32_t* words, int at) { return std::bit_cast<float>(words[at]); }

TEST_F(RndrSwitchTest, SceneLightsPrepare) {
    QoSceneLightA a = {};
    QoSceneLightB b = {};
    QoSceneLightC c[2] = {};
    // A: placed at (1, 2, 3); parameters 7 and 40000.
    for (int i = 0; i < 4; ++i)
        SwitchPut(a.words, i * 5, 1.0f);
    SwitchPut(a.words, 12, 1.0f);
    SwitchPut(a.words, 13, 2.0f);
    SwitchPut(a.words, 14, 3.0f);
    // Written as plain integers; the checks below expect the same words to hold the floats 7.0 and
    // 40000.0 afterwards.
    a.words[32] = 7;
    a.words[37] = 40000;
    // B: singular placement (all zero): the inverse is the identity.
    b.words[40] = 5;
    // C: axes scaled by 2, 4 and 0 (the zero scale keeps its row).
    for (QoSceneLightC& l : c) {
        SwitchPut(l.words, 0, 2.0f);
        SwitchPut(l.words, 5, 4.0f);
        SwitchPut(l.words, 10, 1.0f);
        SwitchPut(l.words, 15, 1.0f);
        // Words 32 to 34 are already floats, so they must come through unconverted, unlike the
        // integers in 35 and 39.
        SwitchPut(l.words, 32, 2.0f);
        SwitchPut(l.words, 33, 4.0f);
        SwitchPut(l.words, 34, 0.0f);
        l.words[35] = 9;
        l.words[39] = 1;
    }
    // The block points at the local lights, so the results are read from a, b and c directly.
    QoSceneDrawBlock draw = {};
    draw.lightsA = &a;
    draw.lightACount = 1;
    draw.lightsB = &b;
    draw.lightBCount = 1;
    draw.lightsC = c;
    draw.lightCCount = 2;
    QoScene scene = {};
    scene.draw = &draw;
    QoSceneLightsPrepare(&scene);

    // Words 16 to 31 receive the inverse of the matrix in words 0 to 15, so the translation (1, 2,
    // 3) turns into (-1, -2, -3).
    EXPECT_EQ(SwitchGet(a.words, 16 + 12), -1.0f);  // inverse translation
    EXPECT_EQ(SwitchGet(a.words, 16 + 14), -3.0f);
    EXPECT_EQ(SwitchGet(a.words, 32), 7.0f);
    EXPECT_EQ(SwitchGet(a.words, 37), 40000.0f);
    EXPECT_EQ(SwitchGet(b.words, 16), 1.0f);
    EXPECT_EQ(SwitchGet(b.words, 16 + 15), 1.0f);
    EXPECT_EQ(SwitchGet(b.words, 40), 5.0f);
    for (const QoSceneLightC& l : c) {
        EXPECT_EQ(SwitchGet(l.words, 0), 1.0f);   // 2 / 2
        EXPECT_EQ(SwitchGet(l.words, 5), 1.0f);   // 4 / 4
        EXPECT_EQ(SwitchGet(l.words, 10), 1.0f);  // kept
        EXPECT_EQ(SwitchGet(l.words, 16), 1.0f);
        EXPECT_EQ(SwitchGet(l.words, 33), 4.0f);  // the scales stay floats
        EXPECT_EQ(SwitchGet(l.words, 35), 9.0f);
        EXPECT_EQ(SwitchGet(l.words, 39), 1.0f);
    }
    // One update for the whole scene, although it has four lights.
    EXPECT_EQ(QoLightManagerCalls.updates, 1);
    EXPECT_EQ(QoLightManagerCalls.lastScene, &scene);
    EXPECT_EQ(QoLightManagerCalls.lastMode, 0);

    QoScene empty = {};  // no draw block: only the update
    QoSceneLightsPrepare(&empty);
    EXPECT_EQ(QoLightManagerCalls.updates, 2);
}

}  // namespace
