// Argument parses the game's condition rows share. A parse runs once, when a
// script links, and turns the word after a condition's name into what the
// row's test reads every frame: a character, a type index, a state id or a
// number. The tests themselves look nothing up by name.
//
// Every name lookup made here or on behalf of a condition goes through
// AICond_CountLookup, so a test can tell that running scripts looks nothing
// up.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AISys;
struct AIScript;
struct GameObject;

// The state parse's answer for a name that is no state (or no text).
constexpr int32_t kAICondNoState = 155;
// The type parse's answer for a name that is no type (or no text).
constexpr int32_t kAICondNoType = -1;

// A whole number as a parse result (held in the pointer word, exactly), and
// back.
AIScriptArg AICond_Number(int32_t value);
int32_t AICond_Int(AIScriptArg arg);
// A record as a parse result, and back.
AIScriptArg AICond_Pointer(const void* record);
GameObject* AICond_Char(AIScriptArg arg);

// Character name: the character AIGame_FindCharacter finds (null none).
AIScriptArg AICond_ParseCharacter(AISys* sys, const char* text, AIScript* script);
// Type name: the index of the character type of that name, without regard
// to case; kAICondNoType when none or without text.
AIScriptArg AICond_ParseType(AISys* sys, const char* text, AIScript* script);
// State name: the id (0 to 154) of the first state row of that name, without
// regard to case; kAICondNoState when none or without text.
AIScriptArg AICond_ParseState(AISys* sys, const char* text, AIScript* script);
// Integer: decimal digits after an optional minus sign; 0 without text or
// without digits. Digits past the int32 range stop the number where it
// would overflow.
AIScriptArg AICond_ParseInt(AISys* sys, const char* text, AIScript* script);
int32_t AICond_ReadInt(const char* text);

// The lookups behind the parses, each counted.
GameObject* AICond_FindCharacter(AISys* sys, const char* name);
int32_t AICond_FindType(const char* name);
int32_t AICond_FindState(const char* name);

// Name lookups made since the last reset.
int32_t AICond_LookupCount();
void AICond_CountLookup();
void AICondParseResetForTests();
