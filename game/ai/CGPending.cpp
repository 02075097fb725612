/*
 * Turns the text of a condition's argument into the pointer word of an AIScriptArg.
 */
#include "game/ai/CGPending.h"

#include "game/ai/AIGameHooks.h"

#include <cstdint>
#include <cstdlib>

AIScriptArg AICond_ParseCharacter(AISys* sys, const char* text, AIScript*) {
    AIScriptArg arg{};
    arg.pointer = text ? AIGame_FindCharacter(sys, text) : nullptr;
    return arg;
}

AIScriptArg AICond_ParseInt(AISys*, const char* text, AIScript*) {
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    AIScriptArg arg{};
    // Widened through intptr_t so that -1 keeps its sign in a 64-bit pointer.
    arg.pointer = reinterpret_cast<void*>(intptr_t(int32_t(value)));
    return arg;
}
