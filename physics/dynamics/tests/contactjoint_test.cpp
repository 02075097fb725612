/*
 * Checks the solver rows that a contact joint writes and the state it carries from step to step.
 * Set or SetDrive gives the joint its point, normal and depth, and AddRows then appends three
 * rows: the normal first, then two tangent directions. After a solve the row impulses are read
 * back into the joint, where they start its rows in the next solve. Some tests call AddRows alone
 * and look at the rows; others run whole steps through SolveByHand and look at the resulting
 * motion as well.
 */
#include "physics/dynamics/contactjoint.h"

#include "physics/dynamics/tests/dynamics_support.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

constexpr float kContactTestStep = 1.0f / 30.0f;

// The fixture owns the solver, the box and each joint put into the joints list. The box has its
// centre at y = 0.5 and half extents of 0.5, so its lower face lies on y = 0. A joint made
// directly with new must be pushed into the list, or TearDown will not delete it.
struct Contacts : Bodies {
    void SetUp() override {
        Bodies::SetUp();
        solver = new PholmSolver(kPholmSolverStoreBytes);
        box = MakeBox(8.0f, V(0.5f, 0.5f, 0.5f), Pose(0, 0.5f, 0));
    }
    void TearDown() override {
        for (ContactJoint* j : joints)
            delete j;
        delete box;
        delete solver;
        Bodies::TearDown();
    }
    // A contact of the box against the fixed world below it.
    ContactJoint* Ground(float friction, const PholmVec& point, float depth) {
        // A null second body stands for the fixed world. The call to Set matters: a joint that was
        // only constructed stays inactive and takes no rows.
        auto* j = new ContactJoint(box, nullptr, friction, 0);
        j->Set(point, V(0, 1, 0), depth);
        joints.push_back(j);
        return j;
    }
    // The order of this list is the order in which joints take their rows, so tests that index
    // rows by number depend on it.
    std::vector<Joint*> JointList() const { return {joints.begin(), joints.end()}; }

    PholmSolver* solver = nullptr;
    RigidBody* box = nullptr;
    std::vector<ContactJoint*> joints;
};

TEST_F(Contacts, ErrorAndFrictionFromTheDepth) {
    struct Case {
        float depth, error, bound;
    };
    // Penetration is reduced by 0.001, capped at 0.25 and squared: 0.1 gives 0.099 squared =
    // 0.009801, and 1.0 gives 0.25 squared = 0.0625. A gap (negative depth) passes through
    // unchanged as the error.
    const Case cases[] = {
        {0.0005f, 0.0f, 0.4f},    // within the slop
        {0.1f, 0.009801f, 0.4f},  // (depth - 0.001)^2
        {1.0f, 0.0625f, 0.4f},    // the correction is at most 0.25
        {0.0f, 0.0f, 0.4f},       {-0.0005f, -0.0005f, 0.4f},
        {-0.002f, -0.002f, 0.0f},  // apart by more than a millimetre: no friction
    };
    ContactJoint* joint = Ground(0.4f, V(0.5f, 0, 0.5f), 0.0f);
    for (const Case& c : cases) {
        joint->Set(V(0.5f, 0, 0.5f), V(0, 1, 0), c.depth);
        // AddRows appends at the row count, so it goes back to 0 to put this case's three rows at
        // indices 0 to 2.
        solver->rowCount = 0;
        joint->AddRows(solver);
        ASSERT_EQ(solver->rowCount, 3);
        const PholmSolverRow* rows = solver->rows;
        EXPECT_NEAR(rows[0].error, c.error, 1e-8f) << c.depth;
        EXPECT_EQ(rows[0].lower, 0.0f);
        EXPECT_EQ(rows[0].upper, kPholmFloatMax);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(rows[i].upper, c.bound) << c.depth;
            EXPECT_EQ(rows[i].lower, -c.bound);
            EXPECT_EQ(rows[i].frictionCoefficient, c.bound);
            // Each friction row points at the normal row. Its bound at this stage is the bare
            // coefficient, 0.4, or 0 once the gap is too wide.
            EXPECT_EQ(rows[i].partner, &rows[0]);
            EXPECT_EQ(rows[i].error, 0.0f);
        }
    }
    // The rows: A is the box with its lever arm, B the world.
    const PholmSolverRow& n = solver->rows[0];
    EXPECT_EQ(n.bodyA, box->dynamics);
    EXPECT_EQ(n.bodyB, nullptr);
    EXPECT_VEC3_NEAR(V(n.aLinear[0], n.aLinear[1], n.aLinear[2]), 0, 1, 0, 0);
    // rA = (0.5, -0.5, 0.5) from the centre: rA x n = (-0.5, 0, 0.5).
    EXPECT_VEC3_NEAR(V(n.aAngular[0], n.aAngular[1], n.aAngular[2]), -0.5f, 0, 0.5f, 1e-6f);
    EXPECT_VEC3_NEAR(V(n.bAngular[0], n.bAngular[1], n.bAngular[2]), 0, 0, 0, 0);
}

TEST_F(Contacts, FrictionDirectionsFromTheNormalOrBodyAxes) {
    ContactJoint* joint = Ground(0.5f, V(0, 0, 0), 0.01f);
    struct Case {
        uint8_t fromBody;
        PholmVec normal, t1, t2;
    };
    // In each case t2 is the cross product normal x t1, so a change of sign in t1 also flips t2.
    // The box is not rotated, so its body axes equal the world axes. With body axes the starting
    // axis switches from y to x when the normal lies along y, because y itself would then not be a
    // tangent. The last case leaves the global setting at 0.
    const Case cases[] = {
        {0, V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)},  // the plane space of the normal
        {1, V(0, 1, 0), V(1, 0, 0), V(0, 0, -1)},  // along A's y: from its x axis
        {1, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)},   // across A's y: from its y axis
        {0, V(0, 0, 1), V(0, -1, 0), V(1, 0, 0)},
    };
    for (const Case& c : cases) {
        g_pholmSettings.contactAxesFromBody = c.fromBody;
        joint->Set(V(0, 0, 0), c.normal, 0.01f);
        solver->rowCount = 0;
        joint->AddRows(solver);
        const PholmSolverRow* rows = solver->rows;
        EXPECT_VEC3_NEAR(V(rows[1].aLinear[0], rows[1].aLinear[1], rows[1].aLinear[2]), c.t1.x,
                         c.t1.y, c.t1.z, 1e-6f);
        EXPECT_VEC3_NEAR(V(rows[2].aLinear[0], rows[2].aLinear[1], rows[2].aLinear[2]), c.t2.x,
                         c.t2.y, c.t2.z, 1e-6f);
    }
}

TEST_F(Contacts, BounceFromTheSecondSolveOnlyWithFriction) {
    for (const float friction : {0.5f, 0.0f}) {
        box->SetMatrix(Pose(0, 0.5f, 0));
        box->StopMotion();
        box->dynamics->linearVelocity = V(0, -3, 0);
        // The approach term survives from solve to solve, so each friction value needs a new
        // joint, whose term is still kPholmFloatMax. The box is reset as well, since the round
        // before leaves it moving.
        for (ContactJoint* j : joints)
            delete j;
        joints.clear();
        ContactJoint* joint = Ground(friction, V(0, 0, 0), 0.0f);
        joint->restitution = 0.5f;
        EXPECT_EQ(joint->approachTerm, kPholmFloatMax);
        SolveByHand(solver, {box}, JointList(), kContactTestStep);
        EXPECT_EQ(solver->rows[0].error, 0.0f);  // no bounce in the first solve
        const float approach = joint->approachTerm;
        // The term is a distance per step, with this step's gravity included: (-3 - 0.3267) / 30 =
        // about -0.1109.
        EXPECT_NEAR(approach, (-3.0f - 9.8f * kContactTestStep) * kContactTestStep, 1e-4f);
        EXPECT_NEAR(box->dynamics->linearVelocity.y, 0.0f, 1e-4f);

        joint->Set(V(0, 0, 0), V(0, 1, 0), 0.0f);
        SolveByHand(solver, {box}, JointList(), kContactTestStep);
        if (friction != 0.0f) {
            // Half of the stored approach is about 0.0554 per step, which divided by the step of
            // 1/30 is an upward speed of about 1.66.
            EXPECT_FLOAT_EQ(solver->rows[0].error, -approach * 0.5f);
            EXPECT_NEAR(box->dynamics->linearVelocity.y, -approach * 0.5f / kContactTestStep,
                        1e-3f);
        } else {
            EXPECT_EQ(solver->rows[0].error, 0.0f);  // frictionless pairs never bounce
            EXPECT_NEAR(box->dynamics->linearVelocity.y, 0.0f, 1e-4f);
        }
        // The term stays while the bodies rest; it goes when they separate.
        EXPECT_EQ(joint->approachTerm, approach);
        box->dynamics->linearVelocity = V(0, 5, 0);
        SolveByHand(solver, {box}, JointList(), kContactTestStep);
        EXPECT_EQ(joint->approachTerm, 0.0f);
    }
}

TEST_F(Contacts, SlowApproachDoesNotBounce) {
    ContactJoint* joint = Ground(0.5f, V(0, 0, 0), 0.0f);
    joint->restitution = 1.0f;
    // Gravity adds to the speed before it is judged: (-0.5 - 0.3267) / 30 = about -0.0276, still
    // short of 1/30 = 0.0333. Even a restitution of 1 then stores a term of 0.
    box->dynamics->linearVelocity = V(0, -0.5f, 0);  // less than 1/30 per step
    SolveByHand(solver, {box}, JointList(), kContactTestStep);
    EXPECT_EQ(joint->approachTerm, 0.0f);
}

TEST_F(Contacts, DriveRecordNeverPushesAlongTheNormal) {
    // As the checks below show, 5 bounds the row across the drive direction, while 10 bounds the
    // row along it and 0.2 is that row's error.
    const PholmContactDrive drive = {{0, 1, 0}, 0, {1, 0, 0}, 0, 5.0f, 10.0f, 0.2f};
    auto* joint = new ContactJoint(box, nullptr, 0.5f, 0);
    joints.push_back(joint);
    // A leftover impulse to start from; without it the check for 0 after the solve would hold
    // trivially.
    joint->impulses[0] = 7.0f;
    joint->SetDrive(V(0, 0, 0), &drive, 0.05f);
    EXPECT_EQ(joint->active, 1);
    EXPECT_EQ(joint->normal[1], 1.0f);
    EXPECT_EQ(joint->depth, 0.05f);
    solver->rowCount = 0;
    joint->AddRows(solver);
    const PholmSolverRow* rows = solver->rows;
    EXPECT_EQ(rows[0].lower, 0.0f);
    EXPECT_EQ(rows[0].upper, 0.0f);
    EXPECT_EQ(rows[0].error, 0.0f);
    // The normal row can carry no impulse here, so a bound tied to it would leave the drive
    // without force. The tangent rows therefore have no partner and keep fixed bounds.
    EXPECT_EQ(rows[1].partner, nullptr);
    EXPECT_EQ(rows[1].upper, 5.0f);
    EXPECT_EQ(rows[1].lower, -5.0f);
    EXPECT_EQ(rows[2].partner, nullptr);
    EXPECT_EQ(rows[2].frictionCoefficient, 10.0f);
    EXPECT_EQ(rows[2].upper, 10.0f);
    EXPECT_EQ(rows[2].error, 0.2f);
    // t2 is the drive direction, t1 across it.
    EXPECT_VEC3_NEAR(V(rows[2].aLinear[0], rows[2].aLinear[1], rows[2].aLinear[2]), 1, 0, 0, 0);
    EXPECT_VEC3_NEAR(V(rows[1].aLinear[0], rows[1].aLinear[1], rows[1].aLinear[2]), 0, 0, 1, 0);

    SolveByHand(solver, {box}, JointList(), kContactTestStep);
    EXPECT_EQ(joint->impulses[0], 0.0f);
    EXPECT_NE(joint->impulses[2], 0.0f);
    EXPECT_EQ(solver->rows[0].impulse, 0.0f);  // bounds of 0 take the warm start back
}

TEST_F(Contacts, JointsReadBackExactlyTheirOwnRows) {
    RigidBody* other = MakeBox(2.0f, V(0.5f, 0.5f, 0.5f), Pose(0, 1.5f, 0));
    ContactJoint* first = Ground(0.5f, V(0.5f, 0, 0.5f), 0.01f);
    auto* between = new ContactJoint(other, box, 0.3f, 0);
    // The point lies at y = 1, where the top of the lower box meets the bottom of the upper one.
    between->Set(V(-0.5f, 1.0f, 0.5f), V(0, 1, 0), 0.02f);
    joints.push_back(between);
    auto* idle = new ContactJoint(box, nullptr, 0.5f, 0);  // inactive
    // The inactive joint sits between the two active ones, so reading impulses back by position in
    // the list, three rows per joint, would give the last joint the wrong rows.
    joints.insert(joints.begin() + 1, idle);
    box->dynamics->linearVelocity = V(0.3f, -1, 0);
    other->dynamics->angularVelocity = V(0, 0, 2);
    SolveByHand(solver, {box, other}, JointList(), kContactTestStep);
    EXPECT_EQ(solver->rowCount, 6);  // the inactive joint took none
    const PholmSolverRow* rows = solver->rows;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first->impulses[i], rows[i].impulse);
        EXPECT_EQ(between->impulses[i], rows[3 + i].impulse);
        EXPECT_EQ(idle->impulses[i], 0.0f);
    }
    // The two values must differ, or mixed-up rows would pass the comparisons above.
    EXPECT_NE(first->impulses[0], between->impulses[0]);
    EXPECT_EQ(rows[3].bodyA, other->dynamics);
    EXPECT_EQ(rows[3].bodyB, box->dynamics);
    QoMtx a, b;
    first->GetBodyMatrices(&a, &b);
    EXPECT_EQ(QoMtxCompare(&a, &box->matrix), 0);
    EXPECT_EQ(b.m[0][0], 1.0f);  // the world's: the identity
    EXPECT_EQ(b.m[3][1], 0.0f);
    // The next step starts from them.
    solver->rowCount = 0;
    between->AddRows(solver);
    EXPECT_EQ(solver->rows[0].impulse, between->impulses[0]);
    delete other;
}

TEST_F(Contacts, AJointThatGetsNoRowsReadsNone) {
    // There is room for four rows and a joint needs three. The second joint finds one left and
    // takes none, rather than a part of its set.
    PholmSolver small(4 * kPholmSolverRowStoreBytes);
    ContactJoint* first = Ground(0.5f, V(0.5f, 0, 0.5f), 0.01f);
    ContactJoint* second = Ground(0.5f, V(-0.5f, 0, -0.5f), 0.01f);
    // A marker value: it must survive the solve, as a joint without rows must not read another
    // joint's impulse.
    second->impulses[0] = 42.0f;
    SolveByHand(&small, {box}, JointList(), kContactTestStep);
    EXPECT_EQ(small.rowCount, 3);
    EXPECT_EQ(first->impulses[0], small.rows[0].impulse);
    EXPECT_EQ(second->impulses[0], 42.0f);
    EXPECT_EQ(second->rowsTaken, 0);
}

TEST_F(Contacts, BoxOnTheWorldComesToRestAndSleeps) {
    // Four contacts at the corners of the box's lower face, against the
    // fixed world (the plane y = 0), found afresh before every step.
    box->SetMatrix(Pose(0.2f, 0.51f, -0.1f));
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        auto* j = new ContactJoint(box, nullptr, 0.5f, i);
        j->restitution = 0.3f;
        joints.push_back(j);
    }
    int step = 0;
    for (; step < 120 && !box->IsAsleep(); ++step) {
        for (int i = 0; i < 4; ++i) {
            // Each corner (x, -0.5, z) is taken through the box's current matrix, whose row 3 is
            // the translation. The depth is the corner's height negated: at the start y = 0.51 -
            // 0.5 = 0.01, so the depth is -0.01, a gap too wide for friction.
            const QoMtx& m = box->matrix;
            const float x = corners[i][0], z = corners[i][1];
            const PholmVec p = V(x * m.m[0][0] - 0.5f * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                                 x * m.m[0][1] - 0.5f * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                                 x * m.m[0][2] - 0.5f * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
            joints[i]->Set(p, V(0, 1, 0), -p.y);
        }
        SolveByHand(solver, {box}, JointList(), kContactTestStep);
    }
    // The loop also ends after 120 steps, so sleep has to be checked before the step count means
    // anything.
    ASSERT_TRUE(box->IsAsleep()) << "still moving after " << step << " steps";
    EXPECT_LT(step, 60);
    EXPECT_NEAR(box->matrix.m[3][1], 0.5f, 0.003f);
    EXPECT_NEAR(box->matrix.m[3][0], 0.2f, 0.01f);
    EXPECT_NEAR(box->matrix.m[1][1], 1.0f, 1e-5f);  // still upright
    float weight = 0.0f;
    for (ContactJoint* j : joints)
        weight += j->impulses[0];
    // The stored impulses are in units of force, not force times time: their sum is compared with
    // 8 x 9.8 = 78.4 without the step length.
    EXPECT_NEAR(weight, 8.0f * 9.8f, 0.5f);  // the normal rows carry the weight
}

}  // namespace
