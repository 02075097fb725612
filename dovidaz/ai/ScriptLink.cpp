// The AI script lists: the tables, finding scripts and states, setting
// scripts aside, deriving and linking.
#include "dovidaz/ai/AIScript.h"

void AIScript_RegisterGameConditions(const AIScriptConditionDef*) {}
void AIScript_RegisterGameActions(AIScriptActionDef*) {}
const AIScriptConditionDef* AIScript_FindCondition(const char*) { return nullptr; }
const AIScriptActionDef* AIScript_FindAction(const char*) { return nullptr; }
AIScriptList<AIScript>* AIScript_GlobalList() {
    static AIScriptList<AIScript> list = {};
    return &list;
}
AIScript* AIScript_Find(AISys*, const char*, bool, bool, bool) { return nullptr; }
AIScriptState* AIScript_FindState(const char*, AIScript*) { return nullptr; }
const char* AIScript_GetName(AISys*, int32_t) { return nullptr; }
int32_t AIScript_ReadNewScriptList(const char (*)[kAIScriptListNameSize], int32_t, const char*,
                                   char (*)[kAIScriptListNameSize], int32_t) {
    return 0;
}
int32_t AIScript_Unload(AISys*, const char*) { return 1; }
void AIScript_RestoreUnloaded() {}
void AIScript_ResolveScriptRef(AIScript**) {}
int32_t AIScript_ResolveDerive(AIScript*, uintptr_t*, uintptr_t, AISys*) { return 1; }
void AIScript_ResolveDeriveAll(AISys*, uintptr_t*, uintptr_t) {}
void AIScript_LinkAll(AISys*) {}
void AIScriptResetForTests() { AIScriptCompileResetForTests(); }
