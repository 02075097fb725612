#include "game/gizmos/GizmoLevelSeams.h"

#include "davade/qocore/qoseams.h"

void Pickups_LevelStart(WorldInfo*) { QoSeamCall("Pickups_LevelStart"); }
void GizFlow_LevelSetUp(WorldInfo*) { QoSeamCall("GizFlow_LevelSetUp"); }
void CharObjects_ClearGizmoFlags() { QoSeamCall("CharObjects_ClearGizmoFlags"); }
