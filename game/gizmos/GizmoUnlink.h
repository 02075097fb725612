// The registry index of the complex-gizmo kind, which the gizmo managers and
// the gizmo set test. (A gizmo leaving the graph and a graph finding its
// gizmos again are in FlowBoxes.h; what the complex gizmos do for the
// managers is in GizCompound.h.)
#pragma once

#include <cstdint>

// The registry index of the complex-gizmo kind; -1 until the registry sets it.
extern int32_t GizFlow_ComplexKindIndex;

void GizmoUnlinkResetForTests();
