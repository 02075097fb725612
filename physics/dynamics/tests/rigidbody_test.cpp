/*
 * Steps single bodies by hand with BeginStep and EndStep and compares their velocity, pose and
 * sleep state with values worked out in the tests. A body holds its shape and, unless it is
 * static, a motion record with mass, velocity and force; SetMatrix carries the body's pose into
 * that record. BeginStep sets up the world inverse inertia that EndStep clears again, so the two
 * are normally called as a pair. Sleep is decided from the squared speeds and a counter of quiet
 * steps, which some tests drive directly through UpdateSleep.
 */
#include "physics/dynamics/rigidbody.h"

#include "physics/dynamics/pholmisland.h"
#include "physics/dynamics/tests/dynamics_support.h"

#include "davade/qomath/qomtx.h"

#include <cmath>
#include <iterator>

namespace {

// A shape that counts its deletions.
struct BodyTestCountingGeom : Geom {
    explicit BodyTestCountingGeom(int* deaths) : Geom(kPholmGeomBox), deaths(deaths) {}
    // The counter belongs to the test and outlives the shape, so it can still be read after the
    // delete.
    ~BodyTestCountingGeom() override { ++*deaths; }
    void DebugDraw() override {}
    Geom* Clone() const override { return nullptr; }
    // The box ignores the matrix, and its three half sizes differ so that mixed-up axes would
    // show.
    void GetBounds(PholmVec* min, PholmVec* max) const override {
        *min = V(-1, -2, -3);
        *max = V(1, 2, 3);
    }
    Geom* GetChild(int) override { return nullptr; }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}
    int* deaths;
};

// One number covers all three components, so a single comparison can show a vector is zero; w is
// left out.
float BodyTestLengthSq(const PholmVec& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

TEST_F(Bodies, EntityShapeOwnershipBoundsAndPosition) {
    int deaths = 0;
    auto* entity = new Entity;
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->layer, 0x40);  // group 0, dynamic
    PholmVec min, max;
    // Without a shape the bounds shrink to one point at the origin.
    entity->GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, 0, 0, 0, 0);
    EXPECT_EQ(min.w, 1.0f);
    EXPECT_VEC3_NEAR(max, 0, 0, 0, 0);
    entity->RefreshBroadPhase();  // no shape, no proxy: nothing to do

    auto* first = new BodyTestCountingGeom(&deaths);
    auto* second = new BodyTestCountingGeom(&deaths);
    // SetGeom links the shape back to its entity and to the entity's own matrix, so the shape
    // follows the pose through a pointer and not a copy.
    entity->SetGeom(first);
    EXPECT_EQ(first->body, entity);
    EXPECT_EQ(first->matrix, &entity->matrix);
    entity->SetGeom(second);  // the first is not deleted
    EXPECT_EQ(deaths, 0);
    entity->GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(max, 1, 2, 3, 0);

    // With the pointer cleared first, the later check can pass only if SetPosition itself links
    // the shape to the matrix again.
    second->SetMatrix(nullptr);
    entity->SetPosition(P(4, 5, 6));  // in no world: the matrix and the shape only
    EXPECT_EQ(entity->matrix.m[3][0], 4.0f);
    EXPECT_EQ(entity->matrix.m[3][2], 6.0f);
    EXPECT_EQ(entity->matrix.m[3][3], 1.0f);
    EXPECT_EQ(second->matrix, &entity->matrix);
    entity->RefreshInWorld();

    delete entity;  // deletes only the shape it holds
    EXPECT_EQ(deaths, 1);
    // Replacing a shape leaves it with the caller, so the test has to free this one itself.
    delete first;
    EXPECT_EQ(deaths, 2);
}

TEST_F(Bodies, IslandWakeAndSleep) {
    RigidBody body(new PholmDynamics, nullptr);
    EXPECT_FALSE(body.IsIslandAwake());
    body.Wake();  // no island: the body only
    PholmIsland island;
    // A new island is not awake, so the true result further down can come only from Wake.
    body.island = &island;
    EXPECT_FALSE(body.IsIslandAwake());
    // A counter other than zero beforehand makes the reset by Sleep visible; the same is done
    // before Wake.
    body.sleepCounter = 3;
    body.Sleep();
    EXPECT_TRUE(body.IsAsleep());
    EXPECT_EQ(body.sleepCounter, 0);
    body.sleepCounter = 1;
    body.Wake();
    EXPECT_FALSE(body.IsAsleep());
    EXPECT_EQ(body.sleepCounter, 0);
    EXPECT_TRUE(body.IsIslandAwake());
    // Locals die in reverse order, the island before the body, so the link is cut to keep the body
    // from holding a dangling pointer during its own destruction.
    body.island = nullptr;
}

TEST_F(Bodies, ConstructionAndGrownBounds) {
    RigidBody fixed(nullptr, new BoxGeom(V(1, 2, 3)));
    EXPECT_EQ(fixed.kind, kPholmEntityRigidBody);
    EXPECT_EQ(fixed.layer, kPholmLayerStatic);
    EXPECT_EQ(fixed.stateFlags, 0x18);
    EXPECT_FALSE(fixed.IsDynamic());
    PholmVec min, max;
    fixed.GetBounds(&min, &max);
    // Each side grows by a margin of 0.025: a half size of 1 becomes 1.025.
    EXPECT_VEC3_NEAR(min, -1.025f, -2.025f, -3.025f, 1e-6f);
    EXPECT_VEC3_NEAR(max, 1.025f, 2.025f, 3.025f, 1e-6f);

    // With a record: the record takes the pose; the swept bit adds the
    // velocity, unscaled, on the side it points to.
    auto* record = new PholmDynamics;
    record->SetLocalCentre(V(0, 1, 0));
    RigidBody moving(record, new BoxGeom(V(1, 1, 1)));
    moving.SetMatrix(Pose(10, 0, 0));
    EXPECT_EQ(moving.layer, kPholmLayerDynamic);
    EXPECT_TRUE(moving.IsDynamic());
    // The record's position is the centre of mass in the world, not the body's origin: (10, 0, 0)
    // plus the local centre (0, 1, 0).
    EXPECT_VEC3_NEAR(record->position, 10, 1, 0, 0);
    record->linearVelocity = V(2, -3, 0);
    moving.stateFlags |= kPholmBodySweptBounds;
    moving.GetBounds(&min, &max);
    // On x the velocity of 2 is positive and moves only the maximum: 10 + 1.025 + 2 = 13.025,
    // while the minimum stays at 10 - 1.025. On y the -3 moves only the minimum: -1.025 - 3 =
    // -4.025.
    EXPECT_VEC3_NEAR(min, 8.975f, -4.025f, -1.025f, 1e-5f);
    EXPECT_VEC3_NEAR(max, 13.025f, 1.025f, 1.025f, 1e-5f);
}

TEST_F(Bodies, DampingSlowsOnlyTheHorizontalSpeed) {
    RigidBody* body = MakeBox(2.0f, V(0.5f, 0.5f, 0.5f), Pose(0, 10, 0));
    PholmDynamics* d = body->dynamics;
    d->linearVelocity = V(3, 0, -4);
    const float dt = 1.0f / 30.0f;
    float vx = 3.0f, vz = -4.0f, vy = 0.0f;
    for (int step = 0; step < 5; ++step) {
        body->BeginStep(dt);
        body->EndStep(dt);
        // A step keeps 1 - 0.5/30, about 0.983, of the horizontal speed, so 3 becomes 2.95 after
        // the first one.
        vx = vx - 0.5f * dt * vx;
        vz = vz - 0.5f * dt * vz;
        // Gravity adds about -0.327 per step with no damping, which makes roughly -1.633 after
        // five steps.
        vy += -9.8f * dt;
        EXPECT_FLOAT_EQ(d->linearVelocity.x, vx);
        EXPECT_FLOAT_EQ(d->linearVelocity.z, vz);
        EXPECT_NEAR(d->linearVelocity.y, vy, 1e-5f);
    }
    EXPECT_LT(body->matrix.m[3][1], 10.0f);
    delete body;
}

TEST_F(Bodies, QuietBodySleepsAfterTheRateSteps) {
    struct Case {
        float rate;
        int sleepsOnStep;
    };
    // The count of quiet steps needed grows with the step rate, but not in proportion: two steps
    // at 30 last 0.067 s, three at 60 last 0.05 s.
    for (const Case c : {Case{30.0f, 2}, Case{60.0f, 3}}) {
        RigidBody* body = MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), Pose(0, 0, 0));
        // Gravity would add about 0.33 to the speed in one step at 30 per second, far too much for
        // a quiet step.
        body->stateFlags &= ~kPholmBodyGravity;
        PholmDynamics* d = body->dynamics;
        const float dt = 1.0f / c.rate;
        for (int step = 1; step <= c.sleepsOnStep; ++step) {
            // 0.01^2 = 0.0001 is under the linear limit of 0.0002, and 0.005^2 = 0.000025 under
            // the angular limit of 0.0001. Both are set anew so that every step starts equally
            // quiet.
            d->linearVelocity = V(0.01f, 0, 0);  // squared speeds below the thresholds
            d->angularVelocity = V(0, 0.005f, 0);
            body->BeginStep(dt);
            body->EndStep(dt);
            EXPECT_EQ(body->IsAsleep(), step == c.sleepsOnStep) << c.rate << " step " << step;
        }
        // Falling asleep also clears the small velocities that were left, so nothing remains to
        // drift on when the body wakes.
        EXPECT_EQ(d->linearVelocity.x, 0.0f);
        EXPECT_EQ(d->angularVelocity.y, 0.0f);
        EXPECT_EQ(body->sleepCounter, 0);
        delete body;
    }
}

TEST_F(Bodies, AMovingStepStartsTheQuietCountAgain) {
    // Quiet steps separated by a moving one never add up: at 30 steps per
    // second the body sleeps only on the second quiet step in a row.
    RigidBody body(new PholmDynamics, nullptr);
    const bool quiet[] = {true, false, true, false, true, true};
    for (size_t i = 0; i < std::size(quiet); ++i) {
        // The moving speed squared is 0.09, far above the limit. The quiet count runs 1, 0, 1, 0,
        // 1, 2; without the reset it would reach 2 at index 2 and the body would sleep too early.
        body.dynamics->linearVelocity = quiet[i] ? V(0.01f, 0, 0) : V(0, -0.3f, 0);
        // UpdateSleep takes steps per second, where BeginStep and EndStep take the length of a
        // step.
        body.UpdateSleep(30.0f);
        EXPECT_EQ(body.IsAsleep(), i + 1 == std::size(quiet)) << "step " << i;
        if (!quiet[i]) {
            EXPECT_EQ(body.sleepCounter, 0);
        }
    }
}

TEST_F(Bodies, SleepingBodyWakesAtTheSleepThresholds) {
    struct Case {
        PholmVec linear, angular;
        bool wakes;
    };
    // Each case brings only one speed near its limit, so the two limits are tested apart: 0.0137^2
    // = 0.000188 and 0.0142^2 = 0.000202 lie on either side of 0.0002.
    const Case cases[] = {
        {V(0.0137f, 0, 0), V(0, 0, 0), false},  // v^2 just below 0.0002
        {V(0, 0, 0), V(0, 0, 0.0099f), false},  // w^2 just below 0.0001
        {V(0, 0.0142f, 0), V(0, 0, 0), true},   // v^2 above 0.0002
        {V(0, 0, 0), V(0.0101f, 0, 0), true},   // w^2 above 0.0001
    };
    for (const Case& c : cases) {
        RigidBody body(new PholmDynamics, nullptr);
        body.Sleep();
        body.dynamics->linearVelocity = c.linear;
        body.dynamics->angularVelocity = c.angular;
        body.UpdateSleep(30.0f);
        EXPECT_EQ(body.IsAsleep(), !c.wakes);
        // A body that stays asleep has its velocity cleared, while one that wakes must keep it
        // untouched, hence the exact comparison.
        const float kept =
            c.wakes ? BodyTestLengthSq(c.linear) + BodyTestLengthSq(c.angular) : 0.0f;
        EXPECT_EQ(BodyTestLengthSq(body.dynamics->linearVelocity) +
                      BodyTestLengthSq(body.dynamics->angularVelocity),
                  kept);
        EXPECT_EQ(body.sleepCounter, 0);
    }
}

TEST_F(Bodies, MoveKinematicReachesTheTargetInOneStep) {
    auto* record = new PholmDynamics;
    // With the centre of mass off the origin, a turn also shifts the centre, so the linear
    // velocity has to allow for the rotation as well as the shift.
    record->SetLocalCentre(V(0.2f, -0.1f, 0.3f));
    RigidBody body(record, new BoxGeom(V(1, 1, 1)));
    QoMtx start;
    // Angles are fractions of a full turn of 0x10000: here 22.5, 45 and 11.25 degrees.
    const int angles[3] = {0x1000, 0x2000, 0x0800};
    QoMtxSetRotXYZ(&start, angles);
    start.m[3][0] = 1.0f;
    start.m[3][1] = 2.0f;
    body.SetMatrix(start);
    body.Sleep();

    // To the present pose: nothing moves and the body stays asleep.
    body.MoveKinematic(start, 30.0f);
    // The turned pose may leave a rounding error, so only a small bound is asked for; the unturned
    // pose below must give exactly zero.
    EXPECT_LT(BodyTestLengthSq(record->linearVelocity), 1e-8f);
    EXPECT_LT(BodyTestLengthSq(record->angularVelocity), 1e-8f);
    EXPECT_TRUE(body.IsAsleep());
    body.SetMatrix(Pose(1, 2, 3));
    body.MoveKinematic(Pose(1, 2, 3), 30.0f);
    EXPECT_EQ(BodyTestLengthSq(record->linearVelocity), 0.0f);
    EXPECT_EQ(BodyTestLengthSq(record->angularVelocity), 0.0f);
    body.SetMatrix(start);

    // A small turn about world y and a shift: one step at that rate gets
    // there (the orientation to first order in the turn).
    QoMtx turn, target;
    QoMtxSetRotY(&turn, 0x0100);
    // The turn comes second in the product and so acts about the world axis. It also rotates the
    // position row, so x and z are set afterwards; y stays 2 because the turn is about y.
    QoMtxMul(&target, &start, &turn);
    target.m[3][0] = 1.5f;
    target.m[3][2] = -0.5f;
    body.MoveKinematic(target, 30.0f);
    EXPECT_FALSE(body.IsAsleep());
    EXPECT_NEAR(record->angularVelocity.x, 0.0f, 1e-4f);
    // 0x0100 is 1/256 of a turn, about 0.0245 rad; covering it in 1/30 s takes about 0.736 rad/s.
    EXPECT_NEAR(record->angularVelocity.y, float(0x0100) / 65536.0f * 6.2831853f * 30.0f, 1e-3f);
    body.stateFlags |= kPholmBodyKinematic;
    record->force = V(100, 100, 100);  // game code's force never moves it
    body.BeginStep(1.0f / 30.0f);
    body.EndStep(1.0f / 30.0f);
    // The position row is compared too, so the shift of the centre must cancel out correctly at
    // the body's origin.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(body.matrix.m[r][c], target.m[r][c], 1e-4f) << r << "," << c;
}

TEST_F(Bodies, MassZeroTakesNoImpulseAndKinematicNoForce) {
    RigidBody body(new PholmDynamics, new BoxGeom(V(1, 1, 1)));  // mass 0
    PholmDynamics* d = body.dynamics;
    d->ApplyImpulse(V(5, 5, 5));
    d->ApplyImpulseAtPoint(V(5, 0, 0), V(0, 3, 0));
    d->AddForceAtPoint(V(0, 0, 7), V(2, 0, 0));
    PholmVec other = V(0, -3, 0);
    d->CollidePoint(V(0, 1, 0), V(0, 1, 0), &other, 1.0f, 1.0f, 100.0f);
    body.BeginStep(0.1f);
    body.EndStep(0.1f);
    EXPECT_EQ(BodyTestLengthSq(d->linearVelocity), 0.0f);
    EXPECT_EQ(BodyTestLengthSq(d->angularVelocity), 0.0f);
    EXPECT_VEC3_NEAR(other, 0, -3, 0, 0);

    // A static body made kinematic: forces added to it never reach its
    // velocity; EndStep without a BeginStep block is fine.
    RigidBody platform(nullptr, new BoxGeom(V(1, 1, 1)));
    // MakeKinematic gives a static body the motion record it lacks.
    platform.MakeKinematic();
    ASSERT_NE(platform.dynamics, nullptr);
    EXPECT_TRUE(platform.IsKinematic());
    EXPECT_FALSE(platform.IsDynamic());
    // The layer files a kinematic body with the dynamic ones although IsDynamic answers no, so the
    // two are not interchangeable.
    EXPECT_EQ(platform.layer & kPholmLayerMotionMask, kPholmLayerDynamic);
    PholmDynamics* record = platform.dynamics;
    platform.MakeKinematic();  // has a record: nothing
    EXPECT_EQ(platform.dynamics, record);
    // With a mass of 10 the force of 50 would give 0.5 in a step of 0.1 s, so zero velocity shows
    // the kinematic state at work and not a missing mass.
    record->SetMass(10.0f);
    record->AddForceAtPoint(V(50, 0, 0), V(0, 1, 0));
    platform.BeginStep(0.1f);
    platform.EndStep(0.1f);
    EXPECT_EQ(BodyTestLengthSq(record->linearVelocity), 0.0f);
    EXPECT_EQ(BodyTestLengthSq(record->angularVelocity), 0.0f);
    platform.EndStep(0.1f);
    EXPECT_EQ(record->worldInverseInertia, nullptr);
}

TEST_F(Bodies, WorldInverseInertiaFollowsTheOrientation) {
    // Body x turned onto world y: a torque about world x meets the body's y
    // inertia.
    auto* record = new PholmDynamics;
    record->SetMass(1.0f);
    record->SetInverseInertia(1.0f, 0.5f, 0.25f);  // inverse 1, 2, 4
    RigidBody body(record, nullptr);
    QoMtx turned;
    // 0x4000 is a quarter turn.
    QoMtxSetRotZ(&turned, 0x4000);
    body.SetMatrix(turned);
    EXPECT_NEAR(turned.m[0][1], 1.0f, 1e-6f);  // body x is world y
    PholmMatrix33 w;
    record->ComputeWorldInverseInertia(&w);
    // World x now lies along the body's y axis and takes its inverse 2, world y takes the 1 of
    // body x, and z keeps its 4.
    EXPECT_VEC3_NEAR(w.row[0], 2, 0, 0, 1e-5f);
    EXPECT_VEC3_NEAR(w.row[1], 0, 1, 0, 1e-5f);
    EXPECT_VEC3_NEAR(w.row[2], 0, 0, 4, 1e-5f);

    // An off-centre impulse spins the body about the axis of r x J, and the
    // pose turns the same way: body x (world y) turns towards -x about z.
    record->ApplyImpulseAtPoint(V(-1, 0, 0), V(0, 1, 0));
    EXPECT_VEC3_NEAR(record->linearVelocity, -1, 0, 0, 1e-6f);
    // r x J = (0, 1, 0) x (-1, 0, 0) = (0, 0, 1), times the inverse inertia 4 about z.
    EXPECT_VEC3_NEAR(record->angularVelocity, 0, 0, 4, 1e-5f);
    PholmVec pv;
    record->GetPointVelocity(V(0, 1, 0), &pv);
    // The spin adds w x r = (0, 0, 4) x (0, 1, 0) = (-4, 0, 0) to the linear -1.
    EXPECT_VEC3_NEAR(pv, -5, 0, 0, 1e-5f);
    body.stateFlags &= ~kPholmBodyGravity;
    record->linearVelocity = V(0, 0, 0);
    record->flags = 0;  // no damping
    body.BeginStep(0.01f);
    body.EndStep(0.01f);
    // 4 rad/s for 0.01 s is a turn of 0.04 rad, which takes body x from (0, 1) to (-sin 0.04, cos
    // 0.04).
    EXPECT_NEAR(body.matrix.m[0][0], -std::sin(0.04f), 1e-4f);
    EXPECT_NEAR(body.matrix.m[0][1], std::cos(0.04f), 1e-4f);
}

TEST_F(Bodies, MassFromTheShapeCentreShiftAndClone) {
    RigidBody* body = MakeBox(12.0f, V(1, 0.5f, 0.25f), Pose(0, 0, 0));
    PholmDynamics* d = body->dynamics;
    EXPECT_EQ(d->GetMass(), 12.0f);
    EXPECT_FLOAT_EQ(d->inverseMass, 1.0f / 12.0f);
    // A box with half sizes a, b, c has the inertia m/3 (b^2 + c^2) about x; here m/3 is 4, which
    // gives 1.25 and an inverse of 0.8.
    EXPECT_FLOAT_EQ(d->inverseInertia[0], 1.0f / (4.0f * (0.25f + 0.0625f)));
    EXPECT_FLOAT_EQ(d->inverseInertia[1], 1.0f / (4.0f * (1.0f + 0.0625f)));
    EXPECT_FLOAT_EQ(d->inverseInertia[2], 1.0f / (4.0f * (1.0f + 0.25f)));
    EXPECT_EQ(RigidBody(nullptr, nullptr).ComputeMassFromShape(1.0f), 0);

    d->SetMassScaleInertia(24.0f);
    // Doubling the mass doubles the inertia about z from 5 to 10, so the inverse halves to 0.1.
    EXPECT_FLOAT_EQ(d->inverseInertia[2], 0.5f / 5.0f);
    d->ShiftLocalCentre(V(0, 1, 0));  // parallel axes: + m d^2 about x and z
    // The shift of 1 along y adds 24 x 1^2 to 2.5 about x, making 26.5. About y, the axis of the
    // shift, the inertia stays 8.5.
    EXPECT_FLOAT_EQ(d->inverseInertia[0], 1.0f / (8.0f * 0.3125f + 24.0f));
    EXPECT_FLOAT_EQ(d->inverseInertia[1], 1.0f / (8.0f * 1.0625f));
    EXPECT_VEC3_NEAR(d->localCentre, 0, 1, 0, 0);

    QoMtx full;
    d->GetInverseInertiaMatrix(&full);
    // Both mirrored entries are set to keep the matrix symmetric; the record stores the pair once,
    // in slot 3.
    full.m[0][1] = full.m[1][0] = 0.01f;
    d->SetInverseInertiaMatrix(full);
    EXPECT_EQ(d->inverseInertia[3], 0.01f);

    body->name = "crate";
    body->stateFlags |= kPholmBodyPlaced | kPholmBodySweptBounds;
    body->SetMatrix(Pose(3, 4, 5));
    d->linearVelocity = V(1, 1, 1);
    RigidBody* copy = body->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->world, nullptr);
    EXPECT_STREQ(copy->name, "crate");
    // The copy is in no world, and the placed bit is the one flag it does not take over.
    EXPECT_EQ(copy->stateFlags, body->stateFlags & ~kPholmBodyPlaced);
    ASSERT_NE(copy->geom, nullptr);
    // The shape is cloned rather than shared, so each body can delete its own.
    EXPECT_NE(copy->geom, body->geom);
    EXPECT_EQ(copy->geom->body, copy);
    ASSERT_NE(copy->dynamics, nullptr);
    EXPECT_EQ(copy->dynamics->mass, 24.0f);
    EXPECT_EQ(copy->dynamics->inverseInertia[3], 0.01f);
    EXPECT_EQ(BodyTestLengthSq(copy->dynamics->linearVelocity), 0.0f);  // motion starts afresh
    // The shifted centre is copied as well: the pose (3, 4, 5) plus (0, 1, 0).
    EXPECT_VEC3_NEAR(copy->dynamics->position, 3, 5, 5, 0);
    delete copy;
    delete body;
}

TEST_F(Bodies, CollidePointExchangesMomentumWithAPointMass) {
    auto* record = new PholmDynamics;
    record->SetMass(2.0f);
    RigidBody body(record, nullptr);
    // A point mass of 2 at -4 along y hits the body's centre; elastic.
    PholmVec other = V(0, -4, 0);
    record->CollidePoint(V(0, 0, 0), V(0, -1, 0), &other, 2.0f, 1.0f, 100.0f);
    // The closing speed is 4 and the combined mass 1 / (1/2 + 1/2) = 1, so the elastic impulse is
    // 2 x 4 = 8. Divided by 2 on each side it changes both speeds by 4, and the equal masses swap
    // velocities.
    EXPECT_VEC3_NEAR(record->linearVelocity, 0, -4, 0, 1e-5f);
    EXPECT_VEC3_NEAR(other, 0, 0, 0, 1e-5f);
    // Separating: nothing. A cap limits the impulse.
    record->CollidePoint(V(0, 0, 0), V(0, -1, 0), &other, 2.0f, 1.0f, 100.0f);
    EXPECT_VEC3_NEAR(other, 0, 0, 0, 0);
    PholmVec capped = V(0, 10, 0);
    record->linearVelocity = V(0, 0, 0);
    record->CollidePoint(V(0, 0, 0), V(0, 1, 0), &capped, 2.0f, 0.0f, 1.0f);
    // With no bounce the full impulse would be 10. The cap of 1 limits the impulse, not the speed,
    // so each mass of 2 changes by 0.5.
    EXPECT_VEC3_NEAR(record->linearVelocity, 0, 0.5f, 0, 1e-6f);
    EXPECT_VEC3_NEAR(capped, 0, 9.5f, 0, 1e-6f);
}

TEST_F(Bodies, DebugTextNamesTheMotionMassAndMaterial) {
    DebugLines captured;
    RigidBody* body = MakeBox(2.0f, V(1, 1, 1), Pose(0, 0, 0));
    body->geom->SetMaterial(5);
    body->name = "crate";
    // With neither record nor shape, the text must fall back to mass 0 and material -1 with no
    // name.
    RigidBody wall(nullptr, nullptr);
    RigidBody lift(nullptr, new BoxGeom(V(1, 1, 1)));
    lift.MakeKinematic();
    body->DebugText();
    wall.DebugText();
    lift.DebugText();
    const std::vector<std::string>& lines = DebugLines::lines();
    // Each body writes two lines, the name in the first and the motion in the second, so the
    // second lines are at 1, 3 and 5.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].find("crate"), std::string::npos);
    EXPECT_NE(lines[1].find("Mt( D ) Mass(2.00KG) GeomMat(5-Stone)"), std::string::npos);
    EXPECT_NE(lines[3].find("Mt( S ) Mass(0.00KG) GeomMat(-1-)"), std::string::npos);
    EXPECT_NE(lines[5].find("Mt( K ) Mass(0.00KG) GeomMat(0-Plastic)"), std::string::npos);
    delete body;
}

TEST_F(Bodies, StopMotionAndRecordsFromThePool) {
    // Other allocations may already be in the pool, so only the difference counts.
    const uint32_t before = PholmPool_AllocCount();
    RigidBody* body = MakeBox(1.0f, V(1, 1, 1), Pose(0, 0, 0));
    EXPECT_EQ(PholmPool_AllocCount(), before + 3);  // body, record, shape
    body->BeginStep(0.1f);
    ASSERT_NE(body->dynamics->worldInverseInertia, nullptr);
    body->EndStep(0.1f);
    EXPECT_EQ(body->dynamics->worldInverseInertia, nullptr);
    body->Sleep();
    // Velocity and force are set after Sleep, so StopMotion meets a sleeping body that still has
    // motion to clear, and it must wake it too.
    body->dynamics->linearVelocity = V(1, 2, 3);
    body->dynamics->force = V(1, 0, 0);
    body->StopMotion();
    EXPECT_FALSE(body->IsAsleep());
    EXPECT_EQ(BodyTestLengthSq(body->dynamics->linearVelocity), 0.0f);
    EXPECT_EQ(BodyTestLengthSq(body->dynamics->force), 0.0f);
    const uint32_t freeBefore = PholmPool_FreeBytes();
    delete body;
    EXPECT_GT(PholmPool_FreeBytes(), freeBefore);
}

TEST_F(Bodies, VelocityForceAndOrientationOfTheGameHelpers) {
    // AddForce goes to the centre of mass only: no torque, and one step of a
    // 2 kg body under 4 N (no gravity) gains 2 m/s x dt. AddVelocity adds,
    // SetVelocity replaces all four words.
    RigidBody* body = MakeBox(2.0f, V(1, 1, 1), Pose(0, 0, 0));
    PholmDynamics* d = body->dynamics;
    body->stateFlags = uint8_t(body->stateFlags & ~kPholmBodyGravity);
    d->AddForce(V(4, 0, 0));
    d->AddForce(V(0, 0, -2));
    EXPECT_VEC3_NEAR(d->force, 4, 0, -2, 0);
    EXPECT_EQ(BodyTestLengthSq(d->torque), 0.0f);
    d->flags = 0;  // no damping
    body->BeginStep(0.5f);
    body->EndStep(0.5f);
    // 4 N on 2 kg for 0.5 s gives 1, and -2 N gives -0.5; the 0.5 added on z next brings that back
    // to 0.
    EXPECT_VEC3_NEAR(d->linearVelocity, 1, 0, -0.5f, 1e-5f);
    d->AddVelocity(V(0, 3, 0.5f));
    EXPECT_VEC3_NEAR(d->linearVelocity, 1, 3, 0, 1e-5f);
    // The 7 in w is there to show that the fourth word is copied along with the rest.
    body->SetVelocity(PholmVec{-1, 2, 5, 7});
    EXPECT_EQ(d->linearVelocity.x, -1.0f);
    EXPECT_EQ(d->linearVelocity.z, 5.0f);
    EXPECT_EQ(d->linearVelocity.w, 7.0f);

    // A body without a record ignores SetVelocity. The same turned matrix
    // gives the same quaternion through the record and through the matrix.
    QoMtx turned;
    const int angles[3] = {0x0800, 0x1800, -0x0400};
    QoMtxSetRotXYZ(&turned, angles);
    turned.m[3][0] = 3.0f;
    RigidBody still(nullptr, new BoxGeom(V(1, 1, 1)));
    still.SetMatrix(turned);
    still.SetVelocity(V(9, 9, 9));
    body->SetMatrix(turned);
    body->SyncDynamics();
    // This body has no record and derives its quaternion from the matrix, the other reads its
    // record. A quaternion and its negative mean the same turn, so comparing the components also
    // requires both ways to agree on the sign.
    const QoQuat a = still.GetOrientationQuat();
    const QoQuat b = body->GetOrientationQuat();
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
    EXPECT_NEAR(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w, 1.0f, 1e-5f);
    EXPECT_LT(std::fabs(a.w), 0.999f);  // a real turn, not the identity
    delete body;
}

}  // namespace
