/*
 * Records both level-start calls by name in the seam log, ignoring their arguments.
 */
#include "game/gizmos/LevelStartSeams.h"

#include "davade/qocore/qoseams.h"

void MessageSys_LevelStart(ZUBOMessageSys*, LevelData*) { QoSeamCall("MessageSys_LevelStart"); }
void GizmoKinds_LevelStart(WorldInfo*) { QoSeamCall("GizmoKinds_LevelStart"); }
