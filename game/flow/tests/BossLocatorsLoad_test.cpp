// The boss manager at the level load: each load collects the level's crack
// locators into the manager's three sets (names that the level does not hold
// leave cleared handles) and looks its four effects up again.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "game/bosses/BigBossManager.h"
#include "game/flow/tests/levelload_fixture.h"

#include <gtest/gtest.h>

namespace {

const char* const kBossLocatorsLevel = R"(
begin texture bosslocgrey
  pattern checker
  size 8 8
  cell 4
  colours 120 120 120  60 60 60
end
begin level bossloc
  folder bossloc
  file BossLoc
  player Wren
  floor 4 4 bosslocgrey
  special CRACK1A_START   0 0 1   0.2 0.2 0.2  bosslocgrey
  special CRACK3B_END     0 0 2   0.2 0.2 0.2  bosslocgrey
  special CRACK2B_PT3     0 0 3   0.2 0.2 0.2  bosslocgrey
  special CRACK1AGLOWS_PT4  0 0 4   0.2 0.2 0.2  bosslocgrey
  special CRACK2BCOVER_START  0 0 5   0.2 0.2 0.2  bosslocgrey
end
)";

struct BossLocatorsLoadTest : levelload_test::LevelLoadTest {
    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteDescribed("bossloc.txt", kBossLocatorsLevel);
        PrepareLevel("bossloc", "BossLoc");
        g_BigBossManager = &manager;
    }
    void TearDown() override {
        g_BigBossManager = nullptr;
        LevelLoadTest::TearDown();
    }
    BigBossManager manager;
};

const char* BossLocatorsLoadTest_name(const QoHSpecial& h) {
    return QoSpecialExists(&h) ? QoSpecialGetName(&h) : nullptr;
}

TEST_F(BossLocatorsLoadTest, EachLoadFillsTheCrackSetsFromTheLevel) {
    manager.shockWaveVfx = manager.crackVfx = 12;  // from an earlier level
    LoadAndLink();
    ASSERT_NE(world.levelScene, nullptr);
    const BossCrackSet& crack = manager.crackSets[0];
    EXPECT_STREQ(BossLocatorsLoadTest_name(crack.aStart[0]), "CRACK1A_START");
    EXPECT_STREQ(BossLocatorsLoadTest_name(crack.bEnd[2]), "CRACK3B_END");
    EXPECT_STREQ(BossLocatorsLoadTest_name(crack.bPoints[1][2]), "CRACK2B_PT3");
    EXPECT_STREQ(BossLocatorsLoadTest_name(manager.crackSets[1].aPoints[0][3]), "CRACK1AGLOWS_PT4");
    EXPECT_STREQ(BossLocatorsLoadTest_name(manager.crackSets[2].bStart[1]), "CRACK2BCOVER_START");
    // Every other handle is cleared: five of the 180 are found.
    int32_t found = 0;
    for (const BossCrackSet& set : manager.crackSets) {
        const auto* h = reinterpret_cast<const QoHSpecial*>(&set);
        for (size_t i = 0; i < sizeof set / sizeof *h; ++i)
            found += QoSpecialExists(&h[i]) ? 1 : 0;
    }
    EXPECT_EQ(found, 5);
    EXPECT_FALSE(QoSpecialExists(&crack.aStart[1]));
    // The level has no effects library of its own: the effects are missing.
    EXPECT_EQ(manager.shockWaveVfx, -1);
    EXPECT_EQ(manager.crackVfx, -1);
    Release();
}

}  // namespace
