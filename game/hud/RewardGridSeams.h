// What the hub's purchases ask of the HUD before it is built: the reward
// grid (3 x 6 rewards: which are collected, and their names) and the game
// text of an id. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kRewardGridRewards = 18;

// The rewards of the grid: bit i set when reward i is collected.
struct RewardGrid {
    uint32_t collectedBits;

    // Whether reward `reward` (0 to 17) is collected; false for a null grid
    // or a reward outside the grid.
    static bool IsCollected(const RewardGrid* grid, int32_t reward);
    // Marks the reward collected; nothing outside the grid.
    static void SetCollected(RewardGrid* grid, int32_t reward);
    // The reward's display name: none yet (null).
    static const char* Name(int32_t reward);
};
// The game's grid (nothing collected at start).
extern RewardGrid Hud_RewardGrid;

// The game text of an id: none yet (null). The last id asked for is kept in
// GameText_LastId (-1 none).
const char* GameText_Get(int32_t id);
extern int32_t GameText_LastId;

void RewardGridSeamsResetForTests();
