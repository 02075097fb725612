// Tiny AI scripts for the character tests: a script compiled from text (as
// a ".scp" file reads) into an arena of the kit's own and listed as a level
// script of `sys`, so that the characters' script calls find its states.
#pragma once

struct AIScript;
struct AIScriptInst;
struct AISys;

// The arena emptied and the AI script globals reset.
void CharScript_Reset();
// The compiled script, its condition targets resolved, appended to the
// level scripts of sys; null when the arena is full.
AIScript* CharScript_Compile(const char* name, const char* text, AISys* sys);
// The name of the state the instance stands in, "" for none.
const char* CharScript_State(const AIScriptInst& instance);
