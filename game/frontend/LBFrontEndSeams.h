// The episodes as the episode level select of the level scripts asks about
// them, before the front end has them: whether an episode is unlocked (none
// is unless a test says so) and the episode the level select shows.
#pragma once

#include <cstdint>

// 1 when the episode is unlocked.
int32_t Episode_IsUnlocked(int32_t episode);
// The episode the level select opens with; -1 none.
extern int32_t EpisodeSelect_Episode;
// Test input: the unlocked episodes, one bit each (0 to 31).
extern uint32_t Episode_UnlockedMask;

void LBFrontEndSeamsResetForTests();
