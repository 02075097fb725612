#include "game/ai/FlowActions.h"

const FlowActionEntry FlowActionTable[kFlowActionCount + 1] = {};

void FlowActions_Install() { GizFlow_SetActionTable(FlowActionTable); }
int32_t FlowActions_CallCount() { return 0; }
const FlowActionCall* FlowActions_GetCall(int32_t) { return nullptr; }
void FlowActionsResetForTests() {}
