// What the gizmo managers and the gizmo set tell the complex gizmos: the
// flow graph is rebuilt after the builder placed an instance
// of the complex-gizmo kind, and the complex gizmos put their held members
// back. (A gizmo leaving the graph and a graph finding its gizmos again are
// in FlowBoxes.h.)
#pragma once

#include <cstdint>

class GizmoBase;
struct GizmoSet;
struct WorldInfo;

// Builds the graphs and members of the complex gizmos that have none yet
// (ComplexGizmos_BuildFlows with add).
void GizFlow_RebuildForBuilder(WorldInfo* world);
// The complex gizmos of the set put the members they hold back into their
// kinds' managers (GizCompoundBuild.cpp).
void ComplexGizmos_ReleaseMembers(GizmoSet* set);
// The registry index of the complex-gizmo kind; -1 until the registry sets it.
extern int32_t GizFlow_ComplexKindIndex;

void GizmoUnlinkResetForTests();
