/*
 * Checks the joint maths helpers and the fillers of a solver row directly, with no bodies or
 * solver. The helpers give plane axes, signed angles, overshoots, aligning rotations and twists,
 * and each is compared with a geometric property or an angle known beforehand. The row part shows
 * which fields each filler writes, including the w components that land in other fields, so the
 * order of the fillers matters.
 */
#include "physics/dynamics/joint.h"

#include "physics/dynamics/tests/dynamics_support.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

float JointTestDot(const PholmVec& a, const PholmVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

PholmVec JointTestUnit(float x, float y, float z) {
    // The length must not be zero, since the components are divided by it.
    const float l = std::sqrt(x * x + y * y + z * z);
    return V(x / l, y / l, z / l);
}

// M f as a column vector and t M as a row vector.
PholmVec JointTestMulColumn(const QoMtx& m, const PholmVec& f) {
    return V(m.m[0][0] * f.x + m.m[0][1] * f.y + m.m[0][2] * f.z,
             m.m[1][0] * f.x + m.m[1][1] * f.y + m.m[1][2] * f.z,
             m.m[2][0] * f.x + m.m[2][1] * f.y + m.m[2][2] * f.z);
}
PholmVec JointTestMulRow(const PholmVec& t, const QoMtx& m) {
    return V(t.x * m.m[0][0] + t.y * m.m[1][0] + t.z * m.m[2][0],
             t.x * m.m[0][1] + t.y * m.m[1][1] + t.z * m.m[2][1],
             t.x * m.m[0][2] + t.y * m.m[1][2] + t.z * m.m[2][2]);
}

TEST(JointMaths, PlaneSpaceGivesAnOrthonormalFrame) {
    PholmVec p, q;
    // A tolerance of zero fixes the exact choice of axes, not just their orthogonality. The hinge
    // test relies on the same pair for its rows 3 and 4.
    PholmPlaneSpace(V(0, 0, 1), &p, &q);
    EXPECT_VEC3_NEAR(p, 0, -1, 0, 0);
    EXPECT_VEC3_NEAR(q, 1, 0, 0, 0);  // n x p
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(q.w, 1.0f);
    for (const PholmVec n :
         {JointTestUnit(0, 1, 0), JointTestUnit(1, 2, 3), JointTestUnit(-0.2f, 0.1f, -0.97f)}) {
        PholmPlaneSpace(n, &p, &q);
        EXPECT_NEAR(JointTestDot(p, n), 0.0f, 1e-6f);
        EXPECT_NEAR(JointTestDot(q, n), 0.0f, 1e-6f);
        EXPECT_NEAR(JointTestDot(p, q), 0.0f, 1e-6f);
        EXPECT_NEAR(JointTestDot(p, p), 1.0f, 1e-6f);
        EXPECT_NEAR(JointTestDot(q, q), 1.0f, 1e-6f);
    }
}

TEST(JointMaths, SignedAngleAndOvershoot) {
    const PholmVec z = V(0, 0, 1), x = V(1, 0, 0);
    const float quarter = 1.5707964f;
    EXPECT_NEAR(PholmSignedAngle(z, x, V(0, 1, 0)), quarter, 1e-6f);
    EXPECT_NEAR(PholmSignedAngle(z, x, V(0, -1, 0)), -quarter, 1e-6f);
    // For opposite vectors the sign is ambiguous, and the half turn must come out positive.
    EXPECT_NEAR(PholmSignedAngle(z, x, V(-1, 0, 0)), 3.1415927f, 1e-6f);
    // Without the clamp, the arc cosine of 1.0001 would be NaN.
    EXPECT_EQ(PholmSignedAngle(z, x, V(1.0001f, 0, 0)), 0.0f);  // the cosine is clamped

    // asin(z . (x x b)) for b at 0.5 rad from x, against three ranges.
    const PholmVec b = V(std::cos(0.5f), std::sin(0.5f), 0);
    struct Case {
        float lower, upper, expected;
    };
    // The result is the turn that brings the angle back into range: 0.7 - 0.5 = 0.2 from below,
    // 0.3 - 0.5 = -0.2 from above, and zero inside.
    for (const Case c : {Case{-1.0f, 1.0f, 0.0f}, Case{0.7f, 1.0f, 0.2f}, Case{-1.0f, 0.3f, -0.2f}})
        EXPECT_NEAR(PholmAngleOvershoot(z, x, b, c.lower, c.upper), c.expected, 1e-6f);
}

TEST(JointMaths, RotationFromToDirectAndReflectionForms) {
    struct Case {
        PholmVec f, t;
    };
    // For equal or opposite vectors the cross product vanishes and gives no turning axis, so these
    // cases need the other form.
    const Case cases[] = {
        {V(1, 0, 0), V(0, 1, 0)},                              // direct
        {JointTestUnit(1, 2, 3), JointTestUnit(-2, 0.5f, 1)},  // direct
        {JointTestUnit(1, 2, 3), JointTestUnit(1, 2, 3)},      // reflection, same vector
        {JointTestUnit(0.3f, -0.4f, 0.5f),
         JointTestUnit(-0.3f, 0.4f, -0.5f)},  // reflection, opposite
        {V(0, 0, 1), V(0, 0, -1)},
    };
    for (const Case& c : cases) {
        QoMtx m;
        QoMtxSetIdentity(&m);
        // A marker in the translation row shows whether the function writes outside the 3x3 part.
        m.m[3][0] = 7.0f;
        PholmRotationFromTo(&m, c.f, c.t);
        const PholmVec ft = JointTestMulColumn(m, c.f);
        EXPECT_VEC3_NEAR(ft, c.t.x, c.t.y, c.t.z, 2e-6f);
        // The inverse of a rotation is its transpose, so multiplying t from the left must give f
        // back.
        const PholmVec tf = JointTestMulRow(c.t, m);
        EXPECT_VEC3_NEAR(tf, c.f.x, c.f.y, c.f.z, 2e-6f);
        // The two mappings above would hold for a reflection as well; only the determinant, 1
        // against -1, tells them apart.
        EXPECT_NEAR(QoMtxDet3x3(&m), 1.0f, 1e-5f);  // a rotation, not a reflection
        EXPECT_EQ(m.m[3][0], 7.0f);                 // only the 3x3 part is written
        EXPECT_EQ(m.m[0][3], 0.0f);
    }
}

TEST(JointMaths, TwistAngleAboutTheAlignedAxis) {
    // With the axes aligned the twist of w about z is measured from v.
    const PholmVec z = V(0, 0, 1);
    EXPECT_NEAR(PholmTwistAngle(z, z, V(1, 0, 0), V(std::cos(0.4f), std::sin(0.4f), 0)), 0.4f,
                1e-6f);
    // With u = x, w is first turned back by the turn that carries x onto z
    // (about y): its part along x goes onto z and has no twist.
    const PholmVec u = V(1, 0, 0), v = V(0, 1, 0);
    // The turn takes z to -x, so w becomes (sin 0.3, cos 0.3, 0), which lies 0.3 clockwise from v
    // about z. The next w ends up with its x part along z, which the twist ignores.
    EXPECT_NEAR(PholmTwistAngle(z, u, v, V(0, std::cos(0.3f), -std::sin(0.3f))), -0.3f, 1e-6f);
    EXPECT_NEAR(PholmTwistAngle(z, u, v, V(std::sin(0.3f), std::cos(0.3f), 0)), 0.0f, 1e-6f);
}

TEST(JointRows, FillersFollowTheSignConvention) {
    const PholmVec rA = V(0.5f, -1, 2), rB = V(-3, 0.25f, 1);
    const PholmVec axes[3] = {V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0)};
    for (int i = 0; i < 3; ++i) {
        // Zeroed rows make a field that one filler leaves out show up as a difference.
        PholmSolverRow general{}, direct{};
        general.SetLinear(axes[i], rA, rB);
        if (i == 0)
            direct.SetLinearX(rA, rB);
        else if (i == 1)
            direct.SetLinearY(rA, rB);
        else
            direct.SetLinearZ(rA, rB);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(general.aLinear[k], direct.aLinear[k]) << i;
            EXPECT_EQ(general.aAngular[k], direct.aAngular[k]) << i << k;
            EXPECT_EQ(general.bLinear[k], direct.bLinear[k]) << i;
            EXPECT_EQ(general.bAngular[k], direct.bAngular[k]) << i << k;
        }
        EXPECT_EQ(general.inverseEffectiveMass, 1.0f);  // B linear's fourth word
    }
    // rA x n and n x rB for a general axis; its w goes to the lower bound.
    PholmSolverRow row{};
    // With n = y, rA x n is (-2, 0, 0.5) and n x rB is (1, 0, 3). B's linear part is -n. As w
    // overwrites the lower bound, limits have to be set after SetLinear.
    row.SetLinear(V(0, 1, 0, 0.75f), rA, rB);
    EXPECT_EQ(row.lower, 0.75f);
    EXPECT_VEC3_NEAR(V(row.aAngular[0], row.aAngular[1], row.aAngular[2]), -2, 0, 0.5f, 0);
    EXPECT_VEC3_NEAR(V(row.bLinear[0], row.bLinear[1], row.bLinear[2]), 0, -1, 0, 0);
    EXPECT_VEC3_NEAR(V(row.bAngular[0], row.bAngular[1], row.bAngular[2]), 1, 0, 3, 0);

    row.SetBodies(nullptr, nullptr, 2.5f);
    // The row is dirtied on purpose: the second SetBodies must clear the partner, friction and
    // softness, so these have to be set after it.
    row.SetFriction(0.3f, &row);
    row.softness = 1.0f;
    row.SetBodies(nullptr, nullptr, 2.5f);
    EXPECT_EQ(row.impulse, 2.5f);
    EXPECT_EQ(row.partner, nullptr);
    EXPECT_EQ(row.frictionCoefficient, 0.0f);
    EXPECT_EQ(row.softness, 0.0f);
    row.SetLimits(-1, 4, 0.125f);
    EXPECT_EQ(row.upper, 4.0f);
    EXPECT_EQ(row.error, 0.125f);

    // A receives its axis negated and B receives its own unchanged. The w of B's axis overwrites
    // the friction coefficient, and the linear part left by SetLinear is cleared.
    row.SetAngular(V(1, 2, 3), V(4, 5, 6, 0.5f));
    EXPECT_VEC3_NEAR(V(row.aLinear[0], row.aLinear[1], row.aLinear[2]), 0, 0, 0, 0);
    EXPECT_VEC3_NEAR(V(row.aAngular[0], row.aAngular[1], row.aAngular[2]), -1, -2, -3, 0);
    EXPECT_VEC3_NEAR(V(row.bAngular[0], row.bAngular[1], row.bAngular[2]), 4, 5, 6, 0);
    EXPECT_EQ(row.frictionCoefficient, 0.5f);
    row.SetAngularY();
    EXPECT_VEC3_NEAR(V(row.aAngular[0], row.aAngular[1], row.aAngular[2]), 0, -1, 0, 0);
    EXPECT_VEC3_NEAR(V(row.bAngular[0], row.bAngular[1], row.bAngular[2]), 0, 1, 0, 0);
    row.SetBAngular(V(7, 8, 9));
    EXPECT_EQ(row.bAngular[2], 9.0f);
}

}  // namespace
