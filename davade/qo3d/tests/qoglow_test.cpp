/*
 * Checks how the glow filter weighs its blur levels and in which order it runs its passes. The
 * global level weights and the filter's strength give one weight per level, and the accumulation
 * then draws its sources, blurs the chain and adds the levels from the coarsest down to the floor.
 * Passes are read back from a trace of operations with two arguments each, so no device is needed.
 */
#include "davade/qo3d/qoglow.h"

#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qoview.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Glow : ::testing::Test {
    void SetUp() override {
        QoGlowResetForTests();
        QoViewResetForTests();
    }
    void TearDown() override {
        QoGlowResetForTests();
        QoViewResetForTests();
    }
    struct Step {
        uint8_t op;
        intptr_t a, b;
        bool operator==(const Step&) const = default;
    };
    static std::vector<Step> Steps() {
        std::vector<Step> out;
        // The count is held to the size of the trace as well, so a count beyond the array cannot
        // make the loop read past its end.
        for (int32_t i = 0; i < QoGlowTrace.count && i < kQoGlowTraceMax; ++i)
            out.push_back(
                {QoGlowTrace.entries[i].op, QoGlowTrace.entries[i].a, QoGlowTrace.entries[i].b});
        return out;
    }
    // Textures appear in the trace as their addresses, so a step is matched by identity and the
    // textures can stay empty.
    static intptr_t Id(const void* p) { return reinterpret_cast<intptr_t>(p); }
};

// Negative products count as none, and a level after one without a product is divided by 1. At the
// least strength level 3 gives 0.01 / 0.02 = 0.5, the same as at 0.5, since the strength cancels
// out wherever two neighbours both have weight.
TEST_F(Glow, LevelWeightsDivideByThePreviousLevelsProduct) {
    const float global[kQoGlowLevels] = {0.5f, 0.0f, 2.0f, 1.0f, -1.0f, 4.0f, 0, 0};
    for (int32_t i = 0; i < kQoGlowLevels; ++i)
        QoGlowLevelWeights[i] = global[i];
    const struct {
        float strength;
        float weights[6];
    } cases[] = {
        // c = 0.5: 0.25 / 1; 0; 1.0 / 1 (the level before has none); 0.5 / 1.0;
        // 0; 2.0 / 1.
        {0.5f, {0.25f, 0.0f, 1.0f, 0.5f, 0.0f, 2.0f}},
        // Strengths below 0.01 count as 0.01.
        {0.0f, {0.005f, 0.0f, 0.02f, 0.5f, 0.0f, 0.04f}},
        {-3.0f, {0.005f, 0.0f, 0.02f, 0.5f, 0.0f, 0.04f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        float w[kQoGlowLevels];
        QoGlowLevelWeightsFor(c.strength, w);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(w[i], c.weights[i]) << i;
        EXPECT_EQ(w[6], 0.0f);
    }
}

TEST_F(Glow, AccumulationDrawsBlursAndAddsTheWeightedLevels) {
    QoTexture chain[5]{}, firstStage{}, out{};
    QoTexture* firstTarget = &firstStage;
    QoTexture* output = &out;
    QoGlowFilter f{};
    f.output = output;
    f.first = {1, firstTarget};
    f.second = {1, nullptr};
    f.highQuality = 1;
    f.state121Value = 7;
    f.strength = 1.0f;
    for (int32_t i = 0; i < 5; ++i)
        f.chain[i] = &chain[i];
    f.levelCount = 5;
    f.floorLevel = 0;
    // Levels 0 and 2 have no weight, so the adds step over them: 4 goes into 3, and 3 into 1.
    // Level 4 gets 3 / 2 = 1.5 and level 3 gets 2 / 1, and 1.5 * 2 gives back level 4's own 3.
    const float global[5] = {0.0f, 1.0f, 0.0f, 2.0f, 3.0f};
    for (int32_t i = 0; i < 5; ++i)
        QoGlowLevelWeights[i] = global[i];

    // State 121 is set to the filter's value around a source draw and put back to 0 before the
    // next pass. The second stage has no texture here and draws from chain[0], which the
    // downsample comes before.
    QoGlowAccumulate(&f, nullptr);

    const std::vector<Step> expected = {
        {kQoGlowOpFullViewport, 0, 0},
        {kQoGlowOpRenderState, 121, 7},
        {kQoGlowOpDrawSource, Id(firstTarget), 4},
        {kQoGlowOpRenderState, 121, 0},
        {kQoGlowOpDownsample, 5, 0},
        {kQoGlowOpRenderState, 121, 7},
        {kQoGlowOpDrawSource, Id(f.chain[0]), 4},
        {kQoGlowOpRenderState, 121, 0},
        {kQoGlowOpBlurChain, 5, 0},
        {kQoGlowOpAddLevel, 4, 3},
        {kQoGlowOpAddLevel, 3, 1},
        {kQoGlowOpAddLevel, 1, 0},  // the floor lies below the finest weighted level
        {kQoGlowOpWriteLevel, 0, Id(output)},
    };
    EXPECT_EQ(Steps(), expected);
    const float weights[5] = {0.0f, 1.0f, 0.0f, 2.0f, 1.5f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(f.weights[i], weights[i]) << i;
}

TEST_F(Glow, StagesThatAreOffDrawNothing) {
    QoGlowFilter f{};
    f.levelCount = 3;
    f.second = {1, nullptr};
    // The floor is the one level with weight, so nothing is added and level 1 is written out
    // directly.
    f.floorLevel = 1;
    QoGlowLevelWeights[1] = 1.0f;
    QoGlowAccumulate(&f, nullptr);  // first stage off; 2 taps
    const std::vector<Step> expected = {
        {kQoGlowOpFullViewport, 0, 0},  {kQoGlowOpRenderState, 121, 0}, {kQoGlowOpDrawSource, 0, 2},
        {kQoGlowOpRenderState, 121, 0}, {kQoGlowOpBlurChain, 3, 0},     {kQoGlowOpWriteLevel, 1, 0},
    };
    EXPECT_EQ(Steps(), expected);

    QoGlowResetForTests();
    f.second.on = 0;
    QoGlowAccumulate(&f, nullptr);
    QoGlowAccumulate(nullptr, nullptr);
    // One step stands for both calls: a filter with both stages off sets the viewport and stops,
    // and a null filter records nothing.
    EXPECT_EQ(Steps(), (std::vector<Step>{{kQoGlowOpFullViewport, 0, 0}}));
}

}  // namespace
