// Dynamic lights: defaults, the light pass of a view, the per-view set-ups,
// shadow casters, the box test, the pass fit and the shader constants.
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qorndrlight.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "devlayer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The view, camera, buffer and light state is global, so each test starts and ends with the same
// reset. View lists hold plain pointers to lights on a test's stack, and those must not outlive
// the test.
class LightTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        QoScreenWidth = 640;
        QoScreenHeight = 480;
        buffer.assign(2 * kHalf + 16, 0);
        // The cursor and the end bracket the vector's storage, which the render buffer then hands
        // out. The vector is a member so that it lives until TearDown has reset the render buffer.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
        const uintptr_t end = cursor + buffer.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, kHalf), 1);
        QoCameraMain = MakeCamera(QoVec{0, 0, 0});
        // The current camera points at the global main one. Tests move the view by assigning a new
        // value to QoCameraMain, without touching this pointer.
        QoCameraCurrent = &QoCameraMain;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoViewResetForTests();
        QoCameraResetForTests();
        QoRenderBufferResetForTests();
        QoLightResetForTests();
        QoScreenWidth = QoScreenHeight = 0;
    }
    // Looking along +z from pos, 90 degrees, square, near 1 far 100.
    static QoCamera MakeCamera(QoVec pos) {
        QoCamera c = QoCameraMain;
        QoMtxSetIdentity(&c.mtx);
        c.mtx.m[3][0] = pos.x;
        c.mtx.m[3][1] = pos.y;
        c.mtx.m[3][2] = pos.z;
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearclip = 1.0f;
        c.farclip = 100.0f;
        QoCameraUpdateMatrices(&c);
        QoCameraUpdatePlanes(&c);
        return c;
    }
    static QoDynamicLight Light(int32_t type, int32_t method, QoVec pos, QoVec dir) {
        QoDynamicLight l;
        // The reset comes first and the overrides after it. The shadow kind has to be raised to 1
        // because the default of 0 creates no passes. Spot cone, near distance and aspect are left
        // to the tests that use them.
        QoDynamicLightReset(&l);
        l.lightType = type;
        l.shadowMethod = method;
        l.position = pos;
        l.direction = dir;
        l.shadowKind = 1;
        l.range = 50.0f;
        return l;
    }
    // Rejects both NaN and infinity, the usual traces of a division by zero in a projection.
    static bool Finite(const QoMtx& m) {
        for (auto& row : m.m)
            for (float x : row)
                if (!std::isfinite(x))
                    return false;
        return true;
    }
    static constexpr uint32_t kHalf = 64 * 1024;
    std::vector<uint8_t> buffer;
};

// A box in the structure-of-arrays form of the pass box test.
std::vector<float> SoaBox(QoVec mn, QoVec mx) {
    std::vector<float> s(24);
    // The eight corners go in two groups of twelve floats, each holding four x, then four y, then
    // four z. Bits 0, 1 and 2 of the corner number choose the high x, y and z. Corner 5 falls in
    // group 1, lane 1: high x at 13, low y at 17, high z at 21.
    for (int i = 0; i < 8; ++i) {
        const int g = i / 4, k = i % 4;
        s[g * 12 + k] = i & 1 ? mx.x : mn.x;
        s[g * 12 + 4 + k] = i & 2 ? mx.y : mn.y;
        s[g * 12 + 8 + k] = i & 4 ? mx.z : mn.z;
    }
    return s;
}

TEST_F(LightTest, ResetGivesTheDefaults) {
    QoDynamicLight l;
    // Fields are set to other values first, so that the checks show what the reset writes and not
    // what the constructor left.
    l.passCount[1] = 7;
    l.shadowMethod = 4;
    QoDynamicLightReset(&l);
    EXPECT_EQ(l.shadowKind, 0);
    EXPECT_EQ(l.shadowMethod, 1);
    EXPECT_EQ(l.orientMode, 0);
    EXPECT_EQ(l.lightingKind, 1);
    EXPECT_EQ(l.range, 2.0f);
    EXPECT_EQ(l.fadeFar, 15.0f);
    EXPECT_EQ(l.fadeNear, 1.0f);
    EXPECT_EQ(l.fadeScale, 0.15f);
    EXPECT_EQ(l.snappedSplits[0], 5.0f);
    EXPECT_EQ(l.cascadeSplits[0], 5.0f);
    EXPECT_EQ(l.cascadeSplits[4], 0.0f);
    EXPECT_EQ(l.cascadeFade, 0);
    EXPECT_EQ(l.passCount[1], 0);
    EXPECT_EQ(l.settings[3], 100.0f);
    EXPECT_EQ(l.settings[5], 0.0001f);
    EXPECT_EQ(l.settingInt, 1);
    EXPECT_EQ(l.settingFlags[1], 1);
    // Copying takes the parameters but keeps list membership.
    QoDynamicLight other = l;
    other.intensity = 3.0f;
    other.viewBits = 4;
    l.viewBits = 1;
    QoLight* base = &l;
    // Called through the base class, whose value() then reads the copied intensity. The viewBits
    // of the target stay 1 although the source has 4, because they record which views list this
    // very object.
    base->CopyFrom(&other, 1, 1);
    EXPECT_EQ(base->value(), 3.0f);
    EXPECT_EQ(l.viewBits, 1u);
}

TEST_F(LightTest, CullingDropsUnseenLightsAndSumsUpTheRest) {
    QoView* v = &QoViews[0];
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    // The camera looks along +z from the origin. This spot sits at z -20, points away and reaches
    // only 10 units, so it can't touch the view.
    QoDynamicLight spotBehind = Light(kQoLightSpot, 1, {0, 0, -20}, {0, 0, -1});
    spotBehind.spotNear = 1.0f;
    spotBehind.spotCone = 40.0f;
    spotBehind.range = 10.0f;
    QoDynamicLight spotAhead = spotBehind;
    spotAhead.position = {0, 0, 5};
    spotAhead.direction = {0, 0, 1};
    // This is the one light with lighting kind 0; the rest keep 1 from the reset. Together they
    // let the test check both summary bytes.
    spotAhead.lightingKind = 0;
    // A directional light has no bounded reach, so it is kept although its position is far behind
    // the camera. Its shadow kind of 0 means that it gets no pass.
    QoDynamicLight dirBehind = Light(kQoLightDirectional, 1, {0, 0, -500}, {0, 0, -1});
    dirBehind.shadowKind = 0;
    // With a range of 50 the light reaches back to z 450, still well beyond the far distance of
    // 100.
    QoDynamicLight pointFar = Light(kQoLightPoint, 2, {0, 0, 500}, {0, 0, 1});
    QoDynamicLight pointNear = Light(kQoLightPoint, 2, {0, 0, 20}, {0, 0, 1});
    // Copied from a light that is kept, so the enabled flag alone explains why it is dropped.
    QoDynamicLight disabled = pointNear;
    disabled.enabled = 0;
    QoDynamicLight* lights[] = {&spotBehind, &spotAhead, &dirBehind,
                                &pointFar,   &pointNear, &disabled};
    v->listCounts[0] = 7;  // one empty slot at the end
    for (int i = 0; i < 6; ++i) {
        v->lists[0][i] = static_cast<QoLight*>(lights[i]);
        lights[i]->viewBits = 1;
        lights[i]->activeInView[0] = 1;
    }
    // Kept lights are stamped with the frame number, while dropped ones stay at 0. The value only
    // needs to differ from 0.
    QoFrameCount = 77;
    EXPECT_EQ(QoViewCullLights(v, QoCameraCurrent), QoCameraCurrent);
    // In list order: the spot behind, the spot ahead, the directional light, the far point, the
    // near point and the disabled one. Dropping a light clears its slot, its active flag and its
    // view bit together, and the other slots do not move up.
    const bool kept[] = {false, true, true, false, true, false};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v->lists[0][i] != nullptr, kept[i]);
        EXPECT_EQ(lights[i]->activeInView[0], kept[i] ? 1 : 0);
        EXPECT_EQ(lights[i]->viewBits, kept[i] ? 1u : 0u);
        EXPECT_EQ(lights[i]->updateStamp, kept[i] ? 77u : 0u);
    }
    EXPECT_EQ(spotAhead.passCount[0], 1);
    EXPECT_EQ(dirBehind.passCount[0], 0) << "shadow kind 0";
    EXPECT_EQ(QoMtxCompare(&pointNear.viewMtxCopy[0], &QoCameraCurrent->view), 0);
    QoViewLightState* s = QoViewLights(v);
    EXPECT_EQ(s->hasKind0, 1);
    EXPECT_EQ(s->hasKind1, 1);
    EXPECT_EQ(s->hasShadow, 1);
    EXPECT_EQ(s->hasShadowM2, 1);
    EXPECT_EQ(s->done, 1);

    // Once per frame: a second pass changes nothing until the frame reset.
    v->lists[0][1] = static_cast<QoLight*>(&spotBehind);
    QoViewCullLights(v, QoCameraCurrent);
    EXPECT_NE(v->lists[0][1], nullptr);
    QoViewLightsFrameReset(v);
    EXPECT_EQ(s->hasShadow, 0);
    QoViewCullLights(v, QoCameraCurrent);
    EXPECT_EQ(v->lists[0][1], nullptr);

    // A view of culled lights only keeps its summary bytes as they were.
    QoView* w = &QoViews[1];
    QoViewLights(w)->hasKind0 = 1;
    // The count exceeds the length of the list, so the walk has to be bounded by the list and not
    // by the count.
    w->listCounts[0] = 1000;  // more than the list holds
    w->lists[0][0] = static_cast<QoLight*>(&pointFar);
    // The only light here is culled, so no summary byte is written: hasKind0 keeps the 1 set by
    // hand and hasKind1 stays 0.
    QoViewCullLights(w, QoCameraCurrent);
    EXPECT_EQ(QoViewLights(w)->hasKind0, 1);
    EXPECT_EQ(QoViewLights(w)->hasKind1, 0);
    EXPECT_EQ(w->lists[0][0], nullptr);
}

TEST_F(LightTest, ClipPlaneIsCarriedThroughTheCameraMatrices) {
    QoView* v = &QoViews[0];
    v->clipMode = 0;
    v->clipEnable = 1;
    // The plane 2y - 4 = 0. Its normal has length 2, so the raw copy and the normalised result can
    // be told apart.
    const float plane[4] = {0, 2, 0, -4};
    std::copy(plane, plane + 4, v->clipPlane);
    // The view lists no lights. The clip plane is still processed, because that is part of the
    // same call.
    QoViewCullLights(v, QoCameraCurrent);
    const QoViewLightState* s = QoViewLights(v);
    const QoMtx& m = QoCameraCurrent->viewProjScreen;
    float p[4];
    // Each component is one matrix row times the plane. The result is divided by the length of its
    // first three components, and the fourth is divided as well so that the plane stays where it
    // is.
    for (int i = 0; i < 4; ++i)
        p[i] = m.m[i][0] * plane[0] + m.m[i][1] * plane[1] + m.m[i][2] * plane[2] +
               m.m[i][3] * plane[3];
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s->derivedPlanes[1][i], p[i] / len, 1e-5f);
        // Slot 0 keeps the plane as the caller gave it, and slot 2 holds the transformed one.
        EXPECT_EQ(s->planeCopy[0][i], plane[i]);
        EXPECT_EQ(s->planeCopy[2][i], s->derivedPlanes[1][i]);
    }
    EXPECT_EQ(QoMtxCompare(&v->cameraMtx, &m), 0);
}

TEST_F(LightTest, SphereCascadesBuildFourSnappedPasses) {
    // Method 0 takes its splits from shadowRanges. The update copies them to cascadeSplits even
    // with shadows off, as the value 100 in the last entry shows.
    QoDynamicLight l = Light(kQoLightDirectional, 0, {0, 50, 0}, {0, -1, 0.5f});
    const float splits[5] = {1, 10, 25, 50, 100};
    std::copy(splits, splits + 5, l.shadowRanges);

    // Shadows off: the frame and the copies, no passes.
    QoLightUpdateView(&l);
    EXPECT_EQ(QoLightPassCount(&l, 0), 0);
    EXPECT_EQ(QoMtxCompare(&l.projMtxCopy[0], &QoCameraCurrent->projScreen), 0);
    EXPECT_EQ(l.cascadeSplits[4], 100.0f);

    QoLightSettings.shadowsEnabled = 1;
    QoLightUpdateView(&l);
    // Asking with -1 gives the same four passes that are read below from the list of view 0.
    ASSERT_EQ(QoLightPassCount(&l, -1), 4);
    QoMtx views[4];
    for (int k = 0; k < 4; ++k) {
        const QoShadowView* p = l.passes[0][k];
        EXPECT_EQ(p->planeCount, 5);
        EXPECT_GT(p->radius, 0.0f);
        // Kept as the reference that the camera moves further down are compared with.
        views[k] = p->view;
        // The slice lies inside its pass; a box far to the side does not.
        QoVec mn{INFINITY, INFINITY, INFINITY}, mx{-INFINITY, -INFINITY, -INFINITY};
        // Builds the axis-aligned box around the slice's corners. It starts inverted, at plus and
        // minus infinity, so the first corner sets both ends.
        for (const QoVec4& c : p->corners) {
            mn = {std::fmin(mn.x, c.x), std::fmin(mn.y, c.y), std::fmin(mn.z, c.z)};
            mx = {std::fmax(mx.x, c.x), std::fmax(mx.y, c.y), std::fmax(mx.z, c.z)};
        }
        EXPECT_EQ(QoShadowPassTestBox(&l, SoaBox(mn, mx).data(), k), 1);
        EXPECT_EQ(QoShadowPassTestBox(&l, SoaBox({1000, 0, 0}, {1001, 1, 1}).data(), k), 0);
    }
    // A sideways move of well under a texel (2r / 1024) keeps every pass
    // camera (to rounding); a move of many texels does not.
    auto moved = [&](float x) {
        QoCameraMain = MakeCamera(QoVec{x, 0, 0});
        QoLightUpdateView(&l);
        float most = 0.0f;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 16; ++i)
                most = std::fmax(most, std::fabs(l.passes[0][k]->view.m[i / 4][i % 4] -
                                                 views[k].m[i / 4][i % 4]));
        return most;
    };
    EXPECT_LT(moved(0.0001f), 1e-4f);
    EXPECT_GT(moved(1.0f), 0.01f);
    // Puts the camera back at the origin, since the move of one unit would otherwise carry over
    // into the frames checked below.
    QoCameraMain = MakeCamera(QoVec{0, 0, 0});

    // Pointing straight down: the up axis is (0, 0, 1), so the right axis is +x.
    l.direction = {0, -1, 0};
    l.orientMode = 0;
    QoLightUpdateView(&l);
    EXPECT_NEAR(l.lightFrame.m[0][0], 1.0f, 1e-6f);
    // Orientations 1 and 2 still give four passes with five planes.
    for (int mode : {1, 2}) {
        l.direction = {0.3f, -1, 0.2f};
        l.orientMode = mode;
        QoLightUpdateView(&l);
        ASSERT_EQ(QoLightPassCount(&l, 0), 4);
        EXPECT_EQ(l.passes[0][2]->planeCount, 5);
        EXPECT_TRUE(Finite(l.passes[0][2]->view));
    }
}

TEST_F(LightTest, CascadesShrinkNearTheFocusAndSnap) {
    QoLightSettings.shadowsEnabled = 1;
    QoDynamicLight l = Light(kQoLightDirectional, 1, {0, 0, 0}, {0, -1, 0});
    const float splits[5] = {10, 20, 40, 80, 0};
    std::copy(splits, splits + 5, l.cascadeSplits);
    // Shrinking is off after a reset, so it is switched on here. The focus is given per view, and
    // view 0 is the one updated.
    l.cascadeFade = 1;
    l.focus[0] = {0, 0, 8};  // 8 units from the camera
    QoLightUpdateView(&l);
    ASSERT_EQ(QoLightPassCount(&l, 0), 4);
    // The texel size comes from the last split in use, 80, spread over 1024 texels: 0.078125.
    const float texel = 80.0f / 1024.0f;
    // The factor follows from the default fade values 1, 15 and 0.15: (8 - 1) / (15 - 1) = 0.5,
    // and 0.15 + 0.85 * 0.5 = 0.575. Split 10 becomes 5.75, or 73.6 texels, and is cut to 73
    // texels = 5.703125.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(l.snappedSplits[i], texel * std::trunc(0.575f * splits[i] / texel)) << i;
    // The outermost split is not shrunk, so the total shadow distance stays the same however near
    // the focus is.
    EXPECT_EQ(l.snappedSplits[3], 80.0f);
    // Straight down in orientation 0 and 3: up (0, 0, 1), right +x.
    for (int mode : {0, 3}) {
        l.orientMode = mode;
        QoLightUpdateView(&l);
        EXPECT_NEAR(l.lightFrame.m[0][0], 1.0f, 1e-6f) << mode;
    }
    // Equal fade distances do not divide by zero: no shrink.
    l.fadeNear = l.fadeFar = 15.0f;
    QoLightUpdateView(&l);
    EXPECT_NEAR(l.snappedSplits[1], 20.0f, texel);
    // Shadow kind 0 creates no passes and keeps the splits.
    l.shadowKind = 0;
    QoLightUpdateView(&l);
    EXPECT_EQ(QoLightPassCount(&l, 0), 0);
    EXPECT_EQ(l.snappedSplits[1], 20.0f);
}

TEST_F(LightTest, SpotPassAndDegenerateCones) {
    QoLightSettings.shadowsEnabled = 1;
    QoDynamicLight l = Light(kQoLightSpot, 1, {0, 0, 0}, {0, 0, 1});
    l.spotNear = 1.0f;
    l.range = 20.0f;
    l.spotAspect = 1.0f;
    // A half angle of 0 has a zero tangent and one of 90 degrees has no finite tangent, and both
    // must still give a usable projection. The cone of 60 comes last because the box tests below
    // use the pass it leaves behind.
    for (float cone : {0.0f, 180.0f, 60.0f}) {
        SCOPED_TRACE(cone);
        l.spotCone = cone;
        QoLightUpdateView(&l);
        ASSERT_EQ(QoLightPassCount(&l, 0), 1);
        EXPECT_TRUE(Finite(l.spotProj));
        EXPECT_TRUE(Finite(l.passes[0][0]->viewProj));
        EXPECT_EQ(l.passes[0][0]->planeCount, 6);
    }
    // A box in the cone passes; one behind the light or beyond its range does not.
    EXPECT_EQ(QoShadowPassTestBox(&l, SoaBox({-1, -1, 5}, {1, 1, 6}).data(), 0), 1);
    EXPECT_EQ(QoShadowPassTestBox(&l, SoaBox({-1, -1, -6}, {1, 1, -5}).data(), 0), 0);
    EXPECT_EQ(QoShadowPassTestBox(&l, SoaBox({-1, -1, 25}, {1, 1, 26}).data(), 0), 0);
    // The box is the one that was just rejected, now asked about pass 9. A pass that does not
    // exist answers 1, so an unknown index never hides an object.
    EXPECT_EQ(QoShadowPassTestBox(&l, SoaBox({-1, -1, -6}, {1, 1, -5}).data(), 9), 1)
        << "no such pass";
    // Zero near distance and aspect, a range below the near distance: still finite.
    l.spotNear = 0.0f;
    l.spotAspect = 0.0f;
    l.range = -1.0f;
    // The range now lies below the near distance, so the depth range itself would be inverted if
    // the inputs were used as they are.
    QoLightUpdateView(&l);
    EXPECT_TRUE(Finite(l.passes[0][0]->viewProj));
}

TEST_F(LightTest, HemispheresSplitCastersAtTheLightsPlane) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight l = Light(kQoLightPoint, 4, {0, 0, 10}, {0, 0, 1});
    // Creates no pass for this method. Passes appear as casters are added, which is why the count
    // is 1 after the first box and 2 after the second.
    QoLightUpdateView(&l);
    const QoVec inFront[2] = {{-1, -1, 14}, {1, 1, 16}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &inFront[0], &inFront[1]), 1u);
    EXPECT_EQ(QoLightPassCount(&l, 0), 1);
    // The light's plane is at z 10 and this box runs from 8 to 12, so it goes to both halves and
    // the mask is 1 + 2 = 3.
    const QoVec across[2] = {{-1, -1, 8}, {1, 1, 12}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &across[0], &across[1]), 3u);
    ASSERT_EQ(QoLightPassCount(&l, 0), 2);
    // A pass gathers the union of its casters. The first has seen 14 to 16 and 8 to 12, hence 8 to
    // 16; the second has seen the crossing box alone and ends at 12.
    EXPECT_EQ(l.passes[0][0]->boundsMin.z, 8.0f);
    EXPECT_EQ(l.passes[0][0]->boundsMax.z, 16.0f);
    EXPECT_EQ(l.passes[0][1]->boundsMax.z, 12.0f);
    EXPECT_EQ(QoMtxCompare(&l.passes[0][1]->proj, &l.passes[0][0]->proj), 0);
    // Shadow kind 0: nothing is assigned, no passes.
    QoDynamicLight off = l;
    off.shadowKind = 0;
    QoLightUpdateView(&off);
    EXPECT_EQ(QoShadowLightAddCaster(&off, &inFront[0], &inFront[1]), 0u);
    EXPECT_EQ(QoLightPassCount(&off, 0), 0);
    // Out of the light's range: not a caster.
    const QoVec farBox[2] = {{-1, -1, 80}, {1, 1, 81}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &farBox[0], &farBox[1]), 0u);
}

TEST_F(LightTest, CubeFacesTakeTheCastersTheyTouch) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight l = Light(kQoLightPoint, 3, {0, 0, 10}, {0, 0, 1});
    QoLightUpdateView(&l);
    // Wholly inside face 4 (aimed at it): no earlier face holds it, and the
    // faces after it are not tested.
    const QoVec ahead[2] = {{-0.5f, -0.5f, 19.5f}, {0.5f, 0.5f, 20.5f}};
    // The return value is a mask with bit n for face n. All six passes exist after this first
    // caster, although it touches a single one.
    EXPECT_EQ(QoShadowLightAddCaster(&l, &ahead[0], &ahead[1]), 1u << 4);
    ASSERT_EQ(QoLightPassCount(&l, 0), 6);
    EXPECT_EQ(l.passes[0][4]->boundsMax.z, 20.5f);
    // A pass without casters keeps inverted bounds, its minimum above its maximum. Code that reads
    // the bounds can tell by this that the pass is empty.
    EXPECT_GT(l.passes[0][5]->boundsMin.x, l.passes[0][5]->boundsMax.x) << "face 5 untouched";
    // Across the edge of faces 4 and the one looking along +x.
    const QoVec corner[2] = {{9, -1, 19}, {11, 1, 21}};
    const uint32_t bits = QoShadowLightAddCaster(&l, &corner[0], &corner[1]);
    EXPECT_TRUE(bits & (1u << 4));
    EXPECT_EQ(__builtin_popcount(bits), 2);
}

TEST_F(LightTest, PerCasterPassesShareFitAndRunOut) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight l = Light(kQoLightPoint, 2, {0, 0, 0}, {0, 0, 1});
    QoLightUpdateView(&l);
    const QoVec a[2] = {{-1, -1, 10}, {1, 1, 12}};
    // Touches the first box at x 1, so one projection covers both. The pass is widened to x 3 and
    // no second one is made.
    const QoVec b[2] = {{1, -1, 10}, {3, 1, 12}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &a[0], &a[1]), 1u);
    EXPECT_EQ(QoShadowLightAddCaster(&l, &b[0], &b[1]), 1u) << "fits the first pass";
    ASSERT_EQ(QoLightPassCount(&l, 0), 1);
    EXPECT_EQ(l.passes[0][0]->boundsMax.x, 3.0f);
    EXPECT_TRUE(Finite(l.passes[0][0]->viewProj));
    // Casters around the light fit no pass: each takes a new one, up to ten.
    const QoVec around[2] = {{-1, -1, -1}, {1, 1, 1}};
    // This method needs the eight corners of the box in addition to its minimum and maximum;
    // without them the caster is refused and no pass is used up.
    EXPECT_EQ(QoLightAddCasterPerCaster(&l, &around[0], &around[1], nullptr), 0u) << "no corners";
    QoVec corners[8];
    // Uses the same bit order as the box helper above: bit 0 for x, bit 1 for y, bit 2 for z.
    for (int i = 0; i < 8; ++i)
        corners[i] = QoVec{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
    // Starts at 1 because the first pass is already taken. Each call must return a new bit, so
    // nine more casters bring the count to ten.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(QoLightAddCasterPerCaster(&l, &around[0], &around[1], corners), 1u << i);
    // With all ten passes in use the eleventh caster gets an empty mask, and the earlier passes
    // are left alone.
    EXPECT_EQ(QoLightAddCasterPerCaster(&l, &around[0], &around[1], corners), 0u);
    EXPECT_EQ(QoLightPassCount(&l, 0), 10);
    EXPECT_EQ(QoShadowPassCreate(&l, 0), nullptr);
    // A view index equal to the number of views is one past the last and gives null, like a full
    // list.
    EXPECT_EQ(QoShadowPassCreate(&l, kQoViews), nullptr);
    EXPECT_EQ(QoLightPassCount(&l, 7), 0);
}

// A scene's static objects: the disabled first and last (at x 3, z 12), a
// drawn one at z 10 with three levels, a never-drawn one, a drawn one at
// z 20 whose material casts nothing. Level k draws command 2k + 2 (its world matrix at
// 2k + 1).
struct CasterStatics {
    // The tables point at arrays inside this object, so it is built in place and must not be
    // copied. Tests change flags directly and see the effect at once, because the scene reads the
    // same array.
    CasterStatics() {
        QoMtlSetDepthMode(&materials[1], 1);
        for (int32_t k = 0; k < kLength; ++k) {
            // Level 5 is the only level of the object at z 20, so that object alone uses the
            // second material.
            material[k] = k == 5 ? 1u : 0u;
            command[k] = uint32_t(2 * k + 2);
            levels[k] = {1, 0, &material[k], &command[k]};
        }
        for (int32_t c = 0; c < kCommands; ++c) {
            commands[c] = QoDrawCmd{};
            // Odd commands set a world matrix and even ones draw, which matches the pairing of 2k
            // + 1 and 2k + 2. The highest level, 6, uses 13 and 14 and stays within the 16
            // commands.
            commands[c].code = uint8_t(c % 2 ? kQoCmdWorldPrev : kQoCmdDrawMeshFaded);
            commands[c].kind = uint8_t(kQoCmdKindCall);
            // Each command carries its own address, so a test can tell from a queued entry which
            // command it came from.
            commands[c].data = &commands[c];
        }
        const float z[5] = {0, 10, 15, 20, 12};
        for (int32_t i = 0; i < 5; ++i) {
            // Bounds are stored as pairs of centre and half extent. Centre z 10 with extent 1
            // covers 9 to 11, and the last object at x 3 reaches x 4.
            bounds[2 * i] = {i == 4 ? 3.0f : 0.0f, 0, z[i], 0};
            bounds[2 * i + 1] = {1, 1, 1, 0};
        }
        QoSceneStatics& st = draw.statics;
        st.commands = commands;
        st.commandCount = kCommands;
        st.levels = levels;
        st.levelCount = kLength;
        st.levelTableLength = kLength;
        st.distances = distances;
        st.bounds = bounds;
        st.flags = flags;
        st.objectCount = 5;
        scene.draw = &draw;
        scene.materials = pointers;
        scene.materialCount = 2;
    }
    static constexpr int32_t kLength = 7, kCommands = 16;
    // Squared distances, with a 0 closing the run of each object. The runs are level 0, levels 1
    // to 3, then 4, 5 and 6, which makes five objects, the second of them with three levels.
    float distances[kLength] = {0, 400, 50, 0, 0, 0, 0};
    // The third object is enabled but also marked as never drawn, so it must be skipped even
    // though its enabled bit is set.
    uint8_t flags[5] = {0, kQoStaticEnabled, kQoStaticEnabled | kQoStaticNeverDrawn,
                        kQoStaticEnabled, 0};
    uint32_t material[kLength], command[kLength];
    QoSceneStaticLevel levels[kLength];
    QoDrawCmd commands[kCommands];
    QoVec4 bounds[10];
    QoMaterial materials[2] = {};
    QoMaterial* pointers[2] = {&materials[0], &materials[1]};
    QoSceneDrawBlock draw{};
    QoScene scene{};
};

TEST_F(LightTest, SceneCastersNeedShadowsAndMethodTwo) {
    QoDynamicLight l = Light(kQoLightSpot, 1, {0, 0, 0}, {0, 0, 1});
    l.spotNear = 1.0f;
    l.spotCone = 60.0f;
    l.spotAspect = 1.0f;
    CasterStatics s;
    QoLightSettings.shadowsEnabled = 1;
    QoLightUpdateView(&l);
    ASSERT_EQ(QoLightPassCount(&l, 0), 1);
    // The list is fetched once and read throughout, so its count grows with each later call;
    // nothing in this test empties it.
    const QoDrawList* list = l.GetCasterPass(0, &s.materials[0])->lists[0];
    QoShadowLightAddSceneCasters(&l, &s.scene);
    // The refusal comes before the cache is built, so the draw flags stay 0 and the next call
    // still walks all the objects.
    EXPECT_EQ(list->count, 0) << "shadow method 1";
    EXPECT_EQ(s.scene.drawFlags, 0u);

    // The drawn objects register; the one at distance 10 queues its second
    // level (400 is above 10 squared, 50 is not): material, world, draw.
    QoLightSettings.shadowMethod = 2;
    QoShadowLightAddSceneCasters(&l, &s.scene);
    EXPECT_EQ(s.scene.drawFlags, uint32_t(kQoSceneCasterCache));
    // The cached span counts levels, while the line after it counts objects. Level 1 is the first
    // level of object 1, and level 5 is the single level of object 3.
    EXPECT_EQ(s.draw.statics.casterFirst, 1);
    EXPECT_EQ(s.draw.statics.casterFirstObject, 1);
    EXPECT_EQ(s.draw.statics.casterLast, 5);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->current[0].code, kQoCmdMaterial);
    EXPECT_EQ(list->current[0].data, &s.materials[0]);
    // Level 2 was chosen, so the world matrix is command 2 * 2 + 1 = 5 and the draw is command 6.
    EXPECT_EQ(list->current[1].data, &s.commands[5]);
    EXPECT_EQ(list->current[2].data, &s.commands[6]);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(list->current[i].kind, kQoCmdKindCall);
    const QoShadowView* pass = l.passes[0][0];
    EXPECT_EQ(pass->boundsMin.z, 9.0f);
    EXPECT_EQ(pass->boundsMax.z, 21.0f) << "the object whose material casts nothing registers";

    // Cached: an object enabled after the span is not walked, until the
    // cache is dropped.
    s.flags[4] = kQoStaticEnabled;
    QoShadowLightAddSceneCasters(&l, &s.scene);
    EXPECT_EQ(list->count, 6);
    EXPECT_EQ(pass->boundsMax.x, 1.0f);
    // Clearing the flag makes the next call search for the span again. Objects 1 and 4 then queue
    // three entries each, which takes the count from 6 to 12.
    s.scene.drawFlags = 0;
    QoShadowLightAddSceneCasters(&l, &s.scene);
    EXPECT_EQ(list->count, 12);
    EXPECT_EQ(pass->boundsMax.x, 4.0f);
    EXPECT_EQ(s.draw.statics.casterLast, 6);

    // A scene with nothing drawn remembers that and walks nothing again.
    CasterStatics none;
    // Leaves only the object that is marked as never drawn, so the search finds nothing and
    // records -1.
    none.flags[1] = none.flags[3] = 0;
    QoShadowLightAddSceneCasters(&l, &none.scene);
    EXPECT_EQ(none.draw.statics.casterLast, -1);
    // The empty result is cached too. Enabling an object afterwards adds nothing while the cache
    // flag is set, so code that changes static flags has to clear it.
    none.flags[1] = kQoStaticEnabled;
    QoShadowLightAddSceneCasters(&l, &none.scene);
    EXPECT_EQ(list->count, 12);
}

// Directional and spot lights take a box into the shadow views whose planes
// it meets, corners in any order, unless it lies wholly beyond the fade end.
TEST_F(LightTest, SpotCastersTakeCornersInAnyOrderWithinTheFadeEnd) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight l = Light(kQoLightSpot, 1, {0, 0, 0}, {0, 0, 1});
    l.spotNear = 1.0f;
    l.spotCone = 60.0f;
    l.spotAspect = 1.0f;
    l.range = 20.0f;
    QoLightUpdateView(&l);
    ASSERT_EQ(QoLightPassCount(&l, 0), 1);
    const QoVec lo{-1, -1, 5}, hi{1, 1, 6};
    // Opposite corners of the same box with the ends swapped on some axes. The low and high values
    // must be sorted per axis, as neither point is the minimum.
    const QoVec mixedA{1, -1, 6}, mixedB{-1, 1, 5};
    const QoVec behind[2] = {{-1, -1, -6}, {1, 1, -5}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &lo, &hi), 1u);
    EXPECT_EQ(QoShadowLightAddCaster(&l, &hi, &lo), 1u);
    EXPECT_EQ(QoShadowLightAddCaster(&l, &mixedA, &mixedB), 1u);
    EXPECT_EQ(QoShadowLightAddCaster(&l, &behind[0], &behind[1]), 0u);
    const QoShadowView* pass = l.passes[0][0];
    // The bounds match the accepted box exactly, so the rejected one behind the light has not
    // widened them.
    EXPECT_EQ(pass->boundsMin.z, 5.0f);
    EXPECT_EQ(pass->boundsMax.z, 6.0f);

    // Registered once per view until reset.
    QoView& view = QoViews[0];
    view.lists[0][0] = static_cast<QoLight*>(&l);
    view.listCounts[0] = 1;
    // The last argument of 1 tests the box afresh and stores the mask. With 0 the stored mask is
    // returned and the box is ignored, which is why the box behind the light still gets 1 below.
    EXPECT_EQ(QoShadowAddCasterBox(&lo, &hi, 1), 1);
    EXPECT_EQ(QoLightMaskWord(0), 1u);
    EXPECT_EQ(QoShadowAddCasterBox(&behind[0], &behind[1], 0), 1) << "the stored masks answer";
    EXPECT_EQ(QoShadowAddCasterBox(&behind[0], &behind[1], 1), 0);
    EXPECT_EQ(QoLightMaskWords()[0], 0u);

    // With the reset value of this field the same box was accepted. Now it starts at 5, past the
    // end at 4, while the next box starts at 3 and counts because part of it lies within the
    // distance.
    l.shadowFalloffEnd = 4.0f;
    EXPECT_EQ(QoShadowLightAddCaster(&l, &lo, &hi), 0u) << "wholly beyond the fade end";
    const QoVec nearer{-1, -1, 3};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &nearer, &hi), 1u);
    QoLightSettings.shadowMethod = 1;
    EXPECT_EQ(QoShadowLightAddCaster(&l, &nearer, &hi), 0u);
    EXPECT_EQ(QoShadowAddCasterBox(&nearer, &hi, 1), 0);
    // Takes the light out of the global view list before the light goes out of scope.
    view.listCounts[0] = 0;
}

// A point light's caster is clipped to the cube around the light; a box its
// sphere does not reach makes no pass, one it reaches through a face does.
TEST_F(LightTest, PointCastersAreClippedToTheLightsReach) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight l = Light(kQoLightPoint, 4, {0, 0, 10}, {0, 0, 1});
    l.range = 5.0f;
    QoLightUpdateView(&l);
    // Two different rejections. The first box starts at x 6, outside the cube of half side 5. The
    // second lies inside the cube, but its nearest point is (4, 4, 4) from the light, about 6.9
    // away, and so outside the sphere.
    const QoVec outsideCube[2] = {{6, 6, 10}, {7, 7, 11}};
    const QoVec cubeCorner[2] = {{4, 4, 14}, {5, 5, 15}};
    for (const QoVec* box : {outsideCube, cubeCorner})
        EXPECT_EQ(QoShadowPointLightCaster(&l, &box[0], &box[1]), 0u);
    EXPECT_EQ(QoLightPassCount(&l, 0), 0) << "no projection was consulted";
    // The x ends are given in reverse and reach far past the cube. They must be sorted before
    // clipping, which then gives -5 to 5; unclipped bounds would stretch the pass to 100 units on
    // each side.
    const QoVec beam[2] = {{100, -1, 12}, {-100, 1, 13}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &beam[0], &beam[1]), 1u);
    ASSERT_EQ(QoLightPassCount(&l, 0), 1);
    EXPECT_EQ(l.passes[0][0]->boundsMin.x, -5.0f);
    EXPECT_EQ(l.passes[0][0]->boundsMax.x, 5.0f);
    // No corner of the clipped wall lies in the sphere, its face does.
    const QoVec wall[2] = {{-100, -100, 13}, {100, 100, 14}};
    EXPECT_EQ(QoShadowLightAddCaster(&l, &wall[0], &wall[1]), 1u);
    EXPECT_EQ(l.passes[0][0]->boundsMin.y, -5.0f);
}

// A directional pass with an orthographic projection of depth 1 to far and
// casters between z0 and z1 in light space.
struct FitCase {
    int32_t method, mode;
    float far, z0, z1;
    float wantNear, wantFar;
};

TEST_F(LightTest, FitSetsTheDepthRangeFromTheCasters) {
    // The far distance is the one in the starting projection. Casters from -10000 to 10000 come
    // out as 1 to 10000, and a far end of 20000 is cut to 10000 as well.
    const FitCase cases[] = {
        {1, 0, 100, 50, 150, 50, 160},
        {1, 0, 100, -10000, 10000, 1, 10000},
        {0, 0, 100, 120, 130, 70, 130},  // all beyond the far distance
        {0, 0, 100, 0.5f, 30, 1, 30},    // raised to the camera's near distance
        {0, 1, 100, 5, 20000, 5, 10000},
        {1, 0, 100, 40, 40, 40, 40.1f},  // flat casters still get a depth range
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.mode << " " << c.z0);
        QoDynamicLight l = Light(kQoLightDirectional, c.method, {0, 0, 0}, {0, 0, 1});
        l.orientMode = c.mode;
        // The light is not updated in this test, so the camera matrices that an update would copy
        // are set by hand before the fit.
        l.viewMtxCopy[0] = QoCameraCurrent->view;
        l.projMtxCopy[0] = QoCameraCurrent->projScreen;
        l.passCount[0] = 0;
        QoShadowView* p = QoShadowPassCreate(&l, 0);
        ASSERT_NE(p, nullptr);
        // The sides are uneven on purpose. The fit may change only the depth here, so the left
        // side of -4 and the top of 5 are read back afterwards, although the casters span just -1
        // to 1.
        QoMtxSetOrthoOffCentre(&p->proj, -4, 6, -3, 5, 1, c.far);
        p->boundsMin = {-1, -1, c.z0, 0};
        p->boundsMax = {1, 1, c.z1, 0};
        QoShadowPassFit(p, 0);
        float lft, r, b, t, n, f;
        QoMtxOrthoExtents(&p->proj, &lft, &r, &b, &t, &n, &f);
        EXPECT_NEAR(n, c.wantNear, 1e-3f);
        EXPECT_NEAR(f, c.wantFar, 1e-2f);
        EXPECT_NEAR(lft, -4.0f, 1e-4f);
        EXPECT_NEAR(t, 5.0f, 1e-4f);
        EXPECT_TRUE(Finite(p->eyeToShadow));
    }
}

TEST_F(LightTest, FitReaimsOrientationTwoOverTheOverlap) {
    QoDynamicLight l = Light(kQoLightDirectional, 0, {0, 0, 0}, {0, 0, 1});
    l.orientMode = 2;
    const float splits[5] = {10, 20, 40, 80, 160};
    std::copy(splits, splits + 5, l.cascadeSplits);
    QoShadowView* p = QoShadowPassCreate(&l, 0);
    ASSERT_NE(p, nullptr);
    // The slice covers x and y from -5 to 5. The casters below cover x 0 to 8 and y -2 to 2, so
    // the overlap is x 0 to 5 and y -2 to 2: a width of 5 and a height of 4.
    for (int i = 0; i < 8; ++i)
        p->corners[i] =
            QoVec4{i & 1 ? 5.0f : -5.0f, i & 2 ? 5.0f : -5.0f, i & 4 ? 20.0f : 10.0f, 1};
    p->boundsMin = {0, -2, 0, 0};
    p->boundsMax = {8, 2, 15, 0};
    QoShadowPassFit(p, 0);
    float lft, r, b, t, n, f;
    QoMtxOrthoExtents(&p->proj, &lft, &r, &b, &t, &n, &f);
    EXPECT_NEAR(r - lft, 5.0f, 1e-4f);
    EXPECT_NEAR(t - b, 4.0f, 1e-4f);
    EXPECT_NEAR(f - n, 20.0f, 1e-3f);
    // The overlap's centre lies on the pass axis.
    const QoVec4 c = {2.5f, 0.0f, 10.0f, 1.0f};
    QoVec4 out;
    // Only x is worked out, as a row vector times the matrix. A projection that was narrowed but
    // not moved would put the centre at x 2.5 off the axis.
    out.x = c.x * p->viewProj.m[0][0] + c.y * p->viewProj.m[1][0] + c.z * p->viewProj.m[2][0] +
            p->viewProj.m[3][0];
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
}

TEST_F(LightTest, ShadowMapMatrixPicksTheBand) {
    struct BandCase {
        int32_t type, method, index;
        float wantV;  // v of the clip-space point (-1, 1)
        float wantU;
    };
    const BandCase cases[] = {
        {kQoLightDirectional, 0, 2, 0.5f, 0.0f},  {kQoLightSpot, 1, 0, 0.0f, 0.0f},
        {kQoLightPoint, 2, 3, 0.0f, 0.0f},         // always the first band
        {kQoLightDirectional, 1, 2, 1.0f, -1.0f},  // no texture matrix
        {kQoLightPoint, 3, 1, 1.0f, -1.0f},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.method);
        QoDynamicLight l = Light(c.type, c.method, {0, 0, 0}, {0, 0, 1});
        QoMtxSetIdentity(&l.viewMtxCopy[0]);
        // A new pass takes the current count as its index, so setting the count first creates pass
        // 2 or 3 directly, without the ones before it.
        l.passCount[0] = c.index;
        QoShadowView* p = QoShadowPassCreate(&l, 0);
        ASSERT_NE(p, nullptr);
        QoShadowPassFit(p, 0);  // no casters: the pass keeps its identity camera
        const QoMtx& m = p->eyeToShadow;
        // Multiplies the row vector (-1, 1, 0, 1) by the matrix. With a texture matrix this corner
        // maps to u 0 and to the v where the band starts: 0.5 for pass 2, a quarter of the map per
        // pass. Without one it stays at (-1, 1).
        const float u = -m.m[0][0] + m.m[1][0] + m.m[3][0];
        const float v = -m.m[0][1] + m.m[1][1] + m.m[3][1];
        EXPECT_NEAR(u, c.wantU, 1e-6f);
        EXPECT_NEAR(v, c.wantV, 1e-6f);
    }
}

class LightConstTest : public devlayer_test::DevLayerTest {};

TEST_F(LightConstTest, UploadsTheRegistersOfTheLightsKind) {
    MakeDevice();
    struct ConstCase {
        // The last field counts the registers sent after the three that all kinds share.
        // Combinations the upload does not know expect 0 there, and for a spot light the method
        // makes no difference, as the 9 shows.
        int32_t type, method, mode, regs;
    };
    const ConstCase cases[] = {
        {kQoLightDirectional, 0, 0, 12},
        {kQoLightDirectional, 0, 1, 12},
        {kQoLightDirectional, 0, 2, 18},
        {kQoLightDirectional, 0, 3, 0},
        {kQoLightDirectional, 1, 7, 9},
        {kQoLightPoint, 2, 0, 5},
        {kQoLightPoint, 3, 0, 6},
        {kQoLightPoint, 4, 0, 6},
        {kQoLightPoint, 1, 0, 0},
        {kQoLightSpot, 9, 0, 5},
        {7, 0, 0, 0},
    };
    for (const ConstCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.method << " " << c.mode);
        QoRndrLight block{};
        block.type = c.type;
        block.projection = c.method;
        block.variant = c.mode;
        for (int i = 0; i < 3; ++i)
            block.shadowConstants[i] = QoVec4{float(i), 1, 2, 3};
        // Each register holds its own number plus 100, so a block that is shifted or cut short
        // shows up in the comparison.
        for (int i = 0; i < 18; ++i)
            block.projectionBlock[i] = QoVec4{float(100 + i), 0, 0, 0};
        float zero[4 * 24] = {};
        // Registers keep their values between cases, so they are cleared first. Without this, the
        // 18 registers of one case would still be there when a shorter one is checked.
        QoD3DSetPixelShaderConstantF(10, zero, 24);
        EXPECT_EQ(QoLightSetShaderConsts(&block, 10), 3 + c.regs);
        float got[4 * 24];
        ASSERT_EQ(QoD3DGetPixelShaderConstantF(10, got, 24), plat::kOk);
        // Index 8 is the x of the third register, which ties the order of the shared constants to
        // the start register.
        EXPECT_EQ(got[8], 2.0f);
        // Reads past the end of the block as well: registers beyond the expected count must still
        // be 0, so sending too many fails just as sending too few does.
        for (int r = 0; r < 20; ++r)
            EXPECT_EQ(got[(3 + r) * 4], r < c.regs ? float(100 + r) : 0.0f) << r;
    }
    // A null light sends nothing, not even the three shared registers.
    EXPECT_EQ(QoLightSetShaderConsts(nullptr, 10), 0);
}

}  // namespace

namespace {

int g_lightTestAllocs = 0;
int g_lightTestFrees = 0;
void* LightTestAlloc(uint32_t size, uint32_t alignment) {
    ++g_lightTestAllocs;
    // The size is rounded up because aligned_alloc expects a multiple of the alignment: 12 bytes
    // at an alignment of 16 become 16.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void LightTestFree(void* block) {
    ++g_lightTestFrees;
    std::free(block);
}

}  // namespace

TEST(LightChannels, TheLightGivesItsChannelDataBackThroughItsRecord) {
    g_lightTestAllocs = g_lightTestFrees = 0;
    // The arrays keep a pointer to this record and use it again when they are destroyed, so it has
    // to outlive both lights.
    static const QoAllocator record = QoAllocatorCallbacks(LightTestAlloc, LightTestFree);
    {
        QoDynamicLight light;
        light.channels.values.allocator = &record;
        ASSERT_TRUE(light.channels.values.Resize(3, 3));
        for (uint32_t i = 0; i < 3; ++i)
            light.channels.values[i] = float(i) + 0.5f;
        // A copy holds its own data with the same values.
        QoDynamicLight copy;
        // Set before the copy is made, so that the copy's storage comes from the counting
        // functions too. Otherwise the total of two allocations below could not be reached.
        copy.channels.values.allocator = &record;
        copy.CopyFrom(&light, 1, 1);
        ASSERT_EQ(copy.channels.values.Count(), 3u);
        // Different storage is what lets both lights be destroyed: with a shared block, each of
        // them would free the same memory.
        EXPECT_NE(copy.channels.values.data, light.channels.values.data);
        EXPECT_EQ(copy.channels.values[2], 2.5f);
        EXPECT_EQ(g_lightTestAllocs, 2);
    }
    // Checked after the inner scope has closed, because it is the destructors that give the blocks
    // back, one for each light.
    EXPECT_EQ(g_lightTestFrees, 2);
    {
        // Its values never got any storage, so destroying it must not call the free function, and
        // the count stays at 2.
        QoLight empty;  // nothing to give back
    }
    EXPECT_EQ(g_lightTestFrees, 2);
}
