// The game's flow action table: the named actions a flow box's action lines
// run, in table order, installed once at start-up. Rows 0 to 26 run the
// level-script actions of game/ai/LevelScriptActions.h; until the other
// rows' own code exists each of their runs (and the one parse function,
// "PlaySfx"'s) notes its call in a small recorder that tests read.
#pragma once

#include "game/gizmos/FlowBoxes.h"

#include <cstdint>

constexpr int32_t kFlowActionCount = 54;
// kFlowActionCount entries and the null-named end entry.
extern const FlowActionEntry FlowActionTable[kFlowActionCount + 1];

// Hands the table to the flow-box reader (GizFlow_SetActionTable).
void LevelScript_RegisterActions();

// One noted call: the action's name, the graph and box, whether it was the
// parse function, the argument count and the first argument (cut to 63
// characters; "" without one).
struct FlowActionCall {
    const char* name;
    GIZFLOW* graph;
    FLOWBOX* box;
    uint8_t parse;
    int32_t argCount;
    char firstArg[64];
};
// The calls noted since the last reset (the recorder keeps the last
// kFlowActionCallsKept).
constexpr int32_t kFlowActionCallsKept = 64;
int32_t FlowActions_CallCount();
// Call i of those kept (0 the oldest kept); null outside.
const FlowActionCall* FlowActions_GetCall(int32_t i);

void FlowActionsResetForTests();
