// Effect parameter slots: single constants by the kind word's stage, the
// slot-kind dispatch, the texture format byte per shader level, and the
// sway vector table against values computed here.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoeffectparam.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qosway.h"
#include "davade/qomath/qoangle.h"

#include <bit>
#include <cmath>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

class EffectParam : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoEffectParamResetForTests();
        QoSwayResetForTests();
        savedFrame = QoFrameCount;
        savedTime = QoFrameTime;
    }
    void TearDown() override {
        QoEffectParamResetForTests();
        QoSwayResetForTests();
        QoFrameCount = savedFrame;
        QoFrameTime = savedTime;
        DevLayerTest::TearDown();
    }
    uint32_t savedFrame = 0;
    float savedTime = 0.0f;
};

QoEffectParamSlot EffectSlot(int16_t reg, uint32_t kind) {
    QoEffectParamSlot s{};
    s.reg = reg;
    s.kind = kind;
    return s;
}

TEST_F(EffectParam, TheKindWordsTopBitsChooseTheStage) {
    MakeDevice();
    struct Case {
        uint32_t kind;
        bool vertex;
    };
    const Case cases[] = {
        {0x20000000u, true},  {0x3FFFFFFFu, true},  {0x2C000000u, true},  {0x1FFFFFFFu, false},
        {0x40000000u, false}, {0xA0000000u, false}, {0x00000000u, false}, {0xE0000000u, false},
    };
    const float values[4] = {1.5f, -2.0f, 3.25f, 4.0f};
    for (const Case& c : cases) {
        Dev()->resetStats();
        const QoEffectParamSlot slot = EffectSlot(7, c.kind);
        EXPECT_EQ(QoShaderConstSet(&slot, values), plat::kOk) << std::hex << c.kind;
        EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), c.vertex ? 1u : 0u) << c.kind;
        EXPECT_EQ(Calls(gfx::Op::SetPixelShaderConstantF), c.vertex ? 0u : 1u) << c.kind;
        float got[4] = {};
        if (c.vertex)
            Dev()->getVertexShaderConstantF(7, got, 1);
        else
            Dev()->getPixelShaderConstantF(7, got, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], values[i]) << c.kind;
    }

    // The integer form sets its value as a float.
    const QoEffectParamSlot vertex = EffectSlot(3, 0x20000000u);
    EXPECT_EQ(QoShaderConstSetFloat(&vertex, -12), plat::kOk);
    float got[4] = {9, 9, 9, 9};
    Dev()->getVertexShaderConstantF(3, got, 1);
    EXPECT_EQ(got[0], -12.0f);
    EXPECT_EQ(got[1], 0.0f);

    // An empty slot sets nothing; a register the device refuses leaves its
    // answer in the last-result word.
    Dev()->resetStats();
    const QoEffectParamSlot empty = EffectSlot(-1, 0x20000000u);
    EXPECT_EQ(QoShaderConstSet(&empty, values), plat::kInvalidCall);
    EXPECT_EQ(QoShaderConstSetFloat(&empty, 1), plat::kInvalidCall);
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), 0u);
    const QoEffectParamSlot far = EffectSlot(30000, 0x40000000u);
    const int32_t result = QoShaderConstSet(&far, values);
    EXPECT_TRUE(plat::failed(result));
    EXPECT_EQ(QoD3DLastResult(), result);
}

TEST_F(EffectParam, ApplyDispatchesOnTheSlotKind) {
    const float data[8] = {};
    const QoEffectParamValues values{2, 3, data};
    // Kinds 0 to 7 in bits 26-28, with stage bits above that do not count.
    const int32_t routines[8] = {-1,
                                 kQoEffectSetterScalar,
                                 kQoEffectSetterVector,
                                 kQoEffectSetterMatrix,
                                 kQoEffectSetterScalar,
                                 -1,
                                 -1,
                                 -1};
    for (uint32_t kind = 0; kind < 8; ++kind) {
        QoEffectParamResetForTests();
        const QoEffectParamSlot slot = EffectSlot(4, 0x20000000u | kind << 26 | 0x3FF);
        EXPECT_EQ(QoShaderConstApply(&slot, &values), 0);
        const QoEffectSetRecord& r = QoEffectSetLog;
        const int32_t total = r.calls[0] + r.calls[1] + r.calls[2];
        if (routines[kind] < 0) {
            EXPECT_EQ(total, 0) << kind;
            continue;
        }
        EXPECT_EQ(total, 1) << kind;
        EXPECT_EQ(r.calls[routines[kind]], 1) << kind;
        EXPECT_EQ(r.slot, &slot);
        EXPECT_EQ(r.first, 2);
        EXPECT_EQ(r.count, 3);
        EXPECT_EQ(r.data, data);
    }
    const QoEffectParamSlot slot = EffectSlot(4, 2u << 26);
    EXPECT_EQ(QoShaderConstApply(nullptr, &values), 0);
    EXPECT_EQ(QoShaderConstApply(&slot, nullptr), 0);
    EXPECT_EQ(QoEffectSetLog.calls[kQoEffectSetterVector], 0);
}

TEST_F(EffectParam, TheTextureFormatByteFollowsTheShaderLevel) {
    // Low byte 0x42 (66); bits 8-14 5 with bit 15; bits 16-22 35 with bit 23.
    constexpr uint32_t kFlagged = 0x00A38542u;
    constexpr uint32_t kPlain = 0x00230542u;
    struct Case {
        uint32_t word;
        int32_t level;
        int32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 6, -1}, {0xFFFFFFFFu, 2, -1}, {kFlagged, 6, 66}, {kFlagged, 5, 5},
        {kFlagged, 3, 5},     {kFlagged, 2, 35},    {kFlagged, 1, 66}, {kFlagged, 0, 66},
        {kPlain, 4, 66},      {kPlain, 2, 66},      {0xC2u, 6, 0x42},  {0x0000FF00u, 3, 0x7F},
    };
    for (const Case& c : cases) {
        QoShaderLevel = c.level;
        EXPECT_EQ(QoTexFormatQuery(c.word), c.expected) << std::hex << c.word << " " << c.level;
    }
}

// ---------------------------------------------------------------------------
// Sway

// The generator of the table, written out: the step, then the low 23 bits
// as a float in [0, 1).
float SwayTestRandom(uint32_t* x) {
    *x = *x * 1664525u + 1013904223u;
    return std::bit_cast<float>((*x & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
}

// Entry i of a table built at time t with amplitude x 0.1 x strength `s`,
// strength `g` and the global matrix `r`.
void SwayTestEntry(int32_t entry, float t, float s, float g, const QoMtx& r, float out[4]) {
    uint32_t x = 1042201148u;
    float v[3] = {};
    for (int32_t i = 0; i <= entry; ++i) {
        float rnd[6];
        for (float& f : rnd)
            f = SwayTestRandom(&x);
        const float ax = (rnd[0] * 0.4f + 0.8f) * t + rnd[1] * 6.283f;
        const float ay = (rnd[2] * 0.8f + 0.6f) * t + rnd[3] * 5.717f;
        const float az = (rnd[4] * 0.4f + 0.7f) * t + rnd[5] * 6.283f;
        v[0] = QoSinAng(int(ax * 10430.378f)) * s;
        v[1] = QoSinAng(0x4000 + int(ay * 10430.378f)) * s;
        v[2] = QoSinAng(int(az * 10430.378f)) * s;
    }
    // Rows of the transposed, halved 3 x 3 part are the columns of r.
    for (int32_t j = 0; j < 3; ++j)
        out[j] = v[0] * (0.5f * r.m[j][0]) + v[1] * (0.5f * r.m[j][1]) + v[2] * (0.5f * r.m[j][2]);
    out[3] = v[0] / g;
}

TEST_F(EffectParam, TheSwayTableMatchesItsFormula) {
    QoEffect effect{};
    effect.params[kQoEffectParamSway] = EffectSlot(40, 2u << 26);
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    QoMtx& m = QoSwayState.matrix;
    m = QoMtx{{{c, s, 0.0f, 0.0f},
               {-s, c, 0.0f, 0.0f},
               {0.0f, 0.0f, 1.0f, 0.0f},
               {7.0f, 8.0f, 9.0f, 1.0f}}};
    QoSwayState.strength = 0.8f;
    QoSwayState.time = 3.0f;
    QoFrameCount = 100;
    QoFrameTime = 0.25f;
    const QoSwaySettings settings{2.0f, 3.0f};
    QoSwayBuild(&effect, &settings);

    EXPECT_FLOAT_EQ(QoSwayState.time, 3.5f);
    const float scale = 3.0f * 0.1f * 0.8f;
    for (int32_t i = 0; i < kQoSwayEntries; ++i) {
        float expected[4];
        SwayTestEntry(i, 3.5f, scale, 0.8f, m, expected);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(QoSwayTable[i][k], expected[k]) << i << " " << k;
    }
    // Slot 24 gets entries 0 to 31 through its kind's setter.
    const QoEffectSetRecord& r = QoEffectSetLog;
    EXPECT_EQ(r.calls[kQoEffectSetterVector], 1);
    EXPECT_EQ(r.slot, &effect.params[kQoEffectParamSway]);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.count, kQoSwayEntries);
    EXPECT_EQ(r.data, &QoSwayTable[0][0]);
}

TEST_F(EffectParam, TheSwayTableIsBuiltOncePerFrameAndSettings) {
    QoEffect effect{};
    effect.params[kQoEffectParamSway] = EffectSlot(40, 1u << 26);
    const QoSwaySettings first{1.0f, 1.0f}, second{4.0f, 2.0f};
    QoFrameCount = 7;
    QoFrameTime = 0.5f;
    QoSwayBuild(&effect, &first);
    EXPECT_FLOAT_EQ(QoSwayState.time, 0.5f);
    const float built = QoSwayTable[3][0];
    ASSERT_NE(built, 0.0f);

    // The same frame and settings: no new table and no time, but the slot
    // is set again.
    QoSwayState.strength = 2.0f;
    QoSwayBuild(&effect, &first);
    EXPECT_EQ(QoSwayTable[3][0], built);
    EXPECT_FLOAT_EQ(QoSwayState.time, 0.5f);
    EXPECT_EQ(QoEffectSetLog.calls[kQoEffectSetterScalar], 2);

    // Other settings in the same frame: a new table, the time unchanged.
    QoSwayBuild(&effect, &second);
    EXPECT_NE(QoSwayTable[3][0], built);
    EXPECT_FLOAT_EQ(QoSwayState.time, 0.5f);

    // The next frame: the time moves by the settings' speed.
    QoFrameCount = 8;
    QoSwayBuild(&effect, &second);
    EXPECT_FLOAT_EQ(QoSwayState.time, 2.5f);

    // An effect that does not sway: nothing at all.
    QoFrameCount = 9;
    effect.flags = kQoEffectNoSway;
    QoSwayBuild(&effect, &second);
    EXPECT_FLOAT_EQ(QoSwayState.time, 2.5f);
    EXPECT_EQ(QoEffectSetLog.calls[kQoEffectSetterScalar], 4);

    // No strength: the fourth values are 0 rather than a division by zero.
    effect.flags = 0;
    QoSwayState.strength = 0.0f;
    QoSwayBuild(&effect, &second);
    for (const float* entry : QoSwayTable) {
        EXPECT_EQ(entry[0], 0.0f);
        EXPECT_EQ(entry[3], 0.0f);
    }
}

}  // namespace
