// The statue fight's settings: the constant-expression sine against the
// engine's, and the level's sound callback in both rows that hold it.
#include "game/bosses/QuennaStatueSettings.h"

#include "game/flow/LevelLogic.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// These run in the compiler, so Sin16 has to stay usable in constant expressions. A full turn is
// 0x10000, which makes 0x4000 a quarter turn with sine 1.
static_assert(QuennaStatueMaths::Sin16(0x4000) == 1.0f);
static_assert(QuennaStatueMaths::Sin16(0) == 0.0f);
static_assert(kQuennaStatueSin135 > 0.7071f && kQuennaStatueSin135 < 0.7072f);
static_assert(kQuennaStatueSin225 < -0.7071f && kQuennaStatueSin225 > -0.7072f);

TEST(QuennaStatueMathsTest, TheSineIsTheEnginesAtEveryAngle) {
    // The range runs from one turn below zero to two turns above, so wrapping is covered on both
    // sides. The step of 7 does not divide 0x10000, so each turn samples different angles. The
    // comparison is exact: both sines must give the same float.
    for (int32_t a = -0x10000; a <= 0x20000; a += 7)
        ASSERT_EQ(QuennaStatueMaths::Sin16(a), QoSinAng(a)) << a;
    for (int32_t a : {0, 0x2000, 0x4000, 0x6000, 0x8000, 0xC000, 0xFFFF})
        EXPECT_EQ(QuennaStatueMaths::Cos16(a), QoCosAng(a)) << a;
    QoMtx yaw;
    // A quarter turn has sine 1, so these two elements pin the signs; a transposed matrix or a
    // turn the other way would swap them.
    QuennaStatueMaths::MtxFromYaw(&yaw, 0x4000);
    EXPECT_FLOAT_EQ(yaw.m[0][2], -1.0f);
    EXPECT_FLOAT_EQ(yaw.m[2][0], 1.0f);
    // The cases cover a zero y on both sides of x, a zero x, and an x so small that -1 / 1e-39
    // overflows a float, where the angle must still be -pi/2.
    struct Case {
        float y, x, angle;
    } cases[] = {{0.0f, -1.0f, kQoPi},
                 {0.0f, 2.0f, 0.0f},
                 {1.0f, 0.0f, kQoHalfPi},
                 {-1.0f, 1e-39f, -kQoHalfPi},
                 {1.0f, -1.0f, 3.0f * kQoPi / 4.0f}};
    for (const Case& k : cases)
        EXPECT_NEAR(QuennaStatueMaths::Atan2(k.y, k.x), k.angle, 1e-5f) << k.y << " " << k.x;
    // Dividing by zero gives 0 here, not infinity.
    EXPECT_EQ(QuennaStatueMaths::SafeDiv(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(QuennaStatueMaths::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(QuennaStatueMaths::Clamp01(-0.5f), 0.0f);
}

TEST(QuennaStatueSoundsTest, TheLevelRegistersTheFightsSoundsWithTwoAgainAfterLavaSolid) {
    // Clears names left by earlier tests, since the whole registered list is compared below.
    LevelSfxResetForTests();
    QuennaStatueBoss_RegisterLevelSounds(nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < LevelSfx_Record.registeredCount; ++i)
        names.emplace_back(LevelSfx_Record.registered[i]);
    // Order and repeats both count: QuennaBreath and QuennaDrop appear twice, giving 22 entries
    // from 20 different names.
    const std::vector<std::string> want = {
        "StoneRub",    "StoneRub_LP",   "FistSlam",     "SwordShunk",      "StoneRipped",
        "LavaGush",    "SteamHiss",     "StoneCrumble", "StonePlatStop",   "QuennaFist",
        "QuennaSword", "QuennaPain",    "QuennaBreath", "QuennaPowerDown", "QuennaPowerUp",
        "QuennaDrop",  "QuennaRecover", "LavaSolid",    "QuennaBreath",    "QuennaDrop",
        "QuennaWalk",  "FireBreath_LP"};
    EXPECT_EQ(names, want);
    LevelSfxResetForTests();

    // The statue fight's level and the arena hold it as their init callback.
    int32_t rows = 0;
    // The table ends at a row with neither a level name nor a variable. Rows with only a variable
    // are passed over, so strcmp never gets null.
    for (const LevelCallbackRow* row = LevelLogic_Table(2); row->levelName || row->variable; ++row)
        if (row->levelName && (std::strcmp(row->levelName, "OskinOpeningStory") == 0 ||
                               std::strcmp(row->levelName, "Arena") == 0)) {
            ++rows;
            EXPECT_EQ(row->callbacks[kLevelCallbackInit], &QuennaStatueBoss_RegisterLevelSounds);
        }
    // Without the count, the test would pass even if neither level were found.
    EXPECT_EQ(rows, 2);
}

}  // namespace
