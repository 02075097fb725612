// The yard's own logic (its row of the per-level callback table): its exit.
// While the first player's character stands on the exit pad (the special
// "yard_exit" of the level scene) the level's triggers choose the shed as
// the next level and complete the level. Main thread only.
#pragma once

#include <cstdint>

struct WorldInfo;

constexpr const char* kYardLevelName = "Yard";
constexpr const char* kYardExitName = "yard_exit";
constexpr const char* kYardNextLevelName = "Shed";

// The game's condition routine of the level triggers (installed as
// LevelTrigger_ConditionHook): kLevelConditionOnExit holds while the first
// player's character stands on the level's exit pad; other ids never hold.
enum : int32_t { kLevelConditionOnExit = 1 };
int32_t LevelCondition_Test(int32_t condition);

// Start (slot 3): the triggers start waiting and the exit pad is found.
void YardLogic_Start(WorldInfo* world);
// Update (slot 4): the exit's triggers.
void YardLogic_Update(WorldInfo* world);
// Leave (slot 9): the pad is forgotten.
void YardLogic_Leave(WorldInfo* world);

void YardLogicResetForTests();
