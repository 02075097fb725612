// The level progress record's parts made when a level is loaded: the
// animation sets' progress and the gizmo kinds' records and blocks.
#include "game/flow/gameflow.h"
#include "game/levels/PropGroups.h"
#include "game/progress/LevelProgressRecords.h"
#include "game/progress/ProgressSeams.h"

void ZuboProgressAllocateProgress(WorldInfo* world, int32_t, int32_t) {
    GameAnimSys_CreateProgress(world);
    if (world)
        LevelProgress_MakeGizmoRecords(world, world->levelIndex);
}

GizmoProgressItem* LevelProgress_GetItem(WorldInfo* world, int32_t which) {
    LevelProgressRecord* record = world ? LevelProgress_Get(world->levelIndex) : nullptr;
    return record && which == 0 ? record->animSetProgress : nullptr;
}
