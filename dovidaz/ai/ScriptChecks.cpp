// The built-in AI script conditions.
#include "dovidaz/ai/AIScript.h"

const AIScriptConditionDef g_AIScriptConditions[kAIScriptBuiltInConditions + 1] = {};
