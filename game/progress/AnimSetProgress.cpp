// The level progress record's part for the level's animation sets.
#include "game/flow/gameflow.h"
#include "game/levels/PropGroups.h"
#include "game/progress/LevelProgressRecords.h"
#include "game/progress/ProgressSeams.h"

void ZuboProgressAllocateProgress(WorldInfo* world, int32_t, int32_t) {
    GameAnimSys_CreateProgress(world);
}

GizmoProgressItem* LevelProgress_GetItem(WorldInfo* world, int32_t which) {
    LevelProgressRecord* record = world ? LevelProgress_Get(world->levelIndex) : nullptr;
    return record && which == 0 ? record->animSetProgress : nullptr;
}
