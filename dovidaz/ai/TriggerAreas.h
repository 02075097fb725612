// Trigger areas found by name: the level AI system's look-up and the
// argument preparation of the built-in trigger-area conditions.
#pragma once

#include "dovidaz/ai/AIScript.h"

struct AIAREA;
struct AISys;

// The argument preparation of the trigger-area condition rows, one for each
// family of rows ("InTriggerArea"; the three player rows; "BaddyInTriggerArea";
// "GoodyInTriggerArea"; "OpponentInTriggerArea"): the trigger area of the
// argument's name (AISys_FindTriggerArea) as the prepared pointer; null for
// no text or no area of that name, and the line then tests the instance's
// current area.
AIScriptArg AICond_ParseTriggerArea(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICond_ParsePlayerTriggerArea(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICond_ParseBaddyTriggerArea(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICond_ParseGoodyTriggerArea(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICond_ParseOpponentTriggerArea(AISys* sys, const char* argument, AIScript* script);
