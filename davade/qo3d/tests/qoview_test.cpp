// Cameras, views, the viewport and the box visibility tests.
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class ViewTest : public ::testing::Test {
protected:
    // Cameras, views, settings and screen size are process-wide. Resetting on both sides keeps a
    // test from seeing what an earlier one left and from leaving anything behind.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoViewResetForTests();
        QoCameraResetForTests();
        QoSettingsWordsResetForTests();
        QoRndrPassResetForTests();
        // Size 0 means that there is no back buffer. Tests that depend on a screen set 640 x 480
        // themselves.
        QoScreenWidth = QoScreenHeight = 0;
    }
    // At the origin looking along +z, 90 degrees, square, near 1 far 100.
    static QoCamera MakeCamera() {
        // Starts from the main camera so that fields not set here hold its defaults. The result is
        // an independent copy, and a test that edits its matrix or lens must update the matrices
        // again.
        QoCamera c = QoCameraMain;
        QoMtxSetIdentity(&c.mtx);
        // The field of view is in radians. Half of it is 45 degrees, whose tangent is 1, so the
        // frustum reaches as far sideways as it does forwards: at z 10 it spans -10 to 10 in x and
        // y. Most numbers in these tests rest on this.
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearclip = 1.0f;
        c.farclip = 100.0f;
        QoCameraUpdateMatrices(&c);
        QoCameraUpdatePlanes(&c);
        return c;
    }
};

TEST_F(ViewTest, CameraMatricesAreTheRigidInverseAndTheLensProjection) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoCamera c = MakeCamera();
    // A turn together with a shift makes the inverse worth testing; with the identity a wrong
    // order or sign could go unseen.
    QoMtxSetRotYf(&c.mtx, 0.7f);
    c.mtx.m[3][0] = 5;
    c.mtx.m[3][1] = -2;
    c.mtx.m[3][2] = 9;
    QoCameraUpdateMatrices(&c);
    QoMtx product;
    QoMtxMulFull(&product, &c.mtx, &c.view);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(product.m[r][k], r == k ? 1.0f : 0.0f, 1e-5f);
    EXPECT_NEAR(c.proj.m[0][0], 1.0f, 1e-5f);  // cot 45 degrees times aspect 1
    // The depth terms are far / (far - near) and -near * far / (far - near). With near 1 and far
    // 100, z 1 maps to (100 - 100) / 99 = 0, and z 100 maps to (9900 / 99) / 100 = 1 after the
    // division by w.
    EXPECT_NEAR(c.proj.m[2][2], 100.0f / 99.0f, 1e-5f);
    EXPECT_EQ(c.proj.m[2][3], 1.0f);
    EXPECT_NEAR(c.proj.m[3][2], -100.0f / 99.0f, 1e-5f);
    // Orthographic: width 10, aspect 0.5.
    c.ortho = 10.0f;
    c.aspect = 0.5f;
    QoCameraUpdateMatrices(&c);
    // A width other than 0 selects the orthographic form. The scales are 2 / 10 = 0.2 across and 2
    // / (10 * 0.5) = 0.4 up, and w stays 1 whatever the depth.
    EXPECT_FLOAT_EQ(c.proj.m[0][0], 0.2f);
    EXPECT_FLOAT_EQ(c.proj.m[1][1], 0.4f);
    EXPECT_EQ(c.proj.m[3][3], 1.0f);
    EXPECT_EQ(c.proj.m[2][3], 0.0f);
}

TEST_F(ViewTest, ZeroAspectTakesTheScreensOnceMadeCurrent) {
    QoCamera c = MakeCamera();
    c.aspect = 0.0f;
    // A null view stands for view 0. The missing aspect is written back into the caller's camera
    // as height over width, and the current camera becomes the global copy, not the caller's
    // object.
    QoRndrSetCamera(nullptr, &c, 0);
    EXPECT_FLOAT_EQ(c.aspect, 1.0f / 1.3333334f);
    EXPECT_EQ(QoCameraCurrent, &QoRndrCameraCopy);
    EXPECT_EQ(QoRndrCameraCopy.aspect, c.aspect);
    EXPECT_EQ(QoViews[0].hasCamera, 1);
    // This changes the ratio QoGetAspectRatio reports, but the camera's aspect is no longer 0 and
    // so is not replaced.
    g_qoSettingsWords.aspectSetting = 1;
    QoRndrSetCamera(nullptr, &c, 0);
    EXPECT_FLOAT_EQ(c.aspect, 1.0f / 1.3333334f) << "kept once set";
    EXPECT_FLOAT_EQ(QoGetAspectRatio(), 1.7777778f);
}

TEST_F(ViewTest, PointTestsAndOutcodes) {
    QoCamera c = MakeCamera();
    // At z 10 the half width is 10, so 20 lies outside one side only and sets a single bit. The
    // last two points lie beyond far 100 and before near 1.
    const struct {
        float p[3];
        int32_t code;
    } cases[] = {
        {{0, 0, 10}, 0},
        {{-20, 0, 10}, kQoOutLeft},
        {{20, 0, 10}, kQoOutRight},
        {{0, 20, 10}, kQoOutTop},
        {{0, -20, 10}, kQoOutBottom},
        {{0, 0, 200}, kQoOutFar},
        {{0, 0, 0.5f}, kQoOutNear},
    };
    for (const auto& k : cases)
        EXPECT_EQ(QoCameraTestPoints(&c, k.p, 1, nullptr), k.code) << k.p[0] << " " << k.p[1];
    // With no points there is nothing to clear a bit, and the result is -1, all bits set.
    EXPECT_EQ(QoCameraTestPoints(&c, cases[0].p, 0, nullptr), -1);
    // The step matters: read three floats at a time, the second point would be (0, -20, 5), which
    // is below and not left, and no common bit would remain.
    const float two[8] = {-20, 0, 10, 0, -20, 5, 10, 0};  // four floats each, both left
    EXPECT_EQ(QoCameraTestPoints4(&c, two, 2, nullptr), kQoOutLeft);

    // A clip plane keeping z > 50: points inside the frustum but behind it give -1.
    QoView& v = QoViews[0];
    const float inside[6] = {0, 0, 10, 1, 1, 20};
    EXPECT_EQ(QoCameraTestPoints(&c, inside, 2, nullptr), 0) << "no clip plane in use";
    // The plane's value at a point is z - 50, and negative values are cut away. It counts only
    // once clipEnable is set and clipMode has left its default of 7, as the two checks below show
    // one after the other.
    v.clipPlane[2] = 1;
    v.clipPlane[3] = -50;
    v.clipEnable = 1;
    EXPECT_EQ(QoCameraTestPoints(&c, inside, 2, nullptr), 0) << "clip mode 7: none in use";
    v.clipMode = 0;
    EXPECT_EQ(QoCameraTestPoints(&c, inside, 2, nullptr), -1);
    // One point at -40 and one at +10: a single point in front of the plane is enough for 0.
    const float mixed[6] = {0, 0, 10, 0, 0, 60};
    EXPECT_EQ(QoCameraTestPoints(&c, mixed, 2, nullptr), 0);
}

TEST_F(ViewTest, BoxAndSphereTests) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoCamera c = MakeCamera();
    float nearest = 0;
    const QoVec straddleMin{-1, -1, 0.5f}, straddleMax{1, 1, 3};
    // The result is 0 for a box out of view, 1 for one that needs no clipping and 2 for one that
    // does. This box runs from z 0.5 to 3 across the near plane at 1, and nearest receives its
    // smallest depth.
    EXPECT_EQ(QoCameraTestBox(&c, &straddleMin, &straddleMax, &nearest, 100, nullptr, 0), 2);
    EXPECT_EQ(nearest, 0.5f);
    EXPECT_EQ(
        QoCameraTestBox(&c, &straddleMin, &straddleMax, &nearest, 100, nullptr, kQoTestBoxNoNear),
        1);
    const QoVec farMin{-1, -1, 40}, farMax{1, 1, 60};
    // The fifth argument is the far limit. 50 cuts through a box from 40 to 60, while 100 lies
    // behind it. The identity matrix passed in the second call changes nothing.
    EXPECT_EQ(QoCameraTestBox(&c, &farMin, &farMax, &nearest, 50, nullptr, 0), 2);
    EXPECT_EQ(QoCameraTestBox(&c, &farMin, &farMax, &nearest, 100, &QoMtxIdentityRecord, 0), 1);
    // Even at its far side, z 12, the view reaches only to x -12, so the whole box is outside.
    const QoVec leftMin{-30, -1, 10}, leftMax{-20, 1, 12};
    EXPECT_EQ(QoCameraTestBox(&c, &leftMin, &leftMax, &nearest, 100, nullptr, 0), 0);
    // Crossing the side but inside the guard band (4096 / 640 wider): 1;
    // with flag 1 the guard band is not looked at.
    const QoVec sideMin{-12, -1, 10}, sideMax{0, 1, 12};
    // At z 10 the view ends at x -10, but the guard band is 6.4 times as wide and reaches -64, so
    // x -12 needs no clipping.
    EXPECT_EQ(QoCameraTestBox(&c, &sideMin, &sideMax, &nearest, 100, nullptr, 0), 1);
    EXPECT_EQ(QoCameraTestBox(&c, &sideMin, &sideMax, &nearest, 100, nullptr, kQoTestBoxNoGuard),
              2);

    const QoVec behind{0, 0, -1};
    // The sense is the reverse of the box test: 0 means the sphere is kept. From z -1 to the near
    // plane at 1 is a distance of 2, which radius 2 just reaches and 1.5 does not.
    EXPECT_EQ(QoCameraCullSphere(&c, &behind, 2.0f, nullptr), 0) << "touching the near plane";
    EXPECT_NE(QoCameraCullSphere(&c, &behind, 1.5f, nullptr), 0);
    // The left plane is x = -z, so this centre lies (30 - 10) / sqrt(2), about 14.1, outside it.
    // Radius 2 falls short and 15 reaches in.
    const QoVec side{-30, 0, 10};
    EXPECT_NE(QoCameraCullSphere(&c, &side, 2.0f, nullptr), 0);
    EXPECT_EQ(QoCameraCullSphere(&c, &side, 15.0f, nullptr), 0);
}

TEST_F(ViewTest, ProjectionOfPoints) {
    QoCamera c = MakeCamera();
    QoVec pts[2] = {{1, 0, 0}, {5, 0, 10}};
    // Input and output are the same array, so each point must be read before it is overwritten.
    // The first has depth 0 and gives zeros instead of a division by zero; the second gives 5 / 10
    // = 0.5.
    QoCameraProjectPoints(&c, pts, pts, nullptr, 2);
    EXPECT_EQ(pts[0].x, 0.0f);
    EXPECT_EQ(pts[0].y, 0.0f);
    EXPECT_EQ(pts[0].z, 0.0f);
    EXPECT_NEAR(pts[1].x, 0.5f, 1e-6f);
    QoVec4 h[1] = {{0, 0, 10, 1}};
    QoCameraToClip(&c, h, h, nullptr, 1);
    EXPECT_NEAR(h[0].w, 10.0f, 1e-5f);
    QoVec4 corners[8];
    // The half width equals the depth here, so the corners lie at 2 on the near slice and at 4 on
    // the far one.
    QoCameraFrustumCorners(&c, 2.0f, 4.0f, corners);
    EXPECT_NEAR(corners[0].x, -2.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 2.0f, 1e-3f);
    EXPECT_NEAR(corners[6].x, 4.0f, 1e-3f);
    EXPECT_NEAR(corners[6].z, 4.0f, 1e-3f);
}

TEST_F(ViewTest, ViewportCorrectionTable) {
    // Rectangles are x, y, width and height. In the last row the viewport would run from 0.5 to
    // 1.5 and is cut to a width of 0.5. Its visible part covers -1 to 0 in clip space, and scaling
    // by 2 then adding 1 stretches that to -1 to 1.
    const struct {
        float transform[4];
        float viewport[4];
        float clipped[4];
        float m00, m30;
    } cases[] = {
        {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, 1, 0},
        {{0.5f, 0, 0.5f, 1}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}, 1, 0},
        {{0, 0, 1, 1}, {0.5f, 0, 1, 1}, {0.5f, 0, 0.5f, 1}, 2, 1},
    };
    for (const auto& k : cases) {
        QoRndrSetScreenTransform(k.transform[0], k.transform[1], k.transform[2], k.transform[3]);
        QoRndrSetViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3], 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(QoRndrViewportState.clipped[i], k.clipped[i]);
        EXPECT_FLOAT_EQ(QoRndrViewportState.correction.m[0][0], k.m00);
        EXPECT_FLOAT_EQ(QoRndrViewportState.correction.m[3][0], k.m30);
        EXPECT_FLOAT_EQ(QoRndrViewportState.correction.m[1][1], 1.0f);
    }
    // An empty clipped rectangle keeps the correction it had.
    const QoMtx before = QoRndrViewportState.correction;
    // Starting at the right edge leaves a width of 0. A scale worked out from that would divide by
    // zero, so the last good correction has to stay.
    QoRndrSetViewport(1.0f, 0, 1, 1, 1);
    EXPECT_EQ(QoRndrViewportState.clipped[2], 0.0f);
    EXPECT_EQ(QoRndrViewportState.correction.m[0][0], before.m[0][0]);
    EXPECT_TRUE(std::isfinite(QoRndrViewportState.correction.m[3][0]));
}

TEST_F(ViewTest, ViewConstantsOfAProjection) {
    QoMtx p, v;
    // This angle is in degrees, unlike the camera's fov.
    QoMtxSetPerspectiveFov(&p, 60.0f, 1.0f, 1.0f, 1000.0f);
    QoMtxSetIdentity(&v);
    // The view matrix takes the world to the camera, so with no rotation its shift is the camera
    // position negated.
    v.m[3][2] = -5;  // camera at z = 5
    QoRndrViewConstants(&v, &p);
    // A reference to the global block, so the checks after the second call see the new values.
    const QoViewConstants& b = QoRndrViewConstantsBlock;
    EXPECT_NEAR(b.nearZ, 1.0f, 1e-4f);
    EXPECT_NEAR(b.farZ, 1000.0f, 0.5f);
    EXPECT_NEAR(b.depthRange, 999.0f, 0.5f);
    EXPECT_NEAR(b.position.z, 5.0f, 1e-5f);
    EXPECT_EQ(b.position.w, 1.0f);
    // A projection of zeros has no planes to recover and no scale to invert; the results must
    // still be finite.
    QoMtx zero{};
    QoRndrViewConstants(&v, &zero);
    EXPECT_EQ(b.nearZ, 1.0f) << "all four zero: near 1";
    EXPECT_TRUE(std::isfinite(b.invM00));
}

TEST_F(ViewTest, ViewRecordsTargetsSnapshotsAndLights) {
    QoView& v = QoViews[1];
    EXPECT_EQ(v.clearMode, 0xB00u);
    EXPECT_EQ(v.clearColour, 0xFF808080u);
    EXPECT_EQ(v.clipMode, 7);
    QoViewCurrentIndex = 1;
    // On a 640 x 480 screen this target gives a width of 320 / 640 = 0.5. The height of 960 / 480
    // = 2 is held to 1.
    QoViewTargetSizes[3][0] = 320;
    QoViewTargetSizes[3][1] = 960;
    QoViewSetTarget(3);  // no back buffer: the viewport stays
    EXPECT_EQ(v.targetIndex, 3);
    EXPECT_EQ(v.vpW, 1.0f);
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    // Moved off 0 to show that setting a target puts the viewport's corner back.
    v.vpX = 0.25f;
    QoViewSetTarget(3);
    EXPECT_EQ(v.vpX, 0.0f);
    EXPECT_EQ(v.vpW, 0.5f);
    EXPECT_EQ(v.vpH, 1.0f);

    v.flags[0] = 1;
    QoViewSnapshotRecord s;
    QoViewSnapshot(&s, &v);
    EXPECT_EQ(s.passKind, 5);
    EXPECT_EQ(s.isMain, 0);
    EXPECT_EQ(s.targets[0], 3);
    // No camera was set for view 1, so its snapshot holds a matrix of zeros.
    EXPECT_EQ(s.cameraMtx.m[0][0], 0.0f);
    // With both flags set, the second decides the pass kind.
    v.flags[1] = 1;
    QoViewSnapshot(&s, &v);
    EXPECT_EQ(s.passKind, 6);

    QoLight light{};
    light.lightType = 1;
    light.diffuse[0] = light.specular[1] = 1;
    EXPECT_FALSE(QoViewAddLight(&v, nullptr));
    EXPECT_FALSE(QoViewAddLight(&QoViewDefault, &light));
    EXPECT_TRUE(QoViewAddLight(&v, &light));
    // Adding a light twice succeeds but lists it once. The view's bit in viewBits, 1 << 1 = 2 for
    // view 1, records that it is already there.
    EXPECT_TRUE(QoViewAddLight(&v, &light));
    EXPECT_EQ(v.listCounts[0], 1);
    EXPECT_EQ(light.viewBits, 2u);
    QoLight dark = light;
    // The diffuse colour is still set, yet the light is refused. The view bit copied from the
    // listed light does not help it.
    dark.specular[1] = 0;
    EXPECT_FALSE(QoViewAddLight(&v, &dark));
    QoLight more[kQoViewListMax];
    for (QoLight& l : more) {
        l = light;
        // The copied view bit must be cleared, or each copy would count as already listed and be
        // accepted without taking a place.
        l.viewBits = 0;
    }
    int accepted = 0;
    for (QoLight& l : more)
        accepted += QoViewAddLight(&v, &l);
    // The first light holds one place, so the last of these finds none.
    EXPECT_EQ(accepted, kQoViewListMax - 1) << "the list is full";
    EXPECT_EQ(v.listCounts[0], kQoViewListMax);
}

TEST_F(ViewTest, BasisAndRing) {
    // Two directions along axes and one slanted, all of length 1: 0.36 + 0.64 = 1.
    for (QoVec d : {QoVec{0, 0, 1}, QoVec{1, 0, 0}, QoVec{0.6f, 0, 0.8f}}) {
        QoVec p{1, 2, 3};
        QoMtx m;
        QoMtxBasisFromDirection(&m, &d, &p);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                // The dot product of two rows must be 1 for a row with itself and 0 otherwise, so
                // the basis is square and unscaled. The position goes into row 3.
                float dot = m.m[a][0] * m.m[b][0] + m.m[a][1] * m.m[b][1] + m.m[a][2] * m.m[b][2];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f);
            }
        EXPECT_EQ(m.m[3][1], 2.0f);
    }
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = 10;
    // Two pairs of cosine and sine, for 0 and 90 degrees. Positions take the radius and the shift,
    // 10 + 2 = 12, while directions take neither and keep length 1.
    const float ring[4] = {1, 0, 0, 1};
    QoVec dirs[2], pos[2];
    QoMtxTransformRing(&m, dirs, ring, pos, 2, 2.0f);
    EXPECT_EQ(pos[0].x, 12.0f);
    EXPECT_EQ(dirs[0].x, 1.0f);
    EXPECT_EQ(pos[1].y, 2.0f);
    EXPECT_EQ(dirs[1].y, 1.0f);
}

// Scalar references of the two box tests.
int ViewTestBoxScalar(const QoVec& mn, const QoVec& mx, float farLimit) {
    // Reads the global culling record, so a camera must have been made current with
    // QoRndrSetCamera first.
    const QoCullingRecord& k = QoCulling;
    // Each flag survives only if all eight corners lie outside the same plane. A box whose corners
    // are outside different planes counts as visible, even if it misses the frustum.
    int out[6] = {1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i pick the corner: 5 takes the largest x, the smallest y and the
        // largest z.
        float p[3] = {i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
        float c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = p[0] * k.viewProj[0][j] + p[1] * k.viewProj[1][j] + p[2] * k.viewProj[2][j] +
                   k.viewProj[3][j];
        // Comparing with w instead of dividing by it avoids a division by zero for corners at
        // depth 0.
        out[0] &= c[0] > c[3];
        out[1] &= c[0] < -c[3];
        out[2] &= c[1] > c[3];
        out[3] &= c[1] < -c[3];
        out[4] &= c[2] < k.nearZ;
        out[5] &= c[2] > farLimit;
    }
    for (int o : out)
        if (o)
            return 0;
    return 1;
}

int ViewTestCameraBoxScalar(const QoCamera& c, const QoVec& ce, const QoVec& e) {
    for (int p = 0; p < 6; ++p) {
        // The four side planes and the two depth planes are stored by column, so plane 5 is column
        // 1 of depthPlanes.
        const auto& s = p < 4 ? c.sidePlanes : c.depthPlanes;
        const int col = p < 4 ? p : p - 4;
        const float n[4] = {s[0][col], s[1][col], s[2][col], s[3][col]};
        // This is how far the box reaches along the plane's normal. With normal (1, 0, 0), offset
        // 0 and half width 2, a centre at x -3 is hidden since -3 < -2, and one at -1 is not.
        const float r = std::fabs(n[0]) * e.x + std::fabs(n[1]) * e.y + std::fabs(n[2]) * e.z;
        if (n[0] * ce.x + n[1] * ce.y + n[2] * ce.z + n[3] < -r)
            return 0;
    }
    return 1;
}

TEST_F(ViewTest, BoxVisibilityMatchesTheScalarTests) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoCamera c = MakeCamera();
    QoMtxSetRotYf(&c.mtx, 0.4f);
    c.mtx.m[3][0] = 3;
    QoRndrSetCamera(nullptr, &c, 0);
    // The fixed seed repeats the same boxes on each run with a given library, so a failing index
    // can be looked up again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-60, 120), size(0.1f, 8);
    int visible = 0, hidden = 0;
    for (int i = 0; i < 2000; ++i) {
        // Depths run from -60 to 120, behind the camera and past far 100, so every kind of
        // rejection can turn up.
        QoVec ce{pos(rng) * 0.5f, pos(rng) * 0.5f, pos(rng)};
        QoVec e{size(rng), size(rng), size(rng)};
        // The same box as corners, since one test takes a minimum and maximum and the other a
        // centre and half sizes.
        QoVec mn{ce.x - e.x, ce.y - e.y, ce.z - e.z}, mx{ce.x + e.x, ce.y + e.y, ce.z + e.z};
        const int a = QoViewIsBoxVisibleDefault(&mn, &mx);
        ASSERT_EQ(a, ViewTestBoxScalar(mn, mx, c.farclip)) << i;
        ASSERT_EQ(QoCameraIsBoxVisible(&c, &ce, &e, 0), ViewTestCameraBoxScalar(c, ce, e)) << i;
        (a ? visible : hidden)++;
    }
    // Agreement would mean little if nearly all boxes gave one answer, so both must occur often.
    EXPECT_GT(visible, 100);
    EXPECT_GT(hidden, 100);
}

TEST_F(ViewTest, BoxVisibilityEdgeCases) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoCamera c = MakeCamera();
    QoRndrSetCamera(nullptr, &c, 0);
    const QoVec sideMin{-30, -1, 10}, sideMax{0, 1, 12};  // straddles the left side
    EXPECT_EQ(QoViewIsBoxVisible(&sideMin, &sideMax, nullptr, 0), 1);
    const QoVec far1{-1, -1, 11}, far2{1, 1, 20};
    EXPECT_EQ(QoViewIsBoxVisible(&far1, &far2, nullptr, 0), 1);
    // The last argument moves the far limit, and 0 keeps the camera's own. The box starts at z 11,
    // just past 10.
    EXPECT_EQ(QoViewIsBoxVisible(&far1, &far2, nullptr, 10), 0);
    QoMtx shift;
    QoMtxSetIdentity(&shift);
    shift.m[3][2] = -10;  // brings the box to z 1..10
    EXPECT_EQ(QoViewIsBoxVisible(&far1, &far2, &shift, 10), 1);

    const QoVec centre{0, 0, 30}, half{1, 1, 1};
    EXPECT_EQ(QoCameraIsBoxVisible(&c, &centre, &half, 0), 1);
    // The box spans z 29 to 31, behind a limit of 20 and in front of one of 40.
    EXPECT_EQ(QoCameraIsBoxVisible(&c, &centre, &half, 20), 0) << "far moved to 20";
    EXPECT_EQ(QoCameraIsBoxVisible(&c, &centre, &half, 40), 1);

    // A clip plane keeping z > 50 hides the box at z 30 in both tests.
    QoView& v = QoViews[0];
    v.clipPlane[2] = 1;
    v.clipPlane[3] = -50;
    v.clipEnable = 1;
    v.clipMode = 0;
    // The camera is made current again after the plane is set up, before either test is asked.
    QoRndrSetCamera(nullptr, &c, 0);
    const QoVec bmin{-1, -1, 29}, bmax{1, 1, 31};
    EXPECT_EQ(QoViewIsBoxVisible(&bmin, &bmax, nullptr, 0), 0);
    EXPECT_EQ(QoCameraIsBoxVisible(&c, &centre, &half, 0), 0);
    // From z 60 to 70 the box is on the kept side of the plane, which shows that the plane does
    // not hide everything.
    const QoVec far3{-1, -1, 60}, far4{1, 1, 70};
    EXPECT_EQ(QoViewIsBoxVisible(&far3, &far4, nullptr, 0), 1);
    // Switching the plane off takes effect in both tests without setting the camera again.
    v.clipEnable = 0;
    EXPECT_EQ(QoViewIsBoxVisible(&bmin, &bmax, nullptr, 0), 1);
    EXPECT_EQ(QoCameraIsBoxVisible(&c, &centre, &half, 0), 1);
}

}  // namespace
