/*
 * Looks up characters in a fixed table, where the earlier entry wins between equal names.
 */
#include "game/ai/AICharLookupSeams.h"

#include "davade/qocore/qostr.h"

constinit AINamedChar AISys_NamedChars[kAINamedChars] = {};
GameObject* (*AIScript_FindCharByName)(void* scriptWorld, const char* name) = nullptr;

GameObject* AISys_FindCharByName(const char* name) {
    if (!name)
        return nullptr;
    // Entries without a name or character are skipped, so the table may have gaps.
    for (const AINamedChar& entry : AISys_NamedChars)
        if (entry.name && entry.character && QoStrICmp(entry.name, name) == 0)
            return entry.character;
    return nullptr;
}

void AICharLookupSeamsResetForTests() {
    for (AINamedChar& entry : AISys_NamedChars)
        entry = {};
    AIScript_FindCharByName = nullptr;
}
