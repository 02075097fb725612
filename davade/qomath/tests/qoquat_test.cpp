/*
 * Checks quaternion arithmetic, conversion to and from matrices and Euler angles, and the
 * interpolation functions from plain blend to four-key spline. Quaternions are stored x, y, z, w,
 * and q and -q stand for the same turn, so much of the code under test is about choosing a sign
 * before blending. Matrices serve as the independent reference for products and Euler angles, and
 * the exact slerp as the reference for the fast one. Integer angles count 65536 units to a full
 * turn.
 */
#include "davade/qomath/qoquat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"

namespace {

// The comparison is by component, so q and -q fail against each other although they are the same
// rotation; callers settle the sign first.
void ExpectQuat(const QoQuat& q, float x, float y, float z, float w, float tol = 1e-6f) {
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

void ExpectQuat(const QoQuat& q, const QoQuat& e, float tol = 1e-6f) {
    ExpectQuat(q, e.x, e.y, e.z, e.w, tol);
}

void ExpectQuatMtxNear(const QoMtx& a, const QoMtx& b, float tol) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << ", " << c;
        }
    }
}

// The turn by `angle` radians about a unit axis.
QoQuat AxisAngle(float ax, float ay, float az, float angle) {
    // The axis must be unit length for the result to be unit. A half turn about y gives (0, 1, 0,
    // 0).
    const float s = std::sin(angle * 0.5f);
    return {ax * s, ay * s, az * s, std::cos(angle * 0.5f)};
}

// A factor of -1 keeps the rotation and only changes its sign; other factors change the length.
QoQuat Scaled(const QoQuat& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

constexpr QoQuat kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kPi = 3.14159265f;

TEST(QoQuatBasics, ArithmeticNormaliseInverseAndAlign) {
    const QoQuat a = {1.0f, 2.0f, 3.0f, 4.0f};
    const QoQuat b = {-0.5f, 0.25f, 2.0f, -1.0f};
    QoQuat q;
    QoQuatAdd(&q, &a, &b);
    ExpectQuat(q, 0.5f, 2.25f, 5.0f, 3.0f, 0.0f);
    QoQuatSub(&q, &a, &b);
    ExpectQuat(q, 1.5f, 1.75f, 1.0f, 5.0f, 0.0f);
    QoQuatNeg(&q, &a);
    ExpectQuat(q, -1.0f, -2.0f, -3.0f, -4.0f, 0.0f);
    EXPECT_EQ(QoQuatDot(&a, &b), -0.5f + 0.5f + 6.0f - 4.0f);
    EXPECT_EQ(QoQuatMagSqr(&a), 30.0f);
    // The two weights are independent and need not add up to 1: y is 2 * 2 + 0.25 * 4 = 5.
    QoQuatBlend(&q, &a, &b, 2.0f, 4.0f);
    ExpectQuat(q, 0.0f, 5.0f, 14.0f, 4.0f, 0.0f);

    // q * q^-1 is the identity, also for a quaternion that is not unit.
    QoQuat inv;
    QoQuatInverse(&inv, &a);
    // The inverse must divide by the squared length, 30 here; the conjugate alone would leave w =
    // 30.
    QoQuatMul(&q, &a, &inv);
    ExpectQuat(q, kIdentity);

    QoQuatNormalise(&q, &a);
    EXPECT_NEAR(QoQuatMagSqr(&q), 1.0f, 1e-6f);
    EXPECT_NEAR(q.y / q.x, 2.0f, 1e-6f);
    const QoQuat zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // A zero quaternion stays zero instead of becoming NaN through a division by its length.
    QoQuatNormalise(&q, &zero);
    ExpectQuat(q, zero, 0.0f);

    QoQuat c = b;
    QoQuatAlign(&a, &c);  // a . b = 2: kept
    ExpectQuat(c, b, 0.0f);
    const QoQuat far = {-1.0f, 0.0f, 0.0f, -1.0f};
    c = far;
    // The first argument is the reference and the second is changed in place: a . far = -1 - 4 =
    // -5 is negative, so c is negated.
    QoQuatAlign(&a, &c);
    ExpectQuat(c, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
}

TEST(QoQuatBasics, LinearBlendsStartAtTheirFirstArgument) {
    const QoQuat a = {1.0f, 0.0f, 0.0f, 0.0f};
    const QoQuat b = {0.0f, 1.0f, 0.0f, -1.0f};
    QoQuat q;
    QoQuatLerp(&q, &a, &b, 0.0f);
    ExpectQuat(q, a, 0.0f);
    // The result is not brought back to unit length.
    QoQuatLerp(&q, &a, &b, 0.25f);
    ExpectQuat(q, 0.75f, 0.25f, 0.0f, -0.25f, 0.0f);

    // a . b = 0: no flip. With a . b < 0 the blend runs from -a.
    QoQuatLerpShortest(&q, &a, &b, 0.25f);
    ExpectQuat(q, 0.75f, 0.25f, 0.0f, -0.25f, 0.0f);
    const QoQuat opposed = {-1.0f, 1.0f, 0.0f, 0.0f};
    // a . opposed = -1, so it is the first key that is negated. The blend therefore ends on the
    // second key exactly as given but starts at -a, unlike the slerp, which flips its second key.
    QoQuatLerpShortest(&q, &a, &opposed, 0.0f);
    ExpectQuat(q, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    QoQuatLerpShortest(&q, &a, &opposed, 0.5f);
    ExpectQuat(q, -1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    QoQuatLerpShortest(&q, &a, &opposed, 1.0f);
    ExpectQuat(q, opposed, 0.0f);
}

TEST(QoQuatMatrix, ToMtxOfTheIdentityAndAQuarterTurn) {
    QoMtx m;
    QoMtx e;
    QoQuatToMtx(&kIdentity, &m);
    QoMtxSetIdentity(&e);
    ExpectQuatMtxNear(m, e, 0.0f);

    const QoQuat q = {0.0f, std::sin(kPi / 4), 0.0f, std::cos(kPi / 4)};
    QoQuatToMtx(&q, &m);
    QoMtxSetRotY(&e, 0x4000);
    ExpectQuatMtxNear(m, e, 1e-6f);

    // A quaternion of length 2 scales by 4.
    const QoQuat big = Scaled(q, 2.0f);
    QoQuatToMtx(&big, &m);
    EXPECT_NEAR(m.m[0][2], -4.0f, 1e-5f);
    // The diagonal is built from squares, here y * y + w * w = 2 + 2 = 4. A form starting from 1
    // would give 1 here, so only unit quaternions yield pure rotations.
    EXPECT_NEAR(m.m[1][1], 4.0f, 1e-5f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(QoQuatMatrix, MtxToQuatTakesEachBranch) {
    QoMtx m;
    QoQuat q;
    QoMtxSetIdentity(&m);
    QoMtxToQuat(&m, &q);
    ExpectQuat(q, kIdentity, 0.0f);

    // Trace -1, largest diagonal element in row 1.
    QoMtxSetRotY(&m, 0x8000);
    // At a half turn w is 0, so the other components cannot be found by dividing by w; the largest
    // diagonal element picks the one to divide by instead.
    QoMtxToQuat(&m, &q);
    ExpectQuat(q, 0.0f, 1.0f, 0.0f, 0.0f, 1e-6f);

    const QoMtx zero = {};
    // An all-zero matrix is no rotation; it must give zeros rather than NaN.
    QoMtxToQuat(&zero, &q);
    ExpectQuat(q, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    // Round trips through every branch: a small turn (positive trace) and
    // near half turns about each axis (largest element 0, 1, 2).
    const QoQuat turns[] = {AxisAngle(0.6f, 0.0f, 0.8f, 0.7f), AxisAngle(1.0f, 0.0f, 0.0f, 3.0f),
                            AxisAngle(0.0f, 0.8f, 0.6f, 2.9f), AxisAngle(0.0f, 0.6f, -0.8f, 3.1f),
                            AxisAngle(-0.48f, 0.6f, 0.64f, 3.0f)};
    for (const QoQuat& t : turns) {
        QoQuatToMtx(&t, &m);
        QoMtxToQuat(&m, &q);
        // The conversion may return either sign of the same turn, so q is brought to the side of t
        // before comparing.
        const float sign = QoQuatDot(&q, &t) < 0.0f ? -1.0f : 1.0f;
        ExpectQuat(Scaled(q, sign), t, 1e-5f);
    }
}

TEST(QoQuatMatrix, ProductAppliesTheFirstRotationFirst) {
    const QoQuat a = AxisAngle(1.0f, 0.0f, 0.0f, 0.9f);
    const QoQuat b = AxisAngle(0.0f, 0.6f, 0.8f, -1.3f);
    QoQuat ab;
    QoQuatMul(&ab, &a, &b);
    QoMtx ma;
    QoMtx mb;
    QoMtx prod;
    QoMtx fromQuat;
    QoQuatToMtx(&a, &ma);
    QoQuatToMtx(&b, &mb);
    // Row vectors put the first rotation on the left, so the quaternion product a, b has to match
    // the matrix product ma, mb in the same order.
    QoMtxMul3x3(&prod, &ma, &mb);
    QoQuatToMtx(&ab, &fromQuat);
    ExpectQuatMtxNear(fromQuat, prod, 1e-6f);
}

TEST(QoQuatMatrix, EulerAnglesBothWays) {
    // The y angles stay well within a quarter turn (0x4000). Beyond that another set of three
    // angles describes the same rotation, and the values read back could differ from those put in.
    const int cases[][3] = {{0x1000, 0x0800, -0x0C00}, {-0x2345, 0x1234, 0x3456}, {0, 0, 0}};
    for (const auto& a : cases) {
        QoQuat q;
        QoQuatFromEulerXYZ(&q, a[0], a[1], a[2]);
        QoMtx fromQuat;
        QoMtx direct;
        QoQuatToMtx(&q, &fromQuat);
        QoMtxSetRotXYZ(&direct, a);
        // An odd angle loses its last unit in the halving (about 1e-4).
        ExpectQuatMtxNear(fromQuat, direct, 1.5e-4f);

        int x;
        int y;
        int z;
        QoQuatToEulerXYZ(&x, &y, &z, &q);
        // QoAngleDiff compares around the full turn, so a result that differs by 65536 units still
        // matches. Three units are about 0.016 degrees.
        EXPECT_LE(std::abs(QoAngleDiff(x, a[0])), 3);
        EXPECT_LE(std::abs(QoAngleDiff(y, a[1])), 3);
        EXPECT_LE(std::abs(QoAngleDiff(z, a[2])), 3);
    }
    // Odd angles halve toward zero.
    QoQuat odd;
    QoQuat even;
    // -3 / 2 and -2 / 2 are both -1; halving with an arithmetic shift would turn -3 into -2.
    QoQuatFromEulerXYZ(&odd, -3, 0, 0);
    QoQuatFromEulerXYZ(&even, -2, 0, 0);
    ExpectQuat(odd, even, 0.0f);
}

TEST(QoQuatSlerpTest, EndsCoincidentAndOpposedKeys) {
    const QoQuat a = AxisAngle(0.0f, 0.6f, 0.8f, 1.0f);
    const QoQuat b = AxisAngle(1.0f, 0.0f, 0.0f, -0.5f);
    QoQuat q;
    QoQuatSlerp(&q, &a, &b, 0.0f);
    ExpectQuat(q, a, 1e-6f);
    QoQuatSlerp(&q, &a, &b, 1.0f);
    ExpectQuat(q, b, 1e-4f);

    // Equal keys blend linearly (k0 + k1 = 1); -a is flipped onto a first.
    const QoQuat na = Scaled(a, -1.0f);
    // Between equal keys the angle is 0, and weights taken from its sine would be 0 / 0.
    for (const QoQuat* other : {&a, &na}) {
        QoQuatSlerp(&q, &a, other, 0.3f);
        ExpectQuat(q, a, 1e-6f);
    }
}

TEST(QoQuatSlerpTest, HalfWayToAQuarterTurnIsAnEighthTurn) {
    const QoQuat quarter = AxisAngle(0.0f, 1.0f, 0.0f, kPi / 2);
    const QoQuat eighth = AxisAngle(0.0f, 1.0f, 0.0f, kPi / 4);
    QoQuat q;
    // The quaternion holds half angles, so the midpoint of a 90 degree turn is 45 degrees, stored
    // as the sine and cosine of 22.5.
    QoQuatSlerp(&q, &kIdentity, &quarter, 0.5f);
    ExpectQuat(q, eighth, 2e-4f);
    // The shorter arc: the same from the negated key.
    const QoQuat negQuarter = Scaled(quarter, -1.0f);
    QoQuatSlerp(&q, &kIdentity, &negQuarter, 0.5f);
    ExpectQuat(q, eighth, 2e-4f);
}

TEST(QoQuatSlerpTest, NearlyEqualKeysTakeTheLinearWeights) {
    // 1 - d = 5e-7 is under the threshold: exactly a (1 - t) + b t, not
    // renormalised.
    const QoQuat b = {0.001f, 0.0f, 0.0f, 0.9999995f};
    QoQuat q;
    QoQuatSlerp(&q, &kIdentity, &b, 0.25f);
    const QoQuat linear = {0.001f * 0.25f, 0.0f, 0.0f, 1.0f * 0.75f + 0.9999995f * 0.25f};
    // A tolerance of 0 ties this to the order of the operations as well as to the formula.
    ExpectQuat(q, linear, 0.0f);

    // 1 - d = 1e-4 goes through the angle path.
    const QoQuat c = {0.0141414f, 0.0f, 0.0f, 0.9999f};
    QoQuatSlerp(&q, &kIdentity, &c, 0.25f);
    // Differing from the straight blend is what shows that the other path ran.
    EXPECT_NE(q.w, 0.75f + 0.9999f * 0.25f);
}

TEST(QoQuatSlerpTest, FastSlerpPaths) {
    // a . b = 0.9: the normalised linear blend.
    const QoQuat a = kIdentity;
    // x is the square root of 0.19, which makes b unit length.
    const QoQuat b = {std::sqrt(1.0f - 0.81f), 0.0f, 0.0f, 0.9f};
    QoQuat q;
    QoQuatSlerpFast(&q, &a, &b, 0.4f);
    QoQuat expected;
    QoQuatLerp(&expected, &a, &b, 0.4f);
    // The output may be the same object as the input.
    QoQuatNormalise(&expected, &expected);
    ExpectQuat(q, expected, 0.0f);

    // a . b = 0, t = 0.5: (a + b) * 0.7071.
    const QoQuat c = {1.0f, 0.0f, 0.0f, 0.0f};
    // The keys are 90 degrees apart as 4-D vectors, so each weight is sin 45 / sin 90 = 0.7071.
    QoQuatSlerpFast(&q, &a, &c, 0.5f);
    ExpectQuat(q, 0.70710678f, 0.0f, 0.0f, 0.70710678f, 1e-3f);

    // Across the spherical range it stays close to the exact slerp, and the
    // opposed key is flipped as there.
    const QoQuat d = AxisAngle(0.0f, 0.6f, 0.8f, 2.5f);
    const QoQuat nd = Scaled(d, -1.0f);
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        QoQuat exact;
        QoQuatSlerp(&exact, &a, &d, t);
        QoQuatSlerpFast(&q, &a, &d, t);
        ExpectQuat(q, exact, 2e-3f);
        // exact is computed from d and reused for nd, since both are expected to take the same
        // shorter arc.
        QoQuatSlerpFast(&q, &a, &nd, t);
        ExpectQuat(q, exact, 2e-3f);
    }
}

TEST(QoQuatSlerpTest, AlignedFastSlerpMatchesThePlainOne) {
    // QoQuatSlerpFastAligned takes 16-byte aligned quaternions, output included; plain goes only
    // to the unaligned version.
    alignas(16) QoQuat a = AxisAngle(0.0f, 1.0f, 0.0f, 0.3f);
    alignas(16) QoQuat far = AxisAngle(0.6f, 0.8f, 0.0f, 2.0f);
    alignas(16) QoQuat near = AxisAngle(0.0f, 1.0f, 0.0f, 0.5f);
    alignas(16) QoQuat q;
    QoQuat plain;
    for (float t : {0.1f, 0.5f, 0.8f}) {
        QoQuatSlerpFastAligned(&q, &a, &far, t);
        QoQuatSlerpFast(&plain, &a, &far, t);
        ExpectQuat(q, plain, 0.0f);
        // a and near are 0.2 radians apart, with a dot product of cos 0.1 = 0.995, so this pair
        // takes the linear blend; a rounding difference is allowed here but not for far.
        QoQuatSlerpFastAligned(&q, &a, &near, t);
        QoQuatSlerpFast(&plain, &a, &near, t);
        ExpectQuat(q, plain, 1e-7f);
    }
}

TEST(QoQuatSpline, KernelsFitTheirCurves) {
    // The Lagrange cubic is exact on cubic data; Catmull-Rom on linear data.
    auto cubic = [](float x) { return 0.5f * x * x * x - x * x + 2.0f * x + 1.0f; };
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        // The four samples sit at -1, 0, 1 and 2, and t runs between the middle two. At t = 0.5
        // the curve is 0.0625 - 0.25 + 1 + 1 = 1.8125.
        EXPECT_NEAR(QoCubicLagrange(cubic(-1), cubic(0), cubic(1), cubic(2), t), cubic(t), 1e-5f);
        EXPECT_NEAR(QoCatmullRom(3.0f, 5.0f, 7.0f, 9.0f, t), 5.0f + 2.0f * t, 1e-5f);
    }
    EXPECT_EQ(QoCubicLagrange(4.0f, -2.0f, 8.0f, 1.0f, 0.0f), -2.0f);
    EXPECT_EQ(QoCatmullRom(4.0f, -2.0f, 8.0f, 1.0f, 0.0f), -2.0f);
    // The Catmull-Rom tangent at p1 is (p2 - p0) / 2.
    const float h = 1e-3f;
    // Adding 2 subtracts p1 = -2, and the expected slope is (8 - 4) / 2 = 2. The curve's bend adds
    // about 24.5 * h = 0.0245, which the tolerance has to cover.
    EXPECT_NEAR((QoCatmullRom(4.0f, -2.0f, 8.0f, 1.0f, h) + 2.0f) / h, 2.0f, 0.05f);
}

TEST(QoQuatSpline, EndsAreTheAlignedInnerKeys) {
    using Spline = void (*)(QoQuat*, const QoQuat*, QoQuat*, QoQuat*, QoQuat*, float);
    for (Spline spline : {QoQuatSplineLagrange, QoQuatSplineCatmullRom}) {
        const QoQuat q0 = AxisAngle(0.0f, 1.0f, 0.0f, 0.1f);
        // The keys after q0 are not const because the splines flip them where they lie; a caller
        // sharing its keys will see their signs change.
        QoQuat q1 = Scaled(AxisAngle(0.0f, 1.0f, 0.0f, 0.5f), -1.0f);  // opposed to q0
        QoQuat q2 = AxisAngle(0.0f, 1.0f, 0.0f, 0.9f);
        QoQuat q3 = Scaled(AxisAngle(0.0f, 1.0f, 0.0f, 1.3f), -1.0f);  // opposed to q2
        QoQuat out;
        spline(&out, &q0, &q1, &q2, &q3, 0.0f);
        // Every key now on q0's side: q1 and q3 negated in place.
        ExpectQuat(q1, AxisAngle(0.0f, 1.0f, 0.0f, 0.5f), 0.0f);
        ExpectQuat(q2, AxisAngle(0.0f, 1.0f, 0.0f, 0.9f), 0.0f);
        ExpectQuat(q3, AxisAngle(0.0f, 1.0f, 0.0f, 1.3f), 0.0f);
        ExpectQuat(out, q1, 0.0f);
        // The keys are already aligned from the first call, so this one has nothing to flip.
        spline(&out, &q0, &q1, &q2, &q3, 1.0f);
        ExpectQuat(out, q2, 1e-6f);
        spline(&out, &q0, &q1, &q2, &q3, 0.5f);
        // The angles are 0.4 apart, so the middle is 0.7. Both kernels weigh the keys -1/16, 9/16,
        // 9/16, -1/16 here, which gives a length of about 0.99996, not exactly 1.
        ExpectQuat(out, AxisAngle(0.0f, 1.0f, 0.0f, 0.7f), 1e-3f);
    }
}

}  // namespace
