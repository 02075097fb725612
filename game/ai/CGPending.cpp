#include "game/ai/CGPending.h"

#include "game/ai/AIGameHooks.h"

#include <cstdlib>

AIScriptArg AIGame_ParseCharacter(AISys* sys, const char* argument, AIScript*) {
    AIScriptArg arg;
    arg.pointer = argument ? AIGame_FindCharacter(sys, argument) : nullptr;
    return arg;
}

AIScriptArg AIGame_ParseInteger(AISys*, const char* argument, AIScript*) {
    AIScriptArg arg;
    arg.number = argument ? float(std::strtol(argument, nullptr, 10)) : 0.0f;
    return arg;
}
