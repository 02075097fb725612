// Editing a flow graph: finding boxes, linking and unlinking gizmos,
// removing gizmos and orphan boxes.
#include "game/gizmos/FlowBoxes.h"

FLOWBOX* GizFlow_FindBoxByName(GIZFLOW*, const char*) { return nullptr; }
FLOWBOX* GizFlow_FindSoleBox(GIZFLOW*, const GIZMO*) { return nullptr; }
FLOWBOX* GizFlow_FindGizmoBox(GIZFLOW*, const GIZMO*) { return nullptr; }
int32_t GizFlow_LinkGizmos(WorldInfo*, GizmoBase*, GizmoBase*) { return 0; }
int32_t GizFlow_UnlinkBoxes(GIZFLOW*, FLOWBOX*, FLOWBOX*) { return 0; }
int32_t GizFlow_UnlinkGizmos(GIZFLOW*, GizmoBase*, GizmoBase*) { return 0; }
void GizFlow_RemoveGizmo(GIZFLOW*, GizmoBase*, GizmoBase*) {}
void GizFlow_RemoveOrphanBoxes(GIZFLOW*) {}
void GizFlow_ShowAllGizmos(GIZFLOW*) {}
void GizFlow_ShowMarkedStartInvisible(WorldInfo*) {}
