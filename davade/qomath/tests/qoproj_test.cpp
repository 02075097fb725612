/*
 * Checks view, projection and direction-to-direction rotation matrices by pushing points through
 * them and by reading their parameters back. Points are row vectors multiplied on the left, so
 * translation sits in row 3 and a perspective matrix copies view z into w through element [2][3].
 * Views look down +z. The plain projections map near to far onto depth 0 to 1 and the GL ones onto
 * -1 to 1, so a matrix must be read back with the function of its own kind.
 */
#include "davade/qomath/qoproj.h"

#include <gtest/gtest.h>

#include <cmath>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"

namespace {

constexpr QoMtx kProjIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// (x, y, z, 1) * m, all four components.
QoVec4 Transform4(const QoVec& p, const QoMtx& m) {
    float o[4];
    for (int c = 0; c < 4; ++c) {
        o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    }
    return {o[0], o[1], o[2], o[3]};
}

// Projected depth z / w of a view-space point on the axis.
float Depth(const QoMtx& m, float z) {
    // For a perspective matrix w equals z, so z must not be 0 here.
    const QoVec4 h = Transform4({0.0f, 0.0f, z}, m);
    return h.z / h.w;
}

void ExpectMtxNear(const QoMtx& a, const QoMtx& b, float tol) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element " << r << ", " << c;
        }
    }
}

// Every element not in the list of (row, column) pairs is 0.
void ExpectZeroElsewhere(const QoMtx& m, std::initializer_list<std::pair<int, int>> set) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            bool listed = false;
            // Listed elements are skipped, not checked, so each test compares those separately.
            for (const auto& rc : set) {
                listed = listed || (rc.first == r && rc.second == c);
            }
            if (!listed) {
                EXPECT_EQ(m.m[r][c], 0.0f) << "element " << r << ", " << c;
            }
        }
    }
}

TEST(QoMtxLookAt, AlongZFromOriginIsIdentity) {
    const QoVec eye = {0, 0, 0}, target = {0, 0, 1}, up = {0, 1, 0};
    QoMtx m;
    QoMtxLookAt(&m, &eye, &target, &up);
    ExpectMtxNear(m, kProjIdentity, 0.0f);
    QoMtxLookAtInv(&m, &eye, &target, &up);
    ExpectMtxNear(m, kProjIdentity, 0.0f);
}

TEST(QoMtxLookAt, TranslationMovesTheEyeToTheOrigin) {
    const QoVec eye = {0, 0, -5}, target = {0, 0, 0}, up = {0, 1, 0};
    QoMtx m;
    // The view translation is the eye's position negated along the camera axes: -(-5) = 5 on z.
    QoMtxLookAt(&m, &eye, &target, &up);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][1], 0.0f);
    EXPECT_EQ(m.m[3][2], 5.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    const QoVec4 p = Transform4({0, 0, 0}, m);
    EXPECT_EQ(p.z, 5.0f);
}

TEST(QoMtxLookAt, InverseIsThePlacementOfTheCamera) {
    // up is neither unit length nor perpendicular to the view direction (-4, -2, 9), their dot
    // product being -1.9. The camera axes therefore have to be made orthonormal, or the product
    // below would not be the identity.
    const QoVec eye = {3, 4, -2}, target = {-1, 2, 7}, up = {0.2f, 1, 0.1f};
    QoMtx view;
    QoMtx place;
    QoMtxLookAt(&view, &eye, &target, &up);
    QoMtxLookAtInv(&place, &eye, &target, &up);
    QoMtx product;
    // With row vectors the left operand acts first: a camera-space point goes out to the world and
    // comes back through the view.
    QoMtxMulD3DX(&product, &place, &view);
    ExpectMtxNear(product, kProjIdentity, 2e-6f);
    // The target lies straight ahead on +z.
    const QoVec4 t = Transform4(target, view);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.y, 0.0f, 1e-5f);
    // The distance from eye to target, the length of (-4, -2, 9).
    EXPECT_NEAR(t.z, std::sqrt(16.0f + 4.0f + 81.0f), 1e-5f);
    // Rows of the placement are the camera's axes, row 3 the eye.
    EXPECT_EQ(place.m[3][0], 3.0f);
    EXPECT_EQ(place.m[3][2], -2.0f);
    EXPECT_EQ(place.m[0][3], 0.0f);
    EXPECT_EQ(place.m[3][3], 1.0f);
}

TEST(QoMtxSetPerspectiveFov, NinetyDegreesGivesExactTangent) {
    QoMtx m;
    // The field of view is in degrees. Element [2][2] is far / (far - near) = 101 / 100, and
    // [3][2] is that times -near, so at z = 1 the two cancel to depth 0.
    QoMtxSetPerspectiveFov(&m, 90.0f, 1.0f, 1.0f, 101.0f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[2][2], 1.01f);
    EXPECT_EQ(m.m[3][2], -1.01f);
    EXPECT_EQ(m.m[2][3], 1.0f);
    ExpectZeroElsewhere(m, {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 2}});
    EXPECT_EQ(Depth(m, 1.0f), 0.0f);
    EXPECT_NEAR(Depth(m, 101.0f), 1.0f, 1e-6f);
}

TEST(QoMtxSetPerspectiveFov, GLMapsDepthToMinusOneOne) {
    QoMtx m;
    // Here [2][2] is (101 + 1) / 100 and [3][2] is -2 * 101 * 1 / 100. At z = 1 that gives 1.02 -
    // 2.02 = -1, divided by w = 1.
    QoMtxSetPerspectiveFovGL(&m, 90.0f, 1.0f, 1.0f, 101.0f);
    EXPECT_EQ(m.m[2][2], 1.02f);
    EXPECT_EQ(m.m[3][2], -2.02f);
    EXPECT_EQ(Depth(m, 1.0f), -1.0f);
    EXPECT_NEAR(Depth(m, 101.0f), 1.0f, 1e-6f);
}

TEST(QoMtxSetPerspectiveFov, HalfAngleIsQuantisedToSixteenBits) {
    // 60 degrees: half angle 30 * 182.04445 = 5461.33, truncated to 5461.
    QoMtx m;
    QoMtxSetPerspectiveFov(&m, 60.0f, 2.0f, 1.0f, 10.0f);
    // A full turn is 65536 units, so adding 0x4000 (a quarter turn) to the sine's argument gives
    // the cosine. Rebuilding the tangent from the same table angle is what allows the exact
    // comparisons.
    const float t = QoSinAng(5461) / QoSinAng(5461 + 0x4000);
    EXPECT_EQ(m.m[1][1], 1.0f / t);
    EXPECT_EQ(m.m[0][0], 1.0f / (t * 2.0f));
    // Two fields of view within one step of the 16-bit angle give one matrix.
    QoMtx a;
    QoMtx b;
    QoMtxSetPerspectiveFov(&a, 60.0f, 1.0f, 1.0f, 10.0f);
    // Half of 60.005 degrees is about 5461.79 units, which truncates to 5461 as well.
    QoMtxSetPerspectiveFov(&b, 60.005f, 1.0f, 1.0f, 10.0f);
    EXPECT_EQ(a.m[1][1], b.m[1][1]);
}

TEST(QoMtxProjDecompose, ReadsBackTheFieldOfViewSetUp) {
    QoMtx m;
    float fov, aspect, n, f;
    QoMtxSetPerspectiveFov(&m, 90.0f, 1.0f, 1.0f, 101.0f);
    QoMtxProjDecompose(&m, &fov, &aspect, &n, &f);
    EXPECT_NEAR(fov, 90.0f, 1e-3f);
    EXPECT_EQ(aspect, 1.0f);
    EXPECT_FLOAT_EQ(n, 1.0f);
    EXPECT_NEAR(f, 101.0f, 1e-3f);

    QoMtxSetPerspectiveFov(&m, 70.0f, 1.5f, 0.5f, 400.0f);
    QoMtxProjDecompose(&m, &fov, &aspect, &n, &f);
    // The half angle 35 degrees is 6371.56 units, stored as 6371, so about 69.994 degrees comes
    // back; the tolerance has to cover that loss.
    EXPECT_NEAR(fov, 70.0f, 0.02f);
    EXPECT_FLOAT_EQ(aspect, 1.5f);
    EXPECT_FLOAT_EQ(n, 0.5f);
    // Far depends on how much [2][2] = 400 / 399.5 exceeds 1, only about 0.00125, so rounding
    // costs it far more digits than near.
    EXPECT_NEAR(f, 400.0f, 0.1f);

    QoMtxSetPerspectiveFovGL(&m, 70.0f, 1.5f, 0.5f, 400.0f);
    QoMtxProjDecomposeGL(&m, &fov, &aspect, &n, &f);
    EXPECT_NEAR(fov, 70.0f, 0.02f);
    EXPECT_FLOAT_EQ(aspect, 1.5f);
    EXPECT_NEAR(n, 0.5f, 1e-5f);
    EXPECT_NEAR(f, 400.0f, 0.5f);
}

TEST(QoMtxSetPerspective, WidthAndHeightAtTheNearPlane) {
    QoMtx m;
    // Width 4 and height 2 are measured at near = 2, so the scales are 2 * 2 / 4 = 1 and 2 * 2 / 2
    // = 2.
    QoMtxSetPerspective(&m, 4.0f, 2.0f, 2.0f, 12.0f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[1][1], 2.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 1.2f);
    EXPECT_FLOAT_EQ(m.m[3][2], -2.4f);
    ExpectZeroElsewhere(m, {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 2}});
    // The corner of the near rectangle lands on the corner of the view.
    const QoVec4 h = Transform4({2.0f, 1.0f, 2.0f}, m);
    EXPECT_FLOAT_EQ(h.x / h.w, 1.0f);
    EXPECT_FLOAT_EQ(h.y / h.w, 1.0f);
}

TEST(QoMtxSetPerspectiveOffCentre, ExtentsReadBack) {
    QoMtx m;
    // The extents go left, right, bottom, top, near, far. They are lopsided so that swapped sides
    // or a lost centre shift would show in the values read back.
    QoMtxSetPerspectiveOffCentre(&m, -1.0f, 3.0f, -2.0f, 0.5f, 1.0f, 50.0f);
    float l, r, b, t, n, f;
    QoMtxProjExtents(&m, &l, &r, &b, &t, &n, &f);
    EXPECT_FLOAT_EQ(l, -1.0f);
    EXPECT_FLOAT_EQ(r, 3.0f);
    EXPECT_FLOAT_EQ(b, -2.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(n, 1.0f);
    EXPECT_NEAR(f, 50.0f, 1e-4f);
    // The near corners map to the corners of the view at depth 0.
    const QoVec4 lo = Transform4({-1.0f, -2.0f, 1.0f}, m);
    EXPECT_FLOAT_EQ(lo.x / lo.w, -1.0f);
    EXPECT_FLOAT_EQ(lo.y / lo.w, -1.0f);
    EXPECT_NEAR(lo.z / lo.w, 0.0f, 1e-6f);

    QoMtxSetPerspectiveOffCentreGL(&m, -1.0f, 3.0f, -2.0f, 0.5f, 1.0f, 50.0f);
    QoMtxProjExtentsGL(&m, &l, &r, &b, &t, &n, &f);
    EXPECT_FLOAT_EQ(l, -1.0f);
    EXPECT_FLOAT_EQ(r, 3.0f);
    EXPECT_FLOAT_EQ(b, -2.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(n, 1.0f);
    EXPECT_NEAR(f, 50.0f, 1e-3f);
    EXPECT_NEAR(Depth(m, 1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(Depth(m, 50.0f), 1.0f, 1e-6f);
}

TEST(QoMtxProjExtents, NullOutputsAreSkipped) {
    QoMtx m;
    QoMtxSetPerspectiveOffCentre(&m, -1.0f, 1.0f, -1.0f, 1.0f, 2.0f, 20.0f);
    float n = -7.0f;
    QoMtxProjExtents(&m, nullptr, nullptr, nullptr, nullptr, &n, nullptr);
    EXPECT_FLOAT_EQ(n, 2.0f);
    float f = -7.0f;
    // Both depth ranges put the far plane at 1, so this 0-to-1 matrix still solves to far = 20
    // here. The check asks only that the output was written.
    QoMtxProjExtentsGL(&m, nullptr, nullptr, nullptr, nullptr, nullptr, &f);
    EXPECT_NE(f, -7.0f);
}

TEST(QoMtxProjExtents, ZeroQuotientsInsteadOfDivisionByZero) {
    const QoMtx zero = {};
    // Starting from 1 makes an output that was never written fail the zero check.
    float l = 1, r = 1, b = 1, t = 1, n = 1, f = 1;
    QoMtxProjExtents(&zero, &l, &r, &b, &t, &n, &f);
    for (float v : {l, r, b, t, n, f}) {
        EXPECT_EQ(v, 0.0f);
    }
}

TEST(QoMtxSetOrthoOffCentre, BoxMapsToTheUnitView) {
    QoMtx m;
    QoMtxSetOrthoOffCentre(&m, -2.0f, 2.0f, -1.0f, 1.0f, 0.0f, 10.0f);
    EXPECT_EQ(m.m[0][0], 0.5f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[2][2], 0.1f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    // The shifts in row 3 are listed and so not checked here; the extents read back below depend
    // on them.
    ExpectZeroElsewhere(m, {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 3}});
    float l, r, b, t, n, f;
    QoMtxOrthoExtents(&m, &l, &r, &b, &t, &n, &f);
    EXPECT_EQ(l, -2.0f);
    EXPECT_EQ(r, 2.0f);
    EXPECT_EQ(b, -1.0f);
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(n, 0.0f);
    EXPECT_FLOAT_EQ(f, 10.0f);

    QoMtxSetOrthoOffCentre(&m, 1.0f, 5.0f, -3.0f, 1.0f, 2.0f, 6.0f);
    // An orthographic matrix leaves w at 1, so no division is needed. In x, 1 * 0.5 - 1.5 = -1 and
    // 5 * 0.5 - 1.5 = 1.
    const QoVec4 lo = Transform4({1.0f, -3.0f, 2.0f}, m);
    const QoVec4 hi = Transform4({5.0f, 1.0f, 6.0f}, m);
    EXPECT_FLOAT_EQ(lo.x, -1.0f);
    EXPECT_FLOAT_EQ(lo.y, -1.0f);
    EXPECT_FLOAT_EQ(lo.z, 0.0f);
    EXPECT_FLOAT_EQ(hi.x, 1.0f);
    EXPECT_FLOAT_EQ(hi.y, 1.0f);
    EXPECT_FLOAT_EQ(hi.z, 1.0f);
}

TEST(QoMtxSetOrthoOffCentre, GLMapsDepthToMinusOneOne) {
    QoMtx m;
    QoMtxSetOrthoOffCentreGL(&m, -1.0f, 1.0f, -1.0f, 1.0f, 2.0f, 6.0f);
    // 2 / (6 - 2) = 0.5, and the shift -(6 + 2) / 4 = -2 takes z = 2 to -1 and z = 6 to 1.
    EXPECT_EQ(m.m[2][2], 0.5f);
    EXPECT_EQ(m.m[3][2], -2.0f);
    EXPECT_FLOAT_EQ(Transform4({0, 0, 2.0f}, m).z, -1.0f);
    EXPECT_FLOAT_EQ(Transform4({0, 0, 6.0f}, m).z, 1.0f);
}

TEST(QoMtxSetPerspectiveScaled, CameraDepthRange) {
    QoMtx m;
    m.m[1][0] = 9.0f;  // every element is written
    QoMtx* ret =
        QoMtxSetPerspectiveScaled(&m, kQoHalfPi, 1.0f, 1.0f, 101.0f, -1.0f, 1.0f, 2.0f, 2.0f);
    EXPECT_EQ(ret, &m);
    EXPECT_EQ(m.m[2][2], 1.02f);
    EXPECT_EQ(m.m[3][2], -2.02f);
    EXPECT_EQ(m.m[2][3], 1.0f);
    ExpectZeroElsewhere(m, {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 2}});
    // A right angle: the cotangent of the half angle is 1 within the sine's error.
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(Depth(m, 1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(Depth(m, 101.0f), 1.0f, 1e-6f);
}

TEST(QoMtxSetPerspectiveScaled, OwnDepthRangeAndScales) {
    QoMtx m;
    QoMtxSetPerspectiveScaled(&m, 1.0f, 1.5f, 2.0f, 30.0f, 0.25f, 0.75f, 3.0f, 0.5f);
    const float c = QoSinf(0.5f + kQoHalfPi) / QoSinf(0.5f);
    // The scale 3 counts as 3 / 2, and the aspect multiplies the x scale, where
    // QoMtxSetPerspectiveFov divides by it. The exact match relies on taking the same sine and
    // multiplying in the same order.
    EXPECT_EQ(m.m[0][0], c * 1.5f * 1.5f);
    EXPECT_EQ(m.m[1][1], c * 0.25f);
    // The matrix itself carries the depth range: [2][2] is (0.75 * 30 - 0.25 * 2) / 28 = 0.7857
    // and [3][2] is -0.5 * 60 / 28 = -1.0714, so z = 2 gives 0.5 / 2 = 0.25.
    EXPECT_NEAR(Depth(m, 2.0f), 0.25f, 1e-6f);
    EXPECT_NEAR(Depth(m, 30.0f), 0.75f, 1e-6f);
}

QoVec Rotate(const QoVec& p, const QoMtx& m) {
    // Dropping w is fine for a pure rotation, which leaves it at 1.
    const QoVec4 h = Transform4(p, m);
    return {h.x, h.y, h.z};
}

TEST(QoMtxSetRotBetween, SameAndOppositeDirectionsGiveIdentity) {
    const QoVec a = {0.6f, 0.0f, 0.8f};
    const QoVec na = {-0.6f, -0.0f, -0.8f};
    QoMtx m;
    QoMtxSetRotBetween(&m, &a, &a);
    ExpectMtxNear(m, kProjIdentity, 0.0f);
    // Opposite directions have a zero cross product and so no axis to turn about. The identity
    // returned does not carry a onto na; a caller that needs the half turn has to treat this case
    // itself.
    QoMtxSetRotBetween(&m, &a, &na);
    ExpectMtxNear(m, kProjIdentity, 0.0f);
}

TEST(QoMtxSetRotBetween, RightAngleAboutZCarriesXOntoY) {
    const QoVec a = {1, 0, 0}, b = {0, 1, 0};
    QoMtx m;
    QoMtxSetRotBetween(&m, &a, &b);
    const QoVec r = Rotate(a, m);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    QoMtx rz;
    QoMtxSetRotZ(&rz, 0x4000);
    ExpectMtxNear(m, rz, 1e-6f);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(QoMtxSetRotBetween, ObtuseAngleIsNotFolded) {
    // a . b = -0.5: 120 degrees, and a is carried onto b.
    const QoVec a = {1, 0, 0};
    const QoVec b = {-0.5f, 0.8660254f, 0.0f};
    QoMtx m;
    // |a x b| = 0.866 alone would give 60 degrees, since an arcsine cannot exceed 90. The negative
    // dot product is what tells 120 degrees apart from it.
    QoMtxSetRotBetween(&m, &a, &b);
    const QoVec r = Rotate(a, m);
    EXPECT_NEAR(r.x, -0.5f, 1e-5f);
    EXPECT_NEAR(r.y, 0.8660254f, 1e-5f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    // The trace of a rotation by angle g is 1 + 2 cos g.
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    EXPECT_NEAR(trace, 1.0f + 2.0f * -0.5f, 1e-5f);
}

TEST(QoMtxSetRotBetween, LongDirectionsSaturateAtARightAngle) {
    // |a x b| = 4: the arcsine saturates to a right angle about +z.
    const QoVec a = {2, 0, 0}, b = {0, 2, 0};
    QoMtx m;
    // The inputs' lengths are not divided out. (2,0,0) and (2,2,0) are 45 degrees apart but also
    // have a cross product of length 4, so directions should be unit length unless they are
    // perpendicular.
    QoMtxSetRotBetween(&m, &a, &b);
    QoMtx rz;
    QoMtxSetRotZ(&rz, 0x4000);
    ExpectMtxNear(m, rz, 1e-6f);
}

}  // namespace
