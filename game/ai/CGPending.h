// Two argument parses of the game's condition rows that the character
// conditions share: a character name and a whole number.
#pragma once

#include "dovidaz/ai/AIScript.h"

// The character of that name (AIGame_FindCharacter) as the pointer; null
// for no text or no such character.
AIScriptArg AIGame_ParseCharacter(AISys* sys, const char* argument, AIScript* script);
// Decimal digits with an optional minus sign as the number; 0 for no text.
AIScriptArg AIGame_ParseInteger(AISys* sys, const char* argument, AIScript* script);
