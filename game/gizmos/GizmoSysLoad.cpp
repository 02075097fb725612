#include "game/gizmos/GizmoSysLoad.h"

#include "davade/qocore/qoseams.h"

void PlayerItemTypes_Apply(WorldInfo*, GizItemTypeList*) { QoSeamCall("PlayerItemTypes_Apply"); }
