// The AI script lists: the tables, finding scripts and states, setting
// scripts aside, deriving and linking.
#include "dovidaz/ai/AIScript.h"

#include "davade/qocore/qostr.h"

namespace {

constinit const AIScriptConditionDef* g_scriptLinkGameConditions = nullptr;
constinit AIScriptActionDef* g_scriptLinkGameActions = nullptr;
constinit AIScriptList<AIScript> g_scriptLinkGlobal = {};

// Table byte 1 and the row index in the upper 16 bits.
void ScriptLinkNumber(AIScriptActionDef* table, uint32_t tableByte) {
    if (!table)
        return;
    for (uint32_t i = 0; table[i].name; ++i)
        table[i].word = (table[i].word & 0xFFu) | (tableByte << 8) | (i << 16);
}

template <class Def>
const Def* ScriptLinkFindRow(const Def* table, const char* name) {
    if (!table)
        return nullptr;
    for (const Def* row = table; row->name; ++row)
        if (QoStrICmp(row->name, name) == 0)
            return row;
    return nullptr;
}

}  // namespace

void AIScript_RegisterGameConditions(const AIScriptConditionDef* table) {
    g_scriptLinkGameConditions = table;
}

void AIScript_RegisterGameActions(AIScriptActionDef* table) {
    g_scriptLinkGameActions = table;
    ScriptLinkNumber(table, 1);
    ScriptLinkNumber(g_AIScriptActions, 0);
}

const AIScriptConditionDef* AIScript_FindCondition(const char* name) {
    if (!name)
        return nullptr;
    const AIScriptConditionDef* row = ScriptLinkFindRow(g_scriptLinkGameConditions, name);
    return row ? row : ScriptLinkFindRow<AIScriptConditionDef>(g_AIScriptConditions, name);
}

const AIScriptActionDef* AIScript_FindAction(const char* name) {
    if (!name)
        return nullptr;
    const AIScriptActionDef* row =
        ScriptLinkFindRow<AIScriptActionDef>(g_scriptLinkGameActions, name);
    return row ? row : ScriptLinkFindRow<AIScriptActionDef>(g_AIScriptActions, name);
}

AIScriptList<AIScript>* AIScript_GlobalList() { return &g_scriptLinkGlobal; }
AIScript* AIScript_Find(AISys*, const char*, bool, bool, bool) { return nullptr; }
AIScriptState* AIScript_FindState(const char* name, AIScript* script) {
    if (!name || !script)
        return nullptr;
    for (AIScriptState* state = script->states.head; state; state = state->next)
        if (state->name && QoStrICmp(state->name, name) == 0)
            return state;
    return nullptr;
}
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
void AIScriptResetForTests() {
    g_scriptLinkGameConditions = nullptr;
    g_scriptLinkGameActions = nullptr;
    g_scriptLinkGlobal = {};
    AIScriptCompileResetForTests();
}
