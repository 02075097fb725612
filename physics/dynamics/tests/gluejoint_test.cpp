/*
 * Places two boxes at known poses, joins them with a glue or a rag doll joint and checks the
 * resulting solver rows against values worked out by hand. A test gives the joint its frames and
 * limits, calls Add on a RowStore and compares the number, bounds and errors of the rows. Where
 * impulses matter, they are written into the solver's rows and handed back to the joint by Read,
 * which follows the Add it belongs to. The bodies belong to the test, which deletes them at its
 * end.
 */
#include "physics/dynamics/gluejoint.h"

#include "physics/dynamics/tests/dynamics_support.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"

#include <cmath>

namespace {

constexpr float kGlueTestDegree = 0.017453292f;

RigidBody* GlueTestBox(const QoMtx& at) { return MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), at); }

// A turn about an axis (0 x, 1 y, 2 z) by degrees, placed at the point.
QoMtx GlueTestTurn(int axis, float degrees, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    QoMtx m;
    const float r = degrees * kGlueTestDegree;
    if (axis == 0)
        QoMtxSetRotXf(&m, r);
    else if (axis == 1)
        QoMtxSetRotYf(&m, r);
    else
        QoMtxSetRotZf(&m, r);
    // Row 3 holds the position. It is written after the rotation, so it stands whatever the
    // rotation call left there.
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST_F(Bodies, GlueRowsPerLimit) {
    RigidBody* a = GlueTestBox(Pose(0, 0, 0));
    RigidBody* b = GlueTestBox(Pose(1, 0, 0));
    GlueJoint glue(a, b);
    EXPECT_FALSE(glue.active);
    glue.SetFramesFromWorld(Pose(0.5f, 0, 0), Pose(0.5f, 0, 0));
    EXPECT_TRUE(glue.active);
    struct Case {
        float linear, angular;
        int rows;
    };
    RowStore store;
    // A limit of zero drops its whole group of three rows, which gives the counts 6, 3, 3 and 0.
    for (const Case& c : {Case{kPholmFloatMax, kPholmFloatMax, 6}, Case{4.0f, 0.0f, 3},
                          Case{0.0f, 5.0f, 3}, Case{0.0f, 0.0f, 0}}) {
        glue.SetLimits(c.linear, c.angular);
        const PholmSolverRow* rows = store.Add(&glue);
        ASSERT_EQ(store.Added(), c.rows);
        for (int k = 0; k < c.rows; ++k) {
            store.solver->rows[k].impulse = float(k + 1);
            EXPECT_NEAR(rows[k].error, 0.0f, 1e-6f);  // glued where they are
            // The angular rows come first when they exist. With {4, 0} they are gone, the linear
            // rows move up to 0..2, and all three must carry 4.
            EXPECT_EQ(rows[k].upper, c.angular != 0.0f && k < 3 ? c.angular : c.linear);
        }
        EXPECT_EQ(store.Read(&glue), c.rows);
        // The third impulse written is 3, so it must arrive as the last component of whichever
        // group is switched on.
        if (c.rows == 3) {
            EXPECT_EQ(c.linear != 0.0f ? glue.linearImpulses[2] : glue.angularImpulses[2], 3.0f);
        }
    }
    EXPECT_EQ(glue.linearGain, 0.5f);  // the library-wide gain at every AddRows
    delete a;
    delete b;
}

TEST_F(Bodies, GlueErrorsAgainstTheTurnAndTheGap) {
    RigidBody* a = GlueTestBox(Pose(0, 0, 0));
    RigidBody* b = GlueTestBox(GlueTestTurn(1, 10.0f, 1.2f));
    GlueJoint glue(a, b);
    glue.SetFrameParts(PholmQuatIdentity(), P(0.5f, 0, 0), PholmQuatIdentity(), P(-0.5f, 0, 0));
    RowStore store;
    const PholmSolverRow* rows = store.Add(&glue);
    ASSERT_EQ(store.Added(), 6);
    // Minus half the turn, 0.1745 rad about y, against the turn of B.
    PholmDynamics probe;
    probe.SetVelocitiesTowards(b->matrix, P(0, 0, 0), 1.0f);  // the turn as an angular velocity
    EXPECT_NEAR(rows[0].error, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(rows[1].error), 0.0873f, 1e-4f);
    // The magnitude was checked above. The negative product fixes the sign without assuming which
    // way a positive turn about y goes.
    EXPECT_LT(rows[1].error * probe.angularVelocity.y, 0.0f);
    EXPECT_NEAR(rows[2].error, 0.0f, 1e-6f);
    // The points: (0.5, 0, 0) on A and B's (-0.5, 0, 0) turned, 0.5 of the gap.
    const float gapX = 1.2f - 0.5f * std::cos(10.0f * kGlueTestDegree) - 0.5f;
    // The gap is 1.2 - 0.4924 - 0.5 = 0.2076, so the row asks for about 0.1038.
    EXPECT_NEAR(rows[3].error, 0.5f * gapX, 1e-5f);
    EXPECT_NEAR(rows[5].error, 0.5f * 0.5f * std::sin(10.0f * kGlueTestDegree), 1e-5f);
    PholmVec qa, qb;
    glue.GetBodyOrientations(&qa, &qb);
    EXPECT_NEAR(qa.w, 1.0f, 1e-6f);
    // A unit quaternion holds the sine of half the angle, hence 5 degrees for a turn of 10. The
    // absolute value is needed because q and -q are the same turn.
    EXPECT_NEAR(std::fabs(qb.y), std::sin(5.0f * kGlueTestDegree), 1e-6f);

    // Held by a glue to the world, B turns back to the world's orientation.
    GlueJoint hold(nullptr, b);
    hold.SetFrames(g_pholmSettings.identity, g_pholmSettings.identity);
    // The zero linear limit leaves B's position free, so only the three angular rows act.
    hold.SetLimits(0.0f, kPholmFloatMax);
    b->stateFlags &= uint8_t(~kPholmBodyGravity);
    for (int i = 0; i < 20; ++i)
        SolveByHand(store.solver, {b}, {&hold}, 1.0f / 60.0f);
    QoQuat q;
    QoMtxToQuat(&b->matrix, &q);
    // Twice the arcsine of y turns the quaternion back into an angle, which must have fallen from
    // 10 degrees to under 2.
    EXPECT_LT(2.0f * std::asin(std::fabs(q.y)), 2.0f * kGlueTestDegree);
    delete a;
    delete b;
}

TEST_F(Bodies, RagDollTwistLimit) {
    RigidBody* a = GlueTestBox(Pose(0, 0, 0));
    RigidBody* b = GlueTestBox(Pose(0, 0, 0));
    RagDollJoint joint(a, b, g_pholmSettings.identity, g_pholmSettings.identity);
    EXPECT_TRUE(joint.active);
    const float cone[2] = {90.0f, 90.0f}, twist[2] = {-20.0f, 20.0f};
    joint.SetLimits(cone, twist);
    RowStore store;
    b->SetMatrix(GlueTestTurn(1, 30.0f));
    store.Add(&joint);
    // 30 degrees is already past the upper limit of 20, yet no row appears: SetLimits stores the
    // range but does not switch the limit on.
    EXPECT_EQ(store.Added(), 3);  // both limits off
    EXPECT_EQ(joint.rowCount, 3);
    joint.twistMode = kPholmRagDollLimitOn;
    struct Case {
        float turn, lower, upper, error;
    };
    // The turn passes the limit by 10 degrees, of which 0.3 are tolerated. The remaining 9.7 are
    // 0.1693 rad, and a tenth of that, 0.01693, is the row's error. The bounds let the row push
    // only back towards the range.
    const float beyond = (10.0f - 0.3f) * kGlueTestDegree;
    for (const Case& c : {Case{30.0f, -kPholmFloatMax, 0.0f, -0.1f * beyond},
                          Case{-30.0f, 0.0f, kPholmFloatMax, 0.1f * beyond}}) {
        b->SetMatrix(GlueTestTurn(1, c.turn));
        const PholmSolverRow* rows = store.Add(&joint);
        ASSERT_EQ(store.Added(), 4);
        EXPECT_EQ(joint.twistLimited, 1);
        EXPECT_EQ(joint.rowCount, 4);
        EXPECT_EQ(rows[3].lower, c.lower);
        EXPECT_EQ(rows[3].upper, c.upper);
        EXPECT_NEAR(rows[3].error, c.error, 2e-6f);
        // -1.5 lies outside the second case's bounds of zero and up, so Read must pass on the
        // solver's value without clamping it.
        store.solver->rows[3].impulse = -1.5f;
        EXPECT_EQ(store.Read(&joint), 4);
        EXPECT_EQ(joint.impulses[3], -1.5f);
    }
    b->SetMatrix(GlueTestTurn(1, 15.0f));
    store.Add(&joint);
    EXPECT_EQ(store.Added(), 3);
    EXPECT_EQ(joint.twistLimited, 0);
    delete a;
    delete b;
}

TEST_F(Bodies, RagDollConeLimit) {
    RigidBody* a = GlueTestBox(Pose(0, 0, 0));
    RigidBody* b = GlueTestBox(Pose(0, 0, 0));
    RagDollJoint joint(a, b, g_pholmSettings.identity, g_pholmSettings.identity);
    const float cone[2] = {45.0f, 30.0f}, twist[2] = {-90.0f, 90.0f};
    joint.SetLimits(cone, twist);
    // The order is crossed: the second cone entry, 30 degrees, feeds coneSine1 and the first, 45
    // degrees, feeds coneSine2.
    EXPECT_NEAR(joint.coneSine1, 0.5f, 1e-5f);  // the x direction: 30 degrees
    EXPECT_NEAR(joint.coneSine2, std::sqrt(0.5f), 1e-5f);
    joint.coneMode = kPholmRagDollLimitOn;
    PholmVec axis;
    const QoMtx& identity = g_pholmSettings.identity;
    // Inside: 20 degrees towards x, 40 towards z.
    for (const QoMtx& turn : {GlueTestTurn(2, 20.0f), GlueTestTurn(0, 40.0f)}) {
        // Row 1 of the turn is the limb's direction. The 40 degree case would fail against the 30
        // degree limit, so this also proves that each limit belongs to its own direction.
        EXPECT_EQ(joint.ConeViolation(identity, V(turn.m[1][0], turn.m[1][1], turn.m[1][2]), &axis),
                  -kPholmFloatMax);
        b->SetMatrix(turn);
        RowStore store;
        store.Add(&joint);
        EXPECT_EQ(store.Added(), 3);
        EXPECT_EQ(joint.coneLimited, 0);
    }
    // 60 degrees towards -x: 30 beyond the cone's edge, which is at 30.
    const QoMtx out = GlueTestTurn(2, 60.0f);
    const PholmVec limb = V(out.m[1][0], out.m[1][1], out.m[1][2]);
    const float v = joint.ConeViolation(identity, limb, &axis);
    EXPECT_NEAR(v, 0.5f, 1e-5f);  // the sine of the angle beyond the edge
    EXPECT_NEAR(std::fabs(axis.z), 1.0f, 1e-5f);
    b->SetMatrix(out);
    RowStore store;
    const PholmSolverRow* rows = store.Add(&joint);
    ASSERT_EQ(store.Added(), 4);
    EXPECT_EQ(joint.coneLimited, 1);
    EXPECT_EQ(rows[3].upper, 0.0f);
    // The tolerance is 0.3 degrees in radians, taken straight from the sine: -0.1 * 0.49476 =
    // -0.0495.
    EXPECT_NEAR(rows[3].error, -0.1f * (0.5f - 0.005235988f), 1e-6f);
    EXPECT_EQ(store.Read(&joint), 4);
    // With a twist range the swing without twist lies below: both rows.
    const float narrow[2] = {10.0f, 20.0f};
    // The swing has a twist of about 0, below the new minimum of 10, so the twist limit is broken
    // from below while the cone stays broken too. The cone mode set earlier survives this call.
    joint.SetLimits(cone, narrow);
    joint.twistMode = kPholmRagDollLimitOn;
    rows = store.Add(&joint);
    ASSERT_EQ(store.Added(), 5);
    EXPECT_EQ(joint.rowCount, 5);
    EXPECT_EQ(rows[3].lower, 0.0f);  // the twist row, then the cone row
    EXPECT_EQ(rows[4].upper, 0.0f);
    EXPECT_EQ(store.Read(&joint), 5);
    EXPECT_EQ(joint.rowCount, 5);
    joint.twistMode = kPholmRagDollLimitOff;

    // A cone of 0 degrees holds the limb nearly straight, with finite rows.
    const float shut[2] = {0.0f, 0.0f};
    // The sine must stay above zero even for a shut cone, or a division by it would spoil the
    // rows. An upright limb still counts as inside.
    joint.SetLimits(shut, twist);
    EXPECT_GT(joint.coneSine1, 0.0f);
    EXPECT_EQ(joint.ConeViolation(identity, V(0, 1, 0), &axis), -kPholmFloatMax);
    const QoMtx tilted = GlueTestTurn(0, 5.0f);
    b->SetMatrix(tilted);
    rows = store.Add(&joint);
    ASSERT_EQ(store.Added(), 4);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(rows[3].aAngular[k])) << k;
    EXPECT_LT(rows[3].error, 0.0f);
    delete a;
    delete b;
}

TEST_F(Bodies, RagDollFramesFromTheWorld) {
    RigidBody* a = GlueTestBox(Pose(1, 2, 3, 0x1000, 0, 0x0400));
    RigidBody* b = GlueTestBox(Pose(1, 1.2f, 3, 0, 0x2000, 0));
    RagDollJoint joint(a, b, g_pholmSettings.identity, g_pholmSettings.identity);
    const QoMtx shoulder = Pose(1, 1.6f, 3, 0, 0x0800, 0);
    // Both bodies get the same world frame, so their local frames differ but must lead back to one
    // place.
    joint.SetFramesFromWorld(shoulder, shoulder);
    QoMtx fa, fb;
    joint.GetWorldFrames(&fa, &fb);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(fa.m[r][k], fb.m[r][k], 2e-5f);
    RowStore store;
    const PholmSolverRow* rows = store.Add(&joint);
    // The frames agree only to about 2e-5, yet the errors must be exactly zero: a gap of rounding
    // size may not cause a correction.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rows[k].error, 0.0f);
    delete a;
    delete b;
}

}  // namespace
