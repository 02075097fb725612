// The game's flow action table: the named actions a flow box's action lines
// run, in table order (game/ai/LevelScriptActions.h and
// LevelScriptActions2.h), installed once at start-up before any flow-box
// file is read.
#pragma once

#include "game/gizmos/FlowBoxes.h"

#include <cstdint>

constexpr int32_t kFlowActionCount = 54;
// kFlowActionCount entries and the null-named end entry.
extern const FlowActionEntry FlowActionTable[kFlowActionCount + 1];

// Hands the table to the flow-box reader (GizFlow_SetActionTable).
void LevelScript_RegisterActions();
