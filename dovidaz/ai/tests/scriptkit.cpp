/*
 * Registers test conditions and actions with the script code and compiles scripts from text into a
 * static arena. Tests steer the conditions through ScriptKit_Values and read what the actions did
 * from ScriptKit_Log. ScriptKit_Reset rewinds the arena, so scripts compiled before it must no
 * longer be used.
 */
#include "dovidaz/ai/tests/scriptkit.h"

#include "davade/qofile/qofpar.h"
#include "dovidaz/ai/AISys.h"

#include <cstring>

float ScriptKit_Values[8] = {};
std::string ScriptKit_Log;
int32_t ScriptKit_WaitCalls = 0;
int32_t ScriptKit_WaitCount = 0;

namespace {

alignas(16) uint8_t g_scriptKitArena[kScriptKitArenaBytes];
uintptr_t g_scriptKitCursor = 0;

// Takes a single digit: "3" reads ScriptKit_Values[3], while null, "8" or "12" gives 0.
float ScriptKitValueTest(AISys*, AIScriptInst*, AICreature*, const char* argument, AIScriptArg) {
    if (!argument || argument[0] < '0' || argument[0] > '7' || argument[1])
        return 0.0f;
    return ScriptKit_Values[argument[0] - '0'];
}

float ScriptKitParseTest(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg prepared) {
    return prepared.number;
}

// The argument's length becomes the prepared number that ScriptKitParseTest returns, so "abc"
// yields 3.
AIScriptArg ScriptKitParse(AISys*, const char* argument, AIScript*) {
    AIScriptArg arg;
    arg.number = argument ? float(std::strlen(argument)) : 0.0f;
    return arg;
}

// Logs its words separated by spaces, as in KitAct(a b), and returns 1 at once.
int32_t ScriptKitAct(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count, int32_t,
                     float) {
    ScriptKit_Log += "KitAct(";
    for (int32_t i = 0; i < count; ++i) {
        if (i)
            ScriptKit_Log += ' ';
        ScriptKit_Log += words[i];
    }
    ScriptKit_Log += ')';
    return 1;
}

// Returns 0 for ScriptKit_WaitCalls calls, then 1: with 2 the answers are 0, 0, 1. The count is
// one global that a first call restarts, so waits running side by side share it.
int32_t ScriptKitWait(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t firstCall,
                      float) {
    ScriptKit_Log += "KitWait";
    if (firstCall)
        ScriptKit_WaitCount = 0;
    return ++ScriptKit_WaitCount > ScriptKit_WaitCalls ? 1 : 0;
}

const AIScriptConditionDef kScriptKitConditions[] = {
    {"KitValue", ScriptKitValueTest, nullptr},
    {"KitParse", ScriptKitParseTest, ScriptKitParse},
    {nullptr, nullptr, nullptr},
};

AIScriptActionDef g_scriptKitActions[] = {
    {"KitAct", ScriptKitAct, 0},
    {"KitWait", ScriptKitWait, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void ScriptKit_Reset() {
    AIScriptResetForTests();
    g_scriptKitCursor = reinterpret_cast<uintptr_t>(g_scriptKitArena);
    AIScript_RegisterGameConditions(kScriptKitConditions);
    AIScript_RegisterGameActions(g_scriptKitActions);
    std::memset(ScriptKit_Values, 0, sizeof ScriptKit_Values);
    ScriptKit_Log.clear();
    ScriptKit_WaitCalls = 0;
    ScriptKit_WaitCount = 0;
}

uintptr_t* ScriptKit_Cursor() {
    // Covers use before any ScriptKit_Reset, when the cursor is still 0.
    if (!g_scriptKitCursor)
        g_scriptKitCursor = reinterpret_cast<uintptr_t>(g_scriptKitArena);
    return &g_scriptKitCursor;
}

uintptr_t ScriptKit_End() {
    return reinterpret_cast<uintptr_t>(g_scriptKitArena) + kScriptKitArenaBytes;
}

// Returns null when the arena has no room for the script record. If the parser does not open, the
// script is still added to a list, without a compiled body.
AIScript* ScriptKit_Compile(const char* name, const char* text, AISys* sys) {
    uintptr_t* cursor = ScriptKit_Cursor();
    auto* script =
        static_cast<AIScript*>(AIScript_ArenaTake(cursor, ScriptKit_End(), sizeof(AIScript)));
    if (!script)
        return nullptr;
    script->name = AIScript_ArenaText(cursor, ScriptKit_End(), name);
    if (QoFPar* parser = QoFParOpenText(name ? name : "", text ? text : "",
                                        int32_t(text ? std::strlen(text) : 0))) {
        AIScript_CompileBody(cursor, ScriptKit_End(), parser, script);
        QoFParClose(parser);
    }
    AIScript_ResolveTargets(script);
    ScriptKit_Add(script, sys);
    return script;
}

// With an AI system the script is flagged as a level script and joins that system's list; with
// null it joins the global list.
void ScriptKit_Add(AIScript* script, AISys* sys) {
    if (sys) {
        script->flags |= kAIScriptLevel;
        AIScriptList_Append(&sys->levelScripts, script);
    } else {
        AIScriptList_Append(AIScript_GlobalList(), script);
    }
}
