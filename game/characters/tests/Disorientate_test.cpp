// The spin and drift of "Disorientate" on the flyers of the flight fixture
// (frames of 0.1 s): the drift push and its cut, the shared spin set and its
// draws, and how the state starts, keeps its time and ends in a quick turn.
#include "game/characters/Disorientate.h"

#include "davade/qomath/qorand.h"
#include "game/characters/tests/flight_fixture.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

class DisorientateTest : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        DisorientateResetForTests();
        QoRandResetForTests();
    }
    void TearDown() override {
        DisorientateResetForTests();
        FlightFixture::TearDown();
    }
};

TEST_F(DisorientateTest, ThePushIsCutAt100AndStaysFiniteWhereTheRatioHasNoValue) {
    struct Case {
        QoVec v;
        float x, z;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, 75.0f},
        {{3.0f, 0.0f, 0.0f}, 29.9003f, 0.0997f},
        {{2.0f, 5.0f, 2.0f}, 0.0f, 11.5385f},  // height counts in the fall-off
        // Each magnitude is cut on its own.
        {{-1.0f, 0.0f, 1.0f}, -100.0f, 57.3864f},
        {{1.0f, 0.0f, -3.0f}, 100.0f, -83.2611f},
        {{0.1f, 0.0f, 0.16f}, 40.6678f, 100.0f},
        {{0.05f, 0.0f, -0.19f}, 100.0f, -100.0f},
        // v.x + 0.01 next to 0: the ratio is huge, the push is not.
        {{-0.0099f, 0.0f, 1.0f}, -100.0f, 100.0f},
        // v.x + 0.01 is 0: no ratio, both cut, signed as v.
        {{-0.01f, 0.0f, 0.0f}, -100.0f, 100.0f},
        {{-0.01f, 2.0f, -3.0f}, -100.0f, -100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z);
        const QoVec p = Disorientate_Push(c.v);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(p.z, c.z, 1e-3f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST_F(DisorientateTest, TheStepPushesAwayFromThePointAtTheDividingOffset) {
    ch.centre = {0.0f, 1.0f, 2.0f};
    ch.ctx.ctxPoints[0] = {0.01f, 1.0f, 2.0f};  // v.x = -0.01
    ASSERT_EQ(ch.centre.x - ch.ctx.ctxPoints[0].x + 0.01f, 0.0f) << "the divisor is exactly 0";
    Disorientate_Step(&ch);
    EXPECT_FLOAT_EQ(ch.forcedMove.x, -100.0f);
    EXPECT_FLOAT_EQ(ch.forcedMove.z, 100.0f);
}

TEST_F(DisorientateTest, TheSpinSetIsDrawnAtEveryEvenSecondAndAlwaysTurnsTheLookYawOrPitch) {
    std::set<uint32_t> seen;
    std::vector<float> drawnAt;
    ch.actionPhaseMark = -1;  // as a fresh entry leaves it
    for (int32_t i = 0; i < 60; ++i) {
        ch.ctx.ctxTimer = float(i) * 0.5f;  // 0, 0.5, 1, ... 29.5
        const int32_t before = ch.actionPhaseMark;
        Disorientate_Step(&ch);
        if (ch.actionPhaseMark != before) {
            drawnAt.push_back(ch.ctx.ctxTimer);
            seen.insert(Disorientate_SpinSet);
        }
        EXPECT_NE(Disorientate_SpinSet & (kDisorientSpinLookYaw | kDisorientSpinLookPitch), 0u);
        EXPECT_EQ(Disorientate_SpinSet & ~7u, 0u);
    }
    std::vector<float> evens;
    for (int32_t s = 0; s < 30; s += 2)
        evens.push_back(float(s));
    EXPECT_EQ(drawnAt, evens);
    EXPECT_GT(seen.size(), 2u) << "the draws vary";
    EXPECT_EQ(seen.count(kDisorientSpinFaceYaw), 0u) << "never the facing alone";
}

TEST_F(DisorientateTest, OnlyTheAnglesOfTheSetTurnAQuarterTurnOnAtRate3) {
    // Rate 3 over 0.1 s: 0.3 of the quarter turn.
    const int32_t step = AngleLerp16(0, 0x4000, 3.0f);
    ASSERT_GT(step, 0);
    for (uint32_t set : {1u, 3u, 4u, 6u, 7u}) {
        SCOPED_TRACE(set);
        ch.lookYaw = ch.heading2 = ch.lookPitch = 0x1000;
        ch.actionPhaseMark = 0;  // no draw at timer 0
        ch.ctx.ctxTimer = 0.0f;
        Disorientate_SpinSet = set;
        Disorientate_Step(&ch);
        EXPECT_EQ(ch.lookYaw, (set & 1) ? 0x1000 + step : 0x1000);
        EXPECT_EQ(ch.heading2, (set & 2) ? 0x1000 + step : 0x1000);
        EXPECT_EQ(ch.lookPitch, (set & 4) ? 0x1000 + step : 0x1000);
    }
}

TEST_F(DisorientateTest, EnteringStartsTheTimeOnceAndKeepsItWhileInTheState) {
    const QoVec point = {0.0f, 0.0f, 0.0f};
    ch.centre = {1.0f, 0.0f, 0.0f};
    ch.actionPhaseMark = 0;  // left by an earlier state
    Disorientate_Enter(&ch, &point, 225.0f);
    ASSERT_TRUE(In(ch, CharContextId_Disorientate));
    EXPECT_EQ(ch.actionPhaseMark, 0) << "drawn at once";
    EXPECT_NE(Disorientate_SpinSet, 0u);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, kDt);
    const QoVec moved = {0.5f, 0.0f, 0.0f};
    Disorientate_Enter(&ch, &moved, 225.0f);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 2.0f * kDt) << "the time runs on";
    EXPECT_EQ(ch.ctx.ctxPoints[0].x, 0.5f) << "the newer point";
    // Without a point it only runs while in the state.
    Disorientate_Enter(&other, nullptr, 225.0f);
    EXPECT_FALSE(In(other, CharContextId_Disorientate));
    Disorientate_Enter(&ch, nullptr, 225.0f);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 3.0f * kDt);
}

TEST_F(DisorientateTest, ItEndsInAQuickTurnOnlyFarFromThePointAfterThreeSeconds) {
    struct Case {
        float distance;  // from the point along x
        float timer;     // before the frame
        bool ends;
    };
    // Range 6: the state ends beyond a squared distance of 9.
    const Case cases[] = {
        {3.5f, 2.95f, true},
        {3.5f, 2.85f, false},  // the time passes 3 in the frame
        {2.9f, 10.0f, false},
        {3.1f, 3.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.timer);
        const QoVec point = {0.0f, 0.0f, 0.0f};
        ch.ctx.contextId = int16_t(kCharContextNone);
        ch.centre = {c.distance, 0.0f, 0.0f};
        Disorientate_Enter(&ch, &point, 6.0f);
        ch.ctx.ctxTimer = c.timer;
        Disorientate_Enter(&ch, nullptr, 6.0f);
        EXPECT_EQ(In(ch, CharContextId_Turn), c.ends);
        EXPECT_EQ(In(ch, CharContextId_Disorientate), !c.ends);
    }
}

}  // namespace
