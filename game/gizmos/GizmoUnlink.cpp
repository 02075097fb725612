#include "game/gizmos/GizmoUnlink.h"

int32_t GizFlow_ComplexKindIndex = -1;

void GizFlow_RemoveGizmo(WorldInfo*, GizmoBase*) {}
void GizFlow_RebuildForBuilder(WorldInfo*) {}
void ComplexGizmos_ReleaseMembers(GizmoSet*) {}
void GizFlow_RelinkGizmos(void*) {}

void GizmoUnlinkResetForTests() { GizFlow_ComplexKindIndex = -1; }
