// Two argument parses of the game's condition rows that the character
// conditions share: a character name and a whole number.
#pragma once

#include "dovidaz/ai/AIScript.h"

// The character of that name (AIGame_FindCharacter) as the pointer; null
// for no text or no such character.
AIScriptArg AICond_ParseCharacter(AISys* sys, const char* text, AIScript* script);
// Decimal digits after an optional minus sign, held exactly in the pointer
// word; 0 for no text.
AIScriptArg AICond_ParseInt(AISys* sys, const char* text, AIScript* script);
