#include "physics/dynamics/water.h"

#include "physics/collision/spheregeom.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>

namespace {

// A shape that counts the times its submerged part is asked for.
struct WaterTestProbe : StubGeom {
    WaterTestProbe() : StubGeom(kPholmGeomBox) {}
    void AccumulateSubmerged(float, PholmVec*, float*) const override { ++asked; }
    mutable int asked = 0;
};

struct WaterTest : WorldTest {
    // A pool of water: a static-looking box 20 x 10 x 20 whose top is y = 0.
    Water* Pool() {
        auto* water = Own(new Water);
        water->SetGeom(new BoxGeom(V(10, 5, 10)));
        water->SetPosition(P(0, -5, 0));
        return water;
    }
};

TEST_F(WaterTest, WaterEntitiesAndPairs) {
    Water* water = Pool();
    EXPECT_EQ(water->kind, kPholmEntityWater);
    EXPECT_EQ(water->layer, kPholmLayerDynamic);
    EXPECT_EQ(water->density, 998.2f);
    EXPECT_EQ(water->parameter, 10.0f);
    EXPECT_EQ(water->matrix.m[0][0], 1.0f);

    // The water comes first whichever order; a moving body gets a tumble.
    RigidBody* body = UnitBox(Pose(0, -2, 0));
    for (bool waterFirst : {true, false}) {
        body->dynamics->angularVelocity = {0, 0, 0, 1};
        WaterBodyPair* pair =
            waterFirst ? WaterBodyPair::Create(water, body) : WaterBodyPair::Create(body, water);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->pairKind, kPholmPairWater);
        EXPECT_EQ(pair->GetWater(), water);
        EXPECT_EQ(pair->GetOther(), body);
        EXPECT_VEC3_NEAR(body->dynamics->angularVelocity, 0.1f, 0.1f, 0.1f, 0);
        delete pair;
    }
    // Kinematic and static bodies keep their spin.
    body->stateFlags |= kPholmBodyKinematic;
    body->dynamics->angularVelocity = {0, 0, 0, 1};
    delete WaterBodyPair::Create(water, body);
    EXPECT_VEC3_NEAR(body->dynamics->angularVelocity, 0, 0, 0, 0);
}

TEST_F(WaterTest, BuoyancyAndDrag) {
    Water* water = Pool();
    struct Case {
        const char* what;
        float y;         // the cube's centre
        PholmVec v;      // its velocity
        PholmVec force;  // expected
    };
    // A 1 m cube: fully under at rest it gets the weight of 1 m^3 of water;
    // a quarter under moving at 2 m/s, a drag of 0.5 x 998.2 x 4 x 0.5.
    const float lift = 9782.36f;  // 998.2 x 9.8
    const Case cases[] = {
        {"fully under, at rest", -3.0f, V(0, 0, 0), V(0, lift, 0)},
        {"a quarter under, moving", 0.25f, V(2, 0, 0), V(-998.2f, lift / 4, 0)},
        {"resting on the surface", 0.5f, V(0, 0, 0), V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBody* cube = UnitBox(Pose(0, c.y, 0), 1000.0f);
        WaterBodyPair* pair = WaterBodyPair::Create(cube, water);
        PholmDynamics* d = cube->dynamics;
        d->angularVelocity = {0, 0, 0, 1};
        d->linearVelocity = c.v;
        pair->Collide(nullptr);
        EXPECT_NEAR(d->force.x, c.force.x, 0.05f);
        EXPECT_NEAR(d->force.y, c.force.y, 0.05f);
        EXPECT_NEAR(d->force.z, c.force.z, 0.05f);
        // Fully under, the force acts at the cube's centre and turns it not.
        if (c.y < 0.0f) {
            EXPECT_VEC3_NEAR(d->torque, 0, 0, 0, 0.05f);
        }
        delete pair;
    }
}

TEST_F(WaterTest, OnlyMovingBodiesAreMeasured) {
    Water* water = Pool();
    auto* probe = new WaterTestProbe;
    auto* still = Own(new RigidBody(nullptr, probe));  // static: terrain and the like
    delete WaterBodyPair::Create(water, still);
    WaterBodyPair pair(water, still);
    pair.Collide(nullptr);
    EXPECT_EQ(probe->asked, 0);

    RigidBody* driven = UnitBox(Pose(0, -3, 0));
    driven->stateFlags |= kPholmBodyKinematic;
    WaterBodyPair kinematic(water, driven);
    kinematic.Collide(nullptr);
    EXPECT_VEC3_NEAR(driven->dynamics->force, 0, 0, 0, 0);

    // Far from the water's box the shapes do not overlap: nothing.
    RigidBody* away = UnitBox(Pose(50, -3, 0));
    WaterBodyPair apart(water, away);
    apart.Collide(nullptr);
    EXPECT_VEC3_NEAR(away->dynamics->force, 0, 0, 0, 0);
}

TEST_F(WaterTest, TheWorldMakesWaterPairsAndTheTumbleComesOnce) {
    PholmWorld* w = NewWorld();
    w->SetGravity(0.0f);
    Water* water = Pool();
    w->AddEntity(water);
    RigidBody* box = UnitBox(Pose(0, -3, 0));
    w->AddEntity(box);
    EntityPair* pair = PholmWorld::FindPair(water, box);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->pairKind, kPholmPairWater);
    EXPECT_VEC3_NEAR(box->dynamics->angularVelocity, 0.1f, 0.1f, 0.1f, 0);
    float last = 0.1f;
    for (int i = 0; i < 10; ++i) {
        w->Step(1.0f / 30.0f);
        EXPECT_LT(box->dynamics->angularVelocity.x, last);
        last = box->dynamics->angularVelocity.x;
    }
    // A body leaving the water's box loses its pair.
    box->SetPosition(P(50, 0, 0));
    w->Step(1.0f / 30.0f);
    EXPECT_EQ(PholmWorld::FindPair(water, box), nullptr);
}

TEST_F(WaterTest, ALightSphereFloats) {
    // Wood (600 kg/m^3) floats with 600 / 998.2 of its volume under: a ball
    // of radius 0.5 with its centre 0.067 m under the surface. Its bobbing
    // dies out slowly (the drag grows with the square of the speed): let go
    // 1 cm above its waterline it stays close to it; dropped from 0.3 m it
    // still bobs over steps 300 to 400, some centimetres about its waterline.
    const float floating = 600.0f / 998.2f;
    const struct {
        float y;
        float lo, hi;  // the share under water, averaged over steps 300 to 400
    } cases[] = {
        {-0.057f, floating * 0.95f, floating * 1.05f},
        {0.3f, 0.5f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        PholmWorld* w = NewWorld();
        w->AddEntity(Pool());
        auto* ball = Own(new RigidBody(new PholmDynamics, new SphereGeom(0.5f)));
        ball->geom->SetMaterial(1);
        ball->ComputeMassFromShape(-1.0f);
        ball->SetMatrix(Pose(0, c.y, 0));
        w->AddEntity(ball);
        const auto* sphere = static_cast<const SphereGeom*>(ball->geom);
        float share = 0.0f;
        for (int step = 1; step <= 400; ++step) {
            w->Step(1.0f / 30.0f);
            if (step < 300)
                continue;
            PholmVec centroid = {0, 0, 0, 0};
            float under = 0.0f;
            sphere->AccumulateSubmerged(0.0f, &centroid, &under);
            share += under / sphere->GetVolume();
        }
        share /= 101.0f;
        EXPECT_GT(share, c.lo);
        EXPECT_LT(share, c.hi);
        EXPECT_NEAR(ball->matrix.m[3][0], 0.0f, 0.05f);
    }
}

TEST_F(WaterTest, AFloatingBallSleepsOnlyOnceItsBobbingHasDiedDown) {
    // The wooden ball of the test above, let go at heights around its
    // waterline (centre 0.067 m under the surface). Its bobbing slows to a
    // stop at every turning point; only quiet steps in a row may put it to
    // sleep. The quiet speeds still allow a slow bob of some 3 cm to end at
    // a turning point; a body counting every quiet step of its life freezes
    // up to 12 cm off its waterline.
    const float waterline = -0.067f;
    for (const float rate : {30.0f, 60.0f}) {
        for (int drop = -3; drop <= 4; ++drop) {
            const float y = waterline + 0.05f * float(drop);
            SCOPED_TRACE(testing::Message() << rate << " steps/s from " << y);
            PholmWorld* w = NewWorld();
            w->AddEntity(Pool());
            auto* ball = Own(new RigidBody(new PholmDynamics, new SphereGeom(0.5f)));
            ball->geom->SetMaterial(1);
            ball->ComputeMassFromShape(-1.0f);
            ball->SetMatrix(Pose(0, y, 0));
            w->AddEntity(ball);
            int step = 0;
            for (; step < int(40.0f * rate) && !ball->IsAsleep(); ++step)
                w->Step(1.0f / rate);
            EXPECT_TRUE(ball->IsAsleep());
            EXPECT_NEAR(ball->matrix.m[3][1], waterline, 0.04f) << "asleep after step " << step;
        }
    }
}

}  // namespace
