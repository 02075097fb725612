/*
 * Walks a table of rows once and binds each row to its record in the level list.
 */
#include "game/levels/LevelCallbacks.h"

#include "game/levels/LevelList.h"
#include "game/levels/LevelOptions.h"

void Levels_RegisterCallbacks(const LevelCallbackRow* table) {
    if (!table)
        return;
    for (const LevelCallbackRow* row = table; row->levelName || row->variable; ++row) {
        LevelData* level = row->levelName ? Levels_FindByName(row->levelName, nullptr) : nullptr;
        // Written even when the lookup failed, so the variable never keeps an earlier record.
        if (row->variable)
            *row->variable = level;
        if (!level)
            continue;
        // A null entry leaves the record's present callback in place.
        for (int32_t slot = 1; slot < kLevelCallbackSlots; ++slot)
            if (row->callbacks[slot])
                level->callbacks[slot] = row->callbacks[slot];
    }
}

void LevelCallbacksResetForTests() { LevelOptionsResetForTests(); }
