/*
 * Checks cubic curves, bicubic patches and quadratic triangles in Bezier form. Expected values
 * come from independent routes: Bernstein sums, hand-worked splits, finite differences, or a
 * second function of the same group. The general patch evaluation is checked first, then its
 * derivative against it, and then the corner functions against that derivative, so a fault early
 * in this chain also shows up in the later tests. Patch points are indexed 4 * j + i, with i
 * running along u and j along v.
 */
#include "davade/qomath/qobezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tolerance of 0 is allowed and demands equal values, which many callers below rely on.
void ExpectVecNear(const QoVec& a, const QoVec& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Cubic Bernstein weights.
float B(int i, float t) {
    // The four weights add up to (s + t)^3 = 1.
    const float s = 1.0f - t;
    const float w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    return w[i];
}

TEST(QoBezCurve, EvalAndSplit) {
    const float p[4] = {0, 1, 1, 0};
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, so the value is (3 + 3) / 8 = 0.75.
    EXPECT_EQ(QoBezEval(p, 0.5f), 0.75f);
    EXPECT_EQ(QoBezEval(p, 0.0f), 0.0f);
    EXPECT_EQ(QoBezEval(p, 1.0f), 0.0f);
    const float q[4] = {2, -1, 4, 3};
    for (float t : {0.1f, 0.3f, 0.77f}) {
        const float expect = B(0, t) * 2 - B(1, t) + B(2, t) * 4 + B(3, t) * 3;
        EXPECT_NEAR(QoBezEval(q, t), expect, 1e-5f);
    }

    float left[4], right[4];
    QoBezSplit(p, 0.5f, left, right);
    // Repeated midpoints of 0, 1, 1, 0 are 0.5, 1, 0.5, then 0.75, 0.75, then 0.75. The left half
    // takes the first of each level, the right half the last, and both share the split point 0.75.
    const float el[4] = {0, 0.5f, 0.75f, 0.75f}, er[4] = {0.75f, 0.75f, 0.5f, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], el[i]);
        EXPECT_EQ(right[i], er[i]);
    }
    // The halves of an uneven split trace the same curve.
    QoBezSplit(q, 0.3f, left, right);
    // The left part covers t from 0 to 0.3, so its middle is 0.15; the right part covers 0.3 to 1,
    // with its middle at 0.65.
    EXPECT_NEAR(QoBezEval(left, 0.5f), QoBezEval(q, 0.15f), 1e-5f);
    EXPECT_NEAR(QoBezEval(right, 0.5f), QoBezEval(q, 0.65f), 1e-5f);
    // The source may be one of the outputs.
    float r[4] = {0, 1, 1, 0};
    float l2[4];
    QoBezSplit(r, 0.5f, l2, r);
    for (int i = 0; i < 4; ++i) {
        // Here the source array is also the right output, so the split must read its inputs before
        // overwriting them.
        EXPECT_EQ(r[i], er[i]);
    }
}

// A patch whose points are a bicubic polynomial of known derivatives:
// P[j][i] = (i, j, z[j][i]) with arbitrary heights.
struct Patch {
    QoVec p[16];
    Patch() {
        const float z[16] = {0, 1, -2, 3, 4, 0.5f, 6, -1, 2, 2, -3, 5, 1, 0, 4, -2};
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                // Evenly spaced x and y make the patch exactly x = 3u, y = 3v, which gives slopes
                // known in advance; only z is a real bicubic.
                p[4 * j + i] = {static_cast<float>(i), static_cast<float>(j), z[4 * j + i]};
            }
        }
    }
    const QoVec& P(int j, int i) const { return p[4 * j + i]; }
};

TEST(QoBezPatch, EvalCornersAndDerivatives) {
    const Patch patch;
    QoVec out;
    QoBezPatchEval(&out, patch.p, 0, 0);
    ExpectVecNear(out, patch.P(0, 0), 0);
    QoBezPatchEval(&out, patch.p, 1, 0);
    // u = 1, v = 0 selects column 3 of row 0, which fixes the argument order as u before v.
    ExpectVecNear(out, patch.P(0, 3), 0);
    QoBezPatchEval(&out, patch.p, 0, 1);
    ExpectVecNear(out, patch.P(3, 0), 0);
    QoBezPatchEval(&out, patch.p, 1, 1);
    ExpectVecNear(out, patch.P(3, 3), 0);

    // Against the Bernstein sum, and the order-0 derivative is the value.
    const float u = 0.3f, v = 0.8f;
    QoVec expect = {0, 0, 0};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const float w = B(j, v) * B(i, u);
            expect = {expect.x + patch.P(j, i).x * w, expect.y + patch.P(j, i).y * w,
                      expect.z + patch.P(j, i).z * w};
        }
    }
    QoBezPatchEval(&out, patch.p, u, v);
    ExpectVecNear(out, expect, 1e-5f);
    QoVec d;
    QoBezPatchEvalDeriv(&d, patch.p, u, v, 0, 0);
    ExpectVecNear(d, out, 0);

    // x = u * 3 and y = v * 3 on this patch: derivatives (3, 0) and (0, 3).
    for (float t : {0.0f, 0.4f, 1.0f}) {
        QoBezPatchEvalDeriv(&d, patch.p, t, 1 - t, 1, 0);
        EXPECT_NEAR(d.x, 3, 1e-5f);
        EXPECT_NEAR(d.y, 0, 1e-5f);
        QoBezPatchEvalDeriv(&d, patch.p, t, 1 - t, 0, 1);
        EXPECT_NEAR(d.x, 0, 1e-5f);
        EXPECT_NEAR(d.y, 3, 1e-5f);
    }

    // Derivatives against central differences of the evaluation.
    const float h = 1.0f / 512.0f;
    QoVec a, b;
    QoBezPatchEval(&a, patch.p, u + h, v);
    QoBezPatchEval(&b, patch.p, u - h, v);
    QoBezPatchEvalDeriv(&d, patch.p, u, v, 1, 0);
    // The tolerance is loose because the difference has its own error, and dividing by 2h = 1/256
    // magnifies the rounding of both evaluations.
    EXPECT_NEAR(d.z, (a.z - b.z) / (2 * h), 2e-2f);
    QoBezPatchEval(&a, patch.p, u, v + h);
    QoBezPatchEval(&b, patch.p, u, v - h);
    QoBezPatchEvalDeriv(&d, patch.p, u, v, 0, 1);
    EXPECT_NEAR(d.z, (a.z - b.z) / (2 * h), 2e-2f);

    // Order 3 in both is constant; orders beyond 3 give zero.
    QoVec c0, c1;
    QoBezPatchEvalDeriv(&c0, patch.p, 0.1f, 0.9f, 3, 3);
    QoBezPatchEvalDeriv(&c1, patch.p, 0.7f, 0.2f, 3, 3);
    // The third derivative of a cubic does not depend on the parameter, so even widely separated
    // points must agree exactly.
    ExpectVecNear(c0, c1, 0);
    QoBezPatchEvalDeriv(&d, patch.p, u, v, 4, 0);
    ExpectVecNear(d, {0, 0, 0}, 0);
    // A negative order is answered with zero as well and must not index a weight table.
    QoBezPatchEvalDeriv(&d, patch.p, u, v, 0, -1);
    ExpectVecNear(d, {0, 0, 0}, 0);
}

TEST(QoBezPatch, FirstOrderWeightsSumToZero) {
    // A patch of one repeated point has no slope anywhere.
    QoVec same[16];
    for (QoVec& q : same) {
        q = {3, -2, 7};
    }
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f}) {
        QoVec d;
        QoBezPatchEvalDeriv(&d, same, t, 0.3f, 1, 0);
        // The slope is 0 only if the weights cancel; in floats they may miss by a rounding step,
        // hence the small tolerance.
        ExpectVecNear(d, {0, 0, 0}, 1e-5f);
    }
}

using CornerFn = void (*)(const QoVec*, QoVec*, QoVec*, QoVec*, QoVec*);

TEST(QoBezPatch, CornerFunctionsMatchTheGeneralDerivative) {
    const Patch patch;
    // Each corner function is paired with the orders in u and v that it stands for.
    const struct {
        CornerFn fn;
        int du, dv;
    } cases[] = {
        {QoBezPatchCornerDu, 1, 0},     {QoBezPatchCornerDv, 0, 1},   {QoBezPatchCornerDuu, 2, 0},
        {QoBezPatchCornerDvv, 0, 2},    {QoBezPatchCornerDuuu, 3, 0}, {QoBezPatchCornerDvvv, 0, 3},
        {QoBezPatchCornerDuuv, 2, 1},   {QoBezPatchCornerDuvv, 1, 2}, {QoBezPatchCornerDuuvv, 2, 2},
        {QoBezPatchCornerDuuvvv, 2, 3},
    };
    // This is the order of the four outputs: v changes fastest, so out[1] is the corner u = 0, v =
    // 1 and out[2] is u = 1, v = 0.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& c : cases) {
        QoVec out[4];
        c.fn(patch.p, &out[0], &out[1], &out[2], &out[3]);
        for (int k = 0; k < 4; ++k) {
            QoVec d;
            QoBezPatchEvalDeriv(&d, patch.p, corners[k][0], corners[k][1], c.du, c.dv);
            // Looser than elsewhere because higher orders multiply differences by up to 36, and
            // rounding grows with them.
            ExpectVecNear(out[k], d, 1e-3f);
        }
    }
    // The written-out forms: 3 (P01 - P00) and the second differences times 36.
    QoVec du[4];
    QoBezPatchCornerDu(patch.p, &du[0], &du[1], &du[2], &du[3]);
    // With this patch that is 3 * (1 - 0) = 3. At the u = 1 corners the difference is taken
    // backwards, from column 2 to column 3.
    EXPECT_EQ(du[0].z, 3 * (patch.P(0, 1).z - patch.P(0, 0).z));
    EXPECT_EQ(du[1].z, 3 * (patch.P(3, 1).z - patch.P(3, 0).z));
    EXPECT_EQ(du[2].z, 3 * (patch.P(0, 3).z - patch.P(0, 2).z));
    EXPECT_EQ(du[3].z, 3 * (patch.P(3, 3).z - patch.P(3, 2).z));
    QoVec duuvv[4];
    QoBezPatchCornerDuuvv(patch.p, &duuvv[0], &duuvv[1], &duuvv[2], &duuvv[3]);
    auto z = [&](int j, int i) { return patch.P(j, i).z; };
    // The factor is (3 * 2)^2 = 36, one 3 * 2 for each direction. The sum here is -27, so the
    // value is -972.
    EXPECT_EQ(duuvv[0].z, 36 * (z(0, 0) - 2 * z(0, 1) + z(0, 2) - 2 * z(1, 0) + 4 * z(1, 1) -
                                2 * z(1, 2) + z(2, 0) - 2 * z(2, 1) + z(2, 2)));
    // Third derivatives in u do not change along u.
    QoVec duuu[4];
    QoBezPatchCornerDuuu(patch.p, &duuu[0], &duuu[1], &duuu[2], &duuu[3]);
    // Outputs 0 and 2 share v = 0 and differ in u; 1 and 3 do the same at v = 1.
    ExpectVecNear(duuu[0], duuu[2], 0);
    ExpectVecNear(duuu[1], duuu[3], 0);
}

TEST(QoBezTri, CornersEdgesAndCurvature) {
    // Points 0, 3 and 5 are the corners for a, b and c; 1, 2 and 4 are the middle points of edges
    // AB, AC and BC.
    const QoVec q[6] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {2, 0, 0}, {1, 1, -1}, {0, 2, 0}};
    QoVec out;
    QoBezTriEval(&out, q, 1, 0, 0);
    ExpectVecNear(out, q[0], 0);
    QoBezTriEval(&out, q, 0, 1, 0);
    ExpectVecNear(out, q[3], 0);
    QoBezTriEval(&out, q, 0, 0, 1);
    ExpectVecNear(out, q[5], 0);
    // The two-parameter form takes c and then a, with b = 1 - a - c. So (0, 0) is the b corner,
    // and (0.25, 0.5) below equals (a, b, c) = (0.5, 0.25, 0.25).
    QoBezTriEval2(&out, q, 0, 0);
    ExpectVecNear(out, q[3], 0);
    QoBezTriEval2(&out, q, 1, 0);
    ExpectVecNear(out, q[5], 0);
    // The middle of edge Q0-Q3: (Q0 + 2 Q1 + Q3) / 4.
    QoBezTriEval(&out, q, 0.5f, 0.5f, 0);
    ExpectVecNear(out, {1, 0, 0.5f}, 1e-6f);
    QoVec out2;
    QoBezTriEval2(&out2, q, 0.25f, 0.5f);
    QoBezTriEval(&out, q, 0.5f, 0.25f, 0.25f);
    ExpectVecNear(out, out2, 0);

    QoVec k;
    QoBezTriEdgeCurvatureAB(&k, q);
    // The result is 2 (Q0 - 2 Q1 + Q3): in z that is 2 * (0 - 2 + 0) = -4, and x cancels because
    // the points are evenly spaced.
    ExpectVecNear(k, {0, 0, -4}, 0);
    QoBezTriEdgeCurvatureAC(&k, q);
    ExpectVecNear(k, {0, 0, -8}, 0);
    QoBezTriEdgeCurvatureBC(&k, q);
    ExpectVecNear(k, {0, 0, 4}, 0);
    // Against a second difference along edge Q0-Q3 (c = 0, a = 1 - b).
    const float h = 1.0f / 64.0f;
    QoVec lo, mid, hi;
    QoBezTriEval(&lo, q, 0.5f + h, 0.5f - h, 0);
    QoBezTriEval(&mid, q, 0.5f, 0.5f, 0);
    QoBezTriEval(&hi, q, 0.5f - h, 0.5f + h, 0);
    QoBezTriEdgeCurvatureAB(&k, q);
    // For a quadratic the second difference has no truncation error, so the tolerance only covers
    // rounding, which the division by h * h = 1/4096 enlarges.
    EXPECT_NEAR((lo.z - 2 * mid.z + hi.z) / (h * h), k.z, 1e-2f);
}

}  // namespace
