/*
 * Checks the matrix library under its row-vector convention: a point multiplies from the left,
 * rows 0 to 2 are the axes and row 3 is the translation. In a product the left factor therefore
 * acts first. Most shortcuts are compared with the same result built from elementary set-ups and a
 * general product, so a fault in those basics shows up in many tests at once. Exact comparisons
 * mark results that must match to the last element, and tolerances mark those that may differ by
 * rounding.
 */
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"

namespace {

// Takes the elements row by row. Pass all 16: a shorter list leaves the later elements unwritten,
// and a longer one runs past the matrix.
QoMtx MtxMake(std::initializer_list<float> v) {
    QoMtx m;
    float* p = &m.m[0][0];
    for (float f : v) {
        *p++ = f;
    }
    return m;
}

// (x, y, z, 1) * m.
QoVec Transform(const QoVec& p, const QoMtx& m) {
    QoVec out;
    // Steps through x, y and z as three consecutive floats. Column 3 is ignored and there is no
    // divide by w, so this suits affine matrices only.
    for (int c = 0; c < 3; ++c) {
        (&out.x)[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    }
    return out;
}

void ExpectNear(const QoMtx& a, const QoMtx& b, float tol) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element " << r << ", " << c;
        }
    }
}

void ExpectMtxVecNear(const QoVec& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

QoMtx Identity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

// A general affine matrix: rotation, non-uniform scale and translation.
QoMtx SomeAffine() {
    const int angles[3] = {0x1234, -0x2345, 0x3456};
    QoMtx m;
    QoMtxSetRotXYZ(&m, angles);
    const QoVec s = {2.0f, 0.5f, 3.0f};
    // Pre-scaling multiplies the rows, so the axes get lengths 2, 0.5 and 3 and the determinant
    // becomes 3. The translation is added afterwards and stays (4, -5, 6).
    QoMtxPreScale(&m, &s);
    const QoVec t = {4.0f, -5.0f, 6.0f};
    QoMtxAddTrans(&m, &t);
    return m;
}

}  // namespace

TEST(QoMtxSetUp, ElementaryRotationsAreLeftHanded) {
    QoMtx m;
    // A full turn is 0x10000, so 0x4000 is 90 degrees. The zero tolerance below demands exact
    // zeros and ones at a quarter turn.
    QoMtxSetRotY(&m, 0x4000);
    ExpectNear(m, MtxMake({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}), 0.0f);
    ExpectMtxVecNear(Transform({0, 0, 1}, m), 1, 0, 0);
    QoMtxSetRotX(&m, 0x4000);
    ExpectMtxVecNear(Transform({0, 1, 0}, m), 0, 0, 1);
    QoMtxSetRotZ(&m, 0x4000);
    ExpectMtxVecNear(Transform({1, 0, 0}, m), 0, 1, 0);

    // The radian twins give the same matrices within the sine's accuracy.
    QoMtx a;
    QoMtx f;
    // 0x9876 is more than half a turn and -0x2000 is negative, so both versions are also compared
    // outside the first half turn.
    for (int ang : {0x0123, 0x4000, 0x9876, -0x2000}) {
        const float r = static_cast<float>(ang) * kQoAngToRad;
        QoMtxSetRotX(&a, ang);
        QoMtxSetRotXf(&f, r);
        ExpectNear(a, f, 5e-6f);
        QoMtxSetRotY(&a, ang);
        QoMtxSetRotYf(&f, r);
        ExpectNear(a, f, 5e-6f);
        QoMtxSetRotZ(&a, ang);
        QoMtxSetRotZf(&f, r);
        ExpectNear(a, f, 5e-6f);
    }
}

TEST(QoMtxSetUp, PlainSetUps) {
    QoMtx m;
    QoMtxSetZero(&m);
    ExpectNear(m, MtxMake({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0.0f);
    const QoVec v = {1, 2, 3};
    QoMtxSetTrans(&m, &v);
    ExpectNear(m, MtxMake({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}), 0.0f);
    QoMtxSetTransNeg(&m, &v);
    ExpectNear(m, MtxMake({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}), 0.0f);
    QoMtxSetScale(&m, &v);
    ExpectNear(m, MtxMake({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}), 0.0f);

    // The skew matrix turns a row vector p into p x v.
    QoMtxSkew(&m, &v);
    const QoVec p = {-4, 5, 0.5f};
    QoVec want;
    QoVecCross(&want, &p, &v);
    const QoVec got = Transform(p, m);
    ExpectMtxVecNear(got, want.x, want.y, want.z);

    QoMtx copy;
    QoMtxAssign(&copy, &m);
    EXPECT_EQ(QoMtxCompare(&copy, &m), 0);
}

TEST(QoMtxSetUp, EulerOrders) {
    const int angles[3] = {0x1000, 0x2800, -0x0C00};
    QoMtx rx;
    QoMtx ry;
    QoMtx rz;
    QoMtxSetRotX(&rx, angles[0]);
    QoMtxSetRotY(&ry, angles[1]);
    QoMtxSetRotZ(&rz, angles[2]);
    QoMtx want;
    QoMtx m;
    // The order in a function's name is the order in which a row vector meets the rotations: XYZ
    // is rx * ry * rz. The second product writes over its own left operand, which
    // AliasedDestinations shows is allowed.
    QoMtxMul(&want, &rx, &ry);
    QoMtxMul(&want, &want, &rz);
    QoMtxSetRotXYZ(&m, angles);
    ExpectNear(m, want, 1e-6f);

    QoMtxMul(&want, &ry, &rx);
    QoMtxMul(&want, &want, &rz);
    QoMtxSetRotYXZ(&m, angles);
    ExpectNear(m, want, 1e-6f);

    const QoVec rad = {angles[0] * kQoAngToRad, angles[1] * kQoAngToRad, angles[2] * kQoAngToRad};
    QoMtx f;
    QoMtxSetRotYXZf(&f, &rad);
    ExpectNear(f, m, 1e-5f);
    QoMtxSetRotXYZ(&m, angles);
    QoMtxSetRotXYZf(&f, &rad);
    ExpectNear(f, m, 1e-5f);

    // Two angles: the z rotation is exactly none.
    const int xy[3] = {angles[0], angles[1], 0};
    QoMtx two;
    QoMtxSetRotXY(&two, xy);
    QoMtxSetRotXYZ(&m, xy);
    EXPECT_EQ(QoMtxCompare(&two, &m), 0);
}

TEST(QoMtxSetUp, AxisRotationThroughHalfAngle) {
    const QoVec yAxis = {0, 1, 0};
    QoMtx a;
    QoMtx b;
    QoMtxSetRotAxis(&a, 0x4000, &yAxis);
    QoMtxSetRotY(&b, 0x4000);
    ExpectNear(a, b, 2e-7f);
    // Half of a full turn is 0x8000, not 0, yet the result must still be no rotation at all.
    QoMtxSetRotAxis(&a, 0x10000, &yAxis);
    ExpectNear(a, Identity(), 2e-7f);

    // Any unit axis is left where it is.
    QoVec axis = {1, 2, -2};
    // The axis is normalised first because the rotation is built for a unit axis.
    QoVecNorm(&axis, &axis);
    QoMtxSetRotAxis(&a, 0x1500, &axis);
    QoVec turned = Transform(axis, a);
    ExpectMtxVecNear(turned, axis.x, axis.y, axis.z);  // the axis stays put

    // Odd negative angles halve toward minus infinity (-3 >> 1 is -2).
    QoMtxSetRotAxis(&a, -3, &yAxis);
    QoMtxSetRotY(&b, -4);
    // One angle unit is about 9.6e-5 radians, which would give a squared distance near 2e-8. The
    // limit of 1e-12 is thus tight enough to tell -4 from -3.
    EXPECT_LT(QoMtxDistSqr(&a, &b), 1e-12f);

    QoMtxSetRotAxisf(&a, 0x1500 * kQoAngToRad, &axis);
    QoMtxSetRotAxis(&b, 0x1500, &axis);
    ExpectNear(a, b, 5e-6f);
}

TEST(QoMtxRows, AxesScaleAndTranslation) {
    QoMtx m = MtxMake({1, 2, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 7, 8, 9, 1});
    QoVec v;
    QoMtxGetXAxis(&m, &v);
    ExpectMtxVecNear(v, 1, 2, 2, 0);
    QoMtxGetYAxis(&m, &v);
    ExpectMtxVecNear(v, 0, 3, 4, 0);
    QoMtxGetZAxis(&m, &v);
    ExpectMtxVecNear(v, 0, 0, 0, 0);
    QoMtxGetTrans(&m, &v);
    ExpectMtxVecNear(v, 7, 8, 9, 0);
    // The scaled getters take the destination first and the matrix last, the reverse of the plain
    // getters above. The row is multiplied as it stands, not normalised.
    QoMtxGetYAxisScaled(&v, 2, &m);
    ExpectMtxVecNear(v, 0, 6, 8, 0);
    QoMtxGetZAxisScaled(&v, 2, &m);
    ExpectMtxVecNear(v, 0, 0, 0, 0);
    // The scale of an axis is the length of its row: sqrt(1 + 4 + 4) = 3 and sqrt(9 + 16) = 5. A
    // zero row gives 0.
    QoMtxGetScale(&v, &m);
    ExpectMtxVecNear(v, 3, 5, 0, 0);

    const QoVec d = {1, 1, 1};
    // The call returns the matrix it changed, so calls can be chained.
    EXPECT_EQ(QoMtxAddTrans(&m, &d), &m);
    QoMtxGetTrans(&m, &v);
    ExpectMtxVecNear(v, 8, 9, 10, 0);
    QoMtxSubTrans(&m, &d);
    QoMtxGetTrans(&m, &v);
    ExpectMtxVecNear(v, 7, 8, 9, 0);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(QoMtxRows, PreTranslateMovesInOwnAxes) {
    const QoMtx base = SomeAffine();
    const QoVec v = {1.5f, -2.0f, 0.25f};
    QoMtx m = base;
    QoMtxPreTranslate(&m, &v);
    QoMtx t;
    QoMtxSetTrans(&t, &v);
    QoMtx want;
    // With the translation as left factor, v is measured along the matrix's own axes: row 3 grows
    // by v.x * row 0 + v.y * row 1 + v.z * row 2. QoMtxAddTrans, by contrast, adds v to row 3
    // directly.
    QoMtxMul(&want, &t, &base);
    ExpectNear(m, want, 1e-5f);
    QoMtxPreTranslateNeg(&m, &v);
    ExpectNear(m, base, 1e-5f);

    m = base;
    QoMtxMoveAlongX(&m, 2.0f);
    const QoVec x2 = {2, 0, 0};
    QoMtx n = base;
    QoMtxPreTranslate(&n, &x2);
    ExpectNear(m, n, 1e-5f);

    m = base;
    QoMtxRow0AddRow1Scaled(&m, -2.0f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.m[0][c], base.m[0][c] + base.m[1][c] * -2.0f);
    }
}

TEST(QoMtxRows, Scales) {
    const QoMtx base = SomeAffine();
    const QoVec s = {2.0f, -1.0f, 0.5f};
    QoMtx sm;
    QoMtxSetScale(&sm, &s);
    QoMtx want;
    QoMtx m = base;
    QoMtxPreScale(&m, &s);
    QoMtxMul(&want, &sm, &base);
    ExpectNear(m, want, 1e-6f);
    QoMtx axes = base;
    QoMtxScaleAxes(&axes, &s);
    EXPECT_EQ(QoMtxCompare(&axes, &m), 0);

    m = base;
    // Post-scaling multiplies columns, so the translation scales as well: (4, -5, 6) becomes (8,
    // 5, 3). Pre-scaling above leaves row 3 as it was.
    QoMtxPostScale(&m, &s);
    QoMtxMul(&want, &base, &sm);
    ExpectNear(m, want, 1e-6f);

    m = base;
    QoMtxScale3x3(&m, 2.0f);
    EXPECT_EQ(m.m[2][2], base.m[2][2] * 2.0f);
    EXPECT_EQ(m.m[3][0], base.m[3][0]);
    m = base;
    // Unlike QoMtxScale3x3, this also scales the translation, but the corner element must stay 1
    // for the matrix to remain affine.
    QoMtxScale3x4(&m, 2.0f);
    EXPECT_EQ(m.m[3][0], base.m[3][0] * 2.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(QoMtxRows, SumsDeterminantCompareDistance) {
    const QoMtx a = SomeAffine();
    QoMtx d;
    // Only the upper 3x3 is summed. Row 3 is reset to 0, 0, 0, 1 and does not carry over the
    // translation of the operands.
    QoMtxAdd3x3(&d, &a, &a);
    EXPECT_EQ(d.m[1][2], 2.0f * a.m[1][2]);
    EXPECT_EQ(d.m[3][0], 0.0f);
    EXPECT_EQ(d.m[3][3], 1.0f);
    QoMtxSub3x3(&d, &a, &a);
    EXPECT_EQ(QoMtxDet3x3(&d), 0.0f);
    // A rotation has determinant 1, so only the scales from SomeAffine remain.
    EXPECT_NEAR(QoMtxDet3x3(&a), 2.0f * 0.5f * 3.0f, 1e-5f);

    QoMtx b = a;
    EXPECT_EQ(QoMtxCompare(&a, &b), 0);
    // The first differing element decides the sign. Here b is larger at [2][1], which gives -1
    // although b is smaller at [3][0].
    b.m[2][1] = a.m[2][1] + 1.0f;
    b.m[3][0] = a.m[3][0] - 5.0f;  // later elements do not count
    EXPECT_EQ(QoMtxCompare(&a, &b), -1);
    EXPECT_EQ(QoMtxCompare(&b, &a), 1);
    // The distance counts each difference, including row 3: 1 * 1 + 5 * 5 = 26.
    EXPECT_EQ(QoMtxDistSqr(&a, &b), 26.0f);
}

TEST(QoMtxProduct, AffineProductTranslatesThenRotates) {
    QoMtx t;
    const QoVec x1 = {1, 0, 0};
    QoMtxSetTrans(&t, &x1);
    QoMtx r;
    QoMtxSetRotY(&r, 0x4000);
    QoMtx d;
    // The origin first moves to (1, 0, 0), and the quarter turn about y then takes it to (0, 0,
    // -1). With the factors swapped the translation would stay (1, 0, 0).
    QoMtxMul(&d, &t, &r);
    QoVec tr;
    QoMtxGetTrans(&d, &tr);
    ExpectMtxVecNear(tr, 0, 0, -1);
}

TEST(QoMtxProduct, AliasedDestinations) {
    const QoMtx a = SomeAffine();
    QoMtx b;
    QoMtxSetRotZ(&b, 0x0777);
    const QoVec t = {-1, 2, 3};
    QoMtxAddTrans(&b, &t);

    using Product = void (*)(QoMtx*, const QoMtx*, const QoMtx*);
    const Product products[] = {QoMtxMul, QoMtxMul3x3, QoMtxMulD3DX, QoMtxMulFull};
    // The destination may be the left operand, the right one or both. A product that stored
    // elements before it had finished reading its sources would mix new values into later sums, so
    // the results must equal the unaliased ones exactly.
    for (Product mul : products) {
        QoMtx want;
        mul(&want, &a, &b);
        QoMtx x = a;
        mul(&x, &x, &b);
        EXPECT_EQ(QoMtxCompare(&x, &want), 0);
        QoMtx y = b;
        mul(&y, &a, &y);
        EXPECT_EQ(QoMtxCompare(&y, &want), 0);
        QoMtx z = a;
        mul(&z, &z, &z);
        QoMtx zz;
        mul(&zz, &a, &a);
        EXPECT_EQ(QoMtxCompare(&z, &zz), 0);
    }
}

TEST(QoMtxProduct, AffineAndFullProducts) {
    // A projection-like matrix with column 3 in use.
    const QoMtx p = MtxMake({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 1, 0, 0, -4, 0});
    const QoMtx a = SomeAffine();
    QoMtx full;
    QoMtxMulD3DX(&full, &a, &p);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float want = 0.0f;
            for (int k = 0; k < 4; ++k) {
                want += a.m[r][k] * p.m[k][c];
            }
            EXPECT_NEAR(full.m[r][c], want, 1e-5f);
        }
    }
    QoMtx affine;
    // QoMtxMul treats column 3 as 0, 0, 0, 1 whatever the operands hold. The full product has 6 *
    // 1 + 1 * 0 = 6 at [3][3], but here 1 is written.
    QoMtxMul(&affine, &a, &p);
    EXPECT_EQ(affine.m[2][3], 0.0f);  // column 3 forced
    EXPECT_EQ(affine.m[3][3], 1.0f);
    // Both products agree in this element: 6 * 3 + 1 * -4 = 14, because a has 1 in its corner.
    EXPECT_NEAR(affine.m[3][2], full.m[3][2] - 0.0f, 1e-5f);

    // The fill of 9 shows which rows a partial product leaves untouched.
    QoMtx part = MtxMake({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    QoMtxMulRows2(&part, &a, &p);
    EXPECT_NEAR(part.m[1][2], full.m[1][2], 1e-5f);
    EXPECT_EQ(part.m[2][0], 9.0f);
    QoMtxMulRows3(&part, &a, &p);
    EXPECT_NEAR(part.m[2][3], full.m[2][3], 1e-5f);
    EXPECT_EQ(part.m[3][0], 9.0f);

    QoMtx m3;
    QoMtxMul3x3(&m3, &a, &a);
    EXPECT_EQ(m3.m[3][0], 0.0f);
    EXPECT_EQ(m3.m[3][3], 1.0f);
}

TEST(QoMtxProduct, Transposes) {
    // The sixteen values all differ, so any misplaced element is noticed.
    const QoMtx a = MtxMake({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    QoMtx t = a;
    QoMtxTranspose(&t, &t);
    ExpectNear(t, MtxMake({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}), 0.0f);
    QoMtxTranspose3x3(&t, &a);
    ExpectNear(t, MtxMake({1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 0, 0, 0, 1}), 0.0f);
    QoMtx keep = MtxMake({0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0});
    // Column 3 of rows 0 to 2 keeps the destination's 5s, while the whole of row 3 comes from the
    // source. In place, as below, both belong to the same matrix, so only the 3x3 part changes.
    QoMtxTranspose3x3Keep(&keep, &a);
    ExpectNear(keep, MtxMake({1, 5, 9, 5, 2, 6, 10, 5, 3, 7, 11, 5, 13, 14, 15, 16}), 0.0f);
    QoMtx self = a;
    QoMtxTranspose3x3Keep(&self, &self);
    ExpectNear(self, MtxMake({1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12, 13, 14, 15, 16}), 0.0f);
}

TEST(QoMtxInverse, RigidAffineAndCofactorInverses) {
    const int angles[3] = {0x0400, 0x7000, -0x3000};
    QoMtx rigid;
    QoMtxSetRotXYZ(&rigid, angles);
    const QoVec t = {3, -2, 7};
    QoMtxAddTrans(&rigid, &t);

    QoMtx inv;
    QoMtx prod;
    // The input has no scale, as an inverse for rotation plus translation requires; the scaled
    // matrix below goes through QoMtxInvAffine instead.
    QoMtxInvRotTrans(&inv, &rigid);
    QoMtxMul(&prod, &rigid, &inv);
    ExpectNear(prod, Identity(), 5e-6f);

    const QoMtx a = SomeAffine();
    QoMtxInvAffine(&inv, &a);
    QoMtxMul(&prod, &a, &inv);
    ExpectNear(prod, Identity(), 5e-6f);
    QoMtx self = a;
    QoMtxInvAffine(&self, &self);
    EXPECT_EQ(QoMtxCompare(&self, &inv), 0);

    QoMtxInv3x3(&inv, &a);
    // The 3x3 product drops the translation of a, which QoMtxInv3x3 does not invert.
    QoMtxMul3x3(&prod, &a, &inv);
    ExpectNear(prod, Identity(), 5e-6f);
    EXPECT_EQ(inv.m[3][0], 0.0f);
    QoMtx it;
    QoMtxInvTranspose3x3(&it, &a);
    QoMtx back;
    QoMtxTranspose3x3(&back, &it);
    // Zero tolerance: transposing the inverse transpose must give exactly what QoMtxInv3x3 gives.
    ExpectNear(back, inv, 0.0f);
}

TEST(QoMtxInverse, ZeroDeterminantGivesZero) {
    QoMtx zero;
    QoMtxSetZero(&zero);
    // The destination starts with non-zero elements, so the expected zeros must really be written.
    // QoMtxInv differs: on a singular matrix it leaves its destination as it was.
    QoMtx inv = SomeAffine();
    QoMtxInv3x3(&inv, &zero);
    ExpectNear(inv, MtxMake({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 0.0f);
    inv = SomeAffine();
    QoMtxInvTranspose3x3(&inv, &zero);
    EXPECT_EQ(inv.m[1][1], 0.0f);
    EXPECT_EQ(inv.m[3][3], 1.0f);
}

TEST(QoMtxInverse, GeneralInverse) {
    QoMtx m = SomeAffine();
    // With column 3 in use, QoMtxMul would discard part of the matrix, so the checks below
    // multiply with QoMtxMulD3DX. Both orders are tried because an inverse must work from either
    // side.
    m.m[0][3] = 0.25f;  // a full 4x4 matrix
    m.m[2][3] = -0.5f;
    QoMtx inv;
    QoMtxInv(&inv, &m);
    QoMtx prod;
    QoMtxMulD3DX(&prod, &inv, &m);
    ExpectNear(prod, Identity(), 1e-5f);
    QoMtxMulD3DX(&prod, &m, &inv);
    ExpectNear(prod, Identity(), 1e-5f);

    QoMtx self = m;
    QoMtxInv(&self, &self);
    EXPECT_EQ(QoMtxCompare(&self, &inv), 0);

    // A permutation needs row exchanges; its inverse is its transpose.
    const QoMtx perm = MtxMake({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    QoMtxInv(&inv, &perm);
    QoMtx tp;
    QoMtxTranspose(&tp, &perm);
    ExpectNear(inv, tp, 0.0f);
}

TEST(QoMtxInverse, SingularLeavesDestinationAlone) {
    QoMtx m = SomeAffine();
    m.m[1][0] = m.m[1][1] = m.m[1][2] = m.m[1][3] = 0.0f;  // a zero row
    const QoMtx before = MtxMake({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    // The destination holds a recognisable value that must survive each failed inversion. The
    // function signals nothing else here, so a caller that needs to know must compare or prepare
    // its destination beforehand.
    QoMtx dst = before;
    QoMtxInv(&dst, &m);
    EXPECT_EQ(QoMtxCompare(&dst, &before), 0);

    // Two equal rows: found singular once elimination reaches them.
    QoMtx twin = SomeAffine();
    for (int c = 0; c < 4; ++c) {
        twin.m[2][c] = twin.m[0][c];
    }
    QoMtxInv(&dst, &twin);
    EXPECT_EQ(QoMtxCompare(&dst, &before), 0);

    QoMtx nan = SomeAffine();
    // NaN compares unequal to zero, so a pivot test that looked only for zero would let it
    // through.
    nan.m[0][0] = std::nanf("");
    QoMtxInv(&dst, &nan);
    EXPECT_EQ(QoMtxCompare(&dst, &before), 0);
}

TEST(QoMtxRotate, PostAndPreRotationsMatchProducts) {
    const QoMtx base = SomeAffine();
    const int a = 0x1357;
    struct Case {
        void (*rotate)(QoMtx*, int);
        void (*rotatef)(QoMtx*, float);
        void (*set)(QoMtx*, int);
        bool pre;
    };
    const Case cases[] = {
        {QoMtxRotateX, QoMtxRotateXf, QoMtxSetRotX, false},
        {QoMtxRotateY, QoMtxRotateYf, QoMtxSetRotY, false},
        {QoMtxRotateZ, QoMtxRotateZf, QoMtxSetRotZ, false},
        {QoMtxPreRotateX, QoMtxPreRotateXf, QoMtxSetRotX, true},
        {QoMtxPreRotateY, QoMtxPreRotateYf, QoMtxSetRotY, true},
        {QoMtxPreRotateZ, QoMtxPreRotateZf, QoMtxSetRotZ, true},
    };
    for (const Case& c : cases) {
        QoMtx r;
        c.set(&r, a);
        QoMtx want;
        // A pre-rotation is the left factor and turns the axes while the translation stays. A
        // post-rotation is the right factor and turns the translation too. Since base is affine,
        // either product function would do for both.
        if (c.pre) {
            QoMtxMul(&want, &r, &base);
        } else {
            QoMtxMulD3DX(&want, &base, &r);
        }
        QoMtx m = base;
        c.rotate(&m, a);
        ExpectNear(m, want, 1e-5f);
        QoMtx f = base;
        c.rotatef(&f, static_cast<float>(a) * kQoAngToRad);
        ExpectNear(f, m, 5e-5f);
    }

    QoMtx m = base;
    // Half a turn about y is the diagonal -1, 1, -1, so as left factor it only negates rows 0 and
    // 2.
    QoMtxPreRotateY180(&m);
    QoMtx r;
    QoMtxSetRotY(&r, 0x8000);
    QoMtx want;
    QoMtxMul(&want, &r, &base);
    ExpectNear(m, want, 1e-6f);
}
