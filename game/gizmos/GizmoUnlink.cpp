#include "game/gizmos/GizmoUnlink.h"

#include "davade/qocore/qoseams.h"

int32_t GizFlow_ComplexKindIndex = -1;

void GizFlow_RebuildForBuilder(WorldInfo*) { QoSeamCall("GizFlow_RebuildForBuilder"); }

void GizmoUnlinkResetForTests() { GizFlow_ComplexKindIndex = -1; }
