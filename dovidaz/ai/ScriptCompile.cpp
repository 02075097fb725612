// The AI script compiler: the compile arena, the script- and state-level
// statements, the CONDITIONS and ACTIONS blocks and the sources.
#include "dovidaz/ai/AIScript.h"

void* AIScript_ArenaTake(uintptr_t*, uintptr_t, size_t) { return nullptr; }
char* AIScript_ArenaText(uintptr_t*, uintptr_t, const char*) { return nullptr; }
void AIScript_CompileBody(uintptr_t*, uintptr_t, QoFPar*, AIScript*) {}
void AIScript_SetIncludeSource(const void*, const char*) {}
void AIScript_ReadConditions(QoFPar*) {}
void AIScript_ReadActions(QoFPar*) {}
void AIScript_ParseCondition(QoFPar*, int32_t*) {}
void AIScript_ResolveTargets(AIScript* script) {
    if (!script)
        return;
    for (AIScriptState* state = script->states.head; state; state = state->next)
        for (AIScriptCondition* line = state->conditions.head; line; line = line->next)
            line->target = AIScript_FindState(line->targetName, script);
}
bool AIScript_IsPlatform(const char*) { return false; }
QoFPar* AIScript_OpenSource(const char*, const void*, const char*) { return nullptr; }
void AIScriptCompileResetForTests() {}
