// What the game's top level asks of the gizmo core before its own code
// exists: the reset of the gizmo-kind hooks and the
// gizmo steps of the level load. Step bodies note their calls in the seam log;
// a null world is accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void GizmoKindHooks_Reset();

// The level load's gizmo steps (the set itself is made by CreateGizmoSys,
// KindSet.h, the gizmo file by LoadGizmoSys, GizDisk.h, and the flow graph by
// LoadGizFlow, FlowBoxes.h): the gizmo-hack section of the level text. Noted
// in the seam log.
void GizmoHack_ReadSection(WorldInfo* world, char* levelText);

// Also forgets the game's message system (MessageBoardResetForTests).
void GizmoFlowSeamsResetForTests();
