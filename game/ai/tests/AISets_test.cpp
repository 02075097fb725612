/*
 * Checks how the current world leads to its AI system, and how that system counts its creature
 * records and hands them out as locators. A null world, a world without a system, a null system, a
 * missing record array and a negative count have to come out as null or 0.
 */
#include "game/ai/AISets.h"

#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

namespace aisets_test {

TEST(AISets, TheLevelsSystemAndTheCountOfItsSpawnLocators) {
    // Only EXPECT checks stand before the restore, so a failed one still puts the old pointer
    // back.
    WorldInfo* const saved = WorldInfo_Current;
    AICREATURE records[3] = {};
    AISys sys;
    sys.creatures = records;
    sys.creatureCount = 3;
    WorldInfo world{};
    WorldInfo_Current = nullptr;
    EXPECT_EQ(AISys_Get(), nullptr);
    WorldInfo_Current = &world;
    EXPECT_EQ(AISys_Get(), nullptr);
    world.aiSys = &sys;
    EXPECT_EQ(AISys_Get(), &sys);
    WorldInfo_Current = saved;

    EXPECT_EQ(AISys_LocatorCount(&sys), 3);
    for (int32_t i = 0; i < AISys_LocatorCount(&sys); ++i)
        EXPECT_EQ(AISys_GetLocatorByIndex(&sys, i), &records[i]);
    EXPECT_EQ(AISys_GetLocatorByIndex(&sys, 3), nullptr);
    EXPECT_EQ(AISys_LocatorCount(nullptr), 0);
    sys.creatures = nullptr;  // a count without records is none
    EXPECT_EQ(AISys_LocatorCount(&sys), 0);
    sys.creatures = records;
    sys.creatureCount = -1;
    EXPECT_EQ(AISys_LocatorCount(&sys), 0);
}

}  // namespace aisets_test
