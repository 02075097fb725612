// Level and game state that AI scripts read and that the game flow does not
// keep yet: the two level clocks (the one menus pause, kept with its value
// of the frame before, and the one they do not), the music switch of the
// game settings, whether a player-made adventure level runs, the last level
// the game recorded, the level's help table and its boss record's stage
// word. The level flow will own them; until it does they hold their start
// values and tests set them.
#pragma once

#include <cstdint>

struct LevelClockWords {
    float previous;  // the level clock at the end of the frame before (seconds)
    float current;   // the level clock now
    float noPause;   // the second level clock, not paused by menus
};
extern LevelClockWords LevelClock;
// One frame of the level clocks: the current value becomes the previous
// one and both clocks go on by dt (the first only when not paused).
void LevelClock_Advance(float dt, bool paused);

// One entry of the level's help table, per player-table slot.
struct LevelHelpEntry {
    int32_t triggerHelpCount;
};
// The help table's entry of the slot; null outside 0 to 31 or without a
// table.
const LevelHelpEntry* LevelHelp_ForSlot(int32_t slot);

struct PlaceFlowWords {
    int32_t musicOn;       // the game settings' music switch (1 at start)
    int32_t userLevel;     // a player-made adventure level runs
    int32_t lastLevel;     // the last level played (global list index), -1 none
    int32_t bossStage;     // the level boss record's stage word
    LevelHelpEntry* help;  // the level's help table, 32 entries; null none
};
extern PlaceFlowWords PlaceFlow;

void PlaceFlowSeamsResetForTests();
