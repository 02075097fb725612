// What the gizmo managers and the gizmo set tell the level flow graph and
// the complex gizmos before they exist: a gizmo leaves the graph, the graph
// is rebuilt after the builder placed an instance of the complex-gizmo kind,
// the complex gizmos put their held members back, and a graph finds its
// gizmos again by name.
#pragma once

#include <cstdint>

class GizmoBase;
struct GizmoSet;
struct WorldInfo;

// Rebuilds the world's flow graph (no graph yet: nothing).
void GizFlow_RebuildForBuilder(WorldInfo* world);
// The complex gizmos of the set put the members they hold back into their
// kinds' managers (no complex gizmos yet: nothing).
void ComplexGizmos_ReleaseMembers(GizmoSet* set);
// The registry index of the complex-gizmo kind; -1 until the registry sets it.
extern int32_t GizFlow_ComplexKindIndex;

void GizmoUnlinkResetForTests();
