#include "physics/dynamics/tests/recording_callbacks.h"
#include "physics/dynamics/tests/world_support.h"
#include "tools/testsupport/qo_counting_new.h"

#include "physics/collision/spheregeom.h"
#include "physics/dynamics/controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr float kStepTestFrame = 1.0f / 30.0f;
// The simulations step each frame in four: at a whole 1/30 s step with
// eight iterations a column of ten boxes sinks into itself before the warm
// start catches up, and the contacts' slow depth correction cannot lift it
// back in time.
constexpr int kStepTestSubsteps = 4;

// Records the time of each step it is given.
struct StepTestController : Controller {
    void Update(PholmWorld*, float dt) override { steps.push_back(dt); }
    const char* GetName() const override { return nullptr; }
    std::vector<float> steps;
};

using StepTest = WorldTest;

TEST_F(StepTest, SwitchesShapeTheStepTime) {
    struct Case {
        float scale;
        uint8_t fixed, pause;
        float dt;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 0.02f, {0.02f}},
        {2.0f, 0, 0, 0.02f, {0.04f}},
        {1.0f, 0, 1, 0.02f, {}},
        {1.0f, 1, 0, 5.0f, {kPholmFixedStep}},
        {3.0f, 1, 0, 0.02f, {kPholmFixedStep}},  // the scale comes first, then the fixed step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << int(c.fixed) << " " << int(c.pause));
        PholmWorld* w = NewWorld();
        StepTestController controller;
        w->AddController(&controller);
        auto* e = Own(new CountingEntity);
        w->AddEntity(e);
        PholmWorld::SetTimeScale(c.scale);
        g_pholmSettings.fixedStep = c.fixed;
        g_pholmSettings.pause = c.pause;
        w->Step(c.dt);
        EXPECT_EQ(controller.steps, c.expected);
        EXPECT_EQ(e->begins, int(c.expected.size()));
        if (!c.expected.empty()) {
            EXPECT_EQ(e->lastDt, c.expected[0]);
        }
        w->RemoveController(&controller);
        PholmSettings_ResetForTests();
    }
}

TEST_F(StepTest, HalfStepsSubdivisionAndSleepingIslands) {
    PholmWorld* w = NewWorld();
    StepTestController controller;
    w->AddController(&controller);
    auto* halves = Own(new CountingEntity);
    halves->SetLayer(uint8_t(halves->GetLayer() | kPholmLayerHalfSteps));
    auto* plain = Own(new CountingEntity);
    plain->SetPosition({10.0f, 0.0f, 0.0f, 1.0f});
    w->AddEntity(halves);
    w->AddEntity(plain);
    ASSERT_NE(halves->island, plain->island);

    w->Step(0.1f);
    EXPECT_EQ(halves->begins, 2);
    EXPECT_FLOAT_EQ(halves->lastDt, 0.05f);
    EXPECT_EQ(plain->begins, 1);
    EXPECT_EQ(halves->ends, 2);
    // No body in them stayed awake: both islands sleep and are passed over.
    EXPECT_FALSE(plain->IsIslandAwake());
    w->Step(0.1f);
    EXPECT_EQ(plain->begins, 1);
    plain->Wake();
    w->Step(0.1f);
    EXPECT_EQ(plain->begins, 2);
    EXPECT_EQ(halves->begins, 2);

    controller.steps.clear();
    w->StepSubdivided(0.001f, 4);
    EXPECT_TRUE(controller.steps.empty());
    w->StepSubdivided(0.1f, 4);
    EXPECT_EQ(controller.steps, std::vector<float>(4, 0.025f));
    w->RemoveController(&controller);

    // The freeze switch keeps the step hooks from running.
    g_pholmSettings.freeze = 1;
    plain->Wake();
    w->Step(0.1f);
    EXPECT_EQ(plain->begins, 2);
}

TEST_F(StepTest, RemovingTheJoiningPairSplitsTheIsland) {
    PholmWorld* w = NewWorld();
    w->SetGravity(0.0f);
    RigidBody* a = UnitBox(Pose(0.0f, 0.0f, 0.0f));
    RigidBody* b = UnitBox(Pose(0.9f, 0.0f, 0.0f));
    w->AddEntity(a);
    w->AddEntity(b);
    ASSERT_EQ(a->island, b->island);
    b->SetPosition({5.0f, 0.0f, 0.0f, 1.0f});
    w->Step(kStepTestFrame);
    EXPECT_EQ(PholmWorld::FindPair(a, b), nullptr);
    ASSERT_NE(a->island, nullptr);
    ASSERT_NE(b->island, nullptr);
    EXPECT_NE(a->island, b->island);
}

// ---- Simulations ---------------------------------------------------------------

struct StepTestScene {
    PholmWorld* world;
    std::vector<RigidBody*> boxes;
};

// A column of n unit boxes standing 2 mm apart on a floor.
StepTestScene StepTestColumn(WorldTest* t, int n) {
    StepTestScene s{t->NewWorld(), {}};
    s.world->AddEntity(t->Floor());
    for (int i = 0; i < n; ++i) {
        s.boxes.push_back(t->UnitBox(Pose(0.0f, 0.5f + float(i) * 1.002f, 0.0f)));
        s.world->AddEntity(s.boxes.back());
    }
    return s;
}

void StepTestFrame(PholmWorld* w) { w->StepSubdivided(kStepTestFrame, kStepTestSubsteps); }

// Kinetic energy plus m g h of the boxes.
float StepTestEnergy(const StepTestScene& s) {
    float e = 0.0f;
    for (const RigidBody* b : s.boxes) {
        const PholmDynamics* d = b->dynamics;
        const PholmVec& v = d->linearVelocity;
        const PholmVec& w = d->angularVelocity;
        e += 0.5f * d->mass * (v.x * v.x + v.y * v.y + v.z * v.z);
        e += 0.5f * (d->mass / 6.0f) * (w.x * w.x + w.y * w.y + w.z * w.z);  // a unit cube
        e -= d->mass * s.world->GetGravity() * d->position.y;
    }
    return e;
}

TEST_F(StepTest, ColumnsSettleAndSleep) {
    for (int n : {5, 10}) {
        SCOPED_TRACE(n);
        const StepTestScene s = StepTestColumn(this, n);
        const float lift = float(n) * 9.8f * 0.001f;  // the column raised by 1 mm
        float atSixty = 0.0f;
        for (int frame = 1; frame <= 400; ++frame) {
            StepTestFrame(s.world);
            const float e = StepTestEnergy(s);
            if (frame == 60)
                atSixty = e;
            if (frame > 60) {
                ASSERT_LE(e, atSixty + lift) << "frame " << frame;
            }
            if (frame > 30) {
                ASSERT_LE(DeepestContact(s.world), g_pholmSettings.contactTolerance)
                    << "frame " << frame;
            }
        }
        for (const RigidBody* b : s.boxes) {
            EXPECT_TRUE(b->IsAsleep());
            EXPECT_FALSE(b->IsIslandAwake());
        }
        EXPECT_NEAR(s.boxes.back()->matrix.m[3][1], float(n) - 0.5f, 0.05f);
        EXPECT_NEAR(s.boxes.back()->matrix.m[3][0], 0.0f, 0.1f);
    }
}

TEST_F(StepTest, ABouncingBallSleepsOnlyOnceItRests) {
    // A wooden ball of radius 0.25 dropped onto the stone floor, bouncing
    // (restitution 0.6) until its bounces die out. Its speed passes near zero
    // at the top of every bounce and on some landings; only quiet steps in a
    // row may put it to sleep, so it must be lying on the floor when it does.
    for (const float rate : {30.0f, 60.0f}) {
        for (int drop = 1; drop <= 40; ++drop) {
            const float height = 0.1f * float(drop);
            SCOPED_TRACE(testing::Message() << rate << " steps/s from " << height << " m");
            PholmWorld* w = NewWorld();  // sets the material defaults
            PholmMaterialPair entry = *PholmMaterial_GetPair(1, kWorldTestStone);
            entry.secondCoefficient = 0.6f;
            PholmMaterial_SetPair(1, kWorldTestStone, entry);
            w->AddEntity(Floor());
            auto* ball = Own(new RigidBody(new PholmDynamics, new SphereGeom(0.25f)));
            ball->geom->SetMaterial(1);
            ball->ComputeMassFromShape(-1.0f);
            ball->SetMatrix(Pose(0.0f, 0.25f + height, 0.0f));
            w->AddEntity(ball);
            int step = 0;
            for (; step < int(10.0f * rate) && !ball->IsAsleep(); ++step)
                w->Step(1.0f / rate);
            EXPECT_TRUE(ball->IsAsleep());
            EXPECT_NEAR(ball->matrix.m[3][1], 0.25f, 0.002f) << "asleep after step " << step;
        }
    }
}

// A 1 m slab whose top is y = 0, and a 0.5 m cube placed at height y.
struct StepTestSlab {
    PholmWorld* world;
    RigidBody* cube;
};
StepTestSlab StepTestCubeOnSlab(WorldTest* t, float y) {
    StepTestSlab s{t->NewWorld(), nullptr};
    s.world->AddEntity(t->StaticBox({0.5f, 0.5f, 0.5f, 0.0f}, Pose(0.0f, -0.5f, 0.0f)));
    s.cube = t->Own(MakeBox(1.0f, {0.25f, 0.25f, 0.25f, 0.0f}, Pose(0.0f, y, 0.0f)));
    s.cube->geom->SetMaterial(kWorldTestStone);
    s.world->AddEntity(s.cube);
    return s;
}

TEST_F(StepTest, ACubeSunkIntoASlabIsPushedOut) {
    // Sunk deeper than the two margins the cores overlap, and the contact
    // comes from the penetration depth: it must push the cube up.
    for (const float sunk : {0.02f, 0.05f, 0.08f, 0.1f, 0.12f, 0.15f, 0.2f}) {
        SCOPED_TRACE(sunk);
        const StepTestSlab s = StepTestCubeOnSlab(this, 0.25f - sunk);
        s.world->Step(1.0f / 60.0f);
        EXPECT_GE(s.cube->dynamics->linearVelocity.y, 0.0f);
    }
}

TEST_F(StepTest, CubesDroppedOntoASlabStayOnIt) {
    // At 1/30 s a cube falling from a few metres sinks well into the slab in
    // the step that it lands.
    for (int drop = 1; drop <= 20; ++drop) {
        const float height = 0.25f * float(drop);
        SCOPED_TRACE(height);
        const StepTestSlab s = StepTestCubeOnSlab(this, 0.25f + height);
        float lowest = kPholmFloatMax;
        for (int step = 0; step < 90; ++step) {
            s.world->Step(1.0f / 30.0f);
            lowest = std::min(lowest, s.cube->matrix.m[3][1]);
        }
        EXPECT_GT(lowest, 0.0f);  // its centre never below the slab's top
        EXPECT_NEAR(s.cube->matrix.m[3][1], 0.25f, 0.03f);
    }
}

TEST_F(StepTest, TwoWorldsSteppedInTurnStayBitIdentical) {
    const StepTestScene first = StepTestColumn(this, 6);
    const StepTestScene second = StepTestColumn(this, 6);
    for (int frame = 1; frame <= 120; ++frame) {
        StepTestFrame(first.world);
        StepTestFrame(second.world);
        for (size_t i = 0; i < first.boxes.size(); ++i)
            ASSERT_EQ(std::memcmp(&first.boxes[i]->matrix, &second.boxes[i]->matrix, sizeof(QoMtx)),
                      0)
                << "frame " << frame << " box " << i;
    }
}

// The contact keys of the world's body pairs, each with its pair.
std::vector<std::pair<const EntityPair*, int32_t>> StepTestContactKeys(const PholmWorld* w) {
    std::vector<std::pair<const EntityPair*, int32_t>> keys;
    for (const PholmIsland* i = w->islands; i; i = i->next)
        for (const EntityPair* p = i->pairs; p; p = p->next) {
            if (p->pairKind != kPholmPairBody)
                continue;
            for (const Joint* j = static_cast<const BodyPair*>(p)->contacts; j; j = j->next)
                keys.emplace_back(p, static_cast<const ContactJoint*>(j)->featureKeys[2]);
        }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// How many of the keys are not among the earlier ones (both sorted).
size_t StepTestNewKeys(const std::vector<std::pair<const EntityPair*, int32_t>>& earlier,
                       const std::vector<std::pair<const EntityPair*, int32_t>>& keys) {
    size_t fresh = 0;
    for (const auto& k : keys)
        fresh += std::binary_search(earlier.begin(), earlier.end(), k) ? 0 : 1;
    return fresh;
}

TEST_F(StepTest, AColumnOfFiveStandsAtWholeSteps) {
    // Dropped 2 mm apart and stepped at 1/60 s without subdivision: the
    // contacts keep their corners' joints, and so their warm starts, from step
    // to step (a key that comes back after a corner was cut is a new joint).
    const StepTestScene s = StepTestColumn(this, 5);
    const RigidBody* top = s.boxes.back();
    const QoMtx start = top->matrix;
    float moved = 0.0f;
    s.world->Step(1.0f / 60.0f);
    auto keys = StepTestContactKeys(s.world);
    EXPECT_EQ(keys.size(), 20u);
    size_t fresh = 0;
    for (int step = 1; step < 1000; ++step) {
        s.world->Step(1.0f / 60.0f);
        auto now = StepTestContactKeys(s.world);
        fresh += StepTestNewKeys(keys, now);
        keys = std::move(now);
        const float dx = top->matrix.m[3][0] - start.m[3][0];
        const float dy = top->matrix.m[3][1] - start.m[3][1];
        const float dz = top->matrix.m[3][2] - start.m[3][2];
        moved = std::max(moved, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    EXPECT_LT(moved, 0.02f);
    EXPECT_LE(fresh, 16u);  // a cut corner named anew now and then
}

TEST_F(StepTest, AColumnOfTenKeepsItsContactsWhileItTakesItsLoad) {
    // At whole 1/30 s steps the column of ten sinks by some 12 cm before the
    // warm-started impulses carry its weight; no corner's contact may lose its
    // joint meanwhile. (With the eight iterations it buckles later, see
    // ColumnsSettleAndSleep for the subdivided steps it needs.)
    const StepTestScene s = StepTestColumn(this, 10);
    s.world->Step(kStepTestFrame);
    auto keys = StepTestContactKeys(s.world);
    EXPECT_EQ(keys.size(), 40u);
    for (int step = 1; step < 10; ++step) {
        s.world->Step(kStepTestFrame);
        auto now = StepTestContactKeys(s.world);
        EXPECT_TRUE(now == keys) << "step " << step << ": " << StepTestNewKeys(keys, now) << " new";
        keys = std::move(now);
    }
}

TEST_F(StepTest, RemovingASupportingBoxWakesTheColumn) {
    StepTestScene s = StepTestColumn(this, 5);
    for (int frame = 0; frame < 300 && !s.boxes.back()->IsAsleep(); ++frame)
        StepTestFrame(s.world);
    ASSERT_TRUE(s.boxes.back()->IsAsleep());
    const float topBefore = s.boxes.back()->matrix.m[3][1];
    const float bottomBefore = s.boxes[0]->matrix.m[3][1];
    s.world->RemoveEntity(s.boxes[1]);
    EXPECT_FALSE(s.boxes[2]->IsAsleep());
    EXPECT_TRUE(s.boxes[2]->IsIslandAwake());
    for (int frame = 0; frame < 30; ++frame)
        StepTestFrame(s.world);
    EXPECT_LT(s.boxes.back()->matrix.m[3][1], topBefore - 0.9f);
    EXPECT_NEAR(s.boxes[0]->matrix.m[3][1], bottomBefore, 0.01f);
}

}  // namespace

namespace {

// A step takes nothing from the pool, the engine heap or operator new once
// the world's pairs, agents and contacts exist: 100 columns of ten boxes
// dropped 2 mm apart onto tiles of their own, at whole 1/30 s steps.
TEST_F(StepTest, StepsOfAThousandBodiesAllocateNothingAfterTheFirst) {
    constexpr int kColumns = 100;
    PholmWorld* world = NewWorld(2 * kColumns * 10 + 16);
    for (int c = 0; c < kColumns; ++c) {
        const float x = float(c % 10) * 3.0f, z = float(c / 10) * 3.0f;
        world->AddEntity(StaticBox({1.0f, 0.5f, 1.0f, 0.0f}, Pose(x, -0.5f, z)));
        for (int i = 0; i < 10; ++i)
            world->AddEntity(UnitBox(Pose(x, 0.5f + float(i) * 1.002f, z)));
    }
    world->Step(kStepTestFrame);
    const uint32_t poolBefore = PholmPool_AllocCount();
    const int32_t heapBefore = QoMemGetHeapTotal();
    const uint64_t newsBefore = QoCountingNewCount();
    for (int step = 0; step < 100; ++step)
        world->Step(kStepTestFrame);
    EXPECT_EQ(PholmPool_AllocCount(), poolBefore);
    EXPECT_EQ(QoMemGetHeapTotal(), heapBefore);
    EXPECT_EQ(QoCountingNewCount(), newsBefore);
}

}  // namespace

namespace {

// Islands solved together in one solve come out bit for bit as islands
// solved one by one (as they are while callbacks are installed): twelve
// columns of boxes, some shifted and turned so that they topple and touch
// their neighbours, stepped at whole 1/30 s steps. Columns of twenty fill
// the solver's row store before a batch is complete.
TEST_F(StepTest, IslandsSolvedTogetherMatchIslandsSolvedAlone) {
    struct Case {
        int height, frames;
    };
    for (const Case& k : {Case{4, 90}, Case{20, 20}}) {
        SCOPED_TRACE(k.height);
        PholmWorld* worlds[2] = {NewWorld(), NewWorld()};
        std::vector<RigidBody*> boxes[2];
        for (int w = 0; w < 2; ++w) {
            for (int c = 0; c < 12; ++c) {
                const float x = float(c % 4) * 1.6f, z = float(c / 4) * 1.6f;
                worlds[w]->AddEntity(StaticBox({0.75f, 0.5f, 0.75f, 0.0f}, Pose(x, -0.5f, z)));
                for (int i = 0; i < k.height; ++i) {
                    const float shift = 0.12f * float((c + i) % 3);
                    const int turn = (c + i) % 5 == 0 ? 1200 : 0;
                    boxes[w].push_back(
                        UnitBox(Pose(x + shift, 0.5f + float(i) * 1.002f, z, 0, turn, 0)));
                    worlds[w]->AddEntity(boxes[w].back());
                }
            }
        }
        RecordingCallBacks record;
        for (int frame = 1; frame <= k.frames; ++frame) {
            PholmWorld::SetCallBacks(&record);
            worlds[0]->Step(kStepTestFrame);
            PholmWorld::SetCallBacks(nullptr);
            worlds[1]->Step(kStepTestFrame);
            record.calls.clear();
            for (size_t i = 0; i < boxes[0].size(); ++i)
                ASSERT_EQ(std::memcmp(&boxes[0][i]->matrix, &boxes[1][i]->matrix, sizeof(QoMtx)), 0)
                    << "frame " << frame << " box " << i;
        }
    }
}

}  // namespace
