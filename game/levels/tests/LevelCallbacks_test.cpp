// Registering a per-level callback table stores each row's level record in
// its variable and fills the record's slots from the row.
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int g_calls = 0;
void CallbackA(WorldInfo*) { ++g_calls; }
void CallbackB(WorldInfo*) { g_calls += 10; }

TEST(LevelCallbacks, RowsFindTheirLevelsAndFillOnlyTheirNonNullSlots) {
    std::vector<LevelData> levels(2);
    std::strcpy(levels[0].file, "ControlRoomStory");
    std::strcpy(levels[1].file, "Other");
    levels[0].callbacks[4] = CallbackB;  // kept: the row's slot 4 is null
    Levels_List = levels.data();
    Levels_Count = 2;
    LevelData* found = nullptr;
    LevelData* missing = &levels[1];  // overwritten with null
    LevelData* unnamed = &levels[1];
    LevelCallbackRow table[] = {
        {"controlroomstory", &found, {}},
        {"NotInTheList", &missing, {}},
        {nullptr, &unnamed, {}},
        {nullptr, nullptr, {}},
        {"Other", nullptr, {}},  // after the end row: not read
    };
    table[0].callbacks[1] = CallbackA;
    table[0].callbacks[10] = CallbackA;
    table[1].callbacks[1] = CallbackB;
    table[4].callbacks[1] = CallbackB;
    Levels_RegisterCallbacks(table);
    EXPECT_EQ(found, &levels[0]);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(unnamed, nullptr);
    EXPECT_EQ(levels[0].callbacks[1], &CallbackA);
    EXPECT_EQ(levels[0].callbacks[10], &CallbackA);
    EXPECT_EQ(levels[0].callbacks[4], &CallbackB);
    for (int slot : {2, 3, 5, 6, 7, 8, 9})
        EXPECT_EQ(levels[0].callbacks[slot], nullptr) << slot;
    EXPECT_EQ(levels[1].callbacks[1], nullptr);
    Levels_RegisterCallbacks(nullptr);
    Levels_List = nullptr;
    Levels_Count = 0;
}

}  // namespace
