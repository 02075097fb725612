// What the gizmo managers and the gizmo set tell the complex gizmos before
// they exist: the flow graph is rebuilt after the builder placed an instance
// of the complex-gizmo kind, and the complex gizmos put their held members
// back. (A gizmo leaving the graph and a graph finding its gizmos again are
// in FlowBoxes.h.)
#pragma once

#include <cstdint>

class GizmoBase;
struct GizmoSet;
struct WorldInfo;

// Rebuilds the world's flow graph around the complex gizmos (none yet:
// noted in the seam log, nothing else).
void GizFlow_RebuildForBuilder(WorldInfo* world);
// The complex gizmos of the set put the members they hold back into their
// kinds' managers (no complex gizmos yet: nothing).
void ComplexGizmos_ReleaseMembers(GizmoSet* set);
// The registry index of the complex-gizmo kind; -1 until the registry sets it.
extern int32_t GizFlow_ComplexKindIndex;

void GizmoUnlinkResetForTests();
