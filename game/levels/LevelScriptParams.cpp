/*
 * Holds the script parameter table and finds an entry by a linear scan in table order, so the
 * first of two equal names wins.
 */
#include "game/levels/LevelScriptParams.h"

#include <cctype>

LevelScriptParam Level_ScriptParams[kLevelScriptParamEntries] = {};

namespace {

// Whether the entry's name (bounded by its size) is `name` ignoring case.
bool ScriptParamNameIs(const LevelScriptParam& entry, const char* name) {
    int32_t i = 0;
    for (; i < kLevelScriptParamNameSize && entry.name[i]; ++i)
        if (!name[i] || std::tolower(static_cast<unsigned char>(entry.name[i])) !=
                            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    // The entry's name has ended; the searched name must end here too. Entry "Door" against
    // "Doors" stops at i = 4, where 's' remains, so it does not match.
    return name[i] == '\0';
}

}  // namespace

const LevelScriptParam* LevelScriptParams_Find(const char* name) {
    if (!name)
        return nullptr;
    for (const LevelScriptParam& entry : Level_ScriptParams) {
        if (!entry.name[0])
            return nullptr;
        if (ScriptParamNameIs(entry, name))
            return &entry;
    }
    return nullptr;
}

void LevelScriptParamsResetForTests() {
    for (LevelScriptParam& entry : Level_ScriptParams)
        entry = LevelScriptParam{};
}
