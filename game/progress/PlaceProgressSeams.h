// The progress words AI scripts read before the progress records exist:
// each level's progress flags (bit 0 visited), the mission state's result,
// the arcade mode's state number and the game's unlocked-ability mask.
// Nothing is visited, won, running or unlocked until then.
#pragma once

#include <cstdint>

constexpr uint32_t kLevelProgressVisited = 0x1;

// The progress flags of the level of that index in the level list; 0 for
// an index outside it.
uint32_t LevelProgress_Flags(int32_t level);

struct PlaceProgressWords {
    int32_t missionResult;       // 2: the mission was won
    int32_t arcadeState;         // the arcade mode's state number
    uint64_t unlockedAbilities;  // bit i: ability i unlocked
    const uint32_t* levelFlags;  // per level (null: none yet)
    int32_t levelFlagCount;
};
extern PlaceProgressWords PlaceProgress;

void PlaceProgressSeamsResetForTests();
