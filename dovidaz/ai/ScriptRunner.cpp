// The AI script interpreter: a creature's script instance steps through its
// state's actions, references and transitions.
#include "dovidaz/ai/AIScript.h"

int32_t AIScriptInst_Start(AISys*, AICreature*, AIScriptInst*, const AICREATURE*, const char*,
                           const char*, bool, AIScript*, AIScriptState*) {
    return 0;
}
int32_t AIScriptInst_EnterState(AIScriptInst*, AIScriptState*) { return 0; }
int32_t AIScriptInst_EnterStateByName(AIScriptInst*, const char*) { return 0; }
int32_t AIScriptInst_SetState(AISys*, AICreature*, AIScriptInst*, const char*) { return 0; }
int32_t AIScriptInst_NextAction(AIScriptInst*) { return 0; }
int32_t AIScriptInst_Update(AISys*, void*, AICreature*, AIScriptInst*, float, int32_t) { return 0; }
int32_t AIScriptInst_EnterReference(AIScriptInst*, AISys*, AICreature*) { return 0; }
int32_t AIScriptInst_ReturnToLevel(AISys*, void*, AICreature*, AIScriptInst*, float, int32_t) {
    return 0;
}
int32_t AIScriptInst_SetInterrupt(AIScriptInst*, int32_t, int32_t, const char*, float) { return 0; }
void AIScriptInst_ClearInterrupt(AIScriptInst*, const char*) {}
void AIScriptInst_RefreshExpressions(AIScriptInst*) {}
