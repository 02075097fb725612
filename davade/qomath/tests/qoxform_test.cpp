/*
 * Checks transforms of vectors by matrices, rotations, the axis-setting calls and the reading of
 * Euler angles. Vectors are rows multiplied from the left, so a matrix keeps its axes in rows 0 to
 * 2 and its translation in row 3. Expected values come from formulas written out in the test, from
 * a second route to the same result, or from properties such as row length and right angles.
 * Helpers build an identity, a rigid and a general matrix for the tests to work on.
 */
#include "davade/qomath/qoxform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"

namespace {

// A tolerance of 0 asks for equality, still taking -0 for 0. A NaN fails at any tolerance.
void ExpectVec(const QoVec& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Drops column 3: rows 0 to 2 give the axes, row 3 the position.
QoVec Row(const QoMtx& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

QoMtx XformIdentity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

// A rotation plus translation.
QoMtx RigidMtx() {
    // None of the angles is a multiple of the quarter turn 0x4000, so no row lines up with a
    // coordinate axis and hides a swapped term.
    const int angles[3] = {0x1234, -0x2345, 0x3456};
    QoMtx m;
    QoMtxSetRotXYZ(&m, angles);
    const QoVec t = {4.0f, -5.0f, 6.0f};
    // Added to a pure rotation, so row 3 becomes t and the rows above stay of unit length.
    QoMtxAddTrans(&m, &t);
    return m;
}

// Sixteen different values, column 3 included.
QoMtx GeneralMtx() {
    QoMtx m;
    for (int i = 0; i < 16; ++i) {
        // Multiples of 0.25, which floats hold exactly; entry [1][1], i = 5, is 1 - 2.5 + 1.25 =
        // -0.25. None is zero, so the divisions by the diagonal are defined.
        m.m[i / 4][i % 4] = static_cast<float>(i * 3 % 7) - 2.5f + 0.25f * static_cast<float>(i);
    }
    return m;
}

TEST(QoVecMtx, TransformsFollowTheRowFormulas) {
    const QoMtx m = GeneralMtx();
    const auto& r = m.m;
    const QoVec p = {1.5f, -2.0f, 0.75f};
    const float x = p.x;
    const float y = p.y;
    const float z = p.z;
    // The reference formulas: col takes the point with w = 1 and so adds row 3, col3 leaves the
    // translation out. For column 0, col gives -3.75 - 7 + 1.875 + 1.5 = -7.375. Sums this small
    // are exact, so the order of adding does not matter.
    auto col = [&](int c) { return x * r[0][c] + y * r[1][c] + z * r[2][c] + r[3][c]; };
    auto col3 = [&](int c) { return x * r[0][c] + y * r[1][c] + z * r[2][c]; };

    QoVec out;
    QoVecMtxTransform(&out, &p, &m);
    EXPECT_EQ(out.x, col(0));
    EXPECT_EQ(out.y, col(1));
    EXPECT_EQ(out.z, col(2));
    QoVec mul;
    QoVecMtxMul(&mul, &p, &m);
    // Compares bytes, which is stricter than ==: it tells -0 from 0.
    EXPECT_EQ(0, std::memcmp(&mul, &out, sizeof(out)));

    QoVecMtxRotate(&out, &p, &m);
    ExpectVec(out, col3(0), col3(1), col3(2), 0.0f);

    // The divisor is the rotated w, without [3][3]: 0.375 + 1.5 + 3.9375 = 5.8125.
    QoVecMtxRotateProj(&out, &p, &m);
    ExpectVec(out, col3(0) / col3(3), col3(1) / col3(3), col3(2) / col3(3), 0.0f);

    QoVec4 h;
    QoVecMtxTransform4(&h, &p, &m);
    EXPECT_EQ(h.x, col(0));
    EXPECT_EQ(h.w, col(3));
    QoVec4 h2;
    QoVecMtxMul4(&h2, &p, &m);
    EXPECT_EQ(0, std::memcmp(&h, &h2, sizeof(h)));

    // Dots with the rows, not the columns: this is the transposed product. It gives four results,
    // one for row 3 too, and reads nothing from column 3.
    QoVecMtxDotRows(&h, &p, &m);
    for (int i = 0; i < 4; ++i) {
        // Indexing from x relies on x, y, z and w lying one after the other.
        EXPECT_EQ((&h.x)[i], x * r[i][0] + y * r[i][1] + z * r[i][2]) << i;
    }

    const QoVec4 q = {1.0f, 2.0f, -3.0f, 0.5f};
    QoVec4MtxTransform(&h, &q, &m);
    // Here row 3 is weighted by the vector's own w, 0.5, instead of 1.
    EXPECT_EQ(h.w, q.x * r[0][3] + q.y * r[1][3] + q.z * r[2][3] + q.w * r[3][3]);
    QoVec4MtxMul(&h2, &q, &m);
    EXPECT_EQ(0, std::memcmp(&h, &h2, sizeof(h)));
    QoVec4MtxRotate(&h, &q, &m);
    EXPECT_EQ(h.x, q.x * r[0][0] + q.y * r[1][0] + q.z * r[2][0]);
    // The rotation leaves out row 3 and passes the vector's w through.
    EXPECT_EQ(h.w, 0.5f);

    // A change of handedness on both sides.
    QoVecMtxTransformFlipZ(&out, &p, &m);
    const QoVec flipped = {x, y, -z};
    QoVec ref;
    QoVecMtxTransform(&ref, &flipped, &m);
    ExpectVec(out, ref.x, ref.y, -ref.z, 0.0f);

    QoVecAddTrans(&out, &p, &m);
    ExpectVec(out, x + r[3][0], y + r[3][1], z + r[3][2], 0.0f);
    QoVecSubTrans(&out, &p, &m);
    ExpectVec(out, x - r[3][0], y - r[3][1], z - r[3][2], 0.0f);
    // Takes the three diagonal entries and ignores the rest of the matrix.
    QoVecMtxScaleDiag(&out, &p, &m);
    ExpectVec(out, x * r[0][0], y * r[1][1], z * r[2][2], 0.0f);
    QoVecMtxDivDiag(&out, &p, &m);
    ExpectVec(out, x / r[0][0], y / r[1][1], z / r[2][2], 0.0f);
}

TEST(QoVecMtx, TransformInPlaceReadsBeforeWriting) {
    const QoMtx m = GeneralMtx();
    QoVec p = {1.0f, 2.0f, 3.0f};
    QoVec expected;
    QoVecMtxTransform(&expected, &p, &m);
    // Source and destination are the same: a store of x before y and z are computed would feed the
    // new x into them.
    QoVecMtxTransform(&p, &p, &m);
    EXPECT_EQ(0, std::memcmp(&p, &expected, sizeof(p)));
}

TEST(QoVecMtx, ProjectionDividesByWAndGivesZeroForZeroW) {
    QoMtx m = XformIdentity();
    m.m[2][3] = 1.0f;  // w = z
    // Without this w would be z + 1. Now z = 8 gives w = 8, a returned 1 / w of 0.125 and a point
    // of 2 / 8, 4 / 8, 8 / 8.
    m.m[3][3] = 0.0f;
    const QoVec p = {2.0f, 4.0f, 8.0f};
    QoVec out;
    EXPECT_EQ(QoVecMtxTransformProj(&out, &p, &m), 0.125f);
    ExpectVec(out, 0.25f, 0.5f, 1.0f, 0.0f);

    // z = 0 makes w zero: the call must write zeros and return 0 instead of dividing.
    const QoVec onPlane = {3.0f, 5.0f, 0.0f};
    out = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(QoVecMtxTransformProj(&out, &onPlane, &m), 0.0f);
    ExpectVec(out, 0.0f, 0.0f, 0.0f, 0.0f);
}

// A there-and-back trip through a matrix of rotation and translation; both rotations round, hence
// the tolerance.
TEST(QoVecMtx, InversesUndoTheForwardTransforms) {
    const QoMtx m = RigidMtx();
    const QoVec p = {3.0f, -7.0f, 11.0f};
    QoVec t;
    QoVec back;
    QoVecMtxTransform(&t, &p, &m);
    QoVecInvMtxTransform(&back, &t, &m);
    ExpectVec(back, p.x, p.y, p.z, 1e-5f);
    // This pair leaves the translation out in both directions.
    QoVecMtxRotate(&t, &p, &m);
    QoVecMtxRotateInv(&back, &t, &m);
    ExpectVec(back, p.x, p.y, p.z, 1e-5f);
}

TEST(QoVecMtx, ColumnsTakeOneComponentAndIgnoreTheOthers) {
    const QoMtx m = GeneralMtx();
    const QoVec unused = {99.0f, 99.0f, 99.0f};
    QoVec v = {2.0f, 5.0f, 7.0f};
    // The component is read from the destination itself, while the second argument has no effect,
    // as its 99s show. The call overwrites v, so v is set again before each one. With x = 2 the
    // result is {-5, 7, 5}.
    QoVecMtxColumnX(&v, &unused, &m);
    ExpectVec(v, 2.0f * m.m[0][0], 2.0f * m.m[1][0], 2.0f * m.m[2][0], 0.0f);
    v = {2.0f, 5.0f, 7.0f};
    QoVecMtxColumnY(&v, &unused, &m);
    ExpectVec(v, 5.0f * m.m[0][1], 5.0f * m.m[1][1], 5.0f * m.m[2][1], 0.0f);
    v = {2.0f, 5.0f, 7.0f};
    QoVecMtxColumnZ(&v, &unused, &m);
    ExpectVec(v, 7.0f * m.m[0][2], 7.0f * m.m[1][2], 7.0f * m.m[2][2], 0.0f);
}

TEST(QoVecRotate, AgreesWithTheRotationMatrices) {
    using AngleRotate = void (*)(QoVec*, const QoVec*, int);
    using RadRotate = void (*)(QoVec*, const QoVec*, float);
    using AngleSet = void (*)(QoMtx*, int);
    using RadSet = void (*)(QoMtx*, float);
    // One axis with its four functions: rotate a vector or set a matrix, each by integer angle and
    // by radians.
    struct Axis {
        AngleRotate rotate;
        RadRotate rotatef;
        AngleSet set;
        RadSet setf;
    };
    const Axis axes[] = {{QoVecRotateX, QoVecRotateXf, QoMtxSetRotX, QoMtxSetRotXf},
                         {QoVecRotateY, QoVecRotateYf, QoMtxSetRotY, QoMtxSetRotYf},
                         {QoVecRotateZ, QoVecRotateZf, QoMtxSetRotZ, QoMtxSetRotZf}};
    const QoVec v = {0.5f, -1.25f, 2.0f};
    for (const Axis& axis : axes) {
        // No turn, a small one, a quarter, one beyond the half turn 0x8000, and a negative one.
        for (int a : {0, 0x1000, 0x4000, 0x9876, -0x2222}) {
            QoMtx m;
            QoVec expected;
            QoVec got;
            axis.set(&m, a);
            QoVecMtxRotate(&expected, &v, &m);
            axis.rotate(&got, &v, a);
            ExpectVec(got, expected.x, expected.y, expected.z, 1e-6f);
            // The same angle in radians, so both forms are held to the same rotation.
            const float r = static_cast<float>(a) * kQoAngToRad;
            axis.setf(&m, r);
            QoVecMtxRotate(&expected, &v, &m);
            axis.rotatef(&got, &v, r);
            ExpectVec(got, expected.x, expected.y, expected.z, 1e-6f);
        }
    }
}

TEST(QoVecRotate, QuarterTurnAboutYAndTheAngleVectors) {
    const QoVec z = {0.0f, 0.0f, 1.0f};
    QoVec out;
    // A quarter turn about y takes +z to +x. The integer angle must give it exactly; the radian
    // forms below get a small tolerance.
    QoVecRotateY(&out, &z, 0x4000);
    ExpectVec(out, 1.0f, 0.0f, 0.0f, 0.0f);
    QoMtx m;
    QoMtxSetRotY(&m, 0x4000);
    QoVecMtxTransform(&out, &z, &m);
    ExpectVec(out, 1.0f, 0.0f, 0.0f, 0.0f);

    QoVecFromAngleY(&out, 2.0f, 0x4000);
    ExpectVec(out, 2.0f, 0.0f, 0.0f, 0.0f);
    // The side vector is (cos, 0, -sin) times the length, at right angles to the (sin, 0, cos) of
    // QoVecFromAngleY.
    QoVecSideFromAngleY(&out, 2.0f, 0x4000);
    ExpectVec(out, 0.0f, 0.0f, -2.0f, 0.0f);
    QoVecFromAngleYf(&out, 2.0f, kQoHalfPi);
    ExpectVec(out, 2.0f, 0.0f, 0.0f, 2e-5f);
    QoVecSideFromAngleYf(&out, 2.0f, kQoHalfPi);
    ExpectVec(out, 0.0f, 0.0f, -2.0f, 2e-5f);

    float x;
    float y;
    // x cos - y sin = -2 and x sin + y cos = 1.
    QoRotate2D(0x4000, 1.0f, 2.0f, &x, &y);
    EXPECT_EQ(x, -2.0f);
    EXPECT_EQ(y, 1.0f);
    QoRotate2Df(kQoPi, 1.0f, 2.0f, &x, &y);
    EXPECT_NEAR(x, -1.0f, 2e-5f);
    EXPECT_NEAR(y, -2.0f, 2e-5f);
}

TEST(QoMtxAxes, XAndYRebuildsOnTheIdentity) {
    QoMtx m = XformIdentity();
    m.m[3][0] = 7.0f;
    const QoVec dz = {0.0f, 0.0f, 1.0f};
    // The old y row helps to rebuild the others: z cross y gives -x for row 2, and row 2 cross row
    // 0 gives y back for row 1.
    QoMtxSetXAxisOrtho(&m, &dz);
    ExpectVec(Row(m, 0), 0.0f, 0.0f, 1.0f, 0.0f);
    ExpectVec(Row(m, 2), -1.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(Row(m, 1), 0.0f, 1.0f, 0.0f, 0.0f);
    // The translation must survive the rebuild.
    EXPECT_EQ(m.m[3][0], 7.0f);

    m = XformIdentity();
    const QoVec dx = {1.0f, 0.0f, 0.0f};
    // Here the old z row is the helper: x cross z gives -y for row 0.
    QoMtxSetYAxisOrtho(&m, &dx);
    ExpectVec(Row(m, 1), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(Row(m, 0), 0.0f, -1.0f, 0.0f, 0.0f);
    ExpectVec(Row(m, 2), 0.0f, 0.0f, 1.0f, 0.0f);

    // A direction along the old axis has no cross product: zero, not NaN.
    m = XformIdentity();
    const QoVec dy = {0.0f, 1.0f, 0.0f};
    QoMtxSetXAxisOrtho(&m, &dy);
    ExpectVec(Row(m, 2), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(Row(m, 1), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(QoMtxAxes, SetZAxisTakesTheCloseBranchOnTheIdentity) {
    QoMtx m = XformIdentity();
    const QoVec up = {0.0f, 1.0f, 0.0f};
    // A quarter turn about x: row 0 stays, and y cross x gives -z for row 1.
    QoMtxSetZAxis(&m, &up);
    ExpectVec(Row(m, 2), 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectVec(Row(m, 1), 0.0f, 0.0f, -1.0f, 0.0f);
    ExpectVec(Row(m, 0), 1.0f, 0.0f, 0.0f, 0.0f);
}

TEST(QoMtxAxes, SetZAxisKeepsTheRowLengthsOnBothBranches) {
    // None has unit length, the first being 5 long, so the call has to normalise the direction
    // itself.
    const QoVec dirs[] = {{3.0f, 0.0f, 4.0f}, {0.1f, 5.0f, 0.2f}, {-1.0f, -1.0f, 0.5f}};
    for (const QoVec& dir : dirs) {
        QoMtx m = RigidMtx();
        const QoVec scale = {2.0f, 3.0f, 0.5f};
        // Gives rows 0 to 2 the lengths 2, 3 and 0.5, which the new axes must keep.
        QoMtxPreScale(&m, &scale);
        const QoVec trans = Row(m, 3);
        QoMtxSetZAxis(&m, &dir);
        QoVec x = Row(m, 0);
        QoVec y = Row(m, 1);
        QoVec z = Row(m, 2);
        EXPECT_NEAR(QoVecMag(&x), 2.0f, 1e-5f);
        EXPECT_NEAR(QoVecMag(&y), 3.0f, 1e-5f);
        EXPECT_NEAR(QoVecMag(&z), 0.5f, 1e-6f);
        EXPECT_NEAR(QoVecDot(&x, &y), 0.0f, 1e-5f);
        EXPECT_NEAR(QoVecDot(&y, &z), 0.0f, 1e-5f);
        EXPECT_NEAR(QoVecDot(&x, &z), 0.0f, 1e-5f);
        QoVec unitDir;
        QoVecNorm(&unitDir, &dir);
        // Normalised once its length has been checked, since only the direction is compared here.
        QoVecNorm(&z, &z);
        ExpectVec(z, unitDir.x, unitDir.y, unitDir.z, 1e-6f);
        // Still left-handed: x cross y along z.
        QoVec c;
        QoVecCross(&c, &x, &y);
        EXPECT_GT(QoVecDot(&c, &z), 0.0f);
        ExpectVec(Row(m, 3), trans.x, trans.y, trans.z, 0.0f);
    }
}

// The direction to the own position has no length. The axes become zero, not NaN, so the matrix
// holds no orientation afterwards; the position stays.
TEST(QoMtxAxes, LookingAtTheOwnPositionZeroesTheAxes) {
    QoMtx m = RigidMtx();
    const QoVec t = Row(m, 3);
    QoMtxLookAtPoint(&m, &t);
    for (int r = 0; r < 3; ++r) {
        ExpectVec(Row(m, r), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    ExpectVec(Row(m, 3), t.x, t.y, t.z, 0.0f);
}

TEST(QoMtxAxes, PointAtAndAwayAimTheirAxis) {
    const QoVec target = {10.0f, -3.0f, 2.0f};
    // The call, the row it aims, and 1 for towards the target or -1 for away from it.
    struct Case {
        void (*point)(QoMtx*, const QoVec*);
        int row;
        float sign;
    };
    const Case cases[] = {{QoMtxLookAtPoint, 2, 1.0f}, {QoMtxPointXAt, 0, 1.0f},
                          {QoMtxPointYAt, 1, 1.0f},    {QoMtxPointXAway, 0, -1.0f},
                          {QoMtxPointYAway, 1, -1.0f}, {QoMtxPointZAway, 2, -1.0f}};
    for (const Case& c : cases) {
        QoMtx m = RigidMtx();
        const QoVec pos = Row(m, 3);
        QoVec d;
        QoVecSub(&d, &target, &pos);
        QoVecNorm(&d, &d);
        QoVecScale(&d, &d, c.sign);
        c.point(&m, &target);
        QoVec axis = Row(m, c.row);
        // Removes the row's length, as only the aim is compared.
        QoVecNorm(&axis, &axis);
        ExpectVec(axis, d.x, d.y, d.z, 1e-5f);
    }
}

TEST(QoMtxAxes, OrthonormaliseSquaresTheAxesOnRowZero) {
    QoMtx m = XformIdentity();
    m.m[0][0] = 2.0f;
    m.m[0][1] = 0.5f;
    m.m[1][0] = 0.3f;
    m.m[1][1] = 3.0f;
    m.m[1][2] = 0.2f;
    m.m[2][2] = 9.0f;
    // Taken before the call, which overwrites row 1.
    QoVec u = Row(m, 1);
    QoVecNorm(&u, &u);
    QoMtxOrthonormalise(&m);
    QoVec x = Row(m, 0);
    QoVec y = Row(m, 1);
    QoVec z = Row(m, 2);
    EXPECT_NEAR(QoVecMag(&x), 1.0f, 1e-6f);
    // Row 0 keeps its direction: 0.5 / 2 = 0.25.
    EXPECT_NEAR(x.y / x.x, 0.25f, 1e-6f);
    EXPECT_NEAR(QoVecDot(&x, &y), 0.0f, 1e-6f);
    EXPECT_NEAR(QoVecDot(&x, &z), 0.0f, 1e-6f);
    EXPECT_NEAR(QoVecDot(&y, &z), 0.0f, 1e-6f);
    // Rows 1 and 2 are not rescaled: they keep the length of row 0 x unit(row 1),
    // the sine between the old rows 0 and 1.
    QoVec c;
    QoVecCross(&c, &x, &u);
    // The old rows 0 and 1 meet at a cosine of about 0.34, so the length expected here is about
    // 0.94, not 1.
    EXPECT_NEAR(QoVecMag(&z), QoVecMag(&c), 1e-6f);
    EXPECT_NEAR(QoVecMag(&y), QoVecMag(&c), 1e-6f);
    EXPECT_GT(z.z, 0.9f);
}

// Every middle angle stays inside a quarter turn either way. Beyond that another triple describes
// the same rotation, and the read-back need not return the one set.
TEST(QoMtxEuler, ReadsBackTheSetUpAngles) {
    const int cases[][3] = {{0x1000, 0x0800, -0x0C00},
                            {0, 0, 0},
                            {-0x3000, 0x2000, 0x7000},
                            {0x4321, -0x1234, 0x0ABC},
                            {0x7F00, 0x3800, -0x7F00}};
    for (const auto& a : cases) {
        QoMtx m;
        QoMtxSetRotXYZ(&m, a);
        int x;
        int y;
        int z;
        QoMtxToEulerXYZ(&m, &x, &y, &z);
        // QoAngleDiff compares across the wrap, where 0x7F00 and -0x7F00 are close neighbours. One
        // unit is allowed for rounding.
        EXPECT_LE(std::abs(QoAngleDiff(x, a[0])), 1) << a[0];
        EXPECT_LE(std::abs(QoAngleDiff(y, a[1])), 1) << a[1];
        EXPECT_LE(std::abs(QoAngleDiff(z, a[2])), 1) << a[2];
    }
}

TEST(QoMtxEuler, RadianTwinReadsBackTheRadianSetUp) {
    // The middle angles lie within half pi and the others within pi, so they can be compared
    // directly, without wrapping.
    const QoVec cases[] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 1.2f, 0.4f}, {3.0f, 0.05f, -3.0f}};
    for (const QoVec& a : cases) {
        QoMtx m;
        QoMtxSetRotXYZf(&m, &a);
        float x;
        float y;
        float z;
        QoMtxToEulerXYZf(&m, &x, &y, &z);
        EXPECT_NEAR(x, a.x, 1e-4f);
        EXPECT_NEAR(y, a.y, 1e-4f);
        EXPECT_NEAR(z, a.z, 1e-4f);
    }
}

}  // namespace
