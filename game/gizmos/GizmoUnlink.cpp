#include "game/gizmos/GizmoUnlink.h"

int32_t GizFlow_ComplexKindIndex = -1;

void GizFlow_RebuildForBuilder(WorldInfo*) {}
void ComplexGizmos_ReleaseMembers(GizmoSet*) {}

void GizmoUnlinkResetForTests() { GizFlow_ComplexKindIndex = -1; }
