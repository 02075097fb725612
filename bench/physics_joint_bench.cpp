// World steps of jointed bodies beside Bullet's btDiscreteDynamicsWorld with
// btPoint2PointConstraint and btHingeConstraint.
//
// 20 chains of 10 capsules (radius 0.1, half length 0.2, mass 1) on ball
// joints, each hung from a world point at one end and released horizontal,
// 2 m apart so that they never meet; and 20 doors (1 x 2 x 0.1 m boxes of
// 10 kg) on hinges along their left edges limited to -30 and 45 degrees,
// started swinging at 3 rad/s one way or the other. Neighbouring links do
// not collide with each other; nothing else is in the scene. The first 300
// steps of 1/60 s are run (the scene is built again, outside the timing,
// every 300 steps); time is per step.
//
// Ours: PholmWorld::Step with its 8 solver iterations; ball joints anchored
// at the links' ends, limited hinges in limit mode 2. Bullet:
// btDbvtBroadphase, btSequentialImpulseConstraintSolver with 8 iterations,
// stepSimulation with no substeps, its default damping (none); pivots at the
// same points, hinges with setLimit in radians. The counters are the widest
// gap between the two sides of any ball joint at the end (metres) and the
// largest door angle beyond its limits (degrees).
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btPoint2PointConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/hingejoint.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kJointBenchChains = 20;
constexpr int kJointBenchLinks = 10;
constexpr int kJointBenchDoors = 20;
constexpr float kJointBenchStep = 1.0f / 60.0f;
constexpr int kJointBenchSteps = 300;
constexpr float kJointBenchRadius = 0.1f;
constexpr float kJointBenchHalf = 0.2f;
constexpr float kJointBenchLength = 2.0f * (kJointBenchRadius + kJointBenchHalf);
constexpr float kJointBenchTop = 10.0f;
constexpr float kJointBenchDegree = 0.017453292f;
constexpr float kJointBenchMin = -30.0f;
constexpr float kJointBenchMax = 45.0f;
constexpr float kJointBenchSwing = 3.0f;

// Chain c hangs from (0, top, 2c); its links lie along +x.
float JointBenchChainZ(int c) { return 2.0f * float(c); }
// Door d's hinge line is x = 20, z = 3d; the door lies along +x from it.
float JointBenchDoorZ(int d) { return 3.0f * float(d); }
constexpr float kJointBenchDoorX = 20.0f;

// How far an angle (degrees) lies outside the door's limits.
float JointBenchBeyond(float degrees) {
    return std::max(0.0f, std::max(kJointBenchMin - degrees, degrees - kJointBenchMax));
}

struct PholmJointScene {
    PholmJointScene()
        : world(new PholmWorld(kJointBenchChains * kJointBenchLinks + kJointBenchDoors + 16)) {
        for (int c = 0; c < kJointBenchChains; ++c) {
            RigidBody* previous = nullptr;
            for (int i = 0; i < kJointBenchLinks; ++i) {
                RigidBody* link = PholmMakeCapsuleBody(1.0f, kJointBenchRadius, kJointBenchHalf);
                link->SetMatrix(MakePose(kJointBenchLength * (float(i) + 0.5f), kJointBenchTop,
                                         JointBenchChainZ(c), 0, 0, 0x4000));
                world->AddEntity(link);
                auto* joint = new BallJoint(previous, link);
                joint->SetAnchor(
                    {kJointBenchLength * float(i), kJointBenchTop, JointBenchChainZ(c), 1.0f});
                if (previous)
                    world->IgnorePair(previous, link);
                world->AddJoint(joint);
                balls.push_back(joint);
                bodies.push_back(link);
                previous = link;
            }
        }
        for (int d = 0; d < kJointBenchDoors; ++d) {
            RigidBody* door = PholmMakeBoxBody(10.0f, {0.5f, 1.0f, 0.05f, 0.0f});
            door->SetMatrix(MakePose(kJointBenchDoorX + 0.5f, 1.0f, JointBenchDoorZ(d), 0, 0, 0));
            door->dynamics->angularVelocity = {0, d % 2 ? kJointBenchSwing : -kJointBenchSwing, 0,
                                               1};
            world->AddEntity(door);
            auto* hinge = new LimitedHinge(nullptr, door);
            const QoMtx frame = MakePose(kJointBenchDoorX, 1.0f, JointBenchDoorZ(d), 0, 0, 0);
            hinge->SetFramesFromWorld(frame, frame);
            hinge->SetLimitMode(2);
            hinge->SetLimits(kJointBenchMin, kJointBenchMax);
            world->AddJoint(hinge);
            hinges.push_back(hinge);
            bodies.push_back(door);
        }
    }
    ~PholmJointScene() {
        delete world;
        for (Joint* j : balls)
            delete j;
        for (Joint* j : hinges)
            delete j;
        for (RigidBody* b : bodies)
            delete b;
    }
    void Step() { world->Step(kJointBenchStep); }
    double WidestGap() const {
        float widest = 0.0f;
        for (BallJoint* j : balls) {
            j->UpdateAnchors();
            const PholmVec d = PholmVecSub3(j->worldAnchorB, j->worldAnchorA);
            widest = std::max(widest, std::sqrt(PholmVecDot3(d, d)));
        }
        return widest;
    }
    double WorstDoor() const {
        float worst = 0.0f;
        for (LimitedHinge* h : hinges) {
            QoMtx fa, fb;
            h->GetWorldFrames(&fa, &fb);
            const float a =
                PholmSignedAngle(PholmMtxRow(fa, 1), PholmMtxRow(fa, 0), PholmMtxRow(fb, 0));
            worst = std::max(worst, JointBenchBeyond(a / kJointBenchDegree));
        }
        return worst;
    }

    PholmWorld* world;
    std::vector<BallJoint*> balls;
    std::vector<LimitedHinge*> hinges;
    std::vector<RigidBody*> bodies;
};

struct BulletJointScene {
    BulletJointScene()
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          capsule(kJointBenchRadius, 2.0f * kJointBenchHalf),
          doorShape(btVector3(0.5f, 1.0f, 0.05f)) {
        world.setGravity(btVector3(0, -9.8f, 0));
        world.getSolverInfo().m_numIterations = 8;
        const btVector3 up(0, 1, 0);
        for (int c = 0; c < kJointBenchChains; ++c) {
            btRigidBody* previous = nullptr;
            for (int i = 0; i < kJointBenchLinks; ++i) {
                btRigidBody* link =
                    Add(&capsule, 1.0f,
                        MakePose(kJointBenchLength * (float(i) + 0.5f), kJointBenchTop,
                                 JointBenchChainZ(c), 0, 0, 0x4000));
                // Along the link's own y axis: its upper end is towards the
                // previous link.
                const btVector3 pivot = btVector3(0, kJointBenchLength * 0.5f, 0);
                const btVector3 world0 = link->getWorldTransform() * pivot;
                const bool upper = world0.x() < kJointBenchLength * (float(i) + 0.5f);
                const btVector3 own = upper ? pivot : -pivot;
                std::unique_ptr<btTypedConstraint> joint;
                if (previous)
                    joint = std::make_unique<btPoint2PointConstraint>(*previous, *link, -own, own);
                else
                    joint = std::make_unique<btPoint2PointConstraint>(*link, own);
                world.addConstraint(joint.get(), true);
                points.push_back(static_cast<btPoint2PointConstraint*>(joint.get()));
                constraints.push_back(std::move(joint));
                links.push_back(link);
                previous = link;
            }
        }
        for (int d = 0; d < kJointBenchDoors; ++d) {
            btRigidBody* door =
                Add(&doorShape, 10.0f,
                    MakePose(kJointBenchDoorX + 0.5f, 1.0f, JointBenchDoorZ(d), 0, 0, 0));
            door->setAngularVelocity(btVector3(0, d % 2 ? kJointBenchSwing : -kJointBenchSwing, 0));
            auto hinge = std::make_unique<btHingeConstraint>(*door, btVector3(-0.5f, 0, 0), up);
            hinge->setLimit(kJointBenchMin * kJointBenchDegree, kJointBenchMax * kJointBenchDegree);
            world.addConstraint(hinge.get(), true);
            hinges.push_back(hinge.get());
            constraints.push_back(std::move(hinge));
        }
    }
    ~BulletJointScene() {
        for (auto& c : constraints)
            world.removeConstraint(c.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    btRigidBody* Add(btCollisionShape* shape, float mass, const QoMtx& at) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = ToBullet(at);
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    void Step() { world.stepSimulation(kJointBenchStep, 0); }
    double WidestGap() const {
        float widest = 0.0f;
        for (const btPoint2PointConstraint* p : points) {
            const btVector3 a = p->getRigidBodyA().getWorldTransform() * p->getPivotInA();
            const btVector3 b = p->getRigidBodyB().getWorldTransform() * p->getPivotInB();
            widest = std::max(widest, float((b - a).length()));
        }
        return widest;
    }
    double WorstDoor() const {
        float worst = 0.0f;
        for (const btHingeConstraint* h : hinges) {
            // As ours: from the world's x to the door's about y.
            const btVector3 x = h->getRigidBodyA().getWorldTransform().getBasis().getColumn(0);
            const float angle = std::acos(std::min(1.0f, std::max(-1.0f, float(x.x()))));
            const float signedAngle = x.z() > 0.0f ? -angle : angle;
            worst = std::max(worst, JointBenchBeyond(signedAngle / kJointBenchDegree));
        }
        return worst;
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btCapsuleShape capsule;
    btBoxShape doorShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<btRigidBody*> links;
    std::vector<btPoint2PointConstraint*> points;
    std::vector<btHingeConstraint*> hinges;
};

template <class Scene>
void JointBenchRun(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    int steps = 0;
    for (auto _ : state) {
        if (steps == kJointBenchSteps) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>();
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
        ++steps;
    }
    state.counters["widest_gap_m"] = scene->WidestGap();
    state.counters["door_beyond_deg"] = scene->WorstDoor();
}

void BM_PholmJoints(benchmark::State& state) { JointBenchRun<PholmJointScene>(state); }
void BM_BulletJoints(benchmark::State& state) { JointBenchRun<BulletJointScene>(state); }

// Whole runs of 300 steps, so that both time the same stretch.
BENCHMARK(BM_PholmJoints)->Iterations(3 * kJointBenchSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletJoints)->Iterations(3 * kJointBenchSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
