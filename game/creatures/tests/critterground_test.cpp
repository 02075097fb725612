// Ground heights under the lane grid from rays through the level's physics
// world.
#include "game/creatures/tests/critter_fixture.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "physics/dynamics/tests/world_support.h"

namespace {

// A floor whose top is y = 0 over -2 < x, z < 2, and a block whose top is
// y = 0.4 over 0.3 < x < 0.7, 0.8 < z < 1.2.
struct CritterGround : WorldTest, CritterBed {
    void SetUp() override {
        WorldTest::SetUp();
        world = NewWorld();
        ASSERT_TRUE(world->AddEntity(Floor(2.0f)));
        ASSERT_TRUE(world->AddEntity(StaticBox({0.2f, 0.2f, 0.2f, 0.0f}, Pose(0.5f, 0.2f, 1.0f))));
        World_SetPhysicsWorld(world);
    }
    void TearDown() override {
        World_SetPhysicsWorld(nullptr);
        WorldTest::TearDown();
    }
    PholmWorld* world = nullptr;
};

TEST_F(CritterGround, HeightsBelowAPointOrTheFallback) {
    const struct {
        float length, x, y, z, want;
    } cases[] = {
        {2.0f, 0.0f, 1.0f, 0.0f, 0.0f},  // half way down
        {2.0f, 0.5f, 1.0f, 1.0f, 0.4f},  // the block
        {2.0f, 0.0f, 5.0f, 0.0f, 7.0f},  // too short
        {2.0f, 5.0f, 1.0f, 0.0f, 7.0f},  // off the floor
    };
    for (const auto& k : cases)
        EXPECT_NEAR(GroundHeightBelow(k.length, k.x, k.y, k.z, 7.0f), k.want, 1e-5f)
            << k.x << " " << k.y;
    World_SetPhysicsWorld(nullptr);
    EXPECT_EQ(GroundHeightBelow(2.0f, 0.0f, 1.0f, 0.0f, 7.0f), 7.0f) << "no world";
}

TEST_F(CritterGround, CornerRaysKeepToTheLineBefore) {
    zone.zone.home.y = 0.5f;
    MakeSystem({1});
    system->settings.cornerProbe = 1;
    // Corners x = -2.5 .. 3.5 and z = -1, 0, 1; rays from y = 1.5 down 2.
    Grids(6, 2, 1.0f, -2.5f, -1.0f);
    GridCellHeights(&lane);
    // Line 0 off the floor takes the home height; later lines off the floor
    // keep the corner before them. The block at (0.5, 1) rises 0.4 above the
    // line before: more than the step of 0.25, so it is left out.
    const float corners[3][7] = {{0.5f, 0, 0, 0, 0, 0.5f, 0.5f},
                                 {0.5f, 0, 0, 0, 0, 0.5f, 0.5f},
                                 {0.5f, 0, 0, 0, 0, 0.5f, 0.5f}};
    auto check = [&](const float(&want)[3][7]) {
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 6; ++c) {
                const CritterLaneCell* k = Cell(r, c);
                EXPECT_NEAR(k->h00, want[r][c], 1e-5f) << r << " " << c;
                EXPECT_NEAR(k->h00 + k->dx, want[r][c + 1], 1e-5f) << r << " " << c;
                EXPECT_NEAR(k->h00 + k->dz, want[r + 1][c], 1e-5f) << r << " " << c;
                EXPECT_NEAR(k->h00 + k->dx + k->dz + k->twist, want[r + 1][c + 1], 1e-5f)
                    << r << " " << c;
            }
        }
    };
    check(corners);
    EXPECT_NEAR(lane.minHeight, 0.0f, 1e-5f);
    EXPECT_NEAR(lane.maxHeight, 0.6f, 1e-5f);

    system->settings.maxHeightStep = 0.5f;
    GridCellHeights(&lane);
    const float raised[3][7] = {{0.5f, 0, 0, 0, 0, 0.5f, 0.5f},
                                {0.5f, 0, 0, 0, 0, 0.5f, 0.5f},
                                {0.5f, 0, 0, 0.4f, 0, 0.5f, 0.5f}};
    check(raised);

    // Without a world every ray misses: line 0 at the home height, and the
    // rest after it.
    World_SetPhysicsWorld(nullptr);
    GridCellHeights(&lane);
    EXPECT_EQ(lane.minHeight, 0.5f);
    EXPECT_EQ(Cell(1, 3)->h00, 0.5f);
    EXPECT_EQ(Cell(1, 3)->twist, 0.0f);
}

}  // namespace
