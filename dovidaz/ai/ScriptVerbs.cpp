// The built-in AI script actions.
#include "dovidaz/ai/AIScript.h"

AIScriptActionDef g_AIScriptActions[kAIScriptBuiltInActions + 1] = {};
