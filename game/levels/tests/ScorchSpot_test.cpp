#include "game/levels/ScorchSpot.h"

#include <gtest/gtest.h>

#include "dovidaz/Framework/WorldQuery.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUpSeams.h"
#include "game/gizmokinds/RubbleKeeper.h"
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
        BlowUpSeamsResetForTests();
        world = NewWorld();
        ASSERT_TRUE(world->AddEntity(Floor()));
        ASSERT_TRUE(world->AddEntity(StaticBox({0.25f, 1.0f, 2.0f, 0.0f}, Pose(1.25f, 1, 0))));
        ASSERT_TRUE(world->AddEntity(StaticBox({2.0f, 1.0f, 0.25f, 0.0f}, Pose(0, 1, -1.25f))));
        ASSERT_TRUE(world->AddEntity(StaticBox({0.25f, 1.0f, 2.0f, 0.0f}, Pose(-1.25f, 1, 0))));
        ASSERT_TRUE(world->AddEntity(StaticBox({2.0f, 1.0f, 0.25f, 0.0f}, Pose(0, 1, 1.25f))));
        World_SetPhysicsWorld(world);
        info.level = &level;
    }
    void TearDown() override {
        World_SetPhysicsWorld(nullptr);
        WorldQueryResetForTests();
        BlowUpSeamsResetForTests();
        GameRandom_Reset();
        WorldTest::TearDown();
    }
    BlowUp Object(const QoVec& middle, uint32_t code, float lift = 0.1f) {
        kind.decalWord = code;
        kind.decalLift = lift;
        BlowUp b{};
        b.kind = &kind;
        b.middle = middle;
        return b;
    }
    static void ExpectAnglesOf(const BlowUp& b, QoVec normal) {
        uint16_t tilt = 0, heading = 0;
        DirToAnglesYX(&normal, &tilt, &heading);
        EXPECT_EQ(b.decalTilt, tilt);
        EXPECT_EQ(b.decalHeading, heading);
    }
    PholmWorld* world = nullptr;
    BlowUpKind kind = {0};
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
    const struct {
        uint32_t code;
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
        SCOPED_TRACE(c.code);
        BlowUp b = Object({0.0f, 1.0f, 0.0f}, c.code);
        BlowUp_PlaceDecal(&b, 0);
        ScorchSpotExpectNear(b.decalPosition, c.decal);
        ExpectAnglesOf(b, c.normal);
        EXPECT_EQ(kind.decalWord, c.code | 0x18) << "bits 3 and 4 set, the code kept";
    }
}

TEST_F(ScorchSpotTest, WhenTheFirstRayMissesAShortDropFindsTheGround) {
    // +y finds nothing; the floor is 0.8 below.
    BlowUp b = Object({0.0f, 0.8f, 0.0f}, 2, 0.05f);
    BlowUp_PlaceDecal(&b, 0);
    ScorchSpotExpectNear(b.decalPosition, {0.0f, 0.05f, 0.0f});
    ExpectAnglesOf(b, {0.0f, 1.0f, 0.0f});
    // From 1.5 up the drop of 1.0 misses too: the decal stands at the middle.
    BlowUp high = Object({0.0f, 1.5f, 0.0f}, 2);
    high.decalTilt = 77;
    high.decalHeading = 99;
    BlowUp_PlaceDecal(&high, 0);
    ScorchSpotExpectNear(high.decalPosition, {0.0f, 1.5f, 0.0f});
    EXPECT_EQ(high.decalTilt, 0u);
    EXPECT_EQ(high.decalHeading, 0u);
}

TEST_F(ScorchSpotTest, NewRandomValuesDrawSpinThenSizeAndOtherwiseStay) {
    const int first = Rand16();
    const int second = Rand16();
    GameRandom_Reset();
    BlowUp b = Object({0.0f, 1.0f, 0.0f}, 3);
    BlowUp_PlaceDecal(&b, 1);
    EXPECT_EQ(b.decalSpin, uint32_t(first));
    EXPECT_FLOAT_EQ(b.decalSizeOffset, float(second) * (0.8f / 65535.0f) - 0.4f);
    EXPECT_GE(b.decalSizeOffset, -0.4f);
    EXPECT_LE(b.decalSizeOffset, 0.4f);
    BlowUp_PlaceDecal(&b, 0);
    EXPECT_EQ(b.decalSpin, uint32_t(first));
    EXPECT_FLOAT_EQ(b.decalSizeOffset, float(second) * (0.8f / 65535.0f) - 0.4f);
}

TEST_F(ScorchSpotTest, TheManagerPlacesEveryDecalAfterALoadOnce) {
    BlowUpKind noDecal = {kBlowUpKindNoDecal};
    noDecal.decalWord = 3;
    noDecal.decalLift = 0.1f;
    BlowUp objects[3] = {Object({0.0f, 1.0f, 0.0f}, 3), Object({0.0f, 1.0f, 0.0f}, 3),
                         Object({0.0f, 1.0f, 0.0f}, 3)};
    objects[1].kind = &noDecal;  // placed all the same, and not blown up either
    BlowUps_List = objects;
    BlowUps_Count = 3;
    BlowUpManager manager(&info, 0);
    manager.PostLoad(&info);
    manager.Update(&info, 0.016f);
    for (const BlowUp& b : objects)
        ScorchSpotExpectNear(b.decalPosition, {0.0f, 0.1f, 0.0f});
    EXPECT_EQ(manager.placeRequest, 0);
    EXPECT_NE(objects[0].decalSpin, objects[2].decalSpin) << "new random values for each";
    objects[0].decalPosition = {};
    manager.Update(&info, 0.016f);
    SCOPED_TRACE("not a builder level: nothing more");
    ScorchSpotExpectNear(objects[0].decalPosition, {});
}

TEST_F(ScorchSpotTest, InABuilderLevelEachUpdatePlacesTheNextEligibleDecal) {
    level.flags2 |= kLevelFlag2BuiltByBuilder;
    kind.decalSpecial.instance = &kind;  // the decal special exists
    BlowUpKind noDecal = kind;
    noDecal.flags = kBlowUpKindNoDecal;
    BlowUpKind noSpecial = kind;
    noSpecial.decalSpecial = {};
    BlowUp objects[8];
    for (BlowUp& b : objects) {
        b = Object({0.0f, 1.0f, 0.0f}, 3);
        b.blownUp = 1;
    }
    objects[2].blownUp = 0;        // not eligible
    objects[5].kind = &noDecal;    // not eligible
    objects[7].kind = &noSpecial;  // not eligible: no decal special
    BlowUps_List = objects;
    BlowUps_Count = 8;
    BlowUpManager manager(&info, 0);
    const int32_t order[5] = {0, 1, 3, 4, 6};
    for (int32_t round = 0; round < 2; ++round) {
        for (int32_t turn = 0; turn < 5; ++turn) {
            for (BlowUp& b : objects)
                b.decalPosition = {9.0f, 9.0f, 9.0f};
            manager.Update(&info, 0.016f);
            for (int32_t i = 0; i < 8; ++i) {
                const bool placed = objects[i].decalPosition.x == 0.0f;
                EXPECT_EQ(placed, i == order[turn]) << "round " << round << " turn " << turn;
            }
        }
    }
}

TEST_F(ScorchSpotTest, TheLastHitPlacesTheDecalAtOnceOnlyInABuilderLevel) {
    const struct {
        bool builder;
        uint32_t flags;
        bool placed;
    } cases[] = {{true, 0, true}, {true, kBlowUpKindNoDecal, false}, {false, 0, false}};
    for (const auto& c : cases) {
        level.flags2 = c.builder ? uint32_t(kLevelFlag2BuiltByBuilder) : 0u;
        BlowUp b = Object({0.0f, 1.0f, 0.0f}, 3);
        kind.flags = c.flags;
        b.hitsToBreak = 2;
        b.decalPosition = {9.0f, 9.0f, 9.0f};
        b.Hit(&info, 1);
        EXPECT_EQ(b.decalPosition.x, 9.0f) << "not blown up yet";
        b.Hit(&info, 1);
        EXPECT_EQ(b.blownUp, 1);
        EXPECT_EQ(b.decalPosition.x == 0.0f, c.placed) << c.builder << " " << c.flags;
    }
}
