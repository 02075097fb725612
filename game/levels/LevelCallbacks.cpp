#include "game/levels/LevelCallbacks.h"

#include "davade/qofile/qofpar.h"
#include "game/levels/LevelList.h"

constinit const QoFParCommand* Levels_GameKeywords = nullptr;
constinit LevelData* Levels_Configuring = nullptr;

void Levels_RegisterCallbacks(const LevelCallbackRow* table) {
    if (!table)
        return;
    for (const LevelCallbackRow* row = table; row->levelName || row->variable; ++row) {
        LevelData* level = row->levelName ? Levels_FindByName(row->levelName, nullptr) : nullptr;
        if (row->variable)
            *row->variable = level;
        if (!level)
            continue;
        for (int32_t slot = 1; slot < kLevelCallbackSlots; ++slot)
            if (row->callbacks[slot])
                level->callbacks[slot] = row->callbacks[slot];
    }
}

void Levels_SetGameKeywords(const QoFParCommand* table) { Levels_GameKeywords = table; }

void Levels_ReadConfiguration(QoFPar* reader, LevelData* level) {
    if (!reader || !level)
        return;
    LevelData* const outer = Levels_Configuring;
    Levels_Configuring = level;
    const bool pushed = Levels_GameKeywords && QoFParPushCommands(reader, Levels_GameKeywords) >= 0;
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWord(reader);
    if (pushed)
        QoFParPopCommands(reader);
    Levels_Configuring = outer;
}

void LevelCallbacksResetForTests() {
    Levels_GameKeywords = nullptr;
    Levels_Configuring = nullptr;
}
