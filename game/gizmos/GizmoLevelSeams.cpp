#include "game/gizmos/GizmoLevelSeams.h"

#include "davade/qocore/qoseams.h"

void Pickups_LevelStart(WorldInfo*) { QoSeamCall("Pickups_LevelStart"); }
void GizFlow_LevelSetUp(WorldInfo*) { QoSeamCall("GizFlow_LevelSetUp"); }
void Gizmos_LevelStart(WorldInfo*) { QoSeamCall("Gizmos_LevelStart"); }
void Gizmos_LevelEnd(WorldInfo*) { QoSeamCall("Gizmos_LevelEnd"); }
void Gizmos_SetLayer(WorldInfo*, float) { QoSeamCall("Gizmos_SetLayer"); }
void GizmoSet_Release(WorldInfo*) { QoSeamCall("GizmoSet_Release"); }
