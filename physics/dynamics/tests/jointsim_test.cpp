// Joints stepped by a world: a chain of capsules on ball joints swinging
// down from the horizontal, and a door on a limited hinge pushed against its
// limits.
#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/hingejoint.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kJointSimStep = 1.0f / 60.0f;
constexpr int kJointSimLinks = 10;
constexpr float kJointSimRadius = 0.1f;
constexpr float kJointSimHalf = 0.2f;
constexpr float kJointSimLength = 2.0f * (kJointSimRadius + kJointSimHalf);  // 0.6
constexpr float kJointSimTop = 5.0f;

struct JointSim : WorldTest {
    // The worlds first (they refer to the joints), then the joints.
    void TearDown() override {
        PholmWorld::SetCallBacks(nullptr);
        worlds.clear();
        for (Joint* j : owned)
            delete j;
        WorldTest::TearDown();
    }
    // Capsules along +x from the world point (0, 5, 0), each turned to lie
    // along x, joined end to end; the first hangs from the point.
    void BuildChain(PholmWorld* w) {
        for (int i = 0; i < kJointSimLinks; ++i) {
            RigidBody* link = Own(PholmMakeCapsuleBody(1.0f, kJointSimRadius, kJointSimHalf));
            link->SetMatrix(
                Pose(kJointSimLength * (float(i) + 0.5f), kJointSimTop, 0, 0, 0, 0x4000));
            w->AddEntity(link);
            RigidBody* previous = links.empty() ? nullptr : links.back();
            auto* joint = new BallJoint(previous, link);
            joint->SetAnchor(P(kJointSimLength * float(i), kJointSimTop, 0));
            if (previous)
                w->IgnorePair(previous, link);
            w->AddJoint(joint);
            owned.push_back(joint);
            links.push_back(link);
            joints.push_back(joint);
        }
    }
    // The largest gap between the two anchors of any joint.
    float WidestGap() const {
        float widest = 0.0f;
        for (BallJoint* j : joints) {
            j->UpdateAnchors();
            const float dx = j->worldAnchorB.x - j->worldAnchorA.x;
            const float dy = j->worldAnchorB.y - j->worldAnchorA.y;
            const float dz = j->worldAnchorB.z - j->worldAnchorA.z;
            widest = std::max(widest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        return widest;
    }
    // Kinetic energy (both parts) and the potential energy above the lowest
    // point the chain can reach.
    float Energy(float gravity) const {
        float e = 0.0f;
        const float floor = kJointSimTop - float(kJointSimLinks) * kJointSimLength;
        for (const RigidBody* b : links) {
            const PholmDynamics* d = b->dynamics;
            const PholmVec& v = d->linearVelocity;
            e += 0.5f * d->mass * (v.x * v.x + v.y * v.y + v.z * v.z);
            for (int k = 0; k < 3; ++k) {
                const float* axis = b->matrix.m[k];
                const PholmVec& w = d->angularVelocity;
                const float about = w.x * axis[0] + w.y * axis[1] + w.z * axis[2];
                e += 0.5f * (about * about) / d->inverseInertia[k];
            }
            e += d->mass * -gravity * (d->position.y - floor);
        }
        return e;
    }
    std::vector<RigidBody*> links;
    std::vector<BallJoint*> joints;
    std::vector<Joint*> owned;
};

struct JointSimRun {
    float widest = 0.0f;
    float restGap = 0.0f;
    float highestEnergy = 0.0f;
    float startEnergy = 0.0f;
    std::vector<QoMtx> poses;
};

TEST_F(JointSim, ChainOfCapsulesHoldsTogether) {
    const auto run = [&]() {
        links.clear();
        joints.clear();
        PholmWorld* w = NewWorld();
        BuildChain(w);
        JointSimRun r;
        r.startEnergy = Energy(w->GetGravity());
        for (int step = 1; step <= 900; ++step) {
            w->Step(kJointSimStep);
            r.widest = std::max(r.widest, WidestGap());
            r.highestEnergy = std::max(r.highestEnergy, Energy(w->GetGravity()));
        }
        r.restGap = WidestGap();
        for (RigidBody* b : links)
            r.poses.push_back(b->matrix);
        return r;
    };
    const JointSimRun first = run();
    EXPECT_LT(first.widest, 0.25f * kJointSimLength);
    EXPECT_LT(first.restGap, 0.03f);
    EXPECT_LT(first.highestEnergy, 1.01f * first.startEnergy);
    // The chain hangs: its last link below the first.
    EXPECT_LT(first.poses.back().m[3][1], kJointSimTop - 4.0f);
    const JointSimRun second = run();
    ASSERT_EQ(first.poses.size(), second.poses.size());
    EXPECT_EQ(
        std::memcmp(first.poses.data(), second.poses.data(), first.poses.size() * sizeof(QoMtx)),
        0);
}

TEST_F(JointSim, DoorStaysWithinItsLimits) {
    PholmWorld* w = NewWorld();
    // A 1 x 2 m door of 10 kg hinged along its left edge at x = 0.
    RigidBody* door = Own(PholmMakeBoxBody(10.0f, V(0.5f, 1.0f, 0.05f)));
    door->SetMatrix(Pose(0.5f, 1.0f, 0));
    w->AddEntity(door);
    auto* hinge = new LimitedHinge(nullptr, door);
    const QoMtx frame = Pose(0, 1.0f, 0);
    hinge->SetFramesFromWorld(frame, frame);
    hinge->SetLimitMode(0);
    hinge->SetLimits(-30.0f, 45.0f);
    w->AddJoint(hinge);
    owned.push_back(hinge);
    float lowest = 0.0f, highest = 0.0f;
    // The limit row acts once the limit is passed, so a door arriving at it
    // goes on for at most one step's turn: it is swung there gently (under
    // 2 degrees a step) and then pushed hard against it, one way and then
    // the other.
    struct Phase {
        int steps;
        float push;  // newtons at the free edge, along z
    };
    const Phase phases[] = {{60, -20.0f}, {60, -4000.0f}, {90, 20.0f}, {60, 4000.0f}};
    for (const Phase& phase : phases) {
        for (int step = 0; step < phase.steps; ++step) {
            const QoMtx& m = door->matrix;
            const PholmVec edge = P(m.m[3][0] + 0.5f * m.m[0][0], m.m[3][1] + 0.5f * m.m[0][1],
                                    m.m[3][2] + 0.5f * m.m[0][2]);
            door->dynamics->AddForceAtPoint(V(0, 0, phase.push), edge);
            door->Wake();
            w->Step(kJointSimStep);
            QoMtx fa, fb;
            hinge->GetWorldFrames(&fa, &fb);
            const PholmVec a0 = V(fa.m[0][0], fa.m[0][1], fa.m[0][2]);
            const PholmVec a1 = V(fa.m[1][0], fa.m[1][1], fa.m[1][2]);
            const PholmVec b0 = V(fb.m[0][0], fb.m[0][1], fb.m[0][2]);
            const float angle = PholmSignedAngle(a1, a0, b0) / 0.017453292f;
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
            ASSERT_GT(angle, -32.0f) << phase.push << " " << step;
            ASSERT_LT(angle, 47.0f) << phase.push << " " << step;
            // Held at its hinge line.
            ASSERT_NEAR(fb.m[3][0], 0.0f, 0.05f) << step;
            ASSERT_NEAR(fb.m[3][2], 0.0f, 0.05f) << step;
        }
    }
    // Both limits were reached.
    EXPECT_GT(highest, 43.0f);
    EXPECT_LT(lowest, -28.0f);
}

}  // namespace
