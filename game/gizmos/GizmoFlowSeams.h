// What the game's top level asks of the gizmo core before its own code
// exists: the reset of the gizmo-kind hooks, noted in the seam log.
#pragma once

#include <cstdint>

struct WorldInfo;

void GizmoKindHooks_Reset();

// Also forgets the game's message system (MessageBoardResetForTests).
void GizmoFlowSeamsResetForTests();
