// The level list's registration of the game's per-level code and of the
// game's level configuration keywords.
#pragma once

#include "game/levels/leveldata.h"

#include <cstdint>


// A row of a per-level callback table: the level's name, the address of the
// variable that receives its record, and its callbacks by slot (entry 0
// unused). A table ends with a row whose name and variable are both null.
struct LevelCallbackRow {
    const char* levelName;
    LevelData** variable;
    LevelCallback callbacks[kLevelCallbackSlots];
};

// Finds each row's level by name (without regard to case), stores its record
// in the row's variable (null when the level is not in the list) and copies
// the row's non-null callbacks into the record's slots 1 to 10. A null table
// does nothing.
void Levels_RegisterCallbacks(const LevelCallbackRow* table);

void LevelCallbacksResetForTests();
