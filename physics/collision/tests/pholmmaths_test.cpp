/*
 * Checks the physics matrix, vector and closest-point helpers against hand-worked numbers, the
 * engine's own matrix product and, for the ellipse, a brute-force search. Vectors are rows here: a
 * matrix holds its axes in rows 0 to 2 and its translation in row 3. The fourth column gets checks
 * of its own, because the product uses it, the rotations leave it alone and the orthonormaliser
 * clears it.
 */
#include "physics/collision/pholmmaths.h"

#include "physics/collision/tests/collision_support.h"

#include "davade/qomath/qomtx.h"

#include <cmath>
#include <cstring>

namespace {

TEST_F(Collision, ClosestPointOnSegmentClampsToTheEnds) {
    const PholmVec a = P(1, 1, 1), b = P(3, 1, 1);
    const struct {
        PholmVec point;
        PholmVec expect;
    } cases[] = {
        {P(7, 5, -2), V(3, 1, 1)},       // beyond b: b exactly
        {P(-4, 0, 0), V(1, 1, 1)},       // before a: a
        {P(2.5f, 9, 9), V(2.5f, 1, 1)},  // between
    };
    // The last case gives t = (1.5 * 2) / 4 = 0.75 and x = 1 + 0.75 * 2 = 2.5, exact in floats, so
    // no case needs a tolerance.
    for (const auto& c : cases) {
        PholmVec out;
        PholmClosestPointOnSegment(c.point, a, b, &out);
        EXPECT_EQ(out.x, c.expect.x);
        EXPECT_EQ(out.y, c.expect.y);
        EXPECT_EQ(out.z, c.expect.z);
        EXPECT_EQ(out.w, 0.0f);
    }
}

TEST_F(Collision, PhysicsMatrixProductCountsTheFourthColumn) {
    const QoMtx a = Pose(1, 2, 3, 0x1234, 0x2345, 0x3456);
    const QoMtx b = Pose(-4, 5, 0.5f, 0x7000, 0x0100, 0xF000);
    QoMtx engine, physics;
    QoMtxMul(&engine, &a, &b);
    PholmMtxMul(&physics, &a, &b);
    EXPECT_EQ(std::memcmp(&engine, &physics, sizeof(QoMtx)), 0);
    QoMtx aliased = a;
    PholmMtxMul(&aliased, &aliased, &b);  // output may be an input
    EXPECT_EQ(std::memcmp(&aliased, &physics, sizeof(QoMtx)), 0);

    QoMtx skew = a;
    // A 0.5 in the fourth column brings in row 3 of b, whose x is -4, so m[0][0] must come out 2
    // below the engine's product of the unskewed a.
    skew.m[0][3] = 0.5f;
    PholmMtxMul(&physics, &skew, &b);
    EXPECT_NEAR(physics.m[0][0], engine.m[0][0] + 0.5f * b.m[3][0], 1e-5f);
    EXPECT_EQ(physics.m[0][3], 0.0f);
    EXPECT_EQ(physics.m[3][3], 1.0f);

    QoMtx sum;
    PholmMtxAdd(&sum, &a, &b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sum.m[r][c], a.m[r][c] + b.m[r][c]);
}

TEST_F(Collision, PhysicsRotationsKeepTheTranslation) {
    QoMtx m = Pose(1, 2, 3, 0x1000, 0x2000, 0x3000);
    m.m[0][3] = 0.25f;
    PholmMtxRotY(&m, 0x4000);
    const float y[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], y[r][c], 1e-6f);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][1], 2.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);
    EXPECT_EQ(m.m[0][3], 0.25f);
    // The turn about x replaces the 3x3 part instead of being multiplied onto it, so nothing of
    // the turn about y remains.
    PholmMtxRotX(&m, 0x4000);
    const float x[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], x[r][c], 1e-6f);
    EXPECT_EQ(m.m[3][2], 3.0f);
}

TEST_F(Collision, OrthonormaliseRebuildsRowsOneAndTwo) {
    // Row 0 only loses its length. Row 1 also loses the 0.5 it has along row 0, which leaves (0,
    // 3, 0) to be scaled to (0, 1, 0). The 9s must go from the fourth column, while row 3 stays.
    QoMtx m = {{{2, 0, 0, 9}, {0.5f, 3, 0, 9}, {7, 7, 7, 9}, {1, 2, 3, 1}}};
    PholmMtxOrthonormalise(&m);
    const float expect[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], expect[r][c], 1e-6f) << r << c;
}

TEST_F(Collision, ClosestPointsOfLinesAndSegments) {
    PholmVec p, q;
    // Crossing lines: x axis at y = 0 and a line along z at (2, 1, *).
    PholmClosestPointsOnLines(V(0, 0, 0), V(1, 0, 0), V(2, 1, 5), V(0, 0, 1), &p, &q);
    EXPECT_VEC3_NEAR(p, 2, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(q, 2, 1, 0, 1e-6f);
    // Parallel lines answer their base points.
    PholmClosestPointsOnLines(V(0, 0, 0), V(1, 0, 0), V(3, 1, 0), V(-1, 0, 0), &p, &q);
    EXPECT_VEC3_NEAR(p, 0, 0, 0, 0);
    EXPECT_VEC3_NEAR(q, 3, 1, 0, 0);

    // Segments: s and t are clamped each on its own.
    ASSERT_TRUE(
        PholmClosestPointsOnSegments(V(0, 0, 0), V(1, 0, 0), V(3, 1, -1), V(0, 0, 2), &p, &q));
    // Unclamped, s is 3 and t is 0.5. Cutting s to 1 gives (1, 0, 0); t is in range and gives z =
    // -1 + 0.5 * 2 = 0. The general version below keeps s = 3.
    EXPECT_VEC3_NEAR(p, 1, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(q, 3, 1, 0, 1e-6f);
    ASSERT_TRUE(
        PholmClosestPointsOnLinesGeneral(V(0, 0, 0), V(1, 0, 0), V(3, 1, -1), V(0, 0, 2), &p, &q));
    EXPECT_VEC3_NEAR(p, 3, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(q, 3, 1, 0, 1e-6f);
    // Parallel directions are refused here, where the plain line version answers with the base
    // points.
    EXPECT_FALSE(
        PholmClosestPointsOnSegments(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(2, 0, 0), &p, &q));
    EXPECT_FALSE(
        PholmClosestPointsOnLinesGeneral(V(0, 0, 0), V(0, 0, 0), V(0, 1, 0), V(2, 0, 0), &p, &q));
}

TEST_F(Collision, ClosestPointOnEllipseAgreesWithSampling) {
    const float a = 2.0f, b = 1.0f;
    // For (0.3, 0, 0) the nearest point is not the end of the long axis, 1.7 away, but x = 0.4
    // with z = 0.98 or -0.98, about 0.985 away. Both signs are right, so distances are compared
    // and not points.
    const PholmVec points[] = {P(3, 0, 2),  P(-0.5f, 0, 0.3f), P(0.3f, 0, 0), P(4, 0, 0),
                               P(0, 0, -3), P(0, 0, 0.2f),     P(-1, 0, -5)};
    for (const PholmVec& pt : points) {
        PholmVec out, n;
        PholmClosestPointOnEllipse(a, b, pt, &out, &n);
        EXPECT_NEAR(out.x * out.x / (a * a) + out.z * out.z / (b * b), 1.0f, 1e-4f);
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.z * n.z), 1.0f, 1e-5f);
        float best = 1e30f;
        // Neighbouring samples are at most 2 * 2 * pi / 20000 = 0.0006 apart, well inside the 2e-3
        // allowed below.
        for (int i = 0; i < 20000; ++i) {
            const double t = 6.283185307179586 * i / 20000.0;
            const double dx = a * std::cos(t) - pt.x, dz = b * std::sin(t) - pt.z;
            best = std::fmin(best, float(std::sqrt(dx * dx + dz * dz)));
        }
        const float got = std::hypot(out.x - pt.x, out.z - pt.z);
        EXPECT_NEAR(got, best, 2e-3f) << pt.x << "," << pt.z;
    }
}

TEST_F(Collision, SmallVectorHelpers) {
    EXPECT_TRUE(PholmBoxesOverlap(V(0, 0, 0), V(1, 1, 1), V(1, 1, 1), V(2, 2, 2)));  // touching
    EXPECT_FALSE(PholmBoxesOverlap(V(0, 0, 0), V(1, 1, 1), V(1, 1, 1.01f), V(2, 2, 2)));
    EXPECT_TRUE(PholmVecEqual3(V(1, 2, 3, 0), V(1, 2, 3, 7)));
    EXPECT_FALSE(PholmVecEqual3(V(1, 2, 3), V(1, 2, 3.0001f)));
    const PholmVec a = PholmVecAbs(V(-1, 2, -0.0f, -4));
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.w, 4.0f);
    const PholmVec r = PholmVecRecip(V(2, -4, 0.5f, 1));
    EXPECT_EQ(r.y, -0.25f);
    EXPECT_EQ(r.z, 2.0f);
    const PholmVec q = PholmQuatIdentity();
    EXPECT_EQ(q.w, 1.0f);
    // Into the frame means a dot product with each of its rows: row 0 is (0, 0, -1), hence x = -1.
    // Multiplying by the matrix would give +1. The translation of 5 plays no part.
    const PholmVec f = PholmRotateIntoFrame(V(0, 0, 1), Pose(5, 5, 5, 0, 0x4000, 0));
    EXPECT_VEC3_NEAR(f, -1, 0, 0, 1e-6f);  // turning Y by 90 degrees takes z to x
}

}  // namespace
