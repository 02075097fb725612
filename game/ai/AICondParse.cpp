/*
 * Packs whole numbers and record addresses into the pointer word of an AIScriptArg and unpacks
 * them again. The character, type and state parses each go through a Find function, which bumps
 * one shared counter before asking the game hooks or the state table, and then wrap the answer;
 * the integer parse reads its digits directly and counts nothing.
 */
#include "game/ai/AICondParse.h"

#include "game/ai/AIGameHooks.h"
#include "game/characters/CharContexts.h"

#include <cstdint>

namespace {
int32_t g_condLookups = 0;
}  // namespace

AIScriptArg AICond_Number(int32_t value) {
    AIScriptArg arg{};
    // Going through intptr_t keeps the sign, so -1 comes back from AICond_Int as -1. A stored 0 is
    // the same word as a null record.
    arg.pointer = reinterpret_cast<void*>(intptr_t(value));
    return arg;
}

int32_t AICond_Int(AIScriptArg arg) { return int32_t(reinterpret_cast<intptr_t>(arg.pointer)); }

AIScriptArg AICond_Pointer(const void* record) {
    AIScriptArg arg{};
    arg.pointer = const_cast<void*>(record);
    return arg;
}

GameObject* AICond_Char(AIScriptArg arg) { return static_cast<GameObject*>(arg.pointer); }

void AICond_CountLookup() { ++g_condLookups; }
int32_t AICond_LookupCount() { return g_condLookups; }
void AICondParseResetForTests() { g_condLookups = 0; }

GameObject* AICond_FindCharacter(AISys* sys, const char* name) {
    AICond_CountLookup();
    return name ? AIGame_FindCharacter(sys, name) : nullptr;
}

int32_t AICond_FindType(const char* name) {
    AICond_CountLookup();
    return name ? AIGame_FindTypeId(name) : kAICondNoType;
}

int32_t AICond_FindState(const char* name) {
    AICond_CountLookup();
    return CharContext_FindByName(name);
}

AIScriptArg AICond_ParseCharacter(AISys* sys, const char* text, AIScript*) {
    return AICond_Pointer(AICond_FindCharacter(sys, text));
}

AIScriptArg AICond_ParseType(AISys*, const char* text, AIScript*) {
    return AICond_Number(AICond_FindType(text));
}

AIScriptArg AICond_ParseState(AISys*, const char* text, AIScript*) {
    return AICond_Number(AICond_FindState(text));
}

int32_t AICond_ReadInt(const char* text) {
    if (!text)
        return 0;
    const bool negative = *text == '-';
    if (negative)
        ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Testing in 64 bits before storing keeps value within int32: "2147483648" stops at its
        // last digit and reads as 214748364.
        const int64_t next = value * 10 + (*text - '0');
        if (next > int64_t(INT32_MAX))
            break;
        value = next;
    }
    return int32_t(negative ? -value : value);
}

AIScriptArg AICond_ParseInt(AISys*, const char* text, AIScript*) {
    return AICond_Number(AICond_ReadInt(text));
}
