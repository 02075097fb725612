// The animation sets' item of a level's progress record.
#include "game/flow/gameflow.h"
#include "game/progress/LevelProgressRecords.h"

GizmoProgressItem* LevelProgress_GetItem(WorldInfo* world, int32_t which) {
    LevelProgressRecord* record =
        world ? LevelProgress_RecordOf(world, world->levelIndex) : nullptr;
    return record && which == 0 ? record->animSetProgress : nullptr;
}
