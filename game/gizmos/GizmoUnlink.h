// What the gizmo managers tell the level flow graph before it exists: a
// gizmo leaves the graph, and the graph is rebuilt after the builder placed
// an instance of the complex-gizmo kind.
#pragma once

#include <cstdint>

class GizmoBase;
struct WorldInfo;

// Takes the gizmo out of the world's flow graph (no graph yet: nothing).
void GizFlow_RemoveGizmo(WorldInfo* world, GizmoBase* gizmo);
// Rebuilds the world's flow graph (no graph yet: nothing).
void GizFlow_RebuildForBuilder(WorldInfo* world);
// The registry index of the complex-gizmo kind; -1 until the registry sets it.
extern int32_t GizFlow_ComplexKindIndex;

void GizmoUnlinkResetForTests();
