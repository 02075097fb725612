// The gizmos' per-level steps before their per-level parts exist: the
// pickup gizmos' (special curios') level set-up, the flow graph's set-up, the
// gizmos' level start and end, the gizmo layers and the release of the
// level's gizmo set. Each call notes itself in the seam log
// (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void Pickups_LevelStart(WorldInfo* world);
void GizFlow_LevelSetUp(WorldInfo* world);
void Gizmos_LevelStart(WorldInfo* world);
void Gizmos_LevelEnd(WorldInfo* world);
// Applies the gizmo layers within the layer distance.
void Gizmos_SetLayer(WorldInfo* world, float distance);
void GizmoSet_Release(WorldInfo* world);
