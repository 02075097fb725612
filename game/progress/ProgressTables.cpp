/*
 * Answers the save data's questions about areas, characters and relics from one shared table,
 * checking each index before use. Unlocking a character writes to the same table the unlocked
 * query reads, while the new-profile resets only log their calls and leave it unchanged.
 */
#include "game/progress/ProgressTables.h"

#include "davade/qocore/qoseams.h"

constinit ProgressTablesState ProgressTables = {};

// The list pointer is written on each path, so it must not be null.
int32_t ProgressTables_AreaUnlockables(int32_t area, const int16_t** list) {
    if (area < 0 || area >= kProgressAreasMax || !ProgressTables.areaUnlockables[area]) {
        *list = nullptr;
        return 0;
    }
    *list = ProgressTables.areaUnlockables[area];
    // A negative count is reported as 0 while the list stays set, so callers must go by the count,
    // not by the pointer.
    return ProgressTables.areaUnlockableCount[area] > 0 ? ProgressTables.areaUnlockableCount[area]
                                                        : 0;
}

bool Party_IsCharacterUnlocked(int32_t character) {
    return character >= 0 && character < kProgressCharactersMax &&
           ProgressTables.unlocked[character] != 0;
}

// An index outside 0 to 255 is ignored, and unlocking twice changes nothing.
void Party_UnlockCharacter(int32_t character) {
    if (character >= 0 && character < kProgressCharactersMax)
        ProgressTables.unlocked[character] = 1;
}

uint32_t Party_CharGroupStartMask() { return ProgressTables.groupStartMask; }

// Clamped to 0 to 20: a stored -3 gives 0 and 25 gives 20.
int32_t Relics_Count() {
    const int32_t n = ProgressTables.relicCount;
    return n < 0 ? 0 : n > 20 ? 20 : n;
}

void ProgressTables_ResetLevelsAndAreas() { QoSeamCall("ProgressTables_ResetLevelsAndAreas"); }
void Party_ClearAndBuildDefault() { QoSeamCall("Party_ClearAndBuildDefault"); }
void Party_UnlockDefaultCharacters() { QoSeamCall("Party_UnlockDefaultCharacters"); }
void Relics_RunResetHook() { QoSeamCall("Relics_RunResetHook"); }

void ProgressTablesResetForTests() { ProgressTables = ProgressTablesState{}; }
