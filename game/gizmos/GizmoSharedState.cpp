/*
 * Keeps one global record whose start value and reset value are the same.
 */
#include "game/gizmos/GizmoSharedState.h"

constinit GizmoSharedState GizmoState = {{0, 0, 0}, -1};

void GizmoState_Reset() { GizmoState = GizmoSharedState{{0, 0, 0}, -1}; }
