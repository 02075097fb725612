// Values of AI script words and the evaluation of condition lines.
#include "dovidaz/ai/AIScript.h"

float AIScript_EvalValue(AICreature*, AIScriptInst*, const char*) { return 0.0f; }
float AIScript_GetParam(AIScriptInst*, const char*) { return 0.0f; }
AIScriptCondition* AIScript_EvalConditions(int32_t, AISys*, AIScriptCondition*, AICreature*,
                                           AIScriptInst*) {
    return nullptr;
}
bool AIScript_TestCondition(AISys*, AIScriptInst*, AICreature*, AIScriptCondition*, int32_t) {
    return false;
}
bool AIScript_TestIf(AISys*, AIScriptInst*, AICreature*, char**, int32_t) { return false; }
float AIScript_LastTestValue() { return 0.0f; }
