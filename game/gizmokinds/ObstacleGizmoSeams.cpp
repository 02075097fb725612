/*
 * Holds the door network kind index, put back to -1 by the reset.
 */
#include "game/gizmokinds/ObstacleGizmoSeams.h"

constinit int32_t GizKind_DoorNetwork = -1;

void ObstacleGizmoSeamsResetForTests() { GizKind_DoorNetwork = -1; }
