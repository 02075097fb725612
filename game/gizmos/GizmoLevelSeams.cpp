/*
 * Puts a level's flow graphs at their start, handing one progress record, or null when there is
 * none, first to the world's own graph and then to the complex gizmos. The flag clear is only
 * logged.
 */
#include "game/gizmos/GizmoLevelSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/progress/LevelProgressRecords.h"

void GizFlow_LevelSetUp(WorldInfo* world) {
    if (!world)
        return;
    const LevelProgressRecord* level = LevelProgress_RecordOf(world, world->levelIndex);
    GizmoProgress* record = level ? level->flowProgress : nullptr;
    if (world->gizFlow)
        GizFlow_Reset(world->gizFlow, record, 0);
    ComplexGizmos_RestoreFlowProgress(world, record);
}

void CharObjects_ClearGizmoFlags() { QoSeamCall("CharObjects_ClearGizmoFlags"); }
