#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "davade/qomath/qocurve.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/Lightning.h"

namespace {

class LightningSubdivide : public ::testing::Test {
protected:
    void SetUp() override {
        VfxBoltResetForTests();
        QoRandResetForTests();
        type = {0.0f, 0.5f, 0.0f, 0.0f};
        bolt = {};
        bolt.type = &type;
        bolt.axis1 = {0.0f, 1.0f, 0.0f};
        bolt.axis2 = {0.0f, 0.0f, 1.0f};
    }
    void TearDown() override {
        VfxBoltResetForTests();
        QoRandResetForTests();
    }

    // A straight bolt from (0, 0, 0) to (len, 0, 0), built once.
    std::vector<VfxBoltPoint> Build(float len) {
        bolt.length = len;
        const QoVec a = {0.0f, 0.0f, 0.0f}, b = {len, 0.0f, 0.0f};
        VfxBoltPoint* pa = VfxBoltPointNew(&bolt, &a, 0.0f);
        VfxBoltPoint* pb = VfxBoltPointNew(&bolt, &b, len);
        VfxBoltPointAppend(&bolt, pa);
        VfxBoltPointAppend(&bolt, pb);
        VfxBoltSegmentCounter = 0;
        Lightning_Subdivide(&bolt, pa, pb);
        return Points();
    }
    std::vector<VfxBoltPoint> Points() const {
        std::vector<VfxBoltPoint> out;
        const VfxBoltPoint* prev = nullptr;
        for (const VfxBoltPoint* p = bolt.first; p; p = p->next) {
            EXPECT_EQ(p->prev, prev);
            out.push_back(*p);
            prev = p;
        }
        EXPECT_EQ(bolt.last, prev);
        return out;
    }

    VfxBoltType type;
    VfxBolt bolt;
};

TEST_F(LightningSubdivide, ShortOrFarSegmentsAreNotSplit) {
    struct Case {
        float len, minLength, lod;
        QoVec camera;
        int points, counter;
    } const cases[] = {
        {0.4f, 0.5f, 0.0f, {0, 0, 0}, 2, 0},     // below the minimum: not even counted
        {8.0f, 0.5f, 0.01f, {4, 0, 100}, 2, 1},  // far: t = 10000 * 0.01 > 8
        {8.0f, 2.5f, 0.0f, {0, 0, 0}, 5, 3},     // 8 -> 4 + 4 -> four pieces of 2
    };
    for (const Case& c : cases) {
        SetUp();
        type.minSegmentLength = c.minLength;
        type.lodFactor = c.lod;
        VfxBoltCameraPos = c.camera;
        const std::vector<VfxBoltPoint> pts = Build(c.len);
        ASSERT_EQ(int(pts.size()), c.points) << c.len << " " << c.lod;
        EXPECT_EQ(VfxBoltSegmentCounter, c.counter) << c.len << " " << c.lod;
        // Straight (no jaggedness): evenly spaced along x with their distances.
        for (size_t i = 0; i < pts.size(); ++i) {
            const float x = c.len * float(i) / float(pts.size() - 1);
            EXPECT_FLOAT_EQ(pts[i].pos.x, x);
            EXPECT_FLOAT_EQ(pts[i].distance, x);
            EXPECT_EQ(pts[i].pos.y, 0.0f);
        }
    }
}

TEST_F(LightningSubdivide, StopsAfter128Splits) {
    type.minSegmentLength = 0.001f;
    const std::vector<VfxBoltPoint> pts = Build(1000.0f);
    EXPECT_EQ(int(pts.size()), 2 + kVfxBoltSplitLimit);
    EXPECT_GT(VfxBoltSegmentCounter, kVfxBoltSplitLimit);
    // The splits go depth first from the start: the last segment stays whole.
    EXPECT_FLOAT_EQ(pts[pts.size() - 2].pos.x, 500.0f);
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_GT(pts[i].pos.x, pts[i - 1].pos.x);
}

TEST_F(LightningSubdivide, DisplacementScaledAndCapped) {
    // One split of a 4-long segment: s = 4 * 0.5 = 2, or the cap 0.25.
    uint32_t seed = 0;
    const float r1 = 2.0f * QoRandFloatSeed(&seed) - 1.0f;
    const float r2 = 2.0f * QoRandFloatSeed(&seed) - 1.0f;
    struct Case {
        float maxDisplacement, s;
    } const cases[] = {{0.0f, 2.0f}, {3.0f, 2.0f}, {0.25f, 0.25f}, {2.0f, 2.0f}};
    for (const Case& c : cases) {
        SetUp();
        type.minSegmentLength = 3.0f;
        type.jaggedness = 0.5f;
        type.maxDisplacement = c.maxDisplacement;
        const std::vector<VfxBoltPoint> pts = Build(4.0f);
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_FLOAT_EQ(pts[1].pos.x, 2.0f);
        EXPECT_FLOAT_EQ(pts[1].pos.y, r1 * c.s) << c.maxDisplacement;
        EXPECT_FLOAT_EQ(pts[1].pos.z, r2 * c.s) << c.maxDisplacement;
        EXPECT_FLOAT_EQ(pts[1].distance, 2.0f);
    }
}

TEST_F(LightningSubdivide, FollowsTheCurveOrBows) {
    type.minSegmentLength = 3.0f;
    // Curve: the new point is on the curve at distance / length.
    bolt.followCurve = 1;
    bolt.curve[0] = {-4, 0, 0};
    bolt.curve[1] = {0, 0, 0};
    bolt.curve[2] = {4, 0, 0};
    bolt.curve[3] = {8, 6, 0};
    std::vector<VfxBoltPoint> pts = Build(4.0f);
    ASSERT_EQ(pts.size(), 3u);
    QoVec want;
    VfxCurvePoint(bolt.curve, 0.5f, &want);
    EXPECT_FLOAT_EQ(pts[1].pos.x, want.x);
    EXPECT_FLOAT_EQ(pts[1].pos.y, want.y);
    EXPECT_NE(want.y, 0.0f);
    EXPECT_FLOAT_EQ(pts[1].distance, 2.0f);

    // Bow: the middle point moves by the full amplitude (sin of a quarter turn).
    SetUp();
    type.minSegmentLength = 3.0f;
    bolt.bowAmplitude = 2.0f;
    bolt.bowDirection = {0.0f, 0.0f, 1.0f};
    pts = Build(4.0f);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_FLOAT_EQ(pts[1].pos.z, 2.0f);
    EXPECT_FLOAT_EQ(pts[0].pos.z, 0.0f);
}

TEST_F(LightningSubdivide, PointsComeFromTheFreeListThenThePool) {
    type.minSegmentLength = 1.5f;
    Build(4.0f);
    const int32_t poolFree = VfxBoltPointPoolFree();
    EXPECT_EQ(poolFree, kVfxBoltPointPoolSize - 5);
    VfxBoltPointsRelease(&bolt);
    EXPECT_EQ(bolt.first, nullptr);
    Build(4.0f);
    EXPECT_EQ(VfxBoltPointPoolFree(), poolFree);

    // An empty pool gives no point and the build keeps its ends.
    VfxBolt other = bolt;
    other.first = other.last = other.freeList = nullptr;
    const QoVec at = {0, 0, 0};
    while (VfxBoltPointNew(&other, &at, 0.0f)) {
    }
    VfxBoltPointsRelease(&bolt);
    std::vector<VfxBoltPoint> pts = Build(4.0f);  // two ends from the free list
    // The free list held five points: two ends and three inner ones.
    EXPECT_EQ(pts.size(), 5u);
    VfxBoltPointsRelease(&bolt);
    bolt.freeList->next->next = nullptr;  // keep only two for the ends
    pts = Build(4.0f);
    EXPECT_EQ(pts.size(), 2u);
    EXPECT_EQ(VfxBoltPointNew(&bolt, &at, 0.0f), nullptr);
}

TEST_F(LightningSubdivide, FreedBoltsGiveTheirPointsBackToThePool) {
    Build(4.0f);
    VfxBoltPointsRelease(&bolt);
    Build(4.0f);  // its list and free list both hold points now
    const int32_t before = VfxBoltPointPoolFree();
    int32_t held = 0;
    for (VfxBoltPoint* p = bolt.first; p; p = p->next)
        ++held;
    for (VfxBoltPoint* p = bolt.freeList; p; p = p->next)
        ++held;
    VfxBoltPointsFree(&bolt);
    EXPECT_EQ(bolt.first, nullptr);
    EXPECT_EQ(bolt.last, nullptr);
    EXPECT_EQ(bolt.freeList, nullptr);
    EXPECT_EQ(VfxBoltPointPoolFree(), before + held);
    // Every point can be had again, and no more.
    const QoVec at = {0, 0, 0};
    int32_t taken = 0;
    while (VfxBoltPointNew(nullptr, &at, 0.0f))
        ++taken;
    EXPECT_EQ(taken, before + held);
    EXPECT_EQ(VfxBoltPointPoolFree(), 0);
}

}  // namespace
