/*
 * Keeps collected rewards as bits in one word, and answers name and text requests with null.
 */
#include "game/hud/RewardGridSeams.h"

constinit RewardGrid Hud_RewardGrid = {};
constinit int32_t GameText_LastId = -1;

bool RewardGrid::IsCollected(const RewardGrid* grid, int32_t reward) {
    // The range test precedes the shift, which is undefined for negative counts; reward 17 tests
    // bit 0x20000.
    return grid && reward >= 0 && reward < kRewardGridRewards &&
           (grid->collectedBits & (1u << reward)) != 0;
}

void RewardGrid::SetCollected(RewardGrid* grid, int32_t reward) {
    if (grid && reward >= 0 && reward < kRewardGridRewards)
        grid->collectedBits |= 1u << reward;
}

const char* RewardGrid::Name(int32_t) { return nullptr; }

const char* GameText_Get(int32_t id) {
    GameText_LastId = id;
    return nullptr;
}

void RewardGridSeamsResetForTests() {
    Hud_RewardGrid = {};
    GameText_LastId = -1;
}
