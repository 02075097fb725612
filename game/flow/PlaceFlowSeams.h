// Level and game state that AI scripts read and that the game flow does not
// keep yet (the level clocks are game/interactions/GameClocks.h): the music
// switch of the game settings, whether a player-made adventure level runs, the last level
// the game recorded, the level's help table and its boss record's stage
// word. The level flow will own them; until it does they hold their start
// values and tests set them.
#pragma once

#include <cstdint>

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
