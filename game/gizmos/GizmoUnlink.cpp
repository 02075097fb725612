#include "game/gizmos/GizmoUnlink.h"

#include "game/gizmos/GizCompound.h"

int32_t GizFlow_ComplexKindIndex = -1;

void GizFlow_RebuildForBuilder(WorldInfo* world) { ComplexGizmos_BuildFlows(world, 1); }

void GizmoUnlinkResetForTests() { GizFlow_ComplexKindIndex = -1; }
