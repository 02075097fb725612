/*
 * Answers 1 without ever reading its argument.
 */
#include "game/gizmos/GizmoVisible.h"

int32_t Gizmo_IsVisible(const NamedGizmo*) { return 1; }
