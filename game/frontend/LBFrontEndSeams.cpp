/*
 * Keeps the shown episode and answers unlock queries from a bit mask.
 */
#include "game/frontend/LBFrontEndSeams.h"

int32_t EpisodeSelect_Episode = -1;
uint32_t Episode_UnlockedMask = 0;

int32_t Episode_IsUnlocked(int32_t episode) {
    // The range test comes first because shifting by a negative count or by 32 is undefined.
    return episode >= 0 && episode < 32 && (Episode_UnlockedMask >> episode & 1u) != 0;
}

void LBFrontEndSeamsResetForTests() {
    EpisodeSelect_Episode = -1;
    Episode_UnlockedMask = 0;
}
