/*
 * Checks the rows of the limited hinge, the wheel joint and the plain hinge base, which a small
 * derived joint makes usable. In each, five rows hold the bodies together, with the point in rows
 * 0 to 2 and the axis in rows 3 and 4, and a sixth row, where there is one, carries the angle
 * limit, friction or motor. Tests pose the bodies, set the frames, add the rows and compare them
 * with hand-worked errors. Impulses read back are kept in the joint and can seed the next add.
 */
#include "physics/dynamics/hingejoint.h"

#include "physics/dynamics/tests/dynamics_support.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

constexpr float kHingeTestDegree = 0.017453292f;

RigidBody* HingeTestBox(const QoMtx& at) { return MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), at); }

// A turn of `degrees` about y (the hinge axis), placed at the point.
QoMtx HingeTestTurnY(float degrees, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    QoMtx m;
    QoMtxSetRotYf(&m, degrees * kHingeTestDegree);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The world-space rows of the abstract hinge, added and read as a joint.
struct HingeTestJoint : HingeJoint {
    using HingeJoint::HingeJoint;
    // The count asked for must match the five rows that BuildRows fills. A null result means there
    // is nothing to fill, so the build is skipped.
    void AddRows(PholmSolver* solver) override {
        if (PholmSolverRow* rows = TakeRowsToAdd(solver, 5))
            BuildRows(rows);
    }
    void ReadResults(PholmSolver* solver) override {
        if (const PholmSolverRow* rows = TakeRowsToRead(solver))
            ReadRows(rows);
    }
};

TEST_F(Bodies, LimitedHingeRowsPerLimitMode) {
    RigidBody* a = HingeTestBox(Pose(0, 0, 0));
    RigidBody* b = HingeTestBox(HingeTestTurnY(50.0f));
    LimitedHinge hinge(a, b);
    EXPECT_FALSE(hinge.active);
    EXPECT_EQ(hinge.limitMode, 3);
    EXPECT_FLOAT_EQ(hinge.maxAngle, 1.5707895f);
    RowStore store;
    store.Add(&hinge);
    EXPECT_EQ(store.Added(), 0);  // not active: nothing
    hinge.SetFrames(g_pholmSettings.identity, g_pholmSettings.identity);
    store.Add(&hinge);
    // In mode 3 the sixth row is absent. Mode 0 below adds it, although 50 degrees is short of the
    // default upper limit of nearly 90.
    EXPECT_EQ(store.Added(), 5);
    EXPECT_EQ(store.Read(&hinge), 5);
    hinge.SetLimitMode(0);
    store.Add(&hinge);
    EXPECT_EQ(store.Added(), 6);
    for (int k = 0; k < 6; ++k)
        store.solver->rows[k].impulse = float(k + 1);
    EXPECT_EQ(store.Read(&hinge), 6);
    EXPECT_EQ(hinge.impulses[5], 6.0f);
    hinge.SetLimitMode(1);  // keeps the mode
    EXPECT_EQ(hinge.limitMode, 0);
    delete a;
    delete b;
}

TEST_F(Bodies, LimitedHingeAngleRow) {
    RigidBody* a = HingeTestBox(Pose(0, 0, 0));
    RigidBody* b = HingeTestBox(Pose(0, 0, 0));
    LimitedHinge hinge(a, b);
    hinge.SetFrames(g_pholmSettings.identity, g_pholmSettings.identity);
    hinge.SetLimitMode(2);
    hinge.SetLimits(-30.0f, 45.0f);
    // The friction bounds the sixth row only while the angle is inside the range. Past a limit,
    // the one-sided limit bounds take its place.
    hinge.SetFriction(2.0f);
    EXPECT_FLOAT_EQ(hinge.minAngle, -30.0f * kHingeTestDegree);
    struct Case {
        float turn, lower, upper, error;
    };
    // Half a degree past a limit is tolerated. At 50 the excess is 5, so 4.5 degrees or 0.0785 rad
    // count, and a tenth gives -0.00785. At -40 the excess is 10 and the error is 0.0166 with the
    // opposite sign.
    const Case cases[] = {
        {50.0f, -kPholmFloatMax, 0.0f, -0.1f * (5.0f - 0.5f) * kHingeTestDegree},
        {-40.0f, 0.0f, kPholmFloatMax, 0.1f * (10.0f - 0.5f) * kHingeTestDegree},
        {10.0f, -2.0f, 2.0f, 0.0f},  // inside: friction only
    };
    RowStore store;
    for (const Case& c : cases) {
        b->SetMatrix(HingeTestTurnY(c.turn));
        const PholmSolverRow* rows = store.Add(&hinge);
        ASSERT_EQ(store.Added(), 6);
        const PholmSolverRow& r = rows[5];
        EXPECT_EQ(r.lower, c.lower) << c.turn;
        EXPECT_EQ(r.upper, c.upper) << c.turn;
        EXPECT_NEAR(r.error, c.error, 2e-6f) << c.turn;
        EXPECT_EQ(r.aAngular[1], -1.0f);  // about the hinge axis
        EXPECT_EQ(r.bAngular[1], 1.0f);
        // Aligned axes at a shared point: the five holding rows have nothing
        // to correct.
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(rows[k].error, 0.0f, 1e-6f) << c.turn << " row " << k;
    }
    delete a;
    delete b;
}

TEST_F(Bodies, LimitedHingeHoldsPointAndAxis) {
    RigidBody* a = HingeTestBox(Pose(0, 0, 0));
    RigidBody* b = HingeTestBox(Pose(0.05f, 0, 0, 0x16C, 0, 0));  // 2 degrees about x
    LimitedHinge hinge(a, b);
    hinge.SetFrames(g_pholmSettings.identity, g_pholmSettings.identity);
    RowStore store;
    const PholmSolverRow* rows = store.Add(&hinge);
    // 0.01 of the offset is tolerated and 0.4 of the rest is corrected: 0.04 * 0.4 = 0.016.
    EXPECT_NEAR(rows[0].error, (0.05f - 0.01f) * 0.4f, 1e-6f);
    EXPECT_NEAR(rows[1].error, 0.0f, 1e-7f);
    // Pose takes angles in units of 65536 to the full turn, so 0x16C, or 364, is just under 2
    // degrees. The sine is 0.0349. Less half a degree in radians and times 0.1, that leaves an
    // error of about 0.0026.
    const float tilt = std::sin(0x16C * 6.2831853f / 65536.0f);
    EXPECT_NEAR(std::fabs(rows[3].error), 0.1f * (tilt - 0.008726646f), 1e-5f);
    EXPECT_NEAR(rows[4].error, 0.0f, 1e-6f);

    // Frames given in the world come back from the bodies' matrices.
    a->SetMatrix(Pose(1, 2, 3, 0x1000, 0x2000, 0));
    // The bodies move before the frames are set, because the conversion to local frames uses their
    // current matrices. The unrelated poses make a mix-up of A and B show.
    b->SetMatrix(Pose(-1, 0, 2, 0, 0x0800, 0x3000));
    const QoMtx world = Pose(0.5f, 1, 2, 0x0400, 0, 0x0200);
    hinge.SetFramesFromWorld(world, world);
    QoMtx fa, fb;
    hinge.GetWorldFrames(&fa, &fb);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(fa.m[r][k], world.m[r][k], 2e-5f);
            EXPECT_NEAR(fb.m[r][k], world.m[r][k], 2e-5f);
        }
    delete a;
    delete b;
}

TEST_F(Bodies, WheelJointSuspensionSteeringAndMotor) {
    RigidBody* car = HingeTestBox(Pose(0, 0, 0));
    RigidBody* wheel = HingeTestBox(Pose(0.35f, 0, 0));  // 0.35 along the suspension axis
    WheelJoint joint(car, wheel);
    EXPECT_FALSE(joint.active);
    joint.SetFrames(g_pholmSettings.identity, g_pholmSettings.identity);
    joint.SetMotorSpeed(3.0f);
    joint.SetMotorLimit(7.0f);
    RowStore store;
    const PholmSolverRow* rows = store.Add(&joint);
    ASSERT_EQ(store.Added(), 6);
    EXPECT_NEAR(rows[0].error, (0.35f - 0.25f) * 0.3f, 1e-6f);  // 0.03
    // Only the suspension row is soft, so it can give under load while row 1 holds firmly.
    EXPECT_EQ(rows[0].softness, 0.0006f);
    EXPECT_EQ(rows[1].softness, 0.0f);
    // The motor row takes the wanted speed as its error, unscaled, and the motor limit bounds it
    // in both directions.
    EXPECT_EQ(rows[5].error, 3.0f);
    EXPECT_EQ(rows[5].lower, -7.0f);
    EXPECT_EQ(rows[5].upper, 7.0f);
    EXPECT_EQ(rows[5].bAngular[1], 1.0f);  // about the wheel's axis
    for (int k = 0; k < 6; ++k)
        store.solver->rows[k].impulse = float(k + 1);
    EXPECT_EQ(store.Read(&joint), 6);
    // The suspension and the motor start the next step cold.
    EXPECT_EQ(joint.impulses[0], 0.0f);
    // The holding rows keep their impulses for a warm start, so 2 and 5 survive the read.
    EXPECT_EQ(joint.impulses[1], 2.0f);
    EXPECT_EQ(joint.impulses[4], 5.0f);
    EXPECT_EQ(joint.impulses[5], 0.0f);

    // Steering 90 degrees: a quarter turn (0x4000) about frame A's row 1.
    joint.SetSteerAngle(90.0f);
    QoMtx fa, fb;
    joint.GetWorldFrames(&fa, &fb);
    EXPECT_VEC3_NEAR(V(fa.m[0][0], fa.m[0][1], fa.m[0][2]), 0, 0, -1, 1e-6f);
    EXPECT_VEC3_NEAR(V(fa.m[2][0], fa.m[2][1], fa.m[2][2]), 1, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(V(fa.m[1][0], fa.m[1][1], fa.m[1][2]), 0, 1, 0, 0);
    // Steering reaches the solver only when rows are built again. Row 0 then follows the steered
    // frame's row 0, from (1, 0, 0) to (0, 0, -1).
    rows = store.Add(&joint);
    EXPECT_VEC3_NEAR(V(rows[0].aLinear[0], rows[0].aLinear[1], rows[0].aLinear[2]), 0, 0, -1,
                     1e-6f);
    delete car;
    delete wheel;
}

TEST_F(Bodies, AbstractHingeBuildsFiveRows) {
    RigidBody* a = HingeTestBox(Pose(0, 0, 0));
    RigidBody* b = HingeTestBox(Pose(1, 0, 0));
    // The axis is given with length 2 to show that it is normalised. The world point 0.5 becomes
    // -0.5 relative to B, which stands at x = 1.
    HingeTestJoint hinge(a, b, P(0.5f, 0, 0), V(0, 0, 2));
    EXPECT_EQ(hinge.linearGain, 1.5f);
    EXPECT_EQ(hinge.angularGain, 0.8f);
    EXPECT_TRUE(hinge.active);
    EXPECT_VEC3_NEAR(hinge.axisA, 0, 0, 1, 0);
    EXPECT_VEC3_NEAR(hinge.pointB, -0.5f, 0, 0, 1e-6f);
    // B slides 0.1 and turns 256 units, about 1.41 degrees, about x. Its anchor lies on that axis,
    // so the turn adds nothing to the gap.
    b->SetMatrix(Pose(1.1f, 0, 0, 0x100, 0, 0));
    PholmSolverRow rows[5];
    EXPECT_EQ(hinge.BuildRows(rows), 5);
    // BuildRows replaces the gains set by the constructor, so the errors below use 0.8 and 0.5.
    EXPECT_EQ(hinge.linearGain, 0.8f);
    EXPECT_EQ(hinge.angularGain, 0.5f);
    EXPECT_NEAR(rows[0].error, 0.8f * 0.1f, 1e-5f);
    EXPECT_NEAR(rows[0].bAngular[1], 0.0f, 1e-6f);
    // The sine is 0.0245, and half of it, 0.0123, appears in the row about x alone, since B was
    // tilted about x.
    const float tilt = std::sin(0x100 * 6.2831853f / 65536.0f);
    EXPECT_NEAR(rows[3].error, 0.0f, 1e-6f);                    // about (0, -1, 0)
    EXPECT_NEAR(std::fabs(rows[4].error), 0.5f * tilt, 1e-5f);  // about (1, 0, 0)
    for (int k = 0; k < 5; ++k)
        rows[k].impulse = float(k) + 0.5f;
    EXPECT_EQ(hinge.ReadRows(rows), 5);
    EXPECT_EQ(hinge.impulses[4], 4.5f);
    RowStore store;
    // ReadRows above left 4.5 in the joint, and this add must copy it into the solver's row.
    store.Add(&hinge);
    EXPECT_EQ(store.Added(), 5);
    EXPECT_EQ(store.solver->rows[4].impulse, 4.5f);  // warm start
    delete a;
    delete b;
}

}  // namespace
