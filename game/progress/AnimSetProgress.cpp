// The level progress record's part for the level's animation sets.
#include "game/levels/SpecialGroups.h"
#include "game/progress/ProgressSeams.h"

void ZuboProgressAllocateProgress(WorldInfo* world, int32_t, int32_t) {
    GameAnimSys_CreateProgress(world);
}
