#include "game/gizmokinds/GizStandIn.h"

int GizmoStandInManager::LoadSection(WorldInfo*, int) { return 0; }

int GizmoStandInManager::SaveSection(GizSaveContext*, int) { return 0; }

GizmoManager* GizStandIn_CreateManager(WorldInfo* world) { return new GizmoStandInManager(world); }
