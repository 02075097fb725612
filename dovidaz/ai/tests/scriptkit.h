// Compiles small AI scripts written in the tests: a compile arena of its
// own, the AI script globals reset, and a game condition and action table
// whose rows tests can steer and watch.
//
// A script text reads like a ".scp" file:
//
//     PARAM 0 Speed 2.5
//     CONST Far 20
//     STATE Base
//     {
//         CONDITIONS
//         {
//             IF KitValue 0 > Far goto Run
//         }
//         ACTIONS
//         {
//             KitAct one two
//         }
//     }
//
// Kit conditions: "KitValue" with an argument digit d (0-7) gives
// ScriptKit_Values[d] (0 without a digit argument; no parse function);
// "KitParse" has a parse function that prepares the argument text's length
// as a number, and gives the prepared number.
// Kit actions: "KitAct" appends "KitAct(<its words joined by ' '>)" to
// ScriptKit_Log and finishes at once; "KitWait" appends "KitWait" at every
// call and returns 0 for the first ScriptKit_WaitCalls calls since its first
// call (firstCall set), 1 after them.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>
#include <cstring>
#include <string>

struct AISys;

constexpr size_t kScriptKitArenaBytes = 512 * 1024;

extern float ScriptKit_Values[8];
extern std::string ScriptKit_Log;
extern int32_t ScriptKit_WaitCalls;
// KitWait's calls since its last first call.
extern int32_t ScriptKit_WaitCount;

// AIScriptResetForTests(), a fresh compile arena, the kit's game tables
// registered, the values, log and counts cleared.
void ScriptKit_Reset();
// A new zeroed script from the kit arena named name, compiled from text
// (AIScript_CompileBody), its condition targets resolved; appended to
// sys->levelScripts (flag kAIScriptLevel) when sys is given, else to the
// global list. Null only when the arena is full.
AIScript* ScriptKit_Compile(const char* name, const char* text, AISys* sys = nullptr);
// Appends the script to the level's list (marked a level script) with sys,
// else to the global list.
void ScriptKit_Add(AIScript* script, AISys* sys = nullptr);
// The kit arena, for derive and link tests.
uintptr_t* ScriptKit_Cursor();
uintptr_t ScriptKit_End();

// The records on a list.
template <class T>
int32_t ScriptKit_Count(const AIScriptList<T>& list) {
    int32_t n = 0;
    for (const T* item = list.head; item; item = item->next)
        ++n;
    return n;
}

// The row of a built-in table (g_AIScriptConditions, g_AIScriptActions)
// named exactly that (case counts), null when none.
template <class Def>
const Def* ScriptKit_Row(const Def* table, const char* name) {
    for (const Def* row = table; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}
