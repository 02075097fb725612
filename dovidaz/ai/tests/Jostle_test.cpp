// The avoidance pass: the temporary obstacle pool, creatures pushing each
// other apart by priority and sharing their side, and avoidance targets
// moved out of cylinders, ellipses and boxes.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/navkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The creature and the body it is wired to live in one allocation, so the pointers between them
// stay good for as long as the pair does.
struct AvoidCritter {
    AICreature c;
    AIBody body;
};

// The obstacle functions take no pool argument, so the pool is shared by the whole process. It is
// reset before and after each test, so that an obstacle left by one cannot steer a creature in the
// next.
class JostleTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIObstacleResetForTests();
        AIPlugsResetForTests();
    }
    void TearDown() override {
        AIObstacleResetForTests();
        AIPlugsResetForTests();
    }

    // A creature at (x, 0, z) whose steering and avoidance targets are
    // (tx, 0, tz); body heights -1 to 2, move radius 0.5.
    AICreature* Add(float x, float z, float tx, float tz, int32_t priority = 0) {
        // Each pair is allocated on its own because list_ and the tests keep raw pointers to it.
        // Storing the pairs by value would move them when the vector grows.
        critters_.push_back(std::make_unique<AvoidCritter>());
        AvoidCritter& k = *critters_.back();
        NavCritterWire(&k.c, &k.body, 0.0f);
        NavCritterPlace(&k.c, &k.body, x, 0.0f, z);
        k.body.bottom = -1.0f;
        k.body.top = 2.0f;
        k.c.steerTarget = VuVecMake(tx, 0.0f, tz);
        // The passes move avoidTarget and take steerTarget as the place the creature wants to go.
        // Tests that need a target inside an obstacle overwrite avoidTarget after this call.
        k.c.avoidTarget = k.c.steerTarget;
        k.c.moveRadius = 0.5f;
        k.c.priority = priority;
        list_.push_back(&k.c);
        return &k.c;
    }
    // Runs the full pass: timers are run down by dt, creatures push each other, and obstacles are
    // handled too, as the side test relies on. With dt left at 0 the side timers do not run down.
    void All(float dt = 0.0f, const uint8_t* allowance = nullptr) {
        AICreature_AvoidAll(&sys_, int32_t(list_.size()), list_.data(), allowance, dt);
    }
    // Runs the obstacle part alone. It takes no dt, so it cannot run the side timers down.
    void Obstacles() { AICreature_AvoidObstacles(&sys_, int32_t(list_.size()), list_.data()); }

    // Tests with level obstacles point this at a vector local to the test body, which has to
    // outlive the last pass made in that test.
    AISys sys_;
    std::vector<std::unique_ptr<AvoidCritter>> critters_;
    // Borrowed pointers in the order the pass sees the creatures. Clear it together with
    // critters_, or it keeps pointers to freed creatures.
    std::vector<AICreature*> list_;
};

// Height is left out, so a target whose y was changed still measures its true distance on the
// ground plane.
float AvoidDistXZ(const VuVec& a, const VuVec& b) { return QoVecDistXZ(&a, &b, nullptr); }

// ---------------------------------------------------------------------------
// Temporary pool

TEST_F(JostleTest, PoolAddsSixtyFourThenRefuses) {
    std::vector<AIObstacle*> got;
    for (int32_t i = 0; i < kAIObstaclePool; ++i) {
        // The index goes into x so that a record can be recognised later: got[7] must hold x = 7.
        AIObstacle* o = AIObstacle_Add(VuVecMake(float(i), 3.0f, 0.0f), 0.5f);
        ASSERT_NE(o, nullptr) << i;
        got.push_back(o);
    }
    EXPECT_EQ(AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f), nullptr);
    // Permanent obstacles come out of the same pool as temporary ones, so a full pool refuses
    // both.
    EXPECT_EQ(AIObstacle_AddPermanent(VuVecMake(0, 0, 0), 1.0f), nullptr);
    const AIObstacle* o = got[7];
    EXPECT_EQ(o->inUse, 1);
    EXPECT_EQ(o->flags, kAIObstaclePoint | kAIObstacleTemporary);
    EXPECT_EQ(o->shape, kAIObstacleCylinder);
    EXPECT_EQ(o->position.x, 7.0f);
    EXPECT_EQ(o->radius, 0.5f);
    // Without a call to AIObstacle_SetHalfHeight the half height is 0.2, so y = 3.0 gives the span
    // 2.8 to 3.2.
    EXPECT_FLOAT_EQ(o->bottom, 2.8f);
    EXPECT_FLOAT_EQ(o->top, 3.2f);
    // Releasing one makes room again.
    AIObstacle_Release(got[3]);
    EXPECT_EQ(got[3]->inUse, 0);
    // The released slot is the only free one, so the new obstacle has to be that very record.
    EXPECT_EQ(AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f), got[3]);
}

TEST_F(JostleTest, HalfHeightPermanentClearAndRelease) {
    // The half height is taken up by obstacles added afterwards: y = 1.0 with 0.75 spans 0.25 to
    // 1.75.
    AIObstacle_SetHalfHeight(0.75f);
    AIObstacle* perm = AIObstacle_AddPermanent(VuVecMake(1.0f, 1.0f, 1.0f), 2.0f);
    ASSERT_NE(perm, nullptr);
    // The temporary bit is absent, and that is what lets this record outlive
    // AIObstacle_ClearTemporary below.
    EXPECT_EQ(perm->flags, kAIObstaclePoint);
    EXPECT_FLOAT_EQ(perm->bottom, 0.25f);
    EXPECT_FLOAT_EQ(perm->top, 1.75f);
    AIObstacle* temp = AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f);
    ASSERT_NE(temp, nullptr);
    AIObstacle_ClearTemporary();
    EXPECT_EQ(temp->inUse, 0);
    EXPECT_EQ(perm->inUse, 1);

    // The last two arguments are the extents below and above the position, not a half height: 5 -
    // 1 = 4 and 5 + 2 = 7.
    AIObstacle_Set(perm, VuVecMake(0.0f, 5.0f, 0.0f), 3.0f, 1.0f, 2.0f);
    EXPECT_EQ(perm->radius, 3.0f);
    EXPECT_EQ(perm->bottom, 4.0f);
    EXPECT_EQ(perm->top, 7.0f);

    // A record the point constructors did not make is not released.
    AIObstacle level = {};
    // The record is zeroed apart from this field, so it lacks the kAIObstaclePoint bit that both
    // constructors set, and it lies outside the pool.
    level.inUse = 1;
    AIObstacle_Release(&level);
    EXPECT_EQ(level.inUse, 1);
    AIObstacle_Release(perm);
    EXPECT_EQ(perm->inUse, 0);
    // Nothing is checked afterwards: the call only has to return without using the null pointer.
    AIObstacle_Release(nullptr);
}

// ---------------------------------------------------------------------------
// Creature pass

TEST_F(JostleTest, LowerPriorityIsPushedApart) {
    AICreature* low = Add(0, 0, 0.0f, 0.0f, 1);
    // The creatures stand 5 apart, yet they push, because the pass compares avoidance targets (0.6
    // apart) with the sum of the move radii, 0.5 + 0.5.
    AICreature* high = Add(5, 0, 0.6f, 0.0f, 2);
    All();
    // d = 1.0, distance 0.6: the lower one moves 0.4 away along the line.
    EXPECT_FLOAT_EQ(low->avoidTarget.x, -0.4f);
    EXPECT_FLOAT_EQ(low->avoidTarget.z, 0.0f);
    EXPECT_FLOAT_EQ(high->avoidTarget.x, 0.6f);
    // The pushed creature remembers its pusher's priority, which decides whether a later creature
    // in the same pass may push it too.
    EXPECT_EQ(low->lastPushPriority, 2);
}

TEST_F(JostleTest, PairsThatPushNobody) {
    struct Case {
        const char* what;
        int32_t lowPriority;
        void (*setUp)(AICreature* low, AICreature* high);
        bool allowance;
    };
    // Every row starts from the pair that pushes in the test above and changes one thing. In the
    // last row the targets are (0, 1) and (0.6, 0), about 1.17 apart and so beyond the radius sum
    // of 1.0.
    const Case cases[] = {
        {"equal priorities", 2, [](AICreature*, AICreature*) {}, false},
        {"cannot be pushed", 1, [](AICreature* l, AICreature*) { l->body->flags |= 0x100; }, false},
        {"pair allowance", 1, [](AICreature*, AICreature*) {}, true},
        {"partner", 1, [](AICreature* l, AICreature* h) { h->partner = l; }, false},
        {"its target", 1, [](AICreature* l, AICreature* h) { l->goalObject = h->body; }, false},
        {"heights apart", 1,
         [](AICreature* l, AICreature*) {
             // The low creature now spans 2.5 to 4.0 and the high one keeps -1 to 2, so their
             // heights do not overlap.
             l->body->bottom = 2.5f;
             l->body->top = 4.0f;
         },
         false},
        {"apart in z", 1, [](AICreature* l, AICreature*) { l->avoidTarget.z = 1.0f; }, false},
    };
    for (const Case& k : cases) {
        critters_.clear();
        list_.clear();
        AICreature* low = Add(0, 0, 0.0f, 0.0f, k.lowPriority);
        AICreature* high = Add(5, 0, 0.6f, 0.0f, 2);
        k.setUp(low, high);
        // Taken after setUp, since the last row moves this target itself.
        const VuVec before = low->avoidTarget;
        // Setting the first byte is enough to stop the push for this pair; the other rows pass
        // null, which allows no exception.
        const uint8_t allowance[2] = {1, 0};
        All(0.0f, k.allowance ? allowance : nullptr);
        EXPECT_EQ(low->avoidTarget.x, before.x) << k.what;
        EXPECT_EQ(low->avoidTarget.z, before.z) << k.what;
        EXPECT_EQ(high->avoidTarget.x, 0.6f) << k.what;
    }
}

TEST_F(JostleTest, OnlyAHigherPusherPushesAgainInOnePass) {
    // low meets high first (pushed, remembers 9), then mid (7 < 9: not pushed).
    AICreature* low = Add(0, 0, 0.0f, 0.0f, 1);
    // List order matters here: this creature is added before mid so that low meets it first. At
    // 0.8 away it pushes low by 0.2.
    Add(5, 0, 0.8f, 0.0f, 9);
    AICreature* mid = Add(6, 0, 0.0f, -0.1f, 7);
    All();
    // After the first push low is only about 0.22 from mid's target, well within reach, so the
    // remembered 9 is what keeps mid from moving it.
    EXPECT_FLOAT_EQ(low->avoidTarget.x, -0.2f);
    EXPECT_FLOAT_EQ(low->avoidTarget.z, 0.0f);
    EXPECT_EQ(low->lastPushPriority, 9);
    // The next pass starts afresh: the same pair pushes again.
    low->avoidTarget = VuVecMake(0.0f, 0.0f, 0.0f);
    // Mid is taken out of reach, leaving the pusher of priority 9. Had low still remembered 9,
    // that pusher would not be higher and the push could not repeat.
    mid->avoidTarget = VuVecMake(0.0f, 0.0f, 5.0f);
    All();
    EXPECT_FLOAT_EQ(low->avoidTarget.x, -0.2f);
}

TEST_F(JostleTest, CoincidentTargetsStillSeparate) {
    AICreature* low = Add(0, 0, 1.0f, 1.0f, 1);
    // Both targets are the same point, so there is no line to push along and normalising the
    // difference would divide by zero. The test asks for a full separation of 1.0 and leaves the
    // direction open.
    Add(5, 0, 1.0f, 1.0f, 2);
    All();
    EXPECT_FLOAT_EQ(AvoidDistXZ(low->avoidTarget, VuVecMake(1, 0, 1)), 1.0f);
    EXPECT_FALSE(std::isnan(low->avoidTarget.x));
}

TEST_F(JostleTest, TimersRunDownAndSidesAreShared) {
    // Equal priorities mean no push, only sharing, and the targets are 0.5 apart so the pair is in
    // contact. Side and timer are copied together from the creature with the longer timer: 1.8 and
    // 2.5 both become 2.5 with b's side. Two running timers of 1 or less are left as they are.
    struct Case {
        float ta, tb;
        bool sideA, sideB;
        float wantA, wantB;
        bool wantSideA, wantSideB;
    };
    // Timers after dt = 0.5 has been taken off (set 0.5 higher).
    const Case cases[] = {
        {2.5f, 2.0f, true, false, 2.5f, 2.5f, true, true},    // both above 1: smaller takes
        {1.8f, 2.5f, true, false, 2.5f, 2.5f, false, false},  // the other way round
        {2.0f, 1.0f, false, true, 2.0f, 2.0f, false, false},  // only a above 1
        {0.8f, 0.0f, true, false, 0.8f, 0.8f, true, true},    // only a running
        {0.0f, 0.3f, true, false, 0.3f, 0.3f, false, false},  // only b running
        {0.9f, 0.7f, true, false, 0.9f, 0.7f, true, false},   // both running, below 1
        {0.0f, 0.0f, true, false, 0.0f, 0.0f, true, false},   // neither
    };
    for (const Case& k : cases) {
        critters_.clear();
        list_.clear();
        AICreature* a = Add(0, 0, 0.0f, 0.0f, 1);
        AICreature* b = Add(3, 0, 0.5f, 0.0f, 1);
        // The row 0.9 and 0.7 fixes the order of steps. The timers are set to 1.4 and 1.2, which
        // would count as above 1 and be shared if they were compared before dt is taken off.
        a->sideHoldTimer = k.ta + 0.5f;
        b->sideHoldTimer = k.tb + 0.5f;
        a->aiFlags = k.sideA ? uint32_t(kAIFlagSide) : 0u;
        b->aiFlags = k.sideB ? uint32_t(kAIFlagSide) : 0u;
        All(0.5f);
        EXPECT_FLOAT_EQ(a->sideHoldTimer, k.wantA) << k.ta << " " << k.tb;
        EXPECT_FLOAT_EQ(b->sideHoldTimer, k.wantB) << k.ta << " " << k.tb;
        EXPECT_EQ((a->aiFlags & kAIFlagSide) != 0, k.wantSideA) << k.ta << " " << k.tb;
        EXPECT_EQ((b->aiFlags & kAIFlagSide) != 0, k.wantSideB) << k.ta << " " << k.tb;
        // Contact and sharing a side do not set this bit; the next test shows that differing kind
        // words do.
        EXPECT_EQ(a->aiFlags & kAIFlag4000, 0u);
    }
}

TEST_F(JostleTest, DifferentKindBitsMarkBoth) {
    AICreature* a = Add(0, 0, 0.0f, 0.0f, 1);
    AICreature* b = Add(3, 0, 0.5f, 0.0f, 1);
    AICreature* far = Add(9, 0, 9.0f, 9.0f, 1);
    // The words share bit 1 and differ in bit 0, so having one kind in common does not prevent the
    // mark.
    a->kindWords[0] = 0x3;
    b->kindWords[0] = 0x2;
    far->kindWords[0] = 0x2;
    All();
    EXPECT_NE(a->aiFlags & kAIFlag4000, 0u);
    EXPECT_NE(b->aiFlags & kAIFlag4000, 0u);
    // This creature's word differs from a's as well, but its target is out of reach, so the mark
    // needs contact.
    EXPECT_EQ(far->aiFlags & kAIFlag4000, 0u);
}

// ---------------------------------------------------------------------------
// Obstacle pass

TEST_F(JostleTest, CylinderPutsTargetOnTheCircleTowardsTheSide) {
    // Creature south of the obstacle, steering target north and a little east.
    AICreature* c = Add(0.0f, -5.0f, 0.3f, 3.0f);
    // About 0.54 from the centre, inside the circle of 1.5, so the pass has to move it.
    c->avoidTarget = VuVecMake(0.2f, 0.0f, -0.5f);
    // Differs from avoidTarget's y of 0, so the check below shows that the height is taken from
    // the steering target.
    c->steerTarget.y = 0.4f;
    ASSERT_NE(AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f), nullptr);
    Obstacles();
    // The obstacle's radius 1.0 plus the creature's move radius 0.5.
    const float r = 1.5f;
    EXPECT_NEAR(AvoidDistXZ(c->avoidTarget, VuVecMake(0, 0, 0)), r, 1e-3f);
    EXPECT_EQ(c->avoidTarget.y, 0.4f);
    // This body bit is set when the pass finds the creature's target in an obstacle. The tests
    // below use it to tell a skipped obstacle from one that counted.
    EXPECT_NE(c->body->flags & 0x80000, 0u);
    // g = b - a is negative here (the target lies east, at smaller angles
    // than the creature's south): the side bit is clear and the target
    // turns an arc of 0.1 from the creature's angle towards the east.
    EXPECT_EQ(c->aiFlags & kAIFlagSide, 0u);
    EXPECT_EQ(c->sideHoldTimer, 1.0f);
    const int32_t a = QoATan2Ang(0.0f, -5.0f);
    const int32_t got = QoATan2Ang(c->avoidTarget.x, c->avoidTarget.z);
    // An arc of 0.1 on a radius of 1.5 is 0.067 radians, about 695 of the 65536 units in a turn.
    // The tolerance of 3 units covers rounding to whole angles.
    EXPECT_NEAR(QoAngleDiff(got, a), -0.1f / r * kQoRadToAng, 3.0f);
    EXPECT_GT(c->avoidTarget.x, 0.0f);
    // The temporary obstacle is gone after the pass.
    for (int32_t i = 0; i < kAIObstaclePool; ++i)
        EXPECT_EQ(AIObstacle_Pool()[i].inUse, 0);
    // The same target is tried again with the pool empty: it stays put, so nothing of the first
    // obstacle is left.
    c->avoidTarget = VuVecMake(0.2f, 0.0f, -0.5f);
    Obstacles();
    EXPECT_EQ(c->avoidTarget.x, 0.2f);
}

TEST_F(JostleTest, ObstaclesThatDoNotMoveTheTarget) {
    struct Case {
        const char* what;
        void (*setUp)(AICreature* c, AIObstacle* o);
        bool marked;
    };
    // The set-up is the one from the cylinder test, in which the target does move. In the row
    // "above it" the body starts at 0.5 while the obstacle, with the default half height, ends at
    // 0.2.
    const Case cases[] = {
        {"flag only", [](AICreature*, AIObstacle* o) { o->flags |= kAIObstacleFlagOnly; }, true},
        {"excluded id",
         [](AICreature* c, AIObstacle* o) {
             c->creatureId = 37;
             // The mask holds one bit per creature id. The 1 is widened before the shift, because
             // shifting a 32-bit value by 37 is undefined.
             o->exclude = uint64_t(1) << 37;
         },
         false},
        {"own obstacle", [](AICreature* c, AIObstacle* o) { o->position = c->position; }, false},
        {"ignores obstacles", [](AICreature* c, AIObstacle*) { c->body->flags |= 0x40000; }, false},
        {"cannot be pushed", [](AICreature* c, AIObstacle*) { c->body->flags |= 0x100; }, false},
        {"above it", [](AICreature* c, AIObstacle*) { c->body->bottom = 0.5f; }, false},
        {"unknown shape", [](AICreature*, AIObstacle* o) { o->shape = 3; }, false},
    };
    for (const Case& k : cases) {
        critters_.clear();
        list_.clear();
        AICreature* c = Add(0.0f, -5.0f, 0.3f, 3.0f);
        c->avoidTarget = VuVecMake(0.2f, 0.0f, -0.5f);
        // Added anew for each row, since every pass drops the temporary obstacles at its end.
        AIObstacle* o = AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f);
        ASSERT_NE(o, nullptr);
        k.setUp(c, o);
        Obstacles();
        EXPECT_EQ(c->avoidTarget.x, 0.2f) << k.what;
        EXPECT_EQ(c->avoidTarget.z, -0.5f) << k.what;
        EXPECT_EQ((c->body->flags & 0x80000) != 0, k.marked) << k.what;
    }
    // Another id than the excluded one is steered.
    critters_.clear();
    list_.clear();
    AICreature* c = Add(0.0f, -5.0f, 0.3f, 3.0f);
    c->avoidTarget = VuVecMake(0.2f, 0.0f, -0.5f);
    // One below the excluded id, so a mask read one bit off would fail here.
    c->creatureId = 36;
    AIObstacle* o = AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f);
    o->exclude = uint64_t(1) << 37;
    Obstacles();
    EXPECT_NEAR(AvoidDistXZ(c->avoidTarget, VuVecMake(0, 0, 0)), 1.5f, 1e-3f);
}

TEST_F(JostleTest, LevelObstaclesFollowTheirObjectAndTheCap) {
    // Zeroed, so kQoInstanceVisible is clear and the object counts as hidden.
    QoSceneInstance instance = {};
    QoHSpecial handle = {nullptr, nullptr, &instance};
    std::vector<AIObstacle> level(static_cast<size_t>(kAIObstaclePassMax));
    for (size_t i = 0; i < level.size(); ++i) {
        level[i].inUse = 1;
        // These only fill the list. They start at x = 100 with a reach of 1.5, far from the
        // creature's target near the origin.
        AIObstacle_Set(&level[i], VuVecMake(100.0f + float(i) * 10.0f, 0, 0), 1.0f, 1.0f, 1.0f);
    }
    // The first one sits on the target, behind a hidden object.
    AIObstacle_Set(&level[0], VuVecMake(0, 0, 0), 1.0f, 1.0f, 1.0f);
    level[0].object = &handle;
    level[0].hasObject = 1;
    sys_.obstacles = level.data();
    sys_.obstacleCount = int32_t(level.size());
    AICreature* c = Add(0.0f, -5.0f, 0.3f, 3.0f);
    c->avoidTarget = VuVecMake(0.2f, 0.0f, -0.5f);
    Obstacles();
    EXPECT_EQ(c->avoidTarget.x, 0.2f);

    // Shown: it counts.
    instance.flags |= kQoInstanceVisible;
    // The target needs no reset first, as the hidden obstacle left it at (0.2, -0.5).
    Obstacles();
    EXPECT_NEAR(AvoidDistXZ(c->avoidTarget, VuVecMake(0, 0, 0)), 1.5f, 1e-3f);

    // 192 level obstacles fill the pass: a temporary one is not looked at
    // (and still goes at the end of the pass).
    level[0].object = nullptr;
    // Moved out of reach but still in use, so it keeps its place in the count and only the
    // temporary obstacle could move the target.
    AIObstacle_Set(&level[0], VuVecMake(50, 0, 0), 1.0f, 1.0f, 1.0f);
    AIObstacle* temp = AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f);
    ASSERT_NE(temp, nullptr);
    c->avoidTarget = VuVecMake(0.2f, 0.0f, -0.5f);
    Obstacles();
    EXPECT_EQ(c->avoidTarget.x, 0.2f);
    EXPECT_EQ(temp->inUse, 0);
    // One level obstacle fewer: it is.
    level.back().inUse = 0;
    // The last pass dropped the earlier temporary, so a new one is needed. obstacleCount is still
    // 192: the cap counts records in use, not the length of the list.
    ASSERT_NE(AIObstacle_Add(VuVecMake(0, 0, 0), 1.0f), nullptr);
    Obstacles();
    EXPECT_NEAR(AvoidDistXZ(c->avoidTarget, VuVecMake(0, 0, 0)), 1.5f, 1e-3f);
}

TEST_F(JostleTest, SideIsHeldThenFlippedWhenStuck) {
    // A level obstacle is used because it stays from pass to pass, where a temporary one would be
    // gone after the first.
    std::vector<AIObstacle> level(1);
    level[0].inUse = 1;
    AIObstacle_Set(&level[0], VuVecMake(0, 0, 0), 1.0f, 1.0f, 1.0f);
    sys_.obstacles = level.data();
    sys_.obstacleCount = 1;
    AICreature* c = Add(0.0f, -5.0f, 0.3f, 3.0f);  // target east of north: side clear
    c->avoidTarget = VuVecMake(0.0f, 0.0f, -0.5f);
    All(0.1f);
    ASSERT_EQ(c->aiFlags & kAIFlagSide, 0u);
    ASSERT_GT(c->avoidTarget.x, 0.0f);
    ASSERT_EQ(c->sideHoldTimer, 1.0f);
    // The steering target moves west of north: the side stays for 1 s and
    // longer while the creature keeps touching the obstacle.
    c->steerTarget = VuVecMake(-0.3f, 0.0f, 3.0f);
    // Twenty passes of 0.1 make 2 s, twice the hold time. The side can only last because each
    // contact sets the timer back to 1.
    for (int32_t i = 0; i < 20; ++i) {
        // The previous pass put the target on the circle's edge, so it is returned to the inside
        // to make contact again.
        c->avoidTarget = VuVecMake(0.0f, 0.0f, -0.5f);
        All(0.1f);
        EXPECT_EQ(c->aiFlags & kAIFlagSide, 0u) << i;
        EXPECT_GT(c->avoidTarget.x, 0.0f) << i;
    }
    // Stuck for over a second: the side flips and is held for 2 s.
    c->body->stuckTime = 1.5f;
    c->avoidTarget = VuVecMake(0.0f, 0.0f, -0.5f);
    All(0.1f);
    EXPECT_NE(c->aiFlags & kAIFlagSide, 0u);
    EXPECT_FLOAT_EQ(c->sideHoldTimer, 2.0f);
    EXPECT_LT(c->avoidTarget.x, 0.0f);
    // Away from obstacles the timer runs out and the side is chosen afresh.
    c->body->stuckTime = 0.0f;
    c->avoidTarget = VuVecMake(0.0f, 0.0f, -20.0f);
    // 2.5 is more than the 2 s left, so this also shows that the timer stops at 0 and does not go
    // negative.
    All(2.5f);
    EXPECT_EQ(c->sideHoldTimer, 0.0f);
    // East of north again. The side bit is still set from the flip, so finding it clear below
    // proves a new choice was made.
    c->steerTarget = VuVecMake(0.3f, 0.0f, 3.0f);
    c->avoidTarget = VuVecMake(0.0f, 0.0f, -0.5f);
    All(0.1f);
    EXPECT_EQ(c->aiFlags & kAIFlagSide, 0u);
    EXPECT_GT(c->avoidTarget.x, 0.0f);
    // An obstacle with flag 0x02 leaves the timer alone.
    level[0].flags = kAIObstacleNoHold;
    All(5.0f);
    c->avoidTarget = VuVecMake(0.0f, 0.0f, -0.5f);
    // With dt = 0 nothing is run down in this pass, so a timer of 0 means the contact did not
    // start a hold; an ordinary obstacle would have set it to 1.
    All(0.0f);
    EXPECT_EQ(c->sideHoldTimer, 0.0f);
}

// Checks the result independently of the pass: level is below 1 inside the inflated ellipse, 1 on
// its edge and above 1 outside.
bool AvoidInsideEllipse(const AICreature* c, const AIObstacle& o, float* level) {
    const float dx = c->avoidTarget.x - o.position.x;
    const float dz = c->avoidTarget.z - o.position.z;
    const float s = QoSinAng(o.yaw);
    const float co = QoCosAng(o.yaw);
    // Turns the offset into the ellipse's own axes. At a yaw of 0x4000 the offset (0, -2.5)
    // becomes (2.5, 0), which lies along the long axis and is inside, since 2.5 is less than 3.5.
    const float lx = dx * co - dz * s;
    const float lz = dx * s + dz * co;
    const float ex = o.halfX + c->moveRadius;
    const float ez = o.halfZ + c->moveRadius;
    *level = (lx / ex) * (lx / ex) + (lz / ez) * (lz / ez);
    return *level < 1.0f;
}

TEST_F(JostleTest, EllipseMovesTargetToItsEdge) {
    std::vector<AIObstacle> level(1);
    AIObstacle& o = level[0];
    o.inUse = 1;
    o.shape = kAIObstacleEllipse;
    AIObstacle_Set(&o, VuVecMake(0, 0, 0), 4.0f, 1.0f, 1.0f);
    // AIObstacle_Set takes only a radius, so the half extents are filled in separately.
    o.halfX = 3.0f;  // long along x; inflated 3.5 x 1.5
    o.halfZ = 1.0f;
    sys_.obstacles = level.data();
    sys_.obstacleCount = 1;
    struct Case {
        const char* what;
        float tx, tz;  // steering target
        int32_t yaw;
        float ax, az;  // avoidance target before
        float wantX, wantZ;
    };
    // The creature stands at (0, -5), south of the centre.
    const Case cases[] = {
        {"target straight behind: a full step", 0.0f, 5.0f, 0, 1.0f, 0.2f, 1.0f, -1.5f},
        {"target north-west: round the west", -4.0f, 5.0f, 0, 1.0f, 0.2f, -1.0f, -1.5f},
        {"target nearly in line: a short step", 0.1f, -10.0f, 0, 1.0f, 0.2f, 104.0f / 1820.0f,
         -1.5f},
        {"turned a quarter: long along z", 0.0f, 5.0f, 0x4000, 0.0f, -2.5f, 1.0f, -3.5f},
    };
    // The target goes to the near side, z = -1.5, and then sideways by the angle between creature
    // and steering target, seen from the centre, divided by 1820 and capped at 1. For (0.1, -10)
    // that angle is about 0.01 radians or 104 units, giving 0.057. Turned a quarter, the near side
    // is at -3.5.
    for (const Case& k : cases) {
        critters_.clear();
        list_.clear();
        o.yaw = k.yaw;
        AICreature* c = Add(0.0f, -5.0f, k.tx, k.tz);
        c->avoidTarget = VuVecMake(k.ax, 0.0f, k.az);
        Obstacles();
        EXPECT_NE(c->body->flags & 0x80000, 0u) << k.what;
        EXPECT_NEAR(c->avoidTarget.x, k.wantX, 2e-3f) << k.what;
        EXPECT_NEAR(c->avoidTarget.z, k.wantZ, 2e-3f) << k.what;
        float inside = 0.0f;
        EXPECT_FALSE(AvoidInsideEllipse(c, o, &inside)) << k.what;
    }
}

TEST_F(JostleTest, BoxPutsTargetOnTheFaceBeforeTheCreature) {
    std::vector<AIObstacle> level(1);
    AIObstacle& o = level[0];
    o.inUse = 1;
    o.shape = kAIObstacleBox;
    // The centre is away from the origin, so mixing up world and box coordinates would show.
    AIObstacle_Set(&o, VuVecMake(10.0f, 0.0f, 0.0f), 5.0f, 1.0f, 1.0f);
    o.halfX = 2.0f;  // inflated by the move radius: 2.5 x 1.5
    o.halfZ = 1.0f;
    sys_.obstacles = level.data();
    sys_.obstacleCount = 1;
    // Everything relative to the box's centre.
    struct Case {
        const char* what;
        float cx, cz;  // creature
        float tx, tz;  // steering target
        int32_t yaw;
        float ax, az;  // avoidance target before
        float wantX, wantZ;
    };
    // The sideways step is added to the avoidance target's own place along the face: 0.5 + 1 = 1.5
    // in the first row. For the east face the fixed coordinate is x = 2.5 and the step runs along
    // z, from 0.5 to 1.5.
    const Case cases[] = {
        {"south face, target north-east: round the east", 0.0f, -5.0f, 3.0f, 5.0f, 0, 0.5f, -0.5f,
         1.5f, -1.5f},
        {"north face, target behind", 0.0f, 5.0f, 0.0f, -5.0f, 0, 0.5f, 0.5f, 1.5f, 1.5f},
        {"south face, target nearly in line: a short step", 0.0f, -5.0f, 0.1f, -10.0f, 0, 0.5f,
         -0.5f, 0.5f + 104.0f / 1820.0f, -1.5f},
        {"east face, target west-north-west: round the north", 6.0f, 0.0f, -6.0f, 2.0f, 0, 0.5f,
         0.5f, 2.5f, 1.5f},
        {"turned a quarter: long along z", 0.0f, -6.0f, 0.5f, 6.0f, 0x4000, 0.5f, -0.5f, 1.5f,
         -2.5f},
    };
    for (const Case& k : cases) {
        critters_.clear();
        list_.clear();
        o.yaw = k.yaw;
        AICreature* c = Add(10.0f + k.cx, k.cz, 10.0f + k.tx, k.tz);
        c->avoidTarget = VuVecMake(10.0f + k.ax, 0.0f, k.az);
        Obstacles();
        EXPECT_NE(c->body->flags & 0x80000, 0u) << k.what;
        EXPECT_NEAR(c->avoidTarget.x - 10.0f, k.wantX, 2e-3f) << k.what;
        EXPECT_NEAR(c->avoidTarget.z, k.wantZ, 2e-3f) << k.what;
    }
    // Outside the inflated box nothing happens.
    critters_.clear();
    list_.clear();
    // The last row left the box turned a quarter; the check below is meant for the long side along
    // x.
    o.yaw = 0;
    AICreature* c = Add(10.0f, -5.0f, 13.0f, 5.0f);
    // 2.7 from the centre is just past the inflated half length of 2.5 but well within the radius
    // of 5 given to AIObstacle_Set, so it is the box's extents that decide.
    c->avoidTarget = VuVecMake(12.7f, 0.0f, 0.0f);
    Obstacles();
    EXPECT_EQ(c->avoidTarget.x, 12.7f);
    EXPECT_EQ(c->body->flags & 0x80000, 0u);
}

}  // namespace
