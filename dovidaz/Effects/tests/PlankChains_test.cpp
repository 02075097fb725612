// Plank chains: the records they are made in, refused shapes, the sag of an
// active chain, the push of a point and the chain out of the camera's range.
#include "dovidaz/Effects/PlankChains.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

namespace {

struct PlankChainsTest : ::testing::Test {
    QoCamera savedCamera{};
    void SetUp() override {
        PlankChainsResetForTests();
        savedCamera = QoCameraMain;
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoCameraMain.farclip = 100.0f;
    }
    void TearDown() override {
        PlankChainsResetForTests();
        QoCameraMain = savedCamera;
    }
    // A chain of n sections from (0, 0, 0) to (9, 0, 0), 1 wide.
    static int32_t Make(int32_t n, float push = 0.0f, float x = 9.0f) {
        const QoVec start = {0, 0, 0}, end = {x, 0, 0};
        return Chains_Create(7, nullptr, nullptr, &start, &end, 1.0f, 0, 0.2f, 0.1f, -0.004f, push,
                             n, 0.5f, 0.8f, 3, 0);
    }
    // Runs frames of an active, visible chain.
    static void Run(int32_t index, int32_t frames, const QoVec* push = nullptr) {
        PlankChainTable[index].active = 1;
        for (int32_t i = 0; i < frames; ++i)
            Chains_Update(push);
    }
};

TEST_F(PlankChainsTest, EightChainsFitAndTheNinthIsRefused) {
    for (int32_t i = 0; i < kPlankChains; ++i)
        EXPECT_EQ(Make(4), i);
    EXPECT_EQ(Make(4), -1);
    EXPECT_EQ(Chains_FindFree(), -1);
    Chains_Remove(3);
    EXPECT_EQ(Chains_FindFree(), 3);
    Chains_Remove(-1);
    Chains_Remove(8);
    Chains_Clear();
    EXPECT_EQ(Chains_FindFree(), 0);
}

TEST_F(PlankChainsTest, ShapesThatWouldDivideByZeroAreRefusedAndLongOnesClamped) {
    struct Case {
        int32_t sections;
        float endX;
        int32_t want;  // the section count, -1 refused
    };
    const Case cases[] = {{1, 9.0f, -1}, {0, 9.0f, -1},  {-5, 9.0f, -1}, {5, 0.0f, -1},
                          {2, 9.0f, 2},  {24, 9.0f, 24}, {25, 9.0f, 24}, {1000, 9.0f, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        PlankChainsResetForTests();
        const int32_t index = Make(c.sections, 0.0f, c.endX);
        if (c.want == -1) {
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_EQ(index, 0);
        const PlankChain& chain = PlankChainTable[0];
        EXPECT_EQ(chain.sectionCount, c.want);
        EXPECT_FLOAT_EQ(chain.matrices[c.want - 1].m[3][0], 9.0f);
        EXPECT_FLOAT_EQ(chain.left[0].z, -0.5f);
        EXPECT_FLOAT_EQ(chain.right[0].z, 0.5f);
        EXPECT_FLOAT_EQ(chain.radiusSq, 4.5f * 4.5f + 1.0f);
        EXPECT_EQ(chain.bodies[0], -1);
        EXPECT_TRUE(PlankChainsEnabled);
    }
}

TEST_F(PlankChainsTest, AnActiveChainSagsBelowTheLineBetweenItsFixedEnds) {
    const int32_t index = Make(10);
    const PlankChain& c = PlankChainTable[index];
    // Never drawn: not active, so it stays straight.
    for (int32_t i = 0; i < 50; ++i)
        Chains_Update(nullptr);
    EXPECT_FLOAT_EQ(c.matrices[5].m[3][1], 0.0f);
    EXPECT_TRUE(c.visible);
    Run(index, 400);
    EXPECT_FLOAT_EQ(c.left[0].y, 0.0f);
    EXPECT_FLOAT_EQ(c.right[9].y, 0.0f);
    for (int32_t j = 1; j < 9; ++j)
        EXPECT_LT(c.matrices[j].m[3][1], -0.01f) << j;
    // Symmetric, deepest in the middle, and it settles.
    EXPECT_NEAR(c.matrices[4].m[3][1], c.matrices[5].m[3][1], 1e-4f);
    EXPECT_LT(c.matrices[4].m[3][1], c.matrices[1].m[3][1]);
    EXPECT_NEAR(c.leftVelocity[4].y, 0.0f, 1e-4f);
    // The planks tilt down toward the middle: the first one's X axis points
    // down, the last one's up.
    EXPECT_LT(c.matrices[1].m[0][1], 0.0f);
    EXPECT_GT(c.matrices[8].m[0][1], 0.0f);
}

TEST_F(PlankChainsTest, APushSinksTheSideAndTheSectionsUnderThePoint) {
    const int32_t quiet = Make(10);
    const int32_t pushed = Make(10, 4.0f);
    const QoVec at = {2.0f, 0.0f, 0.5f};  // over section 2, on the right rail
    Run(quiet, 400, &at);
    Run(pushed, 400, &at);
    const PlankChain& a = PlankChainTable[quiet];
    const PlankChain& b = PlankChainTable[pushed];
    EXPECT_LT(b.right[2].y, a.right[2].y);
    EXPECT_LT(b.right[2].y, b.left[2].y);  // the side it stands on sinks more
    // Beyond the end the end-most inner section is pushed.
    PlankChainsResetForTests();
    const int32_t far = Make(10, 4.0f);
    PlankChainTable[far].active = 1;
    const QoVec beyond = {-20.0f, 0.0f, 0.0f};
    PlankChainTable[far].pushCounter = 5;
    Chains_Update(&beyond);
    const PlankChain& c = PlankChainTable[far];
    const float sag = -0.004f;
    EXPECT_NEAR(c.leftVelocity[1].y, 0.9f * sag * 4.0f * 0.75f + sag, 1e-6f);
    EXPECT_NEAR(c.leftVelocity[2].y, sag, 1e-6f);
}

TEST_F(PlankChainsTest, AChainOutOfTheCamerasRangeKeepsItsShape) {
    const int32_t index = Make(10);
    Run(index, 20);
    const float y = PlankChainTable[index].matrices[5].m[3][1];
    QoCameraMain.mtx.m[3][0] = 500.0f;
    Run(index, 20);
    EXPECT_FALSE(PlankChainTable[index].visible);
    EXPECT_FLOAT_EQ(PlankChainTable[index].matrices[5].m[3][1], y);
    QoCameraMain.mtx.m[3][0] = 0.0f;
    Run(index, 1);
    EXPECT_NE(PlankChainTable[index].matrices[5].m[3][1], y);
    // Switched off, nothing steps.
    Chains_SetEnabled(0);
    const float now = PlankChainTable[index].matrices[5].m[3][1];
    Run(index, 5);
    EXPECT_FLOAT_EQ(PlankChainTable[index].matrices[5].m[3][1], now);
}

}  // namespace
