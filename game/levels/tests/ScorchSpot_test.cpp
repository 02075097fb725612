/*
 * Checks where the scorch decal of a blown-up object lands, by casting rays in a small room of
 * static boxes. The first tests call BlowUp_PlaceDecal directly and look at position, angles and
 * random values. The later ones reach it through the manager's update and through Hit, where the
 * level's builder flag decides whether decals are placed again. The physics world, the random
 * sequence and the blow-up state are global, so the fixture resets them around each test.
 */
#include "game/levels/ScorchSpot.h"

#include <gtest/gtest.h>

#include <vector>

#include "dovidaz/Framework/WorldQuery.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/tests/world_support.h"

namespace {

// A small level: a floor whose top is y = 0 (4 x 4) and four walls whose
// faces are x = 1, x = -1, z = -1 and z = 1, all from y = 0 to 2.
struct ScorchSpotTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        WorldQueryResetForTests();
        GameRandom_Reset();
        BlowUpResetForTests();
        world = NewWorld();
        ASSERT_TRUE(world->AddEntity(Floor()));
        // Boxes are given by half sizes: a centre at 1.25 less 0.25 puts the inner face at x = 1,
        // and 1 up and down from y = 1 gives 0 to 2.
        ASSERT_TRUE(world->AddEntity(StaticBox({0.25f, 1.0f, 2.0f, 0.0f}, Pose(1.25f, 1, 0))));
        ASSERT_TRUE(world->AddEntity(StaticBox({2.0f, 1.0f, 0.25f, 0.0f}, Pose(0, 1, -1.25f))));
        ASSERT_TRUE(world->AddEntity(StaticBox({0.25f, 1.0f, 2.0f, 0.0f}, Pose(-1.25f, 1, 0))));
        ASSERT_TRUE(world->AddEntity(StaticBox({2.0f, 1.0f, 0.25f, 0.0f}, Pose(0, 1, 1.25f))));
        // The rays go through the world query, which sees only the world registered here.
        World_SetPhysicsWorld(world);
        info.level = &level;
    }
    void TearDown() override {
        // Unregistered before the base fixture cleans up, so the query does not keep a pointer to
        // a world that is gone.
        World_SetPhysicsWorld(nullptr);
        WorldQueryResetForTests();
        BlowUpResetForTests();
        GameRandom_Reset();
        WorldTest::TearDown();
    }
    // The object at the middle point with the shared data's decal direction
    // and offset.
    void Object(BlowUp* b, const QoVec& middle, uint8_t code, float lift = 0.1f) {
        // All objects set up here share this one data block, so a second call also changes the
        // direction and lift of the earlier object. Check one object before preparing the next.
        kind.decalDirection = code;
        kind.decalOffset = lift;
        b->data = &kind;
        b->midpoint = middle;
    }
    // Converts the expected normal with the game's own function, so this checks which surface was
    // chosen and not the angle conversion.
    static void ExpectAnglesOf(const BlowUp& b, QoVec normal) {
        uint16_t tilt = 0, heading = 0;
        DirToAnglesYX(&normal, &tilt, &heading);
        EXPECT_EQ(b.decalTiltA, tilt);
        EXPECT_EQ(b.decalTiltB, heading);
    }
    PholmWorld* world = nullptr;
    BlowUpData kind = {};
    LevelData level{};
    WorldInfo info{};
};

void ScorchSpotExpectNear(const QoVec& a, const QoVec& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

}  // namespace

TEST_F(ScorchSpotTest, TheDirectionCodeChoosesTheSurfaceAndTheDecalKeepsItsLift) {
    // The lift moves the decal off the surface along its normal: for code 0 the hit at x = 1 gives
    // 1 - 0.1 = 0.9. Code 2 is left to the next test, as the room has no ceiling to hit.
    const struct {
        uint8_t code;
        QoVec decal;
        QoVec normal;
    } cases[] = {
        {0, {0.9f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},  // +x: the wall at x = 1
        {1, {-0.9f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},  // -x: the wall at x = -1
        {3, {0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}},   // -y: the floor
        {4, {0.0f, 1.0f, 0.9f}, {0.0f, 0.0f, -1.0f}},  // +z: the wall at z = 1
        {5, {0.0f, 1.0f, -0.9f}, {0.0f, 0.0f, 1.0f}},  // -z: the wall at z = -1
        {6, {0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}},   // 6 and 7 cast downward too
        {7, {0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        BlowUp b;
        Object(&b, {0.0f, 1.0f, 0.0f}, c.code);
        // The data is shared between the cases, so without this the bits set by the first case
        // would satisfy the rest.
        kind.decalPlacedA = kind.decalPlacedB = 0;
        BlowUp_PlaceDecal(&b, 0);
        ScorchSpotExpectNear(b.decalPos, c.decal);
        ExpectAnglesOf(b, c.normal);
        EXPECT_EQ(kind.decalDirection, c.code) << "the code kept";
        EXPECT_EQ(kind.decalPlacedA, 1) << "both placed bits set";
        EXPECT_EQ(kind.decalPlacedB, 1);
    }
}

TEST_F(ScorchSpotTest, WhenTheFirstRayMissesAShortDropFindsTheGround) {
    // +y finds nothing; the floor is 0.8 below.
    BlowUp b;
    // The floor is within the second ray's reach of 1.0, so the decal rests at 0 + 0.05.
    Object(&b, {0.0f, 0.8f, 0.0f}, 2, 0.05f);
    BlowUp_PlaceDecal(&b, 0);
    ScorchSpotExpectNear(b.decalPos, {0.0f, 0.05f, 0.0f});
    ExpectAnglesOf(b, {0.0f, 1.0f, 0.0f});
    // From 1.5 up the drop of 1.0 misses too: the decal stands at the middle.
    BlowUp high;
    Object(&high, {0.0f, 1.5f, 0.0f}, 2);
    // Nonzero on purpose, so the zeros below prove that a miss clears the angles. The lift is not
    // applied either, and the height stays 1.5.
    high.decalTiltA = 77;
    high.decalTiltB = 99;
    BlowUp_PlaceDecal(&high, 0);
    ScorchSpotExpectNear(high.decalPos, {0.0f, 1.5f, 0.0f});
    EXPECT_EQ(high.decalTiltA, 0u);
    EXPECT_EQ(high.decalTiltB, 0u);
}

TEST_F(ScorchSpotTest, NewRandomValuesDrawSpinThenSizeAndOtherwiseStay) {
    // Draws the first two numbers in advance; the reset then restarts the sequence, so the
    // placement must get the same two in the same order.
    const int first = Rand16();
    const int second = Rand16();
    GameRandom_Reset();
    BlowUp b;
    Object(&b, {0.0f, 1.0f, 0.0f}, 3);
    BlowUp_PlaceDecal(&b, 1);
    EXPECT_EQ(b.decalYaw, uint32_t(first));
    // Maps 0 to 65535 onto -0.4 to 0.4: a draw of 0 gives -0.4 and 65535 gives 0.4.
    EXPECT_FLOAT_EQ(b.decalJitter, float(second) * (0.8f / 65535.0f) - 0.4f);
    EXPECT_GE(b.decalJitter, -0.4f);
    EXPECT_LE(b.decalJitter, 0.4f);
    // With 0 as the second argument the decal is placed again but keeps its spin and size.
    BlowUp_PlaceDecal(&b, 0);
    EXPECT_EQ(b.decalYaw, uint32_t(first));
    EXPECT_FLOAT_EQ(b.decalJitter, float(second) * (0.8f / 65535.0f) - 0.4f);
}

TEST_F(ScorchSpotTest, TheManagerPlacesEveryDecalAfterALoadOnce) {
    BlowUpTestWorld blowUps(&info);
    BlowUp* objects[3];
    for (int32_t i = 0; i < 3; ++i) {
        objects[i] = blowUps.Add({0.0f, 1.0f, 0.0f}, i == 1 ? kBlowUpNoDecal : 0);
        ASSERT_NE(objects[i], nullptr);
        objects[i]->data->decalDirection = 3;
        objects[i]->data->decalOffset = 0.1f;
    }
    // Placed all the same (the one with "No Decal" too, though none is
    // blown up).
    blowUps.manager.PostLoad(&info);
    for (BlowUp* b : objects)
        b->midpoint = {0.0f, 1.0f, 0.0f};  // the load recomputes it from the gizmo position
    // PostLoad only asks for the placement; this first update does it and clears the low bit of
    // the manager's flags.
    blowUps.manager.Update(&info, 0.016f);
    for (const BlowUp* b : objects)
        ScorchSpotExpectNear(b->decalPos, {0.0f, 0.1f, 0.0f});
    EXPECT_EQ(blowUps.manager.managerFlags & 1u, 0u);
    EXPECT_NE(objects[0]->decalYaw, objects[2]->decalYaw) << "new random values for each";
    // Zero is 0.1 below the placed height, far more than the tolerance, so a second placement
    // would show.
    objects[0]->decalPos = {};
    blowUps.manager.Update(&info, 0.016f);
    SCOPED_TRACE("not a builder level: nothing more");
    ScorchSpotExpectNear(objects[0]->decalPos, {});
}

TEST_F(ScorchSpotTest, InABuilderLevelEachUpdatePlacesTheNextEligibleDecal) {
    level.flags2 |= kLevelFlag2BuiltByBuilder;
    BlowUpTestWorld blowUps(&info);
    BlowUp* objects[8];
    for (int32_t i = 0; i < 8; ++i) {
        objects[i] = blowUps.Add({0.0f, 1.0f, 0.0f}, i == 5 ? kBlowUpNoDecal : 0);
        ASSERT_NE(objects[i], nullptr);
        BlowUpData* d = objects[i]->data;
        d->decalDirection = 3;
        d->decalOffset = 0.1f;
        // Any pointer other than null marks the special as present, so the data's own address
        // serves.
        d->decal.instance = i == 7 ? nullptr : d;  // 7: no decal special
        objects[i]->state |= kBlowUpStateBlown;
    }
    objects[2]->state = 0;  // not blown up: not eligible
    // The gizmo list runs newest first; the turns follow the list.
    std::vector<BlowUp*> listed;
    // The expected order is read from the list itself, so it holds whatever the order of
    // insertion.
    for (GizmoBase* g = blowUps.manager.gizmos.Head(); g; g = g->Next())
        listed.push_back(BlowUp_From(g));
    std::vector<BlowUp*> order;
    for (BlowUp* b : listed)
        if (b != objects[2] && b != objects[5] && b != objects[7])
            order.push_back(b);
    ASSERT_EQ(order.size(), 5u);
    // Five objects are eligible, so the sixth update must come back to the first one. The second
    // round checks that wrap.
    for (int32_t round = 0; round < 2; ++round) {
        for (size_t turn = 0; turn < order.size(); ++turn) {
            // A marker no placement can give, since every object stands at x = 0. Renewed before
            // each update, it shows that exactly one decal moved.
            for (BlowUp* b : objects)
                b->decalPos = {9.0f, 9.0f, 9.0f};
            blowUps.manager.Update(&info, 0.016f);
            for (BlowUp* b : objects) {
                const bool placed = b->decalPos.x == 0.0f;
                EXPECT_EQ(placed, b == order[turn]) << "round " << round << " turn " << turn;
            }
        }
    }
}

// The object belongs to no manager, so a placement seen here can only come from Hit.
TEST_F(ScorchSpotTest, TheLastHitPlacesTheDecalAtOnceOnlyInABuilderLevel) {
    const struct {
        bool builder;
        uint64_t flags;
        bool placed;
    } cases[] = {{true, 0, true}, {true, kBlowUpNoDecal, false}, {false, 0, false}};
    for (const auto& c : cases) {
        level.flags2 = c.builder ? uint32_t(kLevelFlag2BuiltByBuilder) : 0u;
        BlowUp b;
        Object(&b, {0.0f, 1.0f, 0.0f}, 3);
        kind.flags = c.flags;
        // The first hit leaves one and answers 0; the second blows the object up and answers 1.
        b.hitsLeft = 2;
        b.decalPos = {9.0f, 9.0f, 9.0f};
        EXPECT_EQ(b.Hit(&info), 0);
        EXPECT_EQ(b.decalPos.x, 9.0f) << "not blown up yet";
        EXPECT_EQ(b.Hit(&info), 1);
        EXPECT_TRUE(b.IsBlownUp());
        EXPECT_EQ(b.decalPos.x == 0.0f, c.placed) << c.builder << " " << c.flags;
    }
}
