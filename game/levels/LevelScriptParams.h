// The level's script parameter table: up to 32 entries of a name (up to 16
// characters, not always terminated) and four parameter values, filled from
// the level data. The table ends at its first entry with an empty name, or
// after its 32nd entry. The level start gives the level's scripts of the
// same name these values.
#pragma once

#include <cstdint>

constexpr int32_t kLevelScriptParamEntries = 32;
constexpr int32_t kLevelScriptParamNameSize = 16;

struct LevelScriptParam {
    char name[kLevelScriptParamNameSize];
    float values[4];
};

extern LevelScriptParam Level_ScriptParams[kLevelScriptParamEntries];

// The entry named `name` (without regard to case, at most 16 characters
// compared); null for a null name or none before the table's end.
const LevelScriptParam* LevelScriptParams_Find(const char* name);

void LevelScriptParamsResetForTests();
