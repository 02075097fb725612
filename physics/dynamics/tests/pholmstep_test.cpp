#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kStepTestDt = 1.0f / 30.0f;

struct Column {
    std::vector<RigidBody*> boxes;
};

// A column of n unit boxes standing on the floor at (x, z), each resting a
// little above the one below.
Column StepTestColumn(WorldTest* t, PholmWorld* w, int n, float x, float z) {
    const float gap = getenv("GAP") ? float(atof(getenv("GAP"))) : 1.002f;
    Column c;
    for (int i = 0; i < n; ++i) {
        RigidBody* b = t->UnitBox(Pose(x, 0.5f + float(i) * gap, z));
        w->AddEntity(b);
        c.boxes.push_back(b);
    }
    return c;
}

float StepTestEnergy(const std::vector<RigidBody*>& bodies, float g) {
    float e = 0.0f;
    for (RigidBody* b : bodies) {
        const PholmDynamics* d = b->dynamics;
        const PholmVec& v = d->linearVelocity;
        const PholmVec& w = d->angularVelocity;
        e += 0.5f * d->mass * (v.x * v.x + v.y * v.y + v.z * v.z);
        // The inertia of a unit cube of mass m about its centre is m / 6.
        e += 0.5f * (d->mass / 6.0f) * (w.x * w.x + w.y * w.y + w.z * w.z);
        e += d->mass * -g * d->position.y;
    }
    return e;
}

float StepTestDeepest(PholmWorld* w) {
    float deepest = -1.0f;
    for (PholmIsland* i = w->islands; i; i = i->next)
        for (EntityPair* p = i->pairs; p; p = p->next)
            if (p->pairKind == kPholmPairBody)
                for (Joint* j = static_cast<BodyPair*>(p)->contacts; j; j = j->next)
                    deepest = std::max(deepest, static_cast<ContactJoint*>(j)->depth);
    return deepest;
}

using StepTest = WorldTest;

TEST_F(StepTest, ColumnsSettleAndSleep) {
    for (int n : {5, 10}) {
        SCOPED_TRACE(n);
        PholmWorld* w = NewWorld();
        if (getenv("IT")) w->SetSolverIterations(atoi(getenv("IT")));
        w->AddEntity(Floor());
        Column c = StepTestColumn(this, w, n, 0.0f, 0.0f);
        float e60 = 0.0f;
        const float lift = float(n) * 9.8f * 0.001f;
        for (int step = 1; step <= 400; ++step) {
            if (getenv("SUB")) w->StepSubdivided(kStepTestDt, atoi(getenv("SUB"))); else w->Step(kStepTestDt);
            const float e = StepTestEnergy(c.boxes, w->GetGravity());
            if (step == 60)
                e60 = e;
            if (step > 60) {
                EXPECT_LE(e, e60 + lift) << "step " << step;
            }
            if (step > 30) {
                EXPECT_LE(StepTestDeepest(w), 0.05f) << "step " << step;
            }
            if (step % 50 == 0)
                printf("n %d step %d top y %f deepest %f e %f asleep %d\n", n, step,
                       c.boxes.back()->matrix.m[3][1], StepTestDeepest(w), e,
                       int(c.boxes.back()->IsAsleep()));
        }
        for (RigidBody* b : c.boxes)
            EXPECT_TRUE(b->IsAsleep());
        EXPECT_FALSE(c.boxes.back()->IsIslandAwake());
        EXPECT_NEAR(c.boxes.back()->matrix.m[3][1], float(n) - 0.5f, 0.05f);
    }
}

}  // namespace
