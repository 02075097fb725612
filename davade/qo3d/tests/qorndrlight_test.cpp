// Render-light records: the shadow constants and projection blocks, and the
// records of a point light split into spot-shaped sub-lights.
#include "davade/qo3d/qorndrlight.h"
#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qomem.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives the tests a known camera and two blocks of memory: `block` backs the arena for the shadow
// views, and `records` is the space the builders take light records from, between `cursor` and
// `end`. Both are used through raw addresses, so neither vector may be resized while a test runs.
class RndrLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // The camera sits at the origin and looks along +z with a field of view of a quarter turn,
        // so a light at z 10 is in front of it and one at z -10 behind.
        QoCamera& c = QoCameraMain;
        QoMtxSetIdentity(&c.mtx);
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearclip = 1.0f;
        c.farclip = 100.0f;
        QoCameraUpdateMatrices(&c);
        QoCameraUpdatePlanes(&c);
        QoCameraCurrent = &c;
        QoViewCurrentIndex = 0;
        block.assign(16 * 1024, 0);
        // The arena is given the address of the cursor, not its value, so the cursor can be filled
        // in afterwards. The end is derived from the cursor and has to be set after it.
        arena = QoAllocatorArena(&arenaCursor, 0);
        arenaCursor = reinterpret_cast<uintptr_t>(block.data());
        arena.B.end = arenaCursor + block.size();
        records.assign(64 * 1024, 0);
        cursor = reinterpret_cast<uintptr_t>(records.data());
        end = cursor + records.size();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoLightResetForTests();
        QoCameraResetForTests();
        QoViewResetForTests();
        PCSettingsResetForTests();
        g_pcSettings = PCSettings();
        QoRndrShadowsSuppressed = 0;
    }
    // A shadow view of the light looking along +z from `at` with a 90-degree
    // frustum, holding one caster.
    QoShadowView* View(QoVec at, bool withCaster = true) {
        auto* v = static_cast<QoShadowView*>(QoMemArenaAlloc(&arena, sizeof(QoShadowView), 16));
        *v = QoShadowView{};
        v->Init(0, 0);
        v->AllocPasses(&arena);
        QoMtxSetIdentity(&v->view);
        // Vectors are rows here, so the translation is in row 3 and the product below is view
        // times projection. The negated position moves `at` to the origin: for a light at z 10 the
        // entry is -10.
        v->view.m[3][0] = -at.x;
        v->view.m[3][1] = -at.y;
        v->view.m[3][2] = -at.z;
        QoMtxSetPerspectiveFov(&v->proj, 90.0f, 1.0f, 0.5f, 10.0f);
        QoMtxMulFull(&v->viewProj, &v->view, &v->proj);
        // Only the count is set and no command is recorded. That is enough for the record
        // builders, which take a view with an empty list as one without casters, but the list must
        // not be replayed.
        v->passSlots[0]->lists[0]->count = withCaster ? 1 : 0;
        return v;
    }
    // The numbers are chosen to give exact constants: the range R is 6 and the inner radius r is
    // 2, so R - r is 4. The view matrix is the identity, so the position in view space equals the
    // one in the world.
    static QoDynamicLight PointLight(int32_t mode) {
        QoDynamicLight l;
        QoDynamicLightReset(&l);
        l.lightType = kQoLightPoint;
        l.shadowMethod = 2;
        l.shadowKind = mode;
        l.position = {0, 0, 10};
        l.range = 6.0f;
        l.innerRadius = 2.0f;
        l.diffuse[0] = 1.0f;
        l.intensity = 0.5f;
        QoMtxSetIdentity(&l.viewMtxCopy[0]);
        QoMtxSetIdentity(&l.projMtxCopy[0]);
        return l;
    }

    std::vector<uint8_t> block;
    uintptr_t arenaCursor = 0;
    QoAllocator arena{};
    std::vector<uint8_t> records;
    uintptr_t cursor = 0, end = 0;
};

TEST_F(RndrLightTest, TheShadowConstantsAndTheSplitRangesOfASliceLight) {
    QoDynamicLight sun;
    QoDynamicLightReset(&sun);
    const float ranges[5] = {1, 4, 9, 16, 25};
    std::copy(ranges, ranges + 5, sun.shadowRanges);
    sun.shadowFalloffStart = 10.0f;
    sun.shadowFalloffEnd = 14.0f;
    sun.shadowZBias = 0.25f;
    QoMtxSetIdentity(&sun.viewMtxCopy[0]);
    QoRndrLight r{};
    r.type = kQoLightDirectional;
    r.viewDirection = {0, -1, 0};
    r.shadowViews[0] = View({0, 0, 0});
    r.shadowViews[1] = View({0, 0, 0});
    r.shadowViewCount = 2;
    QoRndrLightBuildConstants(&r, &sun, -1);
    EXPECT_EQ(r.shadowConstants[0].x, 1.0f);
    EXPECT_EQ(r.shadowConstants[0].y, 10.0f);
    // The inverse length of the falloff, 1 / (14 - 10). The bias happens to be 0.25 as well; the
    // falloff of no length further down tells the two apart, since this value then becomes 0.
    EXPECT_EQ(r.shadowConstants[0].z, 0.25f);
    EXPECT_EQ(r.shadowConstants[0].w, 0.75f);
    EXPECT_EQ(r.shadowConstants[1].y, -1.0f);
    EXPECT_EQ(r.shadowConstants[2].x, 1.0f);
    // Slice i runs from range i to range i + 1, so two slices give 1 to 4 and 4 to 9. The two
    // unused slices start at 10000 and end at 0, an interval that no depth can lie in.
    const QoVec4& s = r.projectionBlock[0];
    const QoVec4& e = r.projectionBlock[1];
    EXPECT_EQ((std::vector<float>{s.x, s.y, s.z, s.w}), (std::vector<float>{1, 4, 10000, 10000}));
    EXPECT_EQ((std::vector<float>{e.x, e.y, e.z, e.w}), (std::vector<float>{4, 9, 0, 0}));
    // Slice 0's atlas quarter: y scale 0.25, no offset; slice 1's y offset 0.25.
    EXPECT_EQ(r.projectionBlock[10].x, 0.25f);
    EXPECT_EQ(r.projectionBlock[7].x, 0.0f);
    EXPECT_FLOAT_EQ(r.projectionBlock[7].y, 0.25f);
    EXPECT_EQ(QoRndrLightBlockRegisters(&r), 12);

    // Shadow only: the strength is "Shadow Intensity". A falloff of no
    // length gives 0, not a division by zero.
    sun.shadowKind = 2;
    sun.shadowIntensity = 0.4f;
    sun.shadowFalloffEnd = sun.shadowFalloffStart;
    QoRndrLightBuildConstants(&r, &sun, 0);
    EXPECT_EQ(r.shadowConstants[0].x, 0.4f);
    EXPECT_EQ(r.shadowConstants[0].z, 0.0f);
}

TEST_F(RndrLightTest, ACascadedLightGuardsItsSlicesAndMarksTheMissingOnes) {
    QoDynamicLight sun;
    QoDynamicLightReset(&sun);
    const float ranges[5] = {2, 4, 8, 0, 0};
    std::copy(ranges, ranges + 5, sun.shadowRanges);
    QoMtxSetIdentity(&sun.viewMtxCopy[0]);
    QoRndrLight r{};
    r.type = kQoLightDirectional;
    r.projection = 1;
    for (int i = 0; i < 3; ++i)
        r.shadowViews[i] = View({0, 0, 0});
    r.shadowViewCount = 3;
    QoRndrLightBuildConstants(&r, &sun, 0);
    const QoMtx& p = r.shadowViews[0]->viewProj;
    // The guard enlarges x and y a little, so a point right on the slice's edge, at 1, comes out
    // at about 1.001 and counts as outside.
    EXPECT_FLOAT_EQ(r.projectionBlock[0].x, p.m[0][0] * 1025.0f / 1024.0f);
    EXPECT_FLOAT_EQ(r.projectionBlock[1].y, p.m[1][1] * 1025.0f / 1024.0f);
    EXPECT_FLOAT_EQ(r.projectionBlock[2].z, p.m[2][2]) << "z unguarded";
    // The first slice has 0, the next two the squares of the ranges 2 and 4, and the fourth slice,
    // which this light does not have, is marked with 1000.
    const QoVec4& q = r.projectionBlock[4];
    EXPECT_EQ((std::vector<float>{q.x, q.y, q.z, q.w}), (std::vector<float>{0, 4, 16, 1000}));
    const QoVec4& qq = r.projectionBlock[5];
    EXPECT_EQ((std::vector<float>{qq.x, qq.y, qq.z, qq.w}), (std::vector<float>{1, 4, 16, 0}));
    // Takes the guard back out: 0.5 x 1024 / 1025, applied to a coordinate scaled by 1025 / 1024,
    // is 0.5 again.
    EXPECT_FLOAT_EQ(r.projectionBlock[6].y, 0.5f * 1024.0f / 1025.0f);
    // Three slices with projection 1 need fewer registers than the 12 of two slices with
    // projection 0, so the length cannot be worked out from the slice count alone.
    EXPECT_EQ(QoRndrLightBlockRegisters(&r), 9);
}

TEST_F(RndrLightTest, APointLightWithEmptyViewsIsOneRecordWithoutShadow) {
    // Shadows are on, so the missing shadow below is due to the empty views and not to the
    // settings.
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    g_pcSettings.dynamicLightQuality = 2;
    QoDynamicLight l = PointLight(1);
    l.passes[0][0] = View({0, 0, 10}, false);
    l.passes[0][1] = View({0, 0, 10}, false);
    l.passCount[0] = 2;
    QoRndrLight* r = QoRndrLightBuildPointSplit(&cursor, end, &l, -1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, kQoLightPoint);
    EXPECT_EQ(r->lightPass, 1);
    EXPECT_EQ(r->castsShadows, 0);
    EXPECT_EQ(r->subLightCount, 0);
    EXPECT_EQ(r->notShadowMode3, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 16, 0u);
    // Forward constants: view position and -1 / (R - r), colour and R / (R - r).
    EXPECT_EQ(r->forwardConstants[0].z, 10.0f);
    // -1 / (6 - 2); the last component of the next constant is 6 / (6 - 2) = 1.5.
    EXPECT_EQ(r->forwardConstants[0].w, -0.25f);
    EXPECT_EQ(r->forwardConstants[1].x, 1.0f);
    EXPECT_EQ(r->forwardConstants[1].w, 1.5f);
    EXPECT_EQ(r->forwardConstants[2].z, 0.5f);
    // In front of the camera: a rectangle inside the screen around its centre.
    EXPECT_GT(r->screenRect[0], 0.0f);
    EXPECT_LT(r->screenRect[2], 1.0f);
    EXPECT_NEAR(r->screenRect[0] + r->screenRect[2], 1.0f, 1e-5f);

    // One view with a caster: a spot-shaped sub-light carrying its shadow.
    l.passes[0][1] = View({0, 0, 10});
    // The cursor was moved on by the first build, so this record is placed behind the earlier one.
    r = QoRndrLightBuildPointSplit(&cursor, end, &l, 0);
    ASSERT_NE(r, nullptr);
    // The view at index 0 still has no caster and gets no sub-light.
    ASSERT_EQ(r->subLightCount, 1);
    EXPECT_EQ(r->castsShadows, 1);
    const QoRndrLight* s = r->subLights[0];
    EXPECT_EQ(s->type, kQoLightSpot);
    EXPECT_EQ(s->castsShadows, 1);
    EXPECT_EQ(s->lightPass, 0);
    EXPECT_EQ(s->plainSpot, 1);
    EXPECT_EQ(s->projected, 1);
    EXPECT_EQ(s->spotTexture, -1);
    // Matches the 90-degree frustum that View gives the shadow view.
    EXPECT_NEAR(s->volumeAngle, 90.0f, 1e-3f);
    EXPECT_EQ(s->shadowViews[0], l.passes[0][1]);
    // The link goes both ways: building a sub-light also writes its address into the shadow view.
    EXPECT_EQ(l.passes[0][1]->record, s);
    EXPECT_EQ(s->projectionBlock[4].x, 6.0f) << "projected: R";
}

TEST_F(RndrLightTest, AShadowOnlyPointLightGivesItsSubLightsAlone) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight l = PointLight(2);
    l.passes[0][0] = View({0, 0, 10});
    l.passes[0][1] = View({0, 0, 10});
    l.passCount[0] = 2;
    QoRndrLight* r = QoRndrLightBuildPointSplit(&cursor, end, &l, 0);
    ASSERT_NE(r, nullptr);
    // A shadow-only light needs no point record to light with, so the sub-light of the first view
    // is returned in its place and the second hangs below it. That is why two views give a count
    // of 1.
    EXPECT_EQ(r->type, kQoLightSpot);
    EXPECT_EQ(r->lightPass, 0);
    EXPECT_EQ(r->shadowConstants[0].x, l.shadowIntensity);
    ASSERT_EQ(r->subLightCount, 1) << "the first sub-light carries the second";
    EXPECT_EQ(r->subLights[0]->shadowViews[0], l.passes[0][1]);

    // Shadows off: no sub-lights, and no point record for a shadow-only light.
    QoLightSettings.shadowsEnabled = 0;
    EXPECT_EQ(QoRndrLightBuildPointSplit(&cursor, end, &l, 0), nullptr);
}

TEST_F(RndrLightTest, BehindTheCameraTheWholeScreenAndNoRoomNoRecord) {
    QoDynamicLight l = PointLight(1);
    // With a range of 6 the light covers z -16 to -4, wholly behind the camera. It still gets a
    // record, with the full screen as its rectangle.
    l.position = {0, 0, -10};
    QoRndrLight* r = QoRndrLightBuildPointSplit(&cursor, end, &l, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((std::vector<float>(r->screenRect, r->screenRect + 4)),
              (std::vector<float>{0, 0, 1, 1}));
    // Low quality: the far fade, and the byte cleared.
    g_pcSettings.dynamicLightQuality = 1;
    // The two fades differ so that the check shows which one is taken: the record gets 30, the
    // value of `fadeNear`.
    l.fadeFar = 12.0f;
    l.fadeNear = 30.0f;
    r = QoRndrLightBuildPointSplit(&cursor, end, &l, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->farFade, 30.0f);
    EXPECT_EQ(r->notShadowMode3, 0);
    // A copy of the cursor, so the attempt that has to fail leaves the real one alone. Half a
    // record's room must give null, not a partly written record.
    uintptr_t small = cursor;
    EXPECT_EQ(QoRndrLightBuildPointSplit(&small, small + sizeof(QoRndrLight) / 2, &l, 0), nullptr);
    // There is room this time; the view index alone is what gives null.
    EXPECT_EQ(QoRndrLightBuildPointSplit(&cursor, end, &l, 5), nullptr) << "no such view";
}

}  // namespace
