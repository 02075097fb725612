// What the game's top level asks of the signal, lift, timer and special
// gizmo kinds before they exist: the advance of a world's complex-gizmo
// flow clock. The body notes its call in the seam log; a null world is
// accepted.
#pragma once

struct WorldInfo;

void ComplexGizmos_AdvanceFlowClock(WorldInfo* world, float timeStep);
