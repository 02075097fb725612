// The AI system's lookup of a game character by name, as the character code
// uses it before the AI system exists: a table of named characters that
// tests fill.
#pragma once

#include <cstdint>

struct GameObject;

struct AINamedChar {
    const char* name;
    GameObject* character;
};
constexpr int32_t kAINamedChars = 16;
extern AINamedChar AISys_NamedChars[kAINamedChars];

// The first game character of the table with that name (without regard to
// case), or null (also for a null name).
GameObject* AISys_FindCharByName(const char* name);

// The AI script system's character lookup by name (script world, name):
// installed by the script system, null until then.
extern GameObject* (*AIScript_FindCharByName)(void* scriptWorld, const char* name);

void AICharLookupSeamsResetForTests();
