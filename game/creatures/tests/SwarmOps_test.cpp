/*
 * Runs the swarm operations on a small known grid, so that the expected cells, heights and counts
 * can be worked out by hand. The base fixture resets the module, lays out the ground and sets up a
 * swarm that points to it; the skin fixture adds a skin made from a critter kind, with two segment
 * layouts. Tests call an operation and then read the result straight from the cells, critters or
 * skin. Several fill a store to its limit to see the next request refused.
 */
#include "game/creatures/SwarmOps.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

VuVec SwarmOpsTestAt(float x, float y, float z) {
    VuVec v;
    v.Set(x, y, z, 1.0f);
    return v;
}

// A 10 x 10 grid of unit cells from the origin at height 2 with default
// block byte 7.
struct SwarmOpsTest : ::testing::Test {
    // The order matters: the reset comes before any setup, and the swarm is handed a ground that
    // is already laid out.
    void SetUp() override {
        SwarmOpsResetForTests();
        ASSERT_TRUE(SwarmGround_Setup(ground.get(), 0.0f, 0.0f, 1.0f, 10, 10, 2.0f, 7));
        Swarm_Setup(swarm.get(), "Base_AntBoss01", nullptr, ground.get());
    }
    // Cells lie row after row: column 3 of row 4 is index 3 + 4 * 10 = 43. There is no bounds
    // check.
    SwarmGroundCell& Cell(int col, int row) { return ground->cells[col + row * ground->columns]; }
    std::unique_ptr<SwarmGround> ground = std::make_unique<SwarmGround>();
    std::unique_ptr<Swarm> swarm = std::make_unique<Swarm>();
};

TEST_F(SwarmOpsTest, DisturbSetsTheHeightOffsetAndBlockByteOfTheCellsInItsRadius) {
    // The expected offset is an absolute height, base included: 2 + 1.5 + 0.01 = 3.51, or 2 - 0.01
    // = 1.99 for any negative height. The block byte is the level times 100, so 1.5 gives 150.
    const struct {
        float height, level;
        float offset;
        int block;
    } cases[] = {
        {1.5f, 1.5f, 3.51f, 150},  {0.0f, 0.0f, 2.01f, 7},    // level 0: the default
        {-1.0f, 0.0f, 1.99f, 7},   {0.1f, -1.0f, 2.11f, 0},   // negative level: 0
        {0.5f, 2.55f, 2.51f, 255}, {0.5f, 9.0f, 2.51f, 255},  // capped
    };
    for (const auto& c : cases) {
        // A fresh grid for each case keeps the cells written by the case before from passing as
        // this one's result.
        ASSERT_TRUE(SwarmGround_Setup(ground.get(), 0.0f, 0.0f, 1.0f, 10, 10, 2.0f, 7));
        const VuVec p = SwarmOpsTestAt(5.0f, 0.0f, 5.0f);
        Swarm_Disturb(swarm.get(), &p, 0.8f, c.height, c.level);
        // The four cells about (5, 5) have their centres 0.707 away.
        for (int col = 4; col <= 5; ++col) {
            for (int row = 4; row <= 5; ++row) {
                EXPECT_NEAR(Cell(col, row).heightOffset, c.offset, 1e-5f) << c.height;
                EXPECT_EQ(Cell(col, row).block, c.block) << c.level;
            }
        }
        // The centres of these two neighbours are 1.58 from the point, beyond the radius of 0.8,
        // so they keep the values of the setup.
        EXPECT_FLOAT_EQ(Cell(3, 5).heightOffset, 2.0f);
        EXPECT_EQ(Cell(6, 4).block, 7);
    }
}

TEST_F(SwarmOpsTest, GroundHeightIsTheBaseWithAGridAndThePointsOwnWithout) {
    // The point lies far outside the 10 x 10 grid, yet the base height still comes back: having a
    // grid is what counts, not being over it.
    const VuVec p = SwarmOpsTestAt(50.0f, -3.0f, 50.0f);
    EXPECT_FLOAT_EQ(Swarm_GetGroundHeight(swarm.get(), &p), 2.0f);
    swarm->ground = nullptr;
    EXPECT_FLOAT_EQ(Swarm_GetGroundHeight(swarm.get(), &p), -3.0f);
    Swarm_Disturb(swarm.get(), &p, 100.0f, 1.0f, 1.0f);  // no grid: nothing
    SwarmGround bad;
    // A cell size of 0 is refused here, and a side one over the limit in the next call.
    EXPECT_FALSE(SwarmGround_Setup(&bad, 0.0f, 0.0f, 0.0f, 4, 4, 0.0f, 0));
    EXPECT_FALSE(SwarmGround_Setup(&bad, 0.0f, 0.0f, 1.0f, kSwarmGroundMaxSide + 1, 4, 0.0f, 0));
}

TEST_F(SwarmOpsTest, FindByNameLooksThroughThePitsSwarms) {
    CritterPit pit{};
    EXPECT_EQ(Swarm_FindByName(&pit, "Base_AntBoss01"), nullptr);
    pit.swarms = swarm.get();
    pit.swarmCount = 1;
    // The lookup ignores case.
    EXPECT_EQ(Swarm_FindByName(&pit, "base_antboss01"), swarm.get());
    EXPECT_EQ(Swarm_FindByName(&pit, "Base_AntBoss02"), nullptr);
    EXPECT_EQ(Swarm_FindByName(nullptr, "Base_AntBoss01"), nullptr);
}

TEST_F(SwarmOpsTest, EmittersAreRemovedByTheirHandlesOnce) {
    SwarmEmitter e{SwarmOpsTestAt(1.0f, 0.0f, 1.0f), 12.0f};
    uint32_t handles[kSwarmMaxEmitters + 1];
    // The filler 99 lets the check for 0 below prove that a refused add clears the handle, not
    // that it was 0 all along.
    for (uint32_t& h : handles)
        h = 99;
    for (int i = 0; i < kSwarmMaxEmitters; ++i)
        ASSERT_TRUE(Swarm_AddEmitter(swarm.get(), &e, &handles[i], 0));
    EXPECT_FALSE(Swarm_AddEmitter(swarm.get(), &e, &handles[kSwarmMaxEmitters], 0));
    EXPECT_EQ(handles[kSwarmMaxEmitters], 0u);
    EXPECT_NE(handles[0], 0u);
    EXPECT_NE(handles[0], handles[1]);
    // Removal zeroes the caller's handle, so a copy is kept to try the stale value afterwards.
    uint32_t copy = handles[3];
    EXPECT_TRUE(Swarm_RemoveEmitter(swarm.get(), &handles[3]));
    EXPECT_EQ(handles[3], 0u);
    EXPECT_FALSE(Swarm_RemoveEmitter(swarm.get(), &copy));  // already gone
    EXPECT_FALSE(Swarm_RemoveEmitter(swarm.get(), &handles[3]));
    // The freed place takes a new emitter with a handle of its own.
    uint32_t again = 0;
    EXPECT_TRUE(Swarm_AddEmitter(swarm.get(), &e, &again, 0));
    // A reused place must not bring back the old handle, or a holder of the stale copy could
    // remove the new emitter.
    EXPECT_NE(again, copy);
}

TEST_F(SwarmOpsTest, AttractorsOneToThreeLockAndRelease) {
    const VuVec p = SwarmOpsTestAt(0.0f, 0.0f, 28.0f);
    // Attractors are numbered from 1, so number 2 is element 1 of the array. Numbers 0 and 4 are
    // out of range and change nothing.
    Swarm_SetAttractor(swarm.get(), 2, &p, 0.5f);
    Swarm_SetAttractor(swarm.get(), 0, &p, 0.5f);
    Swarm_SetAttractor(swarm.get(), 4, &p, 0.5f);
    EXPECT_TRUE(swarm->attractors[1].locked);
    EXPECT_FLOAT_EQ(swarm->attractors[1].point.z, 28.0f);
    EXPECT_FALSE(swarm->attractors[0].set || swarm->attractors[2].set);
    Swarm_ReleaseAttractor(swarm.get(), 2);
    EXPECT_FALSE(swarm->attractors[1].locked);
    // The hole's point is the centre of cell (3, 4), the one marked below.
    const VuVec h = SwarmOpsTestAt(3.5f, 0.0f, 4.5f);
    EXPECT_TRUE(Swarm_AddHole(swarm.get(), &h, 1.0f));
    EXPECT_EQ(swarm->holeCount, 1);
    EXPECT_EQ(Cell(3, 4).hole, 1);
}

TEST_F(SwarmOpsTest, TrackedCrittersKeepTheirHandlesAndSwitchModes) {
    const VuVec p = SwarmOpsTestAt(1.0f, 2.0f, 3.0f);
    // The fifth argument is the critter's mode, 2 for a and 1 for b, which is what the switch
    // below tells them apart by. The last one is the turn.
    SwarmCritter* a = Swarm_CreateCritter(swarm.get(), &p, 0, 1, 2, 0, 1, 0x4000);
    SwarmCritter* b = Swarm_CreateCritter(swarm.get(), &p, 0, 1, 1, 0, 1, 0);
    ASSERT_TRUE(a && b);
    const uint32_t ha = Swarm_Track(swarm.get(), a);
    EXPECT_NE(ha, 0u);
    // Tracking a critter twice gives the same handle, so callers need not remember whether they
    // asked before.
    EXPECT_EQ(Swarm_Track(swarm.get(), a), ha);
    const uint32_t hb = Swarm_Track(swarm.get(), b);
    EXPECT_NE(hb, ha);
    EXPECT_EQ(Swarm_GetCritter(swarm.get(), ha), a);
    EXPECT_EQ(a->turn, 0x4000);
    // Both flags and the second counter are set beforehand to show what a switch resets: the state
    // and the counter go, while the held flag stays.
    a->flags |= kSwarmCritterHeld | kSwarmCritterState;
    a->second = 5;
    Swarm_SwitchMode(swarm.get(), -1, 2, 3);
    EXPECT_EQ((a->flags & kSwarmCritterMode) >> kSwarmCritterModeShift, 3);
    EXPECT_EQ(a->flags & (kSwarmCritterState | kSwarmCritterHeld), kSwarmCritterHeld);
    EXPECT_EQ(a->second, 0);
    EXPECT_EQ((b->flags & kSwarmCritterMode) >> kSwarmCritterModeShift, 1);
    Swarm_Untrack(swarm.get(), ha);
    EXPECT_EQ(Swarm_GetCritter(swarm.get(), ha), nullptr);
    EXPECT_EQ(Swarm_GetCritter(swarm.get(), hb), b);
    // A critter marked as used but not one of the swarm's own gets handle 0.
    SwarmCritter stranger{};
    stranger.flags = kSwarmCritterUsed;
    EXPECT_EQ(Swarm_Track(swarm.get(), &stranger), 0u);
}

TEST_F(SwarmOpsTest, DebrisCrittersRunOutWhenNoneIsFree) {
    SwarmSpawn s{};
    s.matrix.MakeTranslation(QoVec{1.0f, 0.0f, 1.0f});
    s.velocity[1] = 2.0f;
    s.weight = 0.25f;
    for (int i = 0; i < kSwarmDebrisNodes; ++i)
        ASSERT_TRUE(Swarm_AddCritter(swarm.get(), &s));
    EXPECT_FALSE(Swarm_AddCritter(swarm.get(), &s));
    // The spawns are all alike, so whichever critter heads the active list must carry the weight
    // 0.25.
    EXPECT_FLOAT_EQ(swarm->debris.active->value, 0.25f);
}

// A skin of a kind with a four-joint skeleton: pairs (0, 1), (1, 2), (2, 3)
// and a pair naming a joint the pose lacks.
struct SwarmOpsSkinTest : SwarmOpsTest {
    void SetUp() override {
        // The base setup has to run first, because the skin record below takes the swarm as its
        // ground.
        SwarmOpsTest::SetUp();
        kind->id = 3;
        pose.jointCount = 4;
        SwarmSkinRecord r{};
        r.matrix.MakeTranslation(QoVec{0.0f, 0.0f, 0.0f});
        r.mostAnts = kSwarmSkinMaxAnts;
        r.ground = swarm.get();
        skin = CritterKind_CreateSkin(kind.get(), &r);
        ASSERT_NE(skin, nullptr);
        // The pair -1, -1 ends the table. The pose has joints 0 to 3, so (2, 9) is dropped and (2,
        // 3) moves up to become segment 2.
        static const int32_t kPairs[] = {0, 1, 1, 2, 2, 9, 2, 3, -1, -1};
        ASSERT_EQ(Swarm_AddSkinLayout(skin, nullptr, &pose, kPairs), 0);
        ASSERT_EQ(Swarm_AddSkinLayout(skin, nullptr, &pose, nullptr), 1);
        Swarm_SetSkinLayout(skin, 0);
    }
    void Add(int segment, int n) {
        const SwarmSkinSpawn s{segment, 0.5f, 0.5f, 0};
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Swarm_AddSkinAnt(skin, &s));
    }
    std::unique_ptr<CritterKind> kind = std::make_unique<CritterKind>();
    QoAnimPose pose{};
    Swarm* skin = nullptr;
};

TEST_F(SwarmOpsSkinTest, LayoutsLeaveOutPairsWithAMissingJoint) {
    EXPECT_EQ(skin->skin->layouts[0].segmentCount, 3);
    EXPECT_EQ(skin->skin->layouts[1].segmentCount, 4);
    // Segment 3 exists in layout 1 but not in layout 0, which is current, so the ant is refused.
    const SwarmSkinSpawn bad{3, 0.5f, 0.5f, 0};
    EXPECT_FALSE(Swarm_AddSkinAnt(skin, &bad));
    EXPECT_EQ(skin->groundSwarm, swarm.get());
    EXPECT_EQ(skin->kindId, 3);
}

TEST_F(SwarmOpsSkinTest, CountsAndReleasesGoByTheJointsOfTheCurrentLayout) {
    Add(0, 5);  // joint 0
    Add(1, 3);  // joint 1
    Add(2, 2);  // joint 2 (the pair (2, 3))
    EXPECT_EQ(skin->skin->count, 10);
    const int32_t j12[] = {1, 2};
    EXPECT_EQ(Swarm_CountOnJoints(skin, j12, 2), 5);
    EXPECT_EQ(Swarm_CountOnJoints(skin, j12, 0), 0);
    // The joint count of 1 limits the release to joint 1, so its three ants go: 10 - 3 leaves 7,
    // and joint 2 keeps its two.
    Swarm_ReleaseFromJoints(skin, 3, j12, 1, 0);
    EXPECT_EQ(skin->skin->count, 7);
    EXPECT_EQ(Swarm_CountOnJoints(skin, j12, 2), 2);
    Swarm_ClearSkin(skin);
    EXPECT_EQ(skin->skin->count, 0);
    EXPECT_EQ(Swarm_CountOnJoints(skin, j12, 2), 0);
    Add(0, 1);  // the freed ants are taken again
    EXPECT_EQ(skin->skin->count, 1);
}

TEST_F(SwarmOpsSkinTest, TheSkinHoldsAtMost2560AntsAndEmptiesIntoTheGround) {
    Add(0, kSwarmSkinMaxAnts);
    const SwarmSkinSpawn s{0, 0.5f, 0.5f, 0};
    EXPECT_FALSE(Swarm_AddSkinAnt(skin, &s));
    // The lists must add up to the full count, which would fail if an ant were missing from them
    // or listed twice.
    int32_t listed = 0;
    for (int32_t n : skin->skin->listCounts)
        listed += n;
    EXPECT_EQ(listed, kSwarmSkinMaxAnts);
    const VuVec p = SwarmOpsTestAt(0.0f, 0.0f, 0.0f);
    const VuVec up = SwarmOpsTestAt(0.0f, 1.0f, 0.0f);
    int calls = 0;
    // The limit of 1000 calls turns a draw that removes nothing into a failed check instead of an
    // endless loop.
    while (skin->skin->count > 0 && calls < 1000) {
        Swarm_DrawIntoGround(skin, 3, &p, &up, 0.0f, 0.5f);
        ++calls;
    }
    EXPECT_EQ(skin->skin->count, 0);
    // This equality needs kSwarmDrawPerCall to divide the maximum evenly; a remainder would take
    // one more call.
    EXPECT_EQ(calls, kSwarmSkinMaxAnts / kSwarmDrawPerCall);
    EXPECT_TRUE(Swarm_AddSkinAnt(skin, &s));
}

TEST_F(SwarmOpsSkinTest, AKindMakesSkinsUntilItHasNoneLeft) {
    SwarmSkinRecord r{};
    r.mostAnts = 0;
    EXPECT_EQ(CritterKind_CreateSkin(kind.get(), &r), nullptr);
    r.mostAnts = kSwarmSkinMaxAnts + 1;
    EXPECT_EQ(CritterKind_CreateSkin(kind.get(), &r), nullptr);
    r.mostAnts = 10;
    // The loop starts at 1 because SetUp already made one skin of this kind. It also shows that
    // the two refused requests used up no skin.
    for (int i = 1; i < kCritterKindSkins; ++i)
        EXPECT_NE(CritterKind_CreateSkin(kind.get(), &r), nullptr);
    EXPECT_EQ(CritterKind_CreateSkin(kind.get(), &r), nullptr);
    EXPECT_EQ(CritterKind_CreateSkin(nullptr, &r), nullptr);
}

}  // namespace
