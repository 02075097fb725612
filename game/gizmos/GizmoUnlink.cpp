/*
 * Holds one global index that starts and resets at -1.
 */
#include "game/gizmos/GizmoUnlink.h"

int32_t GizFlow_ComplexKindIndex = -1;

void GizmoUnlinkResetForTests() { GizFlow_ComplexKindIndex = -1; }
