#include "physics/dynamics/balljoint.h"

#include "physics/dynamics/tests/dynamics_support.h"

#include <cmath>

namespace {

// A unit box of 1 kg at the pose.
RigidBody* BallTestBox(const QoMtx& at) { return MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), at); }

TEST_F(Bodies, BallJointErrorsOutsideTheDeadZone) {
    RigidBody* a = BallTestBox(Pose(0, 0, 0));
    RigidBody* b = BallTestBox(Pose(1.1f, 0, 0, 0, 0x1000, 0));
    RowStore store;
    struct Case {
        PholmVec gap;
        PholmVec error;
    };
    const Case cases[] = {
        {V(0.01f, 0, 0), V(0, 0, 0)},        // inside the dead zone
        {V(0.115f, 0, 0), V(0.005f, 0, 0)},  // (0.115 - 0.015) x 0.05
        {V(-0.115f, 0.02f, 0), V(-0.005f, 0.00025f, 0)},
    };
    for (const Case& c : cases) {
        BallJoint joint(a, b);
        EXPECT_FALSE(joint.active);
        const PholmVec pa = P(0.5f, 0.25f, 0.1f);
        joint.SetAnchors(pa, P(pa.x + c.gap.x, pa.y + c.gap.y, pa.z + c.gap.z));
        EXPECT_TRUE(joint.active);
        const PholmSolverRow* rows = store.Add(&joint);
        ASSERT_EQ(store.Added(), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(rows[k].bodyA, a->dynamics);
            EXPECT_EQ(rows[k].bodyB, b->dynamics);
            EXPECT_EQ(rows[k].lower, -kPholmFloatMax);
            EXPECT_EQ(rows[k].upper, kPholmFloatMax);
        }
        EXPECT_NEAR(rows[0].error, c.error.x, 1e-7f);
        EXPECT_NEAR(rows[1].error, c.error.y, 1e-7f);
        EXPECT_NEAR(rows[2].error, c.error.z, 1e-7f);
        // Lever arm on A: the anchor from A's centre, rA x (1, 0, 0).
        EXPECT_NEAR(rows[0].aAngular[1], 0.1f, 1e-6f);
        EXPECT_NEAR(rows[0].aAngular[2], -0.25f, 1e-6f);
        rows = nullptr;
        for (int k = 0; k < 3; ++k)
            store.solver->rows[k].impulse = float(k + 1);
        EXPECT_EQ(store.Read(&joint), 3);
        EXPECT_EQ(joint.impulses[2], 3.0f);
    }
    delete a;
    delete b;
}

TEST_F(Bodies, BallJointAnchorsFollowTheBodies) {
    RigidBody* a = BallTestBox(Pose(0, 0, 0));
    // Against the world: B's anchor is the fixed point.
    BallJoint hook(a, nullptr);
    hook.SetAnchor(P(0, 0.5f, 0));
    a->SetMatrix(Pose(2, 0, 0, 0, 0, 0x4000));  // turned a quarter about z
    hook.UpdateAnchors();
    EXPECT_VEC3_NEAR(hook.worldAnchorA, 1.5f, 0, 0, 1e-5f);
    EXPECT_VEC3_NEAR(hook.worldAnchorB, 0, 0.5f, 0, 0);
    RowStore store;
    const PholmSolverRow* rows = store.Add(&hook);
    EXPECT_EQ(rows[0].bodyB, nullptr);
    EXPECT_NEAR(rows[0].error, (-1.5f + 0.015f) * 0.05f, 1e-6f);

    // Body coordinates: a body with a record keeps them from its centre; a
    // present body without one is placed by its matrix; the world is itself.
    RigidBody* still = new RigidBody(nullptr, new BoxGeom(V(1, 1, 1)));
    still->SetMatrix(Pose(0, 3, 0));
    BallJoint pin(a, still);
    pin.SetBodyAnchors(P(0, 1, 0), P(0.5f, 0, 0));
    EXPECT_VEC3_NEAR(pin.worldAnchorA, 1, 0, 0, 1e-5f);  // (0, 1) turned a quarter about z
    EXPECT_VEC3_NEAR(pin.worldAnchorB, 0.5f, 3, 0, 1e-6f);
    EXPECT_VEC3_NEAR(pin.localAnchorA, 0, 1, 0, 0);
    BallJoint free(nullptr, a);
    free.SetBodyAnchors(P(4, 5, 6), P(0, 0, 0));
    EXPECT_VEC3_NEAR(free.worldAnchorA, 4, 5, 6, 0);
    EXPECT_VEC3_NEAR(free.worldAnchorB, 2, 0, 0, 1e-6f);
    delete still;
    delete a;
}

TEST_F(Bodies, DistanceJointHoldsItsLength) {
    RigidBody* a = BallTestBox(Pose(0, 0, 0));
    RigidBody* b = BallTestBox(Pose(3, 0, 0));
    DistanceJoint rod(a, b, P(0.5f, 0, 0), P(-0.5f, 0, 0));
    EXPECT_TRUE(rod.active);
    EXPECT_FLOAT_EQ(rod.restLength, 2.0f);
    b->SetMatrix(Pose(3.2f, 0, 0));  // stretched by 0.2
    RowStore store;
    const PholmSolverRow* rows = store.Add(&rod);
    ASSERT_EQ(store.Added(), 1);
    EXPECT_NEAR(rows->error, 0.1f, 1e-6f);
    EXPECT_EQ(rows->aLinear[0], 1.0f);
    EXPECT_NEAR(rows->aAngular[0], 0.0f, 1e-7f);  // rA = (0.5, 0, 0) along n
    EXPECT_EQ(rows->lower, -kPholmFloatMax);
    rod.SetLimits(0.0f, kPholmFloatMax);  // a rope: pulls only
    rows = store.Add(&rod);
    EXPECT_EQ(rows->lower, 0.0f);
    store.solver->rows[0].impulse = 4.0f;
    EXPECT_EQ(store.Read(&rod), 1);
    EXPECT_EQ(rod.impulse, 4.0f);
    rod.SetLength(1.0f);
    EXPECT_NEAR(store.Add(&rod)->error, 0.6f, 1e-6f);

    // A null body A: its anchor is a world point, at construction and later.
    DistanceJoint tether(nullptr, b, P(3.2f, 4, 0), P(0, 0, 0));
    EXPECT_FLOAT_EQ(tether.restLength, 4.0f);
    b->SetMatrix(Pose(3.2f, 1, 0));
    rows = store.Add(&tether);
    EXPECT_EQ(rows->bodyA, nullptr);
    EXPECT_NEAR(rows->error, -0.5f, 1e-6f);
    EXPECT_NEAR(rows->aLinear[1], -1.0f, 1e-6f);  // from the world point down to B

    // Coincident anchors: no direction, no row, and none read back.
    DistanceJoint point(a, nullptr, P(0, 0, 0), P(0, 0, 0));
    store.Add(&point);
    EXPECT_EQ(store.Added(), 0);
    EXPECT_EQ(point.rowsTaken, 0);
    EXPECT_EQ(store.Read(&point), 0);
    delete a;
    delete b;
}

}  // namespace
