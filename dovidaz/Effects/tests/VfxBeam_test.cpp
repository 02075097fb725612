// Electric beams: life, re-strikes, phase and amplitude, axes and points.
#include "dovidaz/Effects/VfxBeam.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/VfxServices.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class VfxBeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_frameworkPool = &arena.pool;
        VfxServicesResetForTests();
        VfxBoltResetForTests();
        QoRandResetForTests();
        def.sections = {0.0f, 0.5f, 0.2f, 0.0f};
        def.lifeFadeTime = 1.0f;
    }
    void TearDown() override {
        list.FreeAll();
        VfxServicesResetForTests();
        VfxBoltResetForTests();
        QoRandResetForTests();
        EXPECT_TRUE(arena.AllReturned());
        FrameworkMemoryResetForTests();
    }

    // A live beam of the list from (0, 0, 0) to (len, 0, 0).
    VfxBeam* Add(float len, float life = 1.0f) {
        VfxBeam* b = new VfxBeam;
        b->def = &def;
        b->life = life;
        b->end = {len, 0.0f, 0.0f};
        b->prevEnd = b->end;
        list.beams.InsertAfter(b, nullptr);
        list.active = 1;
        return b;
    }
    static std::vector<VfxBoltPoint> Points(const VfxBeam* b) {
        std::vector<VfxBoltPoint> out;
        for (const VfxBoltPoint* p = b->points.first; p; p = p->next)
            out.push_back(*p);
        return out;
    }

    TestArenaPool arena{"Beam tests", 1 << 16};
    VfxBeamDef def;
    VfxBeamList list;
};

TEST_F(VfxBeamTest, DeadBeamsAreReportedAndRemoved) {
    VfxBeam* dead = Add(2.0f, 0.0f);
    EXPECT_EQ(VfxBeam::Update(dead, 0.033f), 0);
    VfxBeam* noDef = Add(2.0f);
    noDef->def = nullptr;
    EXPECT_EQ(VfxBeam::Update(noDef, 0.033f), 0);
    EXPECT_EQ(VfxBeam::Update(nullptr, 0.033f), 0);
    VfxBeam* live = Add(2.0f, 0.05f);
    VfxBeam::UpdateAll(&list, 0.033f);
    ASSERT_EQ(list.beams.GetCount(), 1);
    EXPECT_EQ(list.beams.Head(), live);
    EXPECT_EQ(list.active, 1);
    // Its life runs out: alive this frame (life left at its start), gone the next.
    VfxBeam::UpdateAll(&list, 0.033f);
    EXPECT_EQ(list.beams.GetCount(), 1);
    VfxBeam::UpdateAll(&list, 0.033f);
    EXPECT_EQ(list.beams.GetCount(), 0);
    EXPECT_EQ(list.active, 0);
    const int32_t free = VfxBoltPointPoolFree();
    EXPECT_EQ(free, kVfxBoltPointPoolSize);  // the beams' points came back
}

TEST_F(VfxBeamTest, AxesAndOffsetFollowTheEnds) {
    VfxBeam* b = Add(2.0f);
    b->target = {1.0f, 3.0f, 4.0f};
    ASSERT_EQ(VfxBeam::Update(b, 0.033f), 1);
    EXPECT_EQ(b->length, 2.0f);
    EXPECT_EQ(b->side.x, 0.0f);
    EXPECT_EQ(b->side.y, 0.0f);
    EXPECT_EQ(b->side.z, -1.0f);
    EXPECT_EQ(b->up.y, 1.0f);
    EXPECT_EQ(b->offset.x, 0.0f);
    EXPECT_EQ(b->offset.y, 3.0f);
    EXPECT_EQ(b->offset.z, 4.0f);
    EXPECT_EQ(b->prevEnd.x, 2.0f);
    // An end that moved is remembered; the pause lasts one update.
    b->end = {0.0f, 0.0f, 3.0f};
    b->paused = 1;
    VfxBeam::Update(b, 0.033f);
    EXPECT_EQ(b->length, 3.0f);
    EXPECT_EQ(b->prevEnd.z, 3.0f);
    EXPECT_EQ(b->paused, 0);
}

TEST_F(VfxBeamTest, PhaseSmoothingAndAmplitude) {
    def.phaseSpeed = 2.0f;
    def.phaseMin = 0.25f;
    def.phaseMax = 0.75f;
    VfxBeam* b = Add(2.0f, 0.5f);
    b->phase = 0.0f;
    b->phaseTarget = 1.0f;
    VfxBeam::Update(b, 0.1f);
    EXPECT_FLOAT_EQ(b->phase, 0.2f);
    EXPECT_FLOAT_EQ(b->smoothedAmplitude, 0.35f);  // 0.7 of the way to 0.5 / 1
    EXPECT_FLOAT_EQ(b->amplitude, 1.0f * 0.35f);
    // Reaching the target draws the next one in the range from the 15-bit
    // generator.
    QoRand15SetSeed(1);
    const float next = 0.25f + 0.5f * (41.0f / 32767.0f);
    b->phase = 0.95f;
    VfxBeam::Update(b, 0.1f);
    EXPECT_EQ(b->phase, 1.0f);
    EXPECT_FLOAT_EQ(b->phaseTarget, next);
    // A paused beam keeps its phase and smoothing.
    const float held = b->smoothedAmplitude;
    b->paused = 1;
    VfxBeam::Update(b, 0.1f);
    EXPECT_EQ(b->phase, 1.0f);
    EXPECT_EQ(b->smoothedAmplitude, held);
    // The beam scale, and the override.
    g_vfxSwitches.beamScale = 2.0f;
    VfxBeam::Update(b, 0.0f);
    EXPECT_FLOAT_EQ(b->amplitude, next * b->smoothedAmplitude * 2.0f);
    g_vfxSwitches.amplitudeOverride = 1;
    g_vfxSwitches.fixedAmplitude = 0.125f;
    VfxBeam::Update(b, 0.0f);
    EXPECT_EQ(b->amplitude, 0.125f);
    // No fade time: the smoothing heads for 0.
    def.lifeFadeTime = 0.0f;
    const float before = b->smoothedAmplitude;
    VfxBeam::Update(b, 0.0f);
    EXPECT_FLOAT_EQ(b->smoothedAmplitude, before * 0.3f);
}

TEST_F(VfxBeamTest, ARestrikeRedrawsTheTimerAndRebuildsThePoints) {
    def.jitter = 0.5f;
    def.restrikeMin = 0.2f;
    def.restrikeMax = 0.4f;
    VfxBeam* b = Add(8.0f);
    b->restrikeTimer = 0.01f;
    VfxBeam::Update(b, 0.033f);
    EXPECT_GE(b->restrikeTimer, 0.2f);
    EXPECT_LE(b->restrikeTimer, 0.4f);
    EXPECT_EQ(b->phase, 1.0f);
    EXPECT_EQ(b->phaseTarget, 0.5f);
    const std::vector<VfxBoltPoint> pts = Points(b);
    ASSERT_GT(pts.size(), 2u);  // split between the ends
    EXPECT_EQ(pts.front().distance, 0.0f);
    EXPECT_EQ(pts.back().distance, 8.0f);
    EXPECT_EQ(pts.back().pos.x, 8.0f);
    // A running timer only counts down; a stopped one (0 or below) stays.
    const float timer = b->restrikeTimer;
    VfxBeam::Update(b, 0.05f);
    EXPECT_FLOAT_EQ(b->restrikeTimer, timer - 0.05f);
    b->restrikeTimer = 0.0f;
    VfxBeam::Update(b, 0.05f);
    EXPECT_EQ(b->restrikeTimer, 0.0f);
    // A paused beam re-strikes its points but keeps its phase and timer.
    b->restrikeTimer = 0.01f;
    b->phase = 0.3f;
    b->paused = 1;
    VfxBeam::Update(b, 0.05f);
    EXPECT_LT(b->restrikeTimer, 0.0f);
    EXPECT_EQ(b->phase, 0.3f);
}

TEST_F(VfxBeamTest, PointsAreTwoEndsSplitOrDrifting) {
    // Regenerated: the two ends only.
    def.regenerate = 1;
    VfxBeam* b = Add(8.0f);
    VfxBeam::Update(b, 0.033f);
    ASSERT_EQ(Points(b).size(), 2u);
    EXPECT_EQ(Points(b)[1].distance, 8.0f);
    // No jitter amount: made anew and split every update.
    def.regenerate = 0;
    def.jitter = 0.0f;
    VfxBeam::Update(b, 0.033f);
    const std::vector<VfxBoltPoint> split = Points(b);
    ASSERT_GT(split.size(), 2u);
    // Jittering: the points follow the ends' motion by their distance, and
    // the inner ones wander within half the frame time.
    def.jitter = 1.0f;
    g_vfxSwitches.jitterScale = 0.0f;
    b->start = {0.0f, 2.0f, 0.0f};  // the start rises by 2, the end stays
    VfxBeam::Update(b, 0.033f);
    std::vector<VfxBoltPoint> moved = Points(b);
    ASSERT_EQ(moved.size(), split.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        const float w = split[i].distance / 8.0f;
        EXPECT_FLOAT_EQ(moved[i].pos.y, split[i].pos.y + 2.0f * (1.0f - w)) << i;
        EXPECT_FLOAT_EQ(moved[i].pos.x, split[i].pos.x) << i;
    }
    g_vfxSwitches.jitterScale = 3.0f;
    const uint32_t seed = b->seed;
    const uint32_t globalSeed = QoRandGetSeed();
    VfxBeam::Update(b, 0.1f);
    const std::vector<VfxBoltPoint> jittered = Points(b);
    EXPECT_EQ(jittered.front().pos.y, moved.front().pos.y);  // the ends stay
    EXPECT_EQ(jittered.back().pos.z, moved.back().pos.z);
    bool anyMoved = false;
    for (size_t i = 1; i + 1 < jittered.size(); ++i) {
        for (float d : {jittered[i].pos.x - moved[i].pos.x, jittered[i].pos.y - moved[i].pos.y,
                        jittered[i].pos.z - moved[i].pos.z}) {
            EXPECT_GE(d, -0.5f * 0.1f * 3.0f - 1e-6f);
            EXPECT_LT(d, 0.5f * 0.1f * 3.0f + 1e-6f);
            anyMoved = anyMoved || d != 0.0f;
        }
    }
    EXPECT_TRUE(anyMoved);
    EXPECT_NE(b->seed, seed);                // drawn from the beam's own seed
    EXPECT_EQ(QoRandGetSeed(), globalSeed);  // not from the engine's
}

}  // namespace
