/*
 * Keeps the script-visible progress words in one record and bounds-checks level flag reads; a
 * missing table reads as no flags, the same as an index outside it.
 */
#include "game/progress/PlaceProgressSeams.h"

PlaceProgressWords PlaceProgress = {};

uint32_t LevelProgress_Flags(int32_t level) {
    if (!PlaceProgress.levelFlags || level < 0 || level >= PlaceProgress.levelFlagCount)
        return 0;
    return PlaceProgress.levelFlags[level];
}

void PlaceProgressSeamsResetForTests() { PlaceProgress = {}; }
