// Beams: ids and life, fading and flicker, drifting or re-made sections, the
// split of a segment, chains and the drawn part.
#include "dovidaz/Effects/VfxBeam.h"

#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qocurve.h"
#include "davade/qomath/qorand.h"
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
        VfxBeamResetForTests();
        QoRandResetForTests();
        SetCamera({0.0f, 0.0f, 0.0f});
        def.minSectionLength = 0.5f;
    }
    void TearDown() override {
        list.FreeAll();
        list.ClearSparePoints();
        QoCameraCurrent->mtx = savedCamera;
        VfxBeamResetForTests();
        QoRandResetForTests();
        EXPECT_TRUE(arena.AllReturned());
        FrameworkMemoryResetForTests();
    }
    static void SetCamera(QoVec at) {
        QoCameraCurrent->mtx.m[3][0] = at.x;
        QoCameraCurrent->mtx.m[3][1] = at.y;
        QoCameraCurrent->mtx.m[3][2] = at.z;
    }
    // A beam from (0, 0, 0) to (len, 0, 0) through the list.
    VfxBeam* Make(float len, int32_t* handle, bool chain = false) {
        const QoVec a = {0.0f, 0.0f, 0.0f}, b = {len, 0.0f, 0.0f};
        return list.Beam(handle, &a, &b, &def, chain);
    }
    // The beam's sections made once, from its ends as they stand.
    static std::vector<VfxBeamPoint> Build(VfxBeam* beam) {
        VfxBeam_SplitsThisFrame = 0;
        beam->length = std::sqrt((beam->end.x - beam->start.x) * (beam->end.x - beam->start.x) +
                                 (beam->end.y - beam->start.y) * (beam->end.y - beam->start.y) +
                                 (beam->end.z - beam->start.z) * (beam->end.z - beam->start.z));
        beam->side = {0.0f, 1.0f, 0.0f};
        beam->up = {0.0f, 0.0f, 1.0f};
        beam->RemakeSections();
        return Points(beam);
    }
    static std::vector<VfxBeamPoint> Points(const VfxBeam* beam) {
        std::vector<VfxBeamPoint> out;
        for (const VfxBeamPoint* p = beam->points.Head(); p; p = p->Next())
            out.push_back(*p);
        return out;
    }

    TestArenaPool arena{"Beam tests", 1 << 17};
    VfxBeamDef def;
    VfxBeamList list;
    QoMtx savedCamera = QoCameraCurrent->mtx;
};

TEST_F(VfxBeamTest, ShortOrFarSegmentsAreNotSplit) {
    struct Case {
        float len, minLength, maxSection;
        QoVec camera;
        int points, splits;
    } const cases[] = {
        {0.4f, 0.5f, 0.8f, {0, 0, 0}, 2, 0},    // below the minimum
        {8.0f, 0.5f, 0.8f, {4, 0, 200}, 2, 0},  // far: 40000 x 0.8 x 0.001 = 32 > 8
        {8.0f, 2.5f, 0.8f, {0, 0, 0}, 5, 3},    // 8 -> 4 + 4 -> four pieces of 2
        {8.0f, 2.5f, 0.0f, {4, 0, 200}, 5, 3},  // no section length: no distance limit
    };
    for (const Case& c : cases) {
        SetUp();
        def.minSectionLength = c.minLength;
        def.maxSectionLength = c.maxSection;
        SetCamera(c.camera);
        int32_t handle = -1;
        const std::vector<VfxBeamPoint> pts = Build(Make(c.len, &handle));
        ASSERT_EQ(int(pts.size()), c.points) << c.len << " " << c.camera.z;
        EXPECT_EQ(VfxBeam_SplitsThisFrame, c.splits);
        // Straight (no deviation): evenly spaced along x with their distances.
        for (size_t i = 0; i < pts.size(); ++i) {
            const float x = c.len * float(i) / float(pts.size() - 1);
            EXPECT_FLOAT_EQ(pts[i].pos.x, x);
            EXPECT_FLOAT_EQ(pts[i].distance, x);
            EXPECT_EQ(pts[i].pos.y, 0.0f);
        }
        TearDown();
    }
}

TEST_F(VfxBeamTest, At128SplitsAFrameTheRestStayWhole) {
    def.minSectionLength = 0.001f;
    int32_t a = -1, b = -1;
    VfxBeam* first = Make(1000.0f, &a);
    const std::vector<VfxBeamPoint> pts = Build(first);
    EXPECT_EQ(int(pts.size()), 2 + kVfxBeamSplitCap);
    EXPECT_EQ(VfxBeam_SplitsThisFrame, kVfxBeamSplitCap);
    // Depth first from the start: the last segment stays whole.
    EXPECT_FLOAT_EQ(pts[pts.size() - 2].pos.x, 500.0f);
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_GT(pts[i].pos.x, pts[i - 1].pos.x);
    // The cap holds for the frame: a second beam is left unsplit.
    VfxBeam* second = Make(1000.0f, &b);
    second->length = 1000.0f;
    second->RemakeSections();
    EXPECT_EQ(second->points.GetCount(), 2);
    // The next frame's update starts the count again.
    list.Update(1.0f / 30.0f);
    EXPECT_EQ(VfxBeam_SplitsThisFrame, kVfxBeamSplitCap);
    EXPECT_EQ(first->points.GetCount(), 2 + kVfxBeamSplitCap);
}

TEST_F(VfxBeamTest, TheMidpointIsDisplacedByDeviationUpToTheCap) {
    // One split of a 4-long segment: m = 4 x 0.5 = 2, or the cap.
    QoRandResetForTests();
    const float r1 = 2.0f * QoRandFloat() - 1.0f;
    const float r2 = 2.0f * QoRandFloat() - 1.0f;
    struct Case {
        float cap, m;
    } const cases[] = {{0.0f, 2.0f}, {3.0f, 2.0f}, {0.25f, 0.25f}, {2.0f, 2.0f}};
    for (const Case& c : cases) {
        SetUp();
        def.minSectionLength = 3.0f;
        def.deviation = 0.5f;
        def.deviationCap = c.cap;
        int32_t handle = -1;
        const std::vector<VfxBeamPoint> pts = Build(Make(4.0f, &handle));
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_FLOAT_EQ(pts[1].pos.x, 2.0f);
        EXPECT_FLOAT_EQ(pts[1].pos.y, r1 * c.m) << c.cap;
        EXPECT_FLOAT_EQ(pts[1].pos.z, r2 * c.m) << c.cap;
        EXPECT_FLOAT_EQ(pts[1].distance, 2.0f);
        TearDown();
    }
}

TEST_F(VfxBeamTest, CurvedBeamsFollowTheCurveAndBentOnesBulge) {
    def.minSectionLength = 3.0f;
    int32_t handle = -1;
    VfxBeam* beam = Make(4.0f, &handle);
    const QoVec c1 = {-4, 0, 0}, s = {0, 0, 0}, e = {4, 0, 0}, c2 = {8, 6, 0};
    beam->SetCurvePoints(&s, &c1, &e, &c2);
    EXPECT_EQ(beam->curved, 1);
    std::vector<VfxBeamPoint> pts = Build(beam);
    ASSERT_EQ(pts.size(), 3u);
    const QoVec ctrl[4] = {c1, s, e, c2};
    QoVec want;
    VfxCurvePoint(ctrl, 0.5f, &want);
    EXPECT_FLOAT_EQ(pts[1].pos.x, want.x);
    EXPECT_FLOAT_EQ(pts[1].pos.y, want.y);
    EXPECT_NE(want.y, 0.0f);

    // Straight and bent: the middle point moves by the full bend amount.
    beam->curved = 0;
    beam->bendAmount = 2.0f;
    beam->bend = {0.0f, 0.0f, 1.0f};
    pts = Build(beam);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_FLOAT_EQ(pts[1].pos.z, 2.0f);
    EXPECT_FLOAT_EQ(pts[0].pos.z, 0.0f);
}

TEST_F(VfxBeamTest, ARefreshedBeamKeepsItsIdAndFadesOutAfterTheLastRefresh) {
    def.fadeOut = 0.1f;
    int32_t handle = -1;
    VfxBeam* beam = Make(2.0f, &handle);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(list.Find(0), beam);
    const float dt = 0.04f;
    for (int frame = 0; frame < 5; ++frame) {
        list.Update(dt);
        EXPECT_EQ(Make(2.0f, &handle), beam);
        EXPECT_EQ(handle, 0);
    }
    list.Update(dt);
    const float refreshedFade = beam->fade;
    EXPECT_GT(refreshedFade, 0.5f);
    // Without refreshes the fade falls away and the beam dies once its
    // fade-out time is spent: 0.1 s, alive at the start of three updates.
    for (int frame = 0; frame < 2; ++frame) {
        list.Update(dt);
        ASSERT_EQ(list.Find(0), beam) << frame;
    }
    EXPECT_LT(beam->fade, refreshedFade * 0.5f);
    list.Update(dt);
    EXPECT_EQ(list.Find(0), nullptr);
    EXPECT_EQ(list.live.GetCount(), 0);
    EXPECT_EQ(list.spare.GetCount(), 1);
    // The handle now names no beam: a new one overwrites it, from the spare
    // record.
    EXPECT_EQ(Make(2.0f, &handle), beam);
    EXPECT_EQ(handle, 1);
    // Ids wrap to 0 when the counter turns negative.
    list.nextId = INT32_MAX;
    int32_t other = -1;
    Make(1.0f, &other);
    EXPECT_EQ(other, INT32_MAX);
    EXPECT_EQ(list.nextId, 0);
}

TEST_F(VfxBeamTest, RefusedWithoutADefinitionOrALibrary) {
    int32_t handle = -1;
    const QoVec a = {0, 0, 0}, b = {1, 0, 0};
    EXPECT_EQ(list.Beam(&handle, &a, &b, nullptr, false), nullptr);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(list.Find(-1), nullptr);
    // The thing's forwarders refuse while no library is loaded.
    ASSERT_EQ(g_vfxLibrary, nullptr);
    VfxThing thing;
    EXPECT_EQ(thing.Beam(&handle, &a, &b, &def, false), nullptr);
    EXPECT_EQ(thing.beams.live.GetCount(), 0);
}

TEST_F(VfxBeamTest, FlickerSeeksItsTargetAndTheFadeFollowsLife) {
    def.fadeOut = 1.0f;
    def.alphaSeekSpeed = 2.0f;
    def.minAlpha = 0.25f;
    def.maxAlpha = 0.75f;
    int32_t handle = -1;
    VfxBeam* beam = Make(2.0f, &handle);
    beam->flickerAlpha = 0.0f;
    beam->flickerTarget = 1.0f;
    ASSERT_EQ(beam->Update(0.1f), 1);
    EXPECT_FLOAT_EQ(beam->flickerAlpha, 0.2f);  // 0.1 s x 2 a second
    EXPECT_FLOAT_EQ(beam->life, 0.9f);
    EXPECT_FLOAT_EQ(beam->fade, 0.7f);  // towards the life it began with, 1 s of 1 s
    EXPECT_FLOAT_EQ(beam->finalAlpha, 1.0f * beam->fade);
    // Reaching the target draws a new one between the alphas.
    beam->flickerAlpha = 0.95f;
    beam->Update(0.1f);
    EXPECT_FLOAT_EQ(beam->flickerAlpha, 1.0f);
    EXPECT_GE(beam->flickerTarget, 0.25f);
    EXPECT_LE(beam->flickerTarget, 0.75f);
    // The global scale, and the debug switch that makes every alpha 1.
    g_vfxBeamSwitches.alphaScale = 0.5f;
    beam->Update(0.1f);
    EXPECT_FLOAT_EQ(beam->finalAlpha, beam->flickerTarget * beam->fade * 0.5f);
    g_vfxBeamSwitches.fullAlpha = 1;
    beam->Update(0.1f);
    EXPECT_EQ(beam->finalAlpha, 1.0f);
    // Refreshed before every step with a fade-out shorter than the step, the
    // fade holds at full strength.
    def.fadeOut = 0.01f;
    g_vfxBeamSwitches = VfxBeamSwitches{};
    beam->fade = 0.0f;
    for (int i = 0; i < 20; ++i) {
        beam->life = def.fadeOut;
        ASSERT_EQ(beam->Update(1.0f / 30.0f), 1);
    }
    EXPECT_NEAR(beam->fade, 1.0f, 1e-6f);
    // A beam with no life left is dead.
    beam->life = 0.0f;
    EXPECT_EQ(beam->Update(0.1f), 0);
}

TEST_F(VfxBeamTest, WithoutDriftTheSectionsAreRemadeEveryUpdateWithDriftTheyHold) {
    def.type = 0;
    def.minSectionLength = 0.5f;
    def.deviation = 0.3f;
    def.fadeOut = 10.0f;
    const float dt = 1.0f / 30.0f;
    struct Case {
        float driftMin, driftMax;
        bool holds;
    } const cases[] = {{0.0f, 0.0f, false}, {1.0f, 1.0f, true}};
    for (const Case& c : cases) {
        SetUp();
        def.driftTimeMin = c.driftMin;
        def.driftTimeMax = c.driftMax;
        int32_t handle = -1;
        VfxBeam* beam = Make(4.0f, &handle);
        list.Update(dt);  // the first update makes the sections
        const std::vector<VfxBeamPoint> before = Points(beam);
        ASSERT_GT(before.size(), 2u);
        // The far end moves by 1 along z.
        const QoVec a = {0, 0, 0}, b = {4, 0, 1};
        list.Beam(&handle, &a, &b, &def, false);
        list.Update(dt);
        const std::vector<VfxBeamPoint> after = Points(beam);
        if (c.holds) {
            ASSERT_EQ(after.size(), before.size());
            // Each point moved with the ends by its distance fraction, give or
            // take the jitter.
            for (size_t i = 0; i < after.size(); ++i) {
                const float w = before[i].distance / before.back().distance;
                EXPECT_NEAR(after[i].pos.z, before[i].pos.z + w, 0.02f) << i;
                EXPECT_EQ(after[i].distance, before[i].distance);
            }
            EXPECT_GT(beam->driftTimer, 0.9f);
        } else {
            bool changed = after.size() != before.size();
            for (size_t i = 1; !changed && i + 1 < after.size(); ++i)
                changed = std::fabs(after[i].pos.y - before[i].pos.y) > 1e-4f;
            EXPECT_TRUE(changed);
            EXPECT_FLOAT_EQ(after.back().pos.z, 1.0f);
        }
        TearDown();
    }
}

TEST_F(VfxBeamTest, ARunOutDriftTimerRemakesTheSectionsAndRerollsTheFlicker) {
    def.type = 0;
    def.driftTimeMin = 0.2f;
    def.driftTimeMax = 0.4f;
    def.fadeOut = 10.0f;
    int32_t handle = -1;
    VfxBeam* beam = Make(4.0f, &handle);
    EXPECT_FLOAT_EQ(beam->driftTimer, 0.0001f);
    beam->Update(0.05f);
    EXPECT_GE(beam->driftTimer, 0.2f);
    EXPECT_LE(beam->driftTimer, 0.4f);
    EXPECT_EQ(beam->flickerAlpha, 1.0f);
    EXPECT_EQ(beam->flickerTarget, 0.5f);
}

TEST_F(VfxBeamTest, AChainedBeamTakesOverAlphaAndDriftAndSharesItsJoint) {
    def.fadeOut = 1.0f;
    def.startWidth = 0.2f;
    def.endWidth = 0.6f;
    SetCamera({2.0f, 0.0f, -10.0f});
    const float dt = 1.0f / 30.0f;
    int32_t h1 = -1, h2 = -1;
    const QoVec a = {0, 0, 0}, m = {2, 0, 0}, e = {4, 1, 0};
    VfxBeam* first = list.Beam(&h1, &a, &m, &def, false);
    VfxBeam* second = list.Beam(&h2, &m, &e, &def, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->nextInChain, second);
    EXPECT_EQ(second->skipFlicker, 1);
    EXPECT_EQ(list.lastMade, second);
    list.Update(dt);
    EXPECT_EQ(second->skipFlicker, 0);  // cleared by the update
    list.Draw(0);
    EXPECT_EQ(first->drawLastQuad, 1);
    EXPECT_EQ(second->drawFirstQuad, 1);
    EXPECT_EQ(first->drawFirstQuad, 0);
    // The meeting edge is one, at the mean width of the two ends.
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(first->lastQuad.corner[2 + k].x, second->firstQuad.corner[k].x);
        EXPECT_FLOAT_EQ(first->lastQuad.corner[2 + k].y, second->firstQuad.corner[k].y);
        EXPECT_FLOAT_EQ(first->lastQuad.corner[2 + k].z, second->firstQuad.corner[k].z);
    }
    const QoVec& j0 = second->firstQuad.corner[0];
    const QoVec& j1 = second->firstQuad.corner[1];
    const float width = std::sqrt((j1.x - j0.x) * (j1.x - j0.x) + (j1.y - j0.y) * (j1.y - j0.y) +
                                  (j1.z - j0.z) * (j1.z - j0.z));
    EXPECT_NEAR(width, 0.4f, 1e-5f);
    EXPECT_NEAR((j0.x + j1.x) * 0.5f, 2.0f, 1e-5f);

    // Freeing the later beam clears the link to it.
    list.Free(second);
    EXPECT_EQ(first->nextInChain, nullptr);
    EXPECT_EQ(list.Find(h2), nullptr);
}

TEST_F(VfxBeamTest, AnEmptyDrawnPartDrawsNothing) {
    def.fadeOut = 1.0f;
    int32_t h = -1;
    VfxBeam* beam = Make(4.0f, &h);
    list.Update(1.0f / 30.0f);
    ASSERT_GE(beam->points.GetCount(), 2);
    struct Case {
        float from, to;
        bool drawn;
    } const cases[] = {{0.0f, 1.0f, true}, {0.5f, 0.5f, false}, {0.8f, 0.2f, false}};
    for (const Case& c : cases) {
        beam->drawFrom = c.from;
        beam->drawTo = c.to;
        float u = 0.0f;
        beam->BuildStrip(&u, false, false);
        EXPECT_EQ(beam->drawnPoints >= 2, c.drawn) << c.from << " " << c.to;
        EXPECT_EQ(u > 0.0f, c.drawn);
    }
}

TEST_F(VfxBeamTest, SparePointsAndBeamsAreReusedAndClearedFromTheFreeList) {
    def.minSectionLength = 1.5f;
    int32_t h = -1;
    VfxBeam* beam = Make(4.0f, &h);
    Build(beam);
    const int32_t held = beam->points.GetCount();
    EXPECT_EQ(held, 5);
    list.Free(beam);
    EXPECT_EQ(list.sparePoints.GetCount(), held);
    EXPECT_EQ(beam->id, -1);
    EXPECT_EQ(beam->life, 0.01f);
    // A new beam takes the spare record and its points come from the spares.
    h = -1;
    EXPECT_EQ(Make(4.0f, &h), beam);
    Build(beam);
    EXPECT_EQ(list.sparePoints.GetCount(), 0);
    list.Free(beam);
    list.ClearFreeList();
    EXPECT_EQ(list.spare.GetCount(), 0);
    EXPECT_EQ(list.sparePoints.GetCount(), held);
}

TEST(VfxBeamEdges, WideningKeepsTheMidpointAndTheDirection) {
    QoVec a = {0, 0, 0}, b = {4, 0, 0};
    Vfx_WidenEdge(&a, &b, 1.0f);
    EXPECT_FLOAT_EQ(a.x, 1.5f);
    EXPECT_FLOAT_EQ(b.x, 2.5f);
    // A section seen side on is as wide as its widths; seen at 45 degrees or
    // nearer end on, 0.75 of them.
    VfxBeamQuad q;
    const QoVec p0 = {0, 0, 0}, p1 = {2, 0, 0}, camera = {1, 0, -10};
    Vfx_SectionQuad(&p0, &p1, &camera, 0.2f, 0.4f, &q);
    EXPECT_NEAR(std::fabs(q.corner[0].y - q.corner[1].y), 0.2f, 1e-6f);
    EXPECT_NEAR(std::fabs(q.corner[2].y - q.corner[3].y), 0.4f, 1e-6f);
    const QoVec endOn = {-9, 0, -10};
    Vfx_SectionQuad(&p0, &p1, &endOn, 0.2f, 0.4f, &q);
    const float w = std::sqrt((q.corner[0].y - q.corner[1].y) * (q.corner[0].y - q.corner[1].y) +
                              (q.corner[0].z - q.corner[1].z) * (q.corner[0].z - q.corner[1].z));
    EXPECT_NEAR(w, 0.15f, 1e-5f);
}

}  // namespace
